/*
 * Lists the documents of one kind for a chosen period, shows the selected document's lines in a
 * grid beneath them, and offers add, view, edit, delete, posting and reprint as buttons in a
 * roll-out panel. The constructor creates the actions, builds the roll-out and the lines grid, and
 * wires the list dataset's row, reset and listOpened signals to reloadDetail. FilterExecute
 * rebuilds the list query from BaseSQL plus ListSQL and reads it again; reloadDetail then reads
 * the lines matching the current row's master field, skipping the read when that value has not
 * changed. A subclass configures the screen through SetRegister, SetDetail and SetDetailColumns.
 * Posting runs through guarded helpers and reads the list again whether it succeeds or fails.
 */
#include "RegisterForm.h"

#include "KvReports.h"

#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvIcons.h"
#include "KvMessages.h"
#include "KvPeriodPanel.h"
#include "KvRollOut.h"
#include "KvSQL.h"
#include "KvTransactionCommand.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kRollOutCaption = QStringLiteral("Klik untuk menyembunyikan/menampilkan pilihan >>>");

// A roll-out button that works its action; caption, when given, replaces the action's text on
// the button only.
QToolButton* optionButton(QWidget* parent, const char* name, QAction* action,
                          const QString& caption = QString()) {
    // The button takes its text, icon, tooltip, enabled state and visibility from the action, so
    // UpdateActions only has to change the action.
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(28);
    b->setIconSize(QSize(16, 16));
    // The lambda captures caption by value. It runs once now and again on every QAction::changed,
    // so a renamed action such as Posting/Unposting renames its button as well.
    auto follow = [b, action, caption] {
        b->setText(caption.isEmpty() ? action->text() : caption);
        b->setIcon(action->icon());
        b->setToolTip(action->toolTip());
        b->setEnabled(action->isEnabled());
        // isHidden equal to isVisible means the two disagree, so setVisible is called only on a
        // real change. Example: action hidden and button shown gives false == false, so the button
        // is hidden.
        if (b->isHidden() == action->isVisible())
            b->setVisible(action->isVisible());
    };
    follow();
    QObject::connect(action, &QAction::changed, b, follow);
    // A click triggers the action, so the button and the shortcut reach the same handler.
    QObject::connect(b, &QToolButton::clicked, action, &QAction::trigger);
    return b;
}

// A glyph below zero leaves the action without an icon, and an empty key sequence leaves it
// without a shortcut.
QAction* registerAction(QWidget* owner, const char* name, const QString& caption, int glyph,
                        const QKeySequence& shortcut = QKeySequence()) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (glyph >= 0)
        a->setIcon(KvGlyph(glyph));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    // With this context the shortcut fires only while focus is inside this screen, so the same
    // keys in another open screen do not reach it.
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the action to the owner is what makes its shortcut active at all.
    owner->addAction(a);
    return a;
}

// The selector names the label by object name, so the style reaches only that label and not the
// other QLabels inside it.
QString footerStyle(const char* name) {
    return QStringLiteral("QLabel#%1 { color: #800000; font-weight: bold; padding: 2px 6px; "
                          "border: 1px solid palette(mid); border-top: none; background: palette(button); }")
        .arg(QString::fromLatin1(name));
}

} // namespace

