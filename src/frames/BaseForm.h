#pragma once

#include "TypeUnit.h"

#include <QDialog>

class QLabel;
class QToolButton;
class QVBoxLayout;

// The root of every screen: the title bar with its close button, the keyboard (Enter moves
// on or presses the focused button, Esc closes) and the rights of the screen's menu id. A QDialog, so that
// the same screen can live as a child window of the main window or run modally (pickers, entry screens).
class TfrmBase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmBase(QWidget* parent = nullptr);

    // Title text "   " + caption (ampersands doubled); with an icon the bar is 36 high and
    // shows the icon at 32 x 32.
    void SetTitle(const QString& caption, const QIcon& icon = QIcon());
    // Stores the menu id and takes the five rights from the logged-in user.
    void SetMenuId(int menuId);
    int menuId() const { return m_menuId; }

    bool mayView() const { return m_mayView; }
    bool mayInsert() const { return m_mayInsert; }
    bool mayEdit() const { return m_mayEdit; }
    bool mayDelete() const { return m_mayDelete; }
    bool mayPrint() const { return m_mayPrint; }

    // Before the screen goes (Esc, its close buttons, Logout, Keluar): with unsaved changes it
    // asks "Simpan perubahan?". Ya saves (false when the save fails: the screen stays with its
    // input), Tidak discards, Batal stays (false). True at once when nothing is unsaved.
    bool ConfirmClose();
    // The text of that question.
    static QString SaveChangesQuestion();

    QLabel* pnlTitle = nullptr;
    QToolButton* btnClose = nullptr;

protected:
    // The screen's own panels go below the title bar.
    QVBoxLayout* clientLayout() const { return m_client; }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Esc and the close button: the default closes; list screens first cancel an edit.
    virtual void closeButtonClicked();
    // What ConfirmClose asks about and does. A screen with input of its own overrides all three:
    // whether the user changed something not yet saved, save it (true when it was saved; a
    // failure has been reported), and drop it.
    virtual bool hasUnsavedChanges() const { return false; }
    virtual bool saveChanges() { return true; }
    virtual void discardChanges() {}
    // The window's close (its title bar, the main window closing its children) asks first.
    void closeEvent(QCloseEvent* event) override;
    // Enter moves the focus on, except in grids and where a subclass wants the key.
    virtual bool enterMovesFocus(QWidget* focused) const;
    // Enter on a focused push or tool button clicks it; false when focused is none.
    static bool enterPressesButton(QWidget* focused);

private:
    QVBoxLayout* m_client = nullptr;
    int m_menuId = 0;
    bool m_mayView = true, m_mayInsert = true, m_mayEdit = true, m_mayDelete = true, m_mayPrint = true;
};
