/*
 * Keeps a return being entered in a connection-private work table, one row per goods code, and
 * writes it into the kind's header and detail tables when saved. The constructor creates and
 * empties that table, and New or Load then sets the header state. SetSource must come before
 * SetGoods, because goods are picked only from what the source still has left to take back. Every
 * line setter rewrites its row and reopens qryTemp, which emits linesChanged for the view.
 * Quantities are checked in the base unit: a line's qty times its unit factor is compared with the
 * source's qtysisa. The static members serve a kind by its number alone, without an entry.
 */
#include "ReturDocument.h"

#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvDocumentSupport.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvUnits.h"
#include "TypeUnit.h"

#include <QMap>

// Uses thousands separators and at most four decimals, the scale of the DECIMAL(19,4) columns, so
// no trailing zeros are shown.
QString QtyText(const Decimal& qty) {
    return FormatFloat(QStringLiteral(",0.####"), qty);
}

// Gives how much of a unit with this factor fits in a base-unit amount. A factor of zero or less
// returns the base amount unchanged.
Decimal MostInUnit(const Decimal& base, const Decimal& factor) {
    if (factor <= Decimal())
        return base;
    Decimal most = base / factor;
    // If the quotient times the factor overshoots the base amount, the quotient is lowered so the
    // limit never asks for more than is left.
    if (most * factor > base)
        most -= Decimal::fromUnits(1);
    return most;
}

// ModuleOr picks the connection when db is null; both the work table and qryTemp use that one
// connection.
TReturDocument::TReturDocument(const TReturKind& kind, TKvDB* db, QObject* parent)
    : QObject(parent), m_kind(kind), m_db(ModuleOr(db)) {
    qryTemp = new TKvDataset(m_db, this);
    qryTemp->setObjectName(QStringLiteral("qryTemp"));
    qryTemp->setReadOnly(true);
    // Ordering by urut, the table's AUTO_INCREMENT key, shows the lines in the order they were
    // entered. The primary key on kodebarang lets each goods appear only once.
    qryTemp->setSQL(QStringLiteral("select * from %1 order by urut").arg(m_kind.workTable));
    // Connection-private: every workstation enters its own return.
    exec(QStringLiteral("CREATE temporary table if not exists %1 ("
                        " kodebarang VARCHAR(20) NOT NULL,"
                        " kode VARCHAR(20) DEFAULT NULL,"
                        " namabarang VARCHAR(50) DEFAULT NULL,"
                        " qty DECIMAL(19,4) DEFAULT NULL,"
                        " %2 DECIMAL(19,4) DEFAULT NULL,"
                        " idsatuan INT(11) DEFAULT NULL,"
                        " satuan VARCHAR(20) DEFAULT NULL,"
                        " memo VARCHAR(50) DEFAULT NULL,"
                        " jumlahasli DECIMAL(19,4) DEFAULT NULL,"
                        " jumlahkonv DECIMAL(19,4) DEFAULT NULL,"
                        " idsatuanasli INT(11) DEFAULT NULL,"
                        " qtysisa DECIMAL(19,4) DEFAULT NULL,"
                        " urut INT(11) NOT NULL AUTO_INCREMENT,"
                        " PRIMARY KEY (kodebarang), KEY urut (urut))")
             .arg(m_kind.workTable, m_kind.limitColumn));
    // "if not exists" keeps a table already on this connection from an earlier entry of the same
    // kind, so it is emptied before the first reload.
    exec(QStringLiteral("TRUNCATE ") + m_kind.workTable);
    reloadLines();
}

TReturDocument::~TReturDocument() = default;

void TReturDocument::exec(const QString& sql) const {
    m_db->Execute(sql);
}

void TReturDocument::reloadLines() {
    qryTemp->close();
    qryTemp->open();
    emit linesChanged();
}

int TReturDocument::iduser() const {
    // A negative m_iduser means none was set, and the logged-in user is used.
    return m_iduser >= 0 ? m_iduser : CurrentUser().iduser;
}

