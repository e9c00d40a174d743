/*
 * Shared helpers for the forms. Message and question boxes serve as the handlers behind the
 * message functions, and command runners turn exceptions into reports. An application class
 * catches what escapes event handling. There are input checks and clearing, bookkeeping of open
 * forms and their owners, a check-box delegate for grids, key values kept on lookup edits, and
 * file-open helpers. Process-wide state lives in function-local statics: the child form host, the
 * main form pointer and the next file name. A form's owner is kept on the form as a child object
 * named "kvFormOwner"; a form without one counts as owned by the application.
 */
#include "KvComponents.h"

#include "BaseForm.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvExceptions.h"
#include "KvFailureLog.h"
#include "KvFieldLinks.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolBox>
#include <QToolTip>
#include <QValidator>
#include <optional>

namespace {

// For Confirm, returns true only when Ya was clicked: Tidak, Esc and closing the box give false.
// Every other kind shows a single OK button and returns true.
bool showBox(TMsgKind kind, const QString& msg) {
    QWidget* parent = QApplication::activeWindow();
    QMessageBox box(parent);
    box.setWindowTitle(QApplication::applicationDisplayName().isEmpty()
                           ? QStringLiteral("Lumbara POS")
                           : QApplication::applicationDisplayName());
    // Messages carry Windows line breaks; a label shows \r as a stray glyph on some fonts.
    QString text = msg;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(text);
    switch (kind) {
    case TMsgKind::Confirm: {
        box.setIcon(QMessageBox::Question);
        QPushButton* yes = box.addButton(QStringLiteral("&Ya"), QMessageBox::YesRole);
        QPushButton* no = box.addButton(QStringLiteral("&Tidak"), QMessageBox::NoRole);
        // Enter answers Ya and Esc answers Tidak.
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
        box.exec();
        return box.clickedButton() == yes;
    }
    case TMsgKind::Info:
        box.setIcon(QMessageBox::Information);
        break;
    case TMsgKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMsgKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return true;
}

// Three answers. Esc chooses Batal, and any outcome that is not Ya or Tidak also comes back as
// Cancel.
TAnswer askBox(const QString& msg) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QApplication::applicationDisplayName().isEmpty()
                           ? QStringLiteral("Lumbara POS")
                           : QApplication::applicationDisplayName());
    QString text = msg;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    QPushButton* yes = box.addButton(QStringLiteral("&Ya"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Tidak"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("&Batal"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == yes)
        return TAnswer::Yes;
    return box.clickedButton() == no ? TAnswer::No : TAnswer::Cancel;
}

} // namespace

// Routes the message and question functions to the two boxes above; message calls made before this
// do not go to these boxes.
void InstallMessageBoxes() {
    SetMessageHandler(showBox);
    SetQuestionHandler(askBox);
}

// Only EAbort and std::exception are caught. EAbort ends a command without a word, and any other
// exception type passes on to the caller.
void RunCommand(const std::function<void()>& command) {
    try {
        command();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ReportException(nullptr, e);
    }
}

// The command is moved into the slot. Tying the connection to context drops it when context is
// destroyed.
void ConnectCommand(QAction* action, QObject* context, std::function<void()> command) {
    QObject::connect(action, &QAction::triggered, context,
                     [command = std::move(command)] { RunCommand(command); });
}

TKvApplication::TKvApplication(int& argc, char** argv) : QApplication(argc, argv) {}

// Returning false after a caught exception reports the event as unhandled. The window title used
// for the log is looked up only when something is logged; it comes from the receiver's window, or
// from the active window when the receiver is not a widget.
bool TKvApplication::notify(QObject* receiver, QEvent* event) {
    // The last safety net: what no screen handled is logged and told, and the program goes on.
    const auto screen = [receiver] {
        const auto* widget = qobject_cast<const QWidget*>(receiver);
        const QWidget* window = widget ? widget->window() : QApplication::activeWindow();
        return window ? window->windowTitle() : QString();
    };
    try {
        return QApplication::notify(receiver, event);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        const auto* kv = dynamic_cast<const EKvError*>(&e);
        // An EKvError logs its own message; any other exception logs what() decoded as UTF-8.
        LogFailure(screen(), kv ? kv->message() : QString::fromUtf8(e.what()));
        ReportException(nullptr, e);
    } catch (...) {
        LogFailure(screen(), QStringLiteral("unknown exception"));
        ShowWarning(QStringLiteral("Terjadi kesalahan yang tidak dikenal"));
    }
    return false;
}

// --- Inputs ------------------------------------------------------------------------------

QString InputText(const QWidget* control) {
    // Other controls give an empty string, so the two-argument RequireInput treats them as always
    // empty.
    if (auto* e = qobject_cast<const QLineEdit*>(control))
        return e->text();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(control))
        return e->toPlainText();
    if (auto* e = qobject_cast<const QTextEdit*>(control))
        return e->toPlainText();
    if (auto* e = qobject_cast<const QComboBox*>(control))
        return e->currentText();
    return QString();
}

