#pragma once

#include "DataForm.h"

class QFormLayout;
class QToolButton;
class TKvFieldLinks;

// The list with a detail panel at the right: the edits of the current row, writable only while
// a row is added or changed, with Simpan and Batal below them. Adds the editing cycle to the
// list screen: _Insert, _Edit and _Delete add, change and delete rows of qryDaftar; posting
// validates first (BeforePost) and database errors are translated with the row staying in its
// state for correction.
//
// A subclass puts its edits into pnlDtl, normally with AddDetailEdit (a label and an edit bound
// to a field), or builds its own layout there and binds with links()->bind(...).
class TfrmDataDtl : public TfrmData {
    Q_OBJECT
public:
    explicit TfrmDataDtl(QWidget* parent = nullptr);
    ~TfrmDataDtl() override;

    QFrame* pnlDetail = nullptr;      // the right-hand panel
    QFrame* pnlDtl = nullptr;         // the subclass's edits
    QFrame* pnlPostCancel = nullptr;  // btnPost and btnCancel, right-aligned
    QToolButton* btnPost = nullptr;   // actPost: "Simpan", glyph 8, Ctrl+S
    QToolButton* btnCancel = nullptr; // actCancel: "Batal", glyph 9
    QAction* actPost = nullptr;
    QAction* actCancel = nullptr;

    // The links between the detail edits and the fields of qryDaftar.
    TKvFieldLinks* links() const { return m_links; }
    // Adds a labelled row to pnlDtl's form layout and binds edit to field (see TKvFieldLinks::bind
    // for the kinds of edits). Returns edit.
    QWidget* AddDetailEdit(const QString& label, QWidget* edit, const QString& field);
    // The form layout of pnlDtl that AddDetailEdit fills.
    QFormLayout* detailLayout() const { return m_form; }

    // Whether pnlDetail shows while browsing (the screen's design; always while editing).
    void SetDetailVisibleWhileBrowsing(bool on);
    bool detailVisibleWhileBrowsing() const { return m_detailBrowseVisible; }

    // Post and cancel of the row being added or changed (btnPost, btnCancel). Post validates
    // (BeforePost), writes, and on a database error shows its message and keeps the state.
    void Post();
    void Cancel();

    void InsertExecute() override;
    void EditExecute() override;
    void DeleteExecute() override;

protected:
    // A new row: the row being edited is posted first, the list opened if it is not.
    void StartNewRow() override;
    // The plain delete of the current row of qryDaftar.
    void OnDelete() override;
    // Validation before the row is written; RequireInput aborts the post.
    virtual void BeforePost() {}
    // After a successful post: re-read keeping the position; a keyword in use is cleared.
    virtual void AfterPost();
    // The row went into add or change state while the screen shows: focus the first edit.
    virtual void EditingStarted();
    // The first enabled, writable edit of pnlDtl in tab order; null when none.
    QWidget* firstDetailEdit() const;

    void PostEdits() override;
    void UpdateActions() override;
    // Esc and the close button end an edit first (asking "Simpan perubahan?" when the user
    // changed something) and keep the screen open; the next one closes it.
    void closeButtonClicked() override;
    // A row being added or changed that the user typed or picked into.
    bool hasUnsavedChanges() const override;
    bool saveChanges() override;
    void discardChanges() override;
    void gridRowChanged(int row) override;

private:
    void stateChanged(TKvDataset::State state);

    TKvFieldLinks* m_links = nullptr;
    QFormLayout* m_form = nullptr;
    bool m_detailBrowseVisible = true;
};