// The source is cleared together with the lines, so goods cannot be picked again until SetSource
// is called.
void TReturDocument::New(const QDateTime& now) {
    m_no.clear();
    m_loadedEdit = QDateTime();
    m_posted = false;
    m_source = TSourceInfo();
    m_tanggal = now.date();
    m_idkaryawan = QVariant();
    m_karyawan.clear();
    m_idgudang = QVariant();
    m_gudang.clear();
    m_memo.clear();
    ClearLines();
}

void TReturDocument::Load(const QString& no) {
    const auto h = OpenOn(m_db, QStringLiteral("SELECT r.*, k.nama namakaryawan, g.asalgudang FROM %1 r"
                                               " LEFT JOIN karyawan k ON k.idkaryawan = r.idkaryawan"
                                               " LEFT JOIN gudang g ON g.idgudang = r.%2 WHERE r.%3 = %4")
                                    .arg(m_kind.header, m_kind.warehouseField, m_kind.keyField, Quote(no)));
    // The work table is emptied before the existence check, so a failed load leaves no lines from
    // the previous document on screen.
    exec(QStringLiteral("DELETE FROM ") + m_kind.workTable);
    if (h->isEmpty()) {
        // Reloads before throwing so qryTemp and the grid show the emptied table.
        reloadLines();
        throw EKvError(QStringLiteral("Data tidak ditemukan"));
    }
    auto text = [&](const QString& f) { return h->fieldByName(f).asString(); };
    m_no = text(m_kind.keyField);
    m_loadedEdit = h->fieldByName(QStringLiteral("tgledit")).asDateTime();
    m_posted = h->fieldByName(QStringLiteral("posting")).asInteger() != 0;
    // The source is read again from the key stored in the header. The goods query below depends on
    // m_source.key being current.
    m_source = ReadSource(m_db, *m_kind.source, text(m_kind.source->returnSource));
    m_tanggal = h->fieldByName(QStringLiteral("tanggal")).asDate();
    m_idkaryawan = h->fieldByName(QStringLiteral("idkaryawan")).value();
    m_karyawan = text(QStringLiteral("namakaryawan"));
    m_idgudang = h->fieldByName(m_kind.warehouseField).value();
    m_gudang = text(QStringLiteral("asalgudang"));
    m_memo = text(QStringLiteral("memo"));
    // What is left to take back is counted again now, this return's own lines left out.
    exec(QStringLiteral(
             "INSERT INTO %1 (kodebarang, kode, namabarang, qty, idsatuan, satuan, memo,"
             " jumlahasli, jumlahkonv, idsatuanasli, qtysisa, %2)"
             " SELECT d.kodebarang, b.kode, b.nama, d.qty, d.idsatuan, s.satuan, d.memo,"
             " src.qtysisa / src.jumlahkonv, src.jumlahkonv, src.idsatuan, COALESCE(src.qtysisa, 0),"
             " COALESCE(src.qtysisa, 0) / %3"
             " FROM %4 d JOIN barang b ON b.kodebarang = d.kodebarang"
             " LEFT JOIN satuan s ON s.idsatuan = d.idsatuan"
             " LEFT JOIN (%5) src ON src.kodebarang = d.kodebarang"
             " WHERE d.%6 = %7 ORDER BY b.kode")
             .arg(m_kind.workTable, m_kind.limitColumn, LineFactorSQL(QStringLiteral("d")), m_kind.detail,
                  SourceGoodsSQL(*m_kind.source, m_source.key, m_no), m_kind.keyField, Quote(m_no)));
    // The limit in the line's unit, rounded down like every other.
    for (TReturLine l : Lines()) {
        // The SQL limit is a plain division; it is replaced here by the rounded-down amount in the
        // line's own unit. writeLine also recomputes jumlahasli from qtysisa and jumlahkonv.
        l.limit = MostInUnit(l.qtysisa, UnitFactor(m_db, l.kodebarang, l.idsatuan));
        writeLine(l.kodebarang, l);
    }
    reloadLines();
}

