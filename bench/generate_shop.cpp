// Builds a large shop for the database benchmarks: about 50,000 goods with their units, price
// tiers and warehouses, 5,000 customers, suppliers, and a stock card of about 2,000,000 rows.
//
//   lumbara-generate-shop [--database bench_shop] [--rows-target 2000000] [--goods 50000]
//                         [--customers 5000]
//
// The server comes from LUMBARA_TEST_HOST, LUMBARA_TEST_PORT, LUMBARA_TEST_USER and
// LUMBARA_TEST_PASSWORD, as for the benchmark programs. The database must not exist yet: it is
// created as the program creates one, filled with the sample mini-market for its small lists,
// and then grown.
//
// Master rows are made inside the server (INSERT ... SELECT over its number sequences), so no
// row crosses the wire. The stock card is not written directly: day by day the shop buys,
// transfers, counts and sells, and every document is saved as the program saves it (number
// from sp_kode, header, lines, the document's stock procedure, one transaction), so the card
// holds what the procedures make of real documents, running numbers included. Stock is
// followed on this side so that no warehouse sells what it does not hold.
//
// The run time is the procedures' own (about 170 us of server time per card row, on one core,
// since one connection posts): one transaction per document, as the program commits, because
// batching documents measured no faster. A sale's posting reads each goods' whole history for
// its stock, so the rate falls as the card grows.

#include "Decimal.h"
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvFunctions.h"
#include "KvNumbering.h"
#include "TypeUnit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace {

// Defaults for the command line; suppliers has no option and always stays at 200. The goods key
// allows seven digits, and main caps --goods at 5,000,000.
struct Options {
    QString database = QStringLiteral("bench_shop");
    qint64 rowsTarget = 2000000;
    int goods = 50000;
    int customers = 5000;
    int suppliers = 200;
};

// The kinds of goods a mini-market stocks. Each generated goods is one kind in one brand and
// one variant; the units are satuan.kode values, the further units optional per goods.
struct ProductKind {
    // Written into gen_jenis.nama and used as the first word of each goods name, followed by a
    // brand and a variant.
    const char* name;
    // Must match a KodeKategori that addSmallLists inserts from kCategories, or the goods'
    // idkategori is left NULL by the LEFT JOIN in addGoods.
    const char* category; // kategori.KodeKategori
    const char* unit;     // base unit
    // A nullptr is written as SQL NULL by sqlText. The goods then gets no barang_satuan row and no
    // unit2, so no line ever uses `big` for it.
    const char* unit2;    // further unit (nullptr: none)
    int factor2;          // base units in one unit2
    // Only used when the goods also has unit2. addGoods gives it to the goods whose punya2 and
    // punya3 flags both hold. Documents never use it; only barang_satuan records it.
    const char* unit3;    // a larger further unit some goods also have
    int factor3;
    // addGoods draws the cost from this range inclusively and rounds it to hundreds. For example,
    // 2500..3300 gives one of 2500, 2600, …, 3300.
    int minCost, maxCost; // cost price per base unit
    // The count of variants is the number of '|' plus one. It is stored as nvarian so the SQL can
    // pick one variant with a MOD.
    const char* variants; // "|"-separated
};

// Each entry becomes one gen_jenis row with id 1..N in array order. Goods pick their kind by 1 +
// MOD(hash, N), so reordering the entries changes which kind every generated goods gets.
constexpr ProductKind kKinds[] = {
    {"Beras", "SMB", "KG", "KRG", 25, nullptr, 0, 10500, 14500, "Premium|Medium|Pandan Wangi"},
    {"Gula Pasir", "SMB", "KG", "KRG", 50, nullptr, 0, 14000, 16500, "Putih|Kristal"},
    {"Minyak Goreng", "SMB", "PCH", "DUS", 12, nullptr, 0, 15000, 36000, "1 L|2 L"},
    {"Tepung Terigu", "SMB", "BKS", "DUS", 12, nullptr, 0, 6000, 12500, "500 g|1 kg"},
    {"Telur Ayam", "SMB", "KG", nullptr, 0, nullptr, 0, 26000, 30000, "Negeri|Kampung"},
    {"Garam Dapur", "SMB", "BKS", "DUS", 50, nullptr, 0, 2000, 3500, "250 g|500 g"},
    {"Kecap Manis", "BMB", "BTL", "DUS", 24, nullptr, 0, 4000, 22000, "135 ml|275 ml|600 ml"},
    {"Saus Sambal", "BMB", "BTL", "DUS", 24, nullptr, 0, 4000, 12000, "140 ml|335 ml"},
    {"Bumbu Instan", "BMB", "SCH", "RTG", 10, "DUS", 120, 1500, 4000, "Rendang|Opor|Soto|Nasi Goreng"},
    {"Penyedap Rasa", "BMB", "BKS", "RTG", 12, nullptr, 0, 500, 9000, "9 g|100 g|250 g"},
    {"Santan Kemasan", "BMB", "PCS", "DUS", 36, nullptr, 0, 3000, 6500, "65 ml|200 ml"},
    {"Mie Instan Goreng", "MIE", "BKS", "DUS", 40, nullptr, 0, 2500, 3300, "Original|Pedas|Rendang|Geprek"},
    {"Mie Instan Kuah", "MIE", "BKS", "DUS", 40, nullptr, 0, 2400, 3100, "Ayam Bawang|Soto|Kari Ayam|Baso"},
    {"Mie Cup", "MIE", "CUP", "DUS", 24, nullptr, 0, 4000, 6500, "Ayam|Baso|Kari"},
    {"Bihun Jagung", "MIE", "BKS", "DUS", 20, nullptr, 0, 3500, 7000, "175 g|350 g"},
    {"Ikan Sarden", "MIE", "KLG", "DUS", 24, nullptr, 0, 9000, 24000, "155 g|425 g"},
    {"Kopi Bubuk", "KPT", "BKS", "DUS", 20, nullptr, 0, 5000, 26000, "65 g|165 g|380 g"},
    {"Kopi Instan", "KPT", "SCH", "RTG", 10, "DUS", 120, 1200, 2200, "Susu|Mocca|Cappuccino|Hitam"},
    {"Teh Celup", "KPT", "KTK", "DUS", 24, nullptr, 0, 4500, 9500, "25 s|50 s"},
    {"Air Mineral", "MNM", "BTL", "DUS", 24, nullptr, 0, 2000, 6000, "330 ml|600 ml|1500 ml"},
    {"Minuman Isotonik", "MNM", "BTL", "DUS", 24, nullptr, 0, 5000, 8500, "350 ml|500 ml"},
    {"Minuman Soda", "MNM", "KLG", "DUS", 24, nullptr, 0, 5000, 7500, "Cola|Lemon|Stroberi"},
    {"Teh Kemasan", "MNM", "BTL", "DUS", 24, nullptr, 0, 3000, 5500, "Melati|Apel|Leci"},
    {"Sirup", "MNM", "BTL", "DUS", 12, nullptr, 0, 15000, 26000, "Cocopandan|Jeruk|Melon"},
    {"Susu UHT", "SUS", "KTK", "DUS", 24, nullptr, 0, 3000, 18000, "Cokelat|Full Cream|Stroberi"},
    {"Susu Kental Manis", "SUS", "KLG", "DUS", 48, nullptr, 0, 10000, 13500, "Putih|Cokelat"},
    {"Susu Bubuk", "SUS", "BOX", "DUS", 12, nullptr, 0, 35000, 95000, "400 g|800 g"},
    {"Keripik Kentang", "SNK", "BKS", "DUS", 24, nullptr, 0, 8000, 16000, "68 g|120 g"},
    {"Kacang Garing", "SNK", "BKS", "DUS", 24, nullptr, 0, 6000, 12500, "100 g|250 g"},
    {"Wafer Cokelat", "SNK", "BKS", "DUS", 24, nullptr, 0, 1500, 9500, "Mini|Reguler|Family"},
    {"Permen", "SNK", "BKS", "DUS", 24, nullptr, 0, 5000, 9500, "Mint|Kopi|Buah"},
    {"Biskuit Kelapa", "RTI", "BKS", "DUS", 24, nullptr, 0, 7000, 12500, "300 g|600 g"},
    {"Roti Tawar", "RTI", "BKS", nullptr, 0, nullptr, 0, 12000, 17000, "Kupas|Gandum|Susu"},
    {"Biskuit Kaleng", "RTI", "KLG", "DUS", 12, nullptr, 0, 40000, 72000, "650 g|1 kg"},
    {"Sabun Mandi", "MDI", "PCS", "PAK", 4, "DUS", 72, 2500, 5500, "Lemon|Sereh|Mawar|Susu"},
    {"Sampo", "MDI", "BTL", "DUS", 24, nullptr, 0, 12000, 29000, "70 ml|170 ml|340 ml"},
    {"Sampo Sachet", "MDI", "SCH", "RTG", 12, "DUS", 144, 800, 1300, "Anti Ketombe|Halus Lembut"},
    {"Pasta Gigi", "MDI", "TUBE", "DUS", 48, nullptr, 0, 5000, 16000, "75 g|150 g|190 g"},
    {"Sikat Gigi", "MDI", "PCS", "LSN", 12, nullptr, 0, 3000, 9500, "Soft|Medium"},
    {"Deodoran", "MDI", "BTL", "DUS", 24, nullptr, 0, 15000, 26000, "Roll On 50 ml|Spray 150 ml"},
    {"Deterjen Bubuk", "RTG", "BKS", "DUS", 24, nullptr, 0, 4000, 26000, "400 g|800 g|1,8 kg"},
    {"Sabun Cuci Piring", "RTG", "PCH", "DUS", 24, nullptr, 0, 4000, 12500, "400 ml|780 ml"},
    {"Pewangi Pakaian", "RTG", "PCH", "DUS", 24, nullptr, 0, 4000, 11500, "Biru|Pink|Ungu"},
    {"Pembersih Lantai", "RTG", "BTL", "DUS", 12, nullptr, 0, 9000, 15500, "Lavender|Sereh|Apel"},
    {"Tisu Wajah", "RTG", "BKS", "DUS", 24, nullptr, 0, 7000, 16500, "180 lembar|250 lembar"},
    {"Obat Nyamuk Bakar", "RTG", "KTK", "DUS", 60, nullptr, 0, 5000, 7500, "10 lingkar"},
    {"Baterai", "RTG", "PAK", "BOX", 12, nullptr, 0, 8000, 15500, "AA|AAA"},
    {"Rokok Kretek", "RKK", "BKS", "SLOP", 10, nullptr, 0, 18000, 24500, "12|16"},
    {"Rokok Filter", "RKK", "BKS", "SLOP", 10, nullptr, 0, 22000, 32500, "12|16|20"},
    {"Popok Bayi", "BYI", "PAK", "DUS", 8, nullptr, 0, 16000, 70000, "S|M|L|XL"},
    {"Minyak Telon", "BYI", "BTL", "DUS", 48, nullptr, 0, 12000, 29000, "30 ml|60 ml|100 ml"},
    {"Obat Sakit Kepala", "OBT", "STR", "BOX", 25, nullptr, 0, 1500, 4500, "Tablet|Kaplet"},
    {"Minyak Kayu Putih", "OBT", "BTL", "DUS", 48, nullptr, 0, 10000, 41000, "15 ml|30 ml|60 ml|120 ml"},
    {"Plester Luka", "OBT", "BOX", nullptr, 0, nullptr, 0, 6000, 12500, "10 lembar|20 lembar"},
};

