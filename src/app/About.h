#pragma once

#include "DialogForm.h"

class QLabel;
class QTimer;

// "Tentang Program": the program's name, icon and version. Fades out when closed.
class TfrmAbout : public TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    QLabel* imgIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QTimer* tmrFade = nullptr; // lowers the opacity by 5 of 255 every 15 ms, then closes

    // Starts the fade; the dialog closes when it is invisible.
    void FadeOut();

protected:
    void closeButtonClicked() override;
    void closeEvent(QCloseEvent* event) override;

private:
    int m_alpha = 255;
    bool m_faded = false;
};

void ShowAbout(QWidget* parent = nullptr);