// Throws when the source is missing or not posted, and leaves the current source and lines as they
// were.
void TReturDocument::SetSource(const QString& key) {
    const TSourceInfo info = ReadSource(m_db, *m_kind.source, key);
    if (info.isNull())
        throw EKvError(QStringLiteral("%1 %2 tidak ditemukan").arg(m_kind.source->label, key));
    if (!info.posted)
        throw EKvError(QStringLiteral("%1 %2 belum diposting; barangnya belum keluar/masuk stok.")
                           .arg(m_kind.source->label, info.key));
    // Lines come from the source's goods, so switching to a different source drops them. Choosing
    // the same source again keeps them.
    if (info.key != m_source.key)
        ClearLines();
    m_source = info;
    // The warehouse always follows the source, even for kinds whose warehouse may be changed
    // afterwards.
    m_idgudang = info.idgudang;
    m_gudang = info.gudang;
}

void TReturDocument::SetTanggal(const QDate& tanggal) {
    if (!tanggal.isValid())
        throw EKvError(QStringLiteral("Tanggal Retur tidak sah"));
    m_tanggal = tanggal;
}

void TReturDocument::SetKaryawan(const QVariant& idkaryawan, const QString& nama) {
    IdSQL(idkaryawan);
    m_idkaryawan = idkaryawan;
    m_karyawan = nama;
}

void TReturDocument::SetGudang(const QVariant& idgudang, const QString& nama) {
    // For fixed-warehouse kinds, the warehouse is set only through SetSource.
    if (m_kind.warehouseFixed)
        throw EKvError(QStringLiteral("Gudang retur adalah gudang dokumen asalnya."));
    IdSQL(idgudang);
    m_idgudang = idgudang;
    m_gudang = nama;
}

// --- lines ------------------------------------------------------------------------------------

QString TReturDocument::PickSQL() const {
    // Lists the source's goods that still have something left and are not already on a line, for
    // the goods pick.
    QStringList onLines;
    for (const TReturLine& l : Lines())
        onLines << Quote(l.kodebarang);
    // The NOT IN clause is left out when there are no lines, because "NOT IN ()" is not valid SQL.
    const QString notOnLines = onLines.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" AND x.kodebarang NOT IN (%1)").arg(onLines.join(u", "));
    return QStringLiteral("SELECT * FROM (%1) x WHERE x.qtysisa > 0%2")
        .arg(SourceGoodsSQL(*m_kind.source, m_source.key, m_no), notOnLines);
}

// Returns the base-unit amount the source still allows for these goods, without this return's own
// lines. Goods not in the source give Decimal().
Decimal TReturDocument::Returnable(const QString& kodebarang) const {
    const auto ds =
        OpenOn(m_db, QStringLiteral("SELECT qtysisa FROM (%1) x WHERE x.kodebarang = %2")
                         .arg(SourceGoodsSQL(*m_kind.source, m_source.key, m_no), Quote(kodebarang)));
    return ds->isEmpty() ? Decimal() : ds->field(0).asDecimal();
}

QList<TReturLine> TReturDocument::Lines() const {
    // Reads the work table afresh on every call instead of using qryTemp, so it sees rows written
    // since the last reload.
    const auto ds = OpenOn(m_db, QStringLiteral("select * from %1 order by urut").arg(m_kind.workTable));
    QList<TReturLine> lines;
    for (ds->first(); !ds->eof(); ds->next()) {
        auto t = [&](const QString& f) { return ds->fieldByName(f).asString(); };
        auto d = [&](const QString& f) { return ds->fieldByName(f).asDecimal(); };
        TReturLine l;
        l.kodebarang = t(QStringLiteral("kodebarang"));
        l.kode = t(QStringLiteral("kode"));
        l.namabarang = t(QStringLiteral("namabarang"));
        l.qty = d(QStringLiteral("qty"));
        l.limit = d(m_kind.limitColumn);
        l.idsatuan = ds->fieldByName(QStringLiteral("idsatuan")).value();
        l.satuan = t(QStringLiteral("satuan"));
        l.memo = t(QStringLiteral("memo"));
        l.idsatuanasli = ds->fieldByName(QStringLiteral("idsatuanasli")).value();
        l.jumlahkonv = d(QStringLiteral("jumlahkonv"));
        l.qtysisa = d(QStringLiteral("qtysisa"));
        lines << l;
    }
    return lines;
}

