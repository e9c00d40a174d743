/*
 * Shows a document's lines in a table view fed by two callbacks (a line count and a value per row
 * and field), or by a dataset through them, optionally with an extra blank row and a footer of
 * fixed texts or sums. The model freezes the line count between resets, the delegate builds an
 * editor per column kind and checks number text, and a finished edit reaches the screen through
 * the model's setData and the grid's onEdit, run inside userAction. When the screen's reload
 * changes the count while that setData is still running, the reset is deferred until the view's
 * closeEditor or a queued call flushes it. Enter steps the cursor along the configured or default
 * stops.
 */
#include "KvLineGrid.h"

#include "KvNumberEdit.h"

#include "KvComponents.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvNumberText.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

namespace {

// Editable cells stand out in the colour of hints, as the document grids always showed them.
const QColor EditableColor(0xFF, 0xFF, 0xE1);
const QColor FooterColor(0x80, 0x00, 0x00);

// Defaults when a column has no displayFormat: NumberFormat for number cells and footer sums,
// DateFormat for date cells. EditNumberFormat is the text a number cell's editor opens with.
const QString NumberFormat = QStringLiteral(",0.00");
const QString EditNumberFormat = QStringLiteral("0.####");
const QString DateFormat = QStringLiteral("dd/mm/yyyy");

// True when no modifier other than the keypad one is held, so keypad Enter counts as plain and
// Shift+Enter does not.
bool plainKey(const QKeyEvent* key) {
    return !(key->modifiers() & ~Qt::KeypadModifier);
}

bool isEnter(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Null or invalid gives a default Decimal, the same value columnSum starts from. A Decimal passes
// through unchanged, and anything else is parsed from its text.
Decimal amount(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return Decimal();
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>();
    return Decimal::fromString(QStringView(v.toString()));
}

// A date-and-time value yields only its date part; anything else goes through toDate.
QDate dateOf(const QVariant& v) {
    if (v.metaType() == QMetaType::fromType<QDateTime>())
        return v.toDateTime().date();
    return v.toDate();
}

} // namespace

// --- model ---------------------------------------------------------------------------------

// The rows as the view knows them. The count changes only in a reset, so that a document that
// adds a line while the view is still closing the editor that caused it is shown consistently.
class TKvLineModel : public QAbstractTableModel {
public:
    explicit TKvLineModel(TKvLineGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

    QList<TKvLineColumn> columns;
    // Set together by setRowSource; without sourceCount the model has no lines.
    std::function<int()> sourceCount;
    std::function<QVariant(int, const QString&)> sourceValue;
    // Values shown in the blank row, and for any frozen row past the live count.
    QMap<QString, QVariant> blankValues;
    bool blankRow = false;

    // The frozen count, changed only by resetAll; the blank row is not included.
    int lines() const { return m_lines; }
    // A negative count from the callback is clamped to 0.
    int liveLines() const { return sourceCount ? std::max(0, sourceCount()) : 0; }
    bool isBlank(int row) const { return row >= m_lines; }

    // Rows outside the frozen or live range get blankValues instead of reaching sourceValue.
    // Example: frozen at 5 lines, one line deleted before the reset, so live is 4; row 4 then
    // shows the blank values.
    QVariant value(int row, const QString& field) const {
        if (row < 0 || isBlank(row) || row >= liveLines())
            return blankValues.value(field);
        return sourceValue ? sourceValue(row, field) : QVariant();
    }

    void setColumns(const QList<TKvLineColumn>& list) {
        beginResetModel();
        columns = list;
        endResetModel();
    }

    void setBlank(bool on, const QMap<QString, QVariant>& values) {
        beginResetModel();
        blankRow = on;
        blankValues = values;
        endResetModel();
    }

    void resetAll() {
        beginResetModel();
        m_lines = liveLines();
        m_resetPending = false;
        endResetModel();
    }

    // Called through the grid after the screen changes data. A different count needs a reset; the
    // same count only signals that every cell changed, so values and sums repaint.
    void reload() {
        const int live = liveLines();
        if (live != m_lines) {
            // Inside setData the view still holds the editor of the old rows: reset once it
            // has closed it.
            if (m_inSetData) {
                // The pending flag keeps repeated reloads within one setData to a single queued
                // flush.
                if (!m_resetPending) {
                    m_resetPending = true;
                    QMetaObject::invokeMethod(
                        this, [this] { flushReset(); }, Qt::QueuedConnection);
                }
                return;
            }
            resetAll();
            return;
        }
        if (rowCount() > 0 && columnCount() > 0)
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }

    // Reached from the queued call and from the grid's closeEditor; whichever runs first resets,
    // and resetAll clears the flag so the other does nothing.
    void flushReset() {
        if (m_resetPending && !m_inSetData)
            resetAll();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // The blank row, when on, sits after the frozen lines.
        return parent.isValid() ? 0 : m_lines + (blankRow ? 1 : 0);
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : int(columns.size());
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < columns.size())
            return columns[section].caption;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    // Nothing is editable in a read-only grid; on the blank row only columns marked
    // editableOnBlank are.
    bool canEdit(int row, int column) const {
        if (m_grid->isReadOnly() || column < 0 || column >= columns.size())
            return false;
        const TKvLineColumn& c = columns[column];
        return c.editable && (!isBlank(row) || c.editableOnBlank);
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (canEdit(index.row(), index.column()))
            f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.column() >= columns.size())
            return {};
        const TKvLineColumn& c = columns[index.column()];
        switch (role) {
        case Qt::DisplayRole:
            return displayText(c, value(index.row(), c.field));
        case Qt::EditRole: {
            const QVariant v = value(index.row(), c.field);
            // A number opens in EditNumberFormat and a null number opens empty. A date comes back
            // as a QDate, invalid for null, which setEditorData replaces with today.
            if (c.kind == TKvLineColumn::Kind::Number)
                return v.isNull() || !v.isValid() ? QString() : FormatFloat(EditNumberFormat, amount(v));
            if (c.kind == TKvLineColumn::Kind::Date)
                return dateOf(v);
            return v.isNull() ? QString() : v.toString();
        }
        case Qt::TextAlignmentRole:
            if (c.kind == TKvLineColumn::Kind::Number)
                return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            // One-character columns ("/", "=") sit between their neighbours.
            return c.caption.size() == 1 ? QVariant(Qt::AlignCenter)
                                         : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        case Qt::BackgroundRole:
            // Uses the same test as flags, so the tint follows read-only changes once the viewport
            // repaints.
            if (canEdit(index.row(), index.column()))
                return EditableColor;
            return {};
        default:
            return {};
        }
    }

