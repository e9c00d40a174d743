// Damaged files the program meets on disk: report and receipt templates, worksheets given to the
// import, backup files given to verify, restore and unpack, the connection settings and the
// till's parked sales. Each gets one Indonesian message; nothing is changed and the program goes on.
#include "../backup/BackupFixture.h"
#include "../pos/PosFixture.h"
#include "DataSupplier.h"
#include "DumpReader.h"
#include "GzipStream.h"
#include "ImportDocument.h"
#include "ImportExcel.h"
#include "KvComponents.h"
#include "KvIniFile.h"
#include "KvMessages.h"
#include "KvReportPreview.h"
#include "KvReports.h"
#include "ListScreenDriver.h"
#include "MenuUtama.h"
#include "PendingStore.h"
#include "PenjualanPOS.h"
#include "PenjualanPOSPending.h"
#include "SettingDB.h"
#include "TarArchive.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtEndian>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <sqlite3.h>
#include <unistd.h>
#include <zlib.h>

// Googletest finds this printer by argument-dependent lookup on QString, so failed expectations
// show QString values as quoted text instead of raw bytes. It is wrapped in Qt's namespace macros
// so that lookup still works when Qt is built inside a namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The same bytes every run, none of them zero: a zero would already tell most readers that
// the file is no text.
QByteArray randomBytes(qsizetype n) {
    // A fixed seed makes every run produce the same sequence, so a failing case can be repeated
    // byte for byte.
    std::mt19937 gen(20240131);
    // The bytes are left uninitialised because the loop below overwrites each of them.
    QByteArray bytes(n, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(gen() % 255 + 1);
    return bytes;
}

// Compresses data in memory. The writer hands each piece of output to the callback, which appends
// it to gz.
QByteArray gzipOf(const QByteArray& data) {
    QByteArray gz;
    TGzipWriter writer([&gz](const char* d, qint64 n) { gz.append(d, n); });
    writer.write(data.constData(), data.size());
    // finish() is called before gz is returned, so the stream's closing part is part of the
    // result.
    writer.finish();
    return gz;
}

// A zip archive of uncompressed entries, as small as the format allows.
QByteArray storedZip(const QList<QPair<QByteArray, QByteArray>>& entries) {
    // Zip fields are little-endian. These helpers append a 16-bit or a 32-bit value in that byte
    // order.
    const auto u16 = [](QByteArray& out, quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    const auto u32 = [](QByteArray& out, quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    QByteArray zip, central;
    for (const auto& [name, data] : entries) {
        // The CRC is zlib's crc32 started from 0 over the stored bytes. Entries are stored
        // uncompressed, so both size fields below are data.size().
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // Writes the fields that the local header and the central directory entry share:
        // signature, version needed, flags, method, time, date, CRC, two sizes, name length and
        // extra length. Only the central entry has the extra "version made by" field after its
        // signature. A local header comes to 30 bytes and a central entry to 46 bytes, names
        // excluded.
        const auto header = [&](QByteArray& out, bool inCentral) {
            u32(out, inCentral ? 0x02014b50 : 0x04034b50);
            if (inCentral)
                u16(out, 20);
            for (quint16 v : {quint16(20), quint16(0), quint16(0), quint16(0), quint16(0x21)})
                u16(out, v); // version, flags, stored, time, date (1 January 1980)
            u32(out, crc);
            u32(out, quint32(data.size()));
            u32(out, quint32(data.size()));
            u16(out, quint16(name.size()));
            u16(out, 0);
        };
        // The offset is taken before this entry's local header is appended, so the central entry
        // points at that header.
        const quint32 offset = quint32(zip.size());
        header(zip, false);
        zip += name + data;
        header(central, true);
        // These fields are written after the shared header and the 32-bit external attributes, so
        // the central entry keeps the order the format defines.
        for (quint16 v : {quint16(0), quint16(0), quint16(0)})
            u16(central, v); // comment, disk, internal attributes
        u32(central, 0);
        u32(central, offset);
        central += name;
    }
    // The central directory follows the last entry's data. The end record after it gives the entry
    // counts, the directory's size and this offset. For one entry named "a" holding "b", centralAt
    // is 30 + 1 + 1 = 32, the directory is 46 + 1 = 47 bytes, and the 22-byte end record makes the
    // archive 101 bytes.
    const quint32 centralAt = quint32(zip.size());
    zip += central;
    u32(zip, 0x06054b50);
    u16(zip, 0);
    u16(zip, 0);
    u16(zip, quint16(entries.size()));
    u16(zip, quint16(entries.size()));
    u32(zip, quint32(central.size()));
    u32(zip, centralAt);
    u16(zip, 0);
    return zip;
}

// A workbook whose first sheet's <sheetData> holds rows.
QByteArray workbook(const QByteArray& rows) {
    // Three parts are written. The workbook lists one sheet whose relationship id rId1 resolves,
    // through the relationships part, to worksheets/sheet1.xml. rows goes unchecked into that
    // sheet's sheetData, so callers can put malformed rows there.
    return storedZip(
        {{"xl/workbook.xml",
          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<sheets><sheet name=\"Supplier\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
          "<Relationship Id=\"rId1\" "
          "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
          "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {"xl/worksheets/sheet1.xml",
          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>" +
              rows + "</sheetData></worksheet>"}});
}

// Builds an inline-string cell. An empty ref leaves out the r attribute, so the cell has no
// address. For example, inlineText("B4", "CV Sembilan") gives <c r="B4" t="inlineStr"><is><t>CV
// Sembilan</t></is></c>.
QByteArray inlineText(const QByteArray& ref, const QByteArray& text) {
    return "<c" + (ref.isEmpty() ? QByteArray() : " r=\"" + ref + "\"") + " t=\"inlineStr\"><is><t>" + text +
           "</t></is></c>";
}

QString dataFile(const char* name) {
    // The directory macro is a string literal joined to "/" at compile time.
    return QStringLiteral(LUMBARA_IMPORT_DATA_DIR "/") + QString::fromLatin1(name);
}

// --- report and receipt templates ---------------------------------------------------------------

class DamagedTemplateTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        // Stops the test in SetUp when the temporary directory could not be made, since every case
        // writes its template there.
        ASSERT_TRUE(dir.isValid());
    }
    // A read-only dataset built from a literal union query, so its two rows do not depend on the
    // shop's tables. The B002 row is what the mended template must show.
    std::unique_ptr<TKvDataset> goods() const {
        auto ds = std::make_unique<TKvDataset>(db());
        ds->setReadOnly(true);
        ds->setSQL(
            QStringLiteral("select 'B001' kode, 'Sabun Mandi' nama union all select 'B002', 'Teh Melati'"));
        return ds;
    }
    QTemporaryDir dir;
    TMessageRecorder messages;
};

// As a receipt is previewed (modal), as a list previews in its own panel, and as the till prints
// without a dialog. A template that is missing or empty previews an empty page, as a new one
// does; printing it would give the customer a blank slip, so it is refused.
TEST_F(DamagedTemplateTest, EachRunTellsWhatIsWrongWithTheFileAndTheNextGoodOneWorks) {
    // One template path serves every case. It is removed and remade on each pass.
    const QString file = dir.filePath(QStringLiteral("NotaPenjualan.fr3"));
    // The prefix ends in a newline, so the detail of what is wrong follows on its own line.
    const QString unreadable = QStringLiteral("Template laporan tidak bisa dibaca: ") + file + u'\n';
    struct Case {
        const char* what;
        std::function<void()> make;
        // print holds the message expected when printing. It is never empty, because even a
        // missing or empty template is refused there.
        QString preview; // empty: an empty page and no message
        QString print;
    };
    // The bytes are captured by value and file by reference. file outlives the cases array, which
    // is used only inside this test.
    const auto write = [&file](const QByteArray& bytes) { return [&file, bytes] { WriteAll(file, bytes); }; };
    const Case cases[] = {
        {"a section never closed", write("<p>{{NamaPerusahaan}}</p>\n{{#Nota}}<p>{{kode}}</p>\n"),
         unreadable + QStringLiteral("\"{{#Nota}}\" tanpa \"{{/Nota}}\" penutup pada baris 2"),
         unreadable + QStringLiteral("\"{{#Nota}}\" tanpa \"{{/Nota}}\" penutup pada baris 2")},
        {"a section closed that was never opened", write("<p>\n\n{{kode}}{{/Nota}}</p>"),
         unreadable + QStringLiteral("\"{{/Nota}}\" tanpa \"{{#Nota}}\" pembuka pada baris 3"),
         unreadable + QStringLiteral("\"{{/Nota}}\" tanpa \"{{#Nota}}\" pembuka pada baris 3")},
        {"cut off inside a tag", write("{{#Nota}}<p>{{kode}}</p>{{/Nota}}\n<p>{{Nama"),
         unreadable + QStringLiteral("tanda \"{{\" tanpa \"}}\" penutup pada baris 2"),
         unreadable + QStringLiteral("tanda \"{{\" tanpa \"}}\" penutup pada baris 2")},
        {"zeros where a power cut left the file", write("{{#Nota}}<p>{{kode}}" + QByteArray(300, '\0')),
         unreadable + QStringLiteral("bukan file teks"), unreadable + QStringLiteral("bukan file teks")},
        {"a picture saved under the name", write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)),
         unreadable + QStringLiteral("bukan file teks"), unreadable + QStringLiteral("bukan file teks")},
        {"missing", [] {}, QString(), QStringLiteral("Template laporan tidak ditemukan: ") + file},
        {"empty", write(QByteArray()), QString(), QStringLiteral("Template laporan kosong: ") + file},
    };
    // The panel that embedded previews are drawn into. It is shared by every case, which is why
    // each pass closes its preview.
    QWidget panel;
    panel.resize(500, 400);
    // Printing is tried only as a dialog-less run, so each case runs three times: a modal preview,
    // a preview in the panel, and a print.
    for (const Case& c : cases) {
        for (const NShowReport mode : {srPreview, srPrint}) {
            for (const bool embedded : {false, true}) {
                if (mode == srPrint && embedded)
                    continue;
                SCOPED_TRACE(std::string(c.what) + (mode == srPrint ? ", printed" : ", previewed") +
                             (embedded ? " in its panel" : ""));
                // Removing the file first gives the "missing" case no file, and keeps the template
                // mended in the previous pass from carrying over.
                QFile::remove(file);
                c.make();
                // The bytes before the run, compared after it to show the report wrote nothing to
                // the template.
                const QByteArray before = ReadAll(file);
                auto ds = goods();
                TKvReport report;
                report.FileName = file;
                report.Alias = QStringLiteral("Nota");
                report.Dataset = ds.get();
                if (embedded)
                    report.PreviewIn = &panel;
                report.ShowFor = mode;
                // Cleared so that only this run's messages are counted.
                messages.clear();
                ModalWatch watch;
                RunCommand([&report] { report.Run(); });
                const QString expected = mode == srPrint ? c.print : c.preview;
                // An empty expectation is the missing or empty template while previewing: no
                // message, and a modal preview dialog unless the preview goes into the panel.
                if (expected.isEmpty()) {
                    EXPECT_EQ(messages.texts(), QStringList());
                    EXPECT_EQ(watch.seen, embedded ? QStringList() : QStringList{"TKvPreviewDialog"});
                } else {
                    // Exactly one message, no dialog, and the report does not count as showing.
                    EXPECT_EQ(messages.texts(), QStringList{expected});
                    EXPECT_EQ(watch.seen, QStringList());
                    EXPECT_FALSE(report.IsShowing());
                }
                EXPECT_EQ(ReadAll(file), before); // left for the user to mend
                // Closes whatever preview this pass opened, so the shared panel starts the next
                // pass empty.
                report.ClosePreview();

                // Mended, the same report shows its rows.
                WriteAll(file, "{{#Nota}}<p>{{kode}} {{nama}}</p>{{/Nota}}");
                // The same report object is reused after the failure, so the check also shows the
                // earlier refusal did not stick to it.
                EXPECT_TRUE(report.Render()->plainText().contains(QStringLiteral("B002 Teh Melati")));
            }
        }
    }
}

