/*
 * Builds the register screen that lists supplier payments or customer receipts, with the documents
 * each payment settled in a detail grid, and routes its actions to the entry form and to reports.
 * The constructor sets up the inherited list query, detail query, columns, register definition and
 * shortcut actions from the TPaymentSide. The base form then calls back into AfterOpen, GetTotal,
 * UpdateActions and the other overrides. Insert and Edit open the entry form through openEntry,
 * whose callback re-runs FilterExecute after a save. Edit, delete and posting throw EAbort when
 * the list is closed or empty, and edit and delete also do so on a posted row, before the user's
 * right is checked.
 */
#include "DataPembayaran.h"

#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvReports.h"
#include "KvRollOut.h"
#include "PaymentDocument.h"
#include "PaymentSQL.h"
#include "PembayaranDetail.h"
#include "TypeUnit.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace {

// Sums one column over every loaded record of the dataset. A field that does not exist gives the
// empty Decimal, and null or invalid cells are skipped.
Decimal columnSum(TKvDataset* ds, const QString& field) {
    Decimal sum;
    const int i = ds->fieldIndex(field);
    if (i < 0)
        return sum;
    for (int row = 0; row < ds->recordCount(); ++row) {
        const QVariant v = ds->value(row, i);
        // A Decimal value is added as it is; any other type is converted from its string form, so
        // the strings "1500" and "250.5" add up to 1750.5.
        if (!v.isNull() && v.isValid())
            sum += v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>()
                                                                  : Decimal::fromString(v.toString());
    }
    return sum;
}

// The action is owned by the form and added to it, and its shortcut context is
// WidgetWithChildrenShortcut, so the key works only while focus is inside this form or its
// children.
QAction* shortcutAction(QWidget* owner, const QString& name, const QString& caption,
                        const QKeySequence& key) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(name);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(a);
    return a;
}

// The constructor and runReport both use this template and alias, so the list report and the
// period report always load the same layout.
QString listTemplate(const TPaymentSide& side) {
    return side.isHutang() ? QStringLiteral("DataPembayaranHutang.fr3")
                           : QStringLiteral("DataPenerimaanPiutang.fr3");
}

QString listAlias(const TPaymentSide& side) {
    return side.isHutang() ? QStringLiteral("PembayaranHutang") : QStringLiteral("PenerimaanPiutang");
}

} // namespace

TfrmDataPembayaran::TfrmDataPembayaran(const TPaymentSide& side, QWidget* parent)
    : TfrmDataDtlOpt(parent), m_side(side) {
    const bool hutang = side.isHutang();
    setObjectName(hutang ? QStringLiteral("frmDataPembayaranHutang")
                         : QStringLiteral("frmDataPenerimaanPiutang"));
    SetTitle(
        hutang ? QStringLiteral("Data Pembayaran Hutang") : QStringLiteral("Data Penerimaan Piutang"),
        MenuActionIcon(hutang ? QStringLiteral("_PembayaranHutang") : QStringLiteral("_PenerimaanPiutang")));
    SetMenuId(side.menuId);

    // The period report reads from this separate read-only query, so printing never reopens or
    // moves qryDaftar.
    qryCetak = new TKvDataset(TKvDB::instance(), this);
    qryCetak->setObjectName(QStringLiteral("qryCetak"));
    qryCetak->setReadOnly(true);

    SetReport(ReportDir() + listTemplate(side), listAlias(side));
    SetBaseSQL(PaymentListBaseSQL(side));
    // Binds the list to the side's header table and key field, which DeleteStatements and
    // currentKey work on.
    qryDaftar->setUpdateTable(side.header);
    qryDaftar->setKeyFields({side.key});
    SetColumns({{side.key, hutang ? QStringLiteral("No.Pembayaran") : QStringLiteral("No.Penerimaan"), 120},
                {QStringLiteral("tanggal"), QStringLiteral("Tanggal"), 140},
                {QStringLiteral("nama"),
                 hutang ? QStringLiteral("Nama Supplier") : QStringLiteral("Nama Pelanggan"), 240},
                {QStringLiteral("noreferensi"), QStringLiteral("No Referensi"), 150},
                {QStringLiteral("memo"), QStringLiteral("Memo"), 240},
                {QStringLiteral("total"), QStringLiteral("Total Bayar"), 130},
                {QStringLiteral("posting"), QStringLiteral("Posting"), 60}});
    // Shows the posting column as a check cell for the value 1.
    DrawCheckCell({QStringLiteral("posting")}, {1}, dbgDaftar);

    // Detail rows follow the selected list row by matching s.<key> in the detail SQL against <key>
    // in the list, and are sorted by s.nourut.
    SetDetail(PaymentDetailBaseSQL(side), QStringLiteral("s.") + side.key, side.key,
              QStringLiteral("s.nourut"));
    SetDetailColumns({{side.sourceKey, QStringLiteral("No.") + side.SourceTitle(), 120},
                      {QStringLiteral("nomorlain"), QStringLiteral("No.Faktur"), 130},
                      {QStringLiteral("tanggal"), QStringLiteral("Tanggal"), 110},
                      {QStringLiteral("jatuhtempo"), QStringLiteral("Jatuh Tempo"), 110},
                      {QStringLiteral("saldo"), QStringLiteral("Saldo"), 140}});

    TKvRegister r;
    r.document = TPaymentDocument::PostingDef(side);
    r.dateColumn = QStringLiteral("h.tanggal");
    // Newest first: sorting by date and then by key, both descending, puts same-day payments in
    // reverse number order.
    r.orderBy = QStringLiteral("h.tanggal desc, h.%1 desc").arg(side.key);
    SetRegister(r);
    _Reprint->setVisible(true);

    const QString insertText = hutang ? QStringLiteral("PEMBAYARAN") : QStringLiteral("PENERIMAAN");
    _Insert->setText(insertText);
    _Edit->setText(QStringLiteral("&Ubah"));
    _Delete->setText(QStringLiteral("&Hapus"));
    // A second set of actions carries the Ctrl+F1 to Ctrl+F3 shortcuts. Each one only triggers the
    // matching toolbar action, so the guards and right checks in InsertExecute, EditExecute and
    // DeleteExecute run the same way from either path.
    _Pembayaran = shortcutAction(this, hutang ? QStringLiteral("_Pembayaran") : QStringLiteral("_Penerimaan"),
                                 insertText, QKeySequence(Qt::CTRL | Qt::Key_F1));
    _Ubah = shortcutAction(this, QStringLiteral("_Ubah"), QStringLiteral("&Ubah"),
                           QKeySequence(Qt::CTRL | Qt::Key_F2));
    _Hapus = shortcutAction(this, QStringLiteral("_Hapus"), QStringLiteral("&Hapus"),
                            QKeySequence(Qt::CTRL | Qt::Key_F3));
    connect(_Pembayaran, &QAction::triggered, _Insert, &QAction::trigger);
    connect(_Ubah, &QAction::triggered, _Edit, &QAction::trigger);
    connect(_Hapus, &QAction::triggered, _Delete, &QAction::trigger);

    // Syncs the three shortcut actions now that all of them exist. Calls made earlier in
    // construction returned at the _Hapus guard.
    UpdateActions();
}

