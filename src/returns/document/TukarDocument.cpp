/*
 * Keeps an exchange of goods with a customer or a supplier: goods given back, from a source
 * document or freely, go to a BS warehouse, and replacement goods move through a standard
 * warehouse, the kind deciding which side leaves stock. Each side is edited in its own connection
 * temporary table, shown through a read-only dataset that every edit re-opens before emitting
 * linesChanged. Header setters clear a side's lines when the source or that side's warehouse
 * changes, since the limits, prices and stock behind them no longer hold. A loaded exchange is
 * edited in Change mode, or in Replacement mode, which only adds the replacement to one that has
 * none. Write and Saved read m_storedPosted, which CheckUnderLock sets, so that check must run
 * first on each save.
 */
#include "TukarDocument.h"

#include "DocumentCalc.h"
#include "GoodsSQL.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvDocumentSupport.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvUnits.h"
#include "ReturDocument.h"
#include "TypeUnit.h"

#include <QMap>

namespace {

// The give-back side's table and the replacement side's; the names do not depend on the kind, so
// customer and supplier exchanges share them.
const char* const BSTable = "GudangBSTemp";
const char* const StandardTable = "GudangStandardTemp";

// Current stock of goods in one warehouse as all card rows' in minus out, 0 with no rows (in 10,
// out 3 gives 7). It reads without a lock, so it serves the pick list and PostParts, while the
// save's own check uses LockedStock.
QString stockSQL(const QString& goods, const QVariant& idgudang) {
    return QStringLiteral("(SELECT COALESCE(SUM(k.stok_in - k.stok_out), 0) FROM kartu_stok k"
                          " WHERE k.kodebarang = %1 AND k.idgudang = %2)")
        .arg(goods, IdSQL(idgudang));
}

// The selling price per base unit of goods in price tier tier (an SQL expression).
QString tierPriceSQL(const QString& goods, const QString& tier) {
    // The subquery yields NULL when the goods have no price in that tier, which is why PickSQL
    // falls back to tier 1 and then to 0; LIMIT 1 takes one row when several match.
    return QStringLiteral("(SELECT %1 FROM barang g JOIN barang_harga bh ON bh.kodebarang = g.kodebarang"
                          " LEFT JOIN barang_satuan bt ON bt.kodebarang = g.kodebarang AND bt.idsatuan_konv ="
                          " bh.idsatuan WHERE g.kodebarang = %2 AND bh.idharga = %3 LIMIT 1)")
        .arg(TierPricePerBaseUnitSQL(QStringLiteral("g"), QStringLiteral("bh"), QStringLiteral("bt")), goods,
             tier);
}

} // namespace

// kodebarang is the primary key, so each side holds one line per goods and a second insert of the
// same goods fails; urut counts up as lines are inserted and gives the entry order.
TTukarDocument::TTukarDocument(const TTukarKind& kind, TKvDB* db, QObject* parent)
    : QObject(parent), m_kind(kind), m_db(ModuleOr(db)) {
    // Connection-private, one pair for both directions: the entry screens are modal, and each
    // document empties them when it is made.
    for (const char* name : {BSTable, StandardTable})
        exec(QStringLiteral("CREATE temporary table if not exists %1 ("
                            " kodebarang VARCHAR(20) NOT NULL,"
                            " kode VARCHAR(20) NOT NULL,"
                            " namabarang varchar(50) DEFAULT NULL,"
                            " idsatuan INT(11) DEFAULT NULL,"
                            " satuan varchar(30) DEFAULT NULL,"
                            " qty DECIMAL(19,4) DEFAULT NULL,"
                            " qtymaks DECIMAL(19,4) DEFAULT 0,"
                            " harga DECIMAL(19,4) DEFAULT NULL,"
                            " hargadasar DECIMAL(19,4) DEFAULT NULL,"
                            " total DECIMAL(19,4) DEFAULT NULL,"
                            " memo VARCHAR(100) DEFAULT NULL,"
                            " urut INT(11) NOT NULL AUTO_INCREMENT,"
                            " PRIMARY KEY (kodebarang), KEY urut (urut))")
                 .arg(QString::fromLatin1(name)));
    qryBS = new TKvDataset(m_db, this);
    qryBS->setObjectName(QStringLiteral("qryBS"));
    qryStandard = new TKvDataset(m_db, this);
    qryStandard->setObjectName(QStringLiteral("qryStandard"));
    // TRUNCATE drops whatever an earlier document left on this connection and restarts urut; later
    // clears use DELETE, which leaves gaps in urut that only the ordering sees, since Write
    // renumbers lines from 1.
    for (TTukarSide side : {TTukarSide::GiveBack, TTukarSide::Replacement}) {
        dataset(side)->setReadOnly(true);
        dataset(side)->setSQL(QStringLiteral("select * from %1 order by urut").arg(table(side)));
        exec(QStringLiteral("TRUNCATE ") + table(side));
        reloadLines(side);
    }
}

TTukarDocument::~TTukarDocument() = default;

// Used by Validate when the give-back side has no line above 0.
QString TTukarDocument::EmptyGiveBackMessage() {
    return QStringLiteral(
        "Maaf, data barang yang ingin ditukar masih kosong.silakan inputkan data terlebih dahulu");
}

// Used by Validate when the replacement is on but has no line above 0.
QString TTukarDocument::EmptyReplacementMessage() {
    return QStringLiteral("Maaf, data barang pengganti kosong.silakan inputkan data terlebih dahulu");
}

QString TTukarDocument::table(TTukarSide side) const {
    return QString::fromLatin1(side == TTukarSide::GiveBack ? BSTable : StandardTable);
}

TKvDataset* TTukarDocument::dataset(TTukarSide side) const {
    return side == TTukarSide::GiveBack ? qryBS : qryStandard;
}

void TTukarDocument::exec(const QString& sql) const {
    m_db->Execute(sql);
}

// Re-running the select is how the shown rows follow each SQL edit to the table; the signal tells
// listeners which side changed.
void TTukarDocument::reloadLines(TTukarSide side) {
    dataset(side)->close();
    dataset(side)->open();
    emit linesChanged(side);
}

