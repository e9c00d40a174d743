/*
 * Shows, read-only, every document line of one chosen goods in the selected period, together with
 * the goods' total stock, and prints that list. A goods is picked through the search dialog, and
 * SetBarang loads its name, unit and stock into the header panel and then refilters the list.
 * ListSQL builds that list from m_kodebarang and the period. The entry, posting and reprint
 * commands stay hidden and disabled, so the screen only searches, views and prints.
 * ShowAktifitasBarang opens a single instance, which starts with no goods and an empty list.
 */
#include "AktifitasBarang.h"

#include "CariBarang.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvIcons.h"
#include "KvMessages.h"
#include "KvReports.h"
#include "KvRollOut.h"
#include "TypeUnit.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString ReportTemplate = QStringLiteral("DataAktifitasBarang.fr3");
const QString ReportAlias = QStringLiteral("LaporanAktifitasBarang");

} // namespace

TfrmAktifitasBarang::TfrmAktifitasBarang(QWidget* parent) : TfrmDataDtlOpt(parent) {
    setObjectName(QStringLiteral("frmAktifitasBarang"));
    SetTitle(QStringLiteral("Aktifitas Barang"), MenuActionIcon(QStringLiteral("_AktifitasBarang")));
    SetMenuId(MenuId);
    SetReport(ReportDir() + ReportTemplate, ReportAlias);
    // No base statement is set here, so the list query comes wholly from ListSQL.
    SetBaseSQL(QString());
    qryDaftar->setReadOnly(true);
    SetColumns({{QStringLiteral("tanggal"), QStringLiteral("Tanggal")},
                {QStringLiteral("jenistransaksi"), QStringLiteral("Transaksi")},
                {QStringLiteral("kodetransaksi"), QStringLiteral("No.Transaksi")},
                {QStringLiteral("qty"), QStringLiteral("Qty")},
                {QStringLiteral("kodebarang"), QStringLiteral("kodebarang")},
                {QStringLiteral("satuan"), QStringLiteral("Satuan")},
                {QStringLiteral("asalgudang"), QStringLiteral("Asal Gudang")},
                {QStringLiteral("posting"), QStringLiteral("Posting")}});
    // The posting column is drawn as a check cell in the list grid.
    DrawCheckCell({QStringLiteral("posting")}, {1}, dbgDaftar);

    // Editing, posting and reprinting do not apply to this view. UpdateActions also keeps the
    // first five disabled after the base runs.
    for (QAction* a : {_Insert, _Edit, _Delete, _Posting, _Reprint, _LayoutNota})
        a->setVisible(false);
    // Hides the splitter's second pane, because this screen shows no line detail.
    if (auto* split = findChild<QSplitter*>(QStringLiteral("splDetail")))
        if (split->count() > 1)
            split->widget(1)->hide();

    // The goods above the list.
    pnlBarang = new QFrame(pnlData);
    pnlBarang->setObjectName(QStringLiteral("pnlBarang"));
    auto* row = new QGridLayout(pnlBarang);
    row->setContentsMargins(4, 4, 4, 4);
    row->addWidget(new QLabel(QStringLiteral("Nama Barang"), pnlBarang), 0, 0);
    edtNamaBarang = new QLineEdit(pnlBarang);
    edtNamaBarang->setObjectName(QStringLiteral("edtNamaBarang"));
    edtNamaBarang->setMinimumWidth(260);
    row->addWidget(edtNamaBarang, 0, 1);
    btnCariBarang = new QToolButton(pnlBarang);
    btnCariBarang->setObjectName(QStringLiteral("btnCariBarang"));
    btnCariBarang->setText(QStringLiteral("..."));
    btnCariBarang->setToolTip(QStringLiteral("Cari barang"));
    row->addWidget(btnCariBarang, 0, 2);
    row->addWidget(new QLabel(QStringLiteral("Stok Total"), pnlBarang), 0, 3);
    edtStokTotal = new QLineEdit(pnlBarang);
    edtStokTotal->setObjectName(QStringLiteral("edtStokTotal"));
    edtStokTotal->setReadOnly(true);
    edtStokTotal->setAlignment(Qt::AlignRight);
    edtStokTotal->setMaximumWidth(120);
    row->addWidget(edtStokTotal, 0, 4);
    lblSatuan = new QLabel(pnlBarang);
    lblSatuan->setObjectName(QStringLiteral("lblSatuan"));
    row->addWidget(lblSatuan, 0, 5);
    row->setColumnStretch(6, 1);
    // The panel is placed above the list only when pnlData has a box layout; otherwise it stays an
    // unplaced child of pnlData.
    if (auto* layout = qobject_cast<QBoxLayout*>(pnlData->layout()))
        layout->insertWidget(0, pnlBarang);
    // The button and Enter in the name field both run the same search through RunCommand.
    connect(btnCariBarang, &QToolButton::clicked, this,
            [this] { RunCommand([this] { CariBarangExecute(); }); });
    connect(edtNamaBarang, &QLineEdit::returnPressed, this,
            [this] { RunCommand([this] { CariBarangExecute(); }); });
    UpdateActions();
}