// The actions are created before buildRollOut, because optionButton reads each action's state as
// it builds the button.
TfrmDataDtlOpt::TfrmDataDtlOpt(QWidget* parent) : TfrmDataDtl(parent) {
    _Filter = registerAction(this, "_Filter", QStringLiteral("Filter"), 17);
    _Filter->setToolTip(QStringLiteral("Filter data"));
    _Posting =
        registerAction(this, "_Posting", QStringLiteral("&Posting"), 8, QKeySequence(Qt::CTRL | Qt::Key_F5));
    // Posting stays hidden until SetPostingField receives a non-empty field.
    _Posting->setVisible(false);
    _Reprint = registerAction(this, "_Reprint", QStringLiteral("Cetak Nota"), 7);
    _Reprint->setVisible(false);
    _LayoutNota = registerAction(this, "_LayoutNota", QStringLiteral("Layout"), 12,
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F11));
    _LayoutNota->setToolTip(QStringLiteral("Atur Layout Laporan"));
    ConnectCommand(_Filter, this, [this] { FilterExecute(); });
    ConnectCommand(_Posting, this, [this] { PostingExecute(); });
    ConnectCommand(_Reprint, this, [this] { ReprintExecute(); });
    ConnectCommand(_LayoutNota, this, [this] { LayoutNotaExecute(); });
    // Registers show details only where they offer it.
    _Lihat->setVisible(false);

    // The roll-out uses the base class's _Insert, _Lihat, _Edit, _Delete and _Cetak as well as the
    // actions above.
    buildRollOut();
    buildDetail();

    // The commands live in the roll-out.
    pnlButton->setVisible(false);
    // Documents are changed in their entry screens, not in a detail panel of the list.
    SetDetailVisibleWhileBrowsing(false);

    // Each change of the list's current row or each reset reads the lines again through
    // RunCommand. reloadDetail returns early when the linked value has not changed.
    connect(qryDaftar, &TKvDataset::currentChanged, this, [this] { RunCommand([this] { reloadDetail(); }); });
    connect(qryDaftar, &TKvDataset::dataReset, this, [this] { RunCommand([this] { reloadDetail(); }); });
    // Whenever the list is read again (filter, refresh, search), its lines are read again too.
    connect(this, &TfrmData::listOpened, this, [this] {
        // Clearing the flag forces a read even when the same document stays current, since its
        // lines may have changed in the database.
        m_detailLoaded = false;
        RunCommand([this] { reloadDetail(); });
    });
    // Both _Posting and _Reprint exist by now, so the class's own part of UpdateActions runs.
    UpdateActions();
}

TfrmDataDtlOpt::~TfrmDataDtlOpt() {
    // These signals can still fire while the base class tears itself down. Disconnecting keeps
    // them from running reloadDetail on a half-destroyed screen.
    disconnect(qryDaftar, nullptr, this, nullptr);
    // The lines' model outlives the grid while Qt tears the screen down.
    disconnect(dsDtl, nullptr, this, nullptr);
}

void TfrmDataDtlOpt::buildRollOut() {
    pnlOption = new TKvRollOut(kRollOutCaption, 265, this);
    pnlOption->setObjectName(QStringLiteral("pnlOption"));
    // Index 0 places the roll-out ahead of the data panel in the body layout.
    bodyLayout()->insertWidget(0, pnlOption);
    QWidget* options = pnlOption->content();
    QVBoxLayout* column = pnlOption->contentLayout();

    pnlOptTanggal = new TKvPeriodPanel(QStringLiteral("Bulan ini"), QStringLiteral("Hari ini"), options);
    TakePeriodNames(this, pnlOptTanggal);
    btnFilter = optionButton(pnlOptTanggal, "btnFilter", _Filter);
    // rowCount gives the next free row, so Filter sits under the period controls and spans both
    // columns.
    pnlOptTanggal->gridLayout()->addWidget(btnFilter, pnlOptTanggal->gridLayout()->rowCount(), 0, 1, 2);
    // Moving the period filters at once, so the list follows the period without a press on Filter.
    connect(pnlOptTanggal, &TKvPeriodPanel::periodMoved, this,
            [this] { RunCommand([this] { FilterExecute(); }); });
    column->addWidget(pnlOptTanggal);

    auto* line = new QFrame(options);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);

    pnlOptButton = new QFrame(options);
    pnlOptButton->setObjectName(QStringLiteral("pnlOptButton"));
    auto* buttons = new QVBoxLayout(pnlOptButton);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(4);
    btnOptTambah = optionButton(pnlOptButton, "btnOptTambah", _Insert);
    btnOptLihat = optionButton(pnlOptButton, "btnOptLihat", _Lihat);
    btnOptUbah = optionButton(pnlOptButton, "btnOptUbah", _Edit);
    btnOptHapus = optionButton(pnlOptButton, "btnOptHapus", _Delete);
    btnOptPosting = optionButton(pnlOptButton, "btnOptPosting", _Posting);
    btnOptReprint = optionButton(pnlOptButton, "btnOptReprint", _Reprint);
    // Only this button shows "Cetak"; the action keeps its own text for menus and tooltips.
    btnOptCetak = optionButton(pnlOptButton, "btnOptCetak", _Cetak, QStringLiteral("Cetak"));
    for (QToolButton* b :
         {btnOptTambah, btnOptLihat, btnOptUbah, btnOptHapus, btnOptPosting, btnOptReprint, btnOptCetak})
        buttons->addWidget(b);
    column->addWidget(pnlOptButton);
    // The stretch keeps the buttons packed at the top of the column.
    column->addStretch();
}

