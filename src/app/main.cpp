// Lumbara POS: the program. Everything but the start lives in the libraries.
#include "Backup.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvNumberText.h"
#include "MenuUtama.h"
#include "QtIndonesian.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <memory>

namespace {

// A backup file given to the program (opened from the desktop) is only unpacked beside itself:
// no window, no database. The outcome goes to the terminal, and the exit status tells a caller.
int unpack(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Lumbara POS"));
    const QString file = QString::fromLocal8Bit(argv[1]);
    try {
        const QString dump = UnpackBackup(file);
        std::fprintf(stdout, "%s\n", qPrintable(QStringLiteral("Dump SQL dibongkar ke %1").arg(dump)));
        return 0;
    } catch (const EKvError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QFileInfo(QString::fromLocal8Bit(argv[1]))
                            .suffix()
                            .compare(QStringLiteral("xwb"), Qt::CaseInsensitive) == 0)
        return unpack(argc, argv);

    TKvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumbara POS"));

    InstallMessageBoxes();
    InstallQtIndonesian();
    // Indonesian numbers and dates until the stored setting, read with the company profile,
    // says otherwise.
    ApplyNumberLocale(false);
    auto mainForm = std::make_unique<TfrmMenuUtama>();
    TKvDB db;
    mainForm->show();
    const int result = app.exec();
    // The screens go before the connection they use.
    mainForm.reset();
    return result;
}