// --- worksheets given to the import -------------------------------------------------------------

const QString ReadFailed =
    QStringLiteral("Terjadi kesalahan, silakan coba kembali dengan benar\r\nPesan kesalahan : ");

class DamagedWorksheetTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        // The form is destroyed before the base class's TearDown runs.
        form.reset();
        ShopDbTest::TearDown();
    }
    QString file(const QString& name) const { return dir.filePath(name); }
    // Builds the supplier import document, reads its key and creates its work table before the
    // form takes ownership of it. The form is then shown and must become active, so the button
    // clicks below reach a live window.
    void open() {
        std::unique_ptr<TImportDocument> document = NewImportDocument(SupplierImportParams({}));
        document->ReadPrimaryKey();
        document->CreateWorkTable();
        form = std::make_unique<TfrmImportExcel>(std::move(document), [] {});
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // The next file dialog is made to return path, so Browse picks it and Import reads it. A
    // hidden progress bar afterwards shows the read is over, whether it failed or not.
    void read(const QString& path) {
        SetNextOpenFileName(path);
        form->btnBrowse->click();
        form->btnImport->click();
        EXPECT_TRUE(form->pbImport->isHidden());
    }
    // Flattens importtemp into one string of "row|id-or-dash|name" lines ordered by row, so a
    // single comparison shows whether any row was added, lost or changed. group_concat with a
    // separator clause is MySQL syntax.
    static QString workRows() {
        return db()
            ->OpenScalar(QStringLiteral("select group_concat(concat_ws('|', barisexcel, "
                                        "ifnull(idsupplier, '-'), nama) order by barisexcel "
                                        "separator '\n') from importtemp"),
                         ftString)
            .toString();
    }

    QTemporaryDir dir;
    std::unique_ptr<TfrmImportExcel> form;
    TMessageRecorder messages;
};

