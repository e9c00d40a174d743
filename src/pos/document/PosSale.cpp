/*
 * Holds one point-of-sale sale in memory, from the scan of a code to the saved document. Codes are
 * looked up by key, bar code or short code, or read as a scale label. Lines carry their unit,
 * price, discount and an optional free bonus line. Every change is checked against stock,
 * recomputed and announced through linesChanged. Units and prices per goods are cached in m_units
 * until Clear or a change of price tier. Save checks the payment and hands the sale to
 * SaveDocument; Write stores the rows under a temporary key and draws the number last, and Saved
 * records that number and clears the sale.
 */
#include "PosSale.h"

#include "KvDocumentSupport.h"

#include "GoodsSQL.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvNumbering.h"
#include "KvPosSettings.h"
#include "ScaleLabel.h"
#include "TypeUnit.h"

#include <QElapsedTimer>
#include <QMap>
#include <QRandomGenerator>
#include <memory>

namespace {

// Only the group "Barang", in any case and with spaces around it, counts as goods kept in stock;
// any other group, an empty one included, is a service and skips every stock check.
bool isGoodsGroup(const QString& grup) {
    return grup.trimmed().compare(QLatin1String("Barang"), Qt::CaseInsensitive) == 0;
}

// A scanner may send a prefix, a suffix or a tab with the code.
QString cleanCode(const QString& text) {
    QString s;
    s.reserve(text.size());
    // Control characters below space and DEL are dropped wherever they occur, not only at the
    // ends; "12\t34\r" becomes "1234".
    for (const QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            s.append(c);
    return s.trimmed();
}

// Decimals go into the SQL text unquoted, in the form toString gives.
QString num(const Decimal& d) {
    return d.toString();
}

QString overStockMessage() {
    return QStringLiteral("Jumlah Barang melebihi dari jumlah barang yang tersedia!");
}

QString shortStockMessage() {
    return QStringLiteral("Stok barang tidak mencukupi");
}

} // namespace

bool TPosGoods::isService() const {
    return !isGoodsGroup(grup);
}

// CheckUnderLock uses this to leave services out of the stock it reads.
bool TPosLine::isService() const {
    return !isGoodsGroup(grup);
}

// The a+b+c text is parsed and stored again in the form TDiskonABC gives it. The nominal parts and
// the total come from LineDiscount on this price, so any nominal values the caller held are
// replaced.
TPosItemDiscount TPosItemDiscount::On(const Decimal& price, const Decimal& diskpersen,
                                      const Decimal& disknilai, const QString& diskabc) {
    const TDiskonABC abc = ParseDiskonABC(diskabc);
    const TLineDiscount d = LineDiscount(price, diskpersen, disknilai, abc);
    TPosItemDiscount r;
    r.diskpersen = diskpersen;
    r.disknominal = d.disknominal;
    r.disknilai = disknilai;
    r.diskabc = abc.toString();
    r.diskabcnominal = d.diskabcnominal;
    r.disktotal = d.disktotal;
    return r;
}

TPosSale::TPosSale(TKvDB* db, QObject* parent) : QObject(parent), m_db(ModuleOr(db)) {}

TPosSale::~TPosSale() = default;

// A negative m_iduser means none was set, so the logged-in user is taken. Zero is kept, and Write
// and storedAsOurs turn it into SQL null.
int TPosSale::iduser() const {
    return m_iduser >= 0 ? m_iduser : CurrentUser().iduser;
}

// --- header -------------------------------------------------------------------------------

void TPosSale::SetPelanggan(int idpelanggan, const QString& nama, int idharga) {
    // Ids of zero or below fall back to 1. A new tier drops the unit cache because Units reads
    // that tier's prices; lines already on screen keep their prices.
    m_idpelanggan = idpelanggan > 0 ? idpelanggan : 1;
    m_pelanggan = nama;
    const int tier = idharga > 0 ? idharga : 1;
    if (tier != m_idharga)
        m_units.clear();
    m_idharga = tier;
}

void TPosSale::SetTermin(int idtermin, const QString& termin) {
    m_idtermin = idtermin > 0 ? idtermin : 1;
    m_termin = termin;
}

// --- goods --------------------------------------------------------------------------------

TPosGoods TPosSale::Lookup(const QString& text) const {
    const QString code = cleanCode(text);
    if (code.isEmpty())
        return {};
    // When a code is the key of one goods and the bar code of another, the key wins because
    // cocokkunci sorts first. Among equal matches the smallest kodebarang is taken.
    const QString v = Quote(code);
    // Key first, then bar code, then the short code; each an indexed equality.
    const auto ds = OpenOn(
        m_db,
        QStringLiteral("SELECT b.kodebarang, b.kode, b.Barcode, b.nama, b.grup, b.idsatuan, s.satuan,"
                       " (b.kodebarang = %1) cocokkunci, (b.Barcode = %1) cocokbarcode, COALESCE(%2, 0) stok"
                       " FROM barang b LEFT JOIN satuan s ON s.idsatuan = b.idsatuan"
                       " WHERE b.kodebarang = %1 OR b.Barcode = %1 OR b.kode = %1"
                       " ORDER BY cocokkunci DESC, cocokbarcode DESC, b.kodebarang LIMIT 1")
            .arg(v, StockOnHandSQL(QStringLiteral("b"), QString::number(m_idgudang))));
    if (ds->isEmpty())
        return {};
    TPosGoods g;
    g.kodebarang = ds->field(0).asString();
    g.kode = ds->field(1).asString();
    g.barcode = ds->field(2).asString();
    g.nama = ds->field(3).asString();
    g.grup = ds->field(4).asString();
    g.idsatuan = ds->field(5).asInteger();
    g.satuan = ds->field(6).asString();
    // A bar code adds at once; the key or the short code waits for the cashier.
    g.matchedKey = ds->field(7).asInteger() != 0 || ds->field(8).asInteger() == 0;
    // The stock of m_idgudang, taken as 0 when there is no stock row.
    g.stock = ds->field(9).asDecimal();
    // Reads the goods' units through the cache and throws when its base unit is not among them, so
    // a lookup can throw as well as return nothing.
    g.price = Unit(g.kodebarang, g.idsatuan).price;
    return g;
}

TPosScan TPosSale::Scan(const QString& text) {
    TPosScan r;
    const QString code = cleanCode(text);
    r.goods = Lookup(code);
    if (!r.goods.isNull()) {
        // A key or short code returns Entry without adding a line, so the cashier can still pick
        // the quantity and unit.
        if (r.goods.matchedKey) {
            r.kind = TPosScan::Entry;
            return r;
        }
        // The stock was read with the goods a moment ago; the save checks it again under lock.
        r.nourut = addLine(r.goods, r.goods.idsatuan, Decimal(1), r.goods.price, {}, {}, r.goods.stock);
        r.kind = TPosScan::Added;
        return r;
    }
    // Only a code that names no goods may be a scale label.
    const std::optional<TScaleLabel> label = ReadScaleLabel(code, LoadPosSettings(m_db).scale);
    if (!label)
        return r;
    // A scale label names the goods by its short code, so it is looked up again under that code.
    TPosGoods g = Lookup(label->shortCode);
    if (g.isNull()) {
        // Scales pad the short code with zeros.
        QString trimmed = label->shortCode;
        // Leading zeros go, but one character always stays: "00042" becomes "42", and "000"
        // becomes "0".
        while (trimmed.size() > 1 && trimmed.startsWith(QLatin1Char('0')))
            trimmed.remove(0, 1);
        // A second lookup is made only when stripping the zeros changed the code.
        if (trimmed != label->shortCode)
            g = Lookup(trimmed);
    }
    if (g.isNull())
        return r;
    // The goods were found, so a label that gives no quantity is an error rather than an unknown
    // code.
    const std::optional<Decimal> qty = ScaleQuantity(*label, g.price);
    if (!qty)
        throw EKvError(QStringLiteral("Harga %1 belum diisi; label timbangan tidak bisa dibaca").arg(g.nama));
    r.goods = g;
    // Unlike a scanned bar code, a weighed line goes through AddLine, so its stock is read afresh
    // instead of being taken from the lookup.
    r.nourut = AddLine(g, g.idsatuan, *qty, g.price);
    r.kind = TPosScan::Added;
    return r;
}

QList<TPosUnit> TPosSale::Units(const QString& kodebarang) const {
    // Within one sale a goods' units and prices are read once: a scan and the line it adds
    // would otherwise read them twice, and the till lives on the time of a scan.
    const auto cached = m_units.constFind(kodebarang);
    if (cached != m_units.cend())
        return *cached;
    // Kind 0 rows give the base unit with factor 1 (urut 0), then each conversion with factor
    // jumlahkonv times jumlahasli (urut 1), leaving out a conversion to the base unit itself. Kind
    // 1 rows give prices above zero, with urut 0 for the sale's tier and 1 for tier 1.
    const QString k = Quote(kodebarang);
    // Units (kind 0) and the tier's and tier 1's prices (kind 1) in one statement.
    const auto ds = OpenOn(
        m_db,
        QStringLiteral("SELECT 0 jenis, b.idsatuan, s.satuan, 1 nilai, 0 urut, 0 idharga FROM barang b"
                       " JOIN satuan s ON s.idsatuan = b.idsatuan WHERE b.kodebarang = %1"
                       " UNION ALL SELECT 0, bs.idsatuan_konv, s.satuan, bs.jumlahkonv * bs.jumlahasli, 1, 0"
                       " FROM barang_satuan bs JOIN barang b ON b.kodebarang = bs.kodebarang"
                       " JOIN satuan s ON s.idsatuan = bs.idsatuan_konv"
                       " WHERE bs.kodebarang = %1 AND NOT (bs.idsatuan_konv <=> b.idsatuan)"
                       " UNION ALL SELECT 1, idsatuan, NULL, hargajual, idharga <> %2, idharga"
                       " FROM barang_harga WHERE kodebarang = %1 AND idharga IN (%2, 1) AND hargajual > 0"
                       " ORDER BY jenis, urut, satuan, idsatuan")
            .arg(k)
            .arg(m_idharga));
    // One price row: its tier, its unit and the price in that unit.
    struct Row {
        int idharga, idsatuan;
        Decimal price;
    };
    QList<TPosUnit> list;
    QList<Row> rows;
    // Price rows are only gathered here. Unit rows become units in query order, so the base unit
    // comes first.
    for (ds->first(); !ds->eof(); ds->next()) {
        if (ds->field(0).asInteger() == 1) {
            rows << Row{ds->field(5).asInteger(), ds->field(1).asInteger(), ds->field(3).asDecimal()};
            continue;
        }
        TPosUnit u;
        u.idsatuan = ds->field(1).asInteger();
        u.satuan = ds->field(2).asString();
        u.factor = ds->field(3).asDecimal();
        if (u.factor <= Decimal())
            continue; // a conversion without a factor cannot be sold
        list << u;
    }
    // The tier's own price in a unit when it has one, else its price per base unit times the
    // unit's factor; a tier without any price falls back to tier 1.
    auto factorOf = [&](int idsatuan) -> Decimal {
        for (const TPosUnit& u : list)
            if (u.idsatuan == idsatuan)
                return u.factor;
        return Decimal();
    };
    // For each unit, the sale's tier is tried before tier 1. An exact price for the unit wins;
    // otherwise the first price of that tier on a known unit is converted. For example, a box of
    // factor 12 with a price of 1000 only per piece (factor 1) gets 1000 per base unit times 12.
    for (TPosUnit& u : list) {
        for (int tier : {m_idharga, 1}) {
            bool found = false;
            for (const Row& r : rows)
                if (r.idharga == tier && r.idsatuan == u.idsatuan) {
                    u.price = r.price;
                    found = true;
                    break;
                }
            if (!found)
                for (const Row& r : rows)
                    if (r.idharga == tier && factorOf(r.idsatuan) > Decimal()) {
                        u.price = FromBasePrice(ToBasePrice(r.price, factorOf(r.idsatuan)), u.factor);
                        found = true;
                        break;
                    }
            if (found)
                break;
        }
    }
    // Cached even when the list is empty; the entry holds until Clear or a change of tier.
    m_units.insert(kodebarang, list);
    return list;
}

// Throws for a unit the goods is not sold in, including a conversion that was dropped because it
// had no factor.
TPosUnit TPosSale::Unit(const QString& kodebarang, int idsatuan) const {
    for (const TPosUnit& u : Units(kodebarang))
        if (u.idsatuan == idsatuan)
            return u;
    throw EKvError(QStringLiteral("Satuan tersebut tidak ada untuk barang %1").arg(kodebarang));
}

// A fresh read on each call, taken as 0 when the warehouse has no stock row for the goods.
Decimal TPosSale::Stock(const QString& kodebarang) const {
    return m_db->OpenScalarDecimal(
        QStringLiteral("SELECT COALESCE(%1, 0) FROM barang b WHERE b.kodebarang = %2")
            .arg(StockOnHandSQL(QStringLiteral("b"), QString::number(m_idgudang)), Quote(kodebarang)));
}

// Adds up the base quantity of every line of the goods, bonus lines included, except the line
// numbered except. An except of 0 leaves out no line that Clear or addLine has numbered, since
// their numbers start at 1.
Decimal TPosSale::Held(const QString& kodebarang, int except) const {
    Decimal held;
    for (const TPosLine& l : m_lines)
        if (l.kodebarang == kodebarang && l.nourut != except)
            held += l.baseQty();
    return held;
}

void TPosSale::checkStock(const QString& kodebarang, const QString& nama, const QString& grup,
                          const Decimal& extra, int except, const std::optional<Decimal>& known) const {
    Q_UNUSED(nama);
    if (!isGoodsGroup(grup))
        return;
    // For example, with stock 10 and 8 held by other lines, adding 3 gives 11 > 10 and throws. A
    // new line (except 0) gets the over-stock message; a change to an existing line gets the
    // short-stock message.
    if (Held(kodebarang, except) + extra > (known ? *known : Stock(kodebarang)))
        throw EKvError(except == 0 ? overStockMessage() : shortStockMessage());
}

// --- lines --------------------------------------------------------------------------------

void TPosSale::recompute(TPosLine& l) const {
    // A bonus line is made free by a value discount equal to its unit price, and its subtotal is
    // zero.
    if (l.bonus) {
        TPosItemDiscount free;
        free.disknilai = l.hargajual;
        free.disktotal = l.hargajual;
        l.disc = free;
        l.subtotal = Decimal();
        return;
    }
    // Built again from the stored percent, value and a+b+c, so the nominal amounts follow the
    // current price.
    l.disc = TPosItemDiscount::On(l.hargajual, l.disc.diskpersen, l.disc.disknilai, l.disc.diskabc);
    l.subtotal = LineSubtotal(l.qty, l.hargajual, l.disc.disktotal);
}

namespace {

// Checks the percent and the a+b+c form, and keeps the value discount and the total discount each
// within the unit price.
void checkDiscount(const TPosItemDiscount& d, const Decimal& price) {
    CheckPercent(d.diskpersen, QStringLiteral("Diskon (%)"));
    CheckDiskonABC(d.diskabc, QStringLiteral("Diskon (a+b+c)"));
    CheckDiscountWithinBase(d.disknilai, price, QStringLiteral("Diskon Nilai"), QStringLiteral("Harga"));
    CheckDiscountWithinBase(d.disktotal, price, QStringLiteral("Diskon"), QStringLiteral("Harga"));
}

// Zero and a negative quantity get separate messages.
void checkQty(const Decimal& qty) {
    if (qty.isZero())
        throw EKvError(QStringLiteral("Jumlah Barang harus diisi"));
    if (qty.isNegative())
        throw EKvError(QStringLiteral("Jumlah Barang harus lebih dari 0"));
}

void checkPrice(const Decimal& price) {
    if (price.isZero())
        throw EKvError(QStringLiteral("Harga Barang harus diisi"));
    if (price.isNegative())
        throw EKvError(QStringLiteral("Harga Barang tidak boleh minus"));
}

} // namespace

// With no stock known in advance, addLine reads it from the server.
int TPosSale::AddLine(const TPosGoods& goods, int idsatuan, const Decimal& qty, const Decimal& price,
                      const TPosItemDiscount& disc, const Decimal& bonus) {
    return addLine(goods, idsatuan, qty, price, disc, bonus, std::nullopt);
}

// The plain input checks come before Unit, so a bad entry is rejected before the database is read.
// Unit then throws for a unit the goods is not sold in.
int TPosSale::addLine(const TPosGoods& goods, int idsatuan, const Decimal& qty, const Decimal& price,
                      const TPosItemDiscount& disc, const Decimal& bonus,
                      const std::optional<Decimal>& stock) {
    if (goods.isNull())
        throw EKvError(QStringLiteral("Kode Barang harus diisi"));
    checkQty(qty);
    if (idsatuan <= 0)
        throw EKvError(QStringLiteral("Satuan harus diisi"));
    checkPrice(price);
    if (bonus.isNegative())
        throw EKvError(QStringLiteral("Bonus tidak boleh minus"));
    const TPosUnit unit = Unit(goods.kodebarang, idsatuan);

    TPosLine l;
    l.kodebarang = goods.kodebarang;
    l.kode = goods.kode;
    // The name is cut to NamaMaxLength here and again in PutLines.
    l.namabarang = goods.nama.left(NamaMaxLength);
    l.grup = goods.grup;
    l.qty = qty;
    l.idsatuan = unit.idsatuan;
    l.satuan = unit.satuan;
    l.factor = unit.factor;
    l.hargajual = price;
    l.disc = TPosItemDiscount::On(price, disc.diskpersen, disc.disknilai, disc.diskabc);
    checkDiscount(l.disc, price);
    // The free pieces leave the shelf too.
    checkStock(l.kodebarang, l.namabarang, l.grup, ToBaseQty(qty + bonus, unit.factor), 0, stock);

    // The discount was already built and checked above, so for a paid line this gives the same
    // discount and sets the subtotal.
    recompute(l);
    // Numbers only grow within a sale; numbers of removed lines are never given again until Clear.
    l.nourut = m_nextNourut++;
    m_lines << l;
    const int first = l.nourut;
    // The bonus is a second line that copies the paid line's unit and price, is numbered right
    // after it and is made free by recompute. Its number is not returned.
    if (!bonus.isZero()) {
        TPosLine b = l;
        b.nourut = m_nextNourut++;
        b.bonus = true;
        b.namabarang = (QStringLiteral("(Bonus) ") + goods.nama).left(NamaMaxLength);
        b.qty = bonus;
        recompute(b);
        m_lines << b;
    }
    emit linesChanged();
    // The paid line's number, even when a bonus line followed it.
    return first;
}

// The setters change a copy and write it back through here only after every check has passed, so a
// failed check leaves the line as it was.
TPosLine& TPosSale::line(int nourut) {
    for (TPosLine& l : m_lines)
        if (l.nourut == nourut)
            return l;
    throw EKvError(QStringLiteral("Baris %1 tidak ditemukan").arg(nourut));
}

TPosLine TPosSale::Line(int nourut) const {
    for (const TPosLine& l : m_lines)
        if (l.nourut == nourut)
            return l;
    throw EKvError(QStringLiteral("Baris %1 tidak ditemukan").arg(nourut));
}

void TPosSale::SetLineQty(int nourut, const Decimal& qty) {
    checkQty(qty);
    TPosLine l = line(nourut);
    // Excluding the line itself makes the new quantity replace the old one in the check instead of
    // adding to it. Its bonus line still counts as held.
    checkStock(l.kodebarang, l.namabarang, l.grup, ToBaseQty(qty, l.factor), nourut);
    l.qty = qty;
    recompute(l);
    line(nourut) = l;
    emit linesChanged();
}

void TPosSale::SetLineUnit(int nourut, int idsatuan) {
    TPosLine l = line(nourut);
    // Choosing the same unit again changes nothing and emits nothing.
    if (l.idsatuan == idsatuan)
        return;
    const TPosUnit unit = Unit(l.kodebarang, idsatuan);
    checkStock(l.kodebarang, l.namabarang, l.grup, ToBaseQty(l.qty, unit.factor), nourut);
    l.idsatuan = unit.idsatuan;
    l.satuan = unit.satuan;
    l.factor = unit.factor;
    // A new unit takes that unit's price for the tier, so a price typed earlier is lost.
    l.hargajual = unit.price;
    checkPrice(l.hargajual);
    recompute(l);
    // A bonus line's discount always equals its price, so only paid lines have their discount
    // checked.
    if (!l.bonus)
        checkDiscount(l.disc, l.hargajual);
    line(nourut) = l;
    emit linesChanged();
}

// Quantity is unchanged, so there is no stock check.
void TPosSale::SetLinePrice(int nourut, const Decimal& price) {
    checkPrice(price);
    TPosLine l = line(nourut);
    l.hargajual = price;
    recompute(l);
    if (!l.bonus)
        checkDiscount(l.disc, price);
    line(nourut) = l;
    emit linesChanged();
}

void TPosSale::SetLineDiscount(int nourut, const Decimal& diskpersen, const Decimal& disknilai,
                               const QString& diskabc) {
    TPosLine l = line(nourut);
    if (l.bonus)
        throw EKvError(QStringLiteral("Baris bonus sudah gratis; diskonnya tidak bisa diubah"));
    // The a+b+c text is checked before On parses it.
    CheckDiskonABC(diskabc, QStringLiteral("Diskon (a+b+c)"));
    l.disc = TPosItemDiscount::On(l.hargajual, diskpersen, disknilai, diskabc);
    checkDiscount(l.disc, l.hargajual);
    recompute(l);
    line(nourut) = l;
    emit linesChanged();
}

// An unknown number does nothing and emits nothing. Removing a paid line leaves its bonus line in
// place.
void TPosSale::RemoveLine(int nourut) {
    for (qsizetype i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].nourut == nourut) {
            m_lines.removeAt(i);
            emit linesChanged();
            return;
        }
}

