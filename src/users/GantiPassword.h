#pragma once

#include "DialogForm.h"

class QLineEdit;

// "Ganti Password": the logged-in user changes his own password.
class TfrmGantiPassword : public TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmGantiPassword(QWidget* parent = nullptr);

    QLineEdit* edtPwdLama = nullptr;
    QLineEdit* edtPwdBaru = nullptr;
    QLineEdit* edtRePwd = nullptr;

public Q_SLOTS:
    // Accepts when the password was changed; otherwise says why and stays open.
    void GantiPassword();
};

// Shows the password dialog modally; true when the password was changed.
bool ShowGantiPassword(QWidget* parent = nullptr);
