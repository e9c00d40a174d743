/*
 * Implements the stock transfer document. The header is kept in members and the lines in a
 * temporary table private to the connection. The constructor creates and empties that table and
 * opens qryTemp on it. Each line edit writes to the table and then calls reloadLines, which
 * reopens qryTemp and emits linesChanged. Quantities are entered in a line's unit, and a quantity
 * is capped against qtyada after conversion through UnitFactor to base units. Saving goes through
 * SaveDocument using the TKvDocument overrides: Header, GoodsToLock, NumberingKind, CheckUnderLock
 * (validation and stock under lock), Write and Saved.
 */
#include "MutasiDocument.h"

#include "GoodsSearch.h"
#include "InventorySQL.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvUnits.h"
#include "TypeUnit.h"

#include <QMap>

namespace {

// Connection-private: every workstation enters its own transfer.
const char* const CreateWorkTable = "CREATE temporary table if not exists mutasistok_detailtemp ("
                                    " kodebarang VARCHAR(20) NOT NULL,"
                                    " kode VARCHAR(20) NOT NULL,"
                                    " namabarang VARCHAR(50),"
                                    " qty DECIMAL(19,4),"
                                    " qtyada DECIMAL(19,4),"
                                    " idsatuan INT(11),"
                                    " satuan VARCHAR(30) NOT NULL,"
                                    " urut INT(11) NOT NULL AUTO_INCREMENT,"
                                    " PRIMARY KEY (kodebarang),"
                                    " KEY urut (urut))";

// Formats the stock figures shown in the shortage message of CheckUnderLock.
QString qtyText(const Decimal& d) {
    return FormatFloat(QStringLiteral(",0.####"), d);
}

} // namespace

// m_db is resolved through ModuleOr before qryTemp and the work table use it.
TMutasiDocument::TMutasiDocument(TKvDB* db, QObject* parent) : QObject(parent), m_db(ModuleOr(db)) {
    qryTemp = new TKvDataset(m_db, this);
    qryTemp->setObjectName(QStringLiteral("qryTemp"));
    qryTemp->setReadOnly(true);
    qryTemp->setSQL(QStringLiteral("select * from mutasistok_detailtemp order by urut"));
    // "if not exists" reuses a table left on this connection by an earlier document. The TRUNCATE
    // then makes sure this document starts with no lines.
    exec(QString::fromLatin1(CreateWorkTable));
    exec(QStringLiteral("TRUNCATE mutasistok_detailtemp"));
    reloadLines();
}

TMutasiDocument::~TMutasiDocument() = default;

void TMutasiDocument::exec(const QString& sql) const {
    m_db->Execute(sql);
}

// Closing and reopening re-runs the select, so qryTemp shows the table's current rows. Every
// change to the lines ends here, and every change emits linesChanged.
void TMutasiDocument::reloadLines() {
    qryTemp->close();
    qryTemp->open();
    emit linesChanged();
}

int TMutasiDocument::iduser() const {
    // m_iduser starts at -1, so the current user applies until SetUser sets a non-negative id.
    return m_iduser >= 0 ? m_iduser : CurrentUser().iduser;
}

QString TMutasiDocument::SameWarehouseMessage() {
    return QStringLiteral("Gudang asal dan gudang tujuan tidak boleh sama.");
}

// Clearing m_nomutasistok makes isNew true, so the next Write inserts a new header instead of
// updating one.
void TMutasiDocument::New(const QDateTime& now) {
    m_nomutasistok.clear();
    m_loadedEdit = QDateTime();
    m_posted = false;
    m_tanggal = now.date();
    m_idkaryawan = QVariant();
    m_karyawan.clear();
    m_idasal = m_idtujuan = QVariant();
    m_asal.clear();
    m_tujuan.clear();
    m_memo.clear();
    ClearLines();
}