void TfrmDataDtlOpt::buildDetail() {
    qryDtl = new TKvDataset(TKvDB::instance(), this);
    qryDtl->setObjectName(QStringLiteral("qryDtl"));
    // The lines are read-only here; documents change only in their entry screens.
    qryDtl->setReadOnly(true);
    dsDtl = new TKvDatasetModel(qryDtl, this);
    dsDtl->setObjectName(QStringLiteral("dsDtl"));

    // The list and its lines share pnlData, one above the other.
    m_split = SplitDataPanel(QStringLiteral("splDetail"));

    auto* bottom = new QWidget(m_split);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 4, 0, 0);
    bottomLayout->setSpacing(0);
    dbgDtl = new QTableView(bottom);
    dbgDtl->setObjectName(QStringLiteral("dbgDtl"));
    dbgDtl->setModel(dsDtl);
    dbgDtl->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgDtl->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgDtl->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgDtl->setAlternatingRowColors(true);
    dbgDtl->setWordWrap(false);
    dbgDtl->verticalHeader()->hide();
    // Row height is the font height plus 4, but never less than 17 pixels.
    dbgDtl->verticalHeader()->setDefaultSectionSize(std::max(17, dbgDtl->fontMetrics().height() + 4));
    QHeaderView* header = dbgDtl->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setSectionsMovable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    bottomLayout->addWidget(dbgDtl, 1);
    ftrDtl = new QLabel(bottom);
    ftrDtl->setObjectName(QStringLiteral("ftrDtl"));
    ftrDtl->setStyleSheet(footerStyle("ftrDtl"));
    ftrDtl->setMinimumHeight(dbgDtl->fontMetrics().height() + 8);
    bottomLayout->addWidget(ftrDtl);

    m_split->addWidget(bottom);
    // The list gets three parts and the lines two parts of any extra height.
    m_split->setStretchFactor(0, 3);
    m_split->setStretchFactor(1, 2);

    // Column widths and order the user chose last while the screen is open.
    connect(dsDtl, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // The header state is saved before each reset only when there are columns, so an empty
        // reset cannot overwrite a good layout.
        if (dbgDtl->horizontalHeader()->count() > 0)
            dbgDtl->setProperty("kvHeaderState", dbgDtl->horizontalHeader()->saveState());
    });
    connect(dsDtl, &QAbstractItemModel::modelReset, this, [this] {
        // A reset without columns (query closed) has nothing to lay out, and the saved state waits
        // for the next read.
        if (dsDtl->columnCount() == 0)
            return;
        const QByteArray state = dbgDtl->property("kvHeaderState").toByteArray();
        // Restoring the user's layout takes precedence. The configured columns apply only when
        // nothing is saved or Qt rejects the saved state.
        if (state.isEmpty() || !dbgDtl->horizontalHeader()->restoreState(state))
            applyDetailColumns();
    });
}

