/*
 * Builds the return register for both sale and purchase returns from one base class driven by a
 * TReturKind, whose source decides the tables, captions, report file and column set. The
 * constructor sets up the list statement, the lines statement, the posting definition and three
 * shortcut actions. The base TfrmDataDtlOpt then calls back into the overridden hooks (AfterOpen,
 * GetTotal, DeleteStatements, PostExtra and the rest) as the list opens, posts or deletes. Each
 * command override first refuses an inactive or empty list and checks a right, then hands over to
 * the base. The two subclasses only name the entry screen to open.
 */
#include "DataRetur.h"

#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvIcons.h"
#include "KvMessages.h"
#include "KvReports.h"
#include "KvRollOut.h"
#include "KvSQL.h"
#include "ReturDocument.h"
#include "ReturEntry.h"
#include "TypeUnit.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>

namespace {

// Identity, not contents, decides the direction: the kind's source pointer is compared with the
// address of the single SaleSource() object.
bool isSale(const TReturKind& kind) {
    return kind.source == &SaleSource();
}

// Every joined name is a left join, so a return whose employee, warehouse or source document is
// missing still appears in the list. The sale side joins its warehouse through idgudangretur; the
// purchase side joins through idgudang.
QString listSQL(const TReturKind& kind) {
    if (isSale(kind))
        return QStringLiteral("select rj.*,k.nama namakaryawan,g.asalgudang, j.tanggal tanggaljual,"
                              "p.nama namapelanggan,p.alamat from returjual rj"
                              " left join karyawan k on k.idkaryawan=rj.idkaryawan"
                              " left join gudang g on g.idgudang=rj.idgudangretur"
                              " left join jual j on j.nonota=rj.nonota"
                              " left join pelanggan p on p.idpelanggan=j.idpelanggan");
    return QStringLiteral(
        "select rb.*,k.nama namakaryawan,g.asalgudang, b.tanggal tanggalbeli,s.nama namasupplier,"
        "s.alamat from returbeli rb left join karyawan k on k.idkaryawan=rb.idkaryawan"
        " left join gudang g on g.idgudang=rb.idgudang left join beli b on b.nofaktur=rb.nofaktur"
        " left join supplier s on s.idsupplier=b.idsupplier");
}

// One lines statement serves both kinds: %1 becomes the kind's key field and %2 its detail table.
// The key column is selected so each line can be matched to its return.
QString linesSQL(const TReturKind& kind) {
    return QStringLiteral(
               "select b.kode,d.%1, d.kodebarang,b.nama namabarang,d.qty, d.idsatuan,s.satuan,d.memo"
               " from %2 d left join barang b on b.kodebarang=d.kodebarang"
               " left join satuan s on s.idsatuan=d.idsatuan")
        .arg(kind.keyField, kind.detail);
}

// Adds up one column over every row; a field the dataset lacks gives zero, and null cells are
// skipped. Decimal values are used as they are, and any other type goes through its text form. For
// example, cells holding 2 and the text "1.5" sum to 3.5.
Decimal columnSum(TKvDataset* ds, const QString& field) {
    Decimal sum;
    const int i = ds->fieldIndex(field);
    if (i < 0)
        return sum;
    for (int row = 0; row < ds->recordCount(); ++row) {
        const QVariant v = ds->value(row, i);
        if (!v.isNull() && v.isValid())
            sum += v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>()
                                                                  : Decimal::fromString(v.toString());
    }
    return sum;
}

// The action fires only while focus is on the owner or one of its children, so the same keys can
// be bound in other open windows.
QAction* shortcutAction(QWidget* owner, const char* name, const QString& caption, const QKeySequence& keys) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(keys);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    owner->addAction(a);
    return a;
}

} // namespace

