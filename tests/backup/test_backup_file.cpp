// The backup file itself, without a server: what is written, what a damaged or foreign file
// does to verification and unpacking, the dump filter, names and the backup folder's upkeep.
#include "BackupFixture.h"
#include "DumpText.h"
#include "TarArchive.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtEndian>
#include <functional>
#include <zlib.h>

namespace {

// Each test gets only a temporary directory; path names a file inside it, and no server is used.
class BackupFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

// The offset of an entry's data in our archive (headers are on 512-byte boundaries).
qint64 entryDataOffset(const QByteArray& archive, const char* name) {
    // Walks the archive block by block; a block whose first 100 bytes (the tar name field) start
    // with the name and that passes LooksLikeTarHeader is the entry's header, and its data starts
    // in the next block, so a header at 1024 gives 1536. Returns -1 when no block matches.
    for (qint64 pos = 0; pos + 512 <= archive.size(); pos += 512)
        if (archive.mid(pos, 100).startsWith(name) && LooksLikeTarHeader(archive.mid(pos, 512)))
            return pos + 512;
    return -1;
}

// The container of the program this one replaces: count, then name, size and zlib data.
QByteArray oldContainer(const QByteArray& sql, const QByteArray& name = "backupdatabase.sql",
                        qint32 count = 1) {
    // compressBound gives the worst-case size, and the buffer is cut to the real size after
    // compress2.
    QByteArray packed(qsizetype(compressBound(uLong(sql.size()))), '\0');
    uLongf packedSize = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(sql.constData()), uLong(sql.size()), 9);
    packed.resize(qsizetype(packedSize));
    // Layout, every number a little-endian 32-bit integer: entry count, name length, name bytes,
    // uncompressed size, then the zlib stream at level 9. A 100-byte dump under the default
    // 18-byte name has 4 + 4 + 18 + 4 = 30 bytes before the zlib data. Only one entry is ever
    // written, so a count of 2 claims more than the file holds.
    QByteArray out(4, '\0');
    qToLittleEndian<qint32>(count, out.data());
    // One four-byte buffer is reused, first for the name length, then for the size.
    QByteArray word(4, '\0');
    qToLittleEndian<qint32>(qint32(name.size()), word.data());
    out += word + name;
    qToLittleEndian<qint32>(qint32(sql.size()), word.data());
    return out + word + packed;
}

TEST_F(BackupFileTest, AWrittenBackupIsATarOfManifestAndGzipDumpThatVerifies) {
    const QString file = path(QStringLiteral("toko.sql.xwb"));
    const TBackupManifest written = WriteBackupFile(file, SmallDump());

    // Standard tools open it.
    QProcess tar;
    // -xOf writes the named entry to standard output instead of to disk.
    tar.start(QStringLiteral("tar"), {QStringLiteral("-xOf"), file, QStringLiteral("dump.sql.gz")});
    ASSERT_TRUE(tar.waitForFinished());
    QProcess gunzip;
    gunzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc")});
    gunzip.write(tar.readAllStandardOutput());
    // Closing the write channel gives gzip its end of input; without it gzip keeps waiting and
    // waitForFinished times out.
    gunzip.closeWriteChannel();
    ASSERT_TRUE(gunzip.waitForFinished());
    EXPECT_EQ(gunzip.readAllStandardOutput(), SmallDump());

    // Verification must report the hash WriteBackupFile returned and the table and routine of
    // SmallDump, and must find the dump's completion line.
    const TVerifyResult r = VerifyBackup(file);
    EXPECT_EQ(r.kind, TBackupKind::Lumbara);
    ASSERT_TRUE(r.manifest.has_value());
    EXPECT_EQ(r.manifest->dumpSha256, written.dumpSha256);
    EXPECT_EQ(r.manifest->dumpSize, SmallDump().size());
    EXPECT_EQ(r.tables, QStringList{QStringLiteral("merk")});
    EXPECT_EQ(r.routines, QStringList{QStringLiteral("PROCEDURE sp_hitung")});
    EXPECT_TRUE(r.trailer);
}

