#pragma once

#include "DialogForm.h"

class QLabel;
class QLineEdit;

// "Login": checks user name and password against the user table and loads the user's
// identity and rights into CurrentUser().
class TfrmLogin : public TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    QLabel* imgLogin = nullptr;
    QLineEdit* edtUsername = nullptr;
    QLineEdit* edtPassword = nullptr;

public Q_SLOTS:
    // Accepts when the pair is right; otherwise says so and stays open.
    void Login();
};

// Shows the login dialog modally; true when a user logged in.
bool ShowLogin(QWidget* parent = nullptr);