void TMutasiDocument::Load(const QString& nomutasistok) {
    const auto h = OpenOn(m_db, QStringLiteral("SELECT m.*, k.nama karyawan, ga.asalgudang gudangasal,"
                                               " gt.asalgudang gudangtujuan FROM mutasistok m"
                                               " LEFT JOIN karyawan k ON k.idkaryawan = m.idkaryawan"
                                               " LEFT JOIN gudang ga ON ga.idgudang = m.idgudang_asal"
                                               " LEFT JOIN gudang gt ON gt.idgudang = m.idgudang_tujuan"
                                               " WHERE m.nomutasistok = ") +
                                    Quote(nomutasistok));
    // The lines are emptied before the header is checked, so a missing document leaves no stale
    // lines. reloadLines runs before the throw so the view shows the empty table. The header
    // members keep their previous values in that case.
    exec(QStringLiteral("DELETE FROM mutasistok_detailtemp"));
    if (h->isEmpty()) {
        reloadLines();
        throw EKvError(QStringLiteral("Data tidak ditemukan"));
    }
    auto text = [&](const char* f) { return h->fieldByName(QString::fromLatin1(f)).asString(); };
    m_nomutasistok = text("nomutasistok");
    m_loadedEdit = h->fieldByName(QStringLiteral("tgledit")).asDateTime();
    m_posted = h->fieldByName(QStringLiteral("posting")).asInteger() != 0;
    m_tanggal = h->fieldByName(QStringLiteral("tanggal")).asDate();
    m_idkaryawan = h->fieldByName(QStringLiteral("idkaryawan")).value();
    m_karyawan = text("karyawan");
    m_idasal = h->fieldByName(QStringLiteral("idgudang_asal")).value();
    m_asal = text("gudangasal");
    m_idtujuan = h->fieldByName(QStringLiteral("idgudang_tujuan")).value();
    m_tujuan = text("gudangtujuan");
    m_memo = text("memo");
    // qtyada sums the source's whole card with no date bound, which gives the stock now rather
    // than as at tanggal. The inner JOIN on barang drops lines whose goods no longer exists. ORDER
    // BY b.kode makes urut follow code order.
    exec(QStringLiteral(
             "INSERT INTO mutasistok_detailtemp (kodebarang, kode, namabarang, qty, qtyada, idsatuan,"
             " satuan) SELECT d.kodebarang, b.kode, b.nama, d.qty,"
             " (SELECT COALESCE(SUM(k.stok_in - k.stok_out), 0) FROM kartu_stok k"
             " WHERE k.kodebarang = d.kodebarang AND k.idgudang = %1), d.idsatuan,"
             " COALESCE(s.satuan, '') FROM mutasistok_detail d JOIN barang b ON b.kodebarang = d.kodebarang"
             " LEFT JOIN satuan s ON s.idsatuan = d.idsatuan WHERE d.nomutasistok = %2"
             " ORDER BY b.kode")
             .arg(IdSQL(m_idasal), Quote(m_nomutasistok)));
    reloadLines();
}

void TMutasiDocument::SetTanggal(const QDate& tanggal) {
    // An invalid date is refused and m_tanggal is left unchanged.
    if (!tanggal.isValid())
        throw EKvError(QStringLiteral("Tanggal tidak sah"));
    m_tanggal = tanggal;
}

void TMutasiDocument::SetKaryawan(const QVariant& idkaryawan, const QString& nama) {
    m_idkaryawan = idkaryawan;
    m_karyawan = nama;
}

bool TMutasiDocument::SetAsal(const QVariant& idgudang, const QString& nama) {
    // A null id is ignored and nothing changes.
    if (NoId(idgudang))
        return false;
    // Ids are compared by their SQL text. Picking the same warehouse again only renews the name
    // and keeps the lines. The destination is not compared here; Validate does that.
    const bool other = IdSQL(idgudang) != IdSQL(m_idasal);
    m_idasal = idgudang;
    m_asal = nama;
    if (!other || LineCount() == 0)
        return false;
    ClearLines();
    return true;
}

void TMutasiDocument::SetTujuan(const QVariant& idgudang, const QString& nama) {
    // A null id is ignored. The same-warehouse check only applies once a source is set, and
    // Validate repeats it at save time.
    if (NoId(idgudang))
        return;
    if (!NoId(m_idasal) && IdSQL(idgudang) == IdSQL(m_idasal))
        throw EKvError(SameWarehouseMessage());
    m_idtujuan = idgudang;
    m_tujuan = nama;
}