// m_iduser when it is 0 or above, else CurrentUser()'s id; Write stores NULL for anything not
// above 0.
int TTukarDocument::iduser() const {
    return m_iduser >= 0 ? m_iduser : CurrentUser().iduser;
}

// Starts with the source on but not chosen, both dates on today's date and the replacement off,
// and empties both sides.
void TTukarDocument::New(const QDateTime& now) {
    m_mode = Mode::New;
    m_no.clear();
    m_loadedEdit = QDateTime();
    m_posted = false;
    m_sourceOn = true;
    m_source = TSourceInfo();
    m_idparty = m_idkaryawan = m_idbs = m_idstd = QVariant();
    m_party.clear();
    m_karyawan.clear();
    m_bs.clear();
    m_std.clear();
    m_tglkembali = m_tgltukar = now.date();
    m_replacementOn = false;
    m_catatan.clear();
    ClearLines(TTukarSide::GiveBack);
    ClearLines(TTukarSide::Replacement);
}

// Any mode but Replacement loads for change. Both tables are emptied before the not-found check,
// so a failed load leaves both sides empty and signalled instead of showing the previous
// document's lines.
void TTukarDocument::Load(const QString& no, Mode mode, const QDateTime& now) {
    const auto h = OpenOn(
        m_db, QStringLiteral("SELECT h.*, p.nama namaparty, k.nama namakaryawan,"
                             " gb.asalgudang gudangbs, gs.asalgudang gudangstandard FROM %1 h"
                             " LEFT JOIN %2 p ON p.%3 = h.%3"
                             " LEFT JOIN karyawan k ON k.idkaryawan = h.idkaryawan"
                             " LEFT JOIN gudang gb ON gb.idgudang = h.idgudangbs"
                             " LEFT JOIN gudang gs ON gs.idgudang = h.idgudangstandart"
                             " WHERE h.%4 = %5")
                  .arg(m_kind.header, m_kind.partyTable, m_kind.partyField, m_kind.keyField, Quote(no)));
    exec(QStringLiteral("DELETE FROM ") + table(TTukarSide::GiveBack));
    exec(QStringLiteral("DELETE FROM ") + table(TTukarSide::Replacement));
    if (h->isEmpty()) {
        reloadLines(TTukarSide::GiveBack);
        reloadLines(TTukarSide::Replacement);
        throw EKvError(QStringLiteral("Data tidak ditemukan"));
    }
    auto text = [&](const QString& f) { return h->fieldByName(f).asString(); };
    const bool hasReplacement = h->fieldByName(QStringLiteral("penukaran")).asInteger() != 0;
    // The replacement step is only for an exchange whose replacement is not yet recorded.
    if (mode == Mode::Replacement && hasReplacement)
        throw EKvError(QStringLiteral("Penukaran barang %1 sudah dicatat.").arg(no));
    m_mode = mode == Mode::Replacement ? Mode::Replacement : Mode::Change;
    m_no = text(m_kind.keyField);
    m_loadedEdit = h->fieldByName(QStringLiteral("tgledit")).asDateTime();
    m_posted = h->fieldByName(QStringLiteral("posting")).asInteger() != 0;
    const QString sourceKey = text(m_kind.sourceField);
    // An empty stored source key means the exchange was saved without a source; Write stores it
    // that way when the source is off.
    m_sourceOn = !sourceKey.isEmpty();
    m_source = m_sourceOn ? ReadSource(m_db, *m_kind.source, sourceKey) : TSourceInfo();
    if (m_sourceOn && m_source.isNull())
        m_source.key = sourceKey; // gone meanwhile: the save says so
    m_idparty = h->fieldByName(m_kind.partyField).value();
    m_party = text(QStringLiteral("namaparty"));
    m_idkaryawan = h->fieldByName(QStringLiteral("idkaryawan")).value();
    m_karyawan = text(QStringLiteral("namakaryawan"));
    m_idbs = h->fieldByName(QStringLiteral("idgudangbs")).value();
    m_bs = text(QStringLiteral("gudangbs"));
    m_tglkembali = h->fieldByName(QStringLiteral("tglpengembalian")).asDate();
    m_catatan = text(QStringLiteral("catatan"));
    m_replacementOn = hasReplacement || m_mode == Mode::Replacement;
    // Without a recorded replacement the replacement date starts at today and the standard
    // warehouse empty, ready for the replacement step.
    m_tgltukar = hasReplacement ? h->fieldByName(QStringLiteral("tglpenukaran")).asDate() : now.date();
    m_idstd = hasReplacement ? h->fieldByName(QStringLiteral("idgudangstandart")).value() : QVariant();
    m_std = hasReplacement ? text(QStringLiteral("gudangstandard")) : QString();

    // Each give-back line's limit is what the source still holds of its goods in base units, this
    // exchange's own stored lines left out; without a source it is 0, which cap reads as no limit.
    const QString limit = m_sourceOn ? QStringLiteral("COALESCE((SELECT src.qtysisa FROM (%1) src WHERE"
                                                      " src.kodebarang = d.kodebarang), 0)")
                                           .arg(SourceGoodsSQL(*m_kind.source, m_source.key, m_no))
                                     : QStringLiteral("0");
    // Copies one side's stored lines in their stored order, so urut follows nourut; hargadasar is
    // the stored price divided by the line's unit factor and total is recomputed.
    auto copy = [&](TTukarSide side, const QString& lines, const QString& qtymaks) {
        exec(QStringLiteral(
                 "INSERT INTO %1 (kodebarang, kode, namabarang, idsatuan, satuan, qty, qtymaks, harga,"
                 " hargadasar, total, memo) SELECT d.kodebarang, b.kode, b.nama, d.idsatuan, s.satuan,"
                 " d.qty, %2, d.harga, d.harga / %3, d.qty * d.harga, d.memo FROM %4 d"
                 " JOIN barang b ON b.kodebarang = d.kodebarang LEFT JOIN satuan s ON s.idsatuan ="
                 " d.idsatuan WHERE d.%5 = %6 ORDER BY d.nourut, d.kodebarang")
                 .arg(table(side), qtymaks, LineFactorSQL(QStringLiteral("d")), lines, m_kind.keyField,
                      Quote(m_no)));
        reloadLines(side);
    };
    copy(TTukarSide::GiveBack, m_kind.giveBack, limit);
    // Replacement lines get a limit of 0, so cap never touches them.
    copy(TTukarSide::Replacement, m_kind.replacement, QStringLiteral("0"));
}