TEST_F(BackupFileTest, DamagedAndForeignFilesAreRefused) {
    struct Case {
        const char* what;
        std::function<void(const QString& file)> damage;
        const char* expected; // start of the message
    };
    // Turns a change of the bytes into a damage step that reads the file, changes it and writes it
    // back.
    const auto edit = [](const std::function<void(QByteArray&)>& change) {
        return [change](const QString& file) {
            QByteArray data = ReadAll(file);
            change(data);
            WriteAll(file, data);
        };
    };
    const Case cases[] = {
        {"a flipped byte in the compressed dump", edit([](QByteArray& a) {
             // Flips one bit 40 bytes into the compressed entry's data, past the gzip header.
             const qint64 at = entryDataOffset(a, "dump.sql.gz");
             a[at + 40] = char(a[at + 40] ^ 0x10);
         }),
         "File backup rusak"},
        {"a flipped byte in the manifest", edit([](QByteArray& a) {
             // The offset lands on the second character of the hash value; swapping between a and
             // b always changes that character.
             const qint64 at = a.indexOf("\"sha256\": \"") + 12;
             a[at] = a[at] == 'a' ? 'b' : 'a';
         }),
         "File backup rusak"},
        {"a flipped byte in a header", edit([](QByteArray& a) { a[3] = char(a[3] ^ 1); }),
         "File backup rusak"},
        {"the end cut off", edit([](QByteArray& a) { a.chop(a.size() / 3); }), "File backup rusak"},
        {"the archive's end blocks cut off", edit([](QByteArray& a) { a.chop(1024); }), "File backup rusak"},
        {"text appended", edit([](QByteArray& a) { a.append("tambahan"); }), "File backup rusak"},
        {"a dump without its completion line",
         [](const QString& file) { WriteBackupFile(file, SmallDump(false)); }, "File backup rusak"},
        {"a table of the manifest missing from the dump",
         [](const QString& file) {
             // The manifest lists a table the dump does not contain.
             TBackupManifest m = SmallManifest();
             m.tables.append({QStringLiteral("barang"), QStringLiteral("BASE TABLE"), 10});
             WriteBackupFile(file, SmallDump(), m);
         },
         "File backup rusak"},
        {"a picture named .xwb",
         [](const QString& file) {
             // A PNG signature followed by 600 bytes, over one 512-byte block, must be refused as
             // not a backup rather than as a damaged one.
             WriteAll(file, QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(600, 'x'));
         },
         "File bukan file backup"},
        {"an empty file", [](const QString& file) { WriteAll(file, QByteArray()); },
         "File bukan file backup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(QStringLiteral("rusak.sql.xwb"));
        // Every case starts from a good backup under the same name, so each damage is the only
        // fault in its file.
        WriteBackupFile(file, SmallDump());
        c.damage(file);
        try {
            VerifyBackup(file);
            // VerifyBackup returning at all counts as a failure; only an EBackupError with the
            // expected start passes.
            ADD_FAILURE() << "accepted";
        } catch (const EBackupError& e) {
            EXPECT_TRUE(e.message().startsWith(QString::fromLatin1(c.expected))) << e.message().toStdString();
        }
    }
}

TEST_F(BackupFileTest, OlderKindsAreReadWithTheirChecks) {
    struct Case {
        const char* what;
        QString name;
        QByteArray content;
        bool good;
        TBackupKind kind;
    };
    QByteArray gz;
    {
        // The writer pushes its output through the callback into gz; the braces end its life once
        // finish has closed the stream.
        TGzipWriter writer([&gz](const char* d, qint64 n) { gz.append(d, n); });
        writer.write(SmallDump().constData(), SmallDump().size());
        writer.finish();
    }
    QByteArray flipped = oldContainer(SmallDump());
    // Flips one bit near the end of the old container's zlib data.
    flipped[flipped.size() - 20] = char(flipped[flipped.size() - 20] ^ 0x40);
    QByteArray bareSql = "INSERT INTO merk VALUES (3,'Sedaap');\n"; // no tool header: no trailer to ask for
    const Case cases[] = {
        {"old container", QStringLiteral("lama.sql.xwb"), oldContainer(SmallDump()), true,
         TBackupKind::OldContainer},
        {"old container, flipped byte", QStringLiteral("lama.sql.xwb"), flipped, false,
         TBackupKind::OldContainer},
        {"old container, two entries", QStringLiteral("lama.sql.xwb"), oldContainer(SmallDump(), "a.sql", 2),
         false, TBackupKind::OldContainer},
        {"old container, entry name with a folder", QStringLiteral("lama.sql.xwb"),
         oldContainer(SmallDump(), "../backupdatabase.sql"), false, TBackupKind::OldContainer},
        {"plain dump", QStringLiteral("dump.sql"), SmallDump(), true, TBackupKind::PlainSql},
        {"plain dump cut before its completion line", QStringLiteral("dump.sql"), SmallDump(false), false,
         TBackupKind::PlainSql},
        {"plain SQL without the tool's header", QStringLiteral("tambah.sql"), bareSql, true,
         TBackupKind::PlainSql},
        {"gzip dump", QStringLiteral("dump.sql.gz"), gz, true, TBackupKind::GzipSql},
        {"gzip dump cut off", QStringLiteral("dump.sql.gz"), gz.left(gz.size() - 9), false,
         TBackupKind::GzipSql},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = path(c.name);
        WriteAll(file, c.content);
        EXPECT_EQ(BackupKindOf(file), c.kind);
        // Every one of these kinds needs the extra confirmation, good or bad.
        EXPECT_TRUE(NeedsExtraConfirmation(c.kind));
        try {
            const TVerifyResult r = VerifyBackup(file);
            EXPECT_TRUE(c.good) << "accepted";
            // None of the older kinds carries a manifest.
            EXPECT_FALSE(r.manifest.has_value());
        } catch (const EBackupError& e) {
            EXPECT_FALSE(c.good) << e.message().toStdString();
        }
        // Each case's file is removed, so the next case sees only its own.
        QFile::remove(file);
    }
}

TEST_F(BackupFileTest, TheFilterKeepsLoadingInTheChosenDatabase) {
    struct Case {
        const char* what;
        QByteArray in;
        QByteArray out; // empty: refused
    };
    // A single line of over 3 MiB, which must come out whole and unchanged.
    const QByteArray longRow = "INSERT INTO `t` VALUES ('" + QByteArray(3 * 1024 * 1024, 'x') + "');\n";
    const Case cases[] = {
        {"procedure definer", "CREATE DEFINER=`root`@`%` PROCEDURE `p`()\n", "CREATE  PROCEDURE `p`()\n"},
        {"view definer in a version comment",
         "/*!50013 DEFINER=`admin`@`localhost` SQL SECURITY DEFINER */\n",
         "/*!50013  SQL SECURITY DEFINER */\n"},
        {"quoted definer", "CREATE DEFINER='a''b'@'10.0.0.%' FUNCTION f() RETURNS INT RETURN 1;\n",
         "CREATE  FUNCTION f() RETURNS INT RETURN 1;\n"},
        {"row data mentioning a definer", "INSERT INTO `t` VALUES ('DEFINER=`a`@`b`');\n",
         "INSERT INTO `t` VALUES ('DEFINER=`a`@`b`');\n"},
        {"database statements of a --databases dump",
         "CREATE DATABASE /*!32312 IF NOT EXISTS*/ `toko` /*!40100 DEFAULT CHARACTER SET utf8 */;\n"
         "/*!40000 DROP DATABASE IF EXISTS `toko`*/;\nUSE `toko`;\nDROP TABLE IF EXISTS `merk`;\n",
         "DROP TABLE IF EXISTS `merk`;\n"},
        {"the same database picked twice", "USE `toko`;\nSELECT 1;\nuse toko;\n", "SELECT 1;\n"},
        {"a second database", "USE `toko`;\nSELECT 1;\nUSE `mysql`;\nDELETE FROM user;\n", ""},
        {"a routine body is no statement of the file",
         "DELIMITER ;;\nCREATE PROCEDURE p() BEGIN\nDROP DATABASE x;\nEND ;;\nDELIMITER ;\n",
         "DELIMITER ;;\nCREATE PROCEDURE p() BEGIN\nDROP DATABASE x;\nEND ;;\nDELIMITER ;\n"},
        {"a long row passes whole", longRow, longRow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray out;
        TDumpFilter filter([&out](const char* d, qint64 n) { out.append(d, n); });
        try {
            // Fed in small pieces, as a stream arrives.
            for (qsizetype at = 0; at < c.in.size(); at += 7)
                filter.feed(c.in.constData() + at, qMin<qsizetype>(7, c.in.size() - at));
            filter.finish();
            // Only the first 200 bytes are compared, plus the size, so a failure on the long row
            // prints a short message.
            EXPECT_EQ(out.left(200), c.out.left(200));
            EXPECT_EQ(out.size(), c.out.size());
        } catch (const EBackupError& e) {
            // A refusal is right only where the expected output is empty, and its message must
            // name more than one database.
            EXPECT_TRUE(c.out.isEmpty()) << e.message().toStdString();
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("File berisi lebih dari satu database")));
        }
    }
}

