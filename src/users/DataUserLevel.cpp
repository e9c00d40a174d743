/*
 * Shows the user levels in the list and, in the detail panel, a grid with the rights of the
 * selected level, one row per menu id from 1 to MenuCount. Every change of row, reset or dataset
 * state goes through levelChanged, which reloads the grid through loadRights only when the level
 * differs from m_gridLevel and then leaves editing mode. Rights are changed only while
 * m_settingHak is on: a cell click, a row double click or a column title click writes to
 * user_hakakses at once, each through its own post or SQL update. Levels 1 and 2 and the logged-in
 * user's own level are guarded in the commands and in levelChanged.
 */
#include "DataUserLevel.h"

#include "KvComponents.h"
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvExceptions.h"
#include "KvFieldLinks.h"
#include "KvFunctions.h"
#include "KvIcons.h"
#include "KvMessages.h"
#include "TypeUnit.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Compared without regard to case against the field names the database returns, since the alias in
// rightsStatement is lower case.
const QString MenuNameField = QStringLiteral("menuname");

// The rights of every menu id of one level: the menu names come from the program's menu
// table, so that the grid names the menus as the main window does.
QString rightsStatement() {
    // With MenuCount 2 this builds "select (case idmenu when 1 then <name 1> when 2 then <name 2>
    // end)menuname, Status, Tambah, Ubah, Hapus, Cetak, idlevel, idmenu from user_hakakses where
    // idmenu between 1 and 2". Rows of other menu ids stay out of the grid.
    QString sql = QStringLiteral(" select (case idmenu ");
    for (int n = 1; n <= MenuCount; ++n)
        sql += QStringLiteral(" when ") + QString::number(n) + QStringLiteral(" then ") + Quote(MenuName(n));
    sql += QStringLiteral(" end)menuname ");
    for (const QString& right : TfrmDataUserLevel::RightFields())
        sql += QStringLiteral(", ") + right;
    sql += QStringLiteral(", idlevel, idmenu ");
    sql += QStringLiteral(" from user_hakakses ");
    sql += QStringLiteral(" where idmenu between ") + QString::number(1) + QStringLiteral(" and ") +
           QString::number(MenuCount);
    // Ends on a where clause, so loadRights can append " and idlevel=N" without adding its own
    // where.
    return sql;
}

// Writes the row being edited; on a refusal the row goes back to its stored values.
void postOrTranslate(TKvDataset* ds) {
    try {
        ds->post();
    } catch (const std::exception& e) {
        // Cancelling first leaves the dataset out of edit state, so the grid shows the stored
        // values again before any message.
        ds->cancel();
        // A translated error becomes EAbort instead of the original exception; an error
        // TranslateDBError does not handle is thrown again unchanged.
        if (TranslateDBError(ds, e))
            throw EAbort();
        throw;
    }
}

} // namespace

const std::array<QString, 5>& TfrmDataUserLevel::RightFields() {
    static const std::array<QString, 5> fields = {QStringLiteral("Status"), QStringLiteral("Tambah"),
                                                  QStringLiteral("Ubah"), QStringLiteral("Hapus"),
                                                  QStringLiteral("Cetak")};
    // One array for the life of the program; its order is also the index order of m_columnSwitch.
    return fields;
}

TfrmDataUserLevel::TfrmDataUserLevel(QWidget* parent) : TfrmDataDtl(parent) {
    setObjectName(QStringLiteral("frmDataUserLevel"));
    SetTitle(QStringLiteral("Data Level Akses"), MenuActionIcon(QStringLiteral("_UserLevel")));
    SetMenuId(MenuId);
    SetBaseSQL(QStringLiteral("select * from user_level"));
    SetColumns({{QStringLiteral("namalevel"), QStringLiteral("Nama Level")}});

    edtNama = new QLineEdit;
    edtNama->setObjectName(QStringLiteral("edtNama"));
    edtNama->setMaxLength(30);
    AddDetailEdit(QStringLiteral("Nama Level"), edtNama, QStringLiteral("namalevel"));

    buildRightsGrid();

    // These lambdas run through RunCommand, so an exception from loading the rights is handled
    // there and does not escape into the signal emission.
    connect(qryDaftar, &TKvDataset::currentChanged, this, [this] { RunCommand([this] { levelChanged(); }); });
    connect(qryDaftar, &TKvDataset::dataReset, this, [this] { RunCommand([this] { levelChanged(); }); });
    connect(qryDaftar, &TKvDataset::stateChanged, this, [this](TKvDataset::State state) {
        // Starting to edit or add a level leaves rights editing, so the grid is never editable
        // while the level row itself is unsaved.
        if (state == TKvDataset::dsEdit || state == TKvDataset::dsInsert)
            setSettingHak(false);
        RunCommand([this] { levelChanged(); });
    });
    UpdateActions();
}