// Categories and units the goods above need ("code=name"); the sample mini-market has most of them.
constexpr const char* kCategories =
    "SMB=Sembako|BMB=Bumbu Dapur|MIE=Mie dan Makanan Instan|KPT=Kopi dan Teh|MNM=Minuman|"
    "SUS=Susu dan Olahan Susu|SNK=Makanan Ringan|RTI=Roti dan Biskuit|MDI=Perawatan Tubuh|"
    "RTG=Kebutuhan Rumah Tangga|RKK=Rokok|BYI=Perlengkapan Bayi|OBT=Obat Bebas";
// Same "code=name|…" layout as kCategories. The codes must cover every unit, unit2 and unit3 in
// kKinds, or the satuan LEFT JOINs in addGoods yield NULL unit ids.
constexpr const char* kUnits =
    "PCS=pcs|BKS=bungkus|BOX=box|DUS=dus|PAK=pak|KG=kg|BTL=botol|SCH=sachet|KLG=kaleng|"
    "RTG=renteng|KRG=karung|SLOP=slop|TUBE=tube|LSN=lusin|PCH=pouch|CUP=cup|KTK=kotak|STR=strip";

// Splits on '|' only. Empty words would survive, so the lists must not end in a separator.
QStringList words(const char* list) {
    return QString::fromUtf8(list).split(QLatin1Char('|'));
}

// Made-up brands, and the names and places customers, staff and suppliers are made of.
const QStringList kBrands =
    words("Sinar Jaya|Makmur|Cap Badak|Sedap Rasa|Abadi|Sari Murni|Tiga Roda|Mawar|Cap Kapal|Bintang|"
          "Nusantara|Segar|Lestari|Putra|Kencana|Mentari|Harum|Bunga Desa|Gajah Mas|Rajawali|Merpati|"
          "Cendana|Pelangi|Surya Kencana|Melati|Matahari|Cap Jempol|Anugrah|Sentosa|Berkah|Dewi Sri|"
          "Cap Ayam|Kembang|Mutiara|Garuda Emas|Pusaka|Teratai|Cahaya|Karya|Sehati");
// pickWord applies these lists by position, so the names a given hash produces depend on the order
// and length of each list.
const QStringList kMaleNames =
    words("Budi|Agus|Joko|Slamet|Bambang|Rudi|Eko|Hendra|Wahyu|Yusuf|Andi|Dedi|Arif|Heru|Teguh|Fajar|"
          "Rizki|Bayu|Dimas|Imam");
const QStringList kFemaleNames =
    words("Siti|Dewi|Rina|Sri|Endang|Lina|Fitri|Yuni|Ratna|Wulan|Ani|Tini|Nur|Ayu|Indah|Putri|Lestari|"
          "Rahma|Dian|Maya");
const QStringList kFamilyNames =
    words("Santoso|Wibowo|Susanto|Pratama|Hidayat|Setiawan|Purnomo|Saputra|Nugroho|Kurniawan|"
          "Wulandari|Handayani|Rahayu|Lestari|Permana|Hartono|Suharto|Prasetyo|Utami|Maulana|"
          "Firmansyah|Siregar|Simanjuntak|Lubis|Wijaya|Halim|Gunawan|Sutrisno");
const QStringList kStreets =
    words("Kaliurang|Magelang|Palagan|Monjali|Godean|Wonosari|Parangtritis|Solo|Gejayan|Seturan|Damai|"
          "Besi Jangkang|Gito Gati|Kapten Haryadi|Ring Road Utara|Affandi");
const QStringList kAreas =
    words("Sleman|Ngaglik|Depok|Mlati|Ngemplak|Kalasan|Banguntapan|Bantul|Yogyakarta|Gamping|Berbah|"
          "Turi");
const QStringList kOccupations =
    words("Wiraswasta|Pegawai Negeri|Karyawan Swasta|Ibu Rumah Tangga|Pedagang|Guru|Mahasiswa|Petani|"
          "Pensiunan");
const QStringList kShopWords = words("Toko|Warung|Kios|UD|Kantin");
const QStringList kCompanyWords =
    words("Sumber|Tirta|Makmur|Cahaya|Sinar|Mitra|Prima|Sentosa|Abadi|Jaya|Karya|Mandiri|Niaga|"
          "Nusantara|Sejahtera|Utama");

// A nullptr becomes the SQL keyword NULL rather than an empty quoted text, so a missing further
// unit reads as NULL in gen_jenis.
QString sqlText(const char* s) {
    return s ? Quote(QString::fromUtf8(s)) : QStringLiteral("NULL");
}