TEST_F(DamagedWorksheetTest, ADamagedWorkbookIsToldOnceAndTheRowsReadBeforeStay) {
    QByteArray xls = ReadAll(dataFile("supplier.xls"));
    // The real .xls must be larger than 2048 bytes, so that both the 512-byte cut and the cut at
    // half its size leave the file incomplete.
    ASSERT_GT(xls.size(), 2048);
    // A sound row 4 (id 9, "CV Sembilan"). The bad workbooks put it next to their damage, so the
    // test can see that a partly read sheet is not kept.
    const QByteArray row4 =
        "<row r=\"4\"><c r=\"A4\"><v>9</v></c>" + inlineText("B4", "CV Sembilan") + "</row>";
    struct Case {
        const char* name;
        QByteArray content;
        // The .xls message ends in a FreeXL code that is not compared, so only the text before it
        // is checked.
        const char* detail; // what the message says after the kind of file; "" for .xls
    };
    const Case cases[] = {
        {"acak.xlsx", randomBytes(5000), "bukan arsip zip yang utuh"},
        {"acak.xls", randomBytes(5000), ""},
        {"kosong.xlsx", QByteArray(), "bukan arsip zip yang utuh"},
        {"kosong.xls", QByteArray(), ""},
        {"terpotong-awal.xls", xls.left(512), ""},
        {"terpotong-tengah.xls", xls.left(xls.size() / 2), ""},
        {"bukan-workbook.xlsx", storedZip({{"catatan.txt", "idsupplier;nama\n9;CV Sembilan\n"}}),
         "bagian xl/workbook.xml tidak ada"},
        {"baris-tak-terhingga.xlsx",
         workbook(row4 + "<row r=\"2000000000\">" + inlineText("", "x") + "</row>"),
         "nomor baris \"2000000000\" tidak sah"},
        {"baris-di-luar-lembar.xlsx",
         workbook(row4 + "<row r=\"5\">" + inlineText("A9999999", "x") + "</row>"),
         "alamat sel \"A9999999\" tidak sah"},
        {"kolom-di-luar-lembar.xlsx",
         workbook(row4 + "<row r=\"5\">" + inlineText("AAAAAAAAAAAA5", "x") + "</row>"),
         "alamat sel \"AAAAAAAAAAAA5\" tidak sah"},
        {"sel-tanpa-baris.xlsx", workbook(inlineText("", "x") + row4), "sel di luar lembar kerja"},
    };

    // Baseline: a sound hand-made workbook and the real .xls both read without a message. rowsRead
    // is the table as the .xls left it, and every damaged read must leave it that way.
    open();
    // The same hand-made workbook, sound, is read.
    WriteAll(file(QStringLiteral("baik.xlsx")), workbook(row4));
    read(file(QStringLiteral("baik.xlsx")));
    ASSERT_EQ(messages.texts(), QStringList());
    read(dataFile("supplier.xls"));
    ASSERT_EQ(messages.texts(), QStringList());
    const QString rowsRead = workRows();
    ASSERT_FALSE(rowsRead.isEmpty());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        WriteAll(file(name), c.content);
        messages.clear();
        read(file(name));
        // For .xlsx the expected prefix runs through the specific detail. For .xls it stops at
        // "(kode FreeXL " because the code after it is not fixed here.
        const QString kind = name.endsWith(QStringLiteral(".xlsx"))
                                 ? QStringLiteral("Excel 2007 (.xlsx) yang dapat dibaca; file rusak atau "
                                                  "berformat lain: ") +
                                       QString::fromUtf8(c.detail)
                                 : QStringLiteral("Excel 97-2003 (.xls) yang dapat dibaca; file rusak atau "
                                                  "berformat lain (kode FreeXL ");
        // Exactly one message per damaged file, however many problems it holds.
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.last().startsWith(ReadFailed +
                                               QStringLiteral("File \"%1\" bukan file ").arg(name) + kind))
            << messages.last().toStdString();
        EXPECT_EQ(workRows(), rowsRead);
        // The damaged file is left as written, for the user to inspect.
        EXPECT_EQ(ReadAll(file(name)), c.content);
    }
}