// Numbering restarts at 1, and the unit cache goes so that the next sale reads fresh prices.
void TPosSale::Clear() {
    m_lines.clear();
    m_units.clear();
    m_nextNourut = 1;
    emit linesChanged();
}

// The sum of line subtotals, before the document discount, tax and rounding from PaymentFigures.
Decimal TPosSale::Total() const {
    Decimal s;
    for (const TPosLine& l : m_lines)
        s += l.subtotal;
    return s;
}

// The lines leave with their old numbers; PutLines gives them new ones.
QList<TPosLine> TPosSale::TakeLines() {
    QList<TPosLine> lines = m_lines;
    Clear();
    return lines;
}

void TPosSale::PutLines(const QList<TPosLine>& lines) {
    // Lines are renumbered, their names cut and their amounts recomputed, but their units, prices
    // and stock are not checked again.
    for (TPosLine l : lines) {
        l.nourut = m_nextNourut++;
        l.namabarang = l.namabarang.left(NamaMaxLength);
        recompute(l);
        m_lines << l;
    }
    emit linesChanged();
}

// --- payment and save ---------------------------------------------------------------------

QString TPosSale::UnderpaidMessage() {
    return QStringLiteral("Jumlah pembayaran masih kurang, silakan inputkan dengan benar");
}