void TMutasiDocument::SetMemo(const QString& memo) {
    // The limit counts QString characters; 100 is accepted, 101 is refused.
    if (memo.size() > MemoMaxLength)
        throw EKvError(QStringLiteral("Memo tidak boleh lebih dari %1 karakter").arg(MemoMaxLength));
    m_memo = memo;
}

// --- lines ------------------------------------------------------------------------------------

QList<TMutasiLine> TMutasiDocument::Lines() const {
    // Reads the table with its own query instead of qryTemp, so callers always see the stored
    // rows.
    const auto ds = OpenOn(m_db, QStringLiteral("select * from mutasistok_detailtemp order by urut"));
    QList<TMutasiLine> lines;
    for (ds->first(); !ds->eof(); ds->next()) {
        auto t = [&](const char* f) { return ds->fieldByName(QString::fromLatin1(f)).asString(); };
        TMutasiLine l;
        l.kodebarang = t("kodebarang");
        l.kode = t("kode");
        l.namabarang = t("namabarang");
        l.qty = ds->fieldByName(QStringLiteral("qty")).asDecimal();
        l.qtyada = ds->fieldByName(QStringLiteral("qtyada")).asDecimal();
        l.idsatuan = ds->fieldByName(QStringLiteral("idsatuan")).value();
        l.satuan = t("satuan");
        lines << l;
    }
    return lines;
}

TMutasiLine TMutasiDocument::Line(const QString& kodebarang) const {
    // Each call re-reads every line. A goods that is not on a line is an error rather than an
    // empty line.
    for (const TMutasiLine& l : Lines())
        if (l.kodebarang == kodebarang)
            return l;
    throw EKvError(QStringLiteral("Barang %1 tidak ada di detail").arg(kodebarang));
}

int TMutasiDocument::LineCount() const {
    return m_db->OpenScalar(QStringLiteral("select count(*) from mutasistok_detailtemp"), ftInteger).toInt();
}

QString TMutasiDocument::GoodsSearchSuffix() const {
    QStringList onLines;
    for (const TMutasiLine& l : Lines())
        onLines << l.kodebarang;
    // Every goods already on a line is excluded, so the pick offers only new goods.
    return TransferPickSQL(m_idasal, onLines);
}

QString TMutasiDocument::OfferedGoods(const QString& kode) const {
    // Without a source there is no pick to search, so nothing is offered.
    if (NoId(m_idasal))
        return {};
    // The search's select is wrapped as a derived table and matched on the exact trimmed code.
    // "limit 1" keeps a single answer.
    const auto ds =
        OpenOn(m_db, QStringLiteral("select kodebarang from (%1) pick where pick.kode = %2 limit 1")
                         .arg(CariBarangSQL(GoodsSearchSuffix()), Quote(kode.trimmed())));
    return ds->isEmpty() ? QString() : ds->field(0).asString();
}

void TMutasiDocument::writeLine(const QString& replacing, const TMutasiLine& l) {
    // namabarang is cut to 50 characters to fit its column.
    const QString values =
        QStringLiteral("kodebarang = %1, kode = %2, namabarang = %3, qty = %4, qtyada = %5,"
                       " idsatuan = %6, satuan = %7")
            .arg(Quote(l.kodebarang), Quote(l.kode), Quote(l.namabarang.left(50)), l.qty.toString(),
                 l.qtyada.toString(), IdSQL(l.idsatuan), Quote(l.satuan));
    // An empty replacing inserts a new line, which gets the next urut. Otherwise the row keyed by
    // the old code is updated in place, so it keeps its urut and its position. kodebarang is the
    // primary key, so a goods already on another line would fail here; SetGoods excludes such
    // goods through the pick.
    if (replacing.isEmpty())
        exec(QStringLiteral("INSERT INTO mutasistok_detailtemp SET ") + values);
    else
        exec(QStringLiteral("UPDATE mutasistok_detailtemp SET %1 WHERE kodebarang = %2")
                 .arg(values, Quote(replacing)));
    reloadLines();
}

