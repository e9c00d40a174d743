/*
 * Loads the SQL scripts that are built into the program as Qt resources under ":/sql/", reading
 * each one as UTF-8 text. Each public function names one file. A resource that is missing throws
 * EKvError instead of returning an empty script.
 */
#include "KvDBScripts.h"

#include "KvExceptions.h"

#include <QFile>

namespace {

QString resource(const QString& name) {
    QFile f(QStringLiteral(":/sql/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw EKvError(QStringLiteral("Script %1 tidak ditemukan dalam program").arg(name));
    return QString::fromUtf8(f.readAll());
}

} // namespace

QString SchemaScript() {
    return resource(QStringLiteral("schema.sql"));
}
QString ProcedureScript() {
    return resource(QStringLiteral("procedures.sql"));
}
QString EmptyScript() {
    return resource(QStringLiteral("empty.sql"));
}
QString SampleScript() {
    return resource(QStringLiteral("sample.sql"));
}