    static QString displayText(const TKvLineColumn& c, const QVariant& v) {
        if (!v.isValid() || v.isNull())
            return QString();
        switch (c.kind) {
        case TKvLineColumn::Kind::Number:
            return FormatFloat(c.displayFormat.isEmpty() ? NumberFormat : c.displayFormat, amount(v));
        case TKvLineColumn::Kind::Date: {
            const QDate d = dateOf(v);
            return d.isValid() ? FormatDate(c.displayFormat.isEmpty() ? DateFormat : c.displayFormat, d)
                               : QString();
        }
        default:
            return v.toString();
        }
    }

    // The value is the one the delegate read from its editor; the screen applies it at once.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        // Edits are refused when no onEdit handler is set, so the delegate keeps its editor open.
        if (role != Qt::EditRole || !index.isValid() || !canEdit(index.row(), index.column()) ||
            !m_grid->onEdit)
            return false;
        const int row = index.row();
        const QString field = columns[index.column()].field;
        bool applied = false;
        // A counter, not a flag, so a nested setData during onEdit still holds the deferral until
        // the outer one ends.
        ++m_inSetData;
        m_grid->userAction([&] {
            m_grid->onEdit(row, field, value);
            // Set only after onEdit returns. If the action does not run to its end inside
            // RunCommand, the value counts as refused and the grid is not marked modified.
            applied = true;
        });
        --m_inSetData;
        if (applied)
            m_grid->m_modified = true;
        return applied;
    }

private:
    TKvLineGrid* m_grid;
    int m_lines = 0;
    int m_inSetData = 0;
    bool m_resetPending = false;
};

// --- delegate ------------------------------------------------------------------------------