TfrmDataUserLevel::~TfrmDataUserLevel() {
    // Child widgets and datasets are destroyed after this body has run, and their signals would
    // still reach lambdas that use members of a form already half gone; cutting the connections
    // first prevents that.
    disconnect(qryDaftar, nullptr, this, nullptr);
    disconnect(qryHakAkses, nullptr, this, nullptr);
    disconnect(dsHakAkses, nullptr, this, nullptr);
    disconnect(dbgHakAkses, nullptr, this, nullptr);
    disconnect(dbgHakAkses->horizontalHeader(), nullptr, this, nullptr);
}

void TfrmDataUserLevel::buildRightsGrid() {
    // Built once per form, because the menu names it embeds do not change while the form is open.
    m_rightsSQL = rightsStatement();
    qryHakAkses = new TKvDataset(TKvDB::instance(), this);
    qryHakAkses->setObjectName(QStringLiteral("qryHakAkses"));
    qryHakAkses->setUpdateTable(QStringLiteral("user_hakakses"));
    // Two key fields, since a rights row is identified by level and menu together; posts from the
    // grid update that one row.
    qryHakAkses->setKeyFields({QStringLiteral("idlevel"), QStringLiteral("idmenu")});
    dsHakAkses = new TKvDatasetModel(qryHakAkses, this);
    dsHakAkses->setObjectName(QStringLiteral("dsHakAkses"));

    grpHakAkses = new QGroupBox(
        QStringLiteral("Hak Klik pada header data untuk mencentang / menghilangkan semua centang  "),
        pnlDetail);
    grpHakAkses->setObjectName(QStringLiteral("grpHakAkses"));
    auto* layout = new QVBoxLayout(grpHakAkses);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    _SettingHak = new QAction(QStringLiteral("Setting Hak Akses"), this);
    _SettingHak->setObjectName(QStringLiteral("_SettingHak"));
    _SettingHak->setIcon(KvGlyph(2));
    addAction(_SettingHak);
    ConnectCommand(_SettingHak, this, [this] { SettingHakExecute(); });
    btnSettingHak = new QToolButton(grpHakAkses);
    btnSettingHak->setObjectName(QStringLiteral("btnSettingHak"));
    btnSettingHak->setDefaultAction(_SettingHak);
    btnSettingHak->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnSettingHak->setIconSize(QSize(16, 16));
    btnSettingHak->setMinimumHeight(28);
    btnSettingHak->setMinimumWidth(150);
    layout->addWidget(btnSettingHak, 0, Qt::AlignLeft);

    dbgHakAkses = new QTableView(grpHakAkses);
    dbgHakAkses->setObjectName(QStringLiteral("dbgHakAkses"));
    dbgHakAkses->setModel(dsHakAkses);
    // The view itself never edits; the right cells change only through the click handlers and only
    // in setting mode.
    dbgHakAkses->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgHakAkses->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgHakAkses->setSelectionMode(QAbstractItemView::SingleSelection);
    dbgHakAkses->setAlternatingRowColors(true);
    dbgHakAkses->setWordWrap(false);
    dbgHakAkses->verticalHeader()->hide();
    dbgHakAkses->verticalHeader()->setMinimumSectionSize(17);
    dbgHakAkses->verticalHeader()->setDefaultSectionSize(
        std::max(17, dbgHakAkses->fontMetrics().height() + 4));
    QHeaderView* header = dbgHakAkses->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignCenter);
    QStringList checkFields;
    for (const QString& right : RightFields())
        checkFields << right;
    // The five right columns are drawn as check cells.
    DrawCheckCell(checkFields, {1, 1, 1, 1, 1}, dbgHakAkses);
    layout->addWidget(dbgHakAkses, 1);

    connect(header, &QHeaderView::sectionClicked, this,
            [this](int section) { RunCommand([this, section] { rightHeaderClicked(section); }); });
    connect(dbgHakAkses, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { RunCommand([this, index] { rightCellClicked(index); }); });
    connect(dbgHakAkses, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        RunCommand([this, index] { rightRowDoubleClicked(index); });
    });
    // Every open resets the model, and with it the header: titles, widths and hidden keys.
    connect(dsHakAkses, &QAbstractItemModel::modelReset, this, [this] {
        const int count = qryHakAkses->fieldCount();
        // An inactive or not yet opened dataset has no columns to set up.
        if (count == 0)
            return;
        QHeaderView* h = dbgHakAkses->horizontalHeader();
        h->setStretchLastSection(false);
        for (int i = 0; i < count; ++i) {
            const QString name = qryHakAkses->fieldDef(i).name;
            // The menu name column takes all spare width, so the fixed right columns stay at their
            // size.
            if (name.compare(MenuNameField, Qt::CaseInsensitive) == 0) {
                qryHakAkses->fieldDef(i).displayLabel = QStringLiteral("Nama Menu");
                h->setSectionResizeMode(i, QHeaderView::Stretch);
            } else if (isRightColumn(i)) {
                for (const QString& right : RightFields())
                    if (right.compare(name, Qt::CaseInsensitive) == 0)
                        qryHakAkses->fieldDef(i).displayLabel = right;
                h->setSectionResizeMode(i, QHeaderView::Fixed);
                // Each right column is at least 58 pixels wide: a title 30 pixels wide gets 58,
                // one 50 pixels wide gets 68.
                h->resizeSection(i, std::max(58, h->fontMetrics().horizontalAdvance(name) + 18));
            } else {
                // The key columns idlevel and idmenu stay in the dataset for posting but are not
                // shown.
                h->setSectionHidden(i, true);
            }
        }
        // Tells the view to re-read the titles just set in the field definitions.
        dsHakAkses->headerDataChanged(Qt::Horizontal, 0, count - 1);
        // A reset drops the header's sort indicator, so it is set again from the dataset's own
        // sort field; fieldIndex gives a negative value when there is none.
        const int sorted = qryHakAkses->fieldIndex(qryHakAkses->sortField());
        h->setSortIndicatorShown(sorted >= 0);
        if (sorted >= 0)
            h->setSortIndicator(sorted,
                                qryHakAkses->sortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
    });

    // The rights need the room of their six columns; the name edit sits above them.
    pnlDetail->setMinimumWidth(520);
    auto* detail = qobject_cast<QVBoxLayout*>(pnlDetail->layout());
    // A trailing spacer in the detail layout would take the stretch; removing it lets the rights
    // group fill the panel below the name edit.
    if (detail && detail->count() > 0 && detail->itemAt(detail->count() - 1)->spacerItem())
        delete detail->takeAt(detail->count() - 1);
    if (detail)
        detail->addWidget(grpHakAkses, 1);
}

