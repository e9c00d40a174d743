#pragma once

#include "BaseForm.h"

class QFrame;
class QHBoxLayout;
class QPushButton;

// A small modal dialog: the data area on top and a button bar with OK and Cancel below.
// The frame gives OK no behaviour; each dialog connects btnOK to its own command and
// accepts when that command succeeds. Cancel, Esc and the window's close button reject.
// The dialog takes the size its contents ask for and cannot be resized.
class TfrmDialog : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmDialog(QWidget* parent = nullptr);

    QFrame* pnlData = nullptr;   // the dialog's own controls go here
    QFrame* pnlButton = nullptr; // bottom bar, buttons on the right
    QPushButton* btnOK = nullptr;
    QPushButton* btnBatal = nullptr;

protected:
    // The button bar's layout, for dialogs that add buttons of their own (left of OK).
    QHBoxLayout* buttonLayout() const { return m_buttons; }
    // Esc and the window's close button ask "Simpan perubahan?" first when the dialog says it
    // holds unsaved changes (hasUnsavedChanges); Ya is OK. The Cancel button drops them silently.
    void closeButtonClicked() override;
    bool saveChanges() override;

private:
    QHBoxLayout* m_buttons = nullptr;
};
