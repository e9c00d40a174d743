/*
 * Turns a TBackupManifest into indented JSON and back. toJson writes every field under fixed keys,
 * with the dump's sizes and hashes in a nested "dump" object; fromJson reads the same keys and
 * throws EBackupError for text that does not parse, names another format, lacks a version, comes
 * from a newer format, or lacks the dump entry, either size, a 64-character hash or the database.
 * Other fields that are missing fall back to Qt's empty or zero values.
 */
#include "BackupManifest.h"

#include "BackupTypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QByteArray TBackupManifest::toJson() const {
    QJsonObject o;
    o[QStringLiteral("format")] = QString::fromLatin1(FormatName);
    o[QStringLiteral("formatVersion")] = formatVersion;
    o[QStringLiteral("program")] = program;
    o[QStringLiteral("programVersion")] = programVersion;
    o[QStringLiteral("schemaVersion")] = schemaVersion;
    o[QStringLiteral("serverVersion")] = serverVersion;
    o[QStringLiteral("host")] = host;
    o[QStringLiteral("port")] = port;
    o[QStringLiteral("database")] = database;
    // Written in UTC as an ISO string, so the value reads the same wherever it is opened.
    o[QStringLiteral("created")] = created.toUTC().toString(Qt::ISODate);
    QJsonArray t;
    // Row counts go out as JSON numbers, which are doubles, so estimates above 2^53 lose
    // precision.
    for (const TManifestTable& table : tables)
        t.append(QJsonObject{{QStringLiteral("name"), table.name},
                             {QStringLiteral("type"), table.type},
                             {QStringLiteral("rows"), double(table.rows)}});
    o[QStringLiteral("tables")] = t;
    o[QStringLiteral("routines")] = QJsonArray::fromStringList(routines);
    o[QStringLiteral("triggers")] = QJsonArray::fromStringList(triggers);
    QJsonObject dump;
    dump[QStringLiteral("entry")] = dumpEntry;
    // Sizes go out as decimal strings rather than numbers so 64-bit values keep every digit;
    // fromJson reads them back with toLongLong.
    dump[QStringLiteral("size")] = QString::number(dumpSize);
    dump[QStringLiteral("sha256")] = QString::fromLatin1(dumpSha256);
    dump[QStringLiteral("compressedSize")] = QString::number(compressedSize);
    dump[QStringLiteral("compressedSha256")] = QString::fromLatin1(compressedSha256);
    o[QStringLiteral("dump")] = dump;
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

TBackupManifest TBackupManifest::fromJson(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Builds the damaged-file error, with the reason placed after "manifest" in the detail.
    const auto bad = [](const QString& why) {
        return EBackupError(QStringLiteral("File backup rusak"), QStringLiteral("manifest %1").arg(why));
    };
    // Text that parses but is an array or a bare value is refused like text that does not parse.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw bad(QStringLiteral("tidak dapat dibaca"));
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != QLatin1String(FormatName))
        throw bad(QStringLiteral("bukan milik Lumbara POS"));
    TBackupManifest m;
    // A missing or non-numeric formatVersion reads as 0 and is refused as having no version.
    m.formatVersion = o.value(QStringLiteral("formatVersion")).toInt();
    if (m.formatVersion < 1)
        throw bad(QStringLiteral("tanpa versi format"));
    // A newer format gets its own summary instead of the damaged-file one, and the detail names
    // the version found.
    if (m.formatVersion > CurrentFormat)
        throw EBackupError(QStringLiteral("File backup dibuat oleh versi program yang lebih baru"),
                           QStringLiteral("format %1").arg(m.formatVersion));
    m.program = o.value(QStringLiteral("program")).toString();
    m.programVersion = o.value(QStringLiteral("programVersion")).toString();
    m.schemaVersion = o.value(QStringLiteral("schemaVersion")).toString();
    m.serverVersion = o.value(QStringLiteral("serverVersion")).toString();
    m.host = o.value(QStringLiteral("host")).toString();
    // A missing port reads as 0, and a missing or malformed created gives an invalid QDateTime;
    // neither is refused.
    m.port = o.value(QStringLiteral("port")).toInt();
    m.database = o.value(QStringLiteral("database")).toString();
    m.created = QDateTime::fromString(o.value(QStringLiteral("created")).toString(), Qt::ISODate);
    for (const QJsonValue& v : o.value(QStringLiteral("tables")).toArray()) {
        const QJsonObject t = v.toObject();
        // Rows come back as a double cut to qint64; a missing value gives 0.
        m.tables.append({t.value(QStringLiteral("name")).toString(),
                         t.value(QStringLiteral("type")).toString(),
                         qint64(t.value(QStringLiteral("rows")).toDouble())});
    }
    for (const QJsonValue& v : o.value(QStringLiteral("routines")).toArray())
        m.routines.append(v.toString());
    for (const QJsonValue& v : o.value(QStringLiteral("triggers")).toArray())
        m.triggers.append(v.toString());
    const QJsonObject dump = o.value(QStringLiteral("dump")).toObject();
    m.dumpEntry = dump.value(QStringLiteral("entry")).toString();
    bool okSize = false, okCompressed = false;
    // An absent or non-numeric string leaves okSize or okCompressed false, which the check below
    // refuses.
    m.dumpSize = dump.value(QStringLiteral("size")).toString().toLongLong(&okSize);
    m.dumpSha256 = dump.value(QStringLiteral("sha256")).toString().toLatin1();
    m.compressedSize = dump.value(QStringLiteral("compressedSize")).toString().toLongLong(&okCompressed);
    m.compressedSha256 = dump.value(QStringLiteral("compressedSha256")).toString().toLatin1();
    // Only each hash's length is checked: 64 characters, the hex length of a SHA-256 digest.
    if (m.dumpEntry.isEmpty() || !okSize || !okCompressed || m.dumpSha256.size() != 64 ||
        m.compressedSha256.size() != 64 || m.database.isEmpty())
        throw bad(QStringLiteral("tidak lengkap"));
    return m;
}

// Names in manifest order, which checkStaged compares with the staged tables.
QStringList TBackupManifest::tableNames() const {
    QStringList names;
    for (const TManifestTable& t : tables)
        names.append(t.name);
    return names;
}
