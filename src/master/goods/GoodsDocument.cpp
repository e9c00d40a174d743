/*
 * Holds one goods while it is edited. qryBarang has the goods row joined with its category, brand,
 * type and unit names and its stock on hand. The price tiers, further units and warehouses live in
 * three temporary work tables on this document's connection; each is shown through a read-only
 * dataset that is reread after every change, and a change signal follows. New or Load refills all
 * of it, and the Set, Add, Change and Remove methods edit the work tables with SQL. Write stores
 * the goods row and copies the work tables into barang_harga, barang_satuan and barang_stok.
 * DeleteGoods removes a stored goods unless it has stock card rows.
 */
#include "GoodsDocument.h"

#include "KvDocumentSupport.h"

#include "GoodsSQL.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvNumbering.h"
#include "TypeUnit.h"

namespace {

// Connection-private, so that two workstations editing goods never see each other's rows.
const char* const CreateHargaTemp = "CREATE TEMPORARY TABLE IF NOT EXISTS barang_hargatemp ("
                                    " idharga int(11) NOT NULL,"
                                    " hargajual decimal(19,4) DEFAULT NULL,"
                                    " idsatuan int(11) DEFAULT NULL,"
                                    " satuan varchar(30) DEFAULT NULL,"
                                    " tanda varchar(2) DEFAULT '/',"
                                    " PRIMARY KEY (idharga))";
// Keyed by the converted unit, so each further unit appears once; adding the same unit twice
// collides with the primary key.
const char* const CreateSatuanTemp = "CREATE TEMPORARY TABLE IF NOT EXISTS barang_satuantemp ("
                                     " jumlahkonv decimal(19,4) DEFAULT 1.0000,"
                                     " idsatuan_konv int(11),"
                                     " satuan_konv varchar(30) DEFAULT NULL,"
                                     " tanda varchar(2) DEFAULT '=',"
                                     " jumlahasli decimal(19,4) DEFAULT 0.0000,"
                                     " idsatuan_asli int(11) NOT NULL,"
                                     " satuan_asli varchar(30) DEFAULT NULL,"
                                     " PRIMARY KEY (idsatuan_konv))";
// stok is the warehouse's stock on hand when the row was loaded or added. Only StorageStock reads
// it, to refuse removing a warehouse; Write does not store it.
const char* const CreateStokTemp = "CREATE TEMPORARY TABLE IF NOT EXISTS barang_stoktemp ("
                                   " idgudang int(11) NOT NULL,"
                                   " asalgudang varchar(20) DEFAULT NULL,"
                                   " stok decimal(19,4) DEFAULT 0.0000,"
                                   " PRIMARY KEY (idgudang))";

// The order must match the values list built in Write, which pairs column and value by position.
const QStringList GoodsColumns = {
    QStringLiteral("kodebarang"),  QStringLiteral("Kode"),       QStringLiteral("Barcode"),
    QStringLiteral("nama"),        QStringLiteral("memo"),       QStringLiteral("grup"),
    QStringLiteral("idkategori"),  QStringLiteral("idmerk"),     QStringLiteral("idtipe"),
    QStringLiteral("idsatuan"),    QStringLiteral("hargapokok"), QStringLiteral("berpajak"),
    QStringLiteral("multisatuan"), QStringLiteral("konsinyasi"), QStringLiteral("tutup"),
    QStringLiteral("iduser"),
};

// Whitespace-only text counts as blank; a number 0 does not, since its text is "0".
bool blank(const QVariant& v) {
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// Any non-zero value gives "1" and null gives "0", so a flag is always written as 0 or 1 (2 writes
// "1").
QString intFlag(const QVariant& v) {
    return QString::number(!v.isNull() && v.toLongLong() != 0 ? 1 : 0);
}

// Closing and opening again is what makes the dataset see rows changed by direct SQL; the field
// formats are set again after each reopen.
void reread(TKvDataset* ds) {
    ds->close();
    ds->open();
    SetFieldFormats(ds, {}, {});
}

} // namespace

// A null db falls back to the shared instance. The three child datasets must exist before
// createWorkTables, because its reloads reopen them.
TGoodsDocument::TGoodsDocument(TKvDB* db, QObject* parent)
    : QObject(parent), m_db(db ? db : TKvDB::instance()) {
    qryBarang = new TKvDataset(m_db, this);
    qryBarang->setObjectName(QStringLiteral("qryBarang"));
    qryHarga = new TKvDataset(m_db, this);
    qryHarga->setObjectName(QStringLiteral("qryHarga"));
    qryHarga->setReadOnly(true);
    qryHarga->setSQL(QStringLiteral("select * from barang_hargatemp order by idharga"));
    qrySatuan = new TKvDataset(m_db, this);
    qrySatuan->setObjectName(QStringLiteral("qrySatuan"));
    qrySatuan->setReadOnly(true);
    qrySatuan->setSQL(QStringLiteral("select * from barang_satuantemp order by satuan_konv, idsatuan_konv"));
    qryStok = new TKvDataset(m_db, this);
    qryStok->setObjectName(QStringLiteral("qryStok"));
    qryStok->setReadOnly(true);
    qryStok->setSQL(QStringLiteral("select * from barang_stoktemp order by idgudang"));
    createWorkTables();
}

TGoodsDocument::~TGoodsDocument() = default;

// Every work-table and save statement goes through here, so a missing connection stops with a
// database error before any SQL is run.
void TGoodsDocument::exec(const QString& sql) const {
    if (!m_db)
        throw EDatabaseError(0, QStringLiteral("Tidak ada koneksi database"));
    m_db->Execute(sql);
}

QString TGoodsDocument::key() const {
    return Quote(m_key);
}

// The tables live as long as the connection, so IF NOT EXISTS reuses them and TRUNCATE empties
// them; each New or Load therefore starts with no rows left from the previous goods.
void TGoodsDocument::createWorkTables() {
    exec(QString::fromLatin1(CreateHargaTemp));
    exec(QString::fromLatin1(CreateSatuanTemp));
    exec(QString::fromLatin1(CreateStokTemp));
    exec(QStringLiteral("TRUNCATE barang_hargatemp"));
    exec(QStringLiteral("TRUNCATE barang_satuantemp"));
    exec(QStringLiteral("TRUNCATE barang_stoktemp"));
    reloadTiers();
    reloadUnits();
    reloadStorage();
}

// where is appended as raw SQL. Callers pass either a quoted key or "false"; "false" opens an
// empty set that still has every joined column.
void TGoodsDocument::openGoods(const QString& where) {
    qryBarang->close();
    qryBarang->setSQL(QStringLiteral("select b.*, k.kategori, m.merk, t.tipe, s.satuan, ") +
                      StockOnHandSQL(QStringLiteral("b")) +
                      QStringLiteral(" as totalstok from barang b"
                                     " left join kategori k on k.idkategori = b.idkategori"
                                     " left join merk m on m.idmerk = b.idmerk"
                                     " left join tipe t on t.idtipe = b.idtipe"
                                     " left join satuan s on s.idsatuan = b.idsatuan where ") +
                      where);
    qryBarang->open();
    SetFieldFormats(qryBarang, {}, {});
}

// The five fields start at 0, so the checkboxes show unticked and Write sees 0 rather than null.
// An empty m_key makes Write insert. No tier rows are added here; EnsureTiers adds them.
void TGoodsDocument::New() {
    openGoods(QStringLiteral("false"));
    createWorkTables();
    m_key.clear();
    m_loadedEdit = QDateTime();
    qryBarang->append();
    for (const char* flag : {"berpajak", "multisatuan", "konsinyasi", "tutup", "totalstok"})
        qryBarang->fieldByName(QString::fromLatin1(flag)).setValue(0);
}

// An unknown key throws after qryBarang has been reopened empty but before the work tables are
// truncated. tgledit is kept so that Header can detect another change made since this load.
void TGoodsDocument::Load(const QString& kodebarang) {
    openGoods(QStringLiteral("b.kodebarang = ") + Quote(kodebarang));
    if (qryBarang->isEmpty())
        throw EKvError(QStringLiteral("Barang %1 tidak ditemukan").arg(kodebarang));
    createWorkTables();
    m_key = kodebarang;
    m_loadedEdit = qryBarang->fieldByName(QStringLiteral("tgledit")).asDateTime();
    const QString k = key();
    exec(QStringLiteral("INSERT INTO barang_hargatemp (idharga, hargajual, idsatuan, satuan, tanda)"
                        " SELECT h.idharga, h.hargajual, h.idsatuan, s.satuan, '/' FROM barang_harga h"
                        " LEFT JOIN satuan s ON s.idsatuan = h.idsatuan WHERE h.kodebarang = ") +
         k);
    // Tiers with no stored row get an empty row, so every tier shows in the grid whatever
    // barang_harga held.
    EnsureTiers();
    exec(QStringLiteral("INSERT INTO barang_satuantemp (jumlahkonv, idsatuan_konv, satuan_konv, tanda,"
                        " jumlahasli, idsatuan_asli, satuan_asli)"
                        " SELECT bs.jumlahkonv, bs.idsatuan_konv, sk.satuan, '=', bs.jumlahasli,"
                        " bs.idsatuan_asli, sa.satuan FROM barang_satuan bs"
                        " LEFT JOIN satuan sk ON sk.idsatuan = bs.idsatuan_konv"
                        " LEFT JOIN satuan sa ON sa.idsatuan = bs.idsatuan_asli WHERE bs.kodebarang = ") +
         k);
    // Every date: what the warehouse holds now, which decides whether it may be removed.
    exec(QStringLiteral(
             "INSERT INTO barang_stoktemp (idgudang, asalgudang, stok)"
             " SELECT bs.idgudang, g.asalgudang, (SELECT COALESCE(SUM(ks.stok_in) - SUM(ks.stok_out), 0)"
             " FROM kartu_stok ks WHERE ks.kodebarang = bs.kodebarang AND ks.idgudang = bs.idgudang)"
             " FROM barang_stok bs LEFT JOIN gudang g ON g.idgudang = bs.idgudang"
             " WHERE bs.kodebarang = ") +
         k);
    reloadTiers();
    reloadUnits();
    reloadStorage();
    // The row stays in edit state so that SetValue can change it until the save.
    qryBarang->edit();
}

// An unknown field gives an invalid QVariant instead of throwing, and blank() then treats it as
// missing.
QVariant TGoodsDocument::Value(const QString& field) const {
    const int i = qryBarang->fieldIndex(field);
    return i < 0 ? QVariant() : qryBarang->currentValue(i);
}

void TGoodsDocument::SetValue(const QString& field, const QVariant& value) {
    qryBarang->fieldByName(field).setValue(value);
}

void TGoodsDocument::SetKategori(const QVariant& id, const QString& name) {
    SetValue(QStringLiteral("idkategori"), id);
    SetValue(QStringLiteral("kategori"), name);
}

void TGoodsDocument::SetMerk(const QVariant& id, const QString& name) {
    SetValue(QStringLiteral("idmerk"), id);
    SetValue(QStringLiteral("merk"), name);
}

void TGoodsDocument::SetTipe(const QVariant& id, const QString& name) {
    SetValue(QStringLiteral("idtipe"), id);
    SetValue(QStringLiteral("tipe"), name);
}

// Only a real unit id rewrites the conversions. Clearing the unit leaves them pointing at the
// previous base.
void TGoodsDocument::SetSatuan(const QVariant& id, const QString& name) {
    SetValue(QStringLiteral("idsatuan"), id);
    SetValue(QStringLiteral("satuan"), name);
    // Conversions always count base units; left on the old unit they would count the wrong one.
    if (!NoId(id)) {
        exec(QStringLiteral("UPDATE barang_satuantemp SET idsatuan_asli = %1, satuan_asli = %2")
                 .arg(IdSQL(id), Quote(name)));
        reloadUnits();
    }
}

// Returns the label of the first empty required field, in this order, or an empty string. For a
// "Jasa" goods, category, brand and type are not required; a unit is required for every goods.
QString TGoodsDocument::MissingField() const {
    if (blank(Value(QStringLiteral("Kode"))))
        return QStringLiteral("Kode");
    if (blank(Value(QStringLiteral("nama"))))
        return QStringLiteral("Nama");
    const QVariant grup = Value(QStringLiteral("grup"));
    if (blank(grup))
        return QStringLiteral("Grup");
    if (grup.toString() != QLatin1String("Jasa")) {
        if (NoId(Value(QStringLiteral("idkategori"))))
            return QStringLiteral("Kategori");
        if (NoId(Value(QStringLiteral("idmerk"))))
            return QStringLiteral("Merk");
        if (NoId(Value(QStringLiteral("idtipe"))))
            return QStringLiteral("Tipe");
    }
    if (NoId(Value(QStringLiteral("idsatuan"))))
        return QStringLiteral("Satuan");
    return QString();
}

// --- price tiers -------------------------------------------------------------------------

void TGoodsDocument::reloadTiers() {
    reread(qryHarga);
    Q_EMIT tiersChanged();
}

// INSERT IGNORE skips tier numbers that already have a row. If tiers 1 and 3 were loaded, only the
// others get a row, with a null price and unit.
void TGoodsDocument::EnsureTiers() {
    QStringList rows;
    for (int tier = 1; tier <= PriceTiers; ++tier)
        rows << QStringLiteral("(%1)").arg(tier);
    exec(QStringLiteral("INSERT IGNORE INTO barang_hargatemp (idharga) VALUES ") +
         rows.join(QLatin1Char(',')));
    reloadTiers();
}

// An empty or null price is stored as null, which Write drops. Text is trimmed and parsed: "abc"
// throws a conversion error, and a negative amount throws the negative-price message. Neither
// changes the table.
void TGoodsDocument::SetTierPrice(int idharga, const QVariant& price) {
    QString value = QStringLiteral("null");
    if (price.isValid() && !price.isNull()) {
        Decimal d;
        if (price.metaType() == QMetaType::fromType<Decimal>()) {
            d = price.value<Decimal>();
        } else {
            bool ok = false;
            d = Decimal::fromString(price.toString().trimmed(), &ok);
            if (!ok)
                throw EConvertError(QStringLiteral("'%1' bukan bilangan yang sah").arg(price.toString()));
        }
        if (d < Decimal())
            throw EKvError(NegativePriceMessage());
        value = d.toString();
    }
    exec(QStringLiteral("UPDATE barang_hargatemp SET hargajual = %1 WHERE idharga = %2")
             .arg(value)
             .arg(idharga));
    reloadTiers();
}

// A blank tier gets price 0 when its unit is picked. Write stores only tiers whose price is not
// null, so the picked unit is kept.
void TGoodsDocument::SetTierUnit(int idharga, const QVariant& idsatuan, const QString& satuan) {
    exec(QStringLiteral("UPDATE barang_hargatemp SET idsatuan = %1, satuan = %2,"
                        " hargajual = COALESCE(hargajual, 0) WHERE idharga = %3")
             .arg(IdSQL(idsatuan), Quote(satuan), QString::number(idharga)));
    reloadTiers();
}

// With price and unit both null, Write leaves this tier out, which removes its stored price on
// save.
void TGoodsDocument::ClearTier(int idharga) {
    exec(QStringLiteral("UPDATE barang_hargatemp SET hargajual = null, idsatuan = null, satuan = null"
                        " WHERE idharga = %1")
             .arg(idharga));
    reloadTiers();
}

// --- further units -----------------------------------------------------------------------

void TGoodsDocument::reloadUnits() {
    reread(qrySatuan);
    Q_EMIT unitsChanged();
}

// A new unit starts as 1 of itself = 1 of the current base unit. The quantity is then set with
// SetUnitQuantity.
void TGoodsDocument::AddUnit(const QVariant& idsatuan, const QString& satuan) {
    exec(QStringLiteral("INSERT INTO barang_satuantemp (jumlahkonv, idsatuan_konv, satuan_konv, tanda,"
                        " jumlahasli, idsatuan_asli, satuan_asli) VALUES (1, %1, %2, '=', 1, %3, %4)")
             .arg(IdSQL(idsatuan), Quote(satuan), IdSQL(Value(QStringLiteral("idsatuan"))),
                  Quote(Value(QStringLiteral("satuan")).toString())));
    reloadUnits();
}

// Picking another unit for a row resets its whole conversion back to 1 = 1 against the current
// base.
void TGoodsDocument::ChangeUnit(const QVariant& oldId, const QVariant& idsatuan, const QString& satuan) {
    exec(QStringLiteral("UPDATE barang_satuantemp SET jumlahkonv = 1, idsatuan_konv = %1, satuan_konv = %2,"
                        " tanda = '=', jumlahasli = 1, idsatuan_asli = %3, satuan_asli = %4"
                        " WHERE idsatuan_konv = %5")
             .arg(IdSQL(idsatuan), Quote(satuan), IdSQL(Value(QStringLiteral("idsatuan"))),
                  Quote(Value(QStringLiteral("satuan")).toString()), IdSQL(oldId)));
    reloadUnits();
}

// Zero and negative quantities are refused before any SQL runs, so the row keeps its previous
// quantity.
void TGoodsDocument::SetUnitQuantity(const QVariant& idsatuan, const Decimal& jumlahasli) {
    // A unit worth nothing (or less) would divide prices by zero and turn stock around.
    if (jumlahasli <= Decimal())
        throw EKvError(UnitQuantityMessage());
    exec(QStringLiteral("UPDATE barang_satuantemp SET jumlahasli = %1 WHERE idsatuan_konv = %2")
             .arg(jumlahasli.toString(), IdSQL(idsatuan)));
    reloadUnits();
}

void TGoodsDocument::RemoveUnit(const QVariant& idsatuan) {
    exec(QStringLiteral("DELETE FROM barang_satuantemp WHERE idsatuan_konv = %1").arg(IdSQL(idsatuan)));
    reloadUnits();
}

// --- warehouses --------------------------------------------------------------------------

void TGoodsDocument::reloadStorage() {
    reread(qryStok);
    Q_EMIT storageChanged();
}

// Reads the stock cached in the work table, not the stock card. No id gives zero.
Decimal TGoodsDocument::StorageStock(const QVariant& idgudang) const {
    if (NoId(idgudang))
        return Decimal();
    const QString stock =
        m_db->OpenScalar(
                QStringLiteral("SELECT stok FROM barang_stoktemp WHERE idgudang = %1").arg(IdSQL(idgudang)),
                ftString)
            .toString();
    return Decimal::fromString(QStringView(stock));
}

// Returns SQL text that is put inside the INSERT or UPDATE below, so the card is summed by the
// server. A new goods has no key and gets 0.
QString TGoodsDocument::warehouseStockSQL(const QVariant& idgudang) const {
    // A stored goods may already have card rows in a warehouse it was not registered in.
    if (isNew())
        return QStringLiteral("0");
    return QStringLiteral("(SELECT COALESCE(SUM(ks.stok_in) - SUM(ks.stok_out), 0) FROM kartu_stok ks"
                          " WHERE ks.kodebarang = %1 AND ks.idgudang = %2)")
        .arg(key(), IdSQL(idgudang));
}

void TGoodsDocument::AddStorage(const QVariant& idgudang, const QString& asalgudang) {
    exec(QStringLiteral("INSERT INTO barang_stoktemp (idgudang, asalgudang, stok) VALUES (%1, %2, %3)")
             .arg(IdSQL(idgudang), Quote(asalgudang), warehouseStockSQL(idgudang)));
    reloadStorage();
}

// With stock in the old warehouse this returns false and changes nothing; StorageHoldsStockMessage
// holds the text for that case.
bool TGoodsDocument::ChangeStorage(const QVariant& oldId, const QVariant& idgudang,
                                   const QString& asalgudang) {
    // Re-assigning the row drops the old warehouse as removing it would.
    if (!StorageStock(oldId).isZero())
        return false;
    exec(QStringLiteral(
             "UPDATE barang_stoktemp SET idgudang = %1, asalgudang = %2, stok = %3 WHERE idgudang = %4")
             .arg(IdSQL(idgudang), Quote(asalgudang), warehouseStockSQL(idgudang), IdSQL(oldId)));
    reloadStorage();
    return true;
}

QString TGoodsDocument::StorageHoldsStockMessage() {
    return QStringLiteral("Di Gudang ini masih ada sisa stok, silakan kosongkan dulu stok di gudang ini");
}

// Same rule as ChangeStorage: a warehouse still holding stock stays, and false is returned.
bool TGoodsDocument::RemoveStorage(const QVariant& idgudang) {
    if (!StorageStock(idgudang).isZero())
        return false;
    exec(QStringLiteral("DELETE FROM barang_stoktemp WHERE idgudang = %1").arg(IdSQL(idgudang)));
    reloadStorage();
    return true;
}

// --- save and delete ---------------------------------------------------------------------

TKvDocumentHeader TGoodsDocument::Header() const {
    TKvDocumentHeader h{QStringLiteral("barang"), QStringLiteral("kodebarang"), m_key};
    h.loadedEdit = m_loadedEdit;
    return h;
}

QString TGoodsDocument::NumberingKind() const {
    return QStringLiteral("Barang");
}

// The connection passed in is not used; the checks read this document's own row and work tables.
void TGoodsDocument::CheckUnderLock(TKvDB*) {
    const QString missing = MissingField();
    if (!missing.isEmpty())
        throw EKvError(missing + QStringLiteral(" harus diisi"));
    CheckAmounts();
}

QString TGoodsDocument::NegativeCostMessage() {
    return QStringLiteral("HPP Terakhir tidak boleh minus.");
}

QString TGoodsDocument::NegativePriceMessage() {
    return QStringLiteral("Harga Jual tidak boleh minus.");
}

QString TGoodsDocument::PriceWithoutUnitMessage(int tier) {
    return QStringLiteral("Satuan Harga Ke #%1 belum dipilih.").arg(tier);
}

QString TGoodsDocument::UnitQuantityMessage() {
    return QStringLiteral("Qty Asli harus lebih dari 0");
}

// A null cost is allowed, but a negative one is not. MIN(idharga) names the lowest tier that has a
// price above 0 and no unit: with tiers 2 and 4 like that, the message names tier 2. A price of 0
// without a unit passes. Unit quantities are checked only when multisatuan is 1.
void TGoodsDocument::CheckAmounts() const {
    const QVariant cost = Value(QStringLiteral("hargapokok"));
    if (cost.isValid() && !cost.isNull() &&
        qryBarang->fieldByName(QStringLiteral("hargapokok")).asDecimal() < Decimal())
        throw EKvError(NegativeCostMessage());
    auto any = [this](const QString& sql) { return m_db->OpenScalar(sql, ftInteger).toInt() != 0; };
    if (any(QStringLiteral("SELECT EXISTS(SELECT 1 FROM barang_hargatemp WHERE hargajual < 0)")))
        throw EKvError(NegativePriceMessage());
    // A price is stored with its unit only; one typed without a unit would vanish on save and the
    // till would sell at 0.
    const int unitless =
        m_db->OpenScalar(QStringLiteral("SELECT MIN(idharga) FROM barang_hargatemp"
                                        " WHERE hargajual > 0 AND COALESCE(idsatuan, 0) = 0"),
                         ftInteger)
            .toInt();
    if (unitless > 0)
        throw EKvError(PriceWithoutUnitMessage(unitless));
    // Only a goods with further units writes them.
    if (Value(QStringLiteral("multisatuan")).toInt() == 1 &&
        any(QStringLiteral("SELECT EXISTS(SELECT 1 FROM barang_satuantemp"
                           " WHERE idsatuan_konv IS NOT NULL AND NOT jumlahasli > 0)")))
        throw EKvError(UnitQuantityMessage());
}

// The work tables exist only on m_db's connection, so writing through another would copy from
// tables it cannot see. A negative m_iduser means the current user.
void TGoodsDocument::Write(TKvDB* db, const QString& k) {
    if (db != m_db)
        throw EKvError(QStringLiteral("Barang disimpan lewat koneksi lain dari koneksi tabel kerjanya"));
    const int iduser = m_iduser >= 0 ? m_iduser : CurrentUser().iduser;

    // The column keeps whole numbers; rounded here (half away from zero) so that the stored
    // value does not depend on the server's handling of the lost decimals.
    const QVariant cost = Value(QStringLiteral("hargapokok"));
    const QString costSQL =
        (!cost.isValid() || cost.isNull())
            ? QStringLiteral("null")
            : qryBarang->fieldByName(QStringLiteral("hargapokok")).asDecimal().round(0).toString();
    auto text = [this](const char* field) { return SqlLiteral(Value(QString::fromLatin1(field))); };
    const QStringList values = {
        Quote(k),
        text("Kode"),
        text("Barcode"),
        text("nama"),
        text("memo"),
        text("grup"),
        IdSQL(Value(QStringLiteral("idkategori"))),
        IdSQL(Value(QStringLiteral("idmerk"))),
        IdSQL(Value(QStringLiteral("idtipe"))),
        IdSQL(Value(QStringLiteral("idsatuan"))),
        costSQL,
        intFlag(Value(QStringLiteral("berpajak"))),
        intFlag(Value(QStringLiteral("multisatuan"))),
        intFlag(Value(QStringLiteral("konsinyasi"))),
        intFlag(Value(QStringLiteral("tutup"))),
        QString::number(iduser),
    };
    // A new goods is inserted under k. A loaded one is updated where the key equals m_key, with k
    // written as its kodebarang.
    if (m_key.isEmpty())
        ExecInsert(QStringLiteral("barang"), GoodsColumns, values, false, m_db);
    else
        ExecUpdate(QStringLiteral("barang"), GoodsColumns, values, {QStringLiteral("kodebarang")},
                   {Quote(m_key)}, false, m_db);

    const QString kq = Quote(k);
    // Each child table is replaced wholesale: delete everything stored for the goods, then insert
    // from the work table. Tiers with a null price, or a unit that is null or 0, are left out.
    exec(QStringLiteral("DELETE FROM barang_harga WHERE kodebarang = ") + kq);
    exec(QStringLiteral("INSERT INTO barang_harga (kodebarang, idharga, hargajual, idsatuan)"
                        " SELECT %1, idharga, hargajual, idsatuan FROM barang_hargatemp"
                        " WHERE hargajual IS NOT NULL AND idsatuan <> 0")
             .arg(kq));
    // Unticking "Multi Satuan" hides the units but keeps the stored ones.
    if (intFlag(Value(QStringLiteral("multisatuan"))) == QLatin1String("1")) {
        exec(QStringLiteral("DELETE FROM barang_satuan WHERE kodebarang = ") + kq);
        exec(QStringLiteral("INSERT INTO barang_satuan (kodebarang, jumlahkonv, idsatuan_konv, jumlahasli,"
                            " idsatuan_asli) SELECT %1, jumlahkonv, idsatuan_konv, jumlahasli, idsatuan_asli"
                            " FROM barang_satuantemp WHERE idsatuan_konv <> 0")
                 .arg(kq));
    }
    // Only the warehouse ids are stored; the stok column in the work table is not stored.
    exec(QStringLiteral("DELETE FROM barang_stok WHERE kodebarang = ") + kq);
    exec(QStringLiteral(
             "INSERT INTO barang_stok (kodebarang, idgudang) SELECT %1, idgudang FROM barang_stoktemp")
             .arg(kq));
}

// Called with the key the save used, so a new goods has a key from here on and later saves update
// it.
void TGoodsDocument::Saved(const QString& kodebarang) {
    m_key = kodebarang;
    // The stamp the save gave the row, so that a second save from this editor is not taken for
    // another workstation's change.
    m_loadedEdit =
        m_db->OpenScalar(QStringLiteral("SELECT tgledit FROM barang WHERE kodebarang = ") + Quote(m_key),
                         ftDateTime)
            .toDateTime();
}

// The user id is kept for Write; m_iduser starts at -1 unless a save set it.
QString TGoodsDocument::Save(int iduser) {
    m_iduser = iduser;
    return SaveDocument(*this, m_db);
}

namespace {

const char* const OnTheCard = "Barang tidak bisa dihapus karena telah dipakai di transaksi";

// Any stock card row, of any date or warehouse, counts as use.
bool onTheCard(TKvDB* db, const QString& kodebarang) {
    return db->OpenScalar(QStringLiteral("SELECT EXISTS(SELECT 1 FROM kartu_stok WHERE kodebarang = %1)")
                              .arg(Quote(kodebarang)),
                          ftInteger)
               .toInt() != 0;
}

} // namespace

// A check made without a lock, for asking before a delete; an empty result means no card rows were
// found.
QString TGoodsDocument::DeleteRefusal(const QString& kodebarang, TKvDB* db) {
    return onTheCard(ModuleOr(db), kodebarang) ? QString::fromUtf8(OnTheCard) : QString();
}

// The card check is repeated inside the transaction, so a posting made after DeleteRefusal still
// blocks the delete. Child tables are emptied before barang.
void TGoodsDocument::DeleteGoods(const QString& kodebarang, TKvDB* db) {
    db = ModuleOr(db);
    try {
        RunInTransaction(db, [&] {
            // Under the goods lock every stock writer takes first: no document can post it now.
            LockGoods(db, {kodebarang});
            if (onTheCard(db, kodebarang))
                throw EKvError(QString::fromUtf8(OnTheCard));
            for (const char* table : {"barang_stok", "barang_satuan", "barang_harga", "barang"})
                db->Execute(QStringLiteral("DELETE FROM %1 WHERE kodebarang = %2")
                                .arg(QString::fromLatin1(table), Quote(kodebarang)));
        });
    } catch (const EDatabaseError& e) {
        // A row still referenced from another table gives a readable message; every other database
        // error is rethrown as it is.
        if (e.errorCode() == KvErr::RowReferenced)
            throw EKvError(QStringLiteral("Data sudah digunakan, jadi tidak bisa dihapus"));
        throw;
    }
}