// --- period ------------------------------------------------------------------------------

TKvPeriod TfrmDataDtlOpt::period() const {
    return pnlOptTanggal->period();
}

void TfrmDataDtlOpt::SetPeriod(const TKvPeriod& p) {
    pnlOptTanggal->setPeriod(p);
}

// Returns a fragment with a leading space for appending to BaseSQL. Example: dateColumn
// "j.tanggal", where "j.nofaktur is not null" and orderBy "j.tanggal" give " where <period
// condition> and (j.nofaktur is not null) order by j.tanggal". If all three are empty the result
// is empty.
QString TfrmDataDtlOpt::ListSQL(const TKvPeriod& p) const {
    QStringList conditions;
    if (!m_register.dateColumn.isEmpty())
        conditions << PeriodCondition(m_register.dateColumn, p.from, p.to);
    if (!m_register.where.isEmpty())
        conditions << QStringLiteral("(") + m_register.where + QStringLiteral(")");
    QString sql;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    if (!m_register.orderBy.isEmpty())
        sql += QStringLiteral(" order by ") + m_register.orderBy;
    return sql;
}

void TfrmDataDtlOpt::FilterExecute() {
    PostEdits();
    // The period is read fresh from the panel on every filter, so the list and the panel never
    // disagree.
    qryDaftar->setSQL(BaseSQL + ListSQL(period()));
    RereadList(3);
}

// --- lines -------------------------------------------------------------------------------

void TfrmDataDtlOpt::SetDetail(const QString& sql, const QString& detailKey, const QString& masterField,
                               const QString& orderBy) {
    m_detailSQL = sql;
    m_detailKey = detailKey;
    m_masterField = masterField;
    m_detailOrder = orderBy;
    // Clearing the flag makes the next reloadDetail read with the new SQL even if the linked value
    // is the same.
    m_detailLoaded = false;
}

void TfrmDataDtlOpt::SetDetailColumns(const QList<TKvColumn>& columns) {
    m_detailColumns = columns;
    // Dropping the saved header state lets the new column set win over the user's earlier layout.
    // It applies now only if lines are already loaded; otherwise the modelReset handler applies it
    // on the next read.
    dbgDtl->setProperty("kvHeaderState", QByteArray());
    if (dsDtl->columnCount() > 0)
        applyDetailColumns();
}

void TfrmDataDtlOpt::reloadDetail() {
    // Without line SQL or a database connection the lines are left as they are.
    if (m_detailSQL.isEmpty() || !qryDtl->database())
        return;
    // Without a current document the lines are empty, never every document's lines.
    QVariant link;
    // A value is taken only from an active, non-empty list in browse state. While a row is being
    // edited, or when the master field is missing, link stays null.
    if (qryDaftar->active() && !qryDaftar->isEmpty() && qryDaftar->state() == TKvDataset::dsBrowse) {
        const int i = qryDaftar->fieldIndex(m_masterField);
        if (i >= 0)
            link = qryDaftar->currentValue(i);
    }
    // The isNull comparison still forces a read when switching between no document and a document
    // whose value compares equal to null.
    if (m_detailLoaded && link == m_detailLinkValue && link.isNull() == m_detailLinkValue.isNull())
        return;
    m_detailLinkValue = link;
    // The flag is cleared before the read, so if the read throws, the next call reads again
    // instead of treating stale lines as loaded.
    m_detailLoaded = false;
    QString sql =
        m_detailSQL + QStringLiteral(" where ") + m_detailKey + QStringLiteral(" = ") + SqlLiteral(link);
    if (!m_detailOrder.isEmpty())
        sql += QStringLiteral(" order by ") + m_detailOrder;
    {
        // One reset for the grid, however the read ends.
        struct Controls {
            TKvDataset* ds;
            ~Controls() { ds->enableControls(); }
        } controls{qryDtl};
        qryDtl->disableControls();
        qryDtl->close();
        qryDtl->setSQL(sql);
        qryDtl->open();
        // The default formats come first so that a subclass's AfterDetailOpen can override them.
        SetFieldFormats(qryDtl, {}, {});
        AfterDetailOpen();
    }
    // The lines count as loaded only once the read has finished without an exception.
    m_detailLoaded = true;
    GetDetailTotal();
}