// The amount due is the document total plus the rounding. For example, with a total of 10,250 and
// a rounding of -250, 10,000 is due; paying 20,000 leaves 10,000 change. Negative change means the
// sale is underpaid.
TPosPaymentTotals TPosSale::PaymentFigures(const Decimal& subtotal, const TPosPayment& p) {
    TPosPaymentTotals t;
    t.doc = DocumentTotals(subtotal, p.diskpersen, p.disknilai, ParseDiskonABC(p.diskabc), p.pajakpersen);
    t.pembulatan = PosRounding(t.doc.total);
    t.due = t.doc.total + t.pembulatan;
    t.bayar = p.bayar;
    t.kembali = p.bayar - t.due;
    return t;
}

QString TPosSale::Save(const TPosPayment& payment) {
    if (m_lines.isEmpty())
        throw EKvError(QStringLiteral("Detail barang yang dijual harus diisi"));
    CheckPercent(payment.diskpersen, QStringLiteral("Diskon (%)"));
    CheckDiskonABC(payment.diskabc, QStringLiteral("Diskon (a+b+c)"));
    CheckPercent(payment.pajakpersen, QStringLiteral("Pajak (%)"));
    const TPosPaymentTotals t = PaymentTotals(payment);
    CheckDiscountWithinBase(payment.disknilai, t.doc.subtotal, QStringLiteral("Diskon Nilai"),
                            QStringLiteral("SubTotal"));
    CheckDiscountWithinBase(t.doc.disktotal, t.doc.subtotal, QStringLiteral("Total Diskon"),
                            QStringLiteral("SubTotal"));
    // Checked before the employee, so an underpaid sale is reported first.
    if (t.kembali.isNegative())
        throw EKvError(UnderpaidMessage());
    if (m_idkaryawan <= 0)
        throw EKvError(QStringLiteral("Karyawan harus diisi"));

    m_payment = payment;
    // The a+b+c text is stored in normalised form, as it will be written.
    m_payment.diskabc = ParseDiskonABC(payment.diskabc).toString();
    m_totals = t;
    m_tanggal = m_db->ServerTime();
    // Milliseconds are dropped, so the time written by Write and the time compared in storedAsOurs
    // agree to the second.
    m_tanggal.setTime(QTime(m_tanggal.time().hour(), m_tanggal.time().minute(), m_tanggal.time().second()));
    // Cleared so that a number drawn in an earlier attempt is never taken for this one.
    m_drawn.clear();
    try {
        SaveDocument(*this, m_db);
    } catch (const EDatabaseError& e) {
        // Errors other than a lost connection go to the caller unchanged.
        if (!IsConnectionLost(e.errorCode()))
            throw;
        const QString drawn = m_drawn;
        bool stored = false;
        // An empty m_drawn means the connection dropped before a number was drawn, so nothing can
        // have been stored.
        if (!drawn.isEmpty()) {
            // The commit may have reached the server before the line dropped: ask again.
            m_db->markLost();
            try {
                // When the server cannot be asked, the cashier is sent to the sales list instead
                // of being told to pay again.
                stored = storedAsOurs(drawn);
            } catch (const EKvError&) {
                throw EKvError(
                    QStringLiteral("Koneksi ke server terputus saat menyimpan nota %1 dan belum "
                                   "tersambung lagi. Periksa daftar penjualan sebelum membayar ulang.")
                        .arg(drawn));
            }
        }
        if (!stored)
            throw EKvError(QStringLiteral("Koneksi ke server terputus; penjualan belum tersimpan. "
                                          "Silakan bayar ulang."));
        // Found on the server: recorded and cleared just as after a save that went through.
        Saved(drawn);
    }
    return m_lastNumber;
}