// --- commands ------------------------------------------------------------------------------

void TfrmDataUserLevel::InsertExecute() {
    CheckCommandRight(haTambah);
    TfrmDataDtl::InsertExecute();
}

void TfrmDataUserLevel::EditExecute() {
    // Nothing selected means nothing to edit, so no right is checked and no warning is given.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haUbah);
    // The built-in levels are checked by id, not by name, so renaming a level elsewhere does not
    // change the rule.
    const int level = currentLevel();
    if (level == 1)
        ShowWarning(QStringLiteral("User Level Administrator tidak bisa diedit"), true);
    if (level == 2)
        ShowWarning(QStringLiteral("User Level Kasir tidak bisa diedit"), true);
    TfrmDataDtl::EditExecute();
}

void TfrmDataUserLevel::DeleteExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haHapus);
    // A new level not yet saved is only given up; it has no id to protect.
    if (qryDaftar->state() != TKvDataset::dsInsert && currentLevel() < 2)
        ShowWarning(QStringLiteral("Administrator tidak dapat dihapus"), true);
    TfrmDataDtl::DeleteExecute();
}

void TfrmDataUserLevel::OnDelete() {
    // Checked again at delete time, and here level 2 is named too.
    const int level = currentLevel();
    if (level == 1)
        ShowWarning(QStringLiteral("User Level Administrator tidak bisa dihapus"), true);
    if (level == 2)
        ShowWarning(QStringLiteral("User Level Kasir tidak bisa dihapus"), true);
    // Its rights rows go with it (the foreign key cascades); a level users still hold is
    // refused by the database.
    qryDaftar->deleteRecord();
}