TfrmDataRetur::TfrmDataRetur(const TReturKind& kind, QWidget* parent) : TfrmDataDtlOpt(parent), m_kind(kind) {
    const bool sale = isSale(kind);
    setObjectName(sale ? QStringLiteral("frmDataReturJual") : QStringLiteral("frmDataReturBeli"));
    SetTitle(QStringLiteral("Data ") + kind.title,
             MenuActionIcon(sale ? QStringLiteral("_ReturJual") : QStringLiteral("_ReturBeli")));
    SetMenuId(kind.menuId);

    // The report reads from its own read-only dataset, so the joined report rows never replace the
    // list in qryDaftar.
    qryCetak = new TKvDataset(TKvDB::instance(), this);
    qryCetak->setObjectName(QStringLiteral("qryCetak"));
    qryCetak->setReadOnly(true);
    SetReport(ReportDir() +
                  (sale ? QStringLiteral("DataReturJual.fr3") : QStringLiteral("DataReturBeli.fr3")),
              sale ? QStringLiteral("ReturJual") : QStringLiteral("ReturBeli"));
    SetBaseSQL(listSQL(kind));
    // Edits made through the list go to the kind's header table, with rows identified by its key
    // field.
    qryDaftar->setUpdateTable(kind.header);
    qryDaftar->setKeyFields({kind.keyField});
    if (sale)
        SetColumns({{QStringLiteral("noreturjual"), QStringLiteral("No.Retur Jual")},
                    {QStringLiteral("nonota"), QStringLiteral("No.Nota")},
                    {QStringLiteral("tanggal"), QStringLiteral("Tanggal")},
                    {QStringLiteral("asalgudang"), QStringLiteral("Gudang Retur")},
                    {QStringLiteral("namapelanggan"), QStringLiteral("Nama Pelanggan")},
                    {QStringLiteral("memo"), QStringLiteral("Memo")},
                    {QStringLiteral("posting"), QStringLiteral("Posting")}});
    else
        SetColumns({{QStringLiteral("noreturbeli"), QStringLiteral("No.Retur Beli")},
                    {QStringLiteral("tanggal"), QStringLiteral("Tgl Retur")},
                    {QStringLiteral("nofaktur"), QStringLiteral("No.Faktur")},
                    {QStringLiteral("tanggalbeli"), QStringLiteral("Tgl Beli")},
                    {QStringLiteral("namakaryawan"), QStringLiteral("Karyawan")},
                    {QStringLiteral("namasupplier"), QStringLiteral("Supplier")},
                    {QStringLiteral("asalgudang"), QStringLiteral("Asal Gudang")},
                    {QStringLiteral("memo"), QStringLiteral("Memo")},
                    {QStringLiteral("posting"), QStringLiteral("Posting")}});
    DrawCheckCell({QStringLiteral("posting")}, {1}, dbgDaftar);

    SetDetail(linesSQL(kind), QStringLiteral("d.") + kind.keyField, kind.keyField, QStringLiteral("b.kode"));
    SetDetailColumns({{QStringLiteral("kode"), QStringLiteral("Kode Barang")},
                      {QStringLiteral("namabarang"), QStringLiteral("Nama Barang")},
                      {QStringLiteral("qty"), sale ? QStringLiteral("Qty Retur") : QStringLiteral("Qty")},
                      {QStringLiteral("satuan"), QStringLiteral("Satuan")},
                      {QStringLiteral("memo"), QStringLiteral("Memo")}});

    // Newest returns come first; returns on the same date are ordered by their number, highest
    // first.
    TKvRegister r;
    r.document = TReturDocument::PostingDef(kind);
    r.dateColumn = sale ? QStringLiteral("rj.tanggal") : QStringLiteral("rb.tanggal");
    r.orderBy = r.dateColumn + QStringLiteral(" desc, ") +
                (sale ? QStringLiteral("rj.") : QStringLiteral("rb.")) + kind.keyField +
                QStringLiteral(" desc");
    SetRegister(r);
    _Reprint->setVisible(true);

    _Insert->setText(sale ? QStringLiteral("&Retur Jual") : QStringLiteral("&Retur Beli"));
    _Edit->setText(QStringLiteral("&Ubah"));
    _Delete->setText(QStringLiteral("&Hapus"));
    _Cetak->setText(QStringLiteral("Pratinjau"));
    // Each shortcut action only triggers its base action, so Ctrl+F1 to F3 run the same guarded
    // Execute methods as the menu entries.
    _Retur = shortcutAction(this, "_Retur", _Insert->text(), QKeySequence(Qt::CTRL | Qt::Key_F1));
    _Ubah = shortcutAction(this, "_Ubah", QStringLiteral("&Ubah"), QKeySequence(Qt::CTRL | Qt::Key_F2));
    _Hapus = shortcutAction(this, "_Hapus", QStringLiteral("&Hapus"), QKeySequence(Qt::CTRL | Qt::Key_F3));
    connect(_Retur, &QAction::triggered, _Insert, &QAction::trigger);
    connect(_Ubah, &QAction::triggered, _Edit, &QAction::trigger);
    connect(_Hapus, &QAction::triggered, _Delete, &QAction::trigger);
    // This call comes last because the shortcut actions must exist before their enabled state can
    // follow the base actions.
    UpdateActions();
}