// Throws instead of returning an empty line, so the setters below never write a row that does not
// exist.
TReturLine TReturDocument::Line(const QString& kodebarang) const {
    for (const TReturLine& l : Lines())
        if (l.kodebarang == kodebarang)
            return l;
    throw EKvError(QStringLiteral("Barang %1 tidak ada di detail").arg(kodebarang));
}

int TReturDocument::LineCount() const {
    return m_db->OpenScalar(QStringLiteral("select count(*) from ") + m_kind.workTable, ftInteger).toInt();
}

// An empty replacing inserts a new row. Otherwise the row with the old code is updated, and
// kodebarang itself may change while urut, and so the line's position, stays.
void TReturDocument::writeLine(const QString& replacing, const TReturLine& l) {
    const QString values =
        QStringLiteral("kodebarang = %1, kode = %2, namabarang = %3, qty = %4, %5 = %6, idsatuan = %7,"
                       " satuan = %8, memo = %9, jumlahasli = %10, jumlahkonv = %11, idsatuanasli = %12,"
                       " qtysisa = %13")
            .arg(Quote(l.kodebarang), Quote(l.kode), Quote(l.namabarang.left(50)), l.qty.toString(),
                 m_kind.limitColumn, l.limit.toString(), IdSQL(l.idsatuan), Quote(l.satuan),
                 l.memo.isEmpty() ? QStringLiteral("null") : Quote(l.memo),
                 MostInUnit(l.qtysisa, l.jumlahkonv).toString(), l.jumlahkonv.toString(),
                 IdSQL(l.idsatuanasli), l.qtysisa.toString());
    // namabarang is cut to the column width of 50, and an empty memo is stored as null.
    if (replacing.isEmpty())
        exec(QStringLiteral("INSERT INTO %1 SET %2").arg(m_kind.workTable, values));
    else
        exec(QStringLiteral("UPDATE %1 SET %2 WHERE kodebarang = %3")
                 .arg(m_kind.workTable, values, Quote(replacing)));
}

// Puts the goods on a new line, or onto the line with code replacing.
void TReturDocument::SetGoods(const QString& replacing, const QString& kodebarang) {
    if (m_source.isNull())
        throw EKvError(m_kind.source->label + QStringLiteral(" harus diisi"));
    // Choosing the code a line already has changes nothing, so that line keeps its qty and unit.
    if (kodebarang == replacing)
        return;
    for (const TReturLine& l : Lines())
        if (l.kodebarang == kodebarang)
            throw EKvError(QStringLiteral("Barang %1 sudah ada di baris lain").arg(l.kode));
    const auto ds =
        OpenOn(m_db, QStringLiteral("SELECT * FROM (%1) x WHERE x.kodebarang = %2")
                         .arg(SourceGoodsSQL(*m_kind.source, m_source.key, m_no), Quote(kodebarang)));
    // Rejects goods that are not in the source or have nothing left. For example, goods sold as 10
    // and already returned as 10 have qtysisa 0.
    if (ds->isEmpty() || ds->fieldByName(QStringLiteral("qtysisa")).asDecimal() <= Decimal())
        throw EKvError(QStringLiteral("Data salah atau barang telah diretur semua"));
    TReturLine l;
    l.kodebarang = kodebarang;
    l.kode = ds->fieldByName(QStringLiteral("kode")).asString();
    l.namabarang = ds->fieldByName(QStringLiteral("nama")).asString();
    l.idsatuan = ds->fieldByName(QStringLiteral("idsatuan")).value();
    // A new line starts in the source line's unit, so its limit uses the source's conversion
    // jumlahkonv.
    l.idsatuanasli = l.idsatuan;
    l.satuan = ds->fieldByName(QStringLiteral("satuan")).asString();
    l.jumlahkonv = ds->fieldByName(QStringLiteral("jumlahkonv")).asDecimal();
    l.qtysisa = ds->fieldByName(QStringLiteral("qtysisa")).asDecimal();
    l.limit = MostInUnit(l.qtysisa, l.jumlahkonv);
    writeLine(replacing, l);
    reloadLines();
}

QString TReturDocument::cap(TReturLine& l) const {
    // qty is in the line's unit and qtysisa is in the base unit. For example, qty 3 boxes of 4 is
    // 12, which exceeds qtysisa 10, so qty is set to the line's limit and the kind's message is
    // returned. When qty fits, an empty string is returned.
    if (l.qty * UnitFactor(m_db, l.kodebarang, l.idsatuan) <= l.qtysisa)
        return {};
    l.qty = l.limit;
    return m_kind.limitMessage;
}