// --- backup files -------------------------------------------------------------------------------

QString adminPath() {
    return QStringLiteral(LUMBARA_ADMIN_PATH);
}

// status stays -1 unless the process reports an exit code.
struct TRun {
    int status = -1;
    QString out, err;
};

// Runs a program headless on the offscreen platform, waits up to 120 seconds, and returns its exit
// code with trimmed stdout and stderr.
TRun run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed(),
            QString::fromLocal8Bit(p.readAllStandardError()).trimmed()};
}

class DamagedBackupTest : public ::testing::Test {
protected:
    // Shared by every test in the suite. The database name carries this process's id, so
    // concurrent runs get their own. The good backup is restored into a freshly dropped database,
    // and its table checksums become the baseline that failed restores must leave untouched. A
    // failure here is recorded instead of thrown, and the tests then stop on the empty s_sums.
    static void SetUpTestSuite() {
        s_live = QStringLiteral("lt_rusak_%1").arg(QCoreApplication::applicationPid());
        s_dir = std::make_unique<QTemporaryDir>();
        s_good = s_dir->filePath(QStringLiteral("baik.sql.xwb"));
        try {
            WriteBackupFile(s_good, SmallDump());
            DropDatabase(s_live);
            RestoreBackup(s_good, TestTarget(s_live));
            s_sums = TableChecksums(s_live);
        } catch (const EKvError& e) {
            ADD_FAILURE() << "Cannot prepare the database to restore over: " << e.message().toStdString();
        }
    }
    // Drops the restored database and anything LeftoverDatabases reports for its name, then
    // removes the folder holding the good backup.
    static void TearDownTestSuite() {
        DropDatabase(s_live);
        for (const QString& name : LeftoverDatabases(TestTarget(), s_live))
            DropDatabase(name);
        s_dir.reset();
    }

    static QString s_live;
    static std::unique_ptr<QTemporaryDir> s_dir;
    static QString s_good;
    static QMap<QString, QString> s_sums;
};

// Definitions of the suite's static members, filled in by SetUpTestSuite.
QString DamagedBackupTest::s_live;
std::unique_ptr<QTemporaryDir> DamagedBackupTest::s_dir;
QString DamagedBackupTest::s_good;
QMap<QString, QString> DamagedBackupTest::s_sums;

// Damaged and foreign files, each with how its refusal starts.
struct TDamagedBackup {
    const char* what;
    QByteArray content;
    QString refusal;
};

// A backup is a tar of 512-byte blocks: the manifest's header, its data, the dump's header, the
// compressed dump and the end blocks. Each case cuts the good file at one of these boundaries or
// just inside one. Two foreign-but-plausible files are added, plus compressed and random data.
QList<TDamagedBackup> damagedBackups(const QString& goodFile) {
    const QByteArray good = ReadAll(goodFile);
    // Where the parts of the archive begin: manifest data, the dump's header, its data.
    qint64 dumpHeader = -1;
    // Searches block boundaries from the second block onward for a block named dump.sql.gz that
    // also passes as a tar header. The search stops at the first match.
    for (qint64 pos = 512; pos + 512 <= good.size() && dumpHeader < 0; pos += 512)
        if (good.mid(pos, 11) == "dump.sql.gz" && LooksLikeTarHeader(good.mid(pos, 512)))
            dumpHeader = pos;
    // The manifest data needs at least one block, so the dump's header starts after offset 512.
    EXPECT_GT(dumpHeader, 512);
    QByteArray otherTar;
    {
        QTemporaryDir tmp;
        QFile f(tmp.filePath(QStringLiteral("a.tar")));
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        TTarWriter tar(&f);
        tar.beginEntry(QStringLiteral("catatan.txt"), QDateTime::currentDateTime());
        tar.write(QByteArray("daftar belanja\n"));
        tar.endEntry();
        tar.finish();
        f.close();
        otherTar = ReadAll(f.fileName());
    }

    const QString damaged = QStringLiteral("File backup rusak");
    const QString foreign = QStringLiteral("File bukan file backup");
    return {
        {"cut inside the first header", good.left(100), foreign},
        {"cut after the first header", good.left(512), damaged},
        {"cut inside the manifest", good.left(600), damaged},
        {"cut before the dump's header", good.left(dumpHeader), damaged},
        {"cut inside the dump's header", good.left(dumpHeader + 200), damaged},
        {"cut inside the compressed dump", good.left(dumpHeader + 512 + 30), damaged},
        {"one end block missing", good.left(good.size() - 512), damaged},
        {"cut inside the last end block", good.left(good.size() - 100), damaged},
        {"a tar of something else", otherTar, damaged},
        {"a compressed picture", gzipOf(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + randomBytes(3000)),
         foreign},
        {"a compressed tar of something else", gzipOf(otherTar), foreign},
        {"zero bytes", QByteArray(), foreign},
        {"random bytes", randomBytes(70000), foreign},
    };
}

