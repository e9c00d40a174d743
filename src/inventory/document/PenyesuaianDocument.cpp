/*
 * Keeps one stock adjustment: its header in members and its lines in a temporary table private to
 * the connection, which every line operation reads back and rewrites with SQL. Each line edit
 * fetches the line with Line, changes one field, and hands it to writeLine. writeLine recomputes
 * qtyadj and reopens qryTemp, so linesChanged fires after every change. Load rebuilds the table
 * from the stored detail rows and the stock card. Save passes the document to SaveDocument; Write
 * stores each line's adjustment against the figure CheckUnderLock put in m_lockedBefore, and uses
 * qtyada when no figure was recorded.
 */
#include "PenyesuaianDocument.h"

#include "GoodsSearch.h"
#include "InventorySQL.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvUnits.h"
#include "TypeUnit.h"

namespace {

// Connection-private: every workstation counts its own adjustment.
const char* const CreateWorkTable = "CREATE temporary table if not exists stoktaking_detailtemp ("
                                    " nourut INT(11) NOT NULL AUTO_INCREMENT,"
                                    " kodebarang VARCHAR(20) NOT NULL,"
                                    " kode VARCHAR(20) NOT NULL,"
                                    " idgudang INT(11) NOT NULL,"
                                    " asalgudang VARCHAR(20),"
                                    " namabarang VARCHAR(50),"
                                    " qty DECIMAL(19,4),"
                                    " idsatuan INT(11),"
                                    " satuan VARCHAR(30),"
                                    " harga DECIMAL(19,4),"
                                    " memo VARCHAR(50),"
                                    " qtyada DECIMAL(19,4),"
                                    " qtyadj DECIMAL(19,4),"
                                    " PRIMARY KEY (nourut, kodebarang, idgudang),"
                                    " UNIQUE KEY kodebarang (kodebarang, idgudang))";

} // namespace

TPenyesuaianDocument::TPenyesuaianDocument(TKvDB* db, QObject* parent) : QObject(parent), m_db(ModuleOr(db)) {
    qryTemp = new TKvDataset(m_db, this);
    qryTemp->setObjectName(QStringLiteral("qryTemp"));
    qryTemp->setReadOnly(true);
    qryTemp->setSQL(QStringLiteral("select * from stoktaking_detailtemp order by nourut"));
    // The table may already exist on this connection from an earlier document, hence "if not
    // exists". It must exist before reloadLines opens qryTemp, whose select names it.
    exec(QString::fromLatin1(CreateWorkTable));
    // Empties rows left on this connection by an earlier document, so each new document starts
    // with no lines.
    exec(QStringLiteral("TRUNCATE stoktaking_detailtemp"));
    reloadLines();
}

TPenyesuaianDocument::~TPenyesuaianDocument() = default;

void TPenyesuaianDocument::exec(const QString& sql) const {
    m_db->Execute(sql);
}

// Closing and then opening re-runs the select, so qryTemp shows the table as it is now. Every
// mutation ends here, so listeners get one linesChanged per change.
void TPenyesuaianDocument::reloadLines() {
    qryTemp->close();
    qryTemp->open();
    emit linesChanged();
}

// m_iduser starts at -1, so the current user is used until SetUser is called. SetUser(0) returns
// 0, which Write then stores as null because it is not above 0.
int TPenyesuaianDocument::iduser() const {
    return m_iduser >= 0 ? m_iduser : CurrentUser().iduser;
}

// Clearing m_nostoktaking makes isNew true and clearing m_loadedEdit leaves an invalid time. Only
// the date is taken from now, and ClearLines empties the work table.
void TPenyesuaianDocument::New(const QDateTime& now) {
    m_nostoktaking.clear();
    m_loadedEdit = QDateTime();
    m_posted = false;
    m_tanggal = now.date();
    m_idtipe = QVariant();
    m_tipe.clear();
    m_idkaryawan = QVariant();
    m_karyawan.clear();
    m_memo.clear();
    ClearLines();
}