QString TReturDocument::SetQty(const QString& kodebarang, const Decimal& qty) {
    // A quantity over the limit is not rejected; it is lowered by cap, and the message is returned
    // for the screen to show.
    if (qty.isNegative())
        throw EKvError(QStringLiteral("Qty tidak boleh minus."));
    TReturLine l = Line(kodebarang);
    l.qty = qty;
    const QString message = cap(l);
    writeLine(kodebarang, l);
    reloadLines();
    return message;
}

QString TReturDocument::SetUnit(const QString& kodebarang, const QVariant& idsatuan) {
    TReturLine l = Line(kodebarang);
    bool offered = false;
    // Only the units Units offers may be used. The offered entry's satuan is copied so the caption
    // matches the id.
    for (const TReturUnit& u : Units(kodebarang))
        if (IdSQL(u.idsatuan) == IdSQL(idsatuan)) {
            offered = true;
            l.satuan = u.satuan;
        }
    if (!offered)
        throw EKvError(QStringLiteral("Satuan tersebut tidak bisa dipakai untuk barang %1").arg(l.kode));
    l.idsatuan = idsatuan;
    // The limit is recomputed for the new unit's factor, and the quantity entered earlier is then
    // capped against it. For example, qty 5 in the base unit becomes 5 boxes of 4, which is 20
    // against qtysisa 10.
    l.limit = MostInUnit(l.qtysisa, UnitFactor(m_db, kodebarang, idsatuan));
    const QString message = cap(l);
    writeLine(kodebarang, l);
    reloadLines();
    return message;
}

// The length is checked here and checked again in Validate before a save.
void TReturDocument::SetLineMemo(const QString& kodebarang, const QString& memo) {
    if (memo.size() > m_kind.lineMemoMax)
        throw EKvError(QStringLiteral("Memo tidak boleh lebih dari %1 karakter").arg(m_kind.lineMemoMax));
    TReturLine l = Line(kodebarang);
    l.memo = memo;
    writeLine(kodebarang, l);
    reloadLines();
}

// Returns at most two units, the source line's unit first (urut 0) and then the goods' base unit.
QList<TReturUnit> TReturDocument::Units(const QString& kodebarang) const {
    // The unit the source holds the goods in, and the base unit.
    const auto ds = OpenOn(
        m_db,
        QStringLiteral("SELECT b.idsatuan, s.satuan, 1 urut FROM barang b JOIN satuan s ON s.idsatuan ="
                       " b.idsatuan WHERE b.kodebarang = %1"
                       " UNION SELECT d.idsatuan, s.satuan, 0 FROM %2 d JOIN satuan s ON s.idsatuan ="
                       " d.idsatuan WHERE d.%3 = %4 AND d.kodebarang = %1"
                       " ORDER BY urut")
            .arg(Quote(kodebarang), m_kind.source->lines, m_kind.source->keyField, Quote(m_source.key)));
    QList<TReturUnit> units;
    for (ds->first(); !ds->eof(); ds->next()) {
        // UNION does not merge the two rows when both units are the same, because their urut
        // differs, so an id already listed is skipped here.
        bool seen = false;
        for (const TReturUnit& u : units)
            seen = seen || IdSQL(u.idsatuan) == IdSQL(ds->field(0).value());
        if (!seen)
            units << TReturUnit{ds->field(0).value(), ds->field(1).asString()};
    }
    return units;
}

void TReturDocument::RemoveLine(const QString& kodebarang) {
    exec(QStringLiteral("DELETE FROM %1 WHERE kodebarang = %2").arg(m_kind.workTable, Quote(kodebarang)));
    reloadLines();
}

void TReturDocument::ClearLines() {
    exec(QStringLiteral("DELETE FROM ") + m_kind.workTable);
    reloadLines();
}

// --- save -------------------------------------------------------------------------------------