bool TPosSale::storedAsOurs(const QString& number) const {
    // The number alone is not enough: a number given back by a rolled-back save is drawn again
    // by the next till. The cashier, the time and the amounts make it this sale.
    const int user = iduser();
    // Exactly one header must match the number, cashier, time, subtotal and payment, and its
    // detail count must equal the lines on screen.
    return m_db->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM jual WHERE nonota = %1 AND iduser <=> %2"
                                           " AND tanggal = %3 AND subtotal = %4 AND bayar = %5"
                                           " AND (SELECT COUNT(*) FROM jualdetail WHERE nonota = %1) = %6")
                                .arg(Quote(number), user > 0 ? QString::number(user) : QStringLiteral("null"),
                                     QuotedDateTime(m_tanggal), num(m_totals.doc.subtotal),
                                     num(m_payment.bayar), QString::number(m_lines.size())),
                            ftInteger)
               .toInt() == 1;
}

TKvDocumentHeader TPosSale::Header() const {
    return TKvDocumentHeader(QStringLiteral("jual"), QStringLiteral("nonota"), QString(),
                             QStringLiteral("posting"));
}

// One key per line, so goods sold on several lines or with a bonus appear more than once, and
// services are included.
QStringList TPosSale::GoodsToLock() const {
    QStringList keys;
    for (const TPosLine& l : m_lines)
        keys << l.kodebarang;
    return keys;
}

