/*
 * Builds backup file names from server, port, database and minute, finds such files in a folder
 * again by matching those names, and deletes old ones by a retention rule. BackupFileName and
 * BackupsInFolder stay in step because both pass host and database through namePart and
 * serverPart, so the pattern matches exactly what the name builder writes. ApplyRetention and
 * BackupReminder both rely on BackupsInFolder returning files newest first. The rest reads and
 * writes the backup folder in a settings ini file and unpacks a .xwb backup into its SQL beside
 * it, through a temporary file renamed into place.
 */
#include "Backup.h"

#include "KvFunctions.h"
#include "KvIniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <unistd.h>

namespace {

// A name typed in the dialog as a part of a file name: what would make a folder becomes "-".
QString namePart(const QString& text) {
    // Trimmed before replacing, so surrounding spaces never reach the name: " toko/pusat " becomes
    // "toko-pusat", and each control character below 32 also becomes "-".
    QString out = text.trimmed();
    for (QChar& c : out)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            c = QLatin1Char('-');
    return out;
}

QString serverPart(const QString& host) {
    const QString h = namePart(host);
    // An empty or all-space host becomes "localhost", so a target without a host and one naming
    // localhost write and find the same files.
    return h.isEmpty() ? QStringLiteral("localhost") : h;
}

} // namespace

QString BackupFileName(const TBackupTarget& target, const QDateTime& when, int sequence) {
    // For host "", port 3306 and database "pos" the name starts "localhost_3306_pos_" and goes on
    // with the time as yyyyMMdd_HHmm.
    QString name = serverPart(target.host) + QLatin1Char('_') + QString::number(target.port) +
                   QLatin1Char('_') + namePart(target.database) + QLatin1Char('_') +
                   when.toString(QStringLiteral("yyyyMMdd_HHmm"));
    // A sequence of 2 or more adds "_2" and so on, telling apart backups made in the same minute;
    // 1 or less adds nothing.
    if (sequence > 1)
        name += QLatin1Char('_') + QString::number(sequence);
    return name + QStringLiteral(".sql.xwb");
}

QList<TBackupFile> BackupsInFolder(const QString& folder, const QString& server, int port,
                                   const QString& database) {
    // An empty server matches any host part, which BackupReminder uses to find a database's
    // backups from every server; a given host is escaped because host names carry dots.
    const QString serverPattern =
        server.isEmpty() ? QStringLiteral(".+") : QRegularExpression::escape(serverPart(server));
    // Capture 1 is the date, 2 the time and 3 the optional sequence; the port goes in as a plain
    // number.
    const QRegularExpression pattern(QStringLiteral("^%1_%2_%3_(\\d{8})_(\\d{4})(?:_(\\d+))?\\.sql\\.xwb$")
                                         .arg(serverPattern)
                                         .arg(port)
                                         .arg(QRegularExpression::escape(namePart(database))));
    QList<TBackupFile> files;
    const QDir dir(folder);
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        const QRegularExpressionMatch m = pattern.match(info.fileName());
        if (!m.hasMatch())
            continue;
        const QDateTime when =
            QDateTime::fromString(m.captured(1) + m.captured(2), QStringLiteral("yyyyMMddHHmm"));
        // Digits that form no real date or time, such as month 13, give an invalid QDateTime and
        // the file is skipped.
        if (!when.isValid())
            continue;
        // No sequence suffix counts as 1, the value BackupFileName writes without a suffix.
        files.append({info.absoluteFilePath(), when, m.captured(3).isEmpty() ? 1 : m.captured(3).toInt()});
    }
    std::sort(files.begin(), files.end(), [](const TBackupFile& a, const TBackupFile& b) {
        // Newest minute first; within one minute the higher sequence comes first.
        return a.when != b.when ? a.when > b.when : a.sequence > b.sequence;
    });
    return files;
}

QStringList ApplyRetention(const QString& folder, const TBackupTarget& target, int keep,
                           const QDateTime& now) {
    // Keeps the keep newest backups plus the earliest of each of the last twelve calendar months,
    // the current one included, and deletes the rest; only paths actually removed are returned.
    if (keep < 1)
        throw EBackupError(QStringLiteral("Jumlah backup yang disimpan minimal 1"));
    const QList<TBackupFile> files = BackupsInFolder(folder, target.host, target.port, target.database);
    QSet<QString> kept;
    for (int i = 0; i < files.size() && i < keep; ++i)
        kept.insert(files[i].path);
    // The first backup of each of the last twelve months stays as well (files is newest first).
    const QDate thisMonth(now.date().year(), now.date().month(), 1);
    for (int back = 0; back < 12; ++back) {
        const QDate month = thisMonth.addMonths(-back);
        // Walking files backwards goes oldest first, so the first hit in a month is its earliest
        // backup. With keep 3 and backups over five months, the three newest plus up to five
        // month-firsts stay.
        for (auto it = files.crbegin(); it != files.crend(); ++it) {
            const QDate d = it->when.date();
            if (d.year() == month.year() && d.month() == month.month()) {
                kept.insert(it->path);
                break;
            }
        }
    }
    QStringList deleted;
    // Only files matching the target's name pattern are in files, so nothing else in the folder is
    // removed.
    for (const TBackupFile& f : files)
        if (!kept.contains(f.path) && QFile::remove(f.path))
            deleted.append(f.path);
    return deleted;
}

