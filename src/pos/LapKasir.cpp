/*
 * Runs the cashier's hand-over screen. NewReport starts a TLapKasir and showReport copies its
 * time, balances and receiver into the fields. pickUser sets the receiver, OnValidasiInput copies
 * the typed balances into the report and validates it, and save stores the report through
 * SaveDocument, printing it when Cetak is ticked. ShowLapKasir checks the menu right and runs the
 * screen modally.
 */
#include "LapKasir.h"

#include "DataUser.h"
#include "KvComponents.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "KvReports.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

const QString AmountFormat = QStringLiteral(",0.00");

// Amount inputs allow nothing below zero, show thousands with two decimals, and edit with up to
// four decimals.
TKvNumberEdit* amountEdit(QWidget* parent, const char* name) {
    auto* edit = new TKvNumberEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDisplayFormat(AmountFormat);
    edit->setEditFormat(QStringLiteral("0.####"));
    edit->setMinimum(Decimal());
    edit->setMinimumWidth(160);
    return edit;
}

} // namespace

TfrmLapKasir::TfrmLapKasir(QWidget* parent) : TfrmTransaksi(parent) {
    SetTitle(QStringLiteral("Laporan Kasir"));
    SetMenuId(MenuId);
    setMinimumSize(0, 0);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    auto* grid = new QGridLayout(pnlTrans);
    grid->setContentsMargins(16, 14, 16, 14);
    grid->setVerticalSpacing(8);
    int row = 0;
    // Puts the caption in column 0 and the widget in column 1 of the current row, then moves on to
    // the next row.
    const auto add = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption, pnlTrans), row, 0);
        grid->addWidget(w, row++, 1);
    };

    dtpTanggal = new QDateTimeEdit(pnlTrans);
    dtpTanggal->setObjectName(QStringLiteral("dtpTanggal"));
    dtpTanggal->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    // The shift's sales are counted up to this moment; another time would not match the drawer.
    dtpTanggal->setReadOnly(true);
    dtpTanggal->setFocusPolicy(Qt::NoFocus);
    dtpTanggal->setButtonSymbols(QAbstractSpinBox::NoButtons);
    add(QStringLiteral("Tanggal"), dtpTanggal);

    edtSaldoSebelum = amountEdit(pnlTrans, "edtSaldoSebelum");
    add(QStringLiteral("Saldo Sebelum"), edtSaldoSebelum);
    edtSaldoPenjualan = amountEdit(pnlTrans, "edtSaldoPenjualan");
    // Shown but not typed: the transactions' balance comes from the report and is not copied back
    // during validation.
    edtSaldoPenjualan->setEnabled(false);
    add(QStringLiteral("Saldo Transaksi"), edtSaldoPenjualan);
    edtSaldoSebenarnya = amountEdit(pnlTrans, "edtSaldoSebenarnya");
    add(QStringLiteral("Saldo Sebenarnya"), edtSaldoSebenarnya);

    auto* userBox = new QHBoxLayout;
    userBox->setSpacing(2);
    edtUser = new QLineEdit(pnlTrans);
    edtUser->setObjectName(QStringLiteral("edtUser"));
    edtUser->setReadOnly(true);
    btnCariUser = new QToolButton(pnlTrans);
    btnCariUser->setObjectName(QStringLiteral("btnCariUser"));
    btnCariUser->setText(QStringLiteral("..."));
    userBox->addWidget(edtUser, 1);
    userBox->addWidget(btnCariUser);
    grid->addWidget(new QLabel(QStringLiteral("Diserahkan kepada"), pnlTrans), row, 0);
    // The receiver's row holds a layout rather than a widget, so it is placed by hand and advances
    // the row itself.
    grid->addLayout(userBox, row++, 1);

    chkNota = new QCheckBox(QStringLiteral("Cetak"), pnlTrans);
    chkNota->setObjectName(QStringLiteral("chkNota"));
    chkNota->setChecked(true);
    grid->addWidget(chkNota, row++, 1);

    connect(btnCariUser, &QToolButton::clicked, this, [this] { RunCommand([this] { pickUser(); }); });
    connect(btnSimpan, &QPushButton::clicked, this, [this] { save(); });
}

TfrmLapKasir::~TfrmLapKasir() = default;

void TfrmLapKasir::NewReport(int iduser) {
    m_report.New(iduser);
    // The freshly loaded report is not counted as an edit, and Cetak is ticked again for each new
    // report.
    SetEdited(false);
    chkNota->setChecked(true);
    showReport();
}

void TfrmLapKasir::showReport() {
    dtpTanggal->setDateTime(m_report.tanggal());
    edtSaldoSebelum->setValue(m_report.saldosebelum());
    edtSaldoPenjualan->setValue(m_report.saldopenjualan());
    edtSaldoSebenarnya->setValue(m_report.saldosebenarnya());
    edtUser->setText(m_report.namaUserDiberi());
}

void TfrmLapKasir::pickUser() {
    const TUserPick pick = PickUser(edtUser->text());
    // A null pick leaves the receiver as it was.
    if (pick.isNull())
        return;
    m_report.SetUserDiberi(pick.iduser.toInt(), pick.nama);
    edtUser->setText(m_report.namaUserDiberi());
    SetEdited(true);
    edtSaldoSebenarnya->setFocus();
}

void TfrmLapKasir::OnValidasiInput() {
    // A receiver id of zero or less means that no receiver was picked.
    if (m_report.userdiberi() <= 0) {
        btnCariUser->setFocus();
        ShowWarning(TLapKasir::ReceiverMissingMessage(), true);
    }
    // The typed balances go into the report before Validate, so the document checks what the
    // screen shows.
    m_report.SetSaldoSebelum(edtSaldoSebelum->value());
    m_report.SetSaldoSebenarnya(edtSaldoSebenarnya->value());
    m_report.Validate();
}

void TfrmLapKasir::save() {
    // Read before saving and captured by value for the callback, which prints the report by its id
    // and ignores the string it is given.
    const bool print = chkNota->isChecked();
    SaveDocument(m_report, [this, print](const QString&) {
        if (print)
            PrintNota(dokLapKasir, m_report.id(), 0);
    });
}

void ShowLapKasir(int iduser, const std::function<void()>& onSaved) {
    // A given cashier needs the menu's ubah right; the logged-in user's own report needs the
    // tambah right.
    const bool forCashier = iduser > 0;
    if (!HasRight(TfrmLapKasir::MenuId, forCashier ? haUbah : haTambah))
        ShowError(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    std::unique_ptr<TfrmLapKasir> screen;
    // Building the screen and the new report may throw; the error is reported and nothing is
    // shown.
    try {
        screen = std::make_unique<TfrmLapKasir>(MainForm());
        screen->NewReport(forCashier ? iduser : CurrentUser().iduser);
    } catch (const std::exception& e) {
        ReportException(nullptr, e);
        return;
    }
    CentreOnMainForm(screen.get());
    // onSaved runs only when the dialog ends Accepted and a callback was given.
    if (screen->exec() == QDialog::Accepted && onSaved)
        onSaved();
}