void TPosSale::CheckUnderLock(TKvDB* db) {
    QMap<QString, Decimal> need;
    QMap<QString, QString> names;
    for (const TPosLine& l : m_lines) {
        if (l.isService())
            continue;
        // Bonus lines add to the need because their pieces leave the shelf too.
        need[l.kodebarang] += l.baseQty();
        // The name is taken from the paid line, so the message does not show the "(Bonus) "
        // prefix.
        if (!l.bonus)
            names[l.kodebarang] = l.namabarang;
    }
    if (need.isEmpty())
        return;
    // One read for every goods of the sale, under the goods locks taken before.
    QStringList keys;
    for (auto it = need.cbegin(); it != need.cend(); ++it)
        keys << Quote(it.key());
    QMap<QString, Decimal> onHand;
    const auto ds = OpenOn(ModuleOr(db), QStringLiteral("SELECT kodebarang, stok FROM barang_saldo"
                                                        " WHERE idgudang = %1 AND kodebarang IN (%2)")
                                             .arg(m_idgudang)
                                             .arg(keys.join(u", ")));
    for (ds->first(); !ds->eof(); ds->next())
        onHand.insert(ds->field(0).asString(), ds->field(1).asDecimal());
    for (auto it = need.cbegin(); it != need.cend(); ++it) {
        // Goods with no balance row in this warehouse count as having zero stock. For example, a
        // need of 36 against 30 on hand throws.
        const Decimal stock = onHand.value(it.key());
        if (it.value() > stock)
            throw EKvError(QStringLiteral("Stok %1 tidak mencukupi: tersedia %2, dibutuhkan %3")
                               .arg(names.value(it.key(), it.key()),
                                    FormatFloat(QStringLiteral(",0.####"), stock),
                                    FormatFloat(QStringLiteral(",0.####"), it.value())));
    }
}

