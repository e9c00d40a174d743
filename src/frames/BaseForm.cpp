#include "BaseForm.h"

#include "KvComponents.h"
#include "KvIcons.h"
#include "KvMessages.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

TfrmBase::TfrmBase(QWidget* parent) : QDialog(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    pnlTitle = new QLabel(this);
    pnlTitle->setObjectName(QStringLiteral("pnlTitle"));
    pnlTitle->setFixedHeight(30);
    pnlTitle->setStyleSheet(
        QStringLiteral("QLabel#pnlTitle { background: #7ECDFD; color: #0066CC; "
                       "font-family: Tahoma, 'DejaVu Sans', sans-serif; font-weight: bold; "
                       "font-size: 13px; }"));
    auto* titleLayout = new QHBoxLayout(pnlTitle);
    titleLayout->setContentsMargins(0, 0, 4, 0);
    titleLayout->addStretch();
    btnClose = new QToolButton(pnlTitle);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setAutoRaise(true);
    btnClose->setIcon(KvGlyph(0));
    btnClose->setToolTip(QStringLiteral("Tutup"));
    btnClose->setFocusPolicy(Qt::NoFocus);
    titleLayout->addWidget(btnClose);
    connect(btnClose, &QToolButton::clicked, this, [this] { RunCommand([this] { closeButtonClicked(); }); });
    outer->addWidget(pnlTitle);

    m_client = new QVBoxLayout;
    m_client->setContentsMargins(0, 0, 0, 0);
    m_client->setSpacing(0);
    outer->addLayout(m_client, 1);

    // Keyboard preview: the screen sees Enter and Esc before its controls do.
    qApp->installEventFilter(this);
}

void TfrmBase::SetTitle(const QString& caption, const QIcon& icon) {
    // A label shows "&" as it is; the window title of a child window is plain text too.
    setWindowTitle(caption);
    auto* image = pnlTitle->findChild<QLabel*>(QStringLiteral("imgTitle"));
    if (icon.isNull()) {
        if (image)
            image->hide();
        pnlTitle->setFixedHeight(30);
        pnlTitle->setText(QStringLiteral("   ") + caption);
        return;
    }
    pnlTitle->setFixedHeight(36);
    pnlTitle->setText(QStringLiteral("         ") + caption);
    if (!image) {
        image = new QLabel(pnlTitle);
        image->setObjectName(QStringLiteral("imgTitle"));
        image->setGeometry(2, 2, 32, 32);
    }
    image->setPixmap(icon.pixmap(32, 32));
    image->show();
}

void TfrmBase::SetMenuId(int menuId) {
    m_menuId = menuId;
    m_mayView = HasRight(menuId, haStatus);
    m_mayInsert = HasRight(menuId, haTambah);
    m_mayEdit = HasRight(menuId, haUbah);
    m_mayDelete = HasRight(menuId, haHapus);
    m_mayPrint = HasRight(menuId, haCetak);
}

void TfrmBase::closeButtonClicked() {
    close();
}

QString TfrmBase::SaveChangesQuestion() {
    return QStringLiteral("Simpan perubahan?");
}

bool TfrmBase::ConfirmClose() {
    if (!hasUnsavedChanges())
        return true;
    switch (AskYesNoCancel(SaveChangesQuestion())) {
    case TAnswer::Yes:
        return saveChanges();
    case TAnswer::No:
        discardChanges();
        return true;
    case TAnswer::Cancel:
        break;
    }
    return false;
}