QString TReturDocument::MissingField() const {
    // Returns the caption of the first missing field, in the order source, employee, warehouse; an
    // empty string means none is missing.
    if (m_source.isNull())
        return m_kind.sourceLabel;
    if (NoId(m_idkaryawan))
        return QStringLiteral("Karyawan");
    if (NoId(m_idgudang))
        return m_kind.warehouseLabel;
    return {};
}

void TReturDocument::Validate() const {
    const QString missing = MissingField();
    if (!missing.isEmpty())
        throw EKvError(missing + QStringLiteral(" harus diisi"));
    if (!m_tanggal.isValid())
        throw EKvError(QStringLiteral("Tanggal Retur tidak sah"));
    // Lines at zero are allowed and are skipped by Write, but at least one line must have a
    // quantity above zero.
    bool any = false;
    for (const TReturLine& l : Lines()) {
        if (l.qty.isNegative())
            throw EKvError(QStringLiteral("Qty %1 tidak boleh minus.").arg(l.kode));
        if (l.memo.size() > m_kind.lineMemoMax)
            throw EKvError(QStringLiteral("Memo %1 tidak boleh lebih dari %2 karakter")
                               .arg(l.kode, QString::number(m_kind.lineMemoMax)));
        any = any || l.qty > Decimal();
    }
    // Lines left at 0 are not stored; a return of nothing is no return.
    if (!any)
        throw EKvError(QStringLiteral("Detail barang yang diretur harus diisi"));
}

// Carries the tgledit read at load or after the last save, along with the table, key field, number
// and posting field.
TKvDocumentHeader TReturDocument::Header() const {
    TKvDocumentHeader h(m_kind.header, m_kind.keyField, m_no, QStringLiteral("posting"));
    h.loadedEdit = m_loadedEdit;
    return h;
}

QList<TKvDocumentRef> TReturDocument::Sources() const {
    return {TKvDocumentRef{m_kind.source->table, m_kind.source->keyField, m_source.key}};
}

// Includes lines left at zero, although Write does not store them.
QStringList TReturDocument::GoodsToLock() const {
    QStringList keys;
    for (const TReturLine& l : Lines())
        keys << l.kodebarang;
    return keys;
}

QString TReturDocument::NumberingKind() const {
    return m_kind.numbering;
}

// Repeats every check against the source as it stands under the lock, using db, which may be a
// different connection than m_db.
void TReturDocument::CheckUnderLock(TKvDB* db) {
    db = ModuleOr(db);
    Validate();
    // The source as it stands now that it is locked.
    const TSourceInfo source = ReadSource(db, *m_kind.source, m_source.key);
    if (source.isNull())
        throw EKvError(QStringLiteral("%1 %2 tidak ditemukan lagi; mungkin sudah dihapus oleh pengguna lain.")
                           .arg(m_kind.source->label, m_source.key));
    if (!source.posted)
        throw EKvError(QStringLiteral("%1 %2 belum diposting; barangnya belum keluar/masuk stok.")
                           .arg(m_kind.source->label, source.key));
    // The return date may equal the source's date but may not come before it.
    if (m_tanggal < source.tanggal)
        throw EKvError(
            QStringLiteral("Tanggal Retur tidak boleh sebelum tanggal %1 (%2)")
                .arg(m_kind.source->label, FormatDate(QStringLiteral("dd/mm/yyyy"), source.tanggal)));
    // The source's warehouse is compared again in case the source was changed after SetSource.
    if (m_kind.warehouseFixed && IdSQL(m_idgudang) != IdSQL(source.idgudang))
        throw EKvError(QStringLiteral("Gudang retur adalah gudang dokumen asalnya."));

    // need holds each goods' total in the base unit. kodebarang is unique in the work table, so
    // each key is filled once.
    QMap<QString, Decimal> need;
    QMap<QString, QString> names;
    for (const TReturLine& l : Lines()) {
        // Zero lines are not stored, so they need neither a unit check nor stock.
        if (l.qty <= Decimal())
            continue;
        bool offered = false;
        for (const TReturUnit& u : Units(l.kodebarang))
            offered = offered || IdSQL(u.idsatuan) == IdSQL(l.idsatuan);
        if (!offered)
            throw EKvError(
                QStringLiteral("Satuan %1 tidak bisa dipakai untuk barang %2").arg(l.satuan, l.kode));
        need[l.kodebarang] += l.qty * UnitFactor(db, l.kodebarang, l.idsatuan);
        names[l.kodebarang] = l.namabarang.isEmpty() ? l.kode : l.namabarang;
    }
    // The remaining amounts leave out this return's own lines, so re-saving an edited return does
    // not count its old quantities against itself.
    const auto left = OpenOn(db, SourceGoodsSQL(*m_kind.source, source.key, m_no));
    QMap<QString, Decimal> returnable;
    for (left->first(); !left->eof(); left->next())
        returnable[left->fieldByName(QStringLiteral("kodebarang")).asString()] =
            left->fieldByName(QStringLiteral("qtysisa")).asDecimal();
    for (auto it = need.cbegin(); it != need.cend(); ++it) {
        if (!returnable.contains(it.key()))
            throw EKvError(QStringLiteral("Barang %1 tidak ada di %2 %3")
                               .arg(names.value(it.key()), m_kind.source->label, source.key));
        const Decimal rest = returnable.value(it.key());
        // For example, 3 boxes of 4 need 12 base units, and against a rest of 10 the save is
        // refused with both amounts in the base unit.
        if (it.value() > rest)
            throw EKvError(
                QStringLiteral("Qty retur %1 melebihi sisa yang bisa diretur: %2, diretur %3 (satuan dasar)")
                    .arg(names.value(it.key()), QtyText(rest), QtyText(it.value())));
        // Only outgoing kinds take goods out of the warehouse, so only they need stock on hand.
        if (m_kind.outgoing) {
            const Decimal stock = LockedStock(db, it.key(), int(m_idgudang.toLongLong()));
            if (it.value() > stock)
                throw EKvError(
                    QStringLiteral("Stok %1 di gudang %2 tidak mencukupi: tersedia %3, dibutuhkan %4"
                                   " (satuan dasar)")
                        .arg(names.value(it.key()), m_gudang, QtyText(stock), QtyText(it.value())));
        }
    }
}

