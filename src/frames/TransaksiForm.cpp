/*
 * A modal entry screen for one document: subclass fields go in the entry area, above a bar holding
 * Simpan and Batal. PrepareDocument either loads an existing key or clears the form. SaveDocument
 * commits open grid editors and validates, then runs a TKvTransactionCommand that writes, marks
 * the document saved, optionally prints and calls the saved callback; afterwards the screen closes
 * or clears for the next document. m_edited and the line grids' modified flags tell whether there
 * is input to lose. Batal and the window's close button both lead to BatalClicked, where
 * m_batalStep decides whether to close, ask or offer saving.
 */
#include "TransaksiForm.h"

#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDocument.h"
#include "KvExceptions.h"
#include "KvIcons.h"
#include "KvLineGrid.h"
#include "KvMessages.h"
#include "KvTransactionCommand.h"

#include <QAction>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Simpan is off while a save runs (no second save of the same input) and back however it ends.
class TButtonDisabler {
public:
    // The enabled state is recorded before disabling, so a button that was already off stays off
    // afterwards.
    explicit TButtonDisabler(QWidget* button) : m_button(button), m_wasEnabled(button->isEnabled()) {
        m_button->setEnabled(false);
    }
    ~TButtonDisabler() {
        if (m_button)
            m_button->setEnabled(m_wasEnabled);
    }
    // The class cannot be copied, so exactly one object restores the button.
    TButtonDisabler(const TButtonDisabler&) = delete;
    TButtonDisabler& operator=(const TButtonDisabler&) = delete;

private:
    // QPointer keeps the destructor from touching a button destroyed during the save.
    QPointer<QWidget> m_button;
    bool m_wasEnabled;
};

} // namespace

TfrmTransaksi::TfrmTransaksi(QWidget* parent) : TfrmBase(parent) {
    setModal(true);
    setMinimumSize(700, 450);

    pnlTrans = new QFrame(this);
    pnlTrans->setObjectName(QStringLiteral("pnlTrans"));
    // The entry area takes all the extra height, and the button bar keeps its own.
    clientLayout()->addWidget(pnlTrans, 1);

    pnlButton = new QFrame(this);
    pnlButton->setObjectName(QStringLiteral("pnlButton"));
    pnlButton->setFrameShape(QFrame::StyledPanel);
    m_buttons = new QHBoxLayout(pnlButton);
    m_buttons->setContentsMargins(8, 6, 8, 6);
    m_buttons->setSpacing(6);
    // The leading stretch pushes the buttons to the right edge.
    m_buttons->addStretch();

    btnSimpan = new QPushButton(KvGlyph(7), QStringLiteral("Simpan"), pnlButton);
    btnSimpan->setObjectName(QStringLiteral("btnSimpan"));
    // Enter moves between fields; saving is always deliberate.
    btnSimpan->setAutoDefault(false);
    btnSimpan->setMinimumWidth(90);
    m_buttons->addWidget(btnSimpan);

    btnBatal = new QPushButton(KvGlyph(9), QStringLiteral("Batal"), pnlButton);
    btnBatal->setObjectName(QStringLiteral("btnBatal"));
    btnBatal->setAutoDefault(false);
    btnBatal->setMinimumWidth(90);
    m_buttons->addWidget(btnBatal);
    connect(btnBatal, &QPushButton::clicked, this, [this] { RunCommand([this] { BatalClicked(); }); });

    clientLayout()->addWidget(pnlButton);

    _DoSave = new QAction(QStringLiteral("Simpan"), this);
    _DoSave->setObjectName(QStringLiteral("_DoSave"));
    _DoSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    // Ctrl+S works from any widget in the window, including the line grids.
    _DoSave->setShortcutContext(Qt::WindowShortcut);
    addAction(_DoSave);
    connect(_DoSave, &QAction::triggered, this, [this] {
        // Going through the button means a view-only screen, or one mid-save with Simpan disabled,
        // ignores Ctrl+S.
        if (btnSimpan->isEnabled() && btnSimpan->isVisibleTo(this))
            btnSimpan->click();
    });
}

TfrmTransaksi::~TfrmTransaksi() = default;

void TfrmTransaksi::SetViewOnly(bool on) {
    // A view-only screen also closes on Batal without asking, as BatalClicked checks m_viewOnly
    // first.
    m_viewOnly = on;
    btnSimpan->setEnabled(!on);
    btnSimpan->setVisible(!on);
}

void TfrmTransaksi::SetOnSaved(QObject* owner, std::function<void()> callback) {
    m_savedOwner = owner;
    // Remembering that an owner was given lets afterCommit skip the callback once that owner
    // pointer has become null.
    m_hasSavedOwner = owner != nullptr;
    m_onSaved = std::move(callback);
}

void TfrmTransaksi::PrepareDocument(const QString& key) {
    // An empty key means a new document, so the form is cleared instead of loaded.
    if (!key.isEmpty())
        OnLoad(key);
    else
        OnClearForm();
}