// Returns true at once when the value is present. Otherwise it brings the control's pages forward,
// focuses the control, warns and returns false.
bool RequireInput(QWidget* control, const QString& label, bool isEmpty) {
    if (!isEmpty)
        return true;
    // Bring every page that holds the control to the front, outermost first.
    QList<QWidget*> chain;
    // Collects the control and its ancestors up to, but not including, the window. prepend puts
    // the outermost first, so outer pages are switched before inner ones.
    for (QWidget* w = control; w && !w->isWindow(); w = w->parentWidget())
        chain.prepend(w);
    for (QWidget* w : chain) {
        QWidget* parent = w->parentWidget();
        // A QTabWidget keeps its pages in an inner QStackedWidget. Switching through the tab
        // widget keeps its tab bar in step, which switching the stack directly would not.
        if (auto* stack = qobject_cast<QStackedWidget*>(parent)) {
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(w);
            else
                stack->setCurrentWidget(w);
        }
        // Only the nearest QToolBox ancestor is looked at. indexOf finds w only when w is one of
        // its pages; otherwise the index is -1 and nothing changes.
        for (QWidget* a = parent; a; a = a->parentWidget()) {
            if (auto* box = qobject_cast<QToolBox*>(a)) {
                if (const int i = box->indexOf(w); i >= 0)
                    box->setCurrentIndex(i);
                break;
            }
        }
    }
    control->setFocus(Qt::OtherFocusReason);
    ShowWarning(label + QStringLiteral(" harus diisi"), true);
    return false;
}

QString LengthLimitHint(int maxLength) {
    return QStringLiteral("Isian ini paling banyak %1 karakter").arg(maxLength);
}

// The property makes a second call on the same edit a no-op, so the handler is never connected
// twice. A null edit is ignored.
void WatchLengthLimit(QLineEdit* edit) {
    if (!edit || edit->property("kvLengthWatched").toBool())
        return;
    edit->setProperty("kvLengthWatched", true);
    // inputRejected is also emitted when a validator refuses a key, so the text length decides
    // whether this is the length limit.
    QObject::connect(edit, &QLineEdit::inputRejected, edit, [edit] {
        // A validator's refusal comes here too: only a full edit is the limit.
        if (edit->text().size() < edit->maxLength())
            return;
        QToolTip::showText(edit->mapToGlobal(QPoint(0, edit->height())), LengthLimitHint(edit->maxLength()),
                           edit);
        // The text is changing still: the half is taken away once it is in, as a user's edit, so
        // that whoever follows the typing hears of it.
        QMetaObject::invokeMethod(
            edit,
            [edit] {
                const QString text = edit->text();
                const int at = edit->cursorPosition();
                // Removes a high surrogate that sits just before the cursor without its low half,
                // such as a character outside the basic plane cut in two at the limit. deselect
                // ensures that backspace removes that one code unit and not a selection.
                if (at > 0 && text.at(at - 1).isHighSurrogate() &&
                    (at >= text.size() || !text.at(at).isLowSurrogate())) {
                    edit->deselect();
                    edit->backspace();
                }
            },
            Qt::QueuedConnection);
    });
}

// The text is trimmed, so input of spaces only counts as empty.
bool RequireInput(QWidget* control, const QString& label) {
    return RequireInput(control, label, InputText(control).trimmed().isEmpty());
}