// Writes the header, detail, posting and source flag through db, with number as the key.
void TReturDocument::Write(TKvDB* db, const QString& number) {
    db = ModuleOr(db);
    const QString key = Quote(number);
    const QStringList columns = {QStringLiteral("tanggal"),    m_kind.source->returnSource,
                                 QStringLiteral("idkaryawan"), m_kind.warehouseField,
                                 QStringLiteral("memo"),       QStringLiteral("iduser"),
                                 QStringLiteral("posting")};
    // values lines up with columns by position; the UPDATE branch pairs them by index. posting is
    // always 1, and a user id of zero or less is stored as null.
    const QStringList values = {QuotedDate(QStringLiteral("yyyy-mm-dd"), m_tanggal),
                                Quote(m_source.key),
                                IdSQL(m_idkaryawan),
                                IdSQL(m_idgudang),
                                Quote(m_memo),
                                iduser() > 0 ? QString::number(iduser()) : QStringLiteral("null"),
                                QStringLiteral("1")};
    // A new return is inserted under the given number, and an existing one is updated in place
    // under the same number.
    if (isNew()) {
        db->Execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5)")
                        .arg(m_kind.header, m_kind.keyField, columns.join(u", "), key, values.join(u", ")));
    } else {
        QStringList set;
        for (int i = 0; i < columns.size(); ++i)
            set << columns[i] + QStringLiteral(" = ") + values[i];
        db->Execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = %4")
                        .arg(m_kind.header, set.join(u", "), m_kind.keyField, key));
        // Old detail rows are removed so the insert below rebuilds the detail from the work table.
        db->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(m_kind.detail, m_kind.keyField, key));
        // Only the return's own rows: another kind's rows under the same number are not ours.
        db->Execute(QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi = %1 AND jenistransaksi = %2")
                        .arg(key, QString::number(m_kind.cardKind)));
    }
    // Only lines with a code and a quantity above zero are stored, in entry order.
    db->Execute(QStringLiteral("INSERT INTO %1 (%2, kodebarang, qty, idsatuan, memo)"
                               " SELECT %3, kodebarang, qty, idsatuan, memo FROM %4"
                               " WHERE kodebarang <> '' AND qty > 0 ORDER BY urut")
                    .arg(m_kind.detail, m_kind.keyField, key, m_kind.workTable));
    // The kind's posting procedure runs on the freshly written detail.
    db->Execute(QStringLiteral("CALL %1(%2)").arg(m_kind.procedure, key));
    // Marks the source as having a return. DeleteStatements clears this flag when no return names
    // the source any more.
    db->Execute(QStringLiteral("UPDATE %1 SET retur = 1 WHERE %2 = %3")
                    .arg(m_kind.source->table, m_kind.source->keyField, Quote(m_source.key)));
}

