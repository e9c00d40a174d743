#include "Login.h"

#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "TypeUnit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

namespace {

// A person's outline in the title colour: the picture beside the login fields.
QPixmap loginPicture() {
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pm(QSize(72, 72) * ratio);
    pm.setDevicePixelRatio(ratio);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7E, 0xCD, 0xFD));
    p.drawEllipse(QRectF(2, 2, 68, 68));
    p.setBrush(QColor(0x00, 0x66, 0xCC));
    p.drawEllipse(QRectF(25, 13, 22, 22));
    QPainterPath body;
    body.moveTo(14, 60);
    body.cubicTo(14, 40, 58, 40, 58, 60);
    body.closeSubpath();
    p.drawPath(body);
    return pm;
}

bool flag(TKvDataset& q, const char* column) {
    return q.fieldByName(QLatin1String(column)).asInteger() == 1;
}

QPointer<TfrmLogin> s_openLogin;

} // namespace

TfrmLogin::TfrmLogin(QWidget* parent) : TfrmDialog(parent) {
    setObjectName(QStringLiteral("frmLogin"));
    SetTitle(QStringLiteral("Login"));
    // Leaving the login is a decision for the Cancel button, not the window frame.
    setWindowFlag(Qt::WindowCloseButtonHint, false);

    auto* row = new QHBoxLayout(pnlData);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(12);
    imgLogin = new QLabel(pnlData);
    imgLogin->setObjectName(QStringLiteral("imgLogin"));
    imgLogin->setPixmap(loginPicture());
    imgLogin->setAlignment(Qt::AlignCenter);
    row->addWidget(imgLogin, 0, Qt::AlignTop);

    auto* form = new QFormLayout;
    edtUsername = new QLineEdit(pnlData);
    edtUsername->setObjectName(QStringLiteral("edtUsername"));
    edtUsername->setMinimumWidth(180);
    edtPassword = new QLineEdit(pnlData);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    form->addRow(QStringLiteral("Username"), edtUsername);
    form->addRow(QStringLiteral("Password"), edtPassword);
    row->addLayout(form, 1);

    connect(btnOK, &QPushButton::clicked, this, &TfrmLogin::Login);
    edtUsername->setFocus();
}

void TfrmLogin::Login() {
    RunCommand([this] {
        const QString password = edtPassword->text();
        // The database digests the password and compares user names without regard to case.
        auto q =
            OpenReadOnlyQuery(QStringLiteral(" select u.*, h.* from user u ") +
                              QStringLiteral(" left join user_hakakses h on h.idlevel=u.idlevel ") +
                              QStringLiteral(" where u.aktif =1 ") + QStringLiteral("      and u.uname = ") +
                              Quote(edtUsername->text()) + QStringLiteral("     and u.pwd=md5(") +
                              Quote(password) + QLatin1Char(')'));
        if (!q)
            throw EDatabaseError(0, QStringLiteral("Tidak ada koneksi database"));
        if (q->isEmpty()) {
            edtUsername->setFocus();
            ShowError(QStringLiteral("Username atau password login salah"), true);
        }

        TUser user;
        q->first();
        // u.* comes first, so these names find the user's columns, not the rights row's.
        user.iduser = q->fieldByName(QStringLiteral("iduser")).asInteger();
        user.idlevel = q->fieldByName(QStringLiteral("idlevel")).asInteger();
        user.idkaryawan = q->fieldByName(QStringLiteral("idkaryawan")).asInteger();
        user.uname = q->fieldByName(QStringLiteral("uname")).asString();
        user.nama = q->fieldByName(QStringLiteral("nama")).asString();
        user.password = password;
        // One row per rights row of the level, or a single row without rights (left join).
        // Rows of unknown menus are skipped rather than ending the walk, since the server
        // returns the rows in no particular order.
        for (; !q->eof(); q->next()) {
            const TKvField menu = q->fieldByName(QStringLiteral("idmenu"));
            if (menu.isNull() || menu.asInteger() < 1 || menu.asInteger() > MenuCount)
                continue;
            user.hak[size_t(menu.asInteger())] |=
                HakSetFromFlags(flag(*q, "status"), flag(*q, "tambah"), flag(*q, "ubah"), flag(*q, "hapus"),
                                flag(*q, "cetak"));
        }
        CurrentUser() = user;
        accept();
    });
}

bool ShowLogin(QWidget* parent) {
    if (s_openLogin) {
        s_openLogin->raise();
        s_openLogin->activateWindow();
        return false;
    }
    QPointer<TfrmLogin> dialog = new TfrmLogin(parent);
    s_openLogin = dialog;
    const bool ok = dialog->exec() == QDialog::Accepted;
    delete dialog;
    return ok;
}