// The cell editors by the column's kind, the pick buttons, and the end of an edit: the text is
// read, refused with a message while it is no number, and otherwise handed to the screen.
class TKvLineDelegate : public QStyledItemDelegate {
public:
    explicit TKvLineDelegate(TKvLineGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    // Width is the smaller of 22 and the cell height plus 4, inset one pixel at the top, bottom
    // and left. Example: cell height 22 with right edge 199 gives w 22, so x 178, width 21, height
    // 20.
    static QRect buttonRect(const QRect& cell) {
        const int w = std::min(22, cell.height() + 4);
        return QRect(cell.right() - w + 1, cell.top() + 1, w - 1, cell.height() - 2);
    }

    // Pick columns lose their button in a read-only grid, so neither the button's paint nor its
    // click happens then.
    bool hasPickButton(const QModelIndex& index) const {
        return index.isValid() && !m_grid->isReadOnly() &&
               m_grid->lineColumn(index.column()).kind == TKvLineColumn::Kind::Pick;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!hasPickButton(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The text is painted only up to the button, so long values do not run under it.
        QStyleOptionViewItem text = option;
        text.rect.setRight(buttonRect(option.rect).left() - 1);
        QStyledItemDelegate::paint(painter, text, index);
        QStyleOptionButton button;
        button.rect = buttonRect(option.rect);
        button.text = QStringLiteral("...");
        button.state = QStyle::State_Enabled | QStyle::State_Raised;
        QApplication::style()->drawControl(QStyle::CE_PushButton, &button, painter);
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override {
        // Only a left-button release inside the button starts the picker; other clicks go to the
        // default handling, which may open the editor.
        if (event->type() == QEvent::MouseButtonRelease && hasPickButton(index)) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton &&
                buttonRect(option.rect).contains(mouse->position().toPoint())) {
                // The picker is modal: the click ends first.
                QPointer<TKvLineGrid> grid = m_grid;
                const int row = index.row(), column = index.column();
                // Queued so the modal picker opens after the click has been handled. The QPointer
                // skips the call if the grid is gone by then. Returning true swallows the release.
                QMetaObject::invokeMethod(
                    m_grid,
                    [grid, row, column] {
                        if (grid)
                            grid->pick(row, column);
                    },
                    Qt::QueuedConnection);
                return true;
            }
        }
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        const TKvLineColumn& c = m_grid->lineColumn(index.column());
        QWidget* editor = nullptr;
        switch (c.kind) {
        case TKvLineColumn::Kind::Date: {
            auto* e = new QDateEdit(parent);
            e->setCalendarPopup(true);
            e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
            editor = e;
            break;
        }
        case TKvLineColumn::Kind::Unit: {
            auto* e = new QComboBox(parent);
            QList<TKvUnitChoice> choices;
            // The screen's unitChoices runs inside RunCommand; if it does not finish there, the
            // combo opens with no items.
            RunCommand([&] {
                if (m_grid->unitChoices)
                    choices = m_grid->unitChoices(index.row(), c.field);
            });
            for (const TKvUnitChoice& u : choices)
                e->addItem(u.name, u.id);
            // A choice is the whole edit.
            auto* self = const_cast<TKvLineDelegate*>(this);
            connect(e, &QComboBox::activated, self, [self, e] {
                if (self->m_editor == e)
                    self->finish(e, QAbstractItemDelegate::NoHint);
            });
            editor = e;
            break;
        }
        default: {
            auto* e = new QLineEdit(parent);
            e->setFrame(false);
            if (c.kind == TKvLineColumn::Kind::Number)
                e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            editor = e;
            break;
        }
        }
        editor->setObjectName(QStringLiteral("edtCell"));
        // Only one open editor is tracked; finish and the event filter act only on this one.
        m_editor = editor;
        m_index = index;
        return editor;
    }

    void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
        // Cleared only when it is the tracked editor, so destroying an older editor late does not
        // forget the current one.
        if (m_editor == editor)
            m_editor = nullptr;
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override {
        QRect r = option.rect;
        if (hasPickButton(index))
            r.setRight(buttonRect(option.rect).left() - 1);
        editor->setGeometry(r);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        const TKvLineColumn& c = m_grid->lineColumn(index.column());
        const QVariant v = index.data(Qt::EditRole);
        if (auto* e = qobject_cast<QDateEdit*>(editor)) {
            const QDate d = v.toDate();
            // A cell without a date opens on today; the changed test then sees a difference, so
            // committing it writes today's date.
            e->setDate(d.isValid() ? d : QDate::currentDate());
        } else if (auto* e = qobject_cast<QComboBox*>(editor)) {
            // The combo is matched by the grid's raw value as text, not by the item data; no match
            // sets index -1, an empty selection.
            const int i = e->findText(m_grid->value(index.row(), c.field).toString());
            e->setCurrentIndex(i);
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            e->setText(v.toString());
        }
    }

    // The view's own commits (the current cell changed under an open editor) go the same way.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        QVariant v;
        // Text that fails to read is dropped here without a message; the interactive paths go
        // through finish instead.
        if (changed(editor, index) && readEditor(editor, index, &v).isEmpty())
            model->setData(index, v, Qt::EditRole);
    }