namespace {

// Numeric line edits are cleared to "0" rather than to an empty string.
bool hasNumericValidator(const QLineEdit* e) {
    return qobject_cast<const QIntValidator*>(e->validator()) ||
           qobject_cast<const QDoubleValidator*>(e->validator());
}

// Resets every input among w's children and goes down into any other widget. Each such widget also
// gets its first direct radio button checked. Item views are neither reset nor searched. Line
// edits also lose their kvKey property, so GetEditKey sees no choice afterwards.
void clearInput(QWidget* w) {
    for (QObject* child : w->children()) {
        auto* c = qobject_cast<QWidget*>(child);
        if (!c)
            continue;
        if (auto* e = qobject_cast<TKvNumberEdit*>(c)) {
            e->setValue(Decimal());
        } else if (auto* e = qobject_cast<QLineEdit*>(c)) {
            e->setText(hasNumericValidator(e) ? QStringLiteral("0") : QString());
            e->setProperty("kvKey", QVariant());
        } else if (auto* e = qobject_cast<QPlainTextEdit*>(c)) {
            e->clear();
        } else if (auto* e = qobject_cast<QTextEdit*>(c)) {
            e->clear();
        } else if (auto* e = qobject_cast<QDateTimeEdit*>(c)) {
            // Dates and times are cleared to the current moment, not to an empty value.
            e->setDateTime(QDateTime::currentDateTime());
        } else if (auto* e = qobject_cast<QSpinBox*>(c)) {
            e->setValue(0);
        } else if (auto* e = qobject_cast<QDoubleSpinBox*>(c)) {
            e->setValue(0);
        } else if (auto* e = qobject_cast<QCheckBox*>(c)) {
            e->setChecked(false);
        } else if (auto* e = qobject_cast<QComboBox*>(c)) {
            // Index -1 leaves the combo box without a selection. An editable one also has its
            // typed text cleared.
            e->setCurrentIndex(-1);
            if (e->isEditable())
                e->clearEditText();
        } else if (qobject_cast<QRadioButton*>(c)) {
            // Radio buttons are handled with their group below.
        } else if (qobject_cast<QAbstractItemView*>(c)) {
            // Grids and lists are data, not inputs.
        } else {
            // A radio group: its first radio button.
            const QList<QRadioButton*> radios = c->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
            if (!radios.isEmpty())
                radios.first()->setChecked(true);
            clearInput(c);
        }
    }
}

} // namespace

// The container's own direct radio buttons are reset here, because clearInput only resets the
// radio buttons of the widgets it goes down into. A null container is ignored.
void ClearInputs(QWidget* container) {
    if (!container)
        return;
    const QList<QRadioButton*> radios = container->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    if (!radios.isEmpty())
        radios.first()->setChecked(true);
    clearInput(container);
}

// --- Forms and their owners ---------------------------------------------------------------

namespace {

// Holds a form's owner as a guarded pointer; its presence means an owner was given.
class TFormOwnerLink : public QObject {
public:
    // As a child of the form it is destroyed with the form. The QPointer turns null once the owner
    // is destroyed, and FormOwner then returns null rather than qApp.
    explicit TFormOwnerLink(QObject* form, QObject* owner) : QObject(form), owner(owner) {
        setObjectName(QStringLiteral("kvFormOwner"));
    }
    QPointer<QObject> owner;
};

// Empty until SetChildFormHost is called; while it is empty, ShowChildForm shows forms as free
// windows.
TChildFormHost& childFormHost() {
    static TChildFormHost host;
    return host;
}

// A QPointer, so a destroyed main form reads as null and MainForm falls back to the active window.
QPointer<QWidget>& mainFormPointer() {
    static QPointer<QWidget> form;
    return form;
}

// The class name must match exactly, so subclasses do not count. With sameOwner false, only forms
// whose owner differs from owner match. For example, FindForm("TfrmX", qApp, true) finds only
// forms with no owner set.
bool formMatches(QWidget* form, const QString& className, QObject* owner, bool sameOwner) {
    if (QString::fromLatin1(form->metaObject()->className()) != className)
        return false;
    return (FormOwner(form) == owner) == sameOwner;
}

} // namespace