void TPenyesuaianDocument::Load(const QString& nostoktaking) {
    // The left joins keep the header row even when its kind or employee row is gone, with tipe and
    // karyawan then empty.
    const auto h = OpenOn(m_db, QStringLiteral("SELECT s.*, t.tipe, k.nama karyawan FROM stoktaking s"
                                               " LEFT JOIN stoktaking_tipe t ON t.id = s.idtipe"
                                               " LEFT JOIN karyawan k ON k.idkaryawan = s.idkaryawan"
                                               " WHERE s.nostoktaking = ") +
                                    Quote(nostoktaking));
    // Lines are deleted before the emptiness check, so a missing number leaves an empty, reloaded
    // table. The header members keep their previous values when it throws.
    exec(QStringLiteral("DELETE FROM stoktaking_detailtemp"));
    if (h->isEmpty()) {
        reloadLines();
        throw EKvError(QStringLiteral("Data tidak ditemukan"));
    }
    m_nostoktaking = h->fieldByName(QStringLiteral("nostoktaking")).asString();
    m_loadedEdit = h->fieldByName(QStringLiteral("tgledit")).asDateTime();
    // Any nonzero posting value counts as posted.
    m_posted = h->fieldByName(QStringLiteral("posting")).asInteger() != 0;
    m_tanggal = h->fieldByName(QStringLiteral("tanggal")).asDate();
    m_idtipe = h->fieldByName(QStringLiteral("idtipe")).value();
    m_tipe = h->fieldByName(QStringLiteral("tipe")).asString();
    m_idkaryawan = h->fieldByName(QStringLiteral("idkaryawan")).value();
    m_karyawan = h->fieldByName(QStringLiteral("karyawan")).asString();
    m_memo = h->fieldByName(QStringLiteral("memo")).asString();

    // A posted document's own rows are dated at the start of its day and so are in "Sebelum";
    // they are left out, so that "Sekarang" is what was counted.
    const QString key = Quote(m_nostoktaking);
    // The card's stock sum is converted to the line's unit. The divisor is 1 when the line's unit
    // equals the goods' base unit or is null. Otherwise it is jumlahkonv * jumlahasli from
    // barang_satuan, and it falls back to 1 when that product is 0 or no row exists. For example,
    // 120 base units with a product of 12 gives 10.
    const QString before =
        QStringLiteral("(SELECT COALESCE(SUM(k.stok_in - k.stok_out), 0) FROM kartu_stok k"
                       " WHERE k.kodebarang = d.kodebarang AND k.idgudang = d.idgudang AND k.tanggal <= %1"
                       " AND NOT (k.kodetransaksi = %2 AND k.jenistransaksi = 4))"
                       " / IF(d.idsatuan <=> b.idsatuan OR d.idsatuan IS NULL, 1, COALESCE((SELECT"
                       " NULLIF(bu.jumlahkonv * bu.jumlahasli, 0) FROM barang_satuan bu"
                       " WHERE bu.kodebarang = d.kodebarang AND bu.idsatuan_konv = d.idsatuan), 1))")
            .arg(QuotedDate(QStringLiteral("yyyy-mm-dd"), m_tanggal), key);
    // Each occurrence of %1 takes the same subquery. qtyada is "Sebelum", qtyadj is the stored
    // adjustment, and qty is their sum: before 10 with stored -3 gives qty 7, qtyada 10, qtyadj
    // -3. Rounding to 4 places fits DECIMAL(19,4). The inner join on barang drops detail rows
    // whose goods no longer exist.
    exec(QStringLiteral("INSERT INTO stoktaking_detailtemp (nourut, kodebarang, kode, idgudang, asalgudang,"
                        " namabarang, qty, idsatuan, satuan, harga, memo, qtyada, qtyadj)"
                        " SELECT d.nourut, d.kodebarang, b.kode, d.idgudang, g.asalgudang, b.nama,"
                        " ROUND(%1 + d.qty, 4), d.idsatuan, s.satuan, d.harga, d.memo, ROUND(%1, 4), d.qty"
                        " FROM stoktaking_detail d JOIN barang b ON b.kodebarang = d.kodebarang"
                        " LEFT JOIN gudang g ON g.idgudang = d.idgudang"
                        " LEFT JOIN satuan s ON s.idsatuan = d.idsatuan"
                        " WHERE d.nostoktaking = %2 ORDER BY d.nourut")
             .arg(before, key));
    reloadLines();
}