// --- header -------------------------------------------------------------------------------------

void TTukarDocument::SetSourceOn(bool on) {
    // Toggling drops any chosen source and both sides' lines; turning the source off also drops
    // the party.
    if (on == m_sourceOn)
        return;
    m_sourceOn = on;
    m_source = TSourceInfo();
    if (!on) {
        m_idparty = QVariant();
        m_party.clear();
    }
    ClearLines(TTukarSide::GiveBack);
    ClearLines(TTukarSide::Replacement);
}

void TTukarDocument::SetSource(const QString& key) {
    // Every call, even for the same source, empties both sides, because their limits and prices
    // come from the source; the party is taken from the source.
    const TSourceInfo info = ReadSource(m_db, *m_kind.source, key);
    if (info.isNull())
        throw EKvError(QStringLiteral("%1 %2 tidak ditemukan").arg(m_kind.source->label, key));
    if (!info.posted)
        throw EKvError(QStringLiteral("%1 %2 belum diposting; barangnya belum keluar/masuk stok.")
                           .arg(m_kind.source->label, info.key));
    m_sourceOn = true;
    m_source = info;
    m_idparty = info.idparty;
    m_party = info.party;
    ClearLines(TTukarSide::GiveBack);
    ClearLines(TTukarSide::Replacement);
}

void TTukarDocument::SetParty(const QVariant& id, const QString& nama) {
    // While a source is chosen the party is the source's; with the source on but none chosen yet,
    // or off, it may be set.
    if (m_sourceOn && !m_source.isNull())
        throw EKvError(QStringLiteral("%1 mengikuti %2.").arg(m_kind.partyLabel, m_kind.source->label));
    IdSQL(id);
    m_idparty = id;
    m_party = nama;
}

void TTukarDocument::SetKaryawan(const QVariant& idkaryawan, const QString& nama) {
    IdSQL(idkaryawan);
    m_idkaryawan = idkaryawan;
    m_karyawan = nama;
}

void TTukarDocument::SetGudangBS(const QVariant& id, const QString& nama) {
    IdSQL(id);
    // Ids are compared as rendered by IdSQL; only a real change clears the give-back lines, whose
    // pick list and stock depend on this warehouse.
    const bool other = IdSQL(id) != IdSQL(m_idbs);
    m_idbs = id;
    m_bs = nama;
    if (other)
        ClearLines(TTukarSide::GiveBack);
}

void TTukarDocument::SetGudangStandard(const QVariant& id, const QString& nama) {
    IdSQL(id);
    // Same rule for the replacement side and the standard warehouse.
    const bool other = IdSQL(id) != IdSQL(m_idstd);
    m_idstd = id;
    m_std = nama;
    if (other)
        ClearLines(TTukarSide::Replacement);
}

void TTukarDocument::SetTglPengembalian(const QDate& d) {
    // Its order against the replacement date and the source's date is checked by Validate and
    // CheckUnderLock.
    if (!d.isValid())
        throw EKvError(QStringLiteral("Tgl Pengembalian tidak sah"));
    m_tglkembali = d;
}

void TTukarDocument::SetReplacementOn(bool on) {
    // The replacement step exists to record a replacement, so it cannot be switched off there.
    if (m_mode == Mode::Replacement && !on)
        throw EKvError(QStringLiteral("Penukaran barang harus diisi pada langkah penukaran."));
    m_replacementOn = on;
}

void TTukarDocument::SetTglPenukaran(const QDate& d) {
    if (!d.isValid())
        throw EKvError(QStringLiteral("Tgl Penukaran tidak sah"));
    m_tgltukar = d;
}

// --- lines --------------------------------------------------------------------------------------

QString TTukarDocument::notOnLines(TTukarSide side, const QString& except) const {
    // Excludes the goods already on the side, except one, from a pick query; with none it adds
    // nothing, since an empty NOT IN list is not valid SQL. Example: lines A and B with except B
    // exclude only A.
    QStringList keys;
    for (const TTukarLine& l : Lines(side))
        if (l.kodebarang != except)
            keys << Quote(l.kodebarang);
    return keys.isEmpty() ? QString() : QStringLiteral(" AND x.kodebarang NOT IN (%1)").arg(keys.join(u", "));
}

// Lists the goods one side may take, each with kode, name, base unit, price per base unit, qtysisa
// and stock in the side's warehouse (0 when none is set). The price is the party's tier price,
// else tier 1, else 0; a supplier or a party without id uses tier 1. Only goods of grup 'Barang'
// not already on the side are offered.
QString TTukarDocument::PickSQL(TTukarSide side) const {
    // The direction is told by identity of the shared source definition, which holds because every
    // kind points at the one static object SaleSource() returns.
    const bool customer = m_kind.source == &SaleSource();
    const QString tier =
        customer && !NoId(m_idparty)
            ? QStringLiteral("COALESCE((SELECT idharga FROM pelanggan WHERE idpelanggan = %1), 1)")
                  .arg(IdSQL(m_idparty))
            : QStringLiteral("1");
    const QString price = QStringLiteral("COALESCE(%1, %2, 0)")
                              .arg(tierPriceSQL(QStringLiteral("b.kodebarang"), tier),
                                   tierPriceSQL(QStringLiteral("b.kodebarang"), QStringLiteral("1")));
    const QVariant warehouse = side == TTukarSide::GiveBack ? m_idbs : m_idstd;
    const QString stock =
        NoId(warehouse) ? QStringLiteral("0") : stockSQL(QStringLiteral("b.kodebarang"), warehouse);
    QString inner;
    QString where = QStringLiteral("true");
    // From a source the give-back side offers only goods still left to take back, in the base
    // unit, at the source's net price per base unit.
    if (side == TTukarSide::GiveBack && m_sourceOn) {
        inner = QStringLiteral(
                    "SELECT b.kodebarang, b.kode, b.nama, b.idsatuan, s.satuan, src.hargadasar AS harga,"
                    " src.qtysisa, %1 AS stok FROM (%2) src JOIN barang b ON b.kodebarang = src.kodebarang"
                    " LEFT JOIN satuan s ON s.idsatuan = b.idsatuan WHERE b.grup = 'Barang'")
                    .arg(stock, SourceGoodsSQL(*m_kind.source, m_source.key, m_no));
        where = QStringLiteral("x.qtysisa > 0");
    } else {
        // A supplier takes back what the BS warehouse holds, at its cost price; a customer gives
        // back any goods at his price tier. Replacement goods leave a customer's standard
        // warehouse (so it must hold them); a supplier's come in.
        const QString harga =
            side == TTukarSide::GiveBack && !customer ? QStringLiteral("b.hargapokok") : price;
        inner = QStringLiteral("SELECT b.kodebarang, b.kode, b.nama, b.idsatuan, s.satuan, %1 AS harga,"
                               " CAST(0 AS DECIMAL(19,4)) AS qtysisa, %2 AS stok FROM barang b"
                               " LEFT JOIN satuan s ON s.idsatuan = b.idsatuan WHERE b.grup = 'Barang'")
                    .arg(harga, stock);
        // A side whose goods leave the warehouse offers only goods in stock there; with no
        // warehouse set the stock is 0 and nothing is offered.
        const bool outgoing =
            side == TTukarSide::GiveBack ? m_kind.giveBackOutgoing : m_kind.replacementOutgoing;
        if (outgoing)
            where = QStringLiteral("x.stok > 0");
    }
    return QStringLiteral("SELECT * FROM (%1) x WHERE %2%3 ORDER BY x.kode")
        .arg(inner, where, notOnLines(side));
}