    // Whether the editor holds anything else than the cell showed when it opened.
    bool changed(QWidget* editor, const QModelIndex& index) const {
        // Each comparison uses the same source setEditorData filled the editor from. An unknown
        // editor type always counts as changed.
        if (auto* e = qobject_cast<QDateEdit*>(editor))
            return e->date() != index.data(Qt::EditRole).toDate();
        if (auto* e = qobject_cast<QComboBox*>(editor))
            return e->currentText() !=
                   m_grid->value(index.row(), m_grid->lineColumn(index.column()).field).toString();
        if (auto* e = qobject_cast<QLineEdit*>(editor))
            return e->text() != index.data(Qt::EditRole).toString();
        return true;
    }

    // What the editor holds as the value handed over, or why it is refused.
    QString readEditor(QWidget* editor, const QModelIndex& index, QVariant* value) const {
        // An empty return means the value was accepted; with an invalid index the value is left
        // untouched.
        if (!index.isValid())
            return QString();
        const TKvLineColumn& c = m_grid->lineColumn(index.column());
        if (auto* e = qobject_cast<QDateEdit*>(editor)) {
            *value = e->date();
        } else if (auto* e = qobject_cast<QComboBox*>(editor)) {
            *value = e->currentIndex() < 0 ? QVariant() : e->currentData();
        } else if (auto* e = qobject_cast<QLineEdit*>(editor)) {
            if (c.kind != TKvLineColumn::Kind::Number) {
                *value = e->text();
            } else if (e->text().trimmed().isEmpty()) {
                *value = QVariant(); // an emptied cell
            } else {
                Decimal d;
                // Failure returns the message and leaves the value untouched. Callers treat any
                // non-empty text as a refusal.
                if (!TryParseUserNumber(QStringView(e->text()), &d))
                    return InvalidNumberMessage(e->text());
                *value = QVariant::fromValue(d);
            }
        }
        return QString();
    }

    QWidget* openEditor() const { return m_editor; }
    QModelIndex editorIndex() const { return m_index; }