TfrmAktifitasBarang::~TfrmAktifitasBarang() = default;

QString TfrmAktifitasBarang::ListSQL(const TKvPeriod& p) const {
    // Without a goods the union still gives the columns, and no row.
    return AktifitasBarangSQL(m_kodebarang, p.from, p.to);
}

void TfrmAktifitasBarang::AfterOpen() {
    qryDaftar->setDisplayFormat(QStringLiteral("tanggal"), QStringLiteral("dd/mm/yyyy hh:nn"));
    qryDaftar->setDisplayFormat(QStringLiteral("qty"), QStringLiteral(",0.##"));
}

void TfrmAktifitasBarang::UpdateActions() {
    // Runs after the base, so any enabling the base does is undone each time.
    TfrmDataDtlOpt::UpdateActions();
    for (QAction* a : {_Insert, _Edit, _Delete, _Posting, _Reprint})
        if (a)
            a->setEnabled(false);
}

void TfrmAktifitasBarang::ClearBarang() {
    // Emptying the key is what makes the next FilterExecute return no rows.
    m_kodebarang.clear();
    edtNamaBarang->clear();
    edtStokTotal->clear();
    lblSatuan->clear();
}

void TfrmAktifitasBarang::SetBarang(const QString& kodebarang) {
    // The old goods is cleared first, so a missing row leaves no stale name, unit or stock on
    // screen.
    ClearBarang();
    if (!kodebarang.isEmpty()) {
        auto q = OpenReadOnlyQuery(GoodsTotalStockSQL(kodebarang));
        // Another workstation may have deleted it since the search listed it.
        if (q->isEmpty()) {
            // Refreshing while m_kodebarang is still empty removes the previous goods' lines
            // before the warning appears.
            FilterExecute();
            ShowWarning(QStringLiteral("Data tidak ditemukan"), true);
        }
        m_kodebarang = kodebarang;
        edtNamaBarang->setText(q->fieldByName(QStringLiteral("nama")).asString());
        lblSatuan->setText(q->fieldByName(QStringLiteral("satuan")).asString());
        edtStokTotal->setText(
            FormatFloat(QStringLiteral(",0.##"), q->fieldByName(QStringLiteral("stoktotal")).asDecimal()));
    }
    // Also reached for an empty key, so clearing the goods empties the list too.
    FilterExecute();
}

void TfrmAktifitasBarang::CariBarangExecute() {
    // The trimmed typed name pre-fills the search, and the appended group-by clause lists each
    // goods code once.
    const TBarangRecord goods =
        CariBarang(edtNamaBarang->text().trimmed(), QStringLiteral(" group by kodebarang "));
    // An empty code from the search leaves the current goods and list unchanged.
    if (!goods.kodebarang.isEmpty())
        SetBarang(goods.kodebarang);
}

void TfrmAktifitasBarang::runReport(bool design) {
    // Without a report or an open list, nothing happens.
    if (!report() || !qryDaftar->active())
        return;
    // Only printing checks the print right and warns on an empty list. Designing the layout works
    // with any rows.
    if (!design) {
        CheckCommandRight(haCetak);
        if (qryDaftar->isEmpty())
            ShowWarning(QStringLiteral("Data tidak ditemukan"), true);
    }
    if (design)
        DesignReport();
    else
        PreviewReport();
}

void TfrmAktifitasBarang::CetakExecute() {
    runReport(false);
}

void TfrmAktifitasBarang::LayoutExecute() {
    runReport(true);
}

void ShowAktifitasBarang() {
    if (!HasRight(TfrmAktifitasBarang::MenuId, haStatus))
        ShowError(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    // Only one screen of this class is kept; an open one is brought to the front instead.
    if (QWidget* open =
            FindForm(QString::fromLatin1(TfrmAktifitasBarang::staticMetaObject.className()), qApp, true)) {
        BringFormToFront(open);
        return;
    }
    // The unique_ptr frees the screen if a setup step throws before ShowChildForm takes it over.
    std::unique_ptr<TfrmAktifitasBarang> form(new TfrmAktifitasBarang);
    form->pnlOption->show();
    // Starting with no goods makes the first FilterExecute open an empty list.
    form->ClearBarang();
    form->FilterExecute();
    form->ApplyWindowState(Qt::WindowMaximized);
    TfrmAktifitasBarang* shown = form.release();
    ShowChildForm(shown);
    BringFormToFront(shown);
}