QList<TTukarLine> TTukarDocument::Lines(TTukarSide side) const {
    // Every call queries the table again, so the result reflects any edit made since.
    const auto ds = OpenOn(m_db, QStringLiteral("select * from %1 order by urut").arg(table(side)));
    QList<TTukarLine> lines;
    for (ds->first(); !ds->eof(); ds->next()) {
        auto t = [&](const char* f) { return ds->fieldByName(QString::fromLatin1(f)).asString(); };
        auto d = [&](const char* f) { return ds->fieldByName(QString::fromLatin1(f)).asDecimal(); };
        TTukarLine l;
        l.kodebarang = t("kodebarang");
        l.kode = t("kode");
        l.namabarang = t("namabarang");
        l.idsatuan = ds->fieldByName(QStringLiteral("idsatuan")).value();
        l.satuan = t("satuan");
        l.qty = d("qty");
        l.qtymaks = d("qtymaks");
        l.harga = d("harga");
        l.hargadasar = d("hargadasar");
        l.total = d("total");
        l.memo = t("memo");
        lines << l;
    }
    return lines;
}

TTukarLine TTukarDocument::Line(TTukarSide side, const QString& kodebarang) const {
    for (const TTukarLine& l : Lines(side))
        if (l.kodebarang == kodebarang)
            return l;
    // Reached when the goods are not on that side.
    throw EKvError(QStringLiteral("Barang %1 tidak ada di detail").arg(kodebarang));
}

void TTukarDocument::writeLine(TTukarSide side, const QString& replacing, const TTukarLine& l) {
    // Writes a full row: namabarang is cut to the column's 50 characters, total is recomputed as
    // qty × harga whatever l.total holds, and an empty memo is stored as NULL.
    const QString values =
        QStringLiteral("kodebarang = %1, kode = %2, namabarang = %3, idsatuan = %4, satuan = %5,"
                       " qty = %6, qtymaks = %7, harga = %8, hargadasar = %9, total = %10,"
                       " memo = %11")
            .arg(Quote(l.kodebarang), Quote(l.kode), Quote(l.namabarang.left(50)), IdSQL(l.idsatuan),
                 Quote(l.satuan), l.qty.toString(), l.qtymaks.toString(), l.harga.toString(),
                 l.hargadasar.toString(), (l.qty * l.harga).toString(),
                 l.memo.isEmpty() ? QStringLiteral("null") : Quote(l.memo));
    // With replacing empty a new row is inserted; otherwise the row of replacing is overwritten,
    // which may change its goods but keeps its urut and so its place.
    if (replacing.isEmpty())
        exec(QStringLiteral("INSERT INTO %1 SET %2").arg(table(side), values));
    else
        exec(QStringLiteral("UPDATE %1 SET %2 WHERE kodebarang = %3")
                 .arg(table(side), values, Quote(replacing)));
    reloadLines(side);
}

void TTukarDocument::SetGoods(TTukarSide side, const QString& replacing, const QString& kodebarang) {
    // Checks run in this order: the replacement step may not touch the give-back, the side's
    // warehouse (and a chosen source, when on) must be set, choosing the goods already on the line
    // does nothing, and the goods must be on no other line.
    if (m_mode == Mode::Replacement && side == TTukarSide::GiveBack)
        throw EKvError(QStringLiteral("Barang yang dikembalikan tidak bisa diubah pada langkah penukaran."));
    if (side == TTukarSide::GiveBack) {
        if (NoId(m_idbs))
            throw EKvError(QStringLiteral("Gudang BS harus diisi"));
        if (m_sourceOn && m_source.isNull())
            throw EKvError(QStringLiteral("No Faktur harus diisi"));
    } else if (NoId(m_idstd)) {
        throw EKvError(QStringLiteral("Gudang Standard harus diisi"));
    }
    if (kodebarang == replacing)
        return;
    for (const TTukarLine& l : Lines(side))
        if (l.kodebarang == kodebarang)
            throw EKvError(QStringLiteral("Barang %1 sudah ada di baris lain").arg(l.kode));
    // The goods must be a row of PickSQL, so a typed code obeys the same rules as the offered
    // list.
    const auto ds = OpenOn(
        m_db,
        QStringLiteral("SELECT * FROM (%1) y WHERE y.kodebarang = %2").arg(PickSQL(side), Quote(kodebarang)));
    if (ds->isEmpty())
        throw EKvError(side == TTukarSide::GiveBack && m_sourceOn
                           ? QStringLiteral("Data salah atau barang telah diretur semua")
                           : QStringLiteral("Barang %1 tidak bisa dipilih di sini").arg(kodebarang));
    TTukarLine l;
    l.kodebarang = kodebarang;
    l.kode = ds->fieldByName(QStringLiteral("kode")).asString();
    l.namabarang = ds->fieldByName(QStringLiteral("nama")).asString();
    l.idsatuan = ds->fieldByName(QStringLiteral("idsatuan")).value();
    l.satuan = ds->fieldByName(QStringLiteral("satuan")).asString();
    l.hargadasar = ds->fieldByName(QStringLiteral("harga")).asDecimal();
    l.harga = l.hargadasar;
    l.qtymaks = ds->fieldByName(QStringLiteral("qtysisa")).asDecimal();
    // From a source: all that is left of it, in base units, at its price per base unit.
    l.qty = l.qtymaks > Decimal() ? l.qtymaks : Decimal(1);
    writeLine(side, replacing, l);
}

