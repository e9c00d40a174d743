/*
 * Shows a small dialog with the program icon, display name and version, and closes it by fading
 * the window's opacity to zero rather than at once. The OK button, the title-bar close button and
 * any close request all lead to FadeOut, which starts the timer. The timer's last tick sets
 * m_faded and calls accept(), and only after that does closeEvent let a close through. ShowAbout
 * runs the dialog modally on the stack.
 */
#include "About.h"

#include "KvDBLifecycle.h"
#include "MenuIcons.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TfrmAbout::TfrmAbout(QWidget* parent) : TfrmDialog(parent) {
    setObjectName(QStringLiteral("frmAbout"));
    SetTitle(QStringLiteral("Tentang Program"));
    // Only OK is kept, so every way out of the dialog goes through the fade.
    btnBatal->hide();

    auto* row = new QHBoxLayout(pnlData);
    row->setContentsMargins(20, 18, 24, 18);
    row->setSpacing(18);
    imgIcon = new QLabel(pnlData);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setPixmap(AppIcon().pixmap(64, 64));
    row->addWidget(imgIcon, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // An empty application display name falls back to the fixed name, so the title label is never
    // blank.
    const QString title = QApplication::applicationDisplayName().isEmpty()
                              ? QStringLiteral("Lumbara POS")
                              : QApplication::applicationDisplayName();
    lblTitle = new QLabel(title, pnlData);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setStyleSheet(QStringLiteral("QLabel { color: #0066CC; font-size: 20px; font-weight: bold; }"));
    texts->addWidget(lblTitle);
    auto* what = new QLabel(QStringLiteral("Program kasir dan back-office toko"), pnlData);
    texts->addWidget(what);
    lblVersion = new QLabel(QStringLiteral("Versi %1").arg(QString::fromLatin1(KvAppVersion)), pnlData);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setStyleSheet(QStringLiteral("QLabel { color: #29475F; }"));
    texts->addWidget(lblVersion);
    texts->addStretch(1);
    row->addLayout(texts, 1);

    tmrFade = new QTimer(this);
    tmrFade->setObjectName(QStringLiteral("tmrFade"));
    // With a step of 5 every 15 ms, alpha goes 250, 245 … 5 and reaches 0 on the 51st tick, so the
    // fade takes about 51 × 15 = 765 ms.
    tmrFade->setInterval(15);
    connect(tmrFade, &QTimer::timeout, this, [this] {
        m_alpha -= 5;
        if (m_alpha > 0) {
            setWindowOpacity(m_alpha / 255.0);
            return;
        }
        tmrFade->stop();
        // Set before accept(), so a later closeEvent passes straight to the base class and FadeOut
        // never restarts the timer.
        m_faded = true;
        accept();
    });
    connect(btnOK, &QPushButton::clicked, this, &TfrmAbout::FadeOut);
    setMinimumWidth(360);
}

void TfrmAbout::FadeOut() {
    // Further clicks or close requests during the fade, or after it, are ignored, so the fade is
    // never restarted or replayed.
    if (!tmrFade->isActive() && !m_faded)
        tmrFade->start();
}

void TfrmAbout::closeButtonClicked() {
    FadeOut();
}

void TfrmAbout::closeEvent(QCloseEvent* event) {
    if (m_faded) {
        TfrmDialog::closeEvent(event);
        return;
    }
    // The window stays open here; the timer's final accept() ends the dialog once it is invisible.
    event->ignore();
    FadeOut();
}

void ShowAbout(QWidget* parent) {
    // exec() blocks until the fade's accept() returns, and the dialog is destroyed when this
    // function ends.
    TfrmAbout dialog(parent);
    dialog.exec();
}