TfrmDataPembayaran::~TfrmDataPembayaran() = default;

TfrmDataPembayaranHutang::TfrmDataPembayaranHutang(QWidget* parent)
    : TfrmDataPembayaran(TPaymentSide::Hutang(), parent) {}

TfrmDataPenerimaanPiutang::TfrmDataPenerimaanPiutang(QWidget* parent)
    : TfrmDataPembayaran(TPaymentSide::Piutang(), parent) {}

void TfrmDataPembayaran::AfterOpen() {
    // Runs on every open of the list. ',0.' shows the total with thousands separators and no
    // decimals.
    qryDaftar->setDisplayFormat(QStringLiteral("tanggal"), QStringLiteral("dd mmmm yyyy"));
    qryDaftar->setDisplayFormat(QStringLiteral("total"), QStringLiteral(",0."));
}

void TfrmDataPembayaran::AfterDetailOpen() {
    qryDtl->setDisplayFormat(QStringLiteral("tanggal"), QStringLiteral("dd mmm yyyy"));
    qryDtl->setDisplayFormat(QStringLiteral("jatuhtempo"), QStringLiteral("dd mmm yyyy"));
    qryDtl->setDisplayFormat(QStringLiteral("saldo"), QStringLiteral(",0.00"));
}

// The footer shows the row count and the sum of total over all loaded rows. For example, three
// rows of 100, 250 and 50 give "3 data TOTAL Total Bayar: 400". A closed list clears the footer.
void TfrmDataPembayaran::GetTotal() {
    if (!qryDaftar->active()) {
        ftrDaftar->clear();
        return;
    }
    ftrDaftar->setText(
        QStringLiteral("%1 data    TOTAL    Total Bayar: %2")
            .arg(qryDaftar->recordCount())
            .arg(FormatFloat(QStringLiteral(",0."), columnSum(qryDaftar, QStringLiteral("total")))));
}

void TfrmDataPembayaran::GetDetailTotal() {
    if (!qryDtl->active()) {
        ftrDtl->clear();
        return;
    }
    ftrDtl->setText(
        QStringLiteral("%1 data    TOTAL    Saldo: %2")
            .arg(qryDtl->recordCount())
            .arg(FormatFloat(QStringLiteral(",0.00"), columnSum(qryDtl, QStringLiteral("saldo")))));
}

void TfrmDataPembayaran::UpdateActions() {
    TfrmDataDtlOpt::UpdateActions();
    // _Hapus is the last of the three actions to be assigned in the constructor. While it is null,
    // _Pembayaran and _Ubah may be null too.
    if (!_Hapus)
        return; // still being built
    _Pembayaran->setEnabled(_Insert->isEnabled());
    _Ubah->setEnabled(_Edit->isEnabled());
    _Hapus->setEnabled(_Delete->isEnabled());
}