// An existing link is reused, so repeated calls replace the owner instead of adding links. A null
// owner still creates a link, which then reads as owned by nothing.
void SetFormOwner(QWidget* form, QObject* owner) {
    if (!form)
        return;
    auto* link = form->findChild<TFormOwnerLink*>(QStringLiteral("kvFormOwner"), Qt::FindDirectChildrenOnly);
    if (link)
        link->owner = owner;
    else
        new TFormOwnerLink(form, owner);
}

QObject* FormOwner(const QWidget* form) {
    if (!form)
        return nullptr;
    auto* link = form->findChild<TFormOwnerLink*>(QStringLiteral("kvFormOwner"), Qt::FindDirectChildrenOnly);
    return link ? link->owner.data() : static_cast<QObject*>(qApp);
}

// topLevelWidgets also returns hidden windows, so hidden forms are listed too. A window holding an
// MDI area is listed first, followed by the widget of each of its sub-windows.
QList<QWidget*> OpenForms() {
    QList<QWidget*> forms;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Menus, tool tips and the like are windows of Qt's own, not forms.
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Desktop)
            continue;
        forms << w;
        for (QMdiArea* area : w->findChildren<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (sub->widget())
                    forms << sub->widget();
    }
    return forms;
}

// Returns the first match in OpenForms order, or null when no form matches.
QWidget* FindForm(const QString& className, QObject* owner, bool sameOwner) {
    for (QWidget* form : OpenForms())
        if (formMatches(form, className, owner, sameOwner))
            return form;
    return nullptr;
}

bool IsFormOpen(const QString& className, QObject* owner, bool sameOwner) {
    return FindForm(className, owner, sameOwner) != nullptr;
}

// A form that is deleted on close is left to that deletion. Any other form is hidden even when it
// refused to close.
void CloseForms(const QString& className, QObject* owner, bool sameOwner) {
    for (QWidget* form : OpenForms()) {
        if (!formMatches(form, className, owner, sameOwner))
            continue;
        QPointer<QWidget> guard(form);
        form->close();
        if (guard && !guard->testAttribute(Qt::WA_DeleteOnClose))
            guard->hide();
    }
}

// Closes only forms without an owner link, other than the main form and windows that hold an MDI
// area. It stops at the first form that refuses, returns false and leaves the rest open.
bool CloseChildForms(QWidget* mainForm) {
    for (QWidget* form : OpenForms()) {
        if (form == mainForm || FormOwner(form) != qApp || !form->findChildren<QMdiArea*>().isEmpty())
            continue;
        QPointer<QWidget> guard(form);
        if (!form->close())
            return false;
        if (guard) {
            // An MDI child lives in its sub-window; both go.
            if (auto* sub = qobject_cast<QMdiSubWindow*>(guard->parentWidget()))
                sub->deleteLater();
            else
                guard->deleteLater();
        }
    }
    return true;
}

// Returns the previous host, so that a caller can put it back afterwards.
TChildFormHost SetChildFormHost(TChildFormHost host) {
    TChildFormHost previous = std::move(childFormHost());
    childFormHost() = std::move(host);
    return previous;
}

// With a host set, the host alone decides how the form is shown. Otherwise the form becomes a free
// window that is deleted when it closes.
void ShowChildForm(TfrmBase* form) {
    if (!form)
        return;
    if (childFormHost()) {
        childFormHost()(form);
        return;
    }
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    form->raise();
    form->activateWindow();
}

void SetMainForm(QWidget* mainForm) {
    mainFormPointer() = mainForm;
}

// May return null when no main form is set and no window is active.
QWidget* MainForm() {
    if (QWidget* w = mainFormPointer().data())
        return w;
    return QApplication::activeWindow();
}

