#pragma once

#include <QApplication>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStyledItemDelegate>
#include <QVariant>
#include <functional>

class QAction;
class QLineEdit;
class QObject;
class QTableView;
class QWidget;
class TfrmBase;

// Installs the program's message boxes (modal, Indonesian buttons) as the handler of
// Confirm, ShowInfo, ShowWarning, ShowError and AskYesNoCancel. Called once at start; tests keep
// their recorder.
void InstallMessageBoxes();

// Runs one user command: EAbort ends it silently, any other exception is reported through
// ReportException, so that no exception ever unwinds through Qt's event loop.
void RunCommand(const std::function<void()>& command);

// Connects an action's trigger to a command run through RunCommand.
void ConnectCommand(QAction* action, QObject* context, std::function<void()> command);

// The last safety net: an exception that escapes an event handler is reported, not fatal.
class TKvApplication : public QApplication {
public:
    TKvApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// --- Inputs ------------------------------------------------------------------------------

// When isEmpty: brings the control's tab or stack page to the front, focuses the control and
// shows the warning label + " harus diisi", then aborts the command. Returns true otherwise.
bool RequireInput(QWidget* control, const QString& label, bool isEmpty);
// The same with isEmpty = the control's trimmed text (InputText) is empty.
bool RequireInput(QWidget* control, const QString& label);
// The text an input shows: line edit, plain or rich text edit, combo box; empty for others.
QString InputText(const QWidget* control);

// A line edit's length limit (its column's) leaves out what is typed or pasted beyond it: the user
// is told so at the edit (LengthLimitHint, as a tool tip) instead of later finding a shorter text
// saved, and a character is never cut in half there (the limit counts UTF-16 units: half an emoji
// would reach the database as "?"). The screens watch their line edits by themselves (TfrmBase);
// a second call does nothing.
void WatchLengthLimit(QLineEdit* edit);
QString LengthLimitHint(int maxLength);

// Resets every input inside container (panels, tab pages and group boxes included): edits and
// memos emptied (number edits, line edits with a numeric validator and spin boxes to 0), date-time edits to
// now, the first radio button of each group checked, check boxes unchecked, combo boxes without
// selection, lookup edits without their key.
void ClearInputs(QWidget* container);

// --- Forms and their owners ---------------------------------------------------------------
//
// The "forms" are the program's windows: the top-level widgets and the widgets shown as
// sub-windows of an MDI area (the child windows of the main window). Each form has an owner:
// the object given to SetFormOwner, or, when none was ever given, the application (qApp), as
// the screens the main menu opens. A form created "without owner" (a modal picker) is given
// SetFormOwner(form, nullptr); an entry screen is owned by the screen that opened it. A
// destroyed owner counts as none.
void SetFormOwner(QWidget* form, QObject* owner);
QObject* FormOwner(const QWidget* form);
// Every open form (not yet destroyed, shown or not).
QList<QWidget*> OpenForms();

// True when a form of exactly that class name is open and, with sameOwner, owned by owner,
// or, without, not owned by owner.
bool IsFormOpen(const QString& className, QObject* owner, bool sameOwner);
// The first such form, or null.
QWidget* FindForm(const QString& className, QObject* owner, bool sameOwner);
// Closes every form that matches in the same way.
void CloseForms(const QString& className, QObject* owner, bool sameOwner);
// Closes and frees every form owned by the application except mainForm and except windows
// that hold an MDI area (logout, quitting). A screen may refuse (the user chose to stay with
// unsaved changes): it and the forms after it stay open, and false is returned.
bool CloseChildForms(QWidget* mainForm);

// Where list screens open: the main window installs a host that adds the form as a child
// window of its MDI area (and frees it on close); without a host the form opens as a window
// of its own. Each list screen's show routine ends with ShowChildForm.
using TChildFormHost = std::function<void(TfrmBase* form)>;
TChildFormHost SetChildFormHost(TChildFormHost host);
void ShowChildForm(TfrmBase* form);
// The program's main window (the widget the host belongs to), for centring modal screens;
// the active window, when no main window was set.
void SetMainForm(QWidget* mainForm);
QWidget* MainForm();
// Centres window over the main window (over the screen when there is none).
void CentreOnMainForm(QWidget* window);
// Shows a form in front: its sub-window activated when it is a child window.
void BringFormToFront(QWidget* form);
// The icon of the main window's action with that object name ("_Jabatan"), for the title
// of the screen it opens; an empty icon when there is no such action.
QIcon MenuActionIcon(const QString& actionName);

// --- Grids --------------------------------------------------------------------------------

// Shows every column of the grid, then hides the listed ones.
void ShowColumns(QTableView* grid, const QList<int>& hiddenIndexes);

// Paints the cells of the named fields as centred check boxes, checked when the value equals
// the matching entry of checks (for example 1); a null value paints an inactive box. The grid's
// model gives the field of a column (a dataset model) or its header text otherwise.
class TKvCheckDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TKvCheckDelegate(const QStringList& fieldNames, const QVariantList& checks, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The check entry of the column's field, or an invalid QVariant when the column is not one.
    bool isCheckColumn(const QModelIndex& index, QVariant* checkedValue = nullptr) const;

private:
    QStringList m_fields;
    QVariantList m_checks;
};
// Installs a TKvCheckDelegate on the grid (the grid owns it).
void DrawCheckCell(const QStringList& fieldNames, const QVariantList& checks, QTableView* grid);

// --- Lookup edits ---------------------------------------------------------------------------
//
// A plain edit that carries a key: the key lives in the edit's property "kvKey", the text it
// shows in the edit. An edit bound to a field (TKvFieldLinks) writes the key into keyField of its
// dataset and the text into its own field instead.
void SetEditKey(QLineEdit* edit, const QVariant& key, const QString& text,
                const QString& keyField = QString());
void ClearEditKey(QLineEdit* edit, const QString& keyField = QString());
// The key; null when the edit is empty or carries none.
QVariant GetEditKey(QLineEdit* edit, const QString& keyField = QString());
// The key as SQL text: a number as it is, other keys quoted, "null" when there is none.
QString GetEditKeySQL(QLineEdit* edit, const QString& keyField = QString());

// --- Files --------------------------------------------------------------------------------

// The open-file dialog. filter is in the form "Description|*.a;*.b" (pairs may repeat, a
// description's own "(...)" is replaced by the patterns) or already in Qt's form. Returns the
// chosen file, or an empty text when the user cancels.
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter);
// The filter above in Qt's form: "Description (*.a *.b);;...".
QString QtFileFilter(const QString& filter);
// Test hook: the next GetOpenFileName returns file without showing a dialog (an empty text
// stands for Cancel).
void SetNextOpenFileName(const QString& file);