bool TfrmTransaksi::SaveDocument(TKvDocument& document, const std::function<void(const QString&)>& print) {
    try {
        // Open grid editors are committed before validation sees their values. Either failure is
        // reported and the screen stays as it is.
        CommitPendingInput();
        OnValidasiInput();
    } catch (const std::exception& e) {
        ReportException(nullptr, e);
        return false;
    }

    bool saved = false;
    {
        // The scope ends before accept or clear, so Simpan is back in its former state by then.
        TButtonDisabler busy(btnSimpan);
        QString number;
        TKvTransactionCommand command;
        // number is captured by reference. write fills it, and committed and print read it
        // afterwards.
        command.write = [&] { number = WriteDocument(document, nullptr); };
        command.committed = [&] { document.Saved(number); };
        command.doneMessage = SavedMessage();
        if (print)
            command.print = [&] { print(number); };
        command.afterCommit = [this] {
            // The callback runs only when no owner was given or the owner pointer is still
            // non-null.
            if (m_onSaved && (!m_hasSavedOwner || m_savedOwner))
                m_onSaved();
        };
        saved = command.run();
    }
    if (!saved)
        return false; // the screen stays open with its input for correction

    // accept closes the dialog before OnAfterSaved runs.
    if (ClosesAfterSave()) {
        accept();
        OnAfterSaved();
    } else {
        OnClearForm();
        // The cleared screen holds nothing to lose until the user enters the next document.
        m_edited = false;
        // The grids are marked unmodified as well, so HasUnsavedInput reads false on the cleared
        // screen.
        for (TKvLineGrid* grid : findChildren<TKvLineGrid*>())
            grid->setModified(false);
    }
    return true;
}

void TfrmTransaksi::CommitPendingInput() {
    // One grid whose open editor cannot commit aborts the whole save quietly.
    for (TKvLineGrid* grid : findChildren<TKvLineGrid*>())
        if (!grid->commitOpenEditor())
            throw EAbort();
}

bool TfrmTransaksi::HasUnsavedInput() const {
    if (m_edited)
        return true;
    for (const TKvLineGrid* grid : findChildren<TKvLineGrid*>())
        if (grid->isModified())
            return true;
    return false;
}

void TfrmTransaksi::BatalClicked() {
    // When there is nothing to lose, Batal just closes, whatever step is set.
    if (m_viewOnly || !HasUnsavedInput()) {
        reject();
        return;
    }
    switch (m_batalStep) {
    // None leaves the screen open with its input.
    case TBatalStep::None:
        break;
    case TBatalStep::Close:
        reject();
        break;
    case TBatalStep::AskThenClear:
        if (Confirm(QStringLiteral("Anda yakin ingin membatalkan transaksi?")))
            OnClearForm();
        break;
    case TBatalStep::AskThenClose:
        if (Confirm(QStringLiteral("Anda yakin ingin membatalkan transaksi?")))
            reject();
        break;
    case TBatalStep::AskToSave:
        // Ya saves, and a saved screen has closed itself already.
        if (ConfirmClose() && isVisible())
            reject();
        break;
    }
}

// Esc and the title bar's close button are Batal, so that entered input is never dropped silently.
void TfrmTransaksi::closeButtonClicked() {
    btnBatal->click();
}

void TfrmTransaksi::closeEvent(QCloseEvent* event) {
    // Closed by the window's button (or the system): the screen's own way out decides.
    if (event->spontaneous() && isVisible()) {
        event->ignore();
        RunCommand([this] { closeButtonClicked(); });
        return;
    }
    TfrmBase::closeEvent(event);
}

bool TfrmTransaksi::hasUnsavedChanges() const {
    // Only AskToSave screens report unsaved changes, and only while visible and editable.
    return m_batalStep == TBatalStep::AskToSave && !m_viewOnly && isVisible() && HasUnsavedInput();
}

bool TfrmTransaksi::saveChanges() {
    // When Simpan cannot be pressed, nothing is saved.
    if (!btnSimpan->isEnabled() || !btnSimpan->isVisibleTo(this))
        return false;
    btnSimpan->click();
    // Saved: the screen closed, or cleared itself for the next document.
    return !isVisible() || !HasUnsavedInput();
}

bool TfrmTransaksi::insideEntryArea(QObject* watched) const {
    auto* w = qobject_cast<QWidget*>(watched);
    // Only pnlTrans and widgets inside it count as the entry area, not the button bar.
    return w && (w == pnlTrans || pnlTrans->isAncestorOf(w));
}

bool TfrmTransaksi::eventFilter(QObject* watched, QEvent* event) {
    // The focus Qt puts into the entry area when the screen opens is not the user's doing:
    // an untouched screen must close on Esc without a question.
    if (!m_edited && insideEntryArea(watched)) {
        switch (event->type()) {
        case QEvent::FocusIn: {
            // Only tab, backtab, mouse and shortcut focus count as the user's doing. The focus
            // given when the window opens has another reason.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason)
                m_edited = true;
            break;
        }
        case QEvent::KeyPress:
            // Esc is excluded so that it still closes an untouched screen without a question.
            if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
                m_edited = true;
            break;
        case QEvent::MouseButtonPress:
            m_edited = true;
            break;
        default:
            break;
        }
    }
    // The filter never consumes an event; each one goes on to the base class.
    return TfrmBase::eventFilter(watched, event);
}
