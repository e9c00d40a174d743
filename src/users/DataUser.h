#pragma once

#include "DataDtlForm.h"

#include <QVariant>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

// "Data User": the program's users, their level, password, employee and whether they may log
// in. Users 1 (admin) and 2 (kasir) come with the database and cannot be deleted; user 1 keeps
// his level and stays active. A password set here is stored as the program's MD5 digest.
class TfrmDataUser : public TfrmDataDtl {
    Q_OBJECT
public:
    static constexpr int MenuId = 1;

    explicit TfrmDataUser(QWidget* parent = nullptr);
    ~TfrmDataUser() override;

    QLineEdit* edtUsername = nullptr;
    QLineEdit* edtNama = nullptr;
    QLineEdit* edtPassword = nullptr; // shown only while a user is added or changed
    QCheckBox* chkGantiPassword = nullptr;
    QComboBox* cbxLevelAkses = nullptr;
    QToolButton* btnLevelAkses = nullptr; // the level picker
    QLineEdit* edtKaryawan = nullptr;     // read-only; set by the employee picker
    QToolButton* btnKaryawan = nullptr;   // the employee picker
    QCheckBox* chkAktif = nullptr;

    // Re-reads the levels the drop-down offers.
    void LoadLevels();

    void InsertExecute() override;
    void EditExecute() override;
    void DeleteExecute() override;

protected:
    void BeforePost() override;
    void AfterPost() override;
    void EditingStarted() override;

private:
    // Enabling and visibility of the password, level and active controls for the current row.
    void updateUserControls();
    bool passwordTaken() const;
    // The current row's user id; 0 for a new user or an empty list.
    int currentUserId() const;
    void pickLevel();
    void pickKaryawan();

    bool m_savingOwnRow = false;
    QString m_ownPassword; // what the logged-in user keeps in memory after saving his own row
};

// The main menu's "Pengguna": the list as a child window, one at a time.
void ShowDataUser();

// A picked user; iduser is null when nothing was picked.
struct TUserPick {
    QVariant iduser;
    QString nama;
    bool isNull() const { return iduser.isNull(); }
};

// The user picker: keyword into the search box, or "NewData" to start on a new user.
TUserPick PickUser(const QString& keyword = QString());