TfrmDataRetur::~TfrmDataRetur() = default;

// Only the date columns the current kind actually has are formatted: sale lists carry tanggaljual,
// purchase lists carry tanggalbeli.
void TfrmDataRetur::AfterOpen() {
    for (const char* f : {"tanggal", "tanggaljual", "tanggalbeli"})
        if (qryDaftar->fieldIndex(QString::fromLatin1(f)) >= 0)
            qryDaftar->setDisplayFormat(QString::fromLatin1(f), QStringLiteral("dd mmmm yyyy"));
}

void TfrmDataRetur::AfterDetailOpen() {
    qryDtl->setDisplayFormat(QStringLiteral("qty"), QStringLiteral(",0.##"));
}

void TfrmDataRetur::GetTotal() {
    if (!qryDaftar->active()) {
        ftrDaftar->clear();
        return;
    }
    ftrDaftar->setText(QStringLiteral("%1 data    DATA").arg(qryDaftar->recordCount()));
}

// The detail footer shows the line count and the sum of qty over all lines of the selected return.
void TfrmDataRetur::GetDetailTotal() {
    if (!qryDtl->active()) {
        ftrDtl->clear();
        return;
    }
    ftrDtl->setText(QStringLiteral("%1 data    TOTAL    Qty: %2")
                        .arg(qryDtl->recordCount())
                        .arg(FormatFloat(QStringLiteral(",0.##"), columnSum(qryDtl, QStringLiteral("qty")))));
}

void TfrmDataRetur::UpdateActions() {
    TfrmDataDtlOpt::UpdateActions();
    // _Hapus is the last of the three shortcut actions to be created, so once it exists _Retur and
    // _Ubah exist as well.
    if (!_Hapus)
        return; // still being built
    _Retur->setEnabled(_Insert->isEnabled());
    _Ubah->setEnabled(_Edit->isEnabled());
    _Hapus->setEnabled(_Delete->isEnabled());
}

// The add right is checked before the base runs. An empty number makes openEntry start a new
// return.
void TfrmDataRetur::InsertExecute() {
    CheckCommandRight(haTambah);
    TfrmDataDtlOpt::InsertExecute();
    openEntry(QString());
}

// An inactive or empty list, or a posted return, aborts quietly before the right is checked. The
// entry screen then opens on the current key.
void TfrmDataRetur::EditExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty() || currentPosted())
        throw EAbort();
    CheckCommandRight(haUbah);
    TfrmDataDtlOpt::EditExecute();
    openEntry(currentKey());
}

// Uses the same guard as editing. The base delete then runs DeleteStatements for the current key.
void TfrmDataRetur::DeleteExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty() || currentPosted())
        throw EAbort();
    CheckCommandRight(haHapus);
    TfrmDataDtlOpt::DeleteExecute();
}

void TfrmDataRetur::DeleteStatements() {
    TReturDocument::DeleteStatements(m_kind, qryDaftar->database(), currentKey());
}

void TfrmDataRetur::PostExtra(const QString& key) {
    TReturDocument::CheckPostedStock(m_kind, qryDaftar->database(), key);
}

void TfrmDataRetur::ReportDeleteError(const std::exception& e) {
    ReportDocumentDeleteError(e);
}

// Posting needs the edit right. Unlike edit and delete, a posted row is not refused here, so the
// base sees posted rows as well.
void TfrmDataRetur::PostingExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    CheckCommandRight(haUbah);
    TfrmDataDtlOpt::PostingExecute();
}

void TfrmDataRetur::printNote(int mode) {
    PrintCurrentNote(m_kind.nota, mode);
}

void TfrmDataRetur::ReprintExecute() {
    TfrmDataDtlOpt::ReprintExecute();
    printNote(0);
}

void TfrmDataRetur::LayoutNotaExecute() {
    printNote(2);
}