// One of `words`, chosen by the value of the SQL expression `hash`.
QString pickWord(const QString& hash, const QStringList& words) {
    // Each word is quoted and the list becomes ELT(1 + MOD(hash, n), w1, …, wn), which ELT indexes
    // from 1. For example, hash 23 over five words gives ELT(4, …), the fourth word. The choice is
    // made inside the server per row.
    QStringList quoted;
    for (const QString& w : words)
        quoted << Quote(w);
    return QStringLiteral("ELT(1 + MOD(") + hash + QStringLiteral(", ") + QString::number(words.size()) +
           QStringLiteral("), ") + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// The EAN-13 check digit of the twelve-digit text the SQL expression `digits` yields.
QString eanCheckDigit(const QString& digits) {
    // Weights alternate 1, 3, 1, … for positions 1 to 12, and the result is (10 − sum mod 10) mod
    // 10. For "200000000001" the sum is 2·1 + 1·3 = 5, so the check digit is 5. The outer MOD
    // turns a sum ending in 0 into digit 0 rather than 10.
    QStringList terms;
    for (int i = 1; i <= 12; ++i)
        terms << QStringLiteral("SUBSTRING(%1, %2, 1) * %3").arg(digits).arg(i).arg(i % 2 ? 1 : 3);
    return QStringLiteral("MOD(10 - MOD(") + terms.join(QStringLiteral(" + ")) + QStringLiteral(", 10), 10)");
}

// Both overloads give the text that is spliced directly into SQL as a numeric literal, with no
// quoting.
QString num(Decimal d) {
    return d.toString();
}
QString num(qint64 n) {
    return QString::number(n);
}
// Every document date goes through this one format, so headers and due dates are written alike.
QString sqlDate(const QDate& d) {
    return QuotedDate(QStringLiteral("yyyy-mm-dd"), d);
}

// The shop's three stock-keeping places: the shop floor (warehouse 1, which the cashier screen
// sells from), the back store that receives most purchases, and a branch that keeps half the
// range.
enum Slot { Shop, Back, Branch, SlotCount };

// One entry of m_goods, read back from the database in readMasters. Its index in m_goods is the
// goods number that Pick, m_stock and m_byPopularity use.
struct Goods {
    QString key;  // kodebarang, quoted
    QString name; // quoted
    int unit = 0;
    // When unit2 is 0, readMasters sets factor2 to 1, so baseQty of a line equals its quantity.
    // The `big` lines are only made when unit2 is non-zero.
    int unit2 = 0; // 0: no further unit
    int factor2 = 1;
    Decimal cost;                  // per base unit
    // Tier 3 is stored per unit2 when the goods has one. A base-unit line at tier 3 therefore
    // divides prices[2] by factor2 in postInvoiceSale, while tiers 1 and 2 multiply by factor2 for
    // a `big` line.
    std::array<Decimal, 3> prices; // tiers 1-3 as stored; tier 3 is per unit2 when there is one
    // True for goods with an even gen_barang.idx. This is the same rule addGoods uses to give only
    // those goods a barang_stok row in the branch.
    bool inBranch = false;
};

// One document line: quantity in its unit, `big` for unit2.
struct Pick {
    // Index into m_goods, not the kodebarang. Save the sentinel kZeroLine, qty is in the line's
    // unit: unit2 when `big`, else the base unit.
    int goods;
    qint64 qty;
    bool big;
};

// Builds the whole shop on one connection in a fixed order: refuse an existing database, create it
// with sample data, bulk-load the masters in SQL, read them back, then post dated documents until
// the counted card rows reach the target. m_stock mirrors warehouse stock so that no document
// takes more than a warehouse holds.
class ShopGenerator {
public:
    // With a fixed seed the sequence of random draws repeats from run to run; the dates still
    // depend on the server's CURDATE read in readMasters.
    ShopGenerator(TKvDB& db, const Options& o) : m_db(db), m_opt(o), m_rng(20240611) {}

    void run() {
        // Started before the existence check, so the total that fill prints covers the whole run.
        m_clock.start();
        // Kept outside the try: a refusal creates nothing, so it must not print the "half made"
        // notice.
        refuseExisting();
        try {
            createDatabase();
            fill();
        } catch (const EKvError&) {
            std::fprintf(stderr,
                         "lumbara-generate-shop: database %s is left half made; drop it before the "
                         "next run\n",
                         qPrintable(m_opt.database));
            throw;
        }
    }

private:
    // Indexes m_count. KindCount sizes that array, so a new kind goes before it.
    enum Kind { Purchase, PosSale, InvoiceSale, Transfer, Adjustment, KindCount };

    // The order is required. loadMasters creates the temporary gen_* tables that readMasters
    // reads, and readMasters sets m_today and m_rows, which postDocuments needs for its dates and
    // budget.
    void fill() {
        QElapsedTimer step;
        step.start();
        loadMasters();
        std::printf("master data: %d goods, %d customers, %d suppliers in %.1f s\n", m_opt.goods,
                    m_opt.customers, m_opt.suppliers, double(step.elapsed()) / 1000);
        std::fflush(stdout);
        readMasters();
        step.restart();
        postDocuments();
        // Measured over postDocuments only, opening stock included. The rate divides the locally
        // counted rows added by this time, floored at 1 ms so an instant run cannot divide by
        // zero.
        const double seconds = double(step.elapsed()) / 1000;
        // The final count comes from the server, whereas the rate above uses m_rows, which save
        // adds from the line counts of each document.
        const qint64 cardRows =
            m_db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM kartu_stok"), ftLargeint).toLongLong();
        std::printf(
            "documents: %lld (%lld purchases, %lld POS sales, %lld invoice sales, %lld transfers, %lld "
            "adjustments) in %.1f s, %.0f card rows/s\n",
            m_documents, m_count[Purchase], m_count[PosSale], m_count[InvoiceSale], m_count[Transfer],
            m_count[Adjustment], seconds, double(m_rows - m_rowsAtStart) / std::max(seconds, 0.001));
        std::printf("database %s: %lld stock card rows, %s to %s; total %.1f s\n", qPrintable(m_opt.database),
                    cardRows, qPrintable(m_start.toString(Qt::ISODate)),
                    qPrintable(m_day.toString(Qt::ISODate)), double(m_clock.elapsed()) / 1000);
    }

    // ---- database and master data -------------------------------------------------------

    void refuseExisting() {
        // Queried against information_schema, so it runs on the server connection without any
        // database selected for the shop.
        const qint64 exists =
            m_db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA "
                                           "WHERE SCHEMA_NAME = ") +
                                Quote(m_opt.database),
                            ftLargeint)
                .toLongLong();
        // Any count above zero stops the run; the database is never reused or appended to.
        if (exists)
            throw EKvError(
                QStringLiteral("database %1 exists already; drop it first, the shop is built from scratch")
                    .arg(m_opt.database));
    }

    // The database is made and filled with the sample mini-market first. The small lists and
    // number tables that later steps read (tempnomor, jabatan, tipe, termin, user levels) come
    // from it.
    void createDatabase() {
        std::printf("creating database %s\n", qPrintable(m_opt.database));
        std::fflush(stdout);
        CreateDatabase(&m_db, m_opt.database);
        FillSampleData(&m_db);
    }

    // The small lists must come first. addGoods reads gen_jenis, gen_merk and gen_tipe, which
    // addSmallLists creates.
    void loadMasters() {
        addSmallLists();
        // Bulk load of the large lists: nothing refers to their rows yet and every key is unique
        // by construction (the small lists above rely on INSERT IGNORE, so they keep the checks).
        // The documents later run with the program's own session settings.
        m_db.Execute(QStringLiteral("SET SESSION foreign_key_checks = 0, unique_checks = 0"));
        // The goods come before the customers and suppliers, but none of the three reads another.
        // Only the checks set above and reset below must enclose them.
        addGoods();
        addCustomers();
        addSuppliers();
        m_db.Execute(QStringLiteral("SET SESSION foreign_key_checks = 1, unique_checks = 1"));
    }

    // INSERT IGNORE keeps any category or unit code the sample data already holds, with its name
    // there, and adds only the missing ones.
    void addSmallLists() {
        QStringList rows;
        for (const QString& c : words(kCategories))
            rows << QStringLiteral("('Barang', %1, %2)")
                        .arg(Quote(c.section(QLatin1Char('='), 0, 0)), Quote(c.section(QLatin1Char('='), 1)));
        m_db.Execute(QStringLiteral("INSERT IGNORE INTO kategori (tipe, KodeKategori, kategori) VALUES ") +
                     rows.join(QStringLiteral(", ")));
        rows.clear();
        for (const QString& u : words(kUnits))
            rows << QStringLiteral("(%1, %2)")
                        .arg(Quote(u.section(QLatin1Char('='), 0, 0)), Quote(u.section(QLatin1Char('='), 1)));
        m_db.Execute(QStringLiteral("INSERT IGNORE INTO satuan (kode, satuan) VALUES ") +
                     rows.join(QStringLiteral(", ")));

        // Warehouse 1 is where the cashier screen sells from; the others are added here.
        m_db.Execute(
            QStringLiteral("INSERT IGNORE INTO gudang (idgudang, asalgudang) VALUES (1, 'Gudang Utama')"));
        // Warehouse 1 is assumed by the cashier screen. INSERT IGNORE keeps it if the sample data
        // already made it, and the other two take whatever ids the server assigns.
        m_warehouse[Shop] = 1;
        m_db.Execute(QStringLiteral("INSERT INTO gudang (asalgudang) VALUES ('Gudang Belakang')"));
        // The ids come from lastInsertId after each single-row insert, so m_warehouse maps Slot to
        // the real idgudang.
        m_warehouse[Back] = int(m_db.lastInsertId());
        m_db.Execute(QStringLiteral("INSERT INTO gudang (asalgudang) VALUES ('Gudang Cabang')"));
        m_warehouse[Branch] = int(m_db.lastInsertId());

        // Cashiers (each with a login, as the cashier screen requires), salespeople, storemen.
        const QString role =
            QStringLiteral("IF(seq <= 6, 'Kasir', IF(seq <= 9, 'Pramuniaga', 'Staf Gudang'))");
        // Twelve staff rows from seq_1_to_12 with niks K1001 to K1012. Seq 1–6 are cashiers, 7–9
        // salespeople and 10–12 storemen, and readMasters looks them up by exactly these nik
        // ranges. The gender alternates on MOD(seq, 2), and the first name list follows it.
        m_db.Execute(
            QStringLiteral(
                "INSERT INTO karyawan (nik, noktp, nama, jnskelamin, alamat, notelp, idjabatan, "
                "tptlahir, tgllahir, goldarah) "
                "SELECT CONCAT('K1', LPAD(seq, 3, '0')), CONCAT('347199', LPAD(seq, 10, '0')), "
                "CONCAT(IF(MOD(seq, 2) = 0, %1, %2), ' ', %3), "
                "IF(MOD(seq, 2) = 0, 'Perempuan', 'Laki-laki'), "
                "CONCAT('Jl. ', %4, ' No. ', seq, ', ', %5), CONCAT('0812', LPAD(seq * 7919, 8, '0')), "
                "(SELECT MIN(id) FROM jabatan WHERE nama = %6), %5, "
                "DATE '1985-01-01' + INTERVAL seq * 397 DAY, ELT(1 + MOD(seq, 4), 'O', 'A', 'B', 'AB') "
                "FROM seq_1_to_12")
                .arg(pickWord(QStringLiteral("seq"), kFemaleNames),
                     pickWord(QStringLiteral("seq"), kMaleNames),
                     pickWord(QStringLiteral("seq * 3"), kFamilyNames),
                     pickWord(QStringLiteral("seq"), kStreets), pickWord(QStringLiteral("seq"), kAreas),
                     role));
        // Logins only for the six cashier niks. The user name adds one to the nik's number, so
        // K1003 becomes "kasir4". Level 2 and aktif 1 are what readMasters filters m_cashiers on.
        m_db.Execute(QStringLiteral(
            "INSERT IGNORE INTO user (uname, nama, idkaryawan, pwd, idlevel, aktif) "
            "SELECT CONCAT('kasir', 1 + CAST(SUBSTRING(nik, 3) AS UNSIGNED)), nama, idkaryawan, "
            "md5(''), 2, 1 FROM karyawan WHERE nik BETWEEN 'K1001' AND 'K1006'"));

        // Temporary tables live only on this connection. They exist until it closes, which lets
        // readMasters still read gen_barang later.
        m_db.Execute(QStringLiteral(
            "CREATE TEMPORARY TABLE gen_jenis (id INT PRIMARY KEY, nama VARCHAR(30), "
            "kategori VARCHAR(10), satuan1 VARCHAR(5), satuan2 VARCHAR(5), faktor2 INT, "
            "satuan3 VARCHAR(5), faktor3 INT, hargamin INT, hargamaks INT, varian VARCHAR(200), "
            "nvarian INT)"));
        rows.clear();
        int id = 0;
        // The ids are assigned 1..N in kKinds order, matching the 1 + MOD(hash, N) lookup in
        // addGoods.
        for (const ProductKind& k : kKinds)
            rows << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12)")
                        .arg(QString::number(++id), sqlText(k.name), sqlText(k.category), sqlText(k.unit),
                             sqlText(k.unit2), QString::number(k.factor2), sqlText(k.unit3),
                             QString::number(k.factor3), QString::number(k.minCost),
                             QString::number(k.maxCost), sqlText(k.variants),
                             QString::number(QString::fromUtf8(k.variants).count(QLatin1Char('|')) + 1));
        m_db.Execute(QStringLiteral("INSERT INTO gen_jenis VALUES ") + rows.join(QStringLiteral(", ")));

        rows.clear();
        for (const QString& b : kBrands)
            rows << QStringLiteral("(%1)").arg(Quote(b));
        m_db.Execute(QStringLiteral("INSERT INTO merk (merk) VALUES ") + rows.join(QStringLiteral(", ")));
        // On a multi-row INSERT the server reports the id of the first row inserted. With the `>=`
        // filter below, gen_merk therefore numbers exactly these brands 1..n and leaves out any
        // brands from the sample data.
        const quint64 firstBrand = m_db.lastInsertId();
        m_db.Execute(QStringLiteral(
            "CREATE TEMPORARY TABLE gen_merk (id INT PRIMARY KEY, idmerk INT, merk VARCHAR(30))"));
        m_db.Execute(
            QStringLiteral("INSERT INTO gen_merk SELECT ROW_NUMBER() OVER (ORDER BY idmerk), idmerk, merk "
                           "FROM merk WHERE idmerk >= %1")
                .arg(firstBrand));
        // Goods types are taken from whatever tipe holds. An empty table leaves gen_tipe empty,
        // and the LEFT JOIN in addGoods then gives idtipe NULL.
        m_db.Execute(QStringLiteral("CREATE TEMPORARY TABLE gen_tipe (id INT PRIMARY KEY, idtipe INT)"));
        m_db.Execute(QStringLiteral(
            "INSERT INTO gen_tipe SELECT ROW_NUMBER() OVER (ORDER BY idtipe), idtipe FROM tipe"));
    }

    // All goods are made in one INSERT … SELECT over seq_1_to_<goods>. Each goods' CRC32 hash h,
    // shifted by different DIVs, picks its kind, brand, type, variant, cost and flags, so the same
    // count always yields the same goods.
    void addGoods() {
        // Goods keys continue the "Barang" numbering, as the goods editor draws them.
        const qint64 base = m_db.OpenScalar(QStringLiteral("SELECT COALESCE(MAX(noakhir), 0) FROM tempnomor "
                                                           "WHERE tabel = 'Barang'"),
                                            ftLargeint)
                                .toLongLong();
        // Used as a MOD divisor below, floored at 1 so an empty tipe table cannot divide by zero.
        const qint64 types =
            m_db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM gen_tipe"), ftLargeint).toLongLong();
        // The staging table keeps idx, the sequence number. Later inserts, the branch rule and
        // readMasters' ordering all rely on it.
        m_db.Execute(QStringLiteral(
            "CREATE TEMPORARY TABLE gen_barang (idx INT PRIMARY KEY, kodebarang VARCHAR(20) "
            "NOT NULL, kode VARCHAR(20) NOT NULL, nama VARCHAR(50), idkategori INT, idtipe INT, "
            "idmerk INT, satuan1 INT, satuan2 INT, faktor2 INT, satuan3 INT, faktor3 INT, "
            "hargapokok DECIMAL(11,0), harga1 DECIMAL(19,4), berpajak TINYINT)"));
        // In-store EAN-13 codes (prefix 20), unique by the goods number. Nine goods in ten have
        // their kind's further unit; where the kind has a larger one as well, half of them get it.
        // Without goods types in the database the type stays empty.
        const QString variant =
            QStringLiteral("SUBSTRING_INDEX(SUBSTRING_INDEX(j.varian, '|', 1 + MOD(x.h DIV 7, "
                           "j.nvarian)), '|', -1)");
        // Key example: with base 120, seq 5 gives 10000125, whose right seven digits make
        // "B0000125". The 10000000 only supplies the leading zeros. Cost example: a 2500..3300
        // kind gives 2500 + MOD(h DIV 13, 801), rounded to hundreds and never below 100. One goods
        // in ten gets berpajak.
        m_db.Execute(
            QStringLiteral(
                "INSERT INTO gen_barang "
                "SELECT x.seq, CONCAT('B', RIGHT(10000000 + %1 + x.seq, 7)), CONCAT(x.c12, %2), "
                "LEFT(CONCAT(j.nama, ' ', m.merk, ' ', %3), 50), k.idkategori, t.idtipe, m.idmerk, "
                "s1.idsatuan, IF(x.punya2, s2.idsatuan, NULL), j.faktor2, "
                "IF(x.punya2 AND x.punya3 AND s2.idsatuan IS NOT NULL, s3.idsatuan, NULL), j.faktor3, "
                "GREATEST(100, ROUND(j.hargamin + MOD(x.h DIV 13, j.hargamaks - j.hargamin + 1), -2)), 0, "
                "MOD(x.h DIV 401, 10) = 0 "
                "FROM (SELECT seq, CRC32(CONCAT('barang', seq)) AS h, "
                "             CONCAT('20', LPAD(%1 + seq, 10, '0')) AS c12, "
                "             MOD(CRC32(CONCAT('barang', seq)) DIV 211, 10) < 9 AS punya2, "
                "             MOD(CRC32(CONCAT('barang', seq)) DIV 307, 2) = 0 AS punya3 "
                "      FROM seq_1_to_%4) x "
                "JOIN gen_jenis j ON j.id = 1 + MOD(x.h, %5) "
                "JOIN gen_merk m ON m.id = 1 + MOD(x.h DIV %5, %6) "
                "LEFT JOIN gen_tipe t ON t.id = 1 + MOD(x.h DIV 977, %7) "
                "LEFT JOIN kategori k ON k.KodeKategori = j.kategori "
                "LEFT JOIN satuan s1 ON s1.kode = j.satuan1 "
                "LEFT JOIN satuan s2 ON s2.kode = j.satuan2 "
                "LEFT JOIN satuan s3 ON s3.kode = j.satuan3")
                .arg(QString::number(base), eanCheckDigit(QStringLiteral("x.c12")), variant,
                     QString::number(m_opt.goods), QString::number(std::size(kKinds)),
                     QString::number(kBrands.size()), QString::number(std::max<qint64>(types, 1))));
        // Retail price: 8 to 22 % above cost, in hundreds.
        m_db.Execute(
            QStringLiteral("UPDATE gen_barang SET harga1 = ROUND(hargapokok * (108 + MOD(CRC32(kodebarang), "
                           "15)) / 100, -2)"));

        // The code doubles as the barcode. multisatuan follows whether the goods has a further
        // unit.
        m_db.Execute(QStringLiteral(
            "INSERT INTO barang (kodebarang, kode, Barcode, nama, grup, idkategori, idtipe, "
            "idmerk, idsatuan, hargapokok, berpajak, multisatuan, konsinyasi, tutup, iduser) "
            "SELECT kodebarang, kode, kode, nama, 'Barang', idkategori, idtipe, idmerk, satuan1, "
            "hargapokok, berpajak, satuan2 IS NOT NULL, 0, 0, 1 FROM gen_barang"));
        // One conversion row per further unit: 1 unit2 equals faktor2 base units, and the same
        // holds for unit3 below.
        m_db.Execute(
            QStringLiteral("INSERT INTO barang_satuan (kodebarang, jumlahkonv, idsatuan_konv, jumlahasli, "
                           "idsatuan_asli) SELECT kodebarang, 1, satuan2, faktor2, satuan1 FROM gen_barang "
                           "WHERE satuan2 IS NOT NULL"));
        m_db.Execute(
            QStringLiteral("INSERT INTO barang_satuan (kodebarang, jumlahkonv, idsatuan_konv, jumlahasli, "
                           "idsatuan_asli) SELECT kodebarang, 1, satuan3, faktor3, satuan1 FROM gen_barang "
                           "WHERE satuan3 IS NOT NULL"));
        // Tier 1 retail and tier 2 (regular customers) per base unit; tier 3 (resellers) per
        // larger unit where the goods has one.
        m_db.Execute(QStringLiteral("INSERT INTO barang_harga (kodebarang, idharga, hargajual, idsatuan) "
                                    "SELECT kodebarang, 1, harga1, satuan1 FROM gen_barang"));
        // Tier 2 is 97 % of retail, rounded to tens. For example, 3,400 gives 3,298, which rounds
        // to 3,300.
        m_db.Execute(
            QStringLiteral("INSERT INTO barang_harga (kodebarang, idharga, hargajual, idsatuan) "
                           "SELECT kodebarang, 2, ROUND(harga1 * 0.97, -1), satuan1 FROM gen_barang"));
        // With a further unit, tier 3 is the price of a whole unit2 at 95 % of retail. For
        // example, 3,400 × 40 × 0.95 gives 129,200 per DUS. Without one it is 95 % per base unit,
        // rounded to tens.
        m_db.Execute(QStringLiteral(
            "INSERT INTO barang_harga (kodebarang, idharga, hargajual, idsatuan) "
            "SELECT kodebarang, 3, IF(satuan2 IS NULL, ROUND(harga1 * 0.95, -1), "
            "ROUND(harga1 * faktor2 * 0.95, -2)), COALESCE(satuan2, satuan1) FROM gen_barang"));
        // One stock row per goods in the shop and the back store, but only for even idx in the
        // branch. readMasters sets inBranch by the same rule.
        for (int s = 0; s < SlotCount; ++s)
            m_db.Execute(
                QStringLiteral("INSERT INTO barang_stok (kodebarang, idgudang) SELECT kodebarang, %1 "
                               "FROM gen_barang%2")
                    .arg(QString::number(m_warehouse[s]),
                         s == Branch ? QStringLiteral(" WHERE MOD(idx, 2) = 0") : QString()));
        // Advances the "Barang" counter past the generated keys, so goods made later in the
        // program continue after them.
        m_db.Execute(QStringLiteral("UPDATE tempnomor SET noakhir = %1 WHERE tabel = 'Barang'")
                         .arg(QString::number(base + m_opt.goods)));
    }

    // The first draw on h decides shop or person (2 in 10), the next decides gender. Business
    // customers get tier 2 or 3 and a credit limit of 2,500,000 to 10,000,000. People get tier 1
    // and a limit of 0, 0, 300,000 or 1,000,000.
    void addCustomers() {
        // Two in ten customers are shops or canteens buying at tier 2 or 3.
        const QString person = QStringLiteral("CONCAT(IF(x.perempuan, %1, %2), ' ', %3)")
                                   .arg(pickWord(QStringLiteral("x.h DIV 5"), kFemaleNames),
                                        pickWord(QStringLiteral("x.h DIV 5"), kMaleNames),
                                        pickWord(QStringLiteral("x.h DIV 101"), kFamilyNames));
        const QString business = QStringLiteral("CONCAT(%1, ' ', %2, ' ', %3)")
                                     .arg(pickWord(QStringLiteral("x.h DIV 3"), kShopWords),
                                          pickWord(QStringLiteral("x.h DIV 5"), kFemaleNames + kMaleNames),
                                          pickWord(QStringLiteral("x.h DIV 101"), kCompanyWords));
        m_db.Execute(
            QStringLiteral("INSERT INTO pelanggan (noktp, nama, jeniskelamin, alamat, telp, pekerjaan, "
                           "idharga, maxpiutang) "
                           "SELECT CONCAT('3471', LPAD(MOD(x.h, 1000000), 6, '0'), LPAD(x.seq, 6, '0')), "
                           "IF(x.usaha, %1, %2), IF(x.perempuan, 'Perempuan', 'Laki-laki'), "
                           "CONCAT('Jl. ', %3, ' No. ', 1 + MOD(x.h DIV 13, 150), ', ', %4), "
                           "CONCAT('08', ELT(1 + MOD(x.h DIV 17, 6), '12', '13', '21', '52', '57', '78'), "
                           "       LPAD(MOD(x.h * 7, 100000000), 8, '0')), "
                           "IF(x.usaha, 'Pedagang', %5), IF(x.usaha, 2 + MOD(x.h DIV 23, 2), 1), "
                           "IF(x.usaha, 2500000 * (1 + MOD(x.h DIV 29, 4)), ELT(1 + MOD(x.h DIV 29, 4), 0, "
                           "0, 300000, 1000000)) "
                           "FROM (SELECT seq, CRC32(CONCAT('pelanggan', seq)) AS h, "
                           "             MOD(CRC32(CONCAT('pelanggan', seq)), 10) < 2 AS usaha, "
                           "             MOD(CRC32(CONCAT('pelanggan', seq)) DIV 7, 2) = 1 AS perempuan "
                           "      FROM seq_1_to_%6) x")
                .arg(business, person, pickWord(QStringLiteral("x.h DIV 11"), kStreets),
                     pickWord(QStringLiteral("x.h DIV 19"), kAreas),
                     pickWord(QStringLiteral("x.h DIV 31"), kOccupations), QString::number(m_opt.customers)));
    }

    // Suppliers are made the same way as customers, each field from its own slice of the hash. The
    // credit limit runs from 5,000,000 to 50,000,000 in steps of 5,000,000.
    void addSuppliers() {
        m_db.Execute(
            QStringLiteral("INSERT INTO supplier (nama, alamat, penanggungjawab, hppenanggungjawab, telp, "
                           "fax, maxhutang) "
                           "SELECT CONCAT(ELT(1 + MOD(x.h, 3), 'PT', 'CV', 'UD'), ' ', %1, ' ', %2), "
                           "CONCAT('Jl. ', %3, ' Km ', 1 + MOD(x.h DIV 13, 15), ', ', %4), "
                           "CONCAT(%5, ' ', %6), CONCAT('0813', LPAD(MOD(x.h * 13, 100000000), 8, '0')), "
                           "CONCAT('0274', LPAD(MOD(x.h DIV 3, 1000000), 6, '0')), NULL, "
                           "5000000 * (1 + MOD(x.h DIV 37, 10)) "
                           "FROM (SELECT seq, CRC32(CONCAT('supplier', seq)) AS h FROM seq_1_to_%7) x")
                .arg(pickWord(QStringLiteral("x.h DIV 3"), kCompanyWords),
                     pickWord(QStringLiteral("x.h DIV 47"), kCompanyWords),
                     pickWord(QStringLiteral("x.h DIV 11"), kStreets),
                     pickWord(QStringLiteral("x.h DIV 19"), kAreas),
                     pickWord(QStringLiteral("x.h DIV 5"), kMaleNames),
                     pickWord(QStringLiteral("x.h DIV 101"), kFamilyNames),
                     QString::number(m_opt.suppliers)));
    }

    // What the documents need of the master rows, as an entry screen would look it up.
    void readMasters() {
        // Reads the goods back in idx order, so m_goods index i is gen_barang idx i + 1. Every
        // goods has all three price tiers by construction, so the joins drop none.
        TKvDataset ds(&m_db);
        ds.setReadOnly(true);
        ds.setSQL(QStringLiteral("SELECT g.kodebarang, g.nama, g.satuan1, COALESCE(g.satuan2, 0), g.faktor2, "
                                 "g.hargapokok, h1.hargajual, h2.hargajual, h3.hargajual, MOD(g.idx, 2) = 0 "
                                 "FROM gen_barang g "
                                 "JOIN barang_harga h1 ON h1.kodebarang = g.kodebarang AND h1.idharga = 1 "
                                 "JOIN barang_harga h2 ON h2.kodebarang = g.kodebarang AND h2.idharga = 2 "
                                 "JOIN barang_harga h3 ON h3.kodebarang = g.kodebarang AND h3.idharga = 3 "
                                 "ORDER BY g.idx"));
        ds.open();
        m_goods.reserve(size_t(ds.recordCount()));
        for (ds.first(); !ds.eof(); ds.next()) {
            Goods g;
            // The key and name are stored already quoted, ready to splice into the document SQL.
            g.key = Quote(ds.field(0).asString());
            g.name = Quote(ds.field(1).asString());
            g.unit = ds.field(2).asInteger();
            g.unit2 = ds.field(3).asInteger();
            // The COALESCE turns a missing unit2 into 0. The factor is then forced to 1, so
            // baseQty never scales a line of such a goods.
            g.factor2 = g.unit2 ? ds.field(4).asInteger() : 1;
            g.cost = ds.field(5).asDecimal();
            for (int t = 0; t < 3; ++t)
                g.prices[size_t(t)] = ds.field(6 + t).asDecimal();
            g.inBranch = ds.field(9).asInteger() != 0;
            m_goods.push_back(g);
        }
        ds.close();
        // Every goods starts with zero in each slot. Stock only grows through the documents posted
        // here, starting with the opening stock.
        m_stock.assign(m_goods.size(), {});

        // A few goods sell far more than the rest: popularity follows the square of a uniform
        // draw over a shuffled order, so the top 1 % of goods take about 10 % of the picks.
        std::vector<int> order(m_goods.size());
        std::iota(order.begin(), order.end(), 0);
        std::shuffle(order.begin(), order.end(), m_rng);
        // All slots share one shuffled order, so a goods popular on the shop floor is popular in
        // the back store too. The branch list keeps only its goods, in the same order.
        for (int s = 0; s < SlotCount; ++s)
            for (int g : order)
                if (s != Branch || m_goods[size_t(g)].inBranch)
                    m_byPopularity[s].push_back(g);

        // Customer 1 is left out here. POS sales write idpelanggan 1, and invoices draw only from
        // this list.
        m_customers =
            readPairs(QStringLiteral("SELECT idpelanggan, idharga FROM pelanggan WHERE idpelanggan > 1"));
        m_suppliers = readInts(QStringLiteral("SELECT idsupplier FROM supplier"));
        m_cashiers =
            readPairs(QStringLiteral("SELECT iduser, idkaryawan FROM user WHERE idlevel = 2 AND aktif = 1 "
                                     "AND idkaryawan IS NOT NULL"));
        m_salespeople =
            readInts(QStringLiteral("SELECT idkaryawan FROM karyawan WHERE nik BETWEEN 'K1007' AND 'K1009'"));
        m_storemen =
            readInts(QStringLiteral("SELECT idkaryawan FROM karyawan WHERE nik BETWEEN 'K1010' AND 'K1012'"));
        // The terms are flattened to days, counting a month as 30 and a year as 365. Term 1 is
        // left out because cash documents write it directly, with a due date on the document's
        // day.
        m_creditTerms = readPairs(QStringLiteral(
            "SELECT idtermin, hari + 30 * bulan + 365 * tahun FROM termin WHERE idtermin > 1"));
        // any() indexes its vector, so every list it is used on must hold at least one entry
        // before documents are posted.
        if (m_customers.empty() || m_suppliers.empty() || m_cashiers.empty() || m_salespeople.empty() ||
            m_storemen.empty() || m_creditTerms.empty())
            throw EKvError(
                QStringLiteral("master data incomplete: customers, suppliers, cashiers with an employee, "
                               "staff and credit terms are all needed"));
        // Today comes from the server's clock. The history is laid back from this date, and no
        // document is dated later.
        m_today = m_db.OpenScalar(QStringLiteral("SELECT CURDATE()"), ftDate).toDate();
        // m_rows starts at the sample data's card rows. The run stops when this running total, not
        // the new rows alone, reaches the target.
        m_rowsAtStart = m_rows =
            m_db.OpenScalar(QStringLiteral("SELECT COUNT(*) FROM kartu_stok"), ftLargeint).toLongLong();
    }

    std::vector<std::pair<int, int>> readPairs(const QString& sql) {
        TKvDataset ds(&m_db);
        ds.setReadOnly(true);
        ds.setSQL(sql);
        ds.open();
        std::vector<std::pair<int, int>> result;
        for (ds.first(); !ds.eof(); ds.next())
            result.emplace_back(ds.field(0).asInteger(), ds.field(1).asInteger());
        return result;
    }

    std::vector<int> readInts(const QString& sql) {
        TKvDataset ds(&m_db);
        ds.setReadOnly(true);
        ds.setSQL(sql);
        ds.open();
        std::vector<int> result;
        for (ds.first(); !ds.eof(); ds.next())
            result.push_back(ds.field(0).asInteger());
        return result;
    }

    // ---- randomness -----------------------------------------------------------------------

    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    // True with probability p, for p from 0 to 1.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }
    // Takes any entry with equal chance. The vector must not be empty.
    template <typename T> const T& any(const std::vector<T>& v) {
        return v[size_t(uniform(0, int(v.size()) - 1))];
    }

    int popular(Slot s) {
        const std::vector<int>& list = m_byPopularity[s];
        const double u = std::uniform_real_distribution<double>(0, 1)(m_rng);
        // The min clamps the rare case where the product comes out equal to the size.
        return list[std::min(list.size() - 1, size_t(u * u * double(list.size())))];
    }
    int anyGoods(Slot s) { return any(m_byPopularity[s]); }

    // Lines of `want` distinct goods drawn by `draw`; `take` says how much of a goods the line
    // takes (quantity 0: not this one). Fewer lines when the shop runs short of candidates.
    std::vector<Pick> pickLines(int want, const std::function<int()>& draw,
                                const std::function<Pick(int)>& take) {
        std::vector<Pick> picks;
        // At most six draws per wanted line: 30 lines allow 180 draws. Duplicates are skipped
        // before `take` is called, so `take` sees each goods at most once. postStockCount relies
        // on this to keep `counted` aligned with the lines.
        for (int attempt = 0; attempt < want * 6 && int(picks.size()) < want; ++attempt) {
            const int g = draw();
            if (std::any_of(picks.begin(), picks.end(), [g](const Pick& p) { return p.goods == g; }))
                continue;
            const Pick p = take(g);
            if (p.qty != 0)
                picks.push_back(p);
        }
        return picks;
    }

    // For example, 3 DUS of a goods with factor2 24 are 72 base units. m_stock is kept in base
    // units throughout.
    qint64 baseQty(const Pick& p) const { return p.qty * (p.big ? m_goods[size_t(p.goods)].factor2 : 1); }
    qint64& stock(int goods, Slot s) { return m_stock[size_t(goods)][size_t(s)]; }
    // Each document asks for 20 to 50 lines, though pickLines may return fewer.
    int lineCount() { return uniform(20, 50); }

    // ---- saving documents -------------------------------------------------------------------

    // The save of an entry screen: number, header, lines and stock procedure in one transaction.
    // In the statements "{nomor}" stands for the document number and "{faktur}" for the
    // printed invoice number made from it.
    void save(Kind kind, NDokumen numbering, const QString& procedure, qint64 cardRows, const QString& header,
              const QString& insertLines, const QStringList& lines) {
        // Number, header, lines and procedure share one transaction, committed only after the
        // procedure returns. An exception before commit leaves the commit undone.
        TKvTransaction transaction(&m_db);
        const QString number = NewDocumentNumber(DokumenName(numbering), &m_db);
        if (number.isEmpty())
            throw EKvError(QStringLiteral("no numbering row for ") + DokumenName(numbering));
        const auto fill = [&](QString sql) {
            return sql.replace(QStringLiteral("{nomor}"), Quote(number))
                .replace(QStringLiteral("{faktur}"), Quote(QStringLiteral("FJ") + number.mid(2)));
        };
        m_db.Execute(fill(header));
        m_db.Execute(fill(insertLines + lines.join(QStringLiteral(", "))));
        // The stock procedure runs after the header and lines are inserted and gets only the
        // document number.
        m_db.CallProc(procedure, {Quote(number)});
        transaction.commit();
        ++m_count[kind];
        ++m_documents;
        // The card rows are counted here from the document's lines, not read from the server.
        // Transfers pass two per line.
        m_rows += cardRows;
        reportProgress();
    }

    void reportProgress() {
        // Prints at most once every five seconds of the run's clock.
        if (m_clock.elapsed() - m_lastReport < 5000)
            return;
        m_lastReport = m_clock.elapsed();
        const double seconds = double(m_lastReport) / 1000;
        std::printf("  %lld documents, %lld of %lld card rows, at %s, %.0f s\n", m_documents, m_rows,
                    m_opt.rowsTarget, qPrintable(m_day.toString(Qt::ISODate)), seconds);
        std::fflush(stdout);
    }

    // Every posting loop checks this, so the run can stop in the middle of a day or of the opening
    // stock.
    bool done() const { return m_rows >= m_opt.rowsTarget; }

    // Opening stock: one "Stok Awal" adjustment after another, best sellers first, until the
    // share of the card set aside for it is used.
    void postOpeningStock() {
        // Six percent of the rows still to make, at least 1. With a target of 2,000,000 and no
        // rows yet, that is 120,000 lines: 48,000 each for the shop floor and back store and
        // 24,000 for the branch, each capped at its list's size.
        const qint64 budget = std::max<qint64>(1, (m_opt.rowsTarget - m_rows) * 6 / 100);
        const std::array<double, SlotCount> share = {0.4, 0.4, 0.2};
        for (int s = 0; s < SlotCount; ++s) {
            const std::vector<int>& list = m_byPopularity[s];
            const size_t count = std::min(list.size(), size_t(double(budget) * share[size_t(s)]) + 1);
            // Fifty lines per adjustment document. Every goods is stocked at most once, taken from
            // the front of the popularity list.
            for (size_t at = 0; at < count && !done(); at += 50) {
                std::vector<Pick> picks;
                for (size_t i = at; i < std::min(count, at + 50); ++i) {
                    const Goods& g = m_goods[size_t(list[i])];
                    // The back store starts with 2 to 5 of the larger unit, or 24 to 72 base
                    // units. The other slots mostly get 6 to 24 base units, or 1 larger unit three
                    // times in ten.
                    if (s == Back)
                        picks.push_back(g.unit2 ? Pick{list[i], uniform(2, 5), true}
                                                : Pick{list[i], uniform(24, 72), false});
                    else
                        picks.push_back(chance(0.3) && g.unit2 ? Pick{list[i], 1, true}
                                                               : Pick{list[i], uniform(6, 24), false});
                }
                postAdjustment(Slot(s), 1, QStringLiteral("Stok awal"), picks, {});
            }
        }
    }

    // A stock count of one warehouse: mostly small differences, some goods found as recorded.
    void postStockCount(Slot s) {
        std::vector<qint64> counted;
        const std::vector<Pick> picks = pickLines(
            lineCount(), [&] { return anyGoods(s); },
            [&](int g) {
                // A goods with nothing on hand gets qty 0, so pickLines leaves it out and
                // `counted` gains no entry for it.
                const qint64 have = stock(g, s);
                if (have <= 0)
                    return Pick{g, 0, false};
                // One line in five matches the record. Otherwise the difference is 1 to 3, short
                // six times in ten. It is capped at the stock on hand, so the counted amount is
                // never below zero: with 2 on hand, −3 becomes −2.
                qint64 diff = chance(0.2) ? 0 : uniform(1, 3) * (chance(0.6) ? -1 : 1);
                diff = std::max(diff, -have);
                counted.push_back(have + diff);
                // A zero difference is still a line; qty 0 would read as "not this one".
                return Pick{g, diff == 0 ? kZeroLine : diff, false};
            });
        // Count lines carry the difference as their quantity, while `counted` holds the counted
        // amounts used for the document total.
        postAdjustment(s, 5, QStringLiteral("Stok opname"), picks, counted);
    }

    void postAdjustment(Slot s, int tipe, const QString& memo, const std::vector<Pick>& picks,
                        const std::vector<qint64>& counted) {
        // An empty pick list posts no document and takes no number.
        if (picks.empty())
            return;
        QStringList lines;
        Decimal total;
        for (size_t i = 0; i < picks.size(); ++i) {
            const Pick& p = picks[i];
            const Goods& g = m_goods[size_t(p.goods)];
            // A matched count is written with quantity 0 and leaves m_stock unchanged. The
            // sentinel is only needed because pickLines drops a Pick with qty 0.
            const qint64 qty = p.qty == kZeroLine ? 0 : p.qty;
            // The count is priced at the retail price of the line's unit.
            const Decimal price = p.big ? g.prices[0] * g.factor2 : g.prices[0];
            // For a count the total prices the counted amount; for the opening stock it prices the
            // quantity added.
            total += price * (counted.empty() ? qty : counted[i]);
            stock(p.goods, s) += p.qty == kZeroLine ? 0 : baseQty(p);
            // Adjustment lines name their warehouse per line. The header carries no warehouse.
            lines << QStringLiteral("({nomor}, %1, %2, %3, %4, %5, %6, %7, NULL)")
                         .arg(num(qint64(i + 1)), g.key, QString::number(m_warehouse[s]), g.name, num(qty),
                              QString::number(p.big ? g.unit2 : g.unit), num(price));
        }
        const QString header =
            QStringLiteral("INSERT INTO stoktaking (nostoktaking, tanggal, idtipe, memo, total, "
                           "idkaryawan, iduser, posting) VALUES ({nomor}, %1, %2, %3, %4, %5, 1, 1)")
                .arg(sqlDate(m_day), QString::number(tipe), Quote(memo), num(total),
                     QString::number(any(m_storemen)));
        // One card row per line.
        save(Adjustment, dokPenyesuaian, QStringLiteral("sp_kartu_stok_taking"), qint64(picks.size()), header,
             QStringLiteral(
                 "INSERT INTO stoktaking_detail (nostoktaking, nourut, kodebarang, idgudang, namabarang, "
                 "qty, idsatuan, harga, memo) VALUES "),
             lines);
    }

    // A purchase restocks what runs low, in the goods' larger unit where it has one.
    void postPurchase(Slot s) {
        // A goods is skipped while the warehouse still holds twice the larger of its factor and
        // 12. For a factor-40 goods that means 80 base units or more; for one without a further
        // unit, 24.
        const std::vector<Pick> picks = pickLines(
            lineCount(), [&] { return popular(s); },
            [&](int g) {
                const Goods& goods = m_goods[size_t(g)];
                if (stock(g, s) >= 2 * std::max(goods.factor2, 12))
                    return Pick{g, 0, false};
                // Larger-unit goods are bought by 2 to 6 of unit2, the rest in sixes from 12 to 48
                // base units.
                return goods.unit2 ? Pick{g, uniform(2, 6), true} : Pick{g, 6 * uniform(2, 8), false};
            });
        if (picks.empty())
            return;
        QStringList lines;
        Decimal subtotal;
        for (size_t i = 0; i < picks.size(); ++i) {
            const Pick& p = picks[i];
            const Goods& g = m_goods[size_t(p.goods)];
            // The purchase price is the cost per base unit, times the factor for a larger-unit
            // line. Three lines in ten get 2, 3 or 5 % off.
            const Decimal price = p.big ? g.cost * g.factor2 : g.cost;
            const int percent = chance(0.3) ? std::array{2, 3, 5}[size_t(uniform(0, 2))] : 0;
            const Decimal discount = price * percent / 100;
            subtotal += (price - discount) * p.qty;
            stock(p.goods, s) += baseQty(p);
            lines << QStringLiteral("({nomor}, %1, %2, %3, %4, %5, %6, %7, %8, 0, '0', 0, %9, NULL, %9)")
                         .arg(num(qint64(i + 1)), g.key, g.name, num(p.qty),
                              QString::number(p.big ? g.unit2 : g.unit), num(price), num(qint64(percent)),
                              num(discount), num(g.prices[0]));
        }
        // Seven purchases in ten are on credit. The drawn term sets idtermin and the due date, for
        // example 30 days after the document's day; cash uses term 1 and that same day.
        const bool credit = chance(0.7);
        const auto& term = any(m_creditTerms);
        const bool taxed = chance(0.5);
        // Tax is 11 % of the subtotal after line discounts, on half the purchases.
        const Decimal tax = taxed ? subtotal * 11 / 100 : Decimal();
        const int supplier = any(m_suppliers);
        // Counts across all suppliers. For supplier 7 and the 12th purchase the invoice reads
        // "INV/7/000012".
        const QString invoice =
            QStringLiteral("INV/%1/%2").arg(supplier).arg(++m_supplierInvoices, 6, 10, QLatin1Char('0'));
        const QString header =
            QStringLiteral(
                "INSERT INTO beli (nofaktur, nonota, tanggal, idsupplier, idkaryawan, idgudang, idtermin, "
                "jatuhtempo, subtotal, diskpersen, disknominal, disknilai, diskabc, diskabcnominal, "
                "pajakpersen, pajaknominal, memo, iduser, posting) "
                "VALUES ({nomor}, %1, %2, %3, %4, %5, %6, %7, %8, 0, 0, 0, '0', 0, %9, %10, NULL, 1, 1)")
                .arg(Quote(invoice), sqlDate(m_day), QString::number(supplier),
                     QString::number(any(m_storemen)), QString::number(m_warehouse[s]),
                     QString::number(credit ? term.first : 1),
                     sqlDate(m_day.addDays(credit ? term.second : 0)), num(subtotal),
                     taxed ? QStringLiteral("11") : QStringLiteral("0"))
                .arg(num(tax));
        // One card row per line.
        save(Purchase, dokBeli, QStringLiteral("sp_kartu_stok_beli"), qint64(picks.size()), header,
             QStringLiteral(
                 "INSERT INTO belidetail (nofaktur, nourut, kodebarang, namabarang, qty, idsatuan, "
                 "hargabeli, diskpersen, disknominal, disknilai, diskabc, diskabcnominal, hargajual, memo, "
                 "hargajual_lama) VALUES "),
             lines);
    }

    // The back store refills the shop floor or the branch with what runs low there.
    void postTransfer(Slot to) {
        // Draws by the destination's popularity. A goods is skipped when the back store has none,
        // or when the destination already holds at least the larger of its factor and 12 base
        // units.
        const std::vector<Pick> picks = pickLines(
            lineCount(), [&] { return popular(to); },
            [&](int g) {
                const Goods& goods = m_goods[size_t(g)];
                const qint64 source = stock(g, Back);
                if (source <= 0 || stock(g, to) >= std::max(goods.factor2, 12))
                    return Pick{g, 0, false};
                // Whole larger units go when the back store holds at least one: 1 to 3, but no
                // more than it has. Otherwise 6 to 24 base units go, also capped at the back
                // store's stock.
                if (goods.unit2 && source >= goods.factor2)
                    return Pick{g, std::min<qint64>(uniform(1, 3), source / goods.factor2), true};
                return Pick{g, std::min<qint64>(uniform(6, 24), source), false};
            });
        if (picks.empty())
            return;
        QStringList lines;
        for (const Pick& p : picks) {
            const Goods& g = m_goods[size_t(p.goods)];
            // Base units move out of the back store and into the destination, so the two slots'
            // total stays the same.
            stock(p.goods, Back) -= baseQty(p);
            stock(p.goods, to) += baseQty(p);
            lines << QStringLiteral("({nomor}, %1, %2, %3)")
                         .arg(g.key, num(p.qty), QString::number(p.big ? g.unit2 : g.unit));
        }
        const QString header = QStringLiteral("INSERT INTO mutasistok (nomutasistok, tanggal, idgudang_asal, "
                                              "idgudang_tujuan, memo, idkaryawan, iduser, posting) "
                                              "VALUES ({nomor}, %1, %2, %3, NULL, %4, 1, 1)")
                                   .arg(sqlDate(m_day), QString::number(m_warehouse[Back]),
                                        QString::number(m_warehouse[to]), QString::number(any(m_storemen)));
        // Two card rows per line: one out of the back store, one into the destination.
        save(
            Transfer, dokMutasi, QStringLiteral("sp_kartu_stok_mutasi"), 2 * qint64(picks.size()), header,
            QStringLiteral("INSERT INTO mutasistok_detail (nomutasistok, kodebarang, qty, idsatuan) VALUES "),
            lines);
    }

    // A sale takes only what the warehouse holds, as the entry screens check the stock.
    std::vector<Pick> salePicks(Slot s, bool reseller, bool byTheBox) {
        // Every quantity is capped at what the warehouse holds. A goods with none gets 0 and is
        // dropped by pickLines.
        return pickLines(
            lineCount(), [&] { return popular(s); },
            [&](int g) {
                const Goods& goods = m_goods[size_t(g)];
                const qint64 have = stock(g, s);
                // Resellers take 1 to 3 larger units, and box buyers one, when at least a whole
                // unit is on hand. Otherwise they fall back to base units.
                if ((reseller || byTheBox) && goods.unit2 && have >= goods.factor2)
                    return Pick{g, std::min<qint64>(reseller ? uniform(1, 3) : 1, have / goods.factor2),
                                true};
                // Half the lines take 1, a quarter take 2, and the rest 3 to 6; resellers take
                // double. All are capped at the stock on hand.
                const int want = chance(0.5) ? 1 : chance(0.5) ? 2 : uniform(3, 6);
                return Pick{g, std::min<qint64>(reseller ? want * 2 : want, have), false};
            });
    }

    void postPosSale(const QTime& time) {
        // Always sold from the shop floor. Four sales in a hundred buy by the larger unit where
        // one is in stock.
        const std::vector<Pick> picks = salePicks(Shop, false, chance(0.04));
        if (picks.empty())
            return;
        QStringList lines;
        Decimal subtotal;
        for (size_t i = 0; i < picks.size(); ++i) {
            const Pick& p = picks[i];
            const Goods& g = m_goods[size_t(p.goods)];
            // POS lines use the tier-1 retail price per base unit, times the factor for a
            // larger-unit line. One line in twenty gets 10 % off.
            const Decimal price = p.big ? g.prices[0] * g.factor2 : g.prices[0];
            const int percent = chance(0.05) ? 10 : 0;
            const Decimal discount = price * percent / 100;
            subtotal += (price - discount) * p.qty;
            stock(p.goods, Shop) -= baseQty(p);
            lines << QStringLiteral("({nomor}, %1, %2, %3, %4, %5, %6, %7, %8, 0, '0+0+0', 0, NULL)")
                         .arg(num(qint64(i + 1)), g.key, g.name, num(p.qty),
                              QString::number(p.big ? g.unit2 : g.unit), num(price), num(qint64(percent)),
                              num(discount));
        }
        // The payment dialog rounds the amount due to hundreds; customers pay in notes.
        const Decimal rounding = subtotal.round(-2) - subtotal;
        // The amount due is the whole part of subtotal plus rounding. For example, 23,430 rounds
        // to 23,400, so the rounding is −30 and 23,400 is due.
        const qint64 due = (subtotal + rounding).units() / Decimal::Scale;
        const std::array<qint64, 4> notes = {1, 5000, 10000, 50000};
        const qint64 note = notes[size_t(uniform(0, 3))];
        // The paid amount is rounded up to a whole note. With 23,400 due and a 5,000 note this
        // gives 25,000; a note of 1 pays the exact amount.
        const qint64 paid = (due + note - 1) / note * note;
        const auto& cashier = any(m_cashiers);
        // POS headers carry the time of day from postDocuments' sorted draw, so sales within a day
        // are in time order.
        const QDateTime when(m_day, time);
        const QString header =
            QStringLiteral(
                "INSERT INTO jual (nonota, tanggal, idkaryawan, idpelanggan, idtermin, jatuhtempo, subtotal, "
                "diskpersen, disknominal, disknilai, diskabc, diskabcnominal, pajakpersen, pajaknominal, "
                "pembulatan, iduser, idgudang, posting, bayar) "
                "VALUES ({nomor}, %1, %2, 1, 1, %3, %4, 0, 0, 0, '0+0+0', 0, 0, 0, %5, %6, %7, 1, %8)")
                .arg(QuotedDateTime(when), QString::number(cashier.second), sqlDate(m_day), num(subtotal),
                     num(rounding), QString::number(cashier.first), QString::number(m_warehouse[Shop]),
                     num(paid));
        // One card row per line.
        save(PosSale, dokPenjualanPOS, QStringLiteral("sp_kartu_stok_jual"), qint64(picks.size()), header,
             kInsertSaleLines, lines);
    }

    // An invoice to a registered customer at the customer's price tier; resellers (tier 3)
    // buy by the larger unit.
    void postInvoiceSale(Slot s) {
        // Customers of any tier can be drawn; only tier 3 buys as a reseller.
        const auto& [customer, tier] = any(m_customers);
        const bool reseller = tier == 3;
        const std::vector<Pick> picks = salePicks(s, reseller, chance(0.1));
        if (picks.empty())
            return;
        QStringList lines;
        Decimal subtotal;
        for (size_t i = 0; i < picks.size(); ++i) {
            const Pick& p = picks[i];
            const Goods& g = m_goods[size_t(p.goods)];
            // The tier is clamped to 1..3 and turned into an index into prices.
            const size_t t = size_t(std::clamp(tier, 1, 3) - 1);
            Decimal price;
            // At tier 3 a base-unit line divides the per-unit2 price by the factor and rounds to
            // whole units. For example, 95,000 for 24 gives 3,958.
            if (t == 2)
                price = g.unit2 ? (p.big ? g.prices[2] : (g.prices[2] / g.factor2).round(0)) : g.prices[2];
            else
                price = p.big ? g.prices[t] * g.factor2 : g.prices[t];
            const int percent = chance(0.1) ? 5 : 0;
            const Decimal discount = price * percent / 100;
            subtotal += (price - discount) * p.qty;
            stock(p.goods, s) -= baseQty(p);
            lines << QStringLiteral("({nomor}, %1, %2, %3, %4, %5, %6, %7, %8, 0, '0', 0, NULL)")
                         .arg(num(qint64(i + 1)), g.key, g.name, num(p.qty),
                              QString::number(p.big ? g.unit2 : g.unit), num(price), num(qint64(percent)),
                              num(discount));
        }
        // One invoice in ten takes 2 % off the whole subtotal. The 11 % tax, on 15 % of invoices,
        // is charged on the subtotal after that discount.
        const int percent = chance(0.1) ? 2 : 0;
        const Decimal discount = subtotal * percent / 100;
        const bool taxed = chance(0.15);
        const Decimal tax = taxed ? (subtotal - discount) * 11 / 100 : Decimal();
        const bool credit = chance(0.5);
        const auto& term = any(m_creditTerms);
        const QString header =
            QStringLiteral(
                "INSERT INTO jual (nonota, nofaktur, tanggal, idkaryawan, idpelanggan, idtermin, jatuhtempo, "
                "subtotal, diskpersen, disknominal, disknilai, pajakpersen, pajaknominal, diskabc, "
                "diskabcnominal, memo, iduser, idgudang, posting) "
                "VALUES ({nomor}, {faktur}, %1, %2, %3, %4, %5, %6, %7, %8, 0, %9, %10, '0', 0, NULL, 1, "
                "%11, 1)")
                .arg(sqlDate(m_day), QString::number(any(m_salespeople)), QString::number(customer),
                     QString::number(credit ? term.first : 1),
                     sqlDate(m_day.addDays(credit ? term.second : 0)), num(subtotal), num(qint64(percent)),
                     num(discount), taxed ? QStringLiteral("11") : QStringLiteral("0"))
                .arg(num(tax), QString::number(m_warehouse[s]));
        // Invoices use the dokJual numbering, so POS sales and invoices run on separate numbers
        // through the same stock procedure.
        save(InvoiceSale, dokJual, QStringLiteral("sp_kartu_stok_jual"), qint64(picks.size()), header,
             kInsertSaleLines, lines);
    }

    // Shared by POS sales and invoices. Both build their line tuples in this column order.
    inline static const QString kInsertSaleLines = QStringLiteral(
        "INSERT INTO jualdetail (nonota, nourut, kodebarang, namabarang, qty, idsatuan, hargajual, "
        "diskpersen, disknominal, disknilai, diskabc, diskabcnominal, memo) VALUES ");

    // ---- the shop's days ----------------------------------------------------------------

    void postDocuments() {
        // A day brings about 1,200 card rows, fewer while the shelves are still filling; the
        // history is laid out to end before today, and what would pass today is dated today.
        const qint64 perDay = 1100;
        // The days are sized for 94 % of the rows still to make, since the opening stock takes the
        // other 6 %. For 2,000,000 rows and none yet this gives 1,709 days before today.
        const qint64 days = std::max<qint64>(1, (m_opt.rowsTarget - m_rows) * 94 / 100 / perDay);
        // The opening stock is dated on this first day, before any trading day.
        m_start = m_day = m_today.addDays(-days);
        postOpeningStock();
        for (int dayNo = 1; !done(); ++dayNo) {
            // Days never pass today. Once the history reaches today, everything left is dated
            // today.
            m_day = std::min(m_day.addDays(1), m_today);
            // Every fourteenth day begins with a count in each of the three warehouses.
            if (dayNo % 14 == 0)
                for (int s = 0; s < SlotCount && !done(); ++s)
                    postStockCount(Slot(s));
            // 3 to 5 purchases a day, eight in ten into the back store and the rest into the
            // branch. Purchases and transfers come before the sales, so the sales can draw on that
            // day's stock.
            for (int n = uniform(3, 5); n > 0 && !done(); --n)
                postPurchase(chance(0.8) ? Back : Branch);
            for (int n = uniform(2, 4); n > 0 && !done(); --n)
                postTransfer(chance(0.75) ? Shop : Branch);
            // The counter is open from 08:00 to 21:00; invoices come in between.
            std::vector<int> times(size_t(uniform(18, 30)));
            for (int& t : times)
                t = uniform(8 * 3600, 21 * 3600 - 1);
            std::sort(times.begin(), times.end());
            std::vector<bool> invoiceAfter(times.size(), false);
            for (int n = uniform(2, 4); n > 0; --n)
                invoiceAfter[size_t(uniform(0, int(times.size()) - 1))] = true;
            for (size_t i = 0; i < times.size() && !done(); ++i) {
                postPosSale(QTime(0, 0).addSecs(times[i]));
                // An invoice follows the marked POS sale, seven in ten from the shop floor and the
                // rest from the branch.
                if (invoiceAfter[i] && !done())
                    postInvoiceSale(chance(0.7) ? Shop : Branch);
            }
        }
    }

    // Marks an adjustment line whose count matched: a line with quantity 0.
    static constexpr qint64 kZeroLine = std::numeric_limits<qint64>::min();

    TKvDB& m_db;
    Options m_opt;
    // The only source of randomness in the run. Every choice draws from it in call order, so
    // changing the order of draws changes the whole shop.
    std::mt19937_64 m_rng;
    QElapsedTimer m_clock;
    qint64 m_lastReport = 0;

    std::array<int, SlotCount> m_warehouse{};
    std::vector<Goods> m_goods;
    // Kept in step with every document posted, in base units. Purchases, transfers and sales read
    // it to decide quantities, so it must match what the stock procedures record.
    std::vector<std::array<qint64, SlotCount>> m_stock; // base units per goods and warehouse
    // Goods indexes per slot in the shared shuffled order. The front entries are the best sellers
    // that popular() favours.
    std::array<std::vector<int>, SlotCount> m_byPopularity;
    std::vector<std::pair<int, int>> m_customers; // id, price tier
    std::vector<int> m_suppliers;
    std::vector<std::pair<int, int>> m_cashiers; // iduser, idkaryawan
    std::vector<int> m_salespeople;
    std::vector<int> m_storemen;
    std::vector<std::pair<int, int>> m_creditTerms; // idtermin, days
    int m_supplierInvoices = 0;

    // m_day is the date of the document being posted, m_start the first day of the history, and
    // m_today the server's date, which caps m_day.
    QDate m_today, m_start, m_day;
    // m_rows counts card rows from each document's lines. m_rowsAtStart keeps the sample data's
    // count so the rate can leave it out.
    qint64 m_rows = 0, m_rowsAtStart = 0, m_documents = 0;
    std::array<qint64, KindCount> m_count{};
};

