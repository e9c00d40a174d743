// The program settings dialog driven as a user would: the company profile and its logo, the
// required fields, and the document-number prefixes in the "Nota" grid.
#include "SettingProgram.h"

#include "KvCompany.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvDatasetModel.h"
#include "KvMessages.h"
#include "KvNumbering.h"
#include "KvPosSettings.h"
#include "ListScreenDriver.h"
#include "PrintQt.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The stored company and numeric texts hold one "key, Sep, value, \r\n" line per field; the checks
// below search for such lines.
const QString Sep = QString(QChar(CompanySeparator));

// Types text into whatever has the focus, as the keyboard does: the first key may open an editor.
void typeText(const QString& text) {
    // The focus widget is looked up again for every character. On a grid, the first key opens an
    // editor and moves focus into it, and the later keys must reach that editor.
    for (const QChar ch : text) {
        QWidget* target = QApplication::focusWidget();
        // ASSERT_NE in this void helper returns from typeText only; the calling test goes on.
        ASSERT_NE(target, nullptr);
        // Only characters in Latin-1 map to a key here; every text typed in these tests is plain
        // ASCII.
        QTest::keyClick(target, ch.toLatin1());
    }
}

class SettingProgramTest : public ShopDbTest {
protected:
    // Empties the setting and tempnomor tables and refills numbering, so each test starts with no
    // stored profile and the default prefixes. The prefix tests read JL, BL and MT as the starting
    // prefixes of rows 1, 2 and 4.
    void SetUp() override {
        ShopDbTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        db()->Execute(QStringLiteral("delete from `setting`"));
        db()->Execute(QStringLiteral("delete from tempnomor"));
        InitNumbering(db());
        CompanyProfile() = TCompanyProfile();
        ClearUser();
        CurrentUser().iduser = 1;
        // Only haStatus on the dialog's menu: the last test shows that haStatus alone decides
        // whether the dialog opens.
        CurrentUser().hak[TfrmSettingProgram::MenuId] = haStatus;
    }

    // Resets the global profile and user, so tests after this suite do not see them.
    void TearDown() override {
        CompanyProfile() = TCompanyProfile();
        ClearUser();
    }

    // Opens the dialog through its show routine and runs steps while it is shown.
    static void withDialog(const std::function<void(TfrmSettingProgram*)>& steps) {
        // whenModalShows is armed before RunCommand opens the dialog. shown then catches a run in
        // which the dialog never appeared, for instance when the rights check refuses it.
        bool shown = false;
        whenModalShows<TfrmSettingProgram>([&shown, &steps](TfrmSettingProgram* dlg) {
            shown = true;
            steps(dlg);
        });
        RunCommand(ShowSettingProgram);
        EXPECT_TRUE(shown);
    }

    // Stores a profile the way an earlier OK did, then forgets it, so that the dialog must read it.
    static void storeProfile(const QString& nama, const QString& alamat, const QByteArray& logo = {}) {
        // Goes through SaveCompanyProfile, so the stored text has the same form the dialog's own
        // OK writes.
        CompanyProfile().Company[cpNama] = nama;
        CompanyProfile().Company[cpAlamat] = alamat;
        CompanyProfile().Logo = logo;
        SaveCompanyProfile(db());
        // Resetting the in-memory profile forces the dialog to load everything it shows from the
        // database.
        CompanyProfile() = TCompanyProfile();
    }

    // A JPEG of one colour in the test's folder.
    QString jpegFile(const QString& name, const QColor& colour, const QSize& size = QSize(64, 48)) {
        // A single colour survives JPEG well enough for looksLike to recognise it. A failed save
        // is reported, but the path is still returned.
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = m_dir.filePath(name);
        EXPECT_TRUE(picture.save(path, "JPG"));
        return path;
    }

    QString fileWith(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        // out closes when it goes out of scope, so the bytes are on disk before the dialog reads
        // the file.
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    static QByteArray fileBytes(const QString& path) {
        QFile in(path);
        EXPECT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
        return in.readAll();
    }

    // Reads one named row of the setting table as raw bytes. The tests use the rows company,
    // numeric and logo.
    static QByteArray stored(const char* name) {
        return db()
            ->OpenScalar(
                QStringLiteral("select nilai from `setting` where nama='%1'").arg(QLatin1String(name)),
                ftBlob)
            .toByteArray();
    }

    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }

    static QString prefixOf(int idnomor) {
        return scalar(QStringLiteral("select prefix from tempnomor where idnomor=%1").arg(idnomor));
    }

    // JPEG blurs colours a little; the centre of a one-colour picture stays close.
    static bool looksLike(const QImage& picture, const QColor& colour) {
        // A null picture never looks like a colour, so a cleared logo fails this check.
        if (picture.isNull())
            return false;
        // Only the centre pixel is compared, with under 16 of difference allowed per channel. A
        // red saved as JPEG may come back as (254, 0, 1), which passes.
        const QColor c = picture.pixelColor(picture.width() / 2, picture.height() / 2);
        return std::abs(c.red() - colour.red()) < 16 && std::abs(c.green() - colour.green()) < 16 &&
               std::abs(c.blue() - colour.blue()) < 16;
    }

    // Checks the label's pixmap, which is what the user sees, not the image the dialog returns
    // from logo().
    static bool showsPicture(const TfrmSettingProgram* dlg) { return !dlg->imgLogo->pixmap().isNull(); }

    static QWidget* focused() { return QApplication::focusWidget(); }

    // Each test gets a fresh temporary folder for its picture files, removed with the fixture.
    QTemporaryDir m_dir;
    // One recorder per test: it catches every message from SetUp to the end, across all dialog
    // runs.
    TMessageRecorder messages;
};