    // Hands the editor's value to the screen and closes it; false when the text was refused or
    // the screen refused the value (the editor then stays open with it).
    bool finish(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
        // Copied first, because setData runs screen code that may change the tracked editor and
        // index.
        const QModelIndex index = m_index;
        // The cell may have stopped being editable since the editor opened, for example after
        // setReadOnly. The editor then closes without writing, and the call counts as done.
        if (!index.isValid() || !(index.flags() & Qt::ItemIsEditable)) {
            Q_EMIT closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
            return true;
        }
        if (changed(editor, index)) {
            QVariant v;
            const QString refusal = readEditor(editor, index, &v);
            // A refused text shows its warning and keeps the editor open with the text selected.
            if (!refusal.isEmpty()) {
                refuse(editor, refusal);
                return false;
            }
            if (!const_cast<QAbstractItemModel*>(index.model())->setData(index, v, Qt::EditRole)) {
                // Since setData runs the screen's onEdit, the open editor may no longer be this
                // one afterwards; focusing and closing happen only when it still is.
                if (m_editor == editor)
                    editor->setFocus();
                return false;
            }
        }
        if (m_editor == editor)
            Q_EMIT closeEditor(editor, hint);
        return true;
    }

protected:
    // Handles only the tracked editor's events; every other object gets the default handling.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* editor = qobject_cast<QWidget*>(object);
        if (!editor || editor != m_editor)
            return QStyledItemDelegate::eventFilter(object, event);
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // Keypad decimal handling applies only to number columns with a line edit.
            if (m_grid->lineColumn(m_index.column()).kind == TKvLineColumn::Kind::Number)
                if (auto* e = qobject_cast<QLineEdit*>(editor); e && HandleKeypadDecimal(e, key))
                    return true;
            if (isEnter(key) && plainKey(key)) {
                const QModelIndex index = m_index;
                // Enter moves on only when the value was accepted; enterFrom gets the index saved
                // before finish.
                if (finish(editor, QAbstractItemDelegate::NoHint))
                    m_grid->enterFrom(index);
                return true;
            }
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                // The hint lets the view open the next or previous editable cell once this one has
                // closed.
                finish(editor, key->key() == Qt::Key_Tab ? QAbstractItemDelegate::EditNextItem
                                                         : QAbstractItemDelegate::EditPreviousItem);
                return true;
            }
            break;
        }
        case QEvent::FocusOut: {
            // The warning shown by refuse takes focus; ignoring that focus loss stops a second
            // finish from running during the message.
            if (m_refusing)
                return true;
            // Focus moving inside the editor (a drop-down's list, a calendar) is no leaving.
            for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
                if (w == editor)
                    return false;
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) {
                // Another window came up (a message, a picker): valid input is applied now, a
                // refused text waits in its editor for the user to come back.
                QVariant v;
                if (!readEditor(editor, m_index, &v).isEmpty())
                    return true;
            }
            // Any other focus loss, such as a click on another widget, commits or refuses through
            // the usual path.
            finish(editor, QAbstractItemDelegate::NoHint);
            return true;
        }
        default:
            break;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    // m_refusing is held only while the warning shows. Afterwards focus returns and the text is
    // selected, but only if the editor is still the open one.
    void refuse(QWidget* editor, const QString& message) {
        m_refusing = true;
        ShowWarning(message);
        m_refusing = false;
        if (QPointer<QWidget>(editor) && m_editor == editor) {
            editor->setFocus();
            if (auto* e = qobject_cast<QLineEdit*>(editor))
                e->selectAll();
        }
    }

    TKvLineGrid* m_grid;
    // Mutable because createEditor, destroyEditor and setEditorData are const overrides that still
    // record the open editor.
    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_index;
    bool m_refusing = false;
};

// --- footer --------------------------------------------------------------------------------

// The bar under the rows: per column its fixed text or its sum, bold and maroon, scrolled with
// the columns.
class TKvLineFooter : public QWidget {
public:
    explicit TKvLineFooter(TKvLineGrid* grid) : QWidget(grid), m_grid(grid) {
        setObjectName(QStringLiteral("ftrLines"));
        QFont f = font();
        f.setBold(true);
        setFont(f);
        setAutoFillBackground(true);
    }
    // Font height plus 8; a 16-pixel font gives a 24-pixel bar.
    int barHeight() const { return fontMetrics().height() + 8; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The whole bar is repainted each time, with a dividing line in the palette's Mid colour
        // along the top edge.
        p.fillRect(rect(), palette().button());
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(rect().topLeft(), rect().topRight());
        QHeaderView* header = m_grid->horizontalHeader();
        p.setPen(FooterColor);
        for (int c = 0; c < header->count(); ++c) {
            if (header->isSectionHidden(c))
                continue;
            const QString text = m_grid->footerText(c);
            if (text.isEmpty())
                continue;
            // Each text follows its section's scrolled position, inset 3 pixels on both sides, so
            // it stays under its column.
            const QRect cell(header->sectionViewportPosition(c) + 3, 0, header->sectionSize(c) - 6, height());
            // Sums align right like the numbers above them; fixed texts align left.
            const bool number = m_grid->lineColumn(c).kind == TKvLineColumn::Kind::Number &&
                                m_grid->lineColumn(c).footerText.isEmpty();
            p.drawText(cell, Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft), text);
        }
    }