// A missing option leaves `value` at its default and succeeds. Otherwise the text must be a whole
// number from 1 to max, or an error is printed and false is returned.
bool parsePositive(const QCommandLineParser& parser, const QString& name, qint64 max, qint64& value) {
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    const qint64 v = parser.value(name).toLongLong(&ok);
    // A failed conversion leaves ok false, so text that is not a number gets the same message as
    // an out-of-range one.
    if (!ok || v < 1 || v > max) {
        std::fprintf(stderr, "lumbara-generate-shop: --%s must be a number from 1 to %lld\n",
                     qPrintable(name), max);
        return false;
    }
    value = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Builds a large shop for the benchmarks. The server is "
                                                    "named by LUMBARA_TEST_HOST, LUMBARA_TEST_PORT, "
                                                    "LUMBARA_TEST_USER and LUMBARA_TEST_PASSWORD."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("database"), QStringLiteral("Database to create (bench_shop)."),
                      QStringLiteral("name")});
    parser.addOption({QStringLiteral("rows-target"), QStringLiteral("Stock card rows to reach (2000000)."),
                      QStringLiteral("rows")});
    parser.addOption(
        {QStringLiteral("goods"), QStringLiteral("Goods to add (50000)."), QStringLiteral("count")});
    parser.addOption(
        {QStringLiteral("customers"), QStringLiteral("Customers to add (5000)."), QStringLiteral("count")});
    parser.process(app);

    // The database name comes only from --database; a name that trims to nothing is refused below.
    Options opt;
    if (parser.isSet(QStringLiteral("database")))
        opt.database = parser.value(QStringLiteral("database"));
    // Read as qint64 so parsePositive can check the range before narrowing. The limits chosen keep
    // both values within int.
    qint64 goods = opt.goods, customers = opt.customers;
    // Goods keys are a prefix and seven digits.
    if (!parsePositive(parser, QStringLiteral("rows-target"), 1000000000, opt.rowsTarget) ||
        !parsePositive(parser, QStringLiteral("goods"), 5000000, goods) ||
        !parsePositive(parser, QStringLiteral("customers"), 1000000, customers) ||
        opt.database.trimmed().isEmpty())
        return 2;
    opt.goods = int(goods);
    opt.customers = int(customers);

    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString host = env.value(QStringLiteral("LUMBARA_TEST_HOST"));
    // A missing or unreadable port converts to 0 and is refused along with a missing host.
    const int port = env.value(QStringLiteral("LUMBARA_TEST_PORT")).toInt();
    if (host.isEmpty() || port == 0) {
        std::fprintf(stderr,
                     "lumbara-generate-shop: no database server. Set LUMBARA_TEST_HOST, LUMBARA_TEST_PORT, "
                     "LUMBARA_TEST_USER and LUMBARA_TEST_PASSWORD (scripts/bench.sh does).\n");
        return 1;
    }
    try {
        TKvDB db;
        db.Reconnect(host, port, env.value(QStringLiteral("LUMBARA_TEST_USER")),
                     env.value(QStringLiteral("LUMBARA_TEST_PASSWORD")), QString());
        // The generator holds a reference to db, which lives for the whole try block.
        ShopGenerator(db, opt).run();
    } catch (const EDatabaseError& e) {
        std::fprintf(stderr, "lumbara-generate-shop: %s\n  in: %s\n", qPrintable(e.message()),
                     qPrintable(e.sql().left(300)));
        return 1;
    } catch (const EKvError& e) {
        std::fprintf(stderr, "lumbara-generate-shop: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