void TMutasiDocument::SetGoods(const QString& replacing, const QString& kodebarang) {
    if (NoId(m_idasal))
        throw EKvError(QStringLiteral("Gudang Asal harus diisi"));
    // Putting the same goods back on its own line changes nothing, and the quantity stays.
    if (kodebarang == replacing)
        return;
    // Only the line being replaced is left out of the exclusion. Any other line's goods makes the
    // pick come back empty, and SetGoods throws.
    QStringList others;
    for (const TMutasiLine& l : Lines())
        if (l.kodebarang != replacing)
            others << l.kodebarang;
    const auto ds =
        OpenOn(m_db, QStringLiteral("select * from (%1) pick where pick.kodebarang = %2")
                         .arg(CariBarangSQL(TransferPickSQL(m_idasal, others)), Quote(kodebarang)));
    if (ds->isEmpty())
        throw EKvError(QStringLiteral("Barang %1 tidak ada stoknya di gudang %2 atau sudah ada di detail")
                           .arg(kodebarang, m_asal));
    // qty keeps its default value, so a new or replaced line starts at 0 in the pick's unit, with
    // the pick's totalstok as qtyada.
    TMutasiLine l;
    l.kodebarang = kodebarang;
    l.kode = ds->fieldByName(QStringLiteral("kode")).asString();
    l.namabarang = ds->fieldByName(QStringLiteral("nama")).asString();
    l.idsatuan = ds->fieldByName(QStringLiteral("idsatuan")).value();
    l.satuan = ds->fieldByName(QStringLiteral("satuan")).asString();
    l.qtyada = ds->fieldByName(QStringLiteral("totalstok")).asDecimal();
    writeLine(replacing, l);
}

QString TMutasiDocument::cap(TMutasiLine& l) const {
    // A negative quantity becomes 0 with a message before any conversion is done.
    if (l.qty < Decimal()) {
        l.qty = Decimal();
        return QStringLiteral("Qty tidak boleh minus.");
    }
    const Decimal factor = UnitFactor(m_db, l.kodebarang, l.idsatuan);
    // The quantity is compared in base units. For example, 2 boxes of 12 is 24, which fits a stock
    // of 25.
    if (l.qty * factor <= l.qtyada)
        return {};
    // Whole units of the line that the stock holds, to four places, rounded down: rounding up
    // would move a fraction more than there is.
    Decimal most = l.qtyada / factor;
    // Example: a stock of 25 with a factor of 12 gives 2.0833, and 2.0833 x 12 = 24.9996 fits. If
    // the division had rounded up to 2.0834, giving 25.0008, one smallest unit is taken off.
    if (most * factor > l.qtyada)
        most -= Decimal::fromUnits(1);
    l.qty = most;
    return QStringLiteral("Qty melebihi stok persediaan");
}

QString TMutasiDocument::SetQty(const QString& kodebarang, const Decimal& qty) {
    TMutasiLine l = Line(kodebarang);
    l.qty = qty;
    // The corrected line is still written, and the message only tells the caller that the quantity
    // was changed.
    const QString message = cap(l);
    writeLine(kodebarang, l);
    return message;
}

QString TMutasiDocument::SetUnit(const QString& kodebarang, const QVariant& idsatuan) {
    TMutasiLine l = Line(kodebarang);
    // The unit's name is taken from Units. The new unit goes through cap because the same number
    // in a larger unit can exceed the stock. For example, 20 pieces switched to boxes of 12 means
    // 240 pieces.
    UnitFactor(m_db, kodebarang, idsatuan); // refuses a unit the goods has no conversion for
    for (const TMutasiUnit& u : Units(kodebarang))
        if (IdSQL(u.idsatuan) == IdSQL(idsatuan))
            l.satuan = u.satuan;
    l.idsatuan = idsatuan;
    const QString message = cap(l);
    writeLine(kodebarang, l);
    return message;
}