private:
    TKvLineGrid* m_grid;
};

// --- grid ----------------------------------------------------------------------------------

TKvLineGrid::TKvLineGrid(QWidget* parent) : QTableView(parent) {
    m_model = new TKvLineModel(this);
    m_delegate = new TKvLineDelegate(this);
    // The model and delegate exist before the footer, so code reached from setModel must cope with
    // a missing footer.
    setModel(m_model);
    setItemDelegate(m_delegate);
    m_footer = new TKvLineFooter(this);
    m_footer->hide();

    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // AnyKeyPressed lets typing start an edit, while Enter, F4 and Delete are taken first by
    // keyPressEvent when no editor is open.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(std::max(22, fontMetrics().height() + 8));
    QHeaderView* header = horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // The footer's texts follow the column sections, so it repaints on every resize and move.
    connect(header, &QHeaderView::sectionResized, m_footer, qOverload<>(&QWidget::update));
    connect(header, &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));

    // A row added or removed resets the model; the cursor stays where the user was.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const QModelIndex current = currentIndex();
        m_keepRow = current.isValid() ? current.row() : -1;
        m_keepColumn = current.isValid() ? current.column() : 0;
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // No cursor is restored when none was set. Otherwise the row is clamped: row 7 after a
        // delete down to 6 rows becomes row 5.
        if (m_keepRow >= 0 && m_model->rowCount() > 0 && m_keepColumn < m_model->columnCount())
            setCurrentIndex(m_model->index(std::min(m_keepRow, m_model->rowCount() - 1), m_keepColumn));
        m_footer->update();
    });
    // Any cell change may change a sum, so the footer repaints.
    connect(m_model, &QAbstractItemModel::dataChanged, m_footer, qOverload<>(&QWidget::update));
}

TKvLineGrid::~TKvLineGrid() {
    // Stops model signals reaching this view's handlers while its child objects are torn down.
    disconnect(m_model, nullptr, this, nullptr);
}

void TKvLineGrid::setColumns(const QList<TKvLineColumn>& columns) {
    m_model->setColumns(columns);
    applyColumns();
}

// Applies each column's width and hidden flag. The footer shows when any column sums or has a
// fixed text, and updateGeometries then reserves its margin.
void TKvLineGrid::applyColumns() {
    bool footer = false;
    for (int c = 0; c < m_model->columns.size(); ++c) {
        const TKvLineColumn& col = m_model->columns[c];
        horizontalHeader()->resizeSection(c, col.width);
        setColumnHidden(c, col.hidden);
        footer = footer || col.sum || !col.footerText.isEmpty();
    }
    m_footer->setVisible(footer);
    updateGeometries();
}

const QList<TKvLineColumn>& TKvLineGrid::lineColumns() const {
    return m_model->columns;
}

// No bounds check; callers pass a valid column.
const TKvLineColumn& TKvLineGrid::lineColumn(int column) const {
    return m_model->columns[column];
}