QString BackupReminder(const QString& folder, int port, const QString& database, const QDateTime& now) {
    // The empty server counts a backup of this port and database made against any host.
    const QList<TBackupFile> files = BackupsInFolder(folder, QString(), port, database);
    const QString hint =
        QStringLiteral("Sebaiknya lakukan backup sekarang: Akses Pengguna > Database > Backup data.");
    if (files.isEmpty())
        return QStringLiteral("Belum ada backup database %1 di folder %2.")
                   .arg(database, QDir::toNativeSeparators(folder)) +
               QStringLiteral("\r\n") + hint;
    const TBackupFile& newest = files.first();
    // 3 * 24 * 3600 is 259200 seconds: a backup 72 hours old gives no reminder, one 73 hours old
    // does; daysTo counts calendar dates crossed, so it may show one more than whole days.
    if (newest.when.secsTo(now) <= 3 * 24 * 3600)
        return QString();
    return QStringLiteral("Backup database %1 terakhir dibuat %2 hari yang lalu (%3).")
               .arg(database)
               .arg(newest.when.daysTo(now))
               .arg(FormatDate(QStringLiteral("dd mmmm yyyy HH:nn"), newest.when)) +
           QStringLiteral("\r\n") + hint;
}

QString BackupFolderSetting(const QString& settingsFile) {
    TKvIniFile ini;
    // A missing or unreadable file, or a blank value, falls back to the program's folder.
    if (ini.load(settingsFile)) {
        const QString folder = QString::fromUtf8(ini.value("backup", "directory")).trimmed();
        if (!folder.isEmpty())
            return folder;
    }
    QString folder = AppDir();
    // size > 1 keeps a lone "/" while other trailing slashes go.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

void SaveBackupFolderSetting(const QString& settingsFile, const QString& folder) {
    TKvIniFile ini;
    // The load result is ignored: a missing file starts empty and an existing one keeps its other
    // keys; only a failed save throws.
    ini.load(settingsFile);
    ini.setValue("backup", "directory", folder.toUtf8());
    if (!ini.save(settingsFile))
        throw EKvError(QStringLiteral("Setting tidak dapat disimpan ke %1").arg(settingsFile));
}

QString UnpackedName(const QString& file) {
    const QFileInfo info(file);
    QString name = info.fileName();
    // Removes every ".xwb" in the file name, in any case, never in the directory: "a.sql.xwb"
    // becomes "a.sql".
    name.remove(QStringLiteral(".xwb"), Qt::CaseInsensitive);
    return info.dir().filePath(name);
}

QString UnpackBackup(const QString& file) {
    const QString failed = QStringLiteral("File tidak dibongkar");
    const QFileInfo info(file);
    if (!info.isFile())
        throw EBackupError(failed, QStringLiteral("file %1 tidak ditemukan").arg(file));
    const QString target = UnpackedName(info.absoluteFilePath());
    // A name that becomes empty, such as ".xwb", or stays unchanged because it has no .xwb, is
    // refused.
    if (QFileInfo(target).fileName().isEmpty() || target == info.absoluteFilePath())
        throw EBackupError(failed, QStringLiteral("nama file harus berakhiran .xwb"));
    if (QFileInfo::exists(target))
        throw EBackupError(failed, QStringLiteral("%1 sudah ada dan tidak ditimpa").arg(target));
    const TBackupKind kind = BackupKindOf(info.absoluteFilePath());
    if (kind != TBackupKind::Lumbara && kind != TBackupKind::OldContainer)
        throw EBackupError(failed, QStringLiteral("%1 bukan file backup .xwb").arg(file));

    // The temporary file sits hidden in the same folder, so the final rename stays within one
    // directory; QTemporaryFile fills in XXXXXX.
    QTemporaryFile temp(
        info.dir().filePath(QLatin1Char('.') + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX")));
    if (!temp.open())
        throw EBackupError(
            failed,
            QStringLiteral("folder %1 tidak dapat ditulisi (%2)").arg(info.dir().path(), temp.errorString()));
    try {
        TDumpReader reader(info.absoluteFilePath());
        // A short write throws, and temp removes its partial file as it goes out of scope.
        for (QByteArray piece = reader.read(); !piece.isEmpty(); piece = reader.read())
            if (temp.write(piece) != piece.size())
                throw EBackupError(QStringLiteral("File tidak dapat ditulis"), temp.errorString());
    } catch (const EBackupError& e) {
        throw EBackupError(failed, e.message());
    }
    // Flushed and synced before the rename, so the file under its final name already has its full
    // content written out.
    if (!temp.flush())
        throw EBackupError(failed, temp.errorString());
    ::fsync(temp.handle());
    // Never over a file that appeared meanwhile.
    if (!temp.rename(target))
        throw EBackupError(failed,
                           QStringLiteral("%1 tidak dapat dibuat (%2)").arg(target, temp.errorString()));
    // Otherwise temp would delete the file, now under its final name, as it goes out of scope.
    temp.setAutoRemove(false);
    return target;
}