// A damaged or foreign .xwb is refused before anything is written: verification says why, the
// unpack mode (program and lumbara-admin) leaves no file, a restore leaves the database as it was.
TEST_F(DamagedBackupTest, VerifyUnpackAndRestoreRefuseItAndLeaveNothing) {
    // An empty baseline means the suite's preparation failed, and nothing below could be judged.
    ASSERT_FALSE(s_sums.isEmpty());
    const TestServerAddress server = TestServer();
    const QStringList connection{
        QStringLiteral("--host"),     server.host, QStringLiteral("--port"),     QString::number(server.port),
        QStringLiteral("--user"),     server.user, QStringLiteral("--password"), server.password,
        QStringLiteral("--database"), s_live};
    for (const TDamagedBackup& c : damagedBackups(s_good)) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        // The name the file is given in the per-case folder.
        const QString file = folder.filePath(QStringLiteral("localhost_9393_toko_20260101_0900.sql.xwb"));
        WriteAll(file, c.content);
        // After each attempt, the folder must hold only the damaged file itself.
        const QStringList only{QFileInfo(file).fileName()};
        // A file of another kind is refused before unpacking begins, a damaged one on the way.
        const auto unpacked = [&c](const QString& message) {
            return message.startsWith(QStringLiteral("File tidak dibongkar: ") + c.refusal) ||
                   message.startsWith(c.refusal);
        };

        // In-process verify and unpack must both throw EBackupError. Returning normally is a
        // failure of its own.
        try {
            VerifyBackup(file);
            ADD_FAILURE() << "verified";
        } catch (const EBackupError& e) {
            EXPECT_TRUE(e.message().startsWith(c.refusal)) << e.message().toStdString();
        }
        try {
            UnpackBackup(file);
            ADD_FAILURE() << "unpacked";
        } catch (const EBackupError& e) {
            EXPECT_TRUE(unpacked(e.message())) << e.message().toStdString();
        }
        EXPECT_EQ(FilesIn(folder.path()), only);

        // The program opened with the file, and the command line.
        const TRun program = run(QStringLiteral(LUMBARAPOS_PATH), {file});
        EXPECT_EQ(program.status, 1);
        EXPECT_TRUE(unpacked(program.err)) << program.err.toStdString();
        const TRun unpack = run(adminPath(), {QStringLiteral("unpack"), file});
        EXPECT_EQ(unpack.status, 1);
        EXPECT_TRUE(unpacked(unpack.err)) << unpack.err.toStdString();
        // Verify through the admin tool, connected to the live database. It must fail and never
        // print the good-file line.
        const TRun verify = run(adminPath(), QStringList{QStringLiteral("verify"), file} + connection);
        EXPECT_EQ(verify.status, 1);
        EXPECT_TRUE(verify.err.startsWith(c.refusal)) << verify.err.toStdString();
        EXPECT_FALSE(verify.out.contains(QStringLiteral("File backup baik"))) << verify.out.toStdString();
        EXPECT_EQ(FilesIn(folder.path()), only);

        // --yes skips the confirmation so the run is unattended. The error must be a single line,
        // the live tables must match the baseline, and no leftover database may remain.
        const TRun restore =
            run(adminPath(), QStringList{QStringLiteral("restore"), file, QStringLiteral("--yes"),
                                         QStringLiteral("--legacy")} +
                                 connection);
        EXPECT_EQ(restore.status, 1);
        EXPECT_TRUE(restore.err.startsWith(QStringLiteral("Restore gagal: ") + c.refusal) ||
                    restore.err.startsWith(c.refusal))
            << restore.err.toStdString();
        EXPECT_EQ(restore.err.count(u'\n'), 0) << restore.err.toStdString();
        EXPECT_EQ(Differences(s_sums, TableChecksums(s_live)), "");
        EXPECT_EQ(LeftoverDatabases(TestTarget(), s_live), QStringList());
        EXPECT_EQ(FilesIn(folder.path()), only);
    }
}

