/*
 * Builds the reminder window: a strip with the days spin box, the search button and two read-only
 * totals, above a vertical splitter that holds the payables and receivables grids, each under a
 * fold button. Cari rebuilds both queries from ReminderSQL for the chosen days, reopens them
 * through showList, widens the columns and sums the remaining amounts into the totals.
 * ShowReminder checks the menu right, reuses a window found by FindForm or creates one, runs Cari,
 * and then shows a new window either as a maximised child or as a plain window over the main form,
 * depending on origin.
 */
#include "ReminderHutangPiutang.h"

#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvDatasetModel.h"
#include "KvExceptions.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "PaymentSQL.h"
#include "TypeUnit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The totals only show sums: they are read-only and take no focus, so tabbing passes them by.
TKvNumberEdit* totalEdit(QWidget* parent, const char* name) {
    auto* e = new TKvNumberEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QStringLiteral(",0.00"));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(160);
    return e;
}

// A section of the window: its fold button over its grid.
QWidget* section(QWidget* parent, const QString& caption, const char* buttonName, QToolButton*& button,
                 QTableView*& grid, const char* gridName) {
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    button = new QToolButton(w);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setText(caption);
    button->setCheckable(true);
    button->setChecked(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setStyleSheet(
        QStringLiteral("QToolButton { text-align: left; font-weight: bold; padding: 3px; }"));
    grid = new QTableView(w);
    grid->setObjectName(QString::fromLatin1(gridName));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setAlternatingRowColors(true);
    grid->verticalHeader()->setDefaultSectionSize(22);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Unchecking the button hides its grid and checking it shows it again. Buttons start checked,
    // so both grids are visible at first.
    QObject::connect(button, &QToolButton::toggled, grid, &QWidget::setVisible);
    l->addWidget(button);
    l->addWidget(grid, 1);
    return w;
}

// Null cells are skipped. An unknown field stops the loop at once through i >= 0 and leaves the
// sum untouched.
Decimal sumOf(TKvDataset* ds, const QString& field) {
    Decimal sum;
    const int i = ds->fieldIndex(field);
    for (int row = 0; i >= 0 && row < ds->recordCount(); ++row) {
        const QVariant v = ds->value(row, i);
        if (!v.isNull() && v.isValid())
            sum += v.metaType() == QMetaType::fromType<Decimal>() ? v.value<Decimal>()
                                                                  : Decimal::fromString(v.toString());
    }
    return sum;
}

} // namespace

TfrmReminderHutangPiutang::TfrmReminderHutangPiutang(QWidget* parent) : TfrmBase(parent) {
    setObjectName(QStringLiteral("frmReminderHutangPiutang"));
    SetTitle(QStringLiteral("Reminder Hutang Piutang"), MenuActionIcon(QStringLiteral("_Reminder")));
    SetMenuId(MenuId);
    resize(900, 600);

    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(8, 6, 8, 6);
    strip->addWidget(new QLabel(QStringLiteral("Lama"), this));
    edtLama = new QSpinBox(this);
    edtLama->setObjectName(QStringLiteral("edtLama"));
    // The days run from 0 up to ten years' worth; the spin box keeps a typed value inside this
    // range.
    edtLama->setRange(0, 3650);
    edtLama->setValue(ReminderDefaultDays);
    edtLama->setGroupSeparatorShown(true);
    edtLama->setAlignment(Qt::AlignRight);
    edtLama->setMinimumWidth(70);
    // The filter lets Enter in the days box run the search (see eventFilter).
    edtLama->installEventFilter(this);
    strip->addWidget(edtLama);
    strip->addWidget(new QLabel(QStringLiteral("hari"), this));
    btnCari = new QPushButton(QStringLiteral("Cari"), this);
    btnCari->setObjectName(QStringLiteral("btnCari"));
    strip->addWidget(btnCari);
    strip->addStretch();
    strip->addWidget(new QLabel(QStringLiteral("Total Hutang"), this));
    edtHutang = totalEdit(this, "edtHutang");
    strip->addWidget(edtHutang);
    strip->addSpacing(12);
    strip->addWidget(new QLabel(QStringLiteral("Total Piutang"), this));
    edtPiutang = totalEdit(this, "edtPiutang");
    strip->addWidget(edtPiutang);
    clientLayout()->addLayout(strip);

    // The two lists share the height left under the strip, half each, as the window grows.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("splReminder"));
    split->setChildrenCollapsible(false);
    split->addWidget(
        section(split, QStringLiteral(">> Hutang"), "btnHutang", btnHutang, dbgHutang, "dbgHutang"));
    split->addWidget(
        section(split, QStringLiteral(">> Piutang"), "btnPiutang", btnPiutang, dbgPiutang, "dbgPiutang"));
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    clientLayout()->addWidget(split, 1);

    qryHutang = new TKvDataset(TKvDB::instance(), this);
    qryHutang->setObjectName(QStringLiteral("qryHutang"));
    qryHutang->setReadOnly(true);
    qryPiutang = new TKvDataset(TKvDB::instance(), this);
    qryPiutang->setObjectName(QStringLiteral("qryPiutang"));
    qryPiutang->setReadOnly(true);
    m_hutangModel = new TKvDatasetModel(qryHutang, this);
    m_piutangModel = new TKvDatasetModel(qryPiutang, this);
    dbgHutang->setModel(m_hutangModel);
    dbgPiutang->setModel(m_piutangModel);

    // Cari runs inside RunCommand. Focus then returns to the days box so another number can be
    // typed straight away.
    connect(btnCari, &QPushButton::clicked, this, [this] {
        RunCommand([this] { Cari(); });
        if (edtLama)
            edtLama->setFocus();
    });
}