// An invalid date throws before anything changes. The same date returns false and does nothing. A
// new date with no lines changes only the date and returns false.
bool TPenyesuaianDocument::SetTanggal(const QDate& tanggal) {
    if (!tanggal.isValid())
        throw EKvError(QStringLiteral("Tanggal tidak sah"));
    if (tanggal == m_tanggal)
        return false;
    m_tanggal = tanggal;
    if (LineCount() == 0)
        return false;
    ClearLines();
    return true;
}

void TPenyesuaianDocument::SetTipe(const QVariant& idtipe, const QString& tipe) {
    m_idtipe = idtipe;
    m_tipe = tipe;
}

void TPenyesuaianDocument::SetKaryawan(const QVariant& idkaryawan, const QString& nama) {
    m_idkaryawan = idkaryawan;
    m_karyawan = nama;
}

void TPenyesuaianDocument::SetMemo(const QString& memo) {
    // size() counts UTF-16 code units, and nothing is stored when the memo is over the limit.
    if (memo.size() > MemoMaxLength)
        throw EKvError(QStringLiteral("Memo tidak boleh lebih dari %1 karakter").arg(MemoMaxLength));
    m_memo = memo;
}

// --- lines ------------------------------------------------------------------------------------

QList<TPenyesuaianLine> TPenyesuaianDocument::Lines() const {
    // Rereads the table through its own dataset rather than qryTemp, so the result matches the
    // table even before reloadLines runs. Each call is a full query, and Line and the duplicate
    // checks below scan every line.
    const auto ds = OpenOn(m_db, QStringLiteral("select * from stoktaking_detailtemp order by nourut"));
    QList<TPenyesuaianLine> lines;
    for (ds->first(); !ds->eof(); ds->next()) {
        auto d = [&](const char* f) { return ds->fieldByName(QString::fromLatin1(f)).asDecimal(); };
        auto t = [&](const char* f) { return ds->fieldByName(QString::fromLatin1(f)).asString(); };
        TPenyesuaianLine l;
        l.nourut = ds->fieldByName(QStringLiteral("nourut")).asInteger();
        l.kodebarang = t("kodebarang");
        l.kode = t("kode");
        l.namabarang = t("namabarang");
        const int idgudang = ds->fieldByName(QStringLiteral("idgudang")).asInteger();
        // writeLine stores 0 for a line without a warehouse, because the column is NOT NULL. Here
        // that 0 turns back into a null QVariant, so "no warehouse" round-trips as null.
        l.idgudang = idgudang > 0 ? QVariant(idgudang) : QVariant();
        l.asalgudang = t("asalgudang");
        l.qty = d("qty");
        l.qtyada = d("qtyada");
        l.qtyadj = d("qtyadj");
        // The raw value is kept, so a null unit stays null rather than becoming 0.
        l.idsatuan = ds->fieldByName(QStringLiteral("idsatuan")).value();
        l.satuan = t("satuan");
        l.harga = d("harga");
        l.memo = t("memo");
        lines << l;
    }
    return lines;
}

TPenyesuaianLine TPenyesuaianDocument::Line(int nourut) const {
    // A linear search. An unknown number throws, so every per-line setter fails before it writes
    // anything.
    for (const TPenyesuaianLine& l : Lines())
        if (l.nourut == nourut)
            return l;
    throw EKvError(QStringLiteral("Baris %1 tidak ditemukan").arg(nourut));
}

int TPenyesuaianDocument::LineCount() const {
    return m_db->OpenScalar(QStringLiteral("select count(*) from stoktaking_detailtemp"), ftInteger).toInt();
}

Decimal TPenyesuaianDocument::Total() const {
    // COALESCE turns the sum over no rows into 0. Write computes the same figure from Lines.
    return m_db->OpenScalarDecimal(
        QStringLiteral("select COALESCE(sum(qty * harga), 0) from stoktaking_detailtemp"));
}

Decimal TPenyesuaianDocument::StockAsAt(TKvDB* db, const QString& kodebarang, const QVariant& idgudang,
                                        const QDate& tanggal) {
    // Without a warehouse no query runs and the result is a default Decimal.
    if (NoId(idgudang))
        return Decimal();
    return ModuleOr(db)->OpenScalarDecimal(QStringLiteral("SELECT ") +
                                           StockAsAtSQL(Quote(kodebarang), IdSQL(idgudang), tanggal));
}