QString TTukarDocument::cap(TTukarSide side, TTukarLine& l) const {
    // Only a give-back line with a positive limit is capped. Example: limit 19, box of 12, qty 2
    // gives 24 > 19, so qty becomes MostInUnit(19, 12) = 1.5833 and the message is returned; 1 box
    // (12) passes with an empty message.
    if (side != TTukarSide::GiveBack || l.qtymaks <= Decimal())
        return {};
    const Decimal factor = UnitFactor(m_db, l.kodebarang, l.idsatuan);
    if (l.qty * factor <= l.qtymaks)
        return {};
    l.qty = MostInUnit(l.qtymaks, factor);
    return QStringLiteral("Qty melebihi qty yg dijual");
}

QString TTukarDocument::SetQty(TTukarSide side, const QString& kodebarang, const Decimal& qty) {
    if (qty.isNegative())
        throw EKvError(QStringLiteral("Qty tidak boleh minus."));
    TTukarLine l = Line(side, kodebarang);
    // The capped quantity is what gets stored; the message is empty when the quantity was kept.
    l.qty = qty;
    const QString message = cap(side, l);
    writeLine(side, kodebarang, l);
    return message;
}

void TTukarDocument::SetHarga(TTukarSide side, const QString& kodebarang, const Decimal& harga) {
    if (harga.isNegative())
        throw EKvError(QStringLiteral("Harga tidak boleh minus."));
    TTukarLine l = Line(side, kodebarang);
    l.harga = harga;
    // hargadasar, the price per base unit, is kept in step so that a later unit change derives its
    // price from it.
    l.hargadasar = ToBasePrice(harga, UnitFactor(m_db, kodebarang, l.idsatuan));
    writeLine(side, kodebarang, l);
}

QString TTukarDocument::SetUnit(TTukarSide side, const QString& kodebarang, const QVariant& idsatuan) {
    TTukarLine l = Line(side, kodebarang);
    // Only a unit Units offers is accepted. The quantity stays as entered, so cap runs again: the
    // same number in a larger unit may pass the limit.
    bool offered = false;
    for (const TTukarUnit& u : Units(kodebarang))
        if (IdSQL(u.idsatuan) == IdSQL(idsatuan)) {
            offered = true;
            l.satuan = u.satuan;
        }
    if (!offered)
        throw EKvError(QStringLiteral("Satuan tersebut tidak ada untuk barang %1").arg(l.kode));
    const Decimal factor = UnitFactor(m_db, kodebarang, idsatuan);
    l.idsatuan = idsatuan;
    // Cents, so that 11,000 / 12 x 12 shows 11,000 again.
    l.harga = factor == Decimal(1) ? l.hargadasar : (l.hargadasar * factor).round(2);
    const QString message = cap(side, l);
    writeLine(side, kodebarang, l);
    return message;
}

void TTukarDocument::SetLineMemo(TTukarSide side, const QString& kodebarang, const QString& memo) {
    // LineMemoMaxLength bounds the memo here and again in Validate.
    if (memo.size() > LineMemoMaxLength)
        throw EKvError(QStringLiteral("Memo tidak boleh lebih dari %1 karakter").arg(LineMemoMaxLength));
    TTukarLine l = Line(side, kodebarang);
    l.memo = memo;
    writeLine(side, kodebarang, l);
}

QList<TTukarUnit> TTukarDocument::Units(const QString& kodebarang) const {
    // The base unit first (urut 0), then every other unit whose conversion product is positive,
    // the same condition under which LineFactorSQL uses a factor other than 1; UNION drops a unit
    // listed twice.
    const auto ds = OpenOn(
        m_db, QStringLiteral(
                  "SELECT b.idsatuan, s.satuan, 0 urut FROM barang b JOIN satuan s ON s.idsatuan = b.idsatuan"
                  " WHERE b.kodebarang = %1 UNION SELECT bs.idsatuan_konv, s.satuan, 1 FROM barang_satuan bs"
                  " JOIN satuan s ON s.idsatuan = bs.idsatuan_konv JOIN barang b ON b.kodebarang ="
                  " bs.kodebarang WHERE bs.kodebarang = %1 AND bs.idsatuan_konv <> b.idsatuan"
                  " AND bs.jumlahkonv * bs.jumlahasli > 0 ORDER BY urut, satuan")
                  .arg(Quote(kodebarang)));
    QList<TTukarUnit> units;
    for (ds->first(); !ds->eof(); ds->next())
        units << TTukarUnit{ds->field(0).value(), ds->field(1).asString()};
    return units;
}

void TTukarDocument::RemoveLine(TTukarSide side, const QString& kodebarang) {
    // Removing goods that are not on the side deletes nothing.
    exec(QStringLiteral("DELETE FROM %1 WHERE kodebarang = %2").arg(table(side), Quote(kodebarang)));
    reloadLines(side);
}

void TTukarDocument::ClearLines(TTukarSide side) {
    exec(QStringLiteral("DELETE FROM ") + table(side));
    reloadLines(side);
}

Decimal TTukarDocument::sum(TTukarSide side) const {
    // Sums harga × qty over every line of the side, 0 when empty; lines at 0 add nothing.
    return m_db->OpenScalarDecimal(QStringLiteral("select COALESCE(sum(harga*qty), 0) from ") + table(side));
}

