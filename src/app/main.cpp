// Lumbara POS: the program. Everything but the start lives in the libraries.
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvNumberText.h"
#include "MenuUtama.h"

#include <QFileInfo>
#include <memory>

int main(int argc, char** argv) {
    TKvApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumbara POS"));

    // A backup file given to the program (opened from the desktop) is only unpacked.
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (QFileInfo(argument).suffix().compare(QStringLiteral("xwb"), Qt::CaseInsensitive) == 0) {
        // The backup unpacker arrives with the backup routines; until then there is nothing to do.
        return 0;
    }

    InstallMessageBoxes();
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