// The window is centred on the main form's frame or, failing that, on its screen's available area.
// The size is grown to the minimum size hint because a window that has not been shown may not have
// its laid-out size yet. For example, a centre of (500,400) and a size of 300x200 move the window
// to (350,300).
void CentreOnMainForm(QWidget* window) {
    if (!window)
        return;
    QWidget* main = MainForm();
    if (main == window)
        main = nullptr;
    const QSize size = window->size().expandedTo(window->minimumSizeHint());
    QRect area;
    if (main)
        area = main->frameGeometry();
    else if (QScreen* screen = window->screen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void BringFormToFront(QWidget* form) {
    if (!form)
        return;
    // An MDI child is raised through its sub-window, which is made the active one in its area.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
        if (sub->mdiArea())
            sub->mdiArea()->setActiveSubWindow(sub);
        sub->show();
        sub->raise();
        return;
    }
    form->show();
    form->raise();
    form->activateWindow();
}

QIcon MenuActionIcon(const QString& actionName) {
    // Looks only at the set main form, not the active window, and finds the action by object name
    // among its children. Without a main form or a match, the icon is empty.
    QWidget* main = mainFormPointer().data();
    if (!main)
        return QIcon();
    auto* action = main->findChild<QAction*>(actionName);
    return action ? action->icon() : QIcon();
}

// --- Grids --------------------------------------------------------------------------------

void ShowColumns(QTableView* grid, const QList<int>& hiddenIndexes) {
    // Every column is made visible first and then only the listed ones are hidden, so a column
    // hidden by an earlier call shows again unless it is listed. Indexes out of range are skipped.
    if (!grid || !grid->model())
        return;
    QHeaderView* header = grid->horizontalHeader();
    for (int i = 0; i < header->count(); ++i)
        header->setSectionHidden(i, false);
    for (int i : hiddenIndexes)
        if (i >= 0 && i < header->count())
            header->setSectionHidden(i, true);
}

TKvCheckDelegate::TKvCheckDelegate(const QStringList& fieldNames, const QVariantList& checks, QObject* parent)
    : QStyledItemDelegate(parent), m_fields(fieldNames), m_checks(checks) {}

// For a TKvDatasetModel, the column's field name comes from the dataset's field definition. For
// other models, or columns beyond the fields, it comes from the header text. Matching ignores
// case. The checked value comes from the parallel list, or 1 when the list is shorter: with fields
// {"aktif","lunas"} and checks {"Y"}, "lunas" counts as checked on 1.
bool TKvCheckDelegate::isCheckColumn(const QModelIndex& index, QVariant* checkedValue) const {
    const QAbstractItemModel* model = index.model();
    if (!model)
        return false;
    QString field;
    if (auto* m = qobject_cast<const TKvDatasetModel*>(model);
        m && m->dataset() && index.column() < m->dataset()->fieldCount())
        field = m->dataset()->fieldDef(index.column()).name;
    else
        field = model->headerData(index.column(), Qt::Horizontal).toString();
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0) {
            if (checkedValue)
                *checkedValue = i < m_checks.size() ? m_checks[i] : QVariant(1);
            return true;
        }
    }
    return false;
}

// A check column is drawn as its background and selection with a centred check box on top. Every
// other column is painted as usual.
void TKvCheckDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    QVariant checkedValue;
    if (!isCheckColumn(index, &checkedValue)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's background and selection, without its text.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    const QVariant v = index.data(Qt::EditRole);
    QStyleOptionButton box;
    // The indicator rect is taken for an empty option only to get its size; it is then moved to
    // the cell's centre.
    box.rect = style->subElementRect(QStyle::SE_CheckBoxIndicator, &box, widget);
    box.rect.moveCenter(option.rect.center());
    // A missing or null value is drawn unchecked and without the enabled state.
    if (!v.isValid() || v.isNull()) {
        box.state = QStyle::State_Off;
    } else {
        // Values are compared as variants and also as text, so a stored 1 matches a checked value
        // of "1".
        const bool checked = v == checkedValue || v.toString() == checkedValue.toString();
        box.state = QStyle::State_Enabled | (checked ? QStyle::State_On : QStyle::State_Off);
    }
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
}

// One delegate serves every column of the grid and is owned by the grid. A null grid is ignored.
void DrawCheckCell(const QStringList& fieldNames, const QVariantList& checks, QTableView* grid) {
    if (grid)
        grid->setItemDelegate(new TKvCheckDelegate(fieldNames, checks, grid));
}

// --- Lookup edits ---------------------------------------------------------------------------