TEST_F(BackupFileTest, UnpackingExtractsBesideAndRefusesWhatIsNotSafe) {
    struct Case {
        const char* what;
        QString name;
        std::function<void(const QString& file)> make;
        bool good;
        const char* expected; // part of the refusal
    };
    // Writes a backup whose manifest gives the dump entry the path passed in.
    const auto makeWith = [](const QString& entry) {
        return [entry](const QString& file) {
            TBackupManifest m = SmallManifest();
            m.dumpEntry = entry;
            WriteBackupFile(file, SmallDump(), m);
        };
    };
    const Case cases[] = {
        {"our backup", QStringLiteral("localhost_9393_toko_20240131_1700.sql.xwb"),
         [](const QString& f) { WriteBackupFile(f, SmallDump()); }, true, ""},
        {"old container, upper-case extension", QStringLiteral("lama.sql.XWB"),
         [](const QString& f) { WriteAll(f, oldContainer(SmallDump())); }, true, ""},
        {"entry in a folder", QStringLiteral("folder.sql.xwb"), makeWith(QStringLiteral("sub/dump.sql.gz")),
         false, "tidak aman"},
        {"entry climbing out", QStringLiteral("naik.sql.xwb"), makeWith(QStringLiteral("../dump.sql.gz")),
         false, "tidak aman"},
        {"old entry climbing out", QStringLiteral("naiklama.sql.xwb"),
         [](const QString& f) { WriteAll(f, oldContainer(SmallDump(), "../../etc/x.sql")); }, false,
         "tidak aman"},
        {"damaged", QStringLiteral("rusak.sql.xwb"),
         [](const QString& f) {
             WriteBackupFile(f, SmallDump());
             QByteArray a = ReadAll(f);
             // 700 bytes is more than one 512-byte block, so the cut reaches into the entry data.
             a.chop(700);
             WriteAll(f, a);
         },
         false, "rusak"},
        {"a gzip dump", QStringLiteral("gz.sql.xwb"),
         [](const QString& f) {
             // A bare gzip stream under an .xwb name.
             QByteArray gz;
             TGzipWriter w([&gz](const char* d, qint64 n) { gz.append(d, n); });
             w.write("SELECT 1;\n", 10);
             w.finish();
             WriteAll(f, gz);
         },
         false, "bukan file backup .xwb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh directory per case, so the leftover check sees only this case's file.
        QTemporaryDir dir;
        const QString file = dir.filePath(c.name);
        c.make(file);
        // Computed before unpacking: the path the dump must land on, beside the backup.
        const QString expectedDump = UnpackedName(file);
        try {
            const QString dump = UnpackBackup(file);
            EXPECT_TRUE(c.good) << "unpacked";
            EXPECT_EQ(dump, expectedDump);
            EXPECT_EQ(ReadAll(dump), SmallDump());
            // A second time it would overwrite.
            try {
                // A second unpack must refuse instead of overwriting, and the first output must
                // stay as it was.
                UnpackBackup(file);
                ADD_FAILURE() << "overwrote";
            } catch (const EBackupError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("sudah ada dan tidak ditimpa")));
            }
            EXPECT_EQ(ReadAll(dump), SmallDump());
        } catch (const EBackupError& e) {
            EXPECT_FALSE(c.good) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.expected))) << e.message().toStdString();
            // Nothing left behind, not even a temporary file.
            EXPECT_EQ(FilesIn(dir.path()), QStringList{c.name});
        }
    }
    // Only the final .xwb is dropped; the rest of the name, .sql included, is kept.
    EXPECT_EQ(UnpackedName(QStringLiteral("/bak/localhost_9393_data_lumbarapos_20240131_1700.sql.xwb")),
              QStringLiteral("/bak/localhost_9393_data_lumbarapos_20240131_1700.sql"));
}