QList<TMutasiUnit> TMutasiDocument::Units(const QString& kodebarang) const {
    // The base unit comes first (urut 0), then each conversion unit other than the base, ordered
    // by name. UNION drops duplicate rows.
    const auto ds = OpenOn(
        m_db, QStringLiteral(
                  "SELECT b.idsatuan, s.satuan, 0 urut FROM barang b JOIN satuan s ON s.idsatuan = b.idsatuan"
                  " WHERE b.kodebarang = %1 UNION SELECT bs.idsatuan_konv, s.satuan, 1 FROM barang_satuan bs"
                  " JOIN satuan s ON s.idsatuan = bs.idsatuan_konv JOIN barang b ON b.kodebarang ="
                  " bs.kodebarang WHERE bs.kodebarang = %1 AND bs.idsatuan_konv <> b.idsatuan"
                  " ORDER BY urut, satuan")
                  .arg(Quote(kodebarang)));
    QList<TMutasiUnit> units;
    for (ds->first(); !ds->eof(); ds->next())
        units << TMutasiUnit{ds->field(0).value(), ds->field(1).asString()};
    return units;
}

void TMutasiDocument::RemoveLine(const QString& kodebarang) {
    exec(QStringLiteral("DELETE FROM mutasistok_detailtemp WHERE kodebarang = ") + Quote(kodebarang));
    reloadLines();
}

void TMutasiDocument::ClearLines() {
    exec(QStringLiteral("DELETE FROM mutasistok_detailtemp"));
    reloadLines();
}

// --- save -------------------------------------------------------------------------------------

QString TMutasiDocument::MissingField() const {
    // The fields are checked in the order employee, source, destination, and only the first empty
    // one is named.
    if (NoId(m_idkaryawan))
        return QStringLiteral("Karyawan");
    if (NoId(m_idasal))
        return QStringLiteral("Gudang Asal");
    if (NoId(m_idtujuan))
        return QStringLiteral("Gudang Tujuan");
    return {};
}

void TMutasiDocument::Validate() const {
    const QString missing = MissingField();
    if (!missing.isEmpty())
        throw EKvError(missing + QStringLiteral(" harus diisi"));
    // By this point both warehouses are set, so equal ids mean a transfer to itself.
    if (IdSQL(m_idasal) == IdSQL(m_idtujuan))
        throw EKvError(SameWarehouseMessage());
    // Stock is not checked here. CheckUnderLock checks it against the locked stock.
    const QList<TMutasiLine> lines = Lines();
    if (lines.isEmpty())
        throw EKvError(QStringLiteral("Detail data barang belum diisi"));
    // A line of 0 moves nothing and would only clutter both cards.
    for (const TMutasiLine& l : lines)
        if (l.qty <= Decimal())
            throw EKvError(QStringLiteral("Qty Mutasi %1 harus lebih dari 0").arg(l.namabarang));
}

TKvDocumentHeader TMutasiDocument::Header() const {
    TKvDocumentHeader h(QStringLiteral("mutasistok"), QStringLiteral("nomutasistok"), m_nomutasistok,
                        QStringLiteral("posting"));
    // The header carries the tgledit read by Load or Saved. It is empty for a new document.
    h.loadedEdit = m_loadedEdit;
    return h;
}

QStringList TMutasiDocument::GoodsToLock() const {
    QStringList keys;
    for (const TMutasiLine& l : Lines())
        keys << l.kodebarang;
    return keys;
}

QString TMutasiDocument::NumberingKind() const {
    return QStringLiteral("mutasi");
}