void TfrmDataUserLevel::BeforePost() {
    RequireInput(edtNama, QStringLiteral("Nama Level"));
}

void TfrmDataUserLevel::AfterPost() {
    // Read after the post, so a new level already has the id the database gave it.
    const int level = qryDaftar->fieldByName(QStringLiteral("idlevel")).asInteger();
    if (level > 0)
        EnsureLevelRights(level);
    TfrmDataDtl::AfterPost();
    // No level has id -1, so levelChanged always reloads the grid after a save.
    m_gridLevel = -1;
    levelChanged();
}

void TfrmDataUserLevel::SettingHakExecute() {
    // Rights may not be switched while the level row itself is being edited.
    if (editing())
        return;
    const int level = currentLevel();
    if (level == 0)
        return;
    if (level != CurrentUser().idlevel && level != 1) {
        // Changing rights is changing the level.
        if (!m_settingHak)
            CheckCommandRight(haUbah);
        EnsureLevelRights(level);
        loadRights(level);
        // Toggles: one click turns editing on, the next turns it off, and the button text follows
        // in setSettingHak.
        setSettingHak(!m_settingHak);
    } else {
        // One's own level and the administrator level are only shown, the latter made whole.
        EnsureLevelRights(1);
        loadRights(level);
    }
}

void TfrmDataUserLevel::UpdateActions() {
    TfrmDataDtl::UpdateActions();
    if (_SettingHak)
        _SettingHak->setEnabled(!editing() && currentLevel() != 0 && (mayEdit() || m_settingHak));
}

// --- the selected level and its rights -------------------------------------------------------

int TfrmDataUserLevel::currentLevel() const {
    // Returns 0 while adding, with an empty or closed list, or without an idlevel column; 0
    // matches no level in the rights query.
    if (!qryDaftar->active() || qryDaftar->isEmpty() || qryDaftar->state() == TKvDataset::dsInsert)
        return 0;
    const int col = qryDaftar->fieldIndex(QStringLiteral("idlevel"));
    return col < 0 ? 0 : qryDaftar->currentValue(col).toInt();
}

void TfrmDataUserLevel::levelChanged() {
    const int level = currentLevel();
    // The detail panel is disabled for the logged-in user's own level, but stays enabled for level
    // 0.
    pnlDtl->setEnabled(level == 0 || level != CurrentUser().idlevel);
    links()->applyState();
    // Moving to another level always ends setting mode, so edits never land on a level the user
    // did not choose.
    if (level != m_gridLevel) {
        setSettingHak(false);
        loadRights(level);
    }
    UpdateActions();
}

void TfrmDataUserLevel::loadRights(int level) {
    // Decided before m_gridLevel is overwritten; a reload of the level already shown passes a
    // different mode to RefreshDataset than a change of level.
    const bool sameLevel = level == m_gridLevel && qryHakAkses->active();
    m_gridLevel = level;
    // Level 0 (none selected) has no rows; the grid keeps its columns.
    qryHakAkses->setSQL(m_rightsSQL + QStringLiteral(" and idlevel=") + QString::number(level) +
                        QStringLiteral(" order by idmenu"));
    RefreshDataset(qryHakAkses, sameLevel ? 0 : 2);
}

void TfrmDataUserLevel::setSettingHak(bool on) {
    m_settingHak = on;
    if (!_SettingHak)
        return;
    _SettingHak->setText(on ? QStringLiteral("Selesai Setting") : QStringLiteral("Setting Hak Akses"));
    _SettingHak->setIcon(KvGlyph(on ? 8 : 2));
    // The editable grid takes the colour of an edit being changed.
    QPalette p = dbgHakAkses->parentWidget()->palette();
    if (on) {
        p.setColor(QPalette::Base, TKvFieldLinks::editColor());
        p.setColor(QPalette::AlternateBase, TKvFieldLinks::editColor().darker(104));
    }
    dbgHakAkses->setPalette(p);
    UpdateActions();
}