void TReturDocument::Saved(const QString& number) {
    m_no = number;
    m_posted = true;
    // tgledit is read back from the stored row instead of being taken from the local clock.
    m_loadedEdit = m_db->OpenScalar(QStringLiteral("select tgledit from %1 where %2 = %3")
                                        .arg(m_kind.header, m_kind.keyField, Quote(number)),
                                    ftDateTime)
                       .toDateTime();
}

// The save itself is run by SaveDocument on this document and m_db.
QString TReturDocument::Save() {
    return SaveDocument(*this, m_db);
}

void TReturDocument::DeleteStatements(const TReturKind& kind, TKvDB* db, const QString& no) {
    db = ModuleOr(db);
    const QString key = Quote(no);
    // The source key is read before the header row is deleted, since it cannot be read afterwards.
    const QString source =
        db->OpenScalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                           .arg(kind.source->returnSource, kind.header, kind.keyField, key),
                       ftString)
            .toString();
    db->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(kind.detail, kind.keyField, key));
    db->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(kind.header, kind.keyField, key));
    // A return without a source has no flag to update.
    if (source.isEmpty())
        return;
    // The source keeps its flag while another return names it.
    db->Execute(QStringLiteral("UPDATE %1 SET retur = IF(EXISTS (SELECT 1 FROM %2 WHERE %3 = %4), 1, 0)"
                               " WHERE %5 = %4")
                    .arg(kind.source->table, kind.header, kind.source->returnSource, Quote(source),
                         kind.source->keyField));
}

// Describes the kind for posting: the header table, its key and posting fields, the kind's stock
// card type and its procedure.
TKvPostingDef TReturDocument::PostingDef(const TReturKind& kind) {
    TKvPostingDef def;
    def.table = kind.header;
    def.keyField = kind.keyField;
    def.postingField = QStringLiteral("posting");
    def.cardKinds = {kind.cardKind};
    def.postProcedure = kind.procedure;
    return def;
}

// Throws on the first detail line, in kodebarang order, whose stock card sum in the header's
// warehouse is below zero.
void TReturDocument::CheckPostedStock(const TReturKind& kind, TKvDB* db, const QString& no) {
    // Incoming kinds only add stock, so they cannot drive it below zero.
    if (!kind.outgoing)
        return;
    db = ModuleOr(db);
    // The subquery sums stok_in minus stok_out over every stock card row for the goods in the
    // header's warehouse, with 0 when there are none.
    const auto ds =
        OpenOn(db, QStringLiteral("SELECT b.nama, g.asalgudang,"
                                  " (SELECT COALESCE(SUM(k.stok_in - k.stok_out), 0) FROM kartu_stok k"
                                  " WHERE k.kodebarang = d.kodebarang AND k.idgudang = h.%1) AS stok"
                                  " FROM %2 d JOIN %3 h ON h.%4 = d.%4"
                                  " JOIN barang b ON b.kodebarang = d.kodebarang"
                                  " LEFT JOIN gudang g ON g.idgudang = h.%1 WHERE d.%4 = %5"
                                  " ORDER BY d.kodebarang")
                       .arg(kind.warehouseField, kind.detail, kind.header, kind.keyField, Quote(no)));
    for (ds->first(); !ds->eof(); ds->next())
        if (ds->field(2).asDecimal().isNegative())
            throw EKvError(QStringLiteral("Stok %1 di gudang %2 akan menjadi minus (%3); proses dibatalkan.")
                               .arg(ds->field(0).asString(), ds->field(1).asString(),
                                    QtyText(ds->field(2).asDecimal())));
}