// The settings dialog's restore: the question, then one error; nothing is made on the server.
TEST_F(DamagedBackupTest, TheSettingsDialogRestoresNothingFromIt) {
    const TestServerAddress server = TestServer();
    const QString target = s_live + QStringLiteral("_baru");
    QTemporaryDir settings, folder;
    TKvDB module;
    module.setSettingsFolder(settings.path());
    TfrmSettingDB dlg;
    dlg.LoadSettings();
    dlg.chkServerDefault->setChecked(false);
    dlg.edtServer->setText(server.host);
    dlg.edtPort->setText(QString::number(server.port));
    dlg.edtUsername->setText(server.user);
    dlg.edtPassword->setText(server.password);
    dlg.edtDatabase->setText(target);
    dlg.edtDirBackup->setText(folder.path());
    dlg.btnTestKoneksi->click();
    ASSERT_TRUE(dlg.btnRestoreData->isEnabled());
    const QString file = folder.filePath(QStringLiteral("dari-flashdisk.sql.xwb"));
    // The file chooser is replaced, so each click restores the file rewritten in the loop.
    dlg.setChooseBackupFile([&file] { return file; });

    for (const TDamagedBackup& c : damagedBackups(s_good)) {
        SCOPED_TRACE(c.what);
        WriteAll(file, c.content);
        TMessageRecorder messages;
        // Answers yes to the confirmation, so the restore is attempted. This is why two messages
        // are expected: the question, then the error.
        messages.setNextAnswer(true);
        dlg.btnRestoreData->click();
        ASSERT_EQ(messages.entries().size(), 2) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(messages.entries()[1].kind, TMsgKind::Error);
        EXPECT_TRUE(messages.last().startsWith(QStringLiteral("Restore gagal: ") + c.refusal) ||
                    messages.last().startsWith(c.refusal))
            << messages.last().toStdString();
        // The button stays enabled, so another restore can be tried after a failure.
        EXPECT_TRUE(dlg.btnRestoreData->isEnabled());
        TServerSession session(TestTarget());
        EXPECT_FALSE(session.databaseExists(target));
        EXPECT_EQ(LeftoverDatabases(TestTarget(), target), QStringList());
        // The restore attempt leaves no extracted files beside the backup.
        EXPECT_EQ(FilesIn(folder.path()), QStringList{QFileInfo(file).fileName()});
    }
}

// --- the connection settings --------------------------------------------------------------------

const QString SettingsQuestion =
    QStringLiteral("Ganti setting database kemudian mencoba terkoneksi dengan database lagi?");

class DamagedSettingsTest : public ::testing::Test {
protected:
    // Stops the test when the temporary folder could not be made.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    QString settingsFile() const { return folder.filePath(QStringLiteral("setting.ini")); }
    QTemporaryDir folder;
};

// A settings file the program cannot use is a missing one: the start asks whether to change the
// settings (and ends on No) without connecting anywhere, and the dialog's save writes a clean file
// in its place. The file itself is left alone until then.
TEST_F(DamagedSettingsTest, TheProgramStartsAndOffersTheSettings) {
    const TestServerAddress server = TestServer();
    // Valid settings with CRLF line ends. Several cases embed it, so the usable values are present
    // but must still not be used.
    const QByteArray usable =
        QStringLiteral("[database]\r\nserver=%1\r\nusername=%2\r\nport=%3\r\ndatabasename=toko\r\n")
            .arg(server.host, server.user)
            .arg(server.port)
            .toUtf8();
    struct Case {
        const char* what;
        std::function<void(const QString& file)> make;
    };
    const auto write = [](const QByteArray& bytes) {
        return [bytes](const QString& f) { WriteAll(f, bytes); };
    };
    const Case cases[] = {
        {"binary bytes", write(randomBytes(4000) + QByteArray(10, '\0') + usable)},
        {"zeros after a power cut", write(QByteArray(4096, '\0'))},
        // The last value runs into the zeros; read, it would name the database "toko".
        {"zeros after its last value", write(usable.chopped(2) + QByteArray(4096, '\0'))},
        {"a huge file", write(usable + QByteArray(8 * 1024 * 1024, 'x'))},
        {"keys outside their section", write("server=127.0.0.1\r\ndatabasename=toko\r\n[database]\r\n")},
        {"a folder in its place", [](const QString& f) { ASSERT_TRUE(QDir().mkdir(f)); }},
        {"unreadable",
         [&usable](const QString& f) {
             WriteAll(f, usable);
             QFile::setPermissions(f, QFileDevice::Permissions());
         }},
    };
    // Each case gets a fresh folder and no signed-in user, so nothing carries over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (QByteArrayView(c.what) == "unreadable" && ::geteuid() == 0)
            continue; // root reads it anyway
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("setting.ini"));
        c.make(file);
        const QByteArray before = ReadAll(file);
        ClearUser();

        TKvDB module;
        module.setSettingsFolder(dir.path());
        // Every case counts as no usable settings.
        EXPECT_FALSE(module.LoadSettings());
        {
            TMessageRecorder messages;
            // The backup reminder is turned off and the login is replaced by a counter that
            // declines. Start-up must end after the single question without connecting and without
            // reaching the login.
            TfrmMenuUtama window;
            window.setBackupReminderAtLogin({});
            int logins = 0;
            window.setShowLogin([&logins](QWidget*) {
                ++logins;
                return false;
            });
            window.show();
            QTRY_VERIFY_WITH_TIMEOUT(window.startUpFinished(), 20000);
            EXPECT_EQ(messages.texts(), QStringList{SettingsQuestion});
            EXPECT_FALSE(module.Connected());
            EXPECT_EQ(logins, 0);
        }
        // The start-up ended the program (QCoreApplication::exit), which would end every modal
        // loop of the tests after this one at once; a turn of the application's loop undoes it.
        QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
        // Start-up only read the file: its bytes are the same as before.
        EXPECT_EQ(ReadAll(file), before);

        // What the dialog saves replaces the damage (a folder stays: it is no file to replace).
        if (QFileInfo(file).isDir())
            continue;
        // Owner read and write are given back, so the "unreadable" case's file can be replaced by
        // the save.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        module.HostName = server.host;
        module.Port = server.port;
        module.User = server.user;
        module.Password = server.password;
        module.Database = QStringLiteral("toko");
        module.SaveSettings();
        // A fresh module reads the saved file. Under 1000 bytes shows that neither the junk nor
        // the 8 MiB tail was carried over.
        TKvDB reread;
        reread.setSettingsFolder(dir.path());
        EXPECT_TRUE(reread.LoadSettings());
        EXPECT_EQ(reread.HostName, server.host);
        EXPECT_EQ(reread.Port, server.port);
        EXPECT_EQ(reread.Password, server.password);
        EXPECT_LT(QFileInfo(file).size(), 1000);
    }
}

