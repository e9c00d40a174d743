/*
 * Lets the logged-in user change his own password in a modal dialog with old, new and repeated new
 * password. The OK button runs GantiPassword inside RunCommand: the old password is compared with
 * the plain text held in CurrentUser(), the two new entries with each other, then the user row is
 * updated with the server's md5 of the new text. Only after the update matched a row is the
 * password in memory replaced and the dialog accepted.
 */
#include "GantiPassword.h"

#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "TypeUnit.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

TfrmGantiPassword::TfrmGantiPassword(QWidget* parent) : TfrmDialog(parent) {
    setObjectName(QStringLiteral("frmGantiPassword"));
    SetTitle(QStringLiteral("Ganti Password"));

    auto* form = new QFormLayout(pnlData);
    form->setContentsMargins(12, 12, 12, 12);
    // All three edits hide their text the same way and share the form's parent.
    auto makeEdit = [this](const char* name) {
        auto* e = new QLineEdit(pnlData);
        e->setObjectName(QLatin1String(name));
        e->setEchoMode(QLineEdit::Password);
        e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
        e->setMinimumWidth(200);
        return e;
    };
    edtPwdLama = makeEdit("edtPwdLama");
    edtPwdBaru = makeEdit("edtPwdBaru");
    edtRePwd = makeEdit("edtRePwd");
    form->addRow(QStringLiteral("Password Lama"), edtPwdLama);
    form->addRow(QStringLiteral("Password Baru"), edtPwdBaru);
    form->addRow(QStringLiteral("Ulangi password baru"), edtRePwd);

    connect(btnOK, &QPushButton::clicked, this, &TfrmGantiPassword::GantiPassword);
    edtPwdLama->setFocus();
}

void TfrmGantiPassword::GantiPassword() {
    RunCommand([this] {
        TUser& user = CurrentUser();
        // Compared with the password kept in memory at login, not with the stored digest, so no
        // query is needed.
        if (edtPwdLama->text() != user.password) {
            edtPwdLama->setFocus();
            ShowWarning(QStringLiteral("Password lama salah"), true);
        }
        if (edtPwdBaru->text() != edtRePwd->text()) {
            edtPwdBaru->setFocus();
            ShowWarning(QStringLiteral("Password baru tidak sama"), true);
        }
        TKvDB* db = TKvDB::instance();
        if (!db)
            throw EDatabaseError(0, QStringLiteral("Tidak ada koneksi database"));
        // The digest is made by the database, the same way the login query compares it.
        db->Execute(QStringLiteral(" update `user` set pwd=md5(") + Quote(edtPwdBaru->text()) +
                    QStringLiteral(") ") + QStringLiteral(" where iduser = ") + QString::number(user.iduser));
        // The connection counts matched rows: none means the user row is gone (deleted at
        // another workstation), and nothing was changed.
        if (db->affectedRows() == 0)
            ShowWarning(QStringLiteral("Password tidak diganti: data user tidak ditemukan"), true);
        // Kept in memory so that the next change compares against the new password.
        user.password = edtPwdBaru->text();
        ShowInfo(QStringLiteral("Password berhasil diganti"));
        accept();
    });
}

bool ShowGantiPassword(QWidget* parent) {
    // QPointer becomes null if the dialog is destroyed while open, and deleting null does nothing.
    QPointer<TfrmGantiPassword> dialog = new TfrmGantiPassword(parent);
    const bool ok = dialog->exec() == QDialog::Accepted;
    delete dialog;
    return ok;
}