// An empty number opens a new entry. The reload callback re-runs the filter so the list shows the
// saved payment.
void TfrmDataPembayaran::openEntry(const QString& number) {
    auto reload = [this] { FilterExecute(); };
    if (m_side.isHutang())
        OpenPembayaranHutang(number, this, reload);
    else
        OpenPenerimaanPiutang(number, this, reload);
}

void TfrmDataPembayaran::InsertExecute() {
    // The right is checked before the base call, so a user without it never reaches the base
    // insert handling.
    CheckCommandRight(haTambah);
    TfrmDataDtlOpt::InsertExecute();
    openEntry(QString());
}

void TfrmDataPembayaran::EditExecute() {
    // A posted payment is never opened for editing. EAbort stops the command before the right
    // check is made.
    if (!qryDaftar->active() || qryDaftar->isEmpty() || currentPosted())
        throw EAbort();
    CheckCommandRight(haUbah);
    TfrmDataDtlOpt::EditExecute();
    openEntry(currentKey());
}

void TfrmDataPembayaran::DeleteExecute() {
    // Deleting has the same guards as editing: the list must be open and non-empty, the row
    // un-posted, and the user must hold the delete right.
    if (!qryDaftar->active() || qryDaftar->isEmpty() || currentPosted())
        throw EAbort();
    CheckCommandRight(haHapus);
    TfrmDataDtlOpt::DeleteExecute();
}

void TfrmDataPembayaran::DeleteStatements() {
    // The delete statements come from TPaymentDocument for the current key, run on the list
    // query's database.
    TPaymentDocument::DeleteStatements(qryDaftar->database(), m_side, currentKey());
}

void TfrmDataPembayaran::ReportDeleteError(const std::exception& e) {
    ReportDocumentDeleteError(e, true, QStringLiteral("\r\n"));
}

void TfrmDataPembayaran::PostingExecute() {
    // Posting needs an open, non-empty list and the edit right. Unlike EditExecute, a posted row
    // is not refused here.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    CheckCommandRight(haUbah);
    TfrmDataDtlOpt::PostingExecute();
}

void TfrmDataPembayaran::printNote(int mode) {
    // ReprintExecute passes mode 0 and LayoutNotaExecute passes mode 2.
    PrintCurrentNote(NDokumen(m_side.noteKind), mode, QStringLiteral("\r\n"));
}

void TfrmDataPembayaran::ReprintExecute() {
    TfrmDataDtlOpt::ReprintExecute();
    printNote(0);
}

void TfrmDataPembayaran::LayoutNotaExecute() {
    printNote(2);
}

// The report is filled from qryCetak for the whole period returned by period(), not from the
// loaded rows. Design mode skips the print right check and the "no data" message, but an empty
// period still returns before the designer opens.
void TfrmDataPembayaran::runReport(bool design) {
    if (!report())
        return;
    if (!design)
        CheckCommandRight(haCetak);
    // Pending edits are posted before the report query runs.
    PostEdits();
    const TKvPeriod p = period();
    qryCetak->close();
    qryCetak->setSQL(PaymentReportSQL(m_side, p.from, p.to));
    qryCetak->open();
    SetFieldFormats(qryCetak, {}, {});
    if (qryCetak->isEmpty()) {
        if (!design)
            ShowInfo(QStringLiteral("Data tidak ditemukan"));
        return;
    }
    // Any open preview is closed before its report's file, alias and dataset are replaced.
    if (previewShowing())
        ClosePreview();
    report()->FileName = ReportDir() + listTemplate(m_side);
    report()->Alias = listAlias(m_side);
    report()->Dataset = qryCetak;
    if (design)
        DesignReport();
    else
        PreviewReport();
}

void TfrmDataPembayaran::CetakExecute() {
    // Printing needs a non-empty list, even though the report itself reads its own period query.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    runReport(false);
}

void TfrmDataPembayaran::LayoutExecute() {
    runReport(true);
}

namespace {

// Opens at most one register of each type: a form found by class name is brought to the front
// instead of creating another.
template <class T> void showRegister() {
    if (!HasRight(T::MenuId, haStatus))
        ShowError(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    if (QWidget* open = FindForm(QString::fromLatin1(T::staticMetaObject.className()), qApp, true)) {
        BringFormToFront(open);
        return;
    }
    // The unique_ptr owns the new form until ShowChildForm takes it, so an exception from
    // FilterExecute or the window setup destroys it rather than leaking it.
    std::unique_ptr<T> form(new T);
    form->pnlOption->show();
    form->FilterExecute();
    form->ApplyWindowState(Qt::WindowMaximized);
    T* shown = form.release();
    ShowChildForm(shown);
    BringFormToFront(shown);
}

} // namespace

void ShowDataPembayaranHutang() {
    showRegister<TfrmDataPembayaranHutang>();
}

void ShowDataPenerimaanPiutang() {
    showRegister<TfrmDataPenerimaanPiutang>();
}