// Reuses the list statement and turns each return into one row per line. The " from header alias"
// part is replaced by the line columns plus the detail joins. The aliases bg and st keep clear of
// the list's own b and s, and the line memo becomes memobarang so it does not clash with the
// header memo.
QString TfrmDataRetur::ReportSQL(const TKvPeriod& p) const {
    const bool sale = isSale(m_kind);
    const QString h = sale ? QStringLiteral("rj") : QStringLiteral("rb");
    QString sql = listSQL(m_kind);
    sql.replace(QStringLiteral(" from %1 %2").arg(m_kind.header, h),
                QStringLiteral(", d.kodebarang, bg.kode, bg.nama namabarang, d.qty, d.idsatuan, st.satuan,"
                               " d.memo memobarang from %1 %2 left join %3 d on d.%4=%2.%4"
                               " left join barang bg on bg.kodebarang=d.kodebarang"
                               " left join satuan st on st.idsatuan=d.idsatuan")
                    .arg(m_kind.header, h, m_kind.detail, m_kind.keyField));
    // The period filters on the header date. Rows are ordered by date, then return number, then
    // goods code.
    return sql + QStringLiteral(" where ") + PeriodCondition(h + QStringLiteral(".tanggal"), p.from, p.to) +
           QStringLiteral(" order by %1.tanggal, %1.%2, bg.kode").arg(h, m_kind.keyField);
}

// Design mode skips the print right and the "not found" message. An empty result still stops
// before either the designer or the preview opens. Pending edits are posted first so the report
// reads saved data, and an open preview is closed before the file, alias and dataset are replaced.
void TfrmDataRetur::runReport(bool design) {
    if (!report())
        return;
    if (!design)
        CheckCommandRight(haCetak);
    PostEdits();
    qryCetak->close();
    qryCetak->setSQL(ReportSQL(period()));
    qryCetak->open();
    SetFieldFormats(qryCetak, {}, {});
    if (qryCetak->isEmpty()) {
        if (!design)
            ShowInfo(QStringLiteral("Data tidak ditemukan"));
        return;
    }
    if (previewShowing())
        ClosePreview();
    const bool sale = isSale(m_kind);
    report()->FileName =
        ReportDir() + (sale ? QStringLiteral("DataReturJual.fr3") : QStringLiteral("DataReturBeli.fr3"));
    report()->Alias = sale ? QStringLiteral("ReturJual") : QStringLiteral("ReturBeli");
    report()->Dataset = qryCetak;
    if (design)
        DesignReport();
    else
        PreviewReport();
}

// The list must hold rows even though the report reads its own statement.
void TfrmDataRetur::CetakExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    runReport(false);
}

void TfrmDataRetur::LayoutExecute() {
    runReport(true);
}

TfrmDataReturJual::TfrmDataReturJual(QWidget* parent) : TfrmDataRetur(ReturJualKind(), parent) {}

// The callback re-reads the list after the entry screen saves.
void TfrmDataReturJual::openEntry(const QString& no) {
    ShowReturEntry<TfrmReturJual>(no, QString(), this, [this] { FilterExecute(); });
}

TfrmDataReturBeli::TfrmDataReturBeli(QWidget* parent) : TfrmDataRetur(ReturBeliKind(), parent) {}

void TfrmDataReturBeli::openEntry(const QString& no) {
    ShowReturEntry<TfrmReturBeli>(no, QString(), this, [this] { FilterExecute(); });
}

namespace {

// If a register of the same class is already open, it is brought forward instead of opening a
// second one. The new form stays in a unique_ptr while it is set up and loaded, so an exception
// from FilterExecute frees it. Ownership is released only when the form is handed to
// ShowChildForm.
template <class T> void showRegister() {
    if (!HasRight(T::MenuId, haStatus))
        ShowError(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    if (QWidget* open = FindForm(QString::fromLatin1(T::staticMetaObject.className()), qApp, true)) {
        BringFormToFront(open);
        return;
    }
    std::unique_ptr<T> form(new T);
    form->pnlOption->show();
    form->FilterExecute();
    form->ApplyWindowState(Qt::WindowMaximized);
    T* shown = form.release();
    ShowChildForm(shown);
    BringFormToFront(shown);
}

} // namespace

void ShowDataReturJual() {
    showRegister<TfrmDataReturJual>();
}

void ShowDataReturBeli() {
    showRegister<TfrmDataReturBeli>();
}

// An empty return number together with the sale's nonota opens a new return based on that sale.
void OpenReturJualFor(const QString& nonota, QObject* owner, std::function<void()> onSaved) {
    ShowReturEntry<TfrmReturJual>(QString(), nonota, owner, std::move(onSaved));
}

void OpenReturBeliFor(const QString& nofaktur, QObject* owner, std::function<void()> onSaved) {
    ShowReturEntry<TfrmReturBeli>(QString(), nofaktur, owner, std::move(onSaved));
}