// Notepad saves with a byte-order mark before "[database]": the file still reads as written.
TEST_F(DamagedSettingsTest, AByteOrderMarkIsNoPartOfTheFirstSection) {
    // The UTF-8 byte-order mark comes directly before the first section header.
    WriteAll(settingsFile(),
             "\xEF\xBB\xBF[database]\r\nserver=kasir-01\r\ndatabasename=toko\r\nport=3307\r\n");
    TKvDB module;
    module.setSettingsFolder(folder.path());
    EXPECT_TRUE(module.LoadSettings());
    EXPECT_EQ(module.HostName, QStringLiteral("kasir-01"));
    EXPECT_EQ(module.Database, QStringLiteral("toko"));
    EXPECT_EQ(module.Port, 3307);
}

// --- the till's parked sales --------------------------------------------------------------------

TPosLine soap() {
    // A line of two soaps at 1000 each, with subtotal 2 × 1000 = 2000.
    TPosLine l;
    l.kodebarang = QStringLiteral("B01");
    l.namabarang = QStringLiteral("Sabun Mandi");
    l.qty = Decimal::fromString(QStringLiteral("2"));
    l.hargajual = Decimal::fromString(QStringLiteral("1000"));
    l.subtotal = Decimal::fromString(QStringLiteral("2000"));
    l.idsatuan = 1;
    l.satuan = QStringLiteral("Pcs");
    return l;
}