TfrmReminderHutangPiutang::~TfrmReminderHutangPiutang() = default;

bool TfrmReminderHutangPiutang::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtLama && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // interpretText turns the typed text into the spin box value first, so Cari reads the
            // number just typed.
            edtLama->interpretText();
            btnCari->click();
            // Returning true consumes the key so it goes no further than this filter.
            return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

// Closing and reopening runs the SQL just set. Labels are given by position, so their order must
// match the select's column order; surplus labels or fields are left as they are. Display formats
// are set by field name after the open.
void TfrmReminderHutangPiutang::showList(TKvDataset* ds, const QStringList& labels) {
    ds->close();
    ds->open();
    for (int i = 0; i < ds->fieldCount() && i < labels.size(); ++i)
        ds->fieldDef(i).displayLabel = labels[i];
    for (const char* date : {"tanggal", "jatuhtempo"})
        ds->setDisplayFormat(QString::fromLatin1(date), QStringLiteral("dd/mm/yyyy"));
    for (const char* money : {"total", "sisaHutang"})
        ds->setDisplayFormat(QString::fromLatin1(money), QStringLiteral(",0.00"));
}

void TfrmReminderHutangPiutang::Cari() {
    // Both lists use the same number of days.
    const int days = edtLama->value();
    qryHutang->setSQL(ReminderSQL(TPaymentSide::Hutang(), days));
    qryPiutang->setSQL(ReminderSQL(TPaymentSide::Piutang(), days));
    showList(qryHutang,
             {QStringLiteral("No.Pembelian"), QStringLiteral("Supplier"), QStringLiteral("Tgl Transaksi"),
              QStringLiteral("Jatuh Tempo"), QStringLiteral("Total Pembelian"), QStringLiteral("Sisa Hutang"),
              QStringLiteral("Batas Waktu (hari)")});
    showList(qryPiutang,
             {QStringLiteral("No.Penjualan"), QStringLiteral("Pelanggan"), QStringLiteral("Tgl Transaksi"),
              QStringLiteral("Jatuh Tempo"), QStringLiteral("Total Penjualan"), QStringLiteral("Sisa Hutang"),
              QStringLiteral("Batas Waktu (hari)")});
    for (QTableView* grid : {dbgHutang, dbgPiutang}) {
        grid->resizeColumnsToContents();
        // Columns are sized to their contents, then widened to at least 110 pixels so that short
        // headers stay readable.
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            grid->setColumnWidth(c, std::max(grid->columnWidth(c), 110));
    }
    // Both totals add up the field sisaHutang; the receivables list labels that column "Sisa
    // Hutang" as well.
    m_totalHutang = sumOf(qryHutang, QStringLiteral("sisaHutang"));
    m_totalPiutang = sumOf(qryPiutang, QStringLiteral("sisaHutang"));
    edtHutang->setValue(m_totalHutang);
    edtPiutang->setValue(m_totalPiutang);
    // Nothing to remind of right after login: no window in the way.
    if (m_origin.isEmpty() && m_totalHutang.isZero() && m_totalPiutang.isZero())
        close();
}

void ShowReminder(const QString& origin) {
    if (!HasRight(TfrmReminderHutangPiutang::MenuId, haStatus))
        ShowError(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    const bool fromMenu = origin == QLatin1String(TfrmReminderHutangPiutang::FromMenu);
    // Only one reminder window exists: FindForm looks it up by class name. The QPointer turns null
    // once the window has been destroyed.
    QPointer<TfrmReminderHutangPiutang> form = qobject_cast<TfrmReminderHutangPiutang*>(
        FindForm(QString::fromLatin1(TfrmReminderHutangPiutang::staticMetaObject.className()), qApp, true));
    const bool created = !form;
    if (created) {
        form = new TfrmReminderHutangPiutang;
        // WA_DeleteOnClose makes closing the window destroy it, so a window that closes itself
        // during Cari is not kept alive.
        form->setAttribute(Qt::WA_DeleteOnClose);
    }
    form->SetOrigin(origin);
    form->Cari();
    if (!form)
        return; // closed itself: nothing due
    if (created) {
        if (fromMenu) {
            form->setWindowState(Qt::WindowMaximized);
            ShowChildForm(form.data());
        } else {
            // setParent with Qt::Window keeps the form a separate top-level window above the main
            // form; a widget hidden by the reparenting is shown again by the show() below.
            form->setParent(MainForm(), Qt::Window);
            form->setAttribute(Qt::WA_DeleteOnClose);
            CentreOnMainForm(form.data());
            form->show();
        }
    }
    // A second call reaches this point too: the existing window is read again, brought forward and
    // given focus with its days selected.
    BringFormToFront(form.data());
    form->edtLama->setFocus();
    form->edtLama->selectAll();
}