void TfrmBase::closeEvent(QCloseEvent* event) {
    bool go = false;
    RunCommand([&] { go = ConfirmClose(); });
    if (!go) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

namespace {

// The grid a widget belongs to: the grid itself, or a cell editor inside it.
QAbstractItemView* owningGrid(QWidget* w) {
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            return view;
    return nullptr;
}

// A cell editor: inside a grid, but neither the grid nor its viewport.
bool isCellEditor(QWidget* w) {
    QAbstractItemView* view = owningGrid(w);
    return view && w != view && w != view->viewport();
}

// A push or tool button; check boxes and radio buttons are inputs, and Enter moves on from them.
QAbstractButton* pressableButton(QWidget* w) {
    auto* button = qobject_cast<QAbstractButton*>(w);
    if (!button || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        return nullptr;
    return button;
}

// Shown where the user can see it: not hidden, and not squeezed to nothing by a collapsed panel.
bool reallyVisible(const QWidget* w, const QWidget* form) {
    for (const QWidget* p = w; p && p != form; p = p->parentWidget())
        if (!p->isVisible() || p->width() <= 0 || p->height() <= 0)
            return false;
    return true;
}

// A control Enter may land on: enabled, reached by Tab, and in view.
bool enterTarget(QWidget* w, const QWidget* form) {
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && !w->focusProxy() &&
           !qobject_cast<QTabBar*>(w) && !isCellEditor(w) && reallyVisible(w, form);
}

// The button that saves what the screen holds, by the frames' names for it.
QAbstractButton* saveButton(const QWidget* form) {
    for (const char* name : {"btnPost", "btnSimpan", "btnOK"})
        for (auto* b : form->findChildren<QAbstractButton*>(QLatin1String(name)))
            if (b->isEnabled() && reallyVisible(b, form))
                return b;
    return nullptr;
}

// Enter moves to the next control of the screen in tab order that the user can see; past the last
// one to the screen's save button, so that a second Enter saves, rather than round to the first.
// False when from is not one of the screen's controls.
bool moveToNextInput(QWidget* form, QWidget* from) {
    QList<QWidget*> order;
    QWidget* w = form;
    for (int guard = 0; guard < 5000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == form)
            break;
        if (form->isAncestorOf(w) && (w == from || enterTarget(w, form)))
            order.append(w);
    }
    const qsizetype at = order.indexOf(from);
    if (at < 0)
        return false;
    if (at + 1 < order.size()) {
        order.at(at + 1)->setFocus(Qt::TabFocusReason);
        return true;
    }
    QAbstractButton* save = saveButton(form);
    if (!save)
        return false;
    save->setFocus(Qt::TabFocusReason);
    return true;
}

} // namespace

bool TfrmBase::enterMovesFocus(QWidget* focused) const {
    // Grids and their cell editors take Enter themselves, memos keep it for their lines.
    return !(owningGrid(focused) || qobject_cast<QPlainTextEdit*>(focused) ||
             qobject_cast<QTextEdit*>(focused));
}

bool TfrmBase::enterPressesButton(QWidget* focused) {
    QAbstractButton* button = pressableButton(focused);
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

bool TfrmBase::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Before a line edit of this screen takes its first input (typed, pasted or from its menu).
    if (type == QEvent::FocusIn || type == QEvent::KeyPress || type == QEvent::ContextMenu) {
        if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && isAncestorOf(edit))
            WatchLengthLimit(edit);
    }
    if (type != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* w = qobject_cast<QWidget*>(watched);
    // Only keys meant for this screen's own controls, and only while it is the active one.
    // A screen shown as a child window of the main window is no window of its own, so the
    // test is "inside this screen", not "in this window"; isAncestorOf stops at windows.
    if (!w || !(w == this || isAncestorOf(w)) ||
        (QApplication::activeModalWidget() && QApplication::activeModalWidget() != window()))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QDialog::eventFilter(watched, event);
    if (key->key() == Qt::Key_Escape) {
        // Esc in a cell being edited gives up that cell, not the screen.
        if (isCellEditor(w))
            return QDialog::eventFilter(watched, event);
        btnClose->click();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // On a button Enter presses it, as on every desktop: otherwise a user who tabs or
        // Enters onto OK would only ever move past it.
        if (enterPressesButton(w))
            return true;
        if (enterMovesFocus(w)) {
            if (!moveToNextInput(this, w))
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmBase::keyPressEvent(QKeyEvent* event) {
    // QDialog would close on Esc and press the default button on Enter; the filter above decides.
    if (event->key() == Qt::Key_Escape) {
        btnClose->click();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (!enterPressesButton(focusWidget()) && !moveToNextInput(this, focusWidget()))
            focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