// Case-insensitive; returns the first matching column, or -1 for none.
int TKvLineGrid::columnOf(const QString& field) const {
    for (int c = 0; c < m_model->columns.size(); ++c)
        if (m_model->columns[c].field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void TKvLineGrid::setDataset(TKvDataset* dataset) {
    // Held by QPointer, so a destroyed or inactive dataset reads as zero lines, and an unknown
    // field reads as null.
    QPointer<TKvDataset> ds = dataset;
    setRowSource([ds] { return ds && ds->active() ? ds->recordCount() : 0; },
                 [ds](int row, const QString& field) {
                     if (!ds || !ds->active())
                         return QVariant();
                     const int i = ds->fieldIndex(field);
                     return i < 0 ? QVariant() : ds->value(row, i);
                 });
}

void TKvLineGrid::setRowSource(std::function<int()> count,
                               std::function<QVariant(int, const QString&)> value) {
    m_model->sourceCount = std::move(count);
    m_model->sourceValue = std::move(value);
    // A new source always resets the model, taking up its count at once.
    m_model->resetAll();
}

void TKvLineGrid::setBlankRow(bool on, const QMap<QString, QVariant>& values) {
    m_model->setBlank(on, values);
}

// Screens call this after changing their lines. A reload inside userAction, such as a picker
// adding lines, also marks the grid modified.
void TKvLineGrid::reload() {
    if (m_userActions > 0)
        m_modified = true;
    m_model->reload();
    m_footer->update();
}

// The frozen count, excluding the blank row.
int TKvLineGrid::lineCount() const {
    return m_model->lines();
}

bool TKvLineGrid::isBlankRow(int row) const {
    return m_model->isBlank(row);
}

QVariant TKvLineGrid::value(int row, const QString& field) const {
    return m_model->value(row, field);
}

int TKvLineGrid::currentLine() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TKvLineGrid::setEnterWalk(const QList<TKvEnterStop>& stops) {
    m_stops = stops;
}

void TKvLineGrid::setReadOnly(bool on) {
    // Commits before the flag changes; afterwards finish would find the cell not editable and drop
    // the text. viewport update repaints the tint and the pick buttons.
    if (on)
        commitOpenEditor();
    m_readOnly = on;
    viewport()->update();
}

bool TKvLineGrid::isEditing() const {
    return m_delegate->openEditor() != nullptr;
}

// True when no editor is open or its value was accepted; false leaves the refused editor open.
bool TKvLineGrid::commitOpenEditor() {
    QWidget* editor = m_delegate->openEditor();
    return !editor || m_delegate->finish(editor, QAbstractItemDelegate::NoHint);
}

Decimal TKvLineGrid::columnSum(const QString& field) const {
    Decimal sum;
    // Sums only the frozen lines, so the blank row never counts. Null cells add a default Decimal.
    for (int row = 0; row < m_model->lines(); ++row)
        sum += amount(m_model->value(row, field));
    return sum;
}

QString TKvLineGrid::footerText(int column) const {
    if (column < 0 || column >= m_model->columns.size())
        return QString();
    const TKvLineColumn& c = m_model->columns[column];
    // A fixed text takes precedence over the sum.
    if (!c.footerText.isEmpty())
        return c.footerText;
    if (!c.sum)
        return QString();
    return FormatFloat(c.displayFormat.isEmpty() ? NumberFormat : c.displayFormat, columnSum(c.field));
}

bool TKvLineGrid::hasFooter() const {
    return !m_footer->isHidden();
}

void TKvLineGrid::userAction(const std::function<void()>& action) {
    // A counter, so nested actions keep reload's modified marking active until the outermost one
    // ends.
    ++m_userActions;
    RunCommand(action);
    --m_userActions;
}

void TKvLineGrid::pick(int row, int column) {
    // rowCount includes the blank row, so picking on the blank row is allowed.
    if (m_readOnly || !onPick || row < 0 || row >= m_model->rowCount())
        return;
    const QString field = m_model->columns[column].field;
    userAction([&] { onPick(row, field); });
}

void TKvLineGrid::moveTo(int row, const QString& field) {
    const int column = columnOf(field);
    if (column < 0 || m_model->rowCount() == 0)
        return;
    // Clamped into the rows: a row past the end lands on the last row, which is the blank row when
    // one is shown.
    row = std::clamp(row, 0, m_model->rowCount() - 1);
    setCurrentIndex(m_model->index(row, column));
}

void TKvLineGrid::enterFrom(const QModelIndex& index) {
    if (!index.isValid())
        return;
    const int row = index.row();
    QList<TKvEnterStop> stops = m_stops;
    // Without configured stops, every visible editable or pick column becomes a NextStop in column
    // order.
    if (stops.isEmpty()) {
        for (const TKvLineColumn& c : m_model->columns)
            if (!c.hidden && (c.editable || c.kind == TKvLineColumn::Kind::Pick))
                stops.append(TKvEnterStop{c.field, TKvEnterGo::NextStop, {}});
    }
    if (stops.isEmpty())
        return;
    const QString field = m_model->columns[index.column()].field;
    int at = -1;
    // No break, so when a field is listed twice the last match is used.
    for (int i = 0; i < stops.size(); ++i)
        if (stops[i].field.compare(field, Qt::CaseInsensitive) == 0)
            at = i;
    if (at < 0) {
        // Not a stop: on to the first stop right of the cell, or back to the row's first.
        for (const TKvEnterStop& s : stops)
            if (columnOf(s.field) > index.column()) {
                moveTo(row, s.field);
                return;
            }
        moveTo(row, stops.first().field);
        return;
    }
    const TKvEnterStop& stop = stops[at];
    if (stop.onEnter) {
        bool taken = false;
        // An onEnter handler returning true has handled Enter itself, and the cursor stays put.
        userAction([&] { taken = stop.onEnter(row); });
        if (taken)
            return;
    }
    switch (stop.go) {
    case TKvEnterGo::NextStop:
        if (at + 1 < stops.size())
            moveTo(row, stops[at + 1].field);
        else
            moveTo(row + 1, stops.first().field);
        break;
    case TKvEnterGo::NextRowFirstStop:
        moveTo(row + 1, stops.first().field);
        break;
    case TKvEnterGo::RowFirstStop:
        moveTo(row, stops.first().field);
        break;
    case TKvEnterGo::Stay:
        break;
    }
}

void TKvLineGrid::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    // These keys act only when no editor is open and no modifier other than the keypad one is
    // held; otherwise the view handles them.
    if (plainKey(event) && !isEditing()) {
        if (isEnter(event)) {
            enterFrom(current);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_F4 && current.isValid()) {
            // F4 opens the cell's own picker, or the row's first.
            int column = current.column();
            // Falls back to the leftmost pick column; with none, F4 does nothing but is still
            // consumed.
            if (m_model->columns[column].kind != TKvLineColumn::Kind::Pick) {
                column = -1;
                for (int c = 0; c < m_model->columns.size() && column < 0; ++c)
                    if (m_model->columns[c].kind == TKvLineColumn::Kind::Pick)
                        column = c;
            }
            if (column >= 0)
                pick(current.row(), column);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Delete) {
            // The blank row cannot be deleted. After onDelete the cursor stays at the same row
            // number, clamped to the new last row.
            if (current.isValid() && !m_readOnly && onDelete && !isBlankRow(current.row())) {
                const int row = current.row();
                userAction([&] { onDelete(row); });
                if (m_model->rowCount() > 0)
                    setCurrentIndex(m_model->index(std::min(row, m_model->rowCount() - 1), current.column()));
            }
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void TKvLineGrid::mousePressEvent(QMouseEvent* event) {
    // A click elsewhere while the open cell holds refused text would close it and lose the text.
    if (QWidget* editor = m_delegate->openEditor()) {
        QVariant v;
        // The click is swallowed and focus goes back to the editor while its text would be
        // refused.
        if (!m_delegate->readEditor(editor, m_delegate->editorIndex(), &v).isEmpty()) {
            editor->setFocus();
            event->accept();
            return;
        }
    }
    QTableView::mousePressEvent(event);
}

void TKvLineGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Any reset held back during setData is applied only after the view has released the editor.
    QTableView::closeEditor(editor, hint);
    m_model->flushReset();
}

void TKvLineGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    const int row = current.isValid() ? current.row() : -1;
    // Moving between columns of the same row does not emit currentLineChanged.
    if (row != m_lastRow) {
        m_lastRow = row;
        Q_EMIT currentLineChanged(row);
    }
}

void TKvLineGrid::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling moves the columns under the footer.
    if (dx != 0)
        m_footer->update();
}

void TKvLineGrid::updateGeometries() {
    QTableView::updateGeometries();
    // Guards the time before the constructor creates the footer, and skips the margin while the
    // footer is hidden.
    if (!m_footer || m_footer->isHidden())
        return;
    // The footer sits in a bottom margin of the viewport, as the header sits in its top one.
    const int h = m_footer->barHeight();
    const QMargins m = viewportMargins();
    // Set only when it differs, since changing margins lays the view out again.
    if (m.bottom() != h)
        setViewportMargins(m.left(), m.top(), m.right(), h);
    const QRect vp = viewport()->geometry();
    // Placed just below the viewport, inside the bottom margin; a 24-pixel bar fills that whole
    // margin.
    m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), h);
}