Decimal TTukarDocument::TotalBS() const {
    return sum(TTukarSide::GiveBack);
}

Decimal TTukarDocument::TotalStandard() const {
    return sum(TTukarSide::Replacement);
}

// --- save ---------------------------------------------------------------------------------------

QString TTukarDocument::MissingField() const {
    // Returns the first empty required field's label in the order checked, or empty when all are
    // set; the party is required even when a source supplies it, and the standard warehouse only
    // with the replacement on.
    if (NoId(m_idparty))
        return m_kind.partyLabel;
    if (NoId(m_idkaryawan))
        return QStringLiteral("Karyawan");
    if (NoId(m_idbs))
        return QStringLiteral("Gudang BS");
    if (m_sourceOn && m_source.isNull())
        return QStringLiteral("No Faktur");
    if (m_replacementOn && NoId(m_idstd))
        return QStringLiteral("Gudang Standard");
    return {};
}

void TTukarDocument::Validate() const {
    const QString missing = MissingField();
    if (!missing.isEmpty())
        throw EKvError(missing + QStringLiteral(" harus diisi"));
    // Per side: no negative quantity or price, no memo over the limit, and at least one quantity
    // above 0, else the side's empty message.
    auto check = [](const QList<TTukarLine>& lines, const QString& empty) {
        bool any = false;
        for (const TTukarLine& l : lines) {
            if (l.qty.isNegative())
                throw EKvError(QStringLiteral("Qty %1 tidak boleh minus.").arg(l.kode));
            if (l.harga.isNegative())
                throw EKvError(QStringLiteral("Harga %1 tidak boleh minus.").arg(l.kode));
            if (l.memo.size() > LineMemoMaxLength)
                throw EKvError(QStringLiteral("Memo %1 tidak boleh lebih dari %2 karakter")
                                   .arg(l.kode, QString::number(LineMemoMaxLength)));
            any = any || l.qty > Decimal();
        }
        // Lines left at 0 are not stored; nothing given back is no exchange.
        if (!any)
            throw EKvError(empty);
    };
    // In the replacement step the give-back is already stored and is not checked again.
    if (m_mode != Mode::Replacement)
        check(Lines(TTukarSide::GiveBack), EmptyGiveBackMessage());
    if (m_replacementOn) {
        check(Lines(TTukarSide::Replacement), EmptyReplacementMessage());
        if (m_tgltukar < m_tglkembali)
            throw EKvError(QStringLiteral("Tgl Penukaran tidak boleh sebelum Tgl Pengembalian"));
    }
}

TKvDocumentHeader TTukarDocument::Header() const {
    // The replacement step may complete a posted exchange: its give-back stays on the card.
    TKvDocumentHeader h(m_kind.header, m_kind.keyField, m_no,
                        m_mode == Mode::Replacement ? QString() : QStringLiteral("posting"));
    // The tgledit read at load or by Saved, passed on with the header.
    h.loadedEdit = m_loadedEdit;
    return h;
}

QList<TKvDocumentRef> TTukarDocument::Sources() const {
    // Only a full save with a chosen source names it; the replacement step leaves the source
    // alone.
    if (!m_sourceOn || m_source.isNull() || m_mode == Mode::Replacement)
        return {};
    return {TKvDocumentRef{m_kind.source->table, m_kind.source->keyField, m_source.key}};
}

QStringList TTukarDocument::GoodsToLock() const {
    // Goods of both sides, lines at 0 included; goods on both sides appear twice.
    QStringList keys;
    for (TTukarSide side : {TTukarSide::GiveBack, TTukarSide::Replacement})
        for (const TTukarLine& l : Lines(side))
            keys << l.kodebarang;
    return keys;
}

QString TTukarDocument::NumberingKind() const {
    return m_kind.numbering;
}

// Adds up each goods' quantity over the side's lines above 0 in base units and compares it with
// LockedStock in the warehouse. Example: a line of 2 boxes of 12 needs 24; with 20 in stock it
// throws showing tersedia 20, dibutuhkan 24.
void TTukarDocument::checkStock(TKvDB* db, TTukarSide side, const QVariant& idgudang,
                                const QString& gudang) const {
    QMap<QString, Decimal> need;
    QMap<QString, QString> names;
    for (const TTukarLine& l : Lines(side)) {
        if (l.qty <= Decimal())
            continue;
        need[l.kodebarang] += l.qty * UnitFactor(db, l.kodebarang, l.idsatuan);
        names[l.kodebarang] = l.namabarang.isEmpty() ? l.kode : l.namabarang;
    }
    for (auto it = need.cbegin(); it != need.cend(); ++it) {
        const Decimal stock = LockedStock(db, it.key(), int(idgudang.toLongLong()));
        if (it.value() > stock)
            throw EKvError(QStringLiteral("Stok %1 di gudang %2 tidak mencukupi: tersedia %3, dibutuhkan %4"
                                          " (satuan dasar)")
                               .arg(names.value(it.key()), gudang, QtyText(stock), QtyText(it.value())));
    }
}