QString TPenyesuaianDocument::GoodsPickSQL() const {
    return AdjustmentPickSQL(m_tanggal);
}

std::pair<QString, QVariant> TPenyesuaianDocument::OfferedGoods(const QString& kode) const {
    // limit 2 is enough to tell a single match from several without reading every match.
    const auto ds =
        OpenOn(m_db, QStringLiteral("select kodebarang, idgudang from (%1) pick where pick.kode = %2 limit 2")
                         .arg(CariBarangSQL(GoodsPickSQL()), Quote(kode.trimmed())));
    // Both no match and two matches return an empty pair. For example, goods kept in two
    // warehouses give two pick rows and so no choice.
    if (ds->recordCount() != 1)
        return {};
    const QVariant idgudang = ds->field(1).value();
    // Column 1 is the warehouse; an id that NoId rejects becomes null.
    return {ds->field(0).asString(), NoId(idgudang) ? QVariant() : idgudang};
}

Decimal TPenyesuaianDocument::factorOf(const TPenyesuaianLine& line) const {
    return UnitFactor(m_db, line.kodebarang, line.idsatuan);
}

void TPenyesuaianDocument::writeLine(const TPenyesuaianLine& l) {
    // One SET list serves both insert and update. asalgudang and namabarang are cut to their
    // column widths, and an empty memo is written as SQL null. qtyadj is always qty - qtyada, so
    // callers never set it: qty 7 with qtyada 10 writes -3.
    const QString values =
        QStringLiteral(
            "kodebarang = %1, kode = %2, idgudang = %3, asalgudang = %4, namabarang = %5, qty = %6,"
            " idsatuan = %7, satuan = %8, harga = %9, memo = %10, qtyada = %11, qtyadj = %12")
            .arg(Quote(l.kodebarang), Quote(l.kode),
                 NoId(l.idgudang) ? QStringLiteral("0") : IdSQL(l.idgudang), Quote(l.asalgudang.left(20)),
                 Quote(l.namabarang.left(50)), l.qty.toString(), IdSQL(l.idsatuan), Quote(l.satuan),
                 l.harga.toString(), l.memo.isEmpty() ? QStringLiteral("null") : Quote(l.memo),
                 l.qtyada.toString(), (l.qty - l.qtyada).toString());
    // nourut 0 marks a new line, and AUTO_INCREMENT picks its number. Any other value updates that
    // row in place.
    if (l.nourut == 0)
        exec(QStringLiteral("INSERT INTO stoktaking_detailtemp SET ") + values);
    else
        exec(QStringLiteral("UPDATE stoktaking_detailtemp SET %1 WHERE nourut = %2")
                 .arg(values, QString::number(l.nourut)));
    reloadLines();
}

