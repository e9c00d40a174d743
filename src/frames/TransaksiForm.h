#pragma once

#include "BaseForm.h"
#include "KvComponents.h"
#include "KvDBModule.h"

#include <QApplication>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QAction;
class QFrame;
class QHBoxLayout;
class QPushButton;
class TKvDocument;

// The modal document entry screen: the entry area, Simpan and Batal, and the save pattern.
//
// A concrete entry screen builds its input inside pnlTrans, overrides the On... hooks it needs, and
// connects btnSimpan to its own save command, which calls SaveDocument with its document
// object (TKvDocument: what the save locks, re-checks and writes). Registers open it with
// ShowEntry.
class TfrmTransaksi : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmTransaksi(QWidget* parent = nullptr);
    ~TfrmTransaksi() override;

    QFrame* pnlTrans = nullptr;  // the entry area
    QFrame* pnlButton = nullptr; // bottom bar
    QPushButton* btnSimpan = nullptr;
    QPushButton* btnBatal = nullptr; // Esc
    QAction* _DoSave = nullptr;      // Ctrl+S: clicks btnSimpan when it is enabled and visible

    // Set once the user has entered the entry area (moved into it, clicked or typed there).
    bool IsEdited() const { return m_edited; }
    void SetEdited(bool on) { m_edited = on; }
    // A stored document shown without changes: Simpan disabled and hidden.
    bool IsViewOnly() const { return m_viewOnly; }
    void SetViewOnly(bool on);

    // The register's call-back after a save; not called once owner is gone.
    void SetOnSaved(QObject* owner, std::function<void()> callback);

    // What Batal (and Esc) does once something was entered (untouched or view-only screens
    // just close). Unless a screen says otherwise it asks before dropping the input.
    enum class TBatalStep {
        None,         // the screen handles it (btnBatal's other connections)
        Close,        // close at once
        AskThenClear, // "Anda yakin ingin membatalkan transaksi?", Yes clears the form
        AskThenClose, // the same question, Yes closes
        AskToSave,    // "Simpan perubahan?": Ya saves, Tidak closes, Batal stays
    };
    void SetBatalStep(TBatalStep step) { m_batalStep = step; }
    TBatalStep batalStep() const { return m_batalStep; }

    // The save pattern. Commits a cell still being edited, validates (OnValidasiInput), then
    // saves the document in one transaction with Simpan disabled (locks, checks under the locks,
    // number, statements; retried on lock conflicts). Only after the commit: the document's
    // Saved, "Data telah disimpan.", the receipt (print with the document's number, when given;
    // a failure warns and keeps the document), the register's call-back; then the screen closes
    // and runs OnAfterSaved when ClosesAfterSave, or clears itself through OnClearForm. Any failure
    // before the commit rolls everything back and is reported; the screen stays open with its
    // input. Returns true when the document was saved.
    bool SaveDocument(TKvDocument& document, const std::function<void(const QString& number)>& print = {});

    // A new document: OnClearForm; a stored one: OnLoad with its key.
    void PrepareDocument(const QString& key);

protected:
    // The entry screen's hooks; each does nothing unless the screen overrides it.
    // Empties the form for the next document (after a save, and Batal's AskThenClear).
    virtual void OnClearForm() {}
    // Loads the stored document with this key.
    virtual void OnLoad(const QString& /*key*/) {}
    // Checks the input before a save; aborts the save by throwing.
    virtual void OnValidasiInput() {}
    // Whether a save closes the screen (then OnAfterSaved runs) instead of clearing it.
    virtual bool ClosesAfterSave() const { return false; }
    virtual void OnAfterSaved() {}

    // Input typed but not yet applied (a cell editor still open) is applied before a save: the
    // frame commits the open cell of every line grid on the screen. Refused text aborts the
    // save (EAbort; the user was told why) and stays in its cell.
    virtual void CommitPendingInput();
    // Whether Batal would drop something the user entered: the screen was edited, or its
    // lines were changed through a line grid. Screens that add input by other ways extend it.
    virtual bool HasUnsavedInput() const;
    void closeButtonClicked() override;
    // The window's own close button is Batal too.
    void closeEvent(QCloseEvent* event) override;
    // A screen that asks "Simpan perubahan?" (AskToSave): Ya is Simpan.
    bool hasUnsavedChanges() const override;
    bool saveChanges() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The frame's part of Batal; the TBatalStep follows when there is unsaved input.
    virtual void BatalClicked();
    QHBoxLayout* buttonLayout() const { return m_buttons; }

private:
    bool insideEntryArea(QObject* watched) const;

    QHBoxLayout* m_buttons = nullptr;
    bool m_edited = false;
    bool m_viewOnly = false;
    TBatalStep m_batalStep = TBatalStep::AskThenClose;
    QPointer<QObject> m_savedOwner;
    bool m_hasSavedOwner = false;
    std::function<void()> m_onSaved;
};

// The show routine of an entry screen: closes the open screens of class T that the application
// does not own, creates the screen over the main window, sets the register's call-back (owner
// is the register; the call-back is dropped once it is gone), loads the document with key or
// prepares a new one when key is empty, shows it modally and frees it. A failure while creating
// or loading is reported and nothing is shown. Returns the dialog's result.
template <class T>
int ShowEntry(const QString& key, QObject* owner = nullptr, std::function<void()> onSaved = {}) {
    CloseForms(QString::fromLatin1(T::staticMetaObject.className()), qApp, false);
    std::unique_ptr<T> screen;
    try {
        screen = std::make_unique<T>(MainForm());
        if (onSaved)
            screen->SetOnSaved(owner, std::move(onSaved));
        screen->PrepareDocument(key);
    } catch (const std::exception& e) {
        ReportException(nullptr, e);
        return QDialog::Rejected;
    }
    CentreOnMainForm(screen.get());
    return screen->exec();
}