// Validates, re-reads the stored flags, then for a full save re-checks the source and the
// give-back limits against current data, and the stock of each side whose goods leave its
// warehouse.
void TTukarDocument::CheckUnderLock(TKvDB* db) {
    db = ModuleOr(db);
    Validate();
    // Stays false for a new exchange, which has no stored posting; Write and Saved read it.
    m_storedPosted = false;
    if (!isNew()) {
        const auto h = OpenOn(db, QStringLiteral("SELECT penukaran, posting FROM %1 WHERE %2 = %3")
                                      .arg(m_kind.header, m_kind.keyField, Quote(m_no)));
        if (h->isEmpty())
            throw EKvError(QStringLiteral("Data tidak ditemukan"));
        // Another save recorded the replacement after this document was loaded.
        if (m_mode == Mode::Replacement && h->field(0).asInteger() != 0)
            throw EKvError(QStringLiteral("Penukaran barang %1 sudah dicatat oleh pengguna lain.").arg(m_no));
        m_storedPosted = h->field(1).asInteger() != 0;
    }
    if (m_mode != Mode::Replacement) {
        if (m_sourceOn) {
            const TSourceInfo source = ReadSource(db, *m_kind.source, m_source.key);
            if (source.isNull())
                throw EKvError(
                    QStringLiteral("%1 %2 tidak ditemukan lagi; mungkin sudah dihapus oleh pengguna lain.")
                        .arg(m_kind.source->label, m_source.key));
            if (!source.posted)
                throw EKvError(QStringLiteral("%1 %2 belum diposting; barangnya belum keluar/masuk stok.")
                                   .arg(m_kind.source->label, source.key));
            // The party must equal the source's as stored now, compared as rendered ids.
            if (IdSQL(source.idparty) != IdSQL(m_idparty))
                throw EKvError(QStringLiteral("%1 tidak sama dengan %1 pada %2 %3")
                                   .arg(m_kind.partyLabel, m_kind.source->label, source.key));
            if (m_tglkembali < source.tanggal)
                throw EKvError(
                    QStringLiteral("Tgl Pengembalian tidak boleh sebelum tanggal %1 (%2)")
                        .arg(m_kind.source->label, FormatDate(QStringLiteral("dd/mm/yyyy"), source.tanggal)));
            QMap<QString, Decimal> need;
            QMap<QString, QString> names;
            for (const TTukarLine& l : Lines(TTukarSide::GiveBack)) {
                if (l.qty <= Decimal())
                    continue;
                need[l.kodebarang] += l.qty * UnitFactor(db, l.kodebarang, l.idsatuan);
                names[l.kodebarang] = l.namabarang.isEmpty() ? l.kode : l.namabarang;
            }
            // qtysisa is read again here, this exchange's own stored lines left out, so what other
            // documents took back since the lines were entered counts against the limit.
            const auto left = OpenOn(db, SourceGoodsSQL(*m_kind.source, source.key, m_no));
            QMap<QString, Decimal> rest;
            for (left->first(); !left->eof(); left->next())
                rest[left->fieldByName(QStringLiteral("kodebarang")).asString()] =
                    left->fieldByName(QStringLiteral("qtysisa")).asDecimal();
            // Example: need 24 against qtysisa 19 throws with 19 and 24; goods no longer on the
            // source throw too.
            for (auto it = need.cbegin(); it != need.cend(); ++it) {
                if (!rest.contains(it.key()))
                    throw EKvError(QStringLiteral("Barang %1 tidak ada di %2 %3")
                                       .arg(names.value(it.key()), m_kind.source->label, source.key));
                if (it.value() > rest.value(it.key()))
                    throw EKvError(
                        QStringLiteral(
                            "Qty %1 melebihi sisa yang bisa ditukar: %2, ditukar %3 (satuan dasar)")
                            .arg(names.value(it.key()), QtyText(rest.value(it.key())), QtyText(it.value())));
            }
        }
        // Only a kind whose given-back goods leave the BS warehouse checks that stock.
        if (m_kind.giveBackOutgoing)
            checkStock(db, TTukarSide::GiveBack, m_idbs, m_bs);
    }
    // The replacement's stock is checked in the replacement step too, since that step writes it.
    if (m_replacementOn && m_kind.replacementOutgoing)
        checkStock(db, TTukarSide::Replacement, m_idstd, m_std);
    // Every unit must convert, or the card would take a box as one piece.
    for (TTukarSide side : {TTukarSide::GiveBack, TTukarSide::Replacement})
        for (const TTukarLine& l : Lines(side))
            UnitFactor(db, l.kodebarang, l.idsatuan);
}

void TTukarDocument::Write(TKvDB* db, const QString& number) {
    db = ModuleOr(db);
    const QString key = Quote(number);
    // Only lines with goods and a quantity above 0 are stored, the price rounded with round() to a
    // whole number.
    auto insertLines = [&](TTukarSide side, const QString& lines) {
        // Each exchange numbers its own lines from 1, in the order they were entered.
        db->Execute(QStringLiteral("INSERT INTO %1 (%2, kodebarang, nourut, idsatuan, qty, harga, memo)"
                                   " SELECT %3, kodebarang, ROW_NUMBER() OVER (ORDER BY urut), idsatuan, qty,"
                                   " round(harga), memo FROM %4 WHERE kodebarang <> '' AND qty > 0")
                        .arg(lines, m_kind.keyField, key, table(side)));
    };
    const QString tgltukar = QuotedDate(QStringLiteral("yyyy-mm-dd"), m_tgltukar);
    if (m_mode == Mode::Replacement) {
        // Only the replacement: the give-back as stored stays, and so do its card rows.
        db->Execute(QStringLiteral("UPDATE %1 SET penukaran = 1, tglpenukaran = %2, idgudangstandart = %3"
                                   " WHERE %4 = %5 AND penukaran = 0")
                        .arg(m_kind.header, tgltukar, IdSQL(m_idstd), m_kind.keyField, key));
        // The UPDATE matches only while penukaran is still 0, so any count but 1 means another
        // save recorded the replacement first or the row is gone.
        if (db->affectedRows() != 1)
            throw EKvError(ChangedByOtherMessage());
        db->Execute(
            QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(m_kind.replacement, m_kind.keyField, key));
        insertLines(TTukarSide::Replacement, m_kind.replacement);
        // An unposted exchange stays off the card until it is posted, then with both parts.
        if (m_storedPosted)
            db->Execute(QStringLiteral("CALL %1(%2, 'penukaran')").arg(m_kind.procedure, key));
        return;
    }
    // columns and values are parallel lists: an entry added to one must go into the other at the
    // same place. pengembalian and posting are always 1, so every full save posts; with the source
    // off an empty key is stored, which Load reads back as off.
    const QStringList columns = {m_kind.sourceField,
                                 m_kind.partyField,
                                 QStringLiteral("pengembalian"),
                                 QStringLiteral("tglpengembalian"),
                                 QStringLiteral("penukaran"),
                                 QStringLiteral("tglpenukaran"),
                                 QStringLiteral("idgudangstandart"),
                                 QStringLiteral("idgudangbs"),
                                 QStringLiteral("catatan"),
                                 QStringLiteral("idkaryawan"),
                                 QStringLiteral("iduser"),
                                 QStringLiteral("posting")};
    const QStringList values = {Quote(m_sourceOn ? m_source.key : QString()),
                                IdSQL(m_idparty),
                                QStringLiteral("1"),
                                QuotedDate(QStringLiteral("yyyy-mm-dd"), m_tglkembali),
                                m_replacementOn ? QStringLiteral("1") : QStringLiteral("0"),
                                m_replacementOn ? tgltukar : QStringLiteral("NULL"),
                                m_replacementOn ? IdSQL(m_idstd) : QStringLiteral("NULL"),
                                IdSQL(m_idbs),
                                Quote(m_catatan),
                                IdSQL(m_idkaryawan),
                                iduser() > 0 ? QString::number(iduser()) : QStringLiteral("NULL"),
                                QStringLiteral("1")};
    // A new exchange is inserted with its number; a stored one is updated and its old lines of
    // both sides removed.
    if (isNew()) {
        db->Execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (%4, %5)")
                        .arg(m_kind.header, m_kind.keyField, columns.join(u", "), key, values.join(u", ")));
    } else {
        QStringList set;
        for (int i = 0; i < columns.size(); ++i)
            set << columns[i] + QStringLiteral(" = ") + values[i];
        db->Execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = %4")
                        .arg(m_kind.header, set.join(u", "), m_kind.keyField, key));
        db->Execute(
            QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(m_kind.giveBack, m_kind.keyField, key));
        db->Execute(
            QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(m_kind.replacement, m_kind.keyField, key));
        // Its own rows of both parts, so that posting again does not double them.
        db->Execute(
            QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi = %1 AND jenistransaksi IN (%2, %3)")
                .arg(key, QString::number(m_kind.giveBackKind), QString::number(m_kind.replacementKind)));
    }
    // Replacement lines are stored only with the replacement on; the procedure gets 'semua' for
    // both parts or 'pengembalian' for the give-back alone.
    insertLines(TTukarSide::GiveBack, m_kind.giveBack);
    if (m_replacementOn)
        insertLines(TTukarSide::Replacement, m_kind.replacement);
    db->Execute(QStringLiteral("CALL %1(%2, %3)")
                    .arg(m_kind.procedure, key,
                         m_replacementOn ? QStringLiteral("'semua'") : QStringLiteral("'pengembalian'")));
}