void TPosSale::Write(TKvDB* db, const QString&) {
    db = ModuleOr(db);
    m_drawn.clear();
    // Written under a key of its own first; the number is drawn last, so that the numbering
    // row is locked only for the renames and the commit.
    const QString temp =
        QStringLiteral("~%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    const QString key = Quote(temp);
    const int user = iduser();
    const TDocumentTotals& d = m_totals.doc;
    db->Execute(QStringLiteral(
                    "INSERT INTO jual (nonota, tanggal, idkaryawan, idpelanggan, idtermin, jatuhtempo,"
                    " subtotal, diskpersen, disknominal, disknilai, diskabc, diskabcnominal, pajakpersen,"
                    " pajaknominal, pembulatan, iduser, idgudang, posting, bayar) VALUES"
                    " (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, %15, %16, %17, 1, %18)")
                    .arg(key, QuotedDateTime(m_tanggal), QString::number(m_idkaryawan),
                         QString::number(m_idpelanggan), QString::number(m_idtermin),
                         QuotedDate(QStringLiteral("yyyy-mm-dd"), m_tanggal.date()), num(d.subtotal),
                         num(m_payment.diskpersen), num(d.disknominal), num(m_payment.disknilai),
                         Quote(m_payment.diskabc), num(d.diskabcnominal), num(m_payment.pajakpersen),
                         num(d.pajaknominal), num(m_totals.pembulatan),
                         user > 0 ? QString::number(user) : QStringLiteral("null"),
                         QString::number(m_idgudang), num(m_payment.bayar)));
    QStringList rows;
    for (const TPosLine& l : m_lines)
        rows << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12)")
                    .arg(key, QString::number(l.nourut), Quote(l.kodebarang), Quote(l.namabarang), num(l.qty),
                         QString::number(l.idsatuan), num(l.hargajual), num(l.disc.diskpersen),
                         num(l.disc.disknominal), num(l.disc.disknilai), Quote(l.disc.diskabc),
                         num(l.disc.diskabcnominal));
    db->Execute(
        QStringLiteral("INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan,"
                       " hargajual, diskpersen, disknominal, disknilai, diskabc, diskabcnominal) VALUES ") +
        rows.join(u", "));
    // The stock-card procedure runs on the temporary key; its rows are renamed below together with
    // the header and detail.
    db->Execute(QStringLiteral("CALL sp_kartu_stok_jual(%1)").arg(key));

    // Drawn only after every insert, so the numbering row stays locked only for the renames and
    // the commit.
    const QString number = NewDocumentNumber(QStringLiteral("PenjualanPOS"), db);
    if (number.isEmpty())
        throw EKvError(QStringLiteral("Penomoran \"PenjualanPOS\" tidak ditemukan"));
    // The timer starts when the number is drawn; Saved turns it into microseconds.
    QElapsedTimer held;
    held.start();
    const QString n = Quote(number);
    db->Execute(QStringLiteral("UPDATE jual SET nonota = %1 WHERE nonota = %2").arg(n, key));
    db->Execute(QStringLiteral("UPDATE jualdetail SET nonota = %1 WHERE nonota = %2").arg(n, key));
    // Only stock-card rows of transaction type 1 are renamed.
    db->Execute(QStringLiteral("UPDATE kartu_stok SET kodetransaksi = %1 WHERE kodetransaksi = %2"
                               " AND jenistransaksi = 1")
                    .arg(n, key));
    // Set only after the renames, so that after a lost connection Save knows a numbered sale may
    // have been committed.
    m_drawn = number;
    m_heldTimer = held;
    if (beforeCommit)
        beforeCommit();
}

QString TPosSale::GoodsSearchSuffix() const {
    QStringList onLines;
    for (const TPosLine& l : m_lines)
        onLines << Quote(l.kodebarang);
    // Goods already on a line are left out of the search.
    const QString notOnLines = onLines.isEmpty()
                                   ? QString()
                                   : QStringLiteral(" and b.kodebarang not in (%1)").arg(onLines.join(u", "));
    // Services have no stock and need not be kept in the warehouse, but are sold all the same.
    return QStringLiteral("and (bs.idgudang = %1 or b.grup <> 'Barang') and bh.idharga = %2%3"
                          " group by b.kodebarang having totalstok > 0 or b.grup <> 'Barang'")
        .arg(m_idgudang)
        .arg(m_idharga)
        .arg(notOnLines);
}

void TPosSale::Saved(const QString&) {
    // The time the number was held, in microseconds, or 0 when Write never started the timer.
    m_numberingHeld = m_heldTimer.isValid() ? m_heldTimer.nsecsElapsed() / 1000 : 0;
    // Save returns this number once the sale has been cleared.
    m_lastNumber = m_drawn;
    Clear();
}
