// Qt's own file, print and preview dialogs speak Indonesian once the program's translator is in.
#include "QtIndonesian.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Gathers the text of every QLabel below the widget; findChildren searches the whole object tree
// by default, so labels nested in sub-widgets count too.
QStringList labelTexts(const QWidget& w) {
    QStringList texts;
    for (const QLabel* l : w.findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

// Same as labelTexts but for push buttons, where the accept and cancel texts live.
QStringList buttonTexts(const QWidget& w) {
    QStringList texts;
    for (const QPushButton* b : w.findChildren<QPushButton*>())
        texts << b->text();
    return texts;
}

class QtIndonesianTest : public ::testing::Test {
protected:
    // The translator goes in before each test, so every dialog a test builds afterwards already
    // takes its texts from it.
    void SetUp() override { InstallQtIndonesian(); }
};

TEST_F(QtIndonesianTest, FileDialog) {
    QFileDialog open(nullptr, QStringLiteral("Buka File Backup"));
    // Qt's own widget dialog, not the platform's, so its QLabel and QPushButton children exist to
    // be inspected.
    open.setOption(QFileDialog::DontUseNativeDialog);
    open.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList labels = labelTexts(open);
    for (const char* text : {"Cari di:", "&Nama file:", "Jenis file:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text)))
            << text << " in " << labels.join(u'|').toStdString();
    const QStringList buttons = buttonTexts(open);
    // The ampersand marks the mnemonic, so the comparison is with "&Buka", not "Buka".
    EXPECT_TRUE(buttons.contains(QStringLiteral("&Buka"))) << buttons.join(u'|').toStdString();
    EXPECT_TRUE(buttons.contains(QStringLiteral("Batal"))) << buttons.join(u'|').toStdString();

    QFileDialog save(nullptr);
    save.setOption(QFileDialog::DontUseNativeDialog);
    // Switching to save mode turns the accept button into "&Simpan".
    save.setAcceptMode(QFileDialog::AcceptSave);
    EXPECT_TRUE(buttonTexts(save).contains(QStringLiteral("&Simpan")))
        << buttonTexts(save).join(u'|').toStdString();
}

TEST_F(QtIndonesianTest, PrintAndPreviewDialogs) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    QPrintDialog print(&printer);
    const QStringList labels = labelTexts(print);
    for (const char* text : {"Salinan:", "Lokasi:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text)))
            << text << " in " << labels.join(u'|').toStdString();
    EXPECT_TRUE(buttonTexts(print).contains(QStringLiteral("&Cetak")))
        << buttonTexts(print).join(u'|').toStdString();

    QPrintPreviewDialog preview(&printer);
    QStringList actions;
    // The preview's toolbar commands are QActions, not buttons, so their texts are gathered
    // separately.
    for (const QAction* a : preview.findChildren<QAction*>())
        actions << a->text();
    for (const char* text : {"Halaman berikutnya", "Perbesar", "Tegak", "Mendatar"})
        EXPECT_TRUE(actions.contains(QString::fromUtf8(text)))
            << text << " in " << actions.join(u'|').toStdString();
}

} // namespace