int TPenyesuaianDocument::SetGoods(int nourut, const QString& kodebarang, const QVariant& idgudang) {
    // Reads the goods' base unit and its tier-1 price together with the unit that price is quoted
    // in.
    const auto g = OpenOn(m_db, QStringLiteral("SELECT b.kode, b.nama, b.idsatuan, s.satuan, h.hargajual,"
                                               " h.idsatuan hargasatuan FROM barang b"
                                               " LEFT JOIN satuan s ON s.idsatuan = b.idsatuan"
                                               " LEFT JOIN barang_harga h ON h.kodebarang = b.kodebarang"
                                               " AND h.idharga = 1 WHERE b.kodebarang = ") +
                                    Quote(kodebarang));
    // Unknown goods throw before any line is read or changed.
    if (g->isEmpty())
        throw EKvError(QStringLiteral("Barang %1 tidak ditemukan").arg(kodebarang));
    TPenyesuaianLine l = nourut == 0 ? TPenyesuaianLine() : Line(nourut);
    // sameGoods decides what survives. With the same goods, a null idgudang keeps the old
    // warehouse and the counted qty stays.
    const bool sameGoods = l.kodebarang == kodebarang;
    l.kodebarang = kodebarang;
    l.kode = g->fieldByName(QStringLiteral("kode")).asString();
    l.namabarang = g->fieldByName(QStringLiteral("nama")).asString();
    // A given warehouse always replaces the old one. A null one clears the warehouse only when the
    // goods change.
    if (!NoId(idgudang)) {
        l.idgudang = idgudang;
        l.asalgudang = GudangName(m_db, idgudang);
    } else if (!sameGoods) {
        l.idgudang = QVariant();
        l.asalgudang.clear();
    }
    // The check applies only when a warehouse is set, so several lines may hold the same goods
    // with no warehouse yet.
    for (const TPenyesuaianLine& other : Lines())
        if (other.nourut != l.nourut && other.kodebarang == l.kodebarang && !NoId(l.idgudang) &&
            other.idgudang == l.idgudang)
            throw EKvError(
                QStringLiteral("Barang %1 di gudang %2 sudah ada di baris lain").arg(l.kode, l.asalgudang));
    // The unit is reset to the goods' base unit, matching the per-base-unit price and the
    // base-unit qtyada below.
    l.idsatuan = g->fieldByName(QStringLiteral("idsatuan")).value();
    l.satuan = g->fieldByName(QStringLiteral("satuan")).asString();
    // The price the goods sells at, per base unit: counting stock must not reprice it.
    l.harga = Decimal();
    // Dividing by the price unit's factor gives the price per base unit. If UnitFactor gives 12
    // for a price of 24000, harga becomes 2000.
    if (!g->fieldByName(QStringLiteral("hargajual")).isNull())
        l.harga = g->fieldByName(QStringLiteral("hargajual")).asDecimal() /
                  UnitFactor(m_db, kodebarang, g->fieldByName(QStringLiteral("hargasatuan")).value());
    l.qtyada = StockAsAt(m_db, kodebarang, l.idgudang, m_tanggal);
    // Counted qty starts at zero on a new line or new goods; re-picking the same goods keeps what
    // was counted.
    if (nourut == 0 || !sameGoods)
        l.qty = Decimal();
    writeLine(l);
    // An updated line returns its own number. A new line's number is read back as the table's
    // highest nourut after the insert.
    return l.nourut != 0
               ? l.nourut
               : m_db->OpenScalar(QStringLiteral("select max(nourut) from stoktaking_detailtemp"), ftInteger)
                     .toInt();
}

void TPenyesuaianDocument::SetGudang(int nourut, const QVariant& idgudang) {
    // The line is fetched first, so an unknown line fails before the warehouse is checked. Unlike
    // SetGoods, a null warehouse is refused.
    TPenyesuaianLine l = Line(nourut);
    if (NoId(idgudang))
        throw EKvError(QStringLiteral("Penyimpanan harus diisi"));
    const QString name = GudangName(m_db, idgudang);
    // This also catches the same goods in the chosen warehouse on another line. The line itself is
    // skipped by its number.
    for (const TPenyesuaianLine& other : Lines())
        if (other.nourut != nourut && other.kodebarang == l.kodebarang && other.idgudang == idgudang)
            throw EKvError(
                QStringLiteral("Barang %1 di gudang %2 sudah ada di baris lain").arg(l.kode, name));
    l.idgudang = idgudang;
    l.asalgudang = name;
    // "Sebelum" is read again for the new warehouse and divided into the line's unit. The counted
    // qty is kept, so the adjustment follows.
    l.qtyada = StockAsAt(m_db, l.kodebarang, idgudang, m_tanggal) / factorOf(l);
    writeLine(l);
}

void TPenyesuaianDocument::SetQty(int nourut, const Decimal& qty) {
    // Zero is allowed, for example to count goods as gone.
    if (qty < Decimal())
        throw EKvError(QStringLiteral("Qty tidak boleh minus."));
    TPenyesuaianLine l = Line(nourut);
    l.qty = qty;
    writeLine(l);
}

void TPenyesuaianDocument::SetHarga(int nourut, const Decimal& harga) {
    if (harga < Decimal())
        throw EKvError(QStringLiteral("Harga tidak boleh minus."));
    TPenyesuaianLine l = Line(nourut);
    l.harga = harga;
    writeLine(l);
}