// The built program, given a backup file as its only argument, must unpack it with no display and
// no usable platform plugin, exit 0 and print the dump's name; a second run must exit 1 and refuse
// to overwrite.
TEST_F(BackupFileTest, TheProgramUnpacksWithoutWindowOrDatabase) {
    const QString file = path(QStringLiteral("localhost_9393_toko_20240131_1700.sql.XWB"));
    WriteBackupFile(file, SmallDump());
    // No display and no platform plugin: a window could not even be created.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Qt cannot load a platform plugin by this name, so any attempt to create a window would end
    // the run.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("tidak-ada"));
    const auto run = [&] {
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(LUMBARAPOS_PATH), {file});
        EXPECT_TRUE(program.waitForFinished(30000));
        // Both output streams are joined, so the expected text may appear in either.
        return std::make_pair(program.exitCode(), QString::fromLocal8Bit(program.readAllStandardOutput() +
                                                                         program.readAllStandardError()));
    };
    const auto [status, text] = run();
    EXPECT_EQ(status, 0) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("localhost_9393_toko_20240131_1700.sql"))) << text.toStdString();
    EXPECT_EQ(ReadAll(path(QStringLiteral("localhost_9393_toko_20240131_1700.sql"))), SmallDump());
    const auto [again, refusal] = run();
    EXPECT_EQ(again, 1);
    EXPECT_TRUE(refusal.contains(QStringLiteral("tidak ditimpa"))) << refusal.toStdString();
}