// An SQLite file with the statements run on it.
void sqliteFile(const QString& file, const char* sql) {
    // Creates or opens the file and runs the statements. A failed open stops this helper, and a
    // failed statement reports SQLite's error text.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Every entry of folder but the store itself, with its bytes ("<folder>" for a folder).
QMap<QString, QByteArray> asideIn(const QString& folder) {
    // Hidden entries are included, so journal files are seen. The store's own name is left out,
    // and folders appear as "<folder>" because they have no bytes to compare.
    QMap<QString, QByteArray> aside;
    for (const QFileInfo& f :
         QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (f.fileName() != QLatin1String("temppending.mdb"))
            aside.insert(f.fileName(), f.isDir() ? QByteArray("<folder>") : ReadAll(f.filePath()));
    return aside;
}

// A store the till cannot use is moved aside with its journal (it may hold parked sales) and a
// new one takes its place; the notice says where the old one went. An empty file is simply a
// new store.
TEST(DamagedPendingStoreTest, ADamagedStoreIsSetAsideAndParkingGoesOn) {
    struct Case {
        const char* what;
        std::function<void(const QString& file)> make;
        const char* reason; // nullptr: nothing to tell
    };
    const auto write = [](const QByteArray& bytes) {
        return [bytes](const QString& f) { WriteAll(f, bytes); };
    };
    const Case cases[] = {
        {"text", write("PendingKe;Tanggal\n1;2026-03-02\n"), "bukan file database"},
        {"random bytes", write(randomBytes(8192)), "bukan file database"},
        {"another program's database",
         [](const QString& f) { sqliteFile(f, "CREATE TABLE pelanggan (id INTEGER, nama TEXT);"); },
         "berisi tabel lain: pelanggan"},
        {"an older layout of the tables",
         [](const QString& f) {
             sqliteFile(f, "CREATE TABLE HeaderPending (PendingKe INTEGER PRIMARY KEY, Tanggal TEXT);"
                           "CREATE TABLE DetailPending (PendingKe INTEGER, kodebarang TEXT, qty REAL);"
                           "INSERT INTO HeaderPending VALUES (7, '2026-03-02 10:00:00');"
                           "INSERT INTO DetailPending VALUES (7, 'B01', 2);");
         },
         "tabel DetailPending tanpa kolom nourut"},
        {"a store with a damaged page",
         [](const QString& f) {
             {
                 TPendingStore store(f);
                 // Forty parked sales of three lines make the file larger than four 4096-byte
                 // blocks (checked below). The 4096 bytes from offset 4096 are then overwritten
                 // with random bytes.
                 for (int i = 0; i < 40; ++i)
                     store.Park({soap(), soap(), soap()}, QDateTime::currentDateTime());
             }
             QByteArray bytes = ReadAll(f);
             ASSERT_GT(bytes.size(), 4 * 4096);
             bytes.replace(4096, 4096, randomBytes(4096));
             WriteAll(f, bytes);
         },
         "isi database rusak"},
        {"cut off",
         [](const QString& f) {
             {
                 TPendingStore store(f);
                 for (int i = 0; i < 40; ++i)
                     store.Park({soap(), soap(), soap()}, QDateTime::currentDateTime());
             }
             // Keeps only the first 6000 bytes of the forty-sale store.
             WriteAll(f, ReadAll(f).left(6000));
         },
         "isi database rusak"},
        {"a folder in its place",
         [](const QString& f) {
             ASSERT_TRUE(QDir().mkdir(f));
             WriteAll(f + QStringLiteral("/catatan.txt"), "jangan dihapus");
         },
         "berupa folder"},
        {"with the journal of an unfinished write",
         [](const QString& f) {
             WriteAll(f, randomBytes(4096));
             // Both the store and its -journal are junk. Both must be moved aside together.
             WriteAll(f + QStringLiteral("-journal"), randomBytes(512));
         },
         "bukan file database"},
        {"zero bytes", write(QByteArray()), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("temppending.mdb"));
        c.make(file);
        // What the folder held before opening, with the store itself added under its own name, so
        // every moved file can be matched to its original.
        QMap<QString, QByteArray> before = asideIn(dir.path());
        before.insert(QStringLiteral("temppending.mdb"),
                      QFileInfo(file).isDir() ? QByteArray("<folder>") : ReadAll(file));

        std::optional<TPendingStore> store;
        // Opening must not throw for any case. If it does, the case is reported and the next one
        // runs.
        try {
            store.emplace(file);
        } catch (const EKvError& e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        const QMap<QString, QByteArray> aside = asideIn(dir.path());
        if (!c.reason) {
            EXPECT_EQ(store->notice(), QString());
            EXPECT_TRUE(aside.isEmpty());
        } else {
            // Each file moved as it was, under the store's name and a time.
            ASSERT_EQ(aside.size(), before.size()) << aside.keys().join(u' ').toStdString();
            QString moved;
            for (auto it = aside.cbegin(); it != aside.cend(); ++it) {
                // Stripping ".rusak-" followed by eight digits, a dash and six digits gives back
                // the name the file had. That original name selects the bytes the moved file must
                // still hold.
                const QString original =
                    QString(it.key()).remove(QRegularExpression(QStringLiteral("\\.rusak-\\d{8}-\\d{6}")));
                EXPECT_EQ(it.value(), before.value(original)) << it.key().toStdString();
                // The store's moved name is remembered, because the notice must name it.
                if (original == QLatin1String("temppending.mdb"))
                    moved = dir.filePath(it.key());
            }
            ASSERT_FALSE(moved.isEmpty());
            EXPECT_EQ(store->notice(), QStringLiteral("Penyimpanan pending %1 rusak (%2). File itu disimpan "
                                                      "sebagai %3 dan penyimpanan pending baru dibuat; "
                                                      "penjualan dapat dilanjutkan.")
                                           .arg(file, QString::fromUtf8(c.reason), moved));
        }
        // The new store starts empty. A sale parked in it is found after reopening, and the second
        // opening has nothing to report.
        EXPECT_EQ(store->Sales().size(), 0);
        const int number = store->Park({soap()}, QDateTime::currentDateTime());
        store.reset();
        TPendingStore reopened(file);
        EXPECT_EQ(reopened.notice(), QString());
        ASSERT_EQ(reopened.Sales().size(), 1);
        EXPECT_EQ(reopened.Lines(number).value(0).namabarang, QStringLiteral("Sabun Mandi"));
    }
}

class DamagedPendingTillTest : public ShopDbTest {
protected:
    // Fills the shop, signs in a user with full rights on every menu, and moves the working
    // directory to the temporary folder. The default store file then lands there, as the test
    // asserts.
    void SetUp() override {
        ShopDbTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        FillPosShop(db());
        CurrentUser().iduser = 2;
        CurrentUser().idkaryawan = 1;
        for (int menu = 1; menu <= MenuCount; ++menu)
            CurrentUser().hak[menu] = HakSemua;
        previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
    }
    void TearDown() override {
        // The working directory is restored before the user is cleared and the base fixture tears
        // down.
        QDir::setCurrent(previous);
        ClearUser();
        ShopDbTest::TearDown();
    }
    QTemporaryDir dir;
    QString previous;
    TMessageRecorder messages;
};

// Told once as the till opens, not in the middle of a sale; the cashier rings up and parks.
TEST_F(DamagedPendingTillTest, TheTillOpensWithOneMessageAndParksInANewStore) {
    const QString file = dir.filePath(QStringLiteral("temppending.mdb"));
    ASSERT_EQ(TPendingStore::DefaultFileName(), file);
    // Junk in the default store, so the till's opening has to set it aside.
    WriteAll(file, randomBytes(4096));

    QStringList atOpening;
    // Runs once the till dialog shows. The messages so far are captured, one item is scanned, and
    // F8 parks it; the pending dialog's "new" choice is answered with Return. The sale must then
    // be empty, and Escape closes the till.
    whenModalShows<TfrmPenjualanPOS>([&](TfrmPenjualanPOS* till) {
        atOpening = messages.texts();
        QTest::keyClicks(till->edtKode, QStringLiteral("8991001"));
        QTest::keyClick(till->edtKode, Qt::Key_Return);
        ASSERT_EQ(till->sale()->LineCount(), 1);
        whenModalShows<TfrmPenjualanPOSPending>(
            [](TfrmPenjualanPOSPending* pending) { QTest::keyClick(pending->rbBaru, Qt::Key_Return); });
        QTest::keyClick(till->edtKode, Qt::Key_F8);
        // Activation is given back to the till after the pending dialog, so the Escape key goes to
        // the till.
        QApplication::setActiveWindow(till);
        EXPECT_EQ(till->sale()->LineCount(), 0);
        QTest::keyClick(till->edtKode, Qt::Key_Escape);
    });
    // Shows the till modally and returns once the callback's Escape closes it.
    ShowPenjualanPOS();

    // Exactly one message by the time the till appeared, and none added by ringing up or parking.
    ASSERT_EQ(atOpening.size(), 1);
    EXPECT_TRUE(atOpening.first().startsWith(
        QStringLiteral("Penyimpanan pending %1 rusak (bukan file database)").arg(file)))
        << atOpening.first().toStdString();
    EXPECT_EQ(messages.texts(), atOpening) << messages.texts().join(u'|').toStdString();
    // The parked sale is in the new store, and the single entry set aside is the old store, since
    // no journal existed.
    EXPECT_EQ(TPendingStore(file).Sales().size(), 1);
    EXPECT_EQ(asideIn(dir.path()).size(), 1);
}

} // namespace