void TfrmDataDtlOpt::applyDetailColumns() {
    QHeaderView* header = dbgDtl->horizontalHeader();
    const int count = qryDtl->fieldCount();
    if (count == 0)
        return;
    for (int i = 0; i < count; ++i)
        header->setSectionHidden(i, m_detailColumns.isEmpty() ? !qryDtl->fieldDef(i).visible : true);
    int visual = 0;
    for (const TKvColumn& c : m_detailColumns) {
        const int i = qryDtl->fieldIndex(c.field);
        if (i < 0)
            continue;
        qryDtl->fieldDef(i).displayLabel = c.caption;
        header->setSectionHidden(i, false);
        // Each listed field moves to the next visual slot, so display order follows the list.
        // Fields the query lacks are skipped and use up no slot. Example: [kode, nama] with kode
        // at logical 3 puts kode at visual 0 and nama at 1.
        header->moveSection(header->visualIndex(i), visual++);
    }
    // The captions were changed in the field definitions, so the view must be told to repaint its
    // header texts.
    dsDtl->headerDataChanged(Qt::Horizontal, 0, count - 1);
    dbgDtl->resizeColumnsToContents();
    for (const TKvColumn& c : m_detailColumns) {
        const int i = qryDtl->fieldIndex(c.field);
        if (i < 0)
            continue;
        const int titleWidth = header->fontMetrics().horizontalAdvance(c.caption) + 24;
        // A width above zero is used as given. Otherwise the column keeps its content width, but
        // never narrower than its caption plus 24 pixels. Example: a caption 60 px wide gives 84,
        // so a 50 px content width becomes 84.
        header->resizeSection(i, c.width > 0 ? c.width : std::max(header->sectionSize(i), titleWidth));
    }
}

void TfrmDataDtlOpt::GetDetailTotal() {
    // The footer shows the line count while the lines are open and is blank otherwise.
    if (qryDtl->active())
        ftrDtl->setText(QStringLiteral("%1 data").arg(qryDtl->recordCount()));
    else
        ftrDtl->clear();
}

// --- posting, reprint, delete ------------------------------------------------------------

void TfrmDataDtlOpt::SetRegister(const TKvRegister& definition) {
    m_register = definition;
    TKvPostingDef& doc = m_register.document;
    // An explicit un-post condition wins. Otherwise the flags are joined: ["bayar", "retur"] gives
    // "bayar = 0 and retur = 0".
    if (doc.unpostCondition.isEmpty() && !m_register.unpostFlags.isEmpty())
        doc.unpostCondition =
            m_register.unpostFlags.join(QStringLiteral(" = 0 and ")) + QStringLiteral(" = 0");
    if (m_register.listKeyField.isEmpty())
        m_register.listKeyField = doc.keyField;
    // This shows Posting only when the definition names a posting flag, and refreshes the actions.
    SetPostingField(doc.postingField);
}

void TfrmDataDtlOpt::SetPostingField(const QString& field) {
    m_postingField = field;
    _Posting->setVisible(!field.isEmpty());
    UpdateActions();
}

bool TfrmDataDtlOpt::currentPosted() const {
    if (m_postingField.isEmpty() || !qryDaftar->active() || qryDaftar->isEmpty())
        return false;
    const int i = qryDaftar->fieldIndex(m_postingField);
    // Only the value 1 counts as posted. A posting field the list query lacks reads as not posted.
    return i >= 0 && qryDaftar->currentValue(i).toInt() == 1;
}