// Validate runs again here, then the goods and both warehouses are checked to still exist.
void TMutasiDocument::CheckUnderLock(TKvDB* db) {
    db = ModuleOr(db);
    Validate();
    CheckGoodsAndWarehousesExist(db, GoodsToLock(), {m_idasal, m_idtujuan});
    QMap<QString, Decimal> need;
    QMap<QString, QString> names;
    // The need per goods is summed in base units. Example: 2 boxes of 12 needs 24, and with a
    // locked stock of 20 the save fails reporting 20 available and 24 needed.
    for (const TMutasiLine& l : Lines()) {
        need[l.kodebarang] += l.qty * UnitFactor(db, l.kodebarang, l.idsatuan);
        names[l.kodebarang] = l.namabarang.isEmpty() ? l.kode : l.namabarang;
    }
    for (auto it = need.cbegin(); it != need.cend(); ++it) {
        const Decimal stock = LockedStock(db, it.key(), int(m_idasal.toLongLong()));
        if (it.value() > stock)
            throw EKvError(QStringLiteral("Stok %1 di gudang %2 tidak mencukupi: tersedia %3, dibutuhkan %4"
                                          " (satuan dasar)")
                               .arg(names.value(it.key()), m_asal, qtyText(stock), qtyText(it.value())));
    }
}

void TMutasiDocument::Write(TKvDB* db, const QString& number) {
    db = ModuleOr(db);
    const QString key = Quote(number);
    // columns and values are paired by index, and both the INSERT and the UPDATE rely on it.
    // posting is always written as 1.
    const QStringList columns = {QStringLiteral("tanggal"),         QStringLiteral("idgudang_asal"),
                                 QStringLiteral("idgudang_tujuan"), QStringLiteral("memo"),
                                 QStringLiteral("idkaryawan"),      QStringLiteral("iduser"),
                                 QStringLiteral("posting")};
    const QStringList values = {QuotedDate(QStringLiteral("yyyy-mm-dd"), m_tanggal),
                                IdSQL(m_idasal),
                                IdSQL(m_idtujuan),
                                Quote(m_memo),
                                IdSQL(m_idkaryawan),
                                iduser() > 0 ? QString::number(iduser()) : QStringLiteral("null"),
                                QStringLiteral("1")};
    // An existing document first drops its stored details and its card rows with jenistransaksi 3.
    // The details are then rebuilt from the work table and the procedure is called with the
    // number.
    if (isNew()) {
        db->Execute(QStringLiteral("INSERT INTO mutasistok (nomutasistok, %1) VALUES (%2, %3)")
                        .arg(columns.join(u", "), key, values.join(u", ")));
    } else {
        QStringList set;
        for (int i = 0; i < columns.size(); ++i)
            set << columns[i] + QStringLiteral(" = ") + values[i];
        db->Execute(
            QStringLiteral("UPDATE mutasistok SET %1 WHERE nomutasistok = %2").arg(set.join(u", "), key));
        db->Execute(QStringLiteral("DELETE FROM mutasistok_detail WHERE nomutasistok = ") + key);
        db->Execute(QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi = %1 AND jenistransaksi = 3")
                        .arg(key));
    }
    // Rows with an empty kodebarang are not copied into the details.
    db->Execute(QStringLiteral("INSERT INTO mutasistok_detail (nomutasistok, kodebarang, qty, idsatuan)"
                               " SELECT %1, kodebarang, qty, idsatuan FROM mutasistok_detailtemp"
                               " WHERE kodebarang <> ''")
                    .arg(key));
    db->Execute(QStringLiteral("CALL sp_kartu_stok_mutasi(%1)").arg(key));
}

// tgledit is read back from the stored row, so m_loadedEdit matches what the database now holds
// after this save.
void TMutasiDocument::Saved(const QString& number) {
    m_nomutasistok = number;
    m_posted = true;
    m_loadedEdit = m_db->OpenScalar(QStringLiteral("select tgledit from mutasistok where nomutasistok = ") +
                                        Quote(number),
                                    ftDateTime)
                       .toDateTime();
}

QString TMutasiDocument::Save() {
    return SaveDocument(*this, m_db);
}

// The details are deleted before the header, using the given db or the one chosen by ModuleOr.
void TMutasiDocument::DeleteStatements(TKvDB* db, const QString& nomutasistok) {
    db = ModuleOr(db);
    db->Execute(QStringLiteral("DELETE FROM mutasistok_detail WHERE nomutasistok = ") + Quote(nomutasistok));
    db->Execute(QStringLiteral("DELETE FROM mutasistok WHERE nomutasistok = ") + Quote(nomutasistok));
}