void TPenyesuaianDocument::SetLineMemo(int nourut, const QString& memo) {
    // The 50-character limit matches the work table's memo VARCHAR(50).
    if (memo.size() > LineMemoMaxLength)
        throw EKvError(QStringLiteral("Memo tidak boleh lebih dari %1 karakter").arg(LineMemoMaxLength));
    TPenyesuaianLine l = Line(nourut);
    l.memo = memo;
    writeLine(l);
}

void TPenyesuaianDocument::RemoveLine(int nourut) {
    // An unknown number deletes nothing and raises no error. The remaining lines keep their
    // numbers, gaps included.
    exec(QStringLiteral("DELETE FROM stoktaking_detailtemp WHERE nourut = %1").arg(nourut));
    reloadLines();
}

void TPenyesuaianDocument::ClearLines() {
    exec(QStringLiteral("DELETE FROM stoktaking_detailtemp"));
    reloadLines();
}

// --- save -------------------------------------------------------------------------------------

QString TPenyesuaianDocument::MissingField() const {
    // Tipe is checked first, so with both fields empty only Tipe is reported.
    if (NoId(m_idtipe))
        return QStringLiteral("Tipe");
    if (NoId(m_idkaryawan))
        return QStringLiteral("Karyawan");
    return {};
}

void TPenyesuaianDocument::Validate() const {
    // Checks run in order and the first failure throws: header fields, then at least one line,
    // then each line.
    const QString missing = MissingField();
    if (!missing.isEmpty())
        throw EKvError(missing + QStringLiteral(" harus diisi"));
    const QList<TPenyesuaianLine> lines = Lines();
    if (lines.isEmpty())
        throw EKvError(QStringLiteral("Detail data barang belum diisi"));
    for (const TPenyesuaianLine& l : lines) {
        // A line without goods passes this check; Write skips such lines.
        if (!l.kodebarang.isEmpty() && NoId(l.idgudang))
            throw EKvError(QStringLiteral("Detail data barang ada yang belum diisi"));
        if (l.qty < Decimal())
            throw EKvError(QStringLiteral("Qty tidak boleh minus."));
        if (l.harga < Decimal())
            throw EKvError(QStringLiteral("Harga tidak boleh minus."));
    }
}

TKvDocumentHeader TPenyesuaianDocument::Header() const {
    TKvDocumentHeader h(QStringLiteral("stoktaking"), QStringLiteral("nostoktaking"), m_nostoktaking,
                        QStringLiteral("posting"));
    // Carries the edit time read by Load or Saved.
    h.loadedEdit = m_loadedEdit;
    return h;
}

QStringList TPenyesuaianDocument::GoodsToLock() const {
    QStringList keys;
    // One key per line. The same goods in two warehouses appears twice, and a line without goods
    // adds an empty key.
    for (const TPenyesuaianLine& l : Lines())
        keys << l.kodebarang;
    return keys;
}

QString TPenyesuaianDocument::NumberingKind() const {
    return QStringLiteral("Penyesuaian");
}

void TPenyesuaianDocument::CheckUnderLock(TKvDB* db) {
    db = ModuleOr(db);
    Validate();
    const QList<TPenyesuaianLine> lines = Lines();
    // The warehouse ids come from the same Lines order as GoodsToLock's goods, so the two lists
    // line up position by position.
    CheckGoodsAndWarehousesExist(db, GoodsToLock(), [&] {
        QList<QVariant> ids;
        for (const TPenyesuaianLine& l : lines)
            ids << l.idgudang;
        return ids;
    }());
    // The card as it stands now, under the goods lock: what was sold or bought since the pick is
    // in the figure, so the adjustment brings the stock to the counted quantity exactly.
    m_lockedBefore.clear();
    // Keyed by nourut and converted to the line's unit like SetGudang. The map is cleared first,
    // so figures from an earlier save cannot reach lines since removed.
    for (const TPenyesuaianLine& l : lines)
        m_lockedBefore.insert(l.nourut, StockAsAt(db, l.kodebarang, l.idgudang, m_tanggal) / factorOf(l));
}

