#include "DialogForm.h"

#include "KvIcons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmDialog::TfrmDialog(QWidget* parent) : TfrmBase(parent) {
    // A fixed-size dialog window with the system close button only; the title bar of the
    // screen frame is redundant with the window's own title.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);
    pnlTitle->hide();

    pnlData = new QFrame(this);
    pnlData->setObjectName(QStringLiteral("pnlData"));
    clientLayout()->addWidget(pnlData, 1);

    pnlButton = new QFrame(this);
    pnlButton->setObjectName(QStringLiteral("pnlButton"));
    pnlButton->setStyleSheet(QStringLiteral("QFrame#pnlButton { background: #7ECDFD; }"));
    m_buttons = new QHBoxLayout(pnlButton);
    m_buttons->setContentsMargins(8, 6, 8, 6);
    m_buttons->setSpacing(6);
    m_buttons->addStretch();

    btnOK = new QPushButton(KvGlyph(8), QStringLiteral("OK"), pnlButton);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // Enter moves between fields here; OK is pressed deliberately, never by default.
    btnOK->setAutoDefault(false);
    btnOK->setMinimumWidth(85);
    m_buttons->addWidget(btnOK);

    btnBatal = new QPushButton(KvGlyph(9), QStringLiteral("Cancel"), pnlButton);
    btnBatal->setObjectName(QStringLiteral("btnBatal"));
    btnBatal->setAutoDefault(false);
    btnBatal->setMinimumWidth(85);
    m_buttons->addWidget(btnBatal);
    connect(btnBatal, &QPushButton::clicked, this, &QDialog::reject);

    clientLayout()->addWidget(pnlButton);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

// Esc is the cancel button of a dialog, once unsaved changes were saved or dropped.
void TfrmDialog::closeButtonClicked() {
    // A dialog that saved has accepted and closed already.
    if (ConfirmClose() && isVisible())
        btnBatal->click();
}

bool TfrmDialog::saveChanges() {
    // Each dialog's OK saves and accepts; a refused input keeps it open.
    btnOK->click();
    return !isVisible();
}