TEST_F(SettingProgramTest, TheProfileIsStoredAsTypedAndShownAgain) {
    // The head of the company and the receipt number are not shown, and stay as they are.
    CompanyProfile().Company[cpPimpinan] = QStringLiteral("Pak Budi");
    CompanyProfile().Numeric[snNoNota] = 7;
    SaveCompanyProfile(db());
    // Reset so the dialog has to read the stored values.
    CompanyProfile() = TCompanyProfile();

    withDialog([](TfrmSettingProgram* dlg) {
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Setting Program"));
        EXPECT_EQ(dlg->pgcSetting->currentWidget(), dlg->tsPerusahaan);
        EXPECT_EQ(dlg->pgcSetting->tabText(0), QStringLiteral("Perusahaan"));
        EXPECT_EQ(dlg->pgcSetting->tabText(1), QStringLiteral("Nota"));
        EXPECT_EQ(dlg->lblLogo->text(), QStringLiteral("Klik disini \nuntuk mengganti logo"));
        EXPECT_EQ(dlg->btnHapusFoto->text(), QStringLiteral("Hapus logo"));
        EXPECT_FALSE(showsPicture(dlg));
        // Focus must start on the company name.
        EXPECT_EQ(focused(), dlg->edtNamaKantor);

        // The apostrophe checks that the name is stored and read back without being cut at the
        // quote.
        QTest::keyClicks(dlg->edtNamaKantor, QStringLiteral("Toko O'Brien"));
        // Return moves on to the next field instead of pressing OK.
        QTest::keyClick(dlg->edtNamaKantor, Qt::Key_Return);
        EXPECT_EQ(focused(), dlg->mmoAlamatKantor);
        // Enter, with or without a modifier, never breaks the address into lines.
        QTest::keyClicks(dlg->mmoAlamatKantor, QStringLiteral("Jl. Mawar 1"));
        QTest::keyClick(dlg->mmoAlamatKantor, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClick(dlg->mmoAlamatKantor, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClick(dlg->mmoAlamatKantor, Qt::Key_Return);
        EXPECT_EQ(dlg->mmoAlamatKantor->toPlainText(), QStringLiteral("Jl. Mawar 1"));
        // A plain Return in the address moves on to the telephone field, as on a one-line field.
        EXPECT_EQ(focused(), dlg->edtTelpKantor);
        QTest::keyClicks(dlg->edtTelpKantor, QStringLiteral("0274 1234"));
        QTest::keyClick(dlg->edtTelpKantor, Qt::Key_Return);
        // No Return after the fax number; OK is clicked directly.
        QTest::keyClicks(dlg->edtFaxKantor, QStringLiteral("0274 5678"));
        dlg->btnOK->click();
        // A successful save closes the dialog.
        EXPECT_FALSE(dlg->isVisible());
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    // OK updates the in-memory profile as well as the table.
    EXPECT_EQ(CompanyText(cpNama), QStringLiteral("Toko O'Brien"));
    const QString company = QString::fromUtf8(stored("company"));
    EXPECT_TRUE(company.contains(QStringLiteral("Nama") + Sep + QStringLiteral("Toko O'Brien\r\n")))
        << company.toStdString();
    EXPECT_TRUE(company.contains(QStringLiteral("Pimpinan") + Sep + QStringLiteral("Pak Budi\r\n")));
    // The receipt number 7 stored earlier survives the save.
    EXPECT_TRUE(QString::fromUtf8(stored("numeric")).startsWith(QStringLiteral("NoNota") + Sep + '7'));

    // Cleared again so the second run proves the values come back from the database.
    CompanyProfile() = TCompanyProfile();
    withDialog([](TfrmSettingProgram* dlg) {
        EXPECT_EQ(dlg->edtNamaKantor->text(), QStringLiteral("Toko O'Brien"));
        EXPECT_EQ(dlg->mmoAlamatKantor->toPlainText(), QStringLiteral("Jl. Mawar 1"));
        EXPECT_EQ(dlg->edtTelpKantor->text(), QStringLiteral("0274 1234"));
        EXPECT_EQ(dlg->edtFaxKantor->text(), QStringLiteral("0274 5678"));
        dlg->btnBatal->click();
    });
}

TEST_F(SettingProgramTest, NameAndAddressAreRequired) {
    struct Case {
        const char* what;
        QString nama, alamat, message;
        bool nameMissing;
    };
    // A name or address of blanks counts as empty. The name is checked first, so "neither" reports
    // only the name.
    const Case cases[] = {
        {"no name", QString(), QStringLiteral("Jl. Mawar 1"), QStringLiteral("Nama perusahaan harus diisi"),
         true},
        {"a name of blanks", QStringLiteral("   "), QStringLiteral("Jl. Mawar 1"),
         QStringLiteral("Nama perusahaan harus diisi"), true},
        {"neither", QString(), QString(), QStringLiteral("Nama perusahaan harus diisi"), true},
        {"no address", QStringLiteral("Toko"), QString(), QStringLiteral("Alamat Kantor harus diisi"), false},
        {"an address of blanks", QStringLiteral("Toko"), QStringLiteral(" \t "),
         QStringLiteral("Alamat Kantor harus diisi"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        withDialog([&c](TfrmSettingProgram* dlg) {
            dlg->edtNamaKantor->setText(c.nama);
            dlg->mmoAlamatKantor->setPlainText(c.alamat);
            // The warning brings the field's page to the front.
            dlg->pgcSetting->setCurrentWidget(dlg->tsNota);
            dlg->btnOK->click();
            // A refused OK leaves the dialog open.
            EXPECT_TRUE(dlg->isVisible());
            EXPECT_EQ(dlg->pgcSetting->currentWidget(), dlg->tsPerusahaan);
            EXPECT_EQ(focused(), c.nameMissing ? static_cast<QWidget*>(dlg->edtNamaKantor)
                                               : static_cast<QWidget*>(dlg->mmoAlamatKantor));
            // OK must still be enabled for the user to try again.
            EXPECT_TRUE(dlg->btnOK->isEnabled());
        });
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        // SetUp emptied the table, so a count of 0 proves nothing was written.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from `setting`")), QStringLiteral("0"));
        EXPECT_TRUE(CompanyText(cpNama).isEmpty());
    }
}

TEST_F(SettingProgramTest, ANewLogoReplacesTheOldOneAndHapusLogoStoresNone) {
    const QString red = jpegFile(QStringLiteral("merah.jpg"), Qt::red);
    const QString blue = jpegFile(QStringLiteral("biru.jpeg"), Qt::blue, QSize(80, 60));
    // The red file's bytes become the stored logo before the dialog opens.
    storeProfile(QStringLiteral("Toko"), QStringLiteral("Jl. Mawar 1"), fileBytes(red));

    withDialog([&blue](TfrmSettingProgram* dlg) {
        // logo() is decoded from the stored bytes read when the dialog opens.
        EXPECT_TRUE(looksLike(dlg->logo(), Qt::red));
        EXPECT_TRUE(showsPicture(dlg));
        // The hint label is hidden while a picture is shown.
        EXPECT_FALSE(dlg->lblLogo->isVisible());
        // Presets the file name the next open-file prompt returns, so the click on the picture
        // chooses blue without any real prompt.
        SetNextOpenFileName(blue);
        QTest::mouseClick(dlg->imgLogo, Qt::LeftButton);
        EXPECT_TRUE(looksLike(dlg->logo(), Qt::blue));
        dlg->btnOK->click();
        EXPECT_FALSE(dlg->isVisible());
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    // The chosen file itself, not a re-compressed copy and nothing of the old logo.
    EXPECT_EQ(stored("logo"), fileBytes(blue));
    EXPECT_EQ(CompanyProfile().Logo, fileBytes(blue));

    CompanyProfile() = TCompanyProfile();
    withDialog([](TfrmSettingProgram* dlg) {
        EXPECT_TRUE(looksLike(dlg->logo(), Qt::blue));
        // 80x60 is the blue file's own size, so the stored logo was not scaled.
        EXPECT_EQ(dlg->logo().size(), QSize(80, 60));
        // Hapus logo clears the picture and shows the hint again.
        dlg->btnHapusFoto->click();
        EXPECT_TRUE(dlg->logo().isNull());
        EXPECT_FALSE(showsPicture(dlg));
        EXPECT_TRUE(dlg->lblLogo->isVisible());
        // The hint chooses a picture too; cancelling the choice changes nothing.
        SetNextOpenFileName(QString());
        QTest::mouseClick(dlg->lblLogo, Qt::LeftButton);
        EXPECT_TRUE(dlg->logo().isNull());
        dlg->btnOK->click();
        EXPECT_FALSE(dlg->isVisible());
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    // After Hapus logo the logo row still exists, with an empty value. Without a row this query
    // would give no value rather than "0".
    EXPECT_EQ(scalar(QStringLiteral("select length(nilai) from `setting` where nama='logo'")),
              QStringLiteral("0"));
    EXPECT_TRUE(CompanyProfile().Logo.isEmpty());
    // A third run shows that the empty logo is read back as no picture.
    withDialog([](TfrmSettingProgram* dlg) {
        EXPECT_TRUE(dlg->logo().isNull());
        EXPECT_FALSE(showsPicture(dlg));
    });
}

TEST_F(SettingProgramTest, AFileThatIsNoJpegImageKeepsTheOldLogo) {
    const QString red = jpegFile(QStringLiteral("merah.jpg"), Qt::red);
    storeProfile(QStringLiteral("Toko"), QStringLiteral("Jl. Mawar 1"), fileBytes(red));
    // PNG bytes under a .jpg name, so the name alone must not make a file acceptable.
    QImage png(QSize(20, 20), QImage::Format_RGB32);
    png.fill(Qt::green);
    const QString pngAsJpeg = m_dir.filePath(QStringLiteral("hijau.jpg"));
    ASSERT_TRUE(png.save(pngAsJpeg, "PNG"));
    // Only the first 40 bytes of a valid JPEG: the file starts like one but is cut short.
    QByteArray cut = fileBytes(jpegFile(QStringLiteral("utuh.jpg"), Qt::blue));
    cut.truncate(40);

    const struct {
        const char* what;
        QString file;
    } cases[] = {
        {"text", fileWith(QStringLiteral("teks.jpg"), "ini bukan gambar\r\n")},
        {"empty", fileWith(QStringLiteral("kosong.jpg"), QByteArray())},
        {"PNG under a JPEG name", pngAsJpeg},
        {"cut short", fileWith(QStringLiteral("potong.jpg"), cut)},
        {"missing", m_dir.filePath(QStringLiteral("tidakada.jpg"))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        withDialog([&c](TfrmSettingProgram* dlg) {
            SetNextOpenFileName(c.file);
            QTest::mouseClick(dlg->imgLogo, Qt::LeftButton);
            // After a refused file, the old red logo is still the one the dialog holds and shows.
            EXPECT_TRUE(looksLike(dlg->logo(), Qt::red));
            EXPECT_TRUE(showsPicture(dlg));
            // A refused file does not block OK: the dialog saves and closes.
            dlg->btnOK->click();
            EXPECT_FALSE(dlg->isVisible());
        });
        // One message per case, starting with "File ". The stored logo must still be the red file,
        // byte for byte.
        ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(messages.last().startsWith(QStringLiteral("File "))) << messages.last().toStdString();
        EXPECT_EQ(stored("logo"), fileBytes(red));
    }
}

// A photo larger than the logo's column holds is made smaller, not refused.
TEST_F(SettingProgramTest, ALargePictureIsStoredSmallEnough) {
    storeProfile(QStringLiteral("Toko Lama"), QStringLiteral("Jl. Mawar 1"));
    // Loaded back so the in-memory profile matches the stored one before the dialog opens.
    LoadCompanyProfile(db());
    // Noise does not compress.
    QImage noise(QSize(1200, 900), QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, QRandomGenerator::global()->generate() | 0xff000000u);
    const QString big = m_dir.filePath(QStringLiteral("besar.jpg"));
    // Quality 100 on noise; the check below ensures the file really is larger than 65535 bytes, so
    // the test does exercise shrinking.
    ASSERT_TRUE(noise.save(big, "JPG", 100));
    ASSERT_GT(QFile(big).size(), 65535);

    withDialog([&big](TfrmSettingProgram* dlg) {
        SetNextOpenFileName(big);
        QTest::mouseClick(dlg->imgLogo, Qt::LeftButton);
        dlg->btnOK->click();
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    const QByteArray logo = stored("logo");
    // The stored logo must fit in 65535 bytes.
    EXPECT_LE(logo.size(), 65535);
    QImage shown;
    ASSERT_TRUE(shown.loadFromData(logo, "JPEG"));
    // The longest side ends at 600 or less.
    EXPECT_LE(std::max(shown.width(), shown.height()), 600);
    // The source is 1200x900, or 4:3. At 600x450, for example, 600*3 = 1800 = 450*4.
    EXPECT_EQ(shown.width() * 3, shown.height() * 4); // the picture keeps its shape
}

TEST_F(SettingProgramTest, AFailedSaveLeavesTheDialogOpenAndTheProfileAsStored) {
    storeProfile(QStringLiteral("Toko Lama"), QStringLiteral("Jl. Mawar 1"));
    LoadCompanyProfile(db());
    const QString red = jpegFile(QStringLiteral("merah.jpg"), Qt::red);

    withDialog([&red](TfrmSettingProgram* dlg) {
        dlg->edtNamaKantor->setText(QStringLiteral("Toko Baru"));
        SetNextOpenFileName(red);
        QTest::mouseClick(dlg->imgLogo, Qt::LeftButton);
        // The table goes away under the dialog (another workstation, a damaged database).
        db()->Execute(QStringLiteral("rename table `setting` to setting_hilang"));
        // The save fails because the setting table is gone.
        dlg->btnOK->click();
        // The table is renamed back inside the callback, so the checks after the dialog can read
        // it.
        db()->Execute(QStringLiteral("rename table setting_hilang to `setting`"));
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_TRUE(dlg->btnOK->isEnabled());
        // No override cursor may be left behind after the failure.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // What the user typed stays in the dialog for another try.
        EXPECT_EQ(dlg->edtNamaKantor->text(), QStringLiteral("Toko Baru"));
    });
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Terjadi kesalahan")))
        << messages.last().toStdString();
    // Neither the new name nor the red logo reach memory or the table after the failed save.
    EXPECT_EQ(CompanyText(cpNama), QStringLiteral("Toko Lama"));
    EXPECT_TRUE(CompanyProfile().Logo.isEmpty());
    EXPECT_TRUE(QString::fromUtf8(stored("company")).contains(QStringLiteral("Toko Lama")));
    EXPECT_TRUE(stored("logo").isEmpty());
}

TEST_F(SettingProgramTest, TheTillsScaleLabelsAndCashDrawerAreStoredAndShownAgain) {
    withDialog([](TfrmSettingProgram* dlg) {
        EXPECT_EQ(dlg->pgcSetting->tabText(2), QStringLiteral("POS"));
        // Nothing stored yet: the usual layout of a label scale and no drawer.
        EXPECT_TRUE(dlg->chkLabelTimbangan->isChecked());
        EXPECT_EQ(dlg->edtAwalanDari->text(), QStringLiteral("20"));
        EXPECT_EQ(dlg->edtAwalanSampai->text(), QStringLiteral("29"));
        EXPECT_EQ(dlg->spnDigitKode->value(), 5);
        EXPECT_EQ(dlg->spnDigitNilai->value(), 5);
        EXPECT_EQ(dlg->cbbNilaiLabel->currentText(), QStringLiteral("Berat (gram)"));
        EXPECT_TRUE(dlg->edtPrinterLaci->text().isEmpty());
        // Default drawer code when nothing is stored.
        EXPECT_EQ(dlg->edtKodeLaci->text(), QStringLiteral("27 112 0 25 250"));

        dlg->edtNamaKantor->setText(QStringLiteral("Toko"));
        dlg->mmoAlamatKantor->setPlainText(QStringLiteral("Jl. Mawar 1"));
        dlg->pgcSetting->setCurrentWidget(dlg->tsPOS);
        dlg->edtAwalanDari->setText(QStringLiteral("23"));
        dlg->edtAwalanSampai->setText(QStringLiteral("24"));
        dlg->spnDigitKode->setValue(4);
        // Index 1 is "Harga", a price label, so scale.weight is stored as false.
        dlg->cbbNilaiLabel->setCurrentIndex(1);
        // The spaces around the queue name are trimmed before storing.
        dlg->edtPrinterLaci->setText(QStringLiteral(" EpsonTM "));
        dlg->edtKodeLaci->setText(QStringLiteral("27 112 1 50 250"));
        dlg->btnOK->click();
        EXPECT_FALSE(dlg->isVisible());
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
    const TPosSettings read = LoadPosSettings(db());
    EXPECT_EQ(read.scale.prefixFrom, QStringLiteral("23"));
    EXPECT_EQ(read.scale.prefixTo, QStringLiteral("24"));
    EXPECT_EQ(read.scale.codeDigits, 4);
    EXPECT_FALSE(read.scale.weight);
    EXPECT_EQ(read.drawer.printer, QStringLiteral("EpsonTM"));
    // Each typed decimal number becomes one byte: 27 gives 0x1b, 50 gives 0x32 and 250 gives 0xfa.
    EXPECT_EQ(read.drawer.kick, QByteArray("\x1b\x70\x01\x32\xfa", 5));

    withDialog([](TfrmSettingProgram* dlg) {
        EXPECT_EQ(dlg->edtAwalanDari->text(), QStringLiteral("23"));
        EXPECT_EQ(dlg->cbbNilaiLabel->currentText(), QStringLiteral("Harga"));
        EXPECT_EQ(dlg->edtPrinterLaci->text(), QStringLiteral("EpsonTM"));
        EXPECT_EQ(dlg->edtKodeLaci->text(), QStringLiteral("27 112 1 50 250"));
        dlg->btnBatal->click();
    });
}

TEST_F(SettingProgramTest, UnusableTillSettingsAreRefusedAndNothingIsStored) {
    struct Case {
        const char* what;
        // Captureless lambdas convert to plain function pointers, so each case can carry its own
        // edit.
        void (*type)(TfrmSettingProgram*);
        const char* focus;
        QString message;
    };
    // The digit check counts prefix, code digits and value digits. The default prefix "20" has 2
    // digits, so 2 + 6 + 5 = 13 goes over 12. A prefix of "2" against "29" fails on length before
    // any digit count.
    const Case cases[] = {
        {"kick byte above 255",
         [](TfrmSettingProgram* d) { d->edtKodeLaci->setText(QStringLiteral("27 112 300")); }, "edtKodeLaci",
         QStringLiteral("Kode pembuka laci harus berupa angka 0 sampai 255, dipisah spasi")},
        {"no kick bytes", [](TfrmSettingProgram* d) { d->edtKodeLaci->clear(); }, "edtKodeLaci",
         QStringLiteral("Kode pembuka laci harus berupa angka 0 sampai 255, dipisah spasi")},
        {"prefixes of different length",
         [](TfrmSettingProgram* d) { d->edtAwalanDari->setText(QStringLiteral("2")); }, "edtAwalanDari",
         QStringLiteral("Awalan label timbangan harus 1 sampai 3 angka, sama panjang")},
        {"too many digits",
         [](TfrmSettingProgram* d) {
             d->spnDigitKode->setValue(6);
             d->spnDigitNilai->setValue(5);
         },
         "edtAwalanDari",
         QStringLiteral("Awalan, digit kode barang dan digit nilai label timbangan melebihi 12 digit")},
        {"blank inside the queue name",
         [](TfrmSettingProgram* d) { d->edtPrinterLaci->setText(QStringLiteral("Laci Kasir")); },
         "edtPrinterLaci", QStringLiteral("Nama printer laci tidak boleh berisi spasi, \"/\" atau \"#\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        withDialog([&c](TfrmSettingProgram* dlg) {
            dlg->edtNamaKantor->setText(QStringLiteral("Toko"));
            dlg->mmoAlamatKantor->setPlainText(QStringLiteral("Jl. Mawar 1"));
            c.type(dlg);
            dlg->btnOK->click();
            EXPECT_TRUE(dlg->isVisible());
            // A refusal brings the POS page to the front and focuses the field named in the case.
            EXPECT_EQ(dlg->pgcSetting->currentWidget(), dlg->tsPOS);
            ASSERT_NE(focused(), nullptr);
            EXPECT_EQ(focused()->objectName(), QLatin1String(c.focus));
            dlg->btnBatal->click();
        });
        EXPECT_EQ(messages.texts(), QStringList{c.message});
        // A refused OK writes none of the settings, including the company fields that were valid.
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from `setting`")), QStringLiteral("0"));
    }
}

TEST_F(SettingProgramTest, MissingNumberingRowsExistBeforeTheGridShows) {
    // Rows 4 and 11 are deleted and row 1 is edited, so opening the grid must recreate the missing
    // rows and leave row 1 as it is.
    db()->Execute(QStringLiteral("delete from tempnomor where idnomor in (4, 11)"));
    db()->Execute(QStringLiteral("update tempnomor set noakhir=41, prefix='JX' where idnomor=1"));

    withDialog([](TfrmSettingProgram* dlg) {
        dlg->pgcSetting->setCurrentWidget(dlg->tsNota);
        QTableView* grid = dlg->dbgNota;
        QHeaderView* header = grid->horizontalHeader();
        QStringList titles;
        // Titles are read in on-screen order: logicalIndex maps each visual position to its model
        // column, and hidden columns are skipped.
        for (int v = 0; v < header->count(); ++v)
            if (!header->isSectionHidden(header->logicalIndex(v)))
                titles << dlg->dsNota->headerData(header->logicalIndex(v), Qt::Horizontal).toString();
        EXPECT_EQ(titles, (QStringList{QStringLiteral("Nama Nota"), QStringLiteral("Nomor Nota"),
                                       QStringLiteral("Awalan Nota")}));

        TKvDataset* q = dlg->qryNota;
        const int tabel = q->fieldIndex(QStringLiteral("tabel"));
        const int noakhir = q->fieldIndex(QStringLiteral("noakhir"));
        const int prefix = q->fieldIndex(QStringLiteral("prefix"));
        // 14 rows, so the deleted rows were recreated.
        EXPECT_EQ(dlg->dsNota->rowCount(), 14);
        // locate moves the dataset's current record, and recNo then gives that record's model row.
        // Returns an empty list when the id is missing, so the comparison fails visibly.
        const auto row = [&](int idnomor) {
            QStringList texts;
            if (!q->locate(QStringLiteral("idnomor"), idnomor))
                return texts;
            for (int col : {tabel, noakhir, prefix})
                texts << dlg->dsNota->data(dlg->dsNota->index(q->recNo(), col)).toString();
            return texts;
        };
        // Recreated rows start at number 0 with their default prefix; row 1 keeps 41 and JX.
        EXPECT_EQ(row(4), (QStringList{QStringLiteral("Mutasi"), QStringLiteral("0"), QStringLiteral("MT")}));
        EXPECT_EQ(row(11), (QStringList{QStringLiteral("Barang"), QStringLiteral("0"), QStringLiteral("B")}));
        EXPECT_EQ(row(1), (QStringList{QStringLiteral("Jual"), QStringLiteral("41"), QStringLiteral("JX")}));
        // Only the prefix can be edited.
        for (int col = 0; col < dlg->dsNota->columnCount(); ++col)
            EXPECT_EQ(bool(dlg->dsNota->flags(dlg->dsNota->index(0, col)) & Qt::ItemIsEditable),
                      col == prefix)
                << col;
    });
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();
}

TEST_F(SettingProgramTest, APrefixIsWrittenWhenItsRowIsLeftAndADuplicateIsRefused) {
    storeProfile(QStringLiteral("Toko"), QStringLiteral("Jl. Mawar 1"));
    withDialog([this](TfrmSettingProgram* dlg) {
        dlg->pgcSetting->setCurrentWidget(dlg->tsNota);
        QTableView* grid = dlg->dbgNota;
        const int prefix = dlg->qryNota->fieldIndex(QStringLiteral("prefix"));
        grid->setFocus();
        // The editor is looked up by name on every call, since the grid creates a new one for each
        // edit.
        const auto editor = [grid] { return grid->findChild<QLineEdit*>(QStringLiteral("edtPrefix")); };

        // Enter opens the cell; at most five characters go in.
        grid->setCurrentIndex(dlg->dsNota->index(0, prefix));
        // Return on the prefix cell opens the editor; waitUntil allows for it appearing after the
        // event loop runs.
        QTest::keyClick(grid, Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return editor() && editor()->isVisible(); }));
        // Selects JL so the typing replaces it.
        editor()->selectAll();
        QTest::keyClicks(editor(), QStringLiteral("ABCDEFG"));
        // Of the seven letters typed, only five go in.
        EXPECT_EQ(editor()->text(), QStringLiteral("ABCDE"));
        // Nothing is written while the row is still being edited.
        EXPECT_EQ(prefixOf(1), QStringLiteral("JL"));
        // Moving down leaves row 1, which writes ABCDE to row 1 and makes row 1 of the grid
        // current.
        QTest::keyClick(editor(), Qt::Key_Down);
        EXPECT_EQ(prefixOf(1), QStringLiteral("ABCDE"));
        EXPECT_EQ(grid->currentIndex().row(), 1);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.last().toStdString();

        // Typing on a cell starts editing it; the same prefix twice is refused by the server.
        typeText(QStringLiteral("ABCDE"));
        // Typing on row 1's prefix cell opened an editor holding only the typed text.
        ASSERT_TRUE(editor());
        EXPECT_EQ(editor()->text(), QStringLiteral("ABCDE"));
        // Return commits the text to the model. Down then tries to leave the row, which writes
        // ABCDE a second time; the server refuses the duplicate.
        QTest::keyClick(editor(), Qt::Key_Return);
        QTest::keyClick(grid, Qt::Key_Down);
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Terjadi duplikasi data\r\nPesan : ")))
            << messages.last().toStdString();
        // Row 2 keeps BL, and the grid stays on that row.
        EXPECT_EQ(prefixOf(2), QStringLiteral("BL"));
        EXPECT_TRUE(waitUntil([&] { return grid->currentIndex().row() == 1; }));
        // Esc drops the refused prefix and leaves the dialog open.
        QTest::keyClick(grid, Qt::Key_Escape);
        // Esc here reverts the row instead of closing the dialog.
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->dsNota->data(dlg->dsNota->index(1, prefix)).toString(), QStringLiteral("BL"));

        // OK writes a prefix still being typed.
        grid->setCurrentIndex(dlg->dsNota->index(2, prefix));
        // SO is typed into row 3 and OK is clicked before the row is left; OK must still write it.
        typeText(QStringLiteral("SO"));
        dlg->btnOK->click();
        EXPECT_FALSE(dlg->isVisible());
    });
    // Over the whole run, the duplicate is the only message.
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(prefixOf(3), QStringLiteral("SO"));
    EXPECT_EQ(prefixOf(2), QStringLiteral("BL"));

    // Cancel forgets a prefix that was not written yet.
    withDialog([](TfrmSettingProgram* dlg) {
        // The same steps on row 4, then Cancel instead of OK.
        dlg->pgcSetting->setCurrentWidget(dlg->tsNota);
        const int prefix = dlg->qryNota->fieldIndex(QStringLiteral("prefix"));
        dlg->dbgNota->setFocus();
        dlg->dbgNota->setCurrentIndex(dlg->dsNota->index(3, prefix));
        typeText(QStringLiteral("ZZ"));
        dlg->btnBatal->click();
    });
    // Row 4 keeps its default MT.
    EXPECT_EQ(prefixOf(4), QStringLiteral("MT"));
}

TEST_F(SettingProgramTest, OnlyAUserWithTheViewRightOpensIt) {
    // Every right except haStatus.
    CurrentUser().hak[TfrmSettingProgram::MenuId] = haTambah | haUbah | haHapus | haCetak;
    // Should the dialog open anyway, it must not hang the test.
    QTimer::singleShot(0, [] {
        // Rejecting the dialog lets RunCommand return, so the failure is reported instead of the
        // test waiting forever.
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ADD_FAILURE() << "the dialog opened";
            dlg->reject();
        }
    });
    RunCommand(ShowSettingProgram);
    // The refusal is the only message, and the dialog never showed.
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Anda tidak diperkenankan mengakses menu ini")});
}

} // namespace
