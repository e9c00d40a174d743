#include "KvNumbering.h"

#include "KvDBModule.h"
#include "KvFunctions.h"
#include "KvSQL.h"
#include "TypeUnit.h"

QString NewDocumentNumber(const QString& kindName, TKvDB* db) {
    // Without a connection there is no number, and an empty one would let a save go on.
    db = ModuleOr(db);
    const QVariantList out = db->CallProc(QStringLiteral("sp_kode"), {Quote(kindName)}, 1);
    return out.isEmpty() || out.first().isNull() ? QString() : out.first().toString();
}

void InitNumbering(TKvDB* db) {
    TKvSQL sql;
    sql.Reset();
    sql.Table = QStringLiteral("tempnomor");
    sql.SetFields({QStringLiteral("idnomor"), QStringLiteral("noakhir"), QStringLiteral("prefix"),
                   QStringLiteral("tabel")});
    sql.QuoteValues = false;
    sql.InsertMode = 2;
    // Only tabel is refreshed on an existing row: counters and prefixes are never reset.
    sql.SetKeyFields({QStringLiteral("idnomor"), QStringLiteral("noakhir"), QStringLiteral("prefix")});
    for (int kind = 1; kind <= DokumenCount; ++kind)
        sql.AddRow({QString::number(kind), QStringLiteral("0"), Quote(DokumenPrefix(NDokumen(kind))),
                    Quote(DokumenName(NDokumen(kind)))});
    if (db)
        db->Execute(sql.InsertSQL());
    else
        ExecuteSQL(sql.InsertSQL());
}