void TPenyesuaianDocument::Write(TKvDB* db, const QString& number) {
    db = ModuleOr(db);
    const QString key = Quote(number);
    const QList<TPenyesuaianLine> lines = Lines();
    Decimal total;
    // The header total uses counted qty times price, the same figure as Total.
    for (const TPenyesuaianLine& l : lines)
        total += l.qty * l.harga;
    const QStringList columns = {QStringLiteral("tanggal"),    QStringLiteral("idtipe"),
                                 QStringLiteral("memo"),       QStringLiteral("total"),
                                 QStringLiteral("idkaryawan"), QStringLiteral("iduser"),
                                 QStringLiteral("posting")};
    // Values follow the order of the columns above, so the update can pair them by index; posting
    // is always 1.
    const QStringList values = {QuotedDate(QStringLiteral("yyyy-mm-dd"), m_tanggal),
                                IdSQL(m_idtipe),
                                Quote(m_memo),
                                total.toString(),
                                IdSQL(m_idkaryawan),
                                iduser() > 0 ? QString::number(iduser()) : QStringLiteral("null"),
                                QStringLiteral("1")};
    // A new document inserts under the given number. An existing one overwrites its header and
    // deletes its old detail rows and the card rows Load also excludes, so rewriting does not
    // double them.
    if (isNew()) {
        db->Execute(QStringLiteral("INSERT INTO stoktaking (nostoktaking, %1) VALUES (%2, %3)")
                        .arg(columns.join(u", "), key, values.join(u", ")));
    } else {
        QStringList set;
        for (int i = 0; i < columns.size(); ++i)
            set << columns[i] + QStringLiteral(" = ") + values[i];
        db->Execute(
            QStringLiteral("UPDATE stoktaking SET %1 WHERE nostoktaking = %2").arg(set.join(u", "), key));
        db->Execute(QStringLiteral("DELETE FROM stoktaking_detail WHERE nostoktaking = ") + key);
        db->Execute(QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi = %1 AND jenistransaksi = 4")
                        .arg(key));
    }
    // One statement for all lines: the opening stock of a shop runs to hundreds of them.
    QStringList rows;
    for (const TPenyesuaianLine& l : lines) {
        // Lines without goods are skipped.
        if (l.kodebarang.isEmpty())
            continue;
        // The stored qty is counted minus before. With counted 7 and 9 read under the lock (two
        // sold since the pick), -2 is stored and the stock ends at 7. A line missing from
        // m_lockedBefore uses its qtyada.
        const Decimal before = m_lockedBefore.value(l.nourut, l.qtyada);
        rows << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8, %9)")
                    .arg(key, QString::number(l.nourut), Quote(l.kodebarang), IdSQL(l.idgudang),
                         Quote(l.namabarang), (l.qty - before).toString(), IdSQL(l.idsatuan),
                         l.harga.toString(), l.memo.isEmpty() ? QStringLiteral("null") : Quote(l.memo));
    }
    // With no rows the insert is skipped, but the header and the procedure call still run.
    if (!rows.isEmpty())
        db->Execute(
            QStringLiteral("INSERT INTO stoktaking_detail (nostoktaking, nourut, kodebarang, idgudang,"
                           " namabarang, qty, idsatuan, harga, memo) VALUES ") +
            rows.join(u", "));
    // Runs after the detail rows are written, with the document number as its only argument.
    db->Execute(QStringLiteral("CALL sp_kartu_stok_taking(%1)").arg(key));
}

void TPenyesuaianDocument::Saved(const QString& number) {
    // Taking the number makes isNew false. tgledit is read back from the stored row rather than
    // kept from before.
    m_nostoktaking = number;
    m_posted = true;
    m_loadedEdit = m_db->OpenScalar(QStringLiteral("select tgledit from stoktaking where nostoktaking = ") +
                                        Quote(number),
                                    ftDateTime)
                       .toDateTime();
}

QString TPenyesuaianDocument::Save() {
    return SaveDocument(*this, m_db);
}

void TPenyesuaianDocument::DeleteStatements(TKvDB* db, const QString& nostoktaking) {
    db = ModuleOr(db);
    // Detail rows are removed before the header, using the given connection.
    db->Execute(QStringLiteral("DELETE FROM stoktaking_detail WHERE nostoktaking = ") + Quote(nostoktaking));
    db->Execute(QStringLiteral("DELETE FROM stoktaking WHERE nostoktaking = ") + Quote(nostoktaking));
}