// A new exchange becomes a change so the next save updates it; the replacement step keeps the
// posting state CheckUnderLock read; tgledit is read again for the next save's header.
void TTukarDocument::Saved(const QString& number) {
    m_no = number;
    m_posted = m_mode == Mode::Replacement ? m_storedPosted : true;
    if (m_mode == Mode::New)
        m_mode = Mode::Change;
    m_loadedEdit = m_db->OpenScalar(QStringLiteral("select tgledit from %1 where %2 = %3")
                                        .arg(m_kind.header, m_kind.keyField, Quote(number)),
                                    ftDateTime)
                       .toDateTime();
}

QString TTukarDocument::Save() {
    return SaveDocument(*this, m_db);
}

// Removes both sides' lines before the header; card rows are not touched here.
void TTukarDocument::DeleteStatements(const TTukarKind& kind, TKvDB* db, const QString& no) {
    db = ModuleOr(db);
    const QString key = Quote(no);
    db->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(kind.giveBack, kind.keyField, key));
    db->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(kind.replacement, kind.keyField, key));
    db->Execute(QStringLiteral("DELETE FROM %1 WHERE %2 = %3").arg(kind.header, kind.keyField, key));
}

// One posting flag covers both card kinds of the exchange.
TKvPostingDef TTukarDocument::PostingDef(const TTukarKind& kind) {
    TKvPostingDef def;
    def.table = kind.header;
    def.keyField = kind.keyField;
    def.postingField = QStringLiteral("posting");
    def.cardKinds = {kind.giveBackKind, kind.replacementKind};
    return def;
}

// Runs the stock procedure for the parts the stored flags show, then refuses when a part whose
// goods leave a warehouse drove any of its goods below zero there. A missing header is reported as
// changed by another user.
void TTukarDocument::PostParts(const TTukarKind& kind, TKvDB* db, const QString& no) {
    db = ModuleOr(db);
    const QString key = Quote(no);
    const auto h =
        OpenOn(db, QStringLiteral("SELECT pengembalian, penukaran, idgudangbs, idgudangstandart FROM %1"
                                  " WHERE %2 = %3")
                       .arg(kind.header, kind.keyField, key));
    if (h->isEmpty())
        throw EKvError(ChangedByOtherMessage());
    const bool giveBack = h->field(0).asInteger() != 0;
    const bool replacement = h->field(1).asInteger() != 0;
    // No procedure runs when the give-back flag is 0.
    if (giveBack)
        db->Execute(QStringLiteral("CALL %1(%2, %3)")
                        .arg(kind.procedure, key,
                             replacement ? QStringLiteral("'semua'") : QStringLiteral("'pengembalian'")));
    // The goods that left a warehouse must have been there.
    auto check = [&](const QString& lines, const QVariant& idgudang) {
        // One row per stored line with its goods' stock in that warehouse after posting; a
        // negative one throws with the goods and warehouse names.
        const auto ds = OpenOn(db, QStringLiteral("SELECT b.nama, g.asalgudang, %1 FROM %2 d"
                                                  " JOIN barang b ON b.kodebarang = d.kodebarang"
                                                  " LEFT JOIN gudang g ON g.idgudang = %3 WHERE d.%4 = %5")
                                       .arg(stockSQL(QStringLiteral("d.kodebarang"), idgudang), lines,
                                            IdSQL(idgudang), kind.keyField, key));
        for (ds->first(); !ds->eof(); ds->next())
            if (ds->field(2).asDecimal().isNegative())
                throw EKvError(
                    QStringLiteral("Stok %1 di gudang %2 akan menjadi minus (%3); proses dibatalkan.")
                        .arg(ds->field(0).asString(), ds->field(1).asString(),
                             QtyText(ds->field(2).asDecimal())));
    };
    if (giveBack && kind.giveBackOutgoing)
        check(kind.giveBack, h->field(2).value());
    if (giveBack && replacement && kind.replacementOutgoing)
        check(kind.replacement, h->field(3).value());
}