TEST_F(BackupFileTest, NamesFollowServerPortDatabaseAndMinute) {
    // The minute is the last part of the name; a sequence above 1 is added as _N, an empty server
    // becomes localhost, slash and backslash become a hyphen, and a quote is kept.
    const QDateTime when(QDate(2024, 1, 31), QTime(17, 5));
    struct Case {
        TBackupTarget target;
        int sequence;
        const char* expected;
    };
    const Case cases[] = {
        {{QStringLiteral("localhost"), 9393, {}, {}, QStringLiteral("data_lumbarapos")},
         1,
         "localhost_9393_data_lumbarapos_20240131_1705.sql.xwb"},
        {{QStringLiteral("localhost"), 9393, {}, {}, QStringLiteral("data_lumbarapos")},
         2,
         "localhost_9393_data_lumbarapos_20240131_1705_2.sql.xwb"},
        {{QString(), 3306, {}, {}, QStringLiteral("toko'ku")},
         1,
         "localhost_3306_toko'ku_20240131_1705.sql.xwb"},
        {{QStringLiteral("10.0.0.5"), 9393, {}, {}, QStringLiteral("a/b\\c")},
         1,
         "10.0.0.5_9393_a-b-c_20240131_1705.sql.xwb"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackupFileName(c.target, when, c.sequence), QString::fromLatin1(c.expected));
}

// The three newest files are kept, plus the first file of each month going back twelve months;
// files of another server, port or database, and files not named as backups, are left alone.
TEST_F(BackupFileTest, RetentionKeepsTheNewestAndTheFirstOfEachRecentMonth) {
    const TBackupTarget target{QStringLiteral("localhost"), 9393, {}, {}, QStringLiteral("toko")};
    struct File {
        const char* name;
        bool kept;
    };
    const File files[] = {
        {"localhost_9393_toko_20261213_0900_2.sql.xwb", true}, // newest three
        {"localhost_9393_toko_20261213_0900.sql.xwb", true},
        {"localhost_9393_toko_20261212_2300.sql.xwb", true},
        {"localhost_9393_toko_20261210_0900.sql.xwb", false},
        {"localhost_9393_toko_20261201_0800.sql.xwb", true}, // first of December
        {"localhost_9393_toko_20261115_0900.sql.xwb", false},
        {"localhost_9393_toko_20261102_0900.sql.xwb", true},  // first of November
        {"localhost_9393_toko_20260105_0900.sql.xwb", true},  // first of January, the twelfth month back
        {"localhost_9393_toko_20251231_2359.sql.xwb", false}, // thirteen months back
        {"localhost_9393_toko_20200101_0000.sql.xwb", false},
        {"10.0.0.5_9393_toko_20200101_0000.sql.xwb", true},   // another server
        {"localhost_9393_toko2_20200101_0000.sql.xwb", true}, // another database
        {"localhost_3306_toko_20200101_0000.sql.xwb", true},  // another port
        {"localhost_9393_toko_20200101_0000.sql", true},      // an unpacked dump
        {"catatan.txt", true},
    };
    for (const File& f : files)
        WriteAll(path(QString::fromLatin1(f.name)), "x");
    const QStringList deleted =
        ApplyRetention(m_dir.path(), target, 3, QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    for (const File& f : files) {
        EXPECT_EQ(QFile::exists(path(QString::fromLatin1(f.name))), f.kept) << f.name;
        // The returned list holds exactly the full paths of the files removed.
        EXPECT_EQ(deleted.contains(path(QString::fromLatin1(f.name))), !f.kept) << f.name;
    }
    // Keeping zero files is refused; this call leaves the time argument out.
    EXPECT_THROW(ApplyRetention(m_dir.path(), target, 0), EBackupError);
}

TEST_F(BackupFileTest, AdministratorsAreRemindedWhenTheNewestBackupIsOlderThanThreeDays) {
    const QDateTime now(QDate(2026, 12, 13), QTime(10, 0));
    // With no backup of this port and database in the folder, the reminder says there is none.
    EXPECT_TRUE(BackupReminder(m_dir.path(), 9393, QStringLiteral("toko"), now)
                    .startsWith(QStringLiteral("Belum ada backup")));
    // Another database's backups do not count.
    WriteAll(path(QStringLiteral("localhost_9393_lain_20261213_0900.sql.xwb")), "x");
    // A backup of another database does not count, so the reminder remains.
    EXPECT_FALSE(BackupReminder(m_dir.path(), 9393, QStringLiteral("toko"), now).isEmpty());
    WriteAll(path(QStringLiteral("localhost_9393_toko_20261209_0900.sql.xwb")), "x");
    const QString reminder = BackupReminder(m_dir.path(), 9393, QStringLiteral("toko"), now);
    // The newest backup of the shop is four days and an hour before now, over the three-day limit.
    EXPECT_TRUE(reminder.contains(QStringLiteral("4 hari yang lalu"))) << reminder.toStdString();
    // A backup from any server name of this port and database counts.
    WriteAll(path(QStringLiteral("127.0.0.1_9393_toko_20261211_0900.sql.xwb")), "x");
    // A backup two days old, from any server name on this port and database, means no reminder, so
    // an empty string is returned.
    EXPECT_EQ(BackupReminder(m_dir.path(), 9393, QStringLiteral("toko"), now), QString());
}

} // namespace