namespace {

// The dataset and field of a bound edit, when it is one and the dataset can take a value.
TKvDataset* boundDataset(QLineEdit* edit, QString* field) {
    TKvFieldLinks* links = TKvFieldLinks::linksOf(edit);
    if (!links || !links->dataset())
        return nullptr;
    *field = links->fieldOf(edit);
    return links->dataset();
}

} // namespace

// When the edit is bound to a dataset and keyField is given, the key and the text are written into
// the dataset's fields and the links are marked modified. Otherwise the key is kept in the edit's
// kvKey property.
void SetEditKey(QLineEdit* edit, const QVariant& key, const QString& text, const QString& keyField) {
    if (!edit)
        return;
    QString field;
    if (TKvDataset* ds = boundDataset(edit, &field); ds && !keyField.isEmpty()) {
        ds->fieldByName(keyField).setValue(key);
        ds->fieldByName(field).setValue(text);
        edit->setText(text);
        if (TKvFieldLinks* links = TKvFieldLinks::linksOf(edit))
            links->setModified(true);
        return;
    }
    edit->setProperty("kvKey", key);
    edit->setText(text);
}

// Writes a null key and an empty text along the same two paths as SetEditKey.
void ClearEditKey(QLineEdit* edit, const QString& keyField) {
    SetEditKey(edit, QVariant(), QString(), keyField);
}

// A bound edit with a keyField reads the key field, and a null value comes back as an invalid
// QVariant. An unbound edit gives an invalid QVariant when its text is empty or its stored key is
// invalid, null or empty as text.
QVariant GetEditKey(QLineEdit* edit, const QString& keyField) {
    if (!edit)
        return QVariant();
    QString field;
    if (TKvDataset* ds = boundDataset(edit, &field); ds && !keyField.isEmpty()) {
        const QVariant v = ds->fieldByName(keyField).value();
        return v.isValid() && !v.isNull() ? v : QVariant();
    }
    // A key without its text is no choice: the edit was emptied since.
    const QVariant key = edit->property("kvKey");
    if (edit->text().isEmpty() || !key.isValid() || key.isNull() || key.toString().isEmpty())
        return QVariant();
    return key;
}

// No key gives the SQL literal null. A key that converts to an integer and is not held as a string
// is written as a bare number, so the int 42 gives 42 while the string "42" is quoted.
QString GetEditKeySQL(QLineEdit* edit, const QString& keyField) {
    const QVariant key = GetEditKey(edit, keyField);
    if (!key.isValid())
        return QStringLiteral("null");
    bool isNumber = false;
    const qlonglong n = key.toLongLong(&isNumber);
    if (isNumber && key.typeId() != QMetaType::QString)
        return QString::number(n);
    return Quote(key.toString());
}

// --- Files --------------------------------------------------------------------------------

namespace {

std::optional<QString>& nextOpenFileName() {
    static std::optional<QString> next;
    return next;
}

} // namespace

// Turns "description|patterns|description|patterns" pairs into Qt's ";;" list, and a string
// without '|' is returned unchanged. For example, "Excel (*.xls,*.xlsx)|*.xls;*.xlsx" loses its
// "(...)" to give "Excel", then gets the patterns joined with spaces: "Excel (*.xls *.xlsx)". A
// description with no pattern part after it is dropped.
QString QtFileFilter(const QString& filter) {
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        // Qt reads the patterns from the description's last "(...)"; a comma list there would
        // be one pattern that matches nothing.
        if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(')))
            description = description.left(description.lastIndexOf(QLatin1Char('('))).trimmed();
        const QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters.join(QStringLiteral(";;"));
}

// A name set by SetNextOpenFileName is returned once, without a dialog, and then cleared.
// Otherwise the dialog gives an empty string when it is cancelled.
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter) {
    if (std::optional<QString>& next = nextOpenFileName(); next) {
        const QString file = *next;
        next.reset();
        return file;
    }
    return QFileDialog::getOpenFileName(parent, caption, QString(), QtFileFilter(filter));
}

// Affects only the next GetOpenFileName call, and a later call here replaces a name not yet used.
void SetNextOpenFileName(const QString& file) {
    nextOpenFileName() = file;
}