QString TfrmDataDtlOpt::currentKey() const {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return QString();
    const QString field =
        m_register.listKeyField.isEmpty() ? qryDaftar->keyFields().value(0) : m_register.listKeyField;
    const int i = qryDaftar->fieldIndex(field);
    return i < 0 ? QString() : qryDaftar->currentValue(i).toString();
}

bool TfrmDataDtlOpt::mayUnPost() const {
    // With no current row nothing blocks un-posting. Flags the list query does not contain are
    // ignored here and are left to the guard.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return true;
    for (const QString& flag : m_register.unpostFlags) {
        const int i = qryDaftar->fieldIndex(flag);
        if (i >= 0 && qryDaftar->currentValue(i).toInt() != 0)
            return false;
    }
    return true;
}

void TfrmDataDtlOpt::InsertExecute() {
    TfrmData::InsertExecute();
}

void TfrmDataDtlOpt::EditExecute() {
    TfrmData::EditExecute();
    // The base class runs first, then a posted document aborts quietly through EAbort.
    if (currentPosted())
        throw EAbort(); // un-posted first
}

void TfrmDataDtlOpt::PostingExecute() {
    if (m_postingField.isEmpty() || !qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    CheckRight(mayEdit());
    const QString key = currentKey();
    if (key.isEmpty())
        throw EAbort();
    // What the user saw decides which way; the guard decides whether it still may.
    const bool unpost = currentPosted();
    // The list row's flags are checked before any transaction starts, so a blocked un-post never
    // opens one.
    if (unpost && !mayUnPost())
        throw EAbort();
    try {
        if (unpost)
            UnpostDocumentGuarded(qryDaftar->database(), m_register.document, key, [&] { UnpostExtra(key); });
        else
            PostDocumentGuarded(qryDaftar->database(), m_register.document, key, [&] { PostExtra(key); });
    } catch (...) {
        // The list shows what is stored now, whatever went wrong.
        FilterExecute();
        // The exception is rethrown after the reread so that the caller still sees the failure.
        throw;
    }
    FilterExecute();
}

void TfrmDataDtlOpt::ReprintExecute() {
    // The frame checks only for a current row and the print right; printing the receipt is left to
    // the subclass.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        throw EAbort();
    CheckRight(mayPrint());
}

void TfrmDataDtlOpt::OnDelete() {
    // The delete command removes the whole document through the default statements.
    DeleteDocument();
}

void TfrmDataDtlOpt::DeleteStatements() {
    const QStringList keys = qryDaftar->keyFields();
    // Without key fields the dataset cannot name the row to delete, so RaiseError is called with a
    // message.
    if (keys.isEmpty())
        RaiseError(QStringLiteral("Data tidak dapat dihapus: kunci data tidak dikenal"));
    QStringList values;
    for (const QString& k : keys)
        values << SqlLiteral(qryDaftar->currentValue(qryDaftar->fieldIndex(k)));
    ExecDelete(qryDaftar->updateTable(), keys, values, false, qryDaftar->database());
}

void TfrmDataDtlOpt::ReportDeleteError(const std::exception& e) {
    ReportException(qryDaftar, e);
}

void TfrmDataDtlOpt::ReportDocumentDeleteError(const std::exception& e, bool asWarning,
                                               const QString& lineBreak) {
    const auto* db = dynamic_cast<const EDatabaseError*>(&e);
    // Error code 1451 gets the short "in use" warning instead of the server's text.
    if (db && db->errorCode() == 1451) {
        ShowWarning(QStringLiteral("Data sudah digunakan, jadi tidak bisa dihapus"));
        return;
    }
    if (db && db->errorCode() != 0) {
        // %1 is the line break, used twice, %2 is the server message, and %3 is the code. The
        // result is "Terjadi kesalahan", break, message, break, "Error Code : N".
        const QString text = QStringLiteral("Terjadi kesalahan%1%2%1Error Code : %3")
                                 .arg(lineBreak, db->message())
                                 .arg(db->errorCode());
        if (asWarning)
            ShowWarning(text);
        else
            ShowError(text);
        return;
    }
    // The qualified call skips any override, so errors other than database ones always get this
    // class's ReportException.
    TfrmDataDtlOpt::ReportDeleteError(e);
}

void TfrmDataDtlOpt::PrintCurrentNote(NDokumen kind, int mode, const QString& lineBreak) {
    const QString key = currentKey();
    // Without a key there is nothing to print, and the command ends quietly.
    if (key.isEmpty())
        throw EAbort();
    try {
        PrintNota(kind, key, mode);
    } catch (const EKvError& e) {
        ShowWarning(QStringLiteral("Tidak bisa mencetak nota") + lineBreak +
                    QStringLiteral("Pesan kesalahan : ") + e.message());
    }
}

bool TfrmDataDtlOpt::DeleteDocument(const std::function<void()>& statements) {
    // With no current row nothing is deleted, and the list is not read again.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return false;
    // The key is read before the transaction, while the current row still holds it.
    const QString key = currentKey();
    const std::function<void()> write = statements ? statements : [this] { DeleteStatements(); };
    try {
        // A register without a document table runs the statements in a plain transaction;
        // otherwise the guarded delete checks the document first.
        if (m_register.document.table.isEmpty()) {
            RunInTransaction(qryDaftar->database(), write);
        } else {
            DeleteDocumentGuarded(qryDaftar->database(), m_register.document, key, write);
        }
    } catch (const EAbort&) {
        return false;
    } catch (const std::exception& e) {
        // Other failures go through the virtual ReportDeleteError and then read the list again, so
        // it shows what the database still holds.
        ReportDeleteError(e);
        RunCommand([this] { FilterExecute(); });
        return false;
    }
    RunCommand([this] { FilterExecute(); });
    return true;
}

void TfrmDataDtlOpt::UpdateActions() {
    TfrmDataDtl::UpdateActions();
    // The base class can call this before the constructor has created these actions.
    if (!_Posting || !_Reprint)
        return; // still being built
    const bool notEmpty = qryDaftar->active() && !qryDaftar->isEmpty();
    const bool busy = editing();
    if (!m_postingField.isEmpty()) {
        const bool posted = currentPosted();
        // A posted document is on the stock card: it is un-posted before it is changed.
        if (posted) {
            // For a posted row Edit and Delete are switched off. For other rows the base class's
            // choice stands.
            _Edit->setEnabled(false);
            _Delete->setEnabled(false);
        }
        _Posting->setText(posted ? QStringLiteral("&Unposting") : QStringLiteral("&Posting"));
        // Posting needs a visible action, the edit right, a current row and no running edit.
        // Un-posting also needs mayUnPost.
        _Posting->setEnabled(_Posting->isVisible() && mayEdit() && notEmpty && !busy &&
                             (!posted || mayUnPost()));
    } else {
        // Without a posting field Posting stays off, even if a subclass shows it.
        _Posting->setEnabled(false);
    }
    _Reprint->setEnabled(_Reprint->isVisible() && mayPrint() && notEmpty);
}

void TfrmDataDtlOpt::PrepareReport() {
    // A screen without a report skips the preparation entirely.
    if (!report())
        return;
    const TKvPeriod p = period();
    QStringList names = CompanyVariableNames();
    QVariantList values = CompanyVariableValues();
    const QVariantMap periodVariables = PeriodReportVariables(windowTitle(), p);
    // Period variables are appended after the company ones, keeping names and values at matching
    // positions.
    for (auto it = periodVariables.begin(); it != periodVariables.end(); ++it) {
        names << it.key();
        values << it.value();
    }
    report()->SetVariables(names, values);
    // Clearing first keeps repeated prints from adding the Company dataset twice.
    report()->ClearDatasets();
    report()->AddDataset(CompanyDataset(windowTitle(), p.from, p.to, CurrentUser().nama),
                         QStringLiteral("Company"));
}