bool TfrmDataUserLevel::isRightColumn(int col) const {
    if (col < 0 || col >= qryHakAkses->fieldCount())
        return false;
    const QString name = qryHakAkses->fieldDef(col).name;
    for (const QString& right : RightFields())
        if (right.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void TfrmDataUserLevel::flipRights(int row, const QList<int>& cols) {
    // An empty column list or a row that cannot be reached changes nothing.
    if (cols.isEmpty() || !qryHakAkses->setRecNo(row))
        return;
    qryHakAkses->edit();
    for (int col : cols)
        qryHakAkses->setValue(col, 1 - qryHakAkses->currentValue(col).toInt());
    postOrTranslate(qryHakAkses);
}

void TfrmDataUserLevel::rightCellClicked(const QModelIndex& index) {
    // Outside setting mode, or on the menu name or a hidden column, a click does nothing.
    if (!m_settingHak || !index.isValid() || !isRightColumn(index.column()))
        return;
    flipRights(index.row(), {index.column()});
}

void TfrmDataUserLevel::rightRowDoubleClicked(const QModelIndex& index) {
    if (!m_settingHak || !index.isValid())
        return;
    // The first click of a double click on a right cell has flipped that one already.
    QList<int> cols;
    // A double click on a right cell flips the other four, so all five end flipped once; on the
    // menu name, where the click did nothing, all five are flipped.
    for (int col = 0; col < qryHakAkses->fieldCount(); ++col)
        if (isRightColumn(col) && col != index.column())
            cols << col;
    flipRights(index.row(), cols);
}

void TfrmDataUserLevel::rightHeaderClicked(int section) {
    if (!qryHakAkses->active() || section < 0 || section >= qryHakAkses->fieldCount())
        return;
    const QString name = qryHakAkses->fieldDef(section).name;
    if (name.compare(MenuNameField, Qt::CaseInsensitive) == 0) {
        // Sorting by menu name works in and out of setting mode.
        SortByColumn(dsHakAkses, section);
        QHeaderView* header = dbgHakAkses->horizontalHeader();
        header->setSortIndicatorShown(true);
        header->setSortIndicator(section,
                                 qryHakAkses->sortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
        return;
    }
    // The column titles change rights only in setting mode and with a real level in the grid.
    if (!m_settingHak || m_gridLevel <= 0)
        return;
    for (size_t i = 0; i < RightFields().size(); ++i) {
        if (RightFields()[i].compare(name, Qt::CaseInsensitive) != 0)
            continue;
        // The switch starts false for every column, so the first click sets 1 on every menu of the
        // level and the next sets 0. It is not reset when the level changes, so the next click on
        // another level continues from where it was.
        m_columnSwitch[i] = !m_columnSwitch[i];
        // One update for every menu row of the level, written at once, instead of a post per grid
        // row.
        ExecuteSQL(QStringLiteral(" update user_hakakses set ") + RightFields()[i] + QStringLiteral("=") +
                   QString::number(m_columnSwitch[i] ? 1 : 0) + QStringLiteral(" where idlevel=") +
                   QString::number(m_gridLevel));
        // The grid is reloaded so it shows what the update wrote.
        RefreshDataset(qryHakAkses, 0);
        return;
    }
}

// --- show routine and picker ------------------------------------------------------------------

void ShowDataUserLevel() {
    // Goes by MenuId and the class name; the form is created only through the lambda.
    ShowDataForm(TfrmDataUserLevel::MenuId, "TfrmDataUserLevel", [] { return new TfrmDataUserLevel; });
}

TUserLevelPick PickUserLevel(const QString& keyword) {
    const QVariantMap row =
        ExecPick(new TfrmDataUserLevel, keyword, {QStringLiteral("idlevel"), QStringLiteral("namalevel")});
    TUserLevelPick pick;
    // An empty row means nothing was picked, and the pick keeps a null idlevel.
    if (row.isEmpty())
        return pick;
    pick.idlevel = row.value(QStringLiteral("idlevel"));
    pick.namalevel = row.value(QStringLiteral("namalevel")).toString();
    return pick;
}
