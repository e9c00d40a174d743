// A busy shop for a set time, then a check that everything it did adds up.
//
//   lumbara-soak [--database bench_shop] [--seconds 600] [--tills 8] [--office 2] [--run 1]
//                [--kill-every S [--kills N] --server-data DIR [--server-start "COMMAND"]]
//                [--servers host:port,host:port,...]
//
// Each till and each back-office workstation is a connection and a thread of its own, working
// through the real document objects: the tills ring up sales (scans, units, line and sale
// discounts, parked sales) and pay them; the back office enters invoices, purchases, transfers,
// stock adjustments, sales and purchase returns, exchanges with customers and suppliers,
// supplier payments and customer receipts, and acts on the registers at random (posting,
// un-posting, deleting, changing), both workstations on the same few recent documents.
// Afterwards it checks what a shop relies on and prints every violation; the exit status is 1
// when there is any.
//
// --kill-every S kills the database server (SIGKILL, taken from DIR/mariadbd.pid) about every S
// seconds while saves are under way (at most N times with --kills), and starts it again with
// --server-start (default: scripts/dbserver.sh start with LUMBARA_DATA=DIR and LUMBARA_PORT
// set). Every workstation then reconnects and goes on; a till keeps the sale it had open and
// finds out whether a sale whose commit it never heard of was stored before it pays again.
//
// --servers runs it on a cluster: the workstations spread over the nodes, each listing them all
// so that it goes on with the next when its node dies; with --kill-every, DIR is one node's data
// folder and the command brings that node back (scripts/galera.sh start-node N).
//
// The server comes from LUMBARA_TEST_HOST/_PORT/_USER/_PASSWORD, the shop from --database or
// LUMBARA_BENCH_DATABASE (made by lumbara-generate-shop). Documents made here stay in the shop.
//
// The soak adds a table soak_kartu_hapus and a trigger on kartu_stok that records every card row
// removed while it runs, so that the check can tell a running-number gap left by an un-posting
// from a lost row; both are removed again at the end.

#include "BarangRecord.h"
#include "BeliDocument.h"
#include "Decimal.h"
#include "JualDocument.h"
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvDocument.h"
#include "KvDocumentSupport.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "MutasiDocument.h"
#include "PaymentDocument.h"
#include "PaymentSQL.h"
#include "PendingStore.h"
#include "PenyesuaianDocument.h"
#include "PosSale.h"
#include "ReturDocument.h"
#include "TukarDocument.h"
#include "TypeUnit.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace {

// ---- options and the shop ----------------------------------------------------------------------

struct Options {
    // Name of the shop's database. main fills it from --database, which defaults to
    // LUMBARA_BENCH_DATABASE and then to bench_shop, and run copies it into shop.database for
    // every connection.
    QString database;
    int seconds = 600;
    int tills = 8;
    int office = 2;
    unsigned run = 1; // which random run: the same number repeats the same choices
    // Seconds between kills. 0 means no killer thread is started. Otherwise killer waits a random
    // time between half and one and a half times this. For example, 20 gives a wait of 10 to 30
    // seconds before each kill.
    int killEvery = 0;
    int maxKills = 0; // 0: as often as the time allows
    // Folder that holds mariadbd.pid, from which serverPid reads the process to kill. startServer
    // also passes it to the start command as LUMBARA_DATA. main refuses --kill-every without it.
    QString serverData;
    QString serverStart;
    QStringList servers; // the nodes of a cluster, "host:port"; workstation i starts on node i mod n
    // Upper limit on the goods readShop loads into shop.goods. It takes the ones with the most
    // stock in warehouse 1 first.
    int hotGoods = 300;
};

// A customer as readShop reads it. Only customers on price tier 1 are read, so idharga is always 1
// here.
struct Customer {
    int id = 0;
    QString nama, alamat;
    int idharga = 1;
};

// What the workstations pick from, read once before they start.
struct Shop {
    // Connection settings from the LUMBARA_TEST_* environment, and the database from the options.
    // connect uses them for every workstation and for the check.
    QString host, user, password, database;
    int port = 0;
    QStringList goods; // busy goods kept in warehouse 1 with stock, by key
    // Both maps are keyed by kodebarang. Tills scan by the barcode, and lookups and document lines
    // use kode, so each busy goods has both filled.
    QHash<QString, QString> barcode, kode;
    // The first user and employee by id, entered on every document and till sale the soak makes.
    int iduser = 0, idkaryawan = 0;
    QString karyawan;
    int idsupplier = 0;
    QString supplier;
    QList<Customer> customers;
    int creditTermin = 0; // 0: none
    QString creditTerminName;
    // Copied from the first termin whose id is not 1. They stay 0 when there is none, and then no
    // document is made on credit.
    int creditHari = 0, creditBulan = 0, creditTahun = 0;
    int idtipe = 0;
    QString tipe;
    // The two warehouses with the lowest ids. readShop refuses a shop without a second one, so
    // gudang2 is never 0 once the workstations run.
    int gudang1 = 1, gudang2 = 0;
    QString namaGudang1, namaGudang2;
};
// Written only by run and readShop before any thread starts, then only read, so the threads share
// it without a lock.
Shop shop;
Options opt;

// Set once the workstation threads are joined, or by killer when the server does not come back.
// Only killer and the progress thread look at it; tills and the back office stop at the deadline
// instead.
std::atomic<bool> stopping{false};
// Raised just before every save or register action and lowered on each exit path, success or
// catch. killer waits until it is above zero so that the kill lands during a save.
std::atomic<int> savesInFlight{0};
// Kills done so far. killer compares it with opt.maxKills, and the progress line and the summary
// print it.
std::atomic<long> kills{0};

// Uses the steady clock, so a change to the wall clock cannot move the deadlines computed from it.
qint64 nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Callers treat an outage as "wait for the server and find out what happened". Any other database
// error counts as a lock conflict or a refusal.
bool isOutage(const EDatabaseError& e) {
    // Lost, or not reachable at all while the server is down.
    return IsConnectionLost(e.errorCode()) || e.errorCode() == 2002 || e.errorCode() == 2003 ||
           e.errorCode() == 2005 || e.errorCode() == 0;
}

// pay treats an EKvError whose message starts with this text as an outage, not a refusal. The till
// then waits and searches for the sale instead of dropping it.
bool isOutageText(const QString& message) {
    return message.startsWith(QLatin1String("Koneksi ke server terputus"));
}

// ---- figures ---------------------------------------------------------------------------------------

struct Figures {
    // done also counts saves found stored after an outage, which are counted in unknown as well.
    // refused, conflicts and outages count failed attempts, so one document can add to several
    // counters.
    std::atomic<long> done{0}, refused{0}, conflicts{0}, outages{0}, unknown{0};
    std::mutex mutex;
    // One duration in microseconds for each save that answered normally. A save found stored after
    // an outage adds no duration. printFigures takes its percentiles from these.
    std::vector<qint64> micros;
    QMap<QString, int> reasons;

    // Folds refusals that differ only in amounts or document numbers into one reason. For example,
    // "Stok 12,5 kurang untuk AB0001234" becomes "Stok # kurang untuk #": the 2–3 capitals plus 7
    // digits and the number run are each replaced.
    void refuse(const QString& why) {
        ++refused;
        // Counted per reason, not per document or amount.
        static const QRegularExpression numbers(QStringLiteral("\\b[A-Z]{2,3}[0-9]{7}\\b|[0-9][0-9.,]*"));
        QString reason = why;
        reason.replace(numbers, QStringLiteral("#"));
        const std::lock_guard<std::mutex> lock(mutex);
        // Keyed by at most 100 characters of the reason, so long messages that differ only later
        // share one count.
        ++reasons[reason.left(100)];
    }
    // Locked because several threads record into the same Figures. Every till writes to the POS
    // kind's figures.
    void time(qint64 us) {
        const std::lock_guard<std::mutex> lock(mutex);
        micros.push_back(us);
    }
};

// Takes the vector by value, so sorting leaves the caller's data alone. The index is p·n cut down
// to the last element. For n = 10, p = 0.5 picks index 5 (the sixth smallest), and p = 0.99 gives
// 9.9, which becomes 9, the largest. An empty vector gives 0.
qint64 percentile(std::vector<qint64> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// ---- what the soak did, for the check afterwards -------------------------------------------------

struct Ledger {
    std::mutex mutex;
    // Tokens are "soak:office:seq" for the back office and the numeric payment amount for tills.
    // Check::tokens compares this map with the token columns in the database.
    QHash<QString, QString> saved;               // token -> number the workstation was told
    // Filled when a save is cut off by an outage and cleared by tell once the document is stored
    // or found. What remains at the end is printed as saves never stored.
    QSet<QString> unknown;                       // tokens whose save may or may not have been stored
    // Filled only after a delete succeeded, or after an outage once the document is seen to be
    // gone. numbers and tokens excuse these numbers from "missing".
    QSet<QString> deleted;                       // numbers the registers deleted
    std::vector<std::pair<int, QString>> recent; // (kind, number) the registers act on

    // Removing the token from unknown means a save that was cut off but later stored or found is
    // no longer counted as lost.
    void tell(const QString& token, const QString& number) {
        const std::lock_guard<std::mutex> lock(mutex);
        saved.insert(token, number);
        unknown.remove(token);
    }
    // A sliding window of the last 40 documents of all kinds, from which registerAction takes its
    // targets. Tills add only about one sale in fifty.
    void remember(int kind, const QString& number) {
        const std::lock_guard<std::mutex> lock(mutex);
        recent.emplace_back(kind, number);
        if (recent.size() > 40)
            recent.erase(recent.begin());
    }

    // The latest documents of each kind: what returns, exchanges and payments name.
    std::map<int, std::deque<QString>> latest;
    void made(int kind, const QString& number) {
        const std::lock_guard<std::mutex> lock(mutex);
        std::deque<QString>& list = latest[kind];
        list.push_back(number);
        if (list.size() > 60)
            list.pop_front();
    }
    // One of the latest of the kinds, or empty.
    QString anyMade(const std::vector<int>& kinds, std::mt19937& random) {
        const std::lock_guard<std::mutex> lock(mutex);
        QStringList all;
        for (int k : kinds)
            for (const QString& n : latest[k])
                all << n;
        if (all.isEmpty())
            return {};
        return all[std::uniform_int_distribution<int>(0, int(all.size()) - 1)(random)];
    }
};
Ledger ledger;

// ---- connections -------------------------------------------------------------------------------

// On a cluster (--servers) workstation i lists the nodes from node i mod n on, so that the
// workstations spread over the nodes and each fails over to the next when its node dies; the
// check's connection (index -1) reads what every node committed.
std::unique_ptr<TKvDB> connect(int index = 0) {
    auto db = std::make_unique<TKvDB>();
    QString host = shop.host;
    if (!opt.servers.isEmpty()) {
        const int n = int(opt.servers.size()), first = index < 0 ? 0 : index % n;
        QStringList rotated;
        for (int i = 0; i < n; ++i)
            rotated << opt.servers[(first + i) % n];
        host = rotated.join(QLatin1Char(','));
    }
    db->Reconnect(host, shop.port, shop.user, shop.password, shop.database);
    if (!opt.servers.isEmpty() && index < 0)
        db->Execute(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    return db;
}

// Waits until the server answers on db again (the next statement reopens a lost connection).
void waitForServer(TKvDB* db) {
    // Retries until the probe succeeds. It never gives up while the server stays down. Any error
    // that is not an outage is thrown to the caller.
    while (true) {
        try {
            db->OpenScalar(QStringLiteral("SELECT 1"), ftInteger);
            return;
        } catch (const EDatabaseError& e) {
            if (!isOutage(e))
                throw;
            // Marking a connection that still reports as connected as lost makes the next probe
            // reopen it instead of failing on the dead socket again.
            if (db->Connected())
                db->markLost();
        }
        // Pauses between probes, so a server that is still starting is not flooded.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

QString soakFilter(const QString& column, const QString& prefix, int baseline) {
    // Selects only the numbers made during this run: those with the kind's prefix whose numeric
    // part is above the baseline read at the start. SUBSTRING is 1-based, hence prefix length + 1.
    // For prefix "AB" and baseline 1200, "AB0001201" passes and "AB0001200" does not.
    return QStringLiteral("(%1 LIKE %2 AND CAST(SUBSTRING(%1, %3) AS UNSIGNED) > %4)")
        .arg(column, Quote(prefix + QLatin1Char('%')))
        .arg(prefix.size() + 1)
        .arg(baseline);
}

// Base units of a line as the stock procedures count them.
QString baseQty(const QString& d) {
    // Multiplies by the unit's conversion factor jumlahkonv·jumlahasli when the line's unit is not
    // the goods' base unit and the product is positive; otherwise by 1. For example, 2 boxes with
    // a conversion of 12 × 1 give 24. <=> makes two NULL units count as equal, which gives factor
    // 1.
    return QStringLiteral("CAST(%1.qty * COALESCE((SELECT IF(s.jumlahkonv * s.jumlahasli > 0,"
                          " s.jumlahkonv * s.jumlahasli, NULL) FROM barang g JOIN barang_satuan s"
                          " ON s.kodebarang = g.kodebarang AND s.idsatuan_konv = %1.idsatuan"
                          " WHERE g.kodebarang = %1.kodebarang AND NOT (g.idsatuan <=> %1.idsatuan)), 1)"
                          " AS DECIMAL(19,4))")
        .arg(d);
}

// ---- the kinds of documents --------------------------------------------------------------------

struct Office;

// How long the last save of this thread took, from the save button to the commit (entry not counted).
thread_local qint64 lastSaveMicros = 0;

// Times only the Save call, not the entry before it. If Save throws, lastSaveMicros keeps the
// value of the thread's previous save.
template <class D> QString timedSave(D& doc) {
    QElapsedTimer clock;
    clock.start();
    const QString number = doc.Save();
    lastSaveMicros = clock.nsecsElapsed() / 1000;
    return number;
}

// One kind of document the soak makes and checks: adding a kind is one entry in kinds().
struct Kind {
    // Shown in the figures table and in violation messages.
    QString name;
    QString numbering; // tempnomor.tabel
    TKvPostingDef def; // the register's actions; also table and key
    QString lineTable, lineKey;
    // The back office picks a kind with probability weight / sum of weights. A weight of 0 is
    // never picked, because subtracting 0 in the roulette never takes r below zero.
    int weight = 0; // how often the back office makes one (0: only the tills)
    // Enters and saves a new document with the token stored on it, and returns the number the save
    // reported. It is empty for the POS kind, which only the tills make.
    std::function<QString(Office&, const QString& token)> create;
    // Run by registerAction's delete inside DeleteDocumentGuarded to remove the document's rows.
    std::function<void(TKvDB*, const QString&)> deleteStatements;
    // What the register runs inside a posting besides the flag and the stock procedure.
    std::function<void(TKvDB*, const QString&)> postExtra;
    // Changes a stored, unposted document. It is empty for POS, and registerAction then skips a
    // chosen Ubah.
    std::function<void(Office&, const QString&)> edit;
    // (number, kodebarang, idgudang, net base quantity, rows) the card must hold for the kind's
    // posted documents passing the filter (%1, on the header's key).
    QString expectedCard;
    // POS sales keep it in bayar, the amount paid. Check::tokens casts that column to whole-number
    // text for them.
    QString tokenColumn; // where a workstation's token is stored on the header

    // filled at the start
    QString prefix;
    int baseline = 0;
    // Counts and save times for this kind. Shared by all threads that make it, hence the atomics
    // and the mutex inside Figures.
    Figures figures;
};

// The kinds in the order buildKinds makes them.
enum KindId {
    // The order must match buildKinds. The same ints are stored in ledger.recent and ledger.latest
    // to find the Kind again.
    KPos,
    KJual,
    KBeli,
    KMutasi,
    KPenyesuaian,
    KReturJual,
    KReturBeli,
    KTukarPelanggan,
    KTukarSupplier,
    KBayarHutang,
    KTerimaPiutang,
    KindCount
};

// Filled once by buildKinds on the main thread before any workstation starts, and only read
// afterwards.
std::vector<std::unique_ptr<Kind>>& kinds() {
    static std::vector<std::unique_ptr<Kind>> list;
    return list;
}

struct Office {
    int index = 0;
    // Owned by run's connections vector. It must outlive the Office, which is why run clears
    // offices before connections.
    TKvDB* db = nullptr;
    // Seeded from opt.run·2000 + index, so the same --run repeats each workstation's choices.
    std::mt19937 random;

    // n must be at least 1. The result is uniform from 0 to n−1.
    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); }
    bool chance(int percent) { return pick(100) < percent; }
    // Draws until n distinct goods are found. The largest n asked for is 8 and readShop requires
    // at least 20 goods, so the loop ends.
    QStringList someGoods(int n) {
        QStringList list;
        while (list.size() < n) {
            const QString g = shop.goods[pick(int(shop.goods.size()))];
            if (!list.contains(g))
                list << g;
        }
        return list;
    }
};

TKvPostingDef jualDef() {
    // Both the POS kind and the invoice kind use this, since both live in jual with card kind 1.
    // Un-posting is refused while a flag, return, exchange or receipt still names the sale.
    TKvPostingDef def;
    def.table = QStringLiteral("jual");
    def.keyField = QStringLiteral("nonota");
    def.postingField = QStringLiteral("posting");
    def.cardKinds = {1};
    def.postProcedure = QStringLiteral("sp_kartu_stok_jual");
    // as the sales register has it
    def.unpostCondition = QStringLiteral(
        "retur = 0 AND penerimaan = 0"
        " AND NOT EXISTS (SELECT 1 FROM returjual rj WHERE rj.nonota = jual.nonota)"
        " AND NOT EXISTS (SELECT 1 FROM penukaran_pelanggan tp WHERE tp.nopenjualan = jual.nonota)"
        " AND NOT EXISTS (SELECT 1 FROM penerimaan_penyelesaian pp WHERE pp.nonota = jual.nonota)");
    return def;
}

QString jualExpected() {
    // Sales take stock out, hence the minus. The second argument puts a literal "%1" where the
    // filter goes. Both placeholders are replaced in one pass, so that "%1" survives for cardRows
    // to fill with the run's filter.
    return QStringLiteral("SELECT d.nonota, d.kodebarang, j.idgudang, -SUM(%1), COUNT(*) FROM jualdetail d"
                          " JOIN jual j ON j.nonota = d.nonota WHERE j.posting = 1 AND %2"
                          " GROUP BY d.nonota, d.kodebarang, j.idgudang")
        .arg(baseQty(QStringLiteral("d")), QStringLiteral("%1"));
}

QString makeInvoice(Office& o, const QString& token) {
    // Builds a sale invoice with 2–6 goods for a random customer. Half of them are on credit when
    // the shop has a credit term. The token goes in memo so the invoice can be found after an
    // outage.
    TJualDocument doc(o.db);
    doc.New(o.db->ServerTime());
    doc.SetNoFaktur(false, QString());
    const Customer& c = shop.customers[o.pick(int(shop.customers.size()))];
    doc.SetPelanggan(c.id, c.nama, c.alamat, c.idharga);
    doc.SetKaryawan(shop.idkaryawan, shop.karyawan);
    doc.SetGudang(shop.gudang1, shop.namaGudang1);
    doc.SetUser(shop.iduser);
    if (shop.creditTermin && o.chance(50))
        doc.SetTermin(shop.creditTermin, shop.creditTerminName, shop.creditHari, shop.creditBulan,
                      shop.creditTahun);
    doc.SetMemo(token);
    for (const QString& g : o.someGoods(2 + o.pick(5))) {
        const TBarangRecord rec = doc.OfferedGoods(shop.kode.value(g));
        if (rec.kodebarang.isEmpty())
            continue;
        const int line = doc.SetGoods(0, rec);
        // Cut to the stock; a goods the tills sold out is taken off again, as the clerk would.
        if (doc.SetQty(line, Decimal(1 + o.pick(3))) && doc.Line(line).qty.isZero()) {
            doc.RemoveLine(line);
            continue;
        }
        if (o.chance(30))
            doc.SetLineDiskPersen(line, Decimal(5));
    }
    if (o.chance(30))
        doc.SetDiskPersen(Decimal(2));
    // Thrown as EKvError, so officeLoop counts it as a refusal and does not enter it again.
    if (doc.LineCount() == 0)
        throw EKvError(QStringLiteral("tidak ada barang yang ditawarkan"));
    return timedSave(doc);
}

void editInvoice(Office& o, const QString& number) {
    TJualDocument doc(o.db);
    doc.Load(number);
    if (doc.LineCount() == 0)
        throw EKvError(QStringLiteral("faktur tanpa baris"));
    // nourut is the line's running number on the document, not its position, which is why it is
    // read from the first line.
    doc.SetQty(doc.Lines().first().nourut, Decimal(1 + o.pick(2)));
    timedSave(doc);
}

// What the purchase register checks before it lets a purchase be changed or deleted: posted, or
// named by a payment or a return.
bool purchaseInUse(TKvDB* db, const QString& nofaktur) {
    // A nonzero value in any of the five columns — posting, retur, pembayaran, or a naming payment
    // or return — counts as in use.
    const auto ds = OpenOn(
        db, QStringLiteral("SELECT posting, retur, pembayaran,"
                           " EXISTS(SELECT 1 FROM pembayaran_penyelesaian pp WHERE pp.nofaktur = b.nofaktur),"
                           " EXISTS(SELECT 1 FROM returbeli rb WHERE rb.nofaktur = b.nofaktur)"
                           " FROM beli b WHERE b.nofaktur = %1")
                .arg(Quote(nofaktur)));
    // The row is gone, for example because the other workstation deleted it. The message is the
    // one used for "changed by someone else", so it is counted under that reason.
    if (ds->isEmpty())
        throw EKvError(ChangedByOtherMessage());
    for (int i = 0; i < 5; ++i)
        if (ds->field(i).asInteger() != 0)
            return true;
    return false;
}

QString makePurchase(Office& o, const QString& token) {
    // Purchases put 20–59 of each of 3–8 goods into warehouse 1, mostly on credit, so that tills
    // keep stock and supplier payments have open purchases to settle.
    TBeliDocument doc(o.db);
    doc.New(o.db->ServerTime().date());
    doc.SetNoNota(false, QString());
    doc.SetSupplier(shop.idsupplier, shop.supplier, QString(), QString());
    doc.SetKaryawan(shop.idkaryawan, shop.karyawan);
    doc.SetGudang(shop.gudang1, shop.namaGudang1);
    doc.SetUser(shop.iduser);
    // On credit mostly, so that the supplier payments have something to settle.
    if (shop.creditTermin && o.chance(70))
        doc.SetTermin(shop.creditTermin, shop.creditTerminName, shop.creditHari, shop.creditBulan,
                      shop.creditTahun);
    doc.SetMemo(token);
    // Enough to keep the tills selling.
    for (const QString& g : o.someGoods(3 + o.pick(6))) {
        const TBarangRecord rec = doc.OfferedGoods(shop.kode.value(g));
        if (rec.kodebarang.isEmpty())
            continue;
        const int line = doc.SetGoods(0, rec);
        doc.SetQty(line, Decimal(20 + o.pick(40)));
        if (o.chance(20))
            doc.SetLineDiskPersen(line, Decimal(3));
    }
    if (doc.LineCount() == 0)
        throw EKvError(QStringLiteral("tidak ada barang yang ditawarkan"));
    return timedSave(doc);
}

void editPurchase(Office& o, const QString& number) {
    // The register opens the entry only for a purchase nothing names yet.
    if (purchaseInUse(o.db, number))
        throw EKvError(QStringLiteral("Data sudah digunakan, tidak bisa diubah"));
    TBeliDocument doc(o.db);
    doc.Load(number);
    if (doc.LineCount() == 0)
        throw EKvError(QStringLiteral("pembelian tanpa baris"));
    doc.SetQty(doc.Lines().first().nourut, Decimal(10 + o.pick(10)));
    timedSave(doc);
}

QString makeTransfer(Office& o, const QString& token) {
    // A transfer of 1–4 goods, 1–3 each, between the two warehouses. The direction is drawn once
    // per document.
    TMutasiDocument doc(o.db);
    doc.New(o.db->ServerTime());
    doc.SetUser(shop.iduser);
    doc.SetKaryawan(shop.idkaryawan, shop.karyawan);
    // Mostly out of the shop floor into the back store, sometimes back.
    const bool back = o.chance(40);
    doc.SetAsal(back ? shop.gudang2 : shop.gudang1, back ? shop.namaGudang2 : shop.namaGudang1);
    doc.SetTujuan(back ? shop.gudang1 : shop.gudang2, back ? shop.namaGudang1 : shop.namaGudang2);
    doc.SetMemo(token);
    for (const QString& g : o.someGoods(1 + o.pick(4))) {
        try {
            // SetGoods throws for a goods the source warehouse does not keep. The catch drops only
            // that goods and goes on with the rest.
            doc.SetGoods(QString(), g);
            doc.SetQty(g, Decimal(1 + o.pick(3)));
        } catch (const EKvError&) {
            // not kept in the source warehouse: the search would not have offered it
        }
    }
    // Lines left with no positive quantity are taken off, so a transfer never carries an empty
    // line. When none remain, the document is refused instead of saved.
    for (const TMutasiLine& l : doc.Lines())
        if (l.qty.isZero() || !(l.qty > Decimal()))
            doc.RemoveLine(l.kodebarang);
    if (doc.LineCount() == 0)
        throw EKvError(QStringLiteral("tidak ada stok untuk dimutasi"));
    return timedSave(doc);
}

void editTransfer(Office& o, const QString& number) {
    TMutasiDocument doc(o.db);
    doc.Load(number);
    if (doc.LineCount() == 0)
        throw EKvError(QStringLiteral("mutasi tanpa baris"));
    // Sets the first line to one unit.
    doc.SetQty(doc.Lines().first().kodebarang, Decimal(1));
    timedSave(doc);
}

QString makeAdjustment(Office& o, const QString& token) {
    // A stock count of 1–4 goods. Each line is placed in warehouse 1 seven times in ten, and
    // otherwise in warehouse 2.
    TPenyesuaianDocument doc(o.db);
    doc.New(o.db->ServerTime());
    doc.SetUser(shop.iduser);
    doc.SetTipe(shop.idtipe, shop.tipe);
    doc.SetKaryawan(shop.idkaryawan, shop.karyawan);
    doc.SetMemo(token);
    for (const QString& g : o.someGoods(1 + o.pick(4))) {
        const int line = doc.SetGoods(0, g, o.chance(70) ? shop.gudang1 : shop.gudang2);
        // The count is the quantity on hand plus −2 to +4, floored at zero. For example, 1 on hand
        // with −2 gives −1, which is saved as 0.
        const Decimal counted = doc.Line(line).qtyada + Decimal(o.pick(7) - 2);
        doc.SetQty(line, counted.isNegative() ? Decimal() : counted);
    }
    return timedSave(doc);
}

void editAdjustment(Office& o, const QString& number) {
    TPenyesuaianDocument doc(o.db);
    doc.Load(number);
    if (doc.LineCount() == 0)
        throw EKvError(QStringLiteral("penyesuaian tanpa baris"));
    const TPenyesuaianLine l = doc.Lines().first();
    // Sets the counted quantity back to what the line shows as on hand.
    doc.SetQty(l.nourut, l.qtyada);
    timedSave(doc);
}

// ---- returns, exchanges and payments --------------------------------------------------------------

// Some of what a recent document brought in or took out comes back: a goods or two.
QString makeReturn(Office& o, const TReturKind& kind, const std::vector<int>& sources, const QString& token) {
    // Only numbers from ledger.latest are used, so a return always names a document this run made.
    // That document may since have been deleted or un-posted, and the save then refuses it.
    const QString source = ledger.anyMade(sources, o.random);
    if (source.isEmpty())
        throw EKvError(QStringLiteral("belum ada dokumen sumber"));
    TReturDocument doc(kind, o.db);
    doc.New(o.db->ServerTime());
    doc.SetUser(shop.iduser);
    doc.SetSource(source);
    doc.SetKaryawan(shop.idkaryawan, shop.karyawan);
    // Only a kind whose warehouse is not fixed may move the return to the back store, three times
    // in ten.
    if (!kind.warehouseFixed && o.chance(30))
        doc.SetGudang(shop.gudang2, shop.namaGudang2);
    doc.SetMemo(token);
    QStringList goods;
    // The goods the return screen would offer for this source. Shuffling and taking the first one
    // or two picks them at random without repeats.
    const auto pick = OpenOn(o.db, doc.PickSQL());
    for (pick->first(); !pick->eof(); pick->next())
        goods << pick->fieldByName(QStringLiteral("kodebarang")).asString();
    std::shuffle(goods.begin(), goods.end(), o.random);
    for (const QString& g : goods.mid(0, 1 + o.pick(2))) {
        doc.SetGoods(QString(), g);
        doc.SetQty(g, Decimal(1 + o.pick(2))); // cut to what is left, as the screen does
    }
    if (doc.LineCount() == 0)
        throw EKvError(QStringLiteral("semua barangnya sudah diretur"));
    return timedSave(doc);
}

void editReturn(Office& o, const TReturKind& kind, const QString& number) {
    TReturDocument doc(kind, o.db);
    doc.Load(number);
    const QList<TReturLine> lines = doc.Lines();
    if (lines.isEmpty())
        throw EKvError(QStringLiteral("retur tanpa baris"));
    // Sets the first line to 1 or 2 units.
    doc.SetQty(lines.first().kodebarang, Decimal(1 + o.pick(2)));
    timedSave(doc);
}

// The replacement part: mostly the same goods again, now and then another.
void replaceGoods(Office& o, TTukarDocument& doc, const QString& given) {
    // The replacement comes out of the standard warehouse, warehouse 1, one unit. Seven times in
    // ten it is the same goods, otherwise any busy goods.
    doc.SetReplacementOn(true);
    doc.SetGudangStandard(shop.gudang1, shop.namaGudang1);
    const QString g = o.chance(70) ? given : shop.goods[o.pick(int(shop.goods.size()))];
    doc.SetGoods(TTukarSide::Replacement, QString(), g);
    doc.SetQty(TTukarSide::Replacement, g, Decimal(1));
}

// A goods of a recent document given back into the BS warehouse bs, replaced at once or later.
QString makeExchange(Office& o, const TTukarKind& kind, const std::vector<int>& sources, int bs,
                     const QString& bsName, const QString& token) {
    // Gives back one unit of one goods of a recent source into the BS warehouse. Six times in ten
    // it is replaced at once; the rest wait for editExchange to add the replacement.
    const QString source = ledger.anyMade(sources, o.random);
    if (source.isEmpty())
        throw EKvError(QStringLiteral("belum ada dokumen sumber"));
    TTukarDocument doc(kind, o.db);
    doc.New(o.db->ServerTime());
    doc.SetUser(shop.iduser);
    doc.SetSource(source);
    doc.SetKaryawan(shop.idkaryawan, shop.karyawan);
    doc.SetGudangBS(bs, bsName);
    doc.SetCatatan(token);
    QStringList goods;
    const auto pick = OpenOn(o.db, doc.PickSQL(TTukarSide::GiveBack));
    for (pick->first(); !pick->eof(); pick->next())
        goods << pick->fieldByName(QStringLiteral("kodebarang")).asString();
    if (goods.isEmpty())
        throw EKvError(QStringLiteral("semua barangnya sudah diretur"));
    const QString g = goods[o.pick(int(goods.size()))];
    doc.SetGoods(TTukarSide::GiveBack, QString(), g);
    doc.SetQty(TTukarSide::GiveBack, g, Decimal(1));
    if (o.chance(60))
        replaceGoods(o, doc, g);
    return timedSave(doc);
}

// Unposted: the replacement step when it has none yet, else the give-back changed.
void editExchange(Office& o, const TTukarKind& kind, const QString& number) {
    TTukarDocument doc(kind, o.db);
    const QDateTime now = o.db->ServerTime();
    // Reads the penukaran flag straight from the header to choose how to load the document. 0
    // means not replaced yet.
    const int replaced = o.db->OpenScalar(QStringLiteral("SELECT penukaran FROM %1 WHERE %2 = %3")
                                              .arg(kind.header, kind.keyField, Quote(number)),
                                          ftInteger)
                             .toInt();
    if (!replaced) {
        doc.Load(number, TTukarDocument::Mode::Replacement, now);
        const QList<TTukarLine> given = doc.Lines(TTukarSide::GiveBack);
        if (given.isEmpty())
            throw EKvError(QStringLiteral("penukaran tanpa baris"));
        replaceGoods(o, doc, given.first().kodebarang);
    } else {
        // Already replaced: the document is loaded for a change, and the give-back is set to 1 or
        // 2 units.
        doc.Load(number, TTukarDocument::Mode::Change, now);
        const QList<TTukarLine> given = doc.Lines(TTukarSide::GiveBack);
        if (given.isEmpty())
            throw EKvError(QStringLiteral("penukaran tanpa baris"));
        doc.SetQty(TTukarSide::GiveBack, given.first().kodebarang, Decimal(1 + o.pick(2)));
    }
    timedSave(doc);
}

// One or two open documents of a party settled, in full or in part, in cash. The soak's own
// documents first: they are the ones the registers change too.
QString makePayment(Office& o, const TPaymentSide& side, const QString& token) {
    // Supplier payments always go to the soak's own supplier. Customer receipts go to the customer
    // of a recent invoice made here, and POS sales are never used for them.
    QVariant idparty;
    QString name;
    if (side.isHutang()) {
        idparty = shop.idsupplier;
        name = shop.supplier;
    } else {
        const QString invoice = ledger.anyMade({KJual}, o.random);
        if (invoice.isEmpty())
            throw EKvError(QStringLiteral("belum ada faktur"));
        const auto c = OpenOn(o.db, QStringLiteral("SELECT j.idpelanggan, p.nama FROM jual j JOIN pelanggan p"
                                                   " ON p.idpelanggan = j.idpelanggan WHERE j.nonota = %1")
                                        .arg(Quote(invoice)));
        if (c->isEmpty())
            throw EKvError(QStringLiteral("faktur sudah dihapus"));
        idparty = c->field(0).value();
        name = c->field(1).asString();
    }
    TPaymentDocument doc(side, o.db);
    doc.New(o.db->ServerTime().date());
    doc.SetParty(idparty, name);
    doc.SetMemo(token);
    const Kind& source = *kinds()[side.isHutang() ? KBeli : KJual];
    QStringList open;
    // Ordering by the filter expression puts rows that pass it (1) before the rest (0), then
    // newest first. LIMIT 12 therefore fills up with older open documents only when the run has
    // fewer than 12 open ones.
    const auto ds = OpenOn(
        o.db, QStringLiteral("SELECT t.%1 FROM (%2) t ORDER BY %3 DESC, t.%1 DESC LIMIT 12")
                  .arg(side.sourceKey, OpenDocumentsSQL(side, idparty),
                       soakFilter(QStringLiteral("t.") + side.sourceKey, source.prefix, source.baseline)));
    for (ds->first(); !ds->eof(); ds->next())
        open << ds->field(0).asString();
    std::shuffle(open.begin(), open.end(), o.random);
    // Settles one or two of the open documents. Each is halved with even odds, and the rest is
    // settled in full.
    for (const QString& d : open.mid(0, 1 + o.pick(2))) {
        const int row = doc.SetDokumen(0, d);
        if (o.chance(50))
            for (const TSettlementLine& l : doc.SettlementLines())
                if (l.nourut == row)
                    doc.SetSaldo(row, l.saldo / Decimal(2));
    }
    if (doc.SettlementLines().isEmpty())
        throw EKvError(QStringLiteral("tidak ada tagihan yang terbuka"));
    // A single cash means row equal to the total settled. Check::owed later requires the two sides
    // to match.
    doc.SetMeansSaldo(0, doc.TotalSettled());
    return timedSave(doc);
}

// Unposted: the first row paid in half, or all that is left of it.
void editPayment(Office& o, const TPaymentSide& side, const QString& number) {
    TPaymentDocument doc(side, o.db);
    doc.Load(number);
    const QList<TSettlementLine> lines = doc.SettlementLines();
    if (lines.isEmpty())
        throw EKvError(QStringLiteral("pembayaran tanpa baris"));
    const TSettlementLine& l = lines.first();
    // maksimal is the most that row may still settle.
    doc.SetSaldo(l.nourut, o.chance(50) ? l.saldo / Decimal(2) : l.maksimal);
    const QList<TMeansLine> means = doc.MeansLines();
    // All means rows but the first are removed. The first, or a new row 0 when there is none, then
    // carries the whole settled total, so the two sides match again.
    for (int i = 1; i < means.size(); ++i)
        doc.RemoveMeans(means[i].nourut);
    doc.SetMeansSaldo(means.isEmpty() ? 0 : means.first().nourut, doc.TotalSettled());
    timedSave(doc);
}

void buildKinds() {
    // Each block appends one Kind in KindId order. The size check at the end catches a block that
    // was added or dropped without updating the enum.
    auto& list = kinds();
    {
        auto k = std::make_unique<Kind>();
        k->name = QStringLiteral("Penjualan POS");
        k->numbering = QStringLiteral("PenjualanPOS");
        k->def = jualDef();
        k->lineTable = QStringLiteral("jualdetail");
        k->lineKey = QStringLiteral("nonota");
        // No create, edit or weight: POS sales come only from the tills, and registers never
        // change them.
        k->deleteStatements = &TJualDocument::DeleteStatements;
        k->expectedCard = jualExpected();
        // The till's token is the amount paid, so the sale is found by bayar.
        k->tokenColumn = QStringLiteral("bayar");
        list.push_back(std::move(k));
    }
    {
        auto k = std::make_unique<Kind>();
        k->name = QStringLiteral("Penjualan (faktur)");
        k->numbering = QStringLiteral("Jual");
        k->def = jualDef();
        k->lineTable = QStringLiteral("jualdetail");
        k->lineKey = QStringLiteral("nonota");
        k->weight = 4;
        k->create = makeInvoice;
        k->deleteStatements = &TJualDocument::DeleteStatements;
        k->edit = editInvoice;
        k->expectedCard = jualExpected();
        k->tokenColumn = QStringLiteral("memo");
        list.push_back(std::move(k));
    }
    {
        auto k = std::make_unique<Kind>();
        k->name = QStringLiteral("Pembelian");
        k->numbering = QStringLiteral("Beli");
        // The purchase register's own posting definition, with the extra un-post conditions
        // appended below.
        k->def = TBeliDocument::PostingDef();
        // as the purchase register adds it
        k->def.unpostCondition +=
            QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM returbeli rb WHERE rb.nofaktur = beli.nofaktur)"
                           " AND NOT EXISTS (SELECT 1 FROM penukaran_supplier ts"
                           " WHERE ts.nopembelian = beli.nofaktur)");
        k->lineTable = QStringLiteral("belidetail");
        k->lineKey = QStringLiteral("nofaktur");
        k->weight = 3;
        k->create = makePurchase;
        // Under the header's lock, as the register refuses it.
        k->deleteStatements = [](TKvDB* db, const QString& number) {
            if (purchaseInUse(db, number))
                throw EKvError(QStringLiteral("Data sudah digunakan, jadi tidak bisa dihapus"));
            TBeliDocument::DeleteStatements(db, number);
        };
        k->edit = editPurchase;
        // Purchases add stock, hence the positive sum. It goes into the purchase's own warehouse.
        k->expectedCard = QStringLiteral("SELECT d.nofaktur, d.kodebarang, b.idgudang, SUM(%1), COUNT(*)"
                                         " FROM belidetail d JOIN beli b ON b.nofaktur = d.nofaktur"
                                         " WHERE b.posting = 1 AND %2 GROUP BY d.nofaktur, d.kodebarang,"
                                         " b.idgudang")
                              .arg(baseQty(QStringLiteral("d")), QStringLiteral("%1"));
        k->tokenColumn = QStringLiteral("memo");
        list.push_back(std::move(k));
    }
    {
        auto k = std::make_unique<Kind>();
        k->name = QStringLiteral("Mutasi stok");
        k->numbering = QStringLiteral("mutasi");
        k->def.table = QStringLiteral("mutasistok");
        k->def.keyField = QStringLiteral("nomutasistok");
        k->def.postingField = QStringLiteral("posting");
        k->def.cardKinds = {3};
        k->def.postProcedure = QStringLiteral("sp_kartu_stok_mutasi");
        k->lineTable = QStringLiteral("mutasistok_detail");
        k->lineKey = QStringLiteral("nomutasistok");
        k->weight = 2;
        k->create = makeTransfer;
        k->deleteStatements = &TMutasiDocument::DeleteStatements;
        k->edit = editTransfer;
        const QString q = baseQty(QStringLiteral("d"));
        // Two sets of rows per document and goods: minus in the source warehouse and plus in the
        // destination, both card kind 3. Since cardRows keys by number, goods and warehouse, the
        // two never merge.
        k->expectedCard =
            QStringLiteral(
                "SELECT d.nomutasistok, d.kodebarang, m.idgudang_asal, -SUM(%1), COUNT(*)"
                " FROM mutasistok_detail d JOIN mutasistok m ON m.nomutasistok = d.nomutasistok"
                " WHERE m.posting = 1 AND %2 GROUP BY d.nomutasistok, d.kodebarang, m.idgudang_asal"
                " UNION ALL"
                " SELECT d.nomutasistok, d.kodebarang, m.idgudang_tujuan, SUM(%1), COUNT(*)"
                " FROM mutasistok_detail d JOIN mutasistok m ON m.nomutasistok = d.nomutasistok"
                " WHERE m.posting = 1 AND %2 GROUP BY d.nomutasistok, d.kodebarang,"
                " m.idgudang_tujuan")
                .arg(q, QStringLiteral("%1"));
        k->tokenColumn = QStringLiteral("memo");
        list.push_back(std::move(k));
    }
    {
        auto k = std::make_unique<Kind>();
        k->name = QStringLiteral("Penyesuaian stok");
        k->numbering = QStringLiteral("Penyesuaian");
        k->def.table = QStringLiteral("stoktaking");
        k->def.keyField = QStringLiteral("nostoktaking");
        k->def.postingField = QStringLiteral("posting");
        k->def.cardKinds = {4};
        k->def.postProcedure = QStringLiteral("sp_kartu_stok_taking");
        k->lineTable = QStringLiteral("stoktaking_detail");
        k->lineKey = QStringLiteral("nostoktaking");
        k->weight = 1;
        k->create = makeAdjustment;
        k->deleteStatements = &TPenyesuaianDocument::DeleteStatements;
        k->edit = editAdjustment;
        // Counts carry the warehouse on each line, so the expected rows group by d.idgudang rather
        // than a header column.
        k->expectedCard = QStringLiteral("SELECT d.nostoktaking, d.kodebarang, d.idgudang, SUM(%1), COUNT(*)"
                                         " FROM stoktaking_detail d JOIN stoktaking s ON s.nostoktaking ="
                                         " d.nostoktaking WHERE s.posting = 1 AND %2 GROUP BY d.nostoktaking,"
                                         " d.kodebarang, d.idgudang")
                              .arg(baseQty(QStringLiteral("d")), QStringLiteral("%1"));
        k->tokenColumn = QStringLiteral("memo");
        list.push_back(std::move(k));
    }
    // Shared builder for sales and purchase returns. The sign comes from rk.outgoing, and the
    // warehouse from the header column rk.warehouseField. postExtra runs the return's stock check
    // inside the posting.
    auto addReturn = [&](const QString& name, const TReturKind& rk, const std::vector<int>& sources) {
        auto k = std::make_unique<Kind>();
        k->name = name;
        k->numbering = rk.numbering;
        k->def = TReturDocument::PostingDef(rk);
        k->lineTable = rk.detail;
        k->lineKey = rk.keyField;
        k->weight = 1;
        // sources is captured by value, since the vector argument is gone once addReturn returns.
        k->create = [&rk, sources](Office& o, const QString& token) {
            return makeReturn(o, rk, sources, token);
        };
        k->deleteStatements = [&rk](TKvDB* db, const QString& n) {
            TReturDocument::DeleteStatements(rk, db, n);
        };
        k->postExtra = [&rk](TKvDB* db, const QString& n) { TReturDocument::CheckPostedStock(rk, db, n); };
        k->edit = [&rk](Office& o, const QString& n) { editReturn(o, rk, n); };
        k->expectedCard =
            QStringLiteral("SELECT d.%1, d.kodebarang, r.%2, %3SUM(%4), COUNT(*) FROM %5 d"
                           " JOIN %6 r ON r.%1 = d.%1 WHERE r.posting = 1 AND %7"
                           " GROUP BY d.%1, d.kodebarang, r.%2")
                .arg(rk.keyField, rk.warehouseField, rk.outgoing ? QStringLiteral("-") : QString(),
                     baseQty(QStringLiteral("d")), rk.detail, rk.header, QStringLiteral("%1"));
        k->tokenColumn = QStringLiteral("memo");
        list.push_back(std::move(k));
    };
    addReturn(QStringLiteral("Retur jual"), ReturJualKind(), {KPos, KJual});
    addReturn(QStringLiteral("Retur beli"), ReturBeliKind(), {KBeli});

    // The expected card has two parts. The give-back lands in the BS warehouse. The replacement
    // lands in the standard warehouse, and only when penukaran = 1. The extra %7 argument leaves a
    // "%1" for the filter, as in jualExpected.
    auto addExchange = [&](const QString& name, const TTukarKind& tk, const std::vector<int>& sources,
                           bool bsIsBackStore) {
        auto k = std::make_unique<Kind>();
        k->name = name;
        k->numbering = tk.numbering;
        k->def = TTukarDocument::PostingDef(tk);
        k->lineTable = tk.giveBack;
        k->lineKey = tk.keyField;
        k->weight = 1;
        // A customer's goods wait in the back store, warehouse 2. Goods for a supplier leave from
        // warehouse 1.
        k->create = [&tk, sources, bsIsBackStore](Office& o, const QString& token) {
            // Goods a customer gives back wait in the back store; goods going back to a supplier
            // leave the shop floor they came to.
            return bsIsBackStore ? makeExchange(o, tk, sources, shop.gudang2, shop.namaGudang2, token)
                                 : makeExchange(o, tk, sources, shop.gudang1, shop.namaGudang1, token);
        };
        k->deleteStatements = [&tk](TKvDB* db, const QString& n) {
            TTukarDocument::DeleteStatements(tk, db, n);
        };
        k->postExtra = [&tk](TKvDB* db, const QString& n) { TTukarDocument::PostParts(tk, db, n); };
        k->edit = [&tk](Office& o, const QString& n) { editExchange(o, tk, n); };
        const QString q = baseQty(QStringLiteral("d"));
        k->expectedCard =
            QStringLiteral("SELECT d.%1, d.kodebarang, h.idgudangbs, %2SUM(%3), COUNT(*) FROM %4 d"
                           " JOIN %5 h ON h.%1 = d.%1 WHERE h.posting = 1 AND %7"
                           " GROUP BY d.%1, d.kodebarang, h.idgudangbs"
                           " UNION ALL"
                           " SELECT d.%1, d.kodebarang, h.idgudangstandart, %6SUM(%3), COUNT(*) FROM %8 d"
                           " JOIN %5 h ON h.%1 = d.%1 WHERE h.posting = 1 AND h.penukaran = 1 AND %7"
                           " GROUP BY d.%1, d.kodebarang, h.idgudangstandart")
                .arg(tk.keyField, tk.giveBackOutgoing ? QStringLiteral("-") : QString(), q, tk.giveBack,
                     tk.header, tk.replacementOutgoing ? QStringLiteral("-") : QString(),
                     QStringLiteral("%1"), tk.replacement);
        k->tokenColumn = QStringLiteral("catatan");
        list.push_back(std::move(k));
    };
    addExchange(QStringLiteral("Tukar pelanggan"), TukarPelangganKind(), {KPos, KJual}, true);
    addExchange(QStringLiteral("Tukar supplier"), TukarSupplierKind(), {KBeli}, false);

    // Payments move no stock, so they get no expectedCard and cardRows skips them. Check::owed
    // covers them instead.
    auto addPayment = [&](const QString& name, const TPaymentSide& side) {
        auto k = std::make_unique<Kind>();
        k->name = name;
        k->numbering = side.numbering;
        k->def = TPaymentDocument::PostingDef(side);
        k->lineTable = side.settlement;
        k->lineKey = side.key;
        k->weight = 2;
        k->create = [&side](Office& o, const QString& token) { return makePayment(o, side, token); };
        k->deleteStatements = [&side](TKvDB* db, const QString& n) {
            TPaymentDocument::DeleteStatements(db, side, n);
        };
        k->edit = [&side](Office& o, const QString& n) { editPayment(o, side, n); };
        k->tokenColumn = QStringLiteral("memo");
        list.push_back(std::move(k));
    };
    addPayment(QStringLiteral("Pembayaran hutang"), TPaymentSide::Hutang());
    addPayment(QStringLiteral("Penerimaan piutang"), TPaymentSide::Piutang());
    if (list.size() != KindCount)
        throw EKvError(QStringLiteral("jenis dokumen tidak lengkap"));
}

// KPos is the first entry.
Kind& posKind() {
    return *kinds().front();
}

// ---- register actions ----------------------------------------------------------------------------

enum Action { Posting, Unposting, Hapus, Ubah, ActionCount };
// Printed as rows of the figures table, indexed by Action.
const char* const kActionNames[ActionCount] = {"Posting (daftar)", "Unposting (daftar)", "Hapus (daftar)",
                                               "Ubah (daftar)"};
// One set of figures per action over all kinds together.
Figures actionFigures[ActionCount];

bool exists(TKvDB* db, const Kind& k, const QString& number) {
    // Used after an outage during a delete, to learn whether the delete reached the server.
    return db->OpenScalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3")
                              .arg(k.def.table, k.def.keyField, Quote(number)),
                          ftInteger)
               .toInt() > 0;
}

void registerAction(Office& o) {
    // Copied out under the ledger lock, so remember can change recent while the action runs.
    std::pair<int, QString> target;
    {
        const std::lock_guard<std::mutex> lock(ledger.mutex);
        if (ledger.recent.empty())
            return;
        // The newest few, so that both workstations often act on the same document.
        const int n = int(std::min<size_t>(ledger.recent.size(), 8));
        // Picks from the newest eight at most. For example, with 30 entries and pick = 2, it takes
        // entry 27.
        target = ledger.recent[ledger.recent.size() - 1 - size_t(o.pick(n))];
    }
    Kind& k = *kinds()[size_t(target.first)];
    const QString& number = target.second;
    // As the list shows it: a posted document is un-posted; one not posted is posted, changed or
    // deleted. The other workstation may have acted on it since.
    const auto row = OpenOn(o.db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4")
                                      .arg(k.def.postingField, k.def.table, k.def.keyField, Quote(number)));
    if (row->isEmpty())
        return;
    const int roll = o.pick(100);
    // A posted document is always un-posted. Otherwise roll 0–49 posts, 50–79 changes and 80–99
    // deletes; for example, roll 65 gives Ubah.
    const Action a = row->field(0).asInteger() != 0 ? Unposting
                     : roll < 50                    ? Posting
                     : roll < 80                    ? Ubah
                                                    : Hapus;
    // The POS kind has no edit, so a change drawn for a till's sale is skipped and counted
    // nowhere.
    if (a == Ubah && !k.edit)
        return;
    Figures& f = actionFigures[a];
    QElapsedTimer clock;
    clock.start();
    ++savesInFlight;
    try {
        switch (a) {
        case Posting:
            if (k.postExtra)
                PostDocumentGuarded(o.db, k.def, number, [&] { k.postExtra(o.db, number); });
            else
                PostDocumentGuarded(o.db, k.def, number);
            break;
        case Unposting:
            UnpostDocumentGuarded(o.db, k.def, number);
            break;
        case Hapus:
            DeleteDocumentGuarded(o.db, k.def, number, [&] { k.deleteStatements(o.db, number); });
            {
                // Recorded only after DeleteDocumentGuarded returned, so a refused delete never
                // excuses a missing number.
                const std::lock_guard<std::mutex> lock(ledger.mutex);
                ledger.deleted.insert(number);
            }
            break;
        case Ubah:
            k.edit(o, number);
            break;
        default:
            break;
        }
        --savesInFlight;
        // A change records only its save time, so it matches the back office's entry timing. The
        // other actions record the whole action.
        f.time(a == Ubah ? lastSaveMicros : clock.nsecsElapsed() / 1000);
        ++f.done;
    } catch (const EDatabaseError& e) {
        --savesInFlight;
        if (isOutage(e)) {
            ++f.outages;
            // After the server is back, a delete's outcome is read from the table, since the
            // commit's reply was lost.
            waitForServer(o.db);
            // Whether a delete reached the server before the line dropped: the document says.
            if (a == Hapus && !exists(o.db, k, number)) {
                const std::lock_guard<std::mutex> lock(ledger.mutex);
                ledger.deleted.insert(number);
            }
        } else if (IsLockConflict(e.errorCode())) {
            ++f.conflicts;
        } else {
            f.refuse(QStringLiteral("[%1] %2").arg(e.errorCode()).arg(e.message()));
        }
    } catch (const EKvError& e) {
        --savesInFlight;
        f.refuse(e.message());
    }
}

// ---- the back office ------------------------------------------------------------------------------

void officeLoop(Office& o, qint64 deadline) {
    // Sum of all weights for the roulette below. With the weights in buildKinds it is 18.
    int totalWeight = 0;
    for (const auto& k : kinds())
        totalWeight += k->weight;
    long seq = 0;
    while (nowMs() < deadline) {
        try {
            // 45 in 100 turns act on the registers instead of entering a new document.
            if (o.chance(45)) {
                registerAction(o);
                continue;
            }
            // Roulette: subtract weights until r goes below zero. For r = 5: 5−0 (POS) = 5, 5−4 =
            // 1, 1−3 = −2, so a purchase is made.
            int r = o.pick(totalWeight);
            int index = 0;
            for (; index < int(kinds().size()); ++index) {
                r -= kinds()[size_t(index)]->weight;
                if (r < 0)
                    break;
            }
            Kind& k = *kinds()[size_t(index)];
            // The same token is used for every attempt at this document, so a save that was stored
            // before an outage is found under it.
            const QString token = QStringLiteral("soak:%1:%2").arg(o.index).arg(++seq);
            // The same document is entered again until the shop knows it is stored.
            for (int attempt = 0; attempt < 20 && nowMs() < deadline + 30000; ++attempt) {
                QElapsedTimer clock;
                clock.start();
                ++savesInFlight;
                try {
                    const QString number = k.create(o, token);
                    --savesInFlight;
                    k.figures.time(lastSaveMicros);
                    ++k.figures.done;
                    ledger.tell(token, number);
                    ledger.remember(index, number);
                    ledger.made(index, number);
                    break;
                } catch (const EDatabaseError& e) {
                    --savesInFlight;
                    // Any other database error means the server answered and did not store the
                    // document, so the document is given up after it is counted.
                    if (!isOutage(e)) {
                        if (IsLockConflict(e.errorCode()))
                            ++k.figures.conflicts;
                        else
                            k.figures.refuse(QStringLiteral("[%1] %2").arg(e.errorCode()).arg(e.message()));
                        break;
                    }
                    ++k.figures.outages;
                    {
                        const std::lock_guard<std::mutex> lock(ledger.mutex);
                        // Marked unknown before waiting. If the program stops here, the token
                        // still shows as a save whose outcome was not heard.
                        ledger.unknown.insert(token);
                    }
                    waitForServer(o.db);
                    // Stored before the line dropped? Then it is not entered twice.
                    const QString stored =
                        o.db->OpenScalar(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 = %4 AND %5")
                                             .arg(k.def.keyField, k.def.table, k.tokenColumn, Quote(token),
                                                  soakFilter(k.def.keyField, k.prefix, k.baseline)),
                                         ftString)
                            .toString();
                    // Found means it was committed before the line dropped. It counts as done and
                    // unknown, adds no time, and is not entered again.
                    if (!stored.isEmpty()) {
                        ++k.figures.unknown;
                        ++k.figures.done;
                        ledger.tell(token, stored);
                        ledger.remember(index, stored);
                        ledger.made(index, stored);
                        break;
                    }
                } catch (const EKvError& e) {
                    --savesInFlight;
                    k.figures.refuse(e.message());
                    break;
                }
            }
        } catch (const EDatabaseError& e) {
            // Outside a save (reading the goods while the server is down): wait and go on.
            if (!isOutage(e))
                throw;
            // Waits and starts the next turn. The document being read for is dropped and its token
            // is not retried.
            waitForServer(o.db);
        }
    }
}

// ---- the tills ------------------------------------------------------------------------------------

struct Till {
    // Its position in the tills vector. It feeds the token and, through connect, which node it
    // starts on.
    int index = 0;
    TKvDB* db = nullptr;
    std::mt19937 random;
    // The open sale. It stays in memory across outages, so after a reconnect the same lines are
    // paid.
    std::unique_ptr<TPosSale> sale;
    // Each till parks into its own file in run's temporary folder.
    std::unique_ptr<TPendingStore> pending;
    // Raised for each sale, including the sale served while another is parked, so every paid sale
    // has its own token.
    long seq = 0;
    long reconnects = 0;
    long parked = 0;

    int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); }
    bool chance(int percent) { return pick(100) < percent; }

    // The payment carries the sale's identity: what the customer handed over is unique per till
    // and sale within the run (earlier runs are told apart by their numbers, all below the run's
    // first), so that a sale can be found again after a commit nobody heard the end of.
    QString token() const { return QString::number((qint64(index) + 1) * 1000000000LL + seq * 100LL); }

    // Rings 2–9 lines. Three in four are scanned by barcode; the rest are looked up by code and
    // added in the first unit at its price, with a 5% line discount four times in ten.
    void ring() {
        const int lines = 2 + pick(8);
        for (int i = 0; i < lines; ++i) {
            const QString g = shop.goods[pick(int(shop.goods.size()))];
            try {
                if (chance(75)) {
                    sale->Scan(shop.barcode.value(g));
                } else {
                    const TPosGoods goods = sale->Lookup(shop.kode.value(g));
                    if (goods.isNull())
                        continue;
                    const QList<TPosUnit> units = sale->Units(goods.kodebarang);
                    const TPosUnit unit = units.isEmpty() ? TPosUnit() : units.first();
                    // A goods without a unit or with no positive price is skipped, as the cashier
                    // would skip it.
                    if (unit.idsatuan == 0 || !(unit.price > Decimal()))
                        continue;
                    const TPosItemDiscount disc =
                        chance(40)
                            ? TPosItemDiscount::On(unit.price, Decimal(5), Decimal(), QStringLiteral("0+0+0"))
                            : TPosItemDiscount();
                    sale->AddLine(goods, unit.idsatuan, Decimal(1 + pick(2)), unit.price, disc,
                                  chance(10) ? Decimal(1) : Decimal());
                }
            } catch (const EDatabaseError& e) {
                if (!isOutage(e))
                    throw;
                // After an outage the till goes on ringing the remaining goods, keeping the lines
                // it already has.
                ++reconnects;
                waitForServer(db);
            } catch (const EKvError&) {
                // out of stock or not sold at this tier: the cashier goes on with the next goods
            }
        }
    }

    // Pays the open sale; true when it is stored.
    bool pay(Figures& f) {
        // A 5% discount on the whole sale one time in five.
        TPosPayment p;
        if (chance(20))
            p.diskpersen = Decimal(5);
        // The token is the amount handed over, so the stored bayar identifies the sale afterwards.
        p.bayar = Decimal::fromString(token());
        // Up to 50 attempts at the same payment. A lock conflict is retried at once. An outage
        // leads to a search for the sale before it is tried again.
        for (int attempt = 0; attempt < 50; ++attempt) {
            QElapsedTimer clock;
            clock.start();
            ++savesInFlight;
            try {
                const QString number = sale->Save(p);
                --savesInFlight;
                f.time(clock.nsecsElapsed() / 1000);
                ++f.done;
                ledger.tell(token(), number);
                ledger.made(KPos, number);
                // A few of them for the registers, which have the back office's documents too.
                if (pick(50) == 0)
                    ledger.remember(0, number);
                return true;
            } catch (const EDatabaseError& e) {
                --savesInFlight;
                if (IsLockConflict(e.errorCode())) {
                    ++f.conflicts;
                    continue;
                }
                if (!isOutage(e))
                    throw;
                ++f.outages;
            } catch (const EKvError& e) {
                --savesInFlight;
                // A refusal that is not an outage: the sale is counted as refused and cleared, as
                // the cashier would start over.
                if (!isOutageText(e.message())) {
                    f.refuse(e.message());
                    sale->Clear();
                    return false;
                }
                ++f.outages;
            }
            // The server went away during the save; the sale is still on screen.
            {
                const std::lock_guard<std::mutex> lock(ledger.mutex);
                ledger.unknown.insert(token());
            }
            ++reconnects;
            waitForServer(db);
            // The token is all digits, so it is put in unquoted and compared with bayar as a
            // number.
            const QString stored =
                db->OpenScalar(QStringLiteral("SELECT MIN(nonota) FROM jual WHERE bayar = %1 AND %2")
                                   .arg(token(), soakFilter(QStringLiteral("nonota"), posKind().prefix,
                                                            posKind().baseline)),
                               ftString)
                    .toString();
            // Stored before the outage: it counts as done and unknown, the sale is cleared, and it
            // is not paid a second time.
            if (!stored.isEmpty()) {
                ++f.unknown;
                ++f.done;
                ledger.tell(token(), stored);
                ledger.made(KPos, stored);
                ledger.remember(0, stored);
                sale->Clear();
                return true;
            }
        }
        // After 50 attempts without success, the sale is dropped. Its token stays in
        // ledger.unknown.
        sale->Clear();
        return false;
    }

    void loop(qint64 deadline) {
        Figures& f = posKind().figures;
        // Only the deadline stops a till, not stopping. A till ends at its next check of the
        // deadline after its current sale.
        while (nowMs() < deadline) {
            try {
                ++seq;
                sale->Clear();
                ring();
                if (sale->isEmpty())
                    continue;
                // Now and then a customer steps aside: the sale is parked, the next one served, and
                // the parked one taken back and paid.
                if (chance(8)) {
                    // The lines go into the till's parking store, and a second customer is rung
                    // and paid under the next seq.
                    const int pk = pending->Park(sale->TakeLines(), QDateTime::currentDateTime());
                    ++parked;
                    ++seq;
                    ring();
                    if (!sale->isEmpty())
                        pay(f);
                    ++seq;
                    // Another seq for the sale taken back. Restore receives whatever lines the
                    // till holds now, and its result becomes the open sale that is then paid.
                    sale->PutLines(pending->Restore(pk, sale->TakeLines(), QDateTime::currentDateTime()));
                }
                if (!sale->isEmpty())
                    pay(f);
            } catch (const EDatabaseError& e) {
                if (!isOutage(e))
                    throw;
                ++reconnects;
                waitForServer(db);
            }
        }
    }
};

// ---- killing the server ------------------------------------------------------------------------

qint64 serverPid() {
    // Returns 0 when the file is missing. toLongLong also gives 0 for text that is not a number,
    // and killer then stops.
    QFile f(QDir(opt.serverData).filePath(QStringLiteral("mariadbd.pid")));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    return QString::fromLatin1(f.readAll()).trimmed().toLongLong();
}

bool startServer() {
    QProcess p;
    // The command's error output goes to this program's stderr. Its standard output is captured by
    // QProcess and not shown.
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMBARA_DATA"), opt.serverData);
    env.insert(QStringLiteral("LUMBARA_PORT"), QString::number(shop.port));
    p.setProcessEnvironment(env);
    // startCommand splits the string into program and arguments, so the command can carry its own
    // arguments.
    p.startCommand(opt.serverStart);
    // The command is given up to 120 s. It counts as started only when it exits normally with code
    // 0.
    if (!p.waitForFinished(120000))
        return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void killer(qint64 deadline) {
    // Seeded from --run, so the same run repeats its kill times.
    std::mt19937 random(opt.run * 7919u);
    while (!stopping && (opt.maxKills == 0 || kills < opt.maxKills)) {
        const qint64 wait =
            opt.killEvery * 1000LL / 2 + std::uniform_int_distribution<int>(0, opt.killEvery * 1000)(random);
        const qint64 at = nowMs() + wait;
        while (!stopping && nowMs() < at)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Not in the last seconds: the run ends with the server up.
        if (stopping || nowMs() > deadline - 3000)
            return;
        // During a save.
        const qint64 giveUp = nowMs() + 5000;
        // Polls every 200 µs for up to 5 s for a save under way. If none starts, it kills anyway.
        while (savesInFlight.load() == 0 && nowMs() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        // A further 0–3 ms, so that the kill falls at different points within a save.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
        const qint64 pid = serverPid();
        if (pid <= 0) {
            std::fprintf(stderr, "lumbara-soak: no pid in %s/mariadbd.pid; no kill\n",
                         qPrintable(opt.serverData));
            return;
        }
        const int inFlight = savesInFlight.load();
        ::kill(pid_t(pid), SIGKILL);
        // Waits up to 200 × 25 ms = 5 s for the process to be gone. kill with signal 0 only tests
        // whether it exists.
        for (int i = 0; i < 200 && ::kill(pid_t(pid), 0) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        ++kills;
        std::printf("  server killed (pid %lld, %d saves under way); starting it again\n", pid, inFlight);
        std::fflush(stdout);
        if (!startServer()) {
            std::fprintf(stderr, "lumbara-soak: the server did not start again: %s\n",
                         qPrintable(opt.serverStart));
            // Ends killer for good. Setting stopping also ends the progress thread, while the
            // workstations keep waiting for the server until their deadline passes.
            stopping = true;
            return;
        }
    }
}

// ---- the check ----------------------------------------------------------------------------------

struct Check {
    // The main connection. All checks read through it after the workstations are gone.
    TKvDB& db;
    // Every failure in order. run prints them all and returns 1 when there is any.
    QStringList violations;

    void fail(const QString& what) { violations << what; }

    QString filter(const Kind& k, const QString& column) const {
        return soakFilter(column, k.prefix, k.baseline);
    }

    // Every number from baseline + 1 up to tempnomor's last must exist or have been deleted. It is
    // built as prefix plus seven digits: n = 42 gives 10000042, whose last seven digits are
    // 0000042. Up to 10 missing numbers are named, and a total follows when there are more.
    void numbers(const Kind& k, const QSet<QString>& deleted) {
        const int last =
            db.OpenScalar(QStringLiteral("SELECT COALESCE(noakhir, 0) FROM tempnomor WHERE tabel = %1")
                              .arg(Quote(k.numbering)),
                          ftInteger)
                .toInt();
        QSet<QString> present;
        const auto ds = OpenOn(&db, QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                        .arg(k.def.keyField, k.def.table, filter(k, k.def.keyField)));
        for (ds->first(); !ds->eof(); ds->next())
            present.insert(ds->field(0).asString());
        int gaps = 0;
        for (int n = k.baseline + 1; n <= last; ++n) {
            const QString number = k.prefix + QString::number(10000000 + n).right(7);
            if (!present.remove(number) && !deleted.contains(number) && gaps++ < 10)
                fail(QStringLiteral("%1: nomor %2 hilang (tidak ada dan tidak dihapus)").arg(k.name, number));
        }
        // What remains after the loop has a run number that the numbering never handed out, for
        // example one above tempnomor's last.
        for (const QString& n : present)
            fail(QStringLiteral("%1: nomor %2 di luar penomoran (terakhir %3)").arg(k.name, n).arg(last));
        if (gaps > 10)
            fail(QStringLiteral("%1: %2 nomor hilang seluruhnya").arg(k.name).arg(gaps));
    }

    // Among this run's documents: headers without a single line, and lines whose header is gone.
    // Each query is limited to 10.
    void complete(const Kind& k) {
        const auto noLines =
            OpenOn(&db, QStringLiteral("SELECT h.%1 FROM %2 h WHERE %3 AND NOT EXISTS"
                                       " (SELECT 1 FROM %4 l WHERE l.%5 = h.%1) LIMIT 10")
                            .arg(k.def.keyField, k.def.table,
                                 filter(k, QStringLiteral("h.") + k.def.keyField), k.lineTable, k.lineKey));
        for (noLines->first(); !noLines->eof(); noLines->next())
            fail(QStringLiteral("%1 %2: kepala tanpa baris").arg(k.name, noLines->field(0).asString()));
        const auto orphans =
            OpenOn(&db, QStringLiteral("SELECT DISTINCT l.%1 FROM %2 l LEFT JOIN %3 h ON h.%4 = l.%1"
                                       " WHERE h.%4 IS NULL AND %5 LIMIT 10")
                            .arg(k.lineKey, k.lineTable, k.def.table, k.def.keyField,
                                 filter(k, QStringLiteral("l.") + k.lineKey)));
        for (orphans->first(); !orphans->eof(); orphans->next())
            fail(QStringLiteral("%1 %2: baris tanpa kepala").arg(k.name, orphans->field(0).asString()));
    }

    // The card rows of each document equal its lines in base units: none for one not posted.
    void cardRows(const Kind& k) {
        // Payment kinds have no expected card and are skipped.
        if (k.expectedCard.isEmpty())
            return;
        struct Sum {
            Decimal net;
            int rows = 0;
        };
        QMap<QString, Sum> want, have;
        // Rows are keyed "number|goods|warehouse" on both sides, so a card row in the wrong
        // warehouse shows as a mismatch on both keys.
        auto key = [](TKvDataset& d) {
            return d.field(0).asString() + QLatin1Char('|') + d.field(1).asString() + QLatin1Char('|') +
                   d.field(2).asString();
        };
        {
            const auto ds = OpenOn(&db, k.expectedCard.arg(filter(k, QStringLiteral("d.") + k.lineKey)));
            for (ds->first(); !ds->eof(); ds->next()) {
                Sum& s = want[key(*ds)];
                s.net += ds->field(3).asDecimal();
                s.rows += ds->field(4).asInteger();
            }
        }
        {
            // Only card rows of the kind's transaction kinds are compared, so two kinds writing to
            // the same table do not count each other's rows.
            QStringList kinds;
            for (int c : k.def.cardKinds)
                kinds << QString::number(c);
            const auto ds =
                OpenOn(&db, QStringLiteral("SELECT kodetransaksi, kodebarang, idgudang,"
                                           " SUM(stok_in - stok_out), COUNT(*) FROM kartu_stok"
                                           " WHERE jenistransaksi IN (%1) AND %2"
                                           " GROUP BY kodetransaksi, kodebarang, idgudang")
                                .arg(kinds.join(u", "), filter(k, QStringLiteral("kodetransaksi"))));
            for (ds->first(); !ds->eof(); ds->next()) {
                Sum& s = have[key(*ds)];
                s.net += ds->field(3).asDecimal();
                s.rows += ds->field(4).asInteger();
            }
        }
        int shown = 0, wrong = 0;
        QSet<QString> all;
        // The union of both sides' keys, so a document with lines but no card rows, and card rows
        // of an unposted or deleted document, are both caught. For example, a posted sale of 3
        // units needs −3 over exactly one card row.
        for (auto it = want.cbegin(); it != want.cend(); ++it)
            all.insert(it.key());
        for (auto it = have.cbegin(); it != have.cend(); ++it)
            all.insert(it.key());
        for (const QString& x : all) {
            const Sum w = want.value(x), h = have.value(x);
            if (w.net == h.net && w.rows == h.rows)
                continue;
            ++wrong;
            if (shown++ < 10)
                fail(QStringLiteral("%1 %2: kartu stok %3 (%4 baris), baris dokumen %5 (%6 baris)")
                         .arg(k.name, x, h.net.toString())
                         .arg(h.rows)
                         .arg(w.net.toString())
                         .arg(w.rows));
        }
        if (wrong > 10)
            fail(QStringLiteral("%1: %2 pasangan dokumen/barang/gudang berbeda dari kartu stok")
                     .arg(k.name)
                     .arg(wrong));
    }

    // What is owed on a purchase or a sale is its total less what the payments settled: never
    // below zero, and nothing settled on a cash one.
    void owed() {
        // Covers all of the shop's purchases and sales that have settlements, not only this run's.
        // It reports cash ones (idtermin 1 or none) with anything settled, and credit ones settled
        // beyond their total.
        for (const TPaymentSide* side : {&TPaymentSide::Hutang(), &TPaymentSide::Piutang()}) {
            const auto ds = OpenOn(
                &db, QStringLiteral("SELECT x.%1, COALESCE(x.idtermin, 1), %2, p.paid FROM %3 x JOIN"
                                    " (SELECT %1, SUM(saldo) paid FROM %4 GROUP BY %1) p ON p.%1 = x.%1"
                                    " WHERE COALESCE(x.idtermin, 1) = 1 OR %2 < p.paid LIMIT 10")
                         .arg(side->sourceKey, SourceTotalSQL(QStringLiteral("x")), side->source,
                              side->settlement));
            for (ds->first(); !ds->eof(); ds->next())
                fail(QStringLiteral("%1 %2: %3 %4 dari total %5%6")
                         .arg(side->SourceTitle(), ds->field(0).asString(), side->actionNoun,
                              ds->field(3).asDecimal().toString(), ds->field(2).asDecimal().toString(),
                              ds->field(1).asInteger() == 1 ? QStringLiteral(" (tunai)") : QString()));
            // The payment's two sides agree.
            const Kind& k = *kinds()[side->isHutang() ? KBayarHutang : KTerimaPiutang];
            const auto unequal = OpenOn(
                &db, QStringLiteral("SELECT h.%1 FROM %2 h WHERE %3 AND (SELECT COALESCE(SUM(s.saldo), 0)"
                                    " FROM %4 s WHERE s.%1 = h.%1) <> (SELECT COALESCE(SUM(m.saldo), 0)"
                                    " FROM %5 m WHERE m.%1 = h.%1) LIMIT 10")
                         .arg(side->key, side->header, filter(k, QStringLiteral("h.") + side->key),
                              side->settlement, side->means));
            for (unequal->first(); !unequal->eof(); unequal->next())
                fail(QStringLiteral("%1 %2: penyelesaian dan pembayarannya tidak sama")
                         .arg(k.name, unequal->field(0).asString()));
        }
    }

    // Each flag says whether some row names the document: not how often it was set or cleared.
    void flags() {
        // Each entry pairs a flag column with the table whose rows set it.
        struct Flag {
            const char *table, *key, *flag, *namer;
        };
        const Flag list[] = {{"beli", "nofaktur", "pembayaran", "pembayaran_penyelesaian"},
                             {"beli", "nofaktur", "retur", "returbeli"},
                             {"jual", "nonota", "penerimaan", "penerimaan_penyelesaian"},
                             {"jual", "nonota", "retur", "returjual"}};
        for (const Flag& f : list) {
            // The flag is compared with EXISTS, which is 0 or 1, so any other value of the flag is
            // also reported. This covers the whole table, not only this run's documents.
            const auto ds =
                OpenOn(&db, QStringLiteral("SELECT x.%1, x.%2 FROM %3 x WHERE x.%2 <>"
                                           " EXISTS (SELECT 1 FROM %4 n WHERE n.%1 = x.%1) LIMIT 10")
                                .arg(QLatin1String(f.key), QLatin1String(f.flag), QLatin1String(f.table),
                                     QLatin1String(f.namer)));
            for (ds->first(); !ds->eof(); ds->next())
                fail(QStringLiteral("%1 %2: %3 = %4, tetapi %5 baris %6 yang menyebutnya")
                         .arg(QLatin1String(f.table), ds->field(0).asString(), QLatin1String(f.flag))
                         .arg(ds->field(1).asInteger())
                         .arg(ds->field(1).asInteger() ? QStringLiteral("tidak ada") : QStringLiteral("ada"),
                              QLatin1String(f.namer)));
        }
    }

    // A return or an exchange names a document that exists and is posted, and never takes back
    // more of a goods than that document holds.
    void takenBack() {
        // Each taker gives the kind, the source's definition and where the return or exchange
        // header names its source.
        struct Taker {
            KindId kind;
            const TSourceDef* source;
            QString header, key, column;
        };
        const Taker list[] = {
            {KReturJual, &SaleSource(), SaleSource().returnHeader, SaleSource().returnKey,
             SaleSource().returnSource},
            {KReturBeli, &PurchaseSource(), PurchaseSource().returnHeader, PurchaseSource().returnKey,
             PurchaseSource().returnSource},
            {KTukarPelanggan, &SaleSource(), SaleSource().exchangeHeader, SaleSource().exchangeKey,
             SaleSource().exchangeSource},
            {KTukarSupplier, &PurchaseSource(), PurchaseSource().exchangeHeader, PurchaseSource().exchangeKey,
             PurchaseSource().exchangeSource},
        };
        QMap<const TSourceDef*, QSet<QString>> sources;
        for (const Taker& t : list) {
            const Kind& k = *kinds()[t.kind];
            const auto ds =
                OpenOn(&db, QStringLiteral("SELECT h.%1, h.%2, s.%3 IS NULL, COALESCE(s.posting, 0) FROM %4 h"
                                           " LEFT JOIN %5 s ON s.%3 = h.%2 WHERE h.%2 <> '' AND %6")
                                .arg(t.key, t.column, t.source->keyField, t.header, t.source->table,
                                     filter(k, QStringLiteral("h.") + t.key)));
            // A source that is gone or no longer posted is reported, but it is still collected for
            // the quantity check below.
            for (ds->first(); !ds->eof(); ds->next()) {
                const QString source = ds->field(1).asString();
                if (ds->field(2).asInteger())
                    fail(QStringLiteral("%1 %2: %3 %4 tidak ada lagi")
                             .arg(k.name, ds->field(0).asString(), t.source->label, source));
                else if (ds->field(3).asInteger() == 0)
                    fail(QStringLiteral("%1 %2: %3 %4 tidak diposting lagi")
                             .arg(k.name, ds->field(0).asString(), t.source->label, source));
                sources[t.source].insert(source);
            }
        }
        int over = 0;
        for (auto it = sources.cbegin(); it != sources.cend(); ++it)
            for (const QString& source : it.value()) {
                // SourceGoodsSQL gives what is left of each goods of the source after its returns
                // and exchanges. A negative remainder means more was taken back than the source
                // held.
                const auto ds = OpenOn(&db, QStringLiteral("SELECT x.kodebarang, x.qtysisa FROM (%1) x"
                                                           " WHERE x.qtysisa < 0")
                                                .arg(SourceGoodsSQL(*it.key(), source, QString())));
                for (ds->first(); !ds->eof(); ds->next())
                    if (over++ < 10)
                        fail(QStringLiteral("%1 %2: barang %3 diretur/ditukar %4 lebih dari yang ada")
                                 .arg(it.key()->label, source, ds->field(0).asString(),
                                      (-ds->field(1).asDecimal()).toString()));
            }
        if (over > 10)
            fail(QStringLiteral("%1 barang diretur/ditukar lebih dari yang ada seluruhnya").arg(over));
        // An exchange has its replacement lines exactly when it says it was replaced.
        for (const TTukarKind* tk : {&TukarPelangganKind(), &TukarSupplierKind()}) {
            // The Kind is found by comparing the TTukarKind's address with the one
            // TukarPelangganKind returns.
            const Kind& k = *kinds()[tk == &TukarPelangganKind() ? KTukarPelanggan : KTukarSupplier];
            const auto ds =
                OpenOn(&db, QStringLiteral("SELECT h.%1 FROM %2 h WHERE %3 AND h.penukaran <>"
                                           " EXISTS (SELECT 1 FROM %4 d WHERE d.%1 = h.%1) LIMIT 10")
                                .arg(tk->keyField, tk->header, filter(k, QStringLiteral("h.") + tk->keyField),
                                     tk->replacement));
            for (ds->first(); !ds->eof(); ds->next())
                fail(QStringLiteral("%1 %2: tanda penukaran tidak sesuai dengan barang penggantinya")
                         .arg(k.name, ds->field(0).asString()));
        }
    }

    // Every stored token once; every document a workstation was told was saved is there under that
    // number, unless a register deleted it.
    void tokens(const Kind& k, const QHash<QString, QString>& saved, const QSet<QString>& deleted, bool pos) {
        QHash<QString, QString> stored;
        const QString column =
            pos ? QStringLiteral("CAST(CAST(bayar AS DECIMAL(19,0)) AS CHAR)") : k.tokenColumn;
        const auto ds = OpenOn(&db, QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4")
                                        .arg(column, k.def.keyField, k.def.table, filter(k, k.def.keyField)));
        int doubled = 0;
        for (ds->first(); !ds->eof(); ds->next()) {
            const QString token = ds->field(0).asString();
            const QString number = ds->field(1).asString();
            // A header without a token is not counted as stored.
            if (token.isEmpty())
                continue;
            if (stored.contains(token)) {
                if (doubled++ < 10)
                    fail(QStringLiteral("%1: tersimpan dua kali (%2 dan %3)")
                             .arg(k.name, stored.value(token), number));
                continue;
            }
            stored.insert(token, number);
        }
        // A document nobody was told about: a cashier who thinks the sale failed takes the money
        // again.
        int untold = 0;
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            if (!saved.contains(it.key()) && untold++ < 10)
                fail(QStringLiteral("%1 %2: tersimpan, tetapi workstation-nya tidak pernah tahu")
                         .arg(k.name, it.value()));
        for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
            // Till tokens are the ones without the "soak:" prefix. The number's prefix keeps a
            // sale of one kind from being checked against the other kind that shares the table.
            const bool mine = pos ? !it.key().startsWith(QLatin1String("soak:"))
                                  : it.key().startsWith(QLatin1String("soak:"));
            if (!mine || !it.value().startsWith(k.prefix))
                continue;
            if (deleted.contains(it.value()))
                continue;
            const QString there = stored.value(it.key());
            // Told saved but not found under its token, and not deleted by a register: the save
            // was lost.
            if (there.isEmpty())
                fail(QStringLiteral("%1 %2: dilaporkan tersimpan, tetapi tidak ada").arg(k.name, it.value()));
            else if (there != it.value())
                fail(QStringLiteral("%1: dilaporkan tersimpan sebagai %2, tersimpan sebagai %3")
                         .arg(k.name, it.value(), there));
        }
    }
};

// Every gap in a goods' running numbers of a warehouse: "kodebarang|idgudang|nourut".
QSet<QString> cardGaps(TKvDB& db) {
    // LAG gives the previous running number of the same goods and warehouse, and 0 for the first.
    // Numbering is therefore expected from 1. Rows 1, 2, 5 give gaps 3 and 4; a first row of 3
    // gives 1 and 2.
    QSet<QString> gaps;
    const auto ds =
        OpenOn(&db, QStringLiteral("SELECT kodebarang, idgudang, prev, nourut FROM ("
                                   " SELECT kodebarang, idgudang, nourut, COALESCE(LAG(nourut) OVER"
                                   " (PARTITION BY kodebarang, idgudang ORDER BY nourut), 0) AS prev"
                                   " FROM kartu_stok) x WHERE nourut > prev + 1"));
    for (ds->first(); !ds->eof(); ds->next()) {
        const QString pair =
            ds->field(0).asString() + QLatin1Char('|') + ds->field(1).asString() + QLatin1Char('|');
        for (int n = ds->field(2).asInteger() + 1; n < ds->field(3).asInteger(); ++n)
            gaps.insert(pair + QString::number(n));
    }
    return gaps;
}

// Every goods and warehouse whose stock is below zero: "kodebarang|idgudang".
QSet<QString> negativeStock(TKvDB& db) {
    // Taken before and after the run, so only pairs that went below zero during it are reported.
    QSet<QString> pairs;
    const auto ds =
        OpenOn(&db, QStringLiteral("SELECT kodebarang, idgudang FROM barang_saldo WHERE stok < 0"));
    for (ds->first(); !ds->eof(); ds->next())
        pairs.insert(ds->field(0).asString() + QLatin1Char('|') + ds->field(1).asString());
    return pairs;
}

// Drops before creating, so a table or trigger left by a run that ended before removeRemovalLog
// does not make CREATE fail. FOLLOWS names an existing trigger on kartu_stok, so this fails on a
// shop without it.
void installRemovalLog(TKvDB& db) {
    db.Execute(QStringLiteral("DROP TRIGGER IF EXISTS soak_kartu_stok_hapus"));
    db.Execute(QStringLiteral("DROP TABLE IF EXISTS soak_kartu_hapus"));
    db.Execute(QStringLiteral(
        "CREATE TABLE soak_kartu_hapus (kodebarang VARCHAR(20) NOT NULL, idgudang INT NOT NULL,"
        " nourut INT NOT NULL, kodetransaksi VARCHAR(20), KEY (kodebarang, idgudang, nourut))"
        " ENGINE=InnoDB"));
    // Runs for every deleted card row, whatever session deletes it. The final check excuses a gap
    // only when its exact goods, warehouse and running number are logged here.
    db.Execute(
        QStringLiteral("CREATE TRIGGER soak_kartu_stok_hapus AFTER DELETE ON kartu_stok FOR EACH ROW"
                       " FOLLOWS kartu_stok_saldo_del"
                       " INSERT INTO soak_kartu_hapus VALUES (OLD.kodebarang, OLD.idgudang, OLD.nourut,"
                       " OLD.kodetransaksi)"));
}

void removeRemovalLog(TKvDB& db) {
    // Reached only when run gets through the whole check.
    db.Execute(QStringLiteral("DROP TRIGGER IF EXISTS soak_kartu_stok_hapus"));
    db.Execute(QStringLiteral("DROP TABLE IF EXISTS soak_kartu_hapus"));
}

// ---- start ----------------------------------------------------------------------------------------

void readShop(TKvDB& db) {
    // Busy goods: group 'Barang' with a code and a barcode, a tier-1 price and at least 20 in
    // warehouse 1. They are taken with the most stock first, up to opt.hotGoods.
    const auto goods =
        OpenOn(&db, QStringLiteral("SELECT b.kodebarang, b.kode, b.barcode FROM barang b"
                                   " JOIN barang_saldo s ON s.kodebarang = b.kodebarang AND s.idgudang = %1"
                                   " JOIN barang_harga h ON h.kodebarang = b.kodebarang AND h.idharga = 1"
                                   " WHERE b.grup = 'Barang' AND b.barcode <> '' AND b.kode <> ''"
                                   " AND s.stok >= 20 ORDER BY s.stok DESC LIMIT %2")
                        .arg(shop.gudang1)
                        .arg(opt.hotGoods));
    for (goods->first(); !goods->eof(); goods->next()) {
        const QString k = goods->field(0).asString();
        shop.goods << k;
        shop.kode.insert(k, goods->field(1).asString());
        shop.barcode.insert(k, goods->field(2).asString());
    }
    if (shop.goods.size() < 20)
        throw EKvError(
            QStringLiteral("toko ini hanya mempunyai %1 barang dengan stok di gudang %2; buat toko dengan "
                           "lumbara-generate-shop")
                .arg(shop.goods.size())
                .arg(shop.gudang1));
    // Returns the whole dataset. Callers read the current row, which is the first.
    auto first = [&](const QString& sql) { return OpenOn(&db, sql); };
    {
        const auto u = first(QStringLiteral("SELECT iduser FROM user ORDER BY iduser LIMIT 1"));
        shop.iduser = u->field(0).asInteger();
        const auto k =
            first(QStringLiteral("SELECT idkaryawan, nama FROM karyawan ORDER BY idkaryawan LIMIT 1"));
        shop.idkaryawan = k->field(0).asInteger();
        shop.karyawan = k->field(1).asString();
        // A supplier of its own without a debt limit: its purchases on credit are never refused
        // for the debts the generated shop left.
        const QString soakSupplier = QStringLiteral("Pemasok Uji Beban");
        // Inserted only when no supplier of that name exists, so repeated runs reuse the same one.
        db.Execute(QStringLiteral("INSERT INTO supplier (nama, alamat, maxhutang) SELECT %1, 'Jl. Uji 1', 0"
                                  " FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM supplier WHERE nama = %1)")
                       .arg(Quote(soakSupplier)));
        const auto s = first(QStringLiteral("SELECT idsupplier, nama FROM supplier WHERE nama = %1"
                                            " ORDER BY idsupplier LIMIT 1")
                                 .arg(Quote(soakSupplier)));
        shop.idsupplier = s->field(0).asInteger();
        shop.supplier = s->field(1).asString();
        // The first term other than id 1. Check::owed treats idtermin 1, or none, as cash.
        const auto t =
            first(QStringLiteral("SELECT idtermin, termin, hari, bulan, tahun FROM termin WHERE idtermin <> 1"
                                 " ORDER BY idtermin LIMIT 1"));
        if (!t->isEmpty()) {
            shop.creditTermin = t->field(0).asInteger();
            shop.creditTerminName = t->field(1).asString();
            shop.creditHari = t->field(2).asInteger();
            shop.creditBulan = t->field(3).asInteger();
            shop.creditTahun = t->field(4).asInteger();
        }
        const auto tipe = first(QStringLiteral("SELECT id, tipe FROM stoktaking_tipe ORDER BY id LIMIT 1"));
        shop.idtipe = tipe->field(0).asInteger();
        shop.tipe = tipe->field(1).asString();
        // The two lowest warehouse ids. When only one exists, the second stays empty and the check
        // after the customers refuses the shop.
        const auto g =
            first(QStringLiteral("SELECT idgudang, asalgudang FROM gudang ORDER BY idgudang LIMIT 2"));
        shop.gudang1 = g->field(0).asInteger();
        shop.namaGudang1 = g->field(1).asString();
        g->next();
        shop.gudang2 = g->eof() ? 0 : g->field(0).asInteger();
        shop.namaGudang2 = g->eof() ? QString() : g->field(1).asString();
    }
    // Up to 50 customers on price tier 1. Invoices and receipts draw from them.
    const auto c =
        first(QStringLiteral("SELECT idpelanggan, nama, alamat, idharga FROM pelanggan WHERE idharga = 1"
                             " ORDER BY idpelanggan LIMIT 50"));
    for (c->first(); !c->eof(); c->next())
        shop.customers << Customer{c->field(0).asInteger(), c->field(1).asString(), c->field(2).asString(),
                                   1};
    if (shop.customers.isEmpty() || shop.gudang2 == 0)
        throw EKvError(QStringLiteral("toko ini tidak mempunyai pelanggan atau gudang kedua"));
}

void printFigures(double seconds) {
    // One row per kind and per register action. The rate is done divided by the real run time. p50
    // and p99 are the percentiles of the save times in milliseconds.
    std::printf("\n%-22s %8s %8s %8s %8s %8s %9s %9s %9s\n", "jenis", "selesai", "ditolak", "konflik",
                "putus", "raguan", "per detik", "p50 ms", "p99 ms");
    auto row = [&](const QString& name, Figures& f) {
        std::printf("%-22s %8ld %8ld %8ld %8ld %8ld %9.2f %9.1f %9.1f\n", qPrintable(name), f.done.load(),
                    f.refused.load(), f.conflicts.load(), f.outages.load(), f.unknown.load(),
                    double(f.done.load()) / std::max(seconds, 0.001),
                    double(percentile(f.micros, 0.50)) / 1000.0, double(percentile(f.micros, 0.99)) / 1000.0);
    };
    for (const auto& k : kinds())
        row(k->name, k->figures);
    for (int a = 0; a < ActionCount; ++a)
        row(QString::fromLatin1(kActionNames[a]), actionFigures[a]);
    std::printf(
        "(raguan: the commit's outcome was not heard and the document was found stored afterwards)\n");
    // Counts kept by the database layer of transactions it ran again after a deadlock or a
    // lock-wait timeout.
    const TKvLockRetries r = KvLockRetriesSoFar();
    std::printf("transactions run again: %ld after deadlock (1213), %ld after lock-wait timeout (1205)\n",
                r.deadlocks, r.timeouts);
    // The most frequent reasons of each kind; the rest only counted.
    auto reasons = [](const QString& name, Figures& f) {
        std::vector<std::pair<int, QString>> list;
        for (auto it = f.reasons.cbegin(); it != f.reasons.cend(); ++it)
            list.emplace_back(it.value(), it.key());
        // Most frequent first. The first six are printed with their counts, and the rest are
        // summed with the number of remaining reasons.
        std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        int rest = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (i < 6)
                std::printf("  %s ditolak %dx: %s\n", qPrintable(name), list[i].first,
                            qPrintable(list[i].second));
            else
                rest += list[i].first;
        }
        if (rest)
            std::printf("  %s ditolak %dx: %lld alasan lain\n", qPrintable(name), rest,
                        qlonglong(list.size() - 6));
    };
    for (const auto& k : kinds())
        reasons(k->name, k->figures);
    for (int a = 0; a < ActionCount; ++a)
        reasons(QString::fromLatin1(kActionNames[a]), actionFigures[a]);
}

int run() {
    // The server comes only from the environment. With --servers, the host is taken from the list
    // and the env host may be empty.
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    shop.host = env.value(QStringLiteral("LUMBARA_TEST_HOST"));
    shop.port = env.value(QStringLiteral("LUMBARA_TEST_PORT")).toInt();
    shop.user = env.value(QStringLiteral("LUMBARA_TEST_USER"));
    shop.password = env.value(QStringLiteral("LUMBARA_TEST_PASSWORD"));
    shop.database = opt.database;
    if (opt.servers.isEmpty() && (shop.host.isEmpty() || shop.port == 0)) {
        std::fprintf(stderr, "lumbara-soak: set LUMBARA_TEST_HOST, LUMBARA_TEST_PORT, LUMBARA_TEST_USER and "
                             "LUMBARA_TEST_PASSWORD to the server of the shop.\n");
        return 2;
    }
    std::unique_ptr<TKvDB> main = connect(-1);
    // Kinds are built before the prefixes and baselines are read into them, and both happen before
    // any workstation saves. That way the baseline is the last number that existed before the run.
    buildKinds();
    readShop(*main);
    for (auto& k : kinds()) {
        const auto ds = OpenOn(
            main.get(), QStringLiteral("SELECT prefix, COALESCE(noakhir, 0) FROM tempnomor WHERE tabel = %1")
                            .arg(Quote(k->numbering)));
        if (ds->isEmpty())
            throw EKvError(QStringLiteral("penomoran %1 tidak ada").arg(k->numbering));
        k->prefix = ds->field(0).asString();
        k->baseline = ds->field(1).asInteger();
    }
    // Taken before the removal log is installed and any thread starts. Gaps and negative stock
    // that already existed are then not blamed on the run.
    const QSet<QString> gapsBefore = cardGaps(*main);
    const QSet<QString> negativeBefore = negativeStock(*main);
    installRemovalLog(*main);

    std::printf("lumbara-soak: %d tills, %d back-office workstations, %d s on %s (%lld goods busy)%s\n",
                opt.tills, opt.office, opt.seconds, qPrintable(shop.database), qlonglong(shop.goods.size()),
                opt.killEvery
                    ? qPrintable(QStringLiteral("; the server is killed about every %1 s").arg(opt.killEvery))
                    : "");
    std::fflush(stdout);

    // Removed with everything in it when run returns.
    QTemporaryDir pendingDir;
    std::vector<std::unique_ptr<TKvDB>> connections;
    std::vector<std::unique_ptr<Till>> tills;
    std::vector<std::unique_ptr<Office>> offices;
    // One connection per till, then per office, with indexes 0 to tills + office − 1, so on a
    // cluster they spread over the nodes one after another.
    for (int i = 0; i < opt.tills; ++i) {
        connections.push_back(connect(i));
        auto t = std::make_unique<Till>();
        t->index = i;
        t->db = connections.back().get();
        t->random = std::mt19937(opt.run * 1000u + unsigned(i));
        t->sale = std::make_unique<TPosSale>(t->db);
        t->sale->SetUser(shop.iduser);
        t->sale->SetKaryawan(shop.idkaryawan);
        t->pending =
            std::make_unique<TPendingStore>(pendingDir.filePath(QStringLiteral("temppending%1.mdb").arg(i)));
        tills.push_back(std::move(t));
    }
    for (int i = 0; i < opt.office; ++i) {
        connections.push_back(connect(opt.tills + i));
        auto o = std::make_unique<Office>();
        o->index = i;
        o->db = connections.back().get();
        o->random = std::mt19937(opt.run * 2000u + unsigned(i));
        offices.push_back(std::move(o));
    }

    QElapsedTimer clock;
    clock.start();
    // Shared by every workstation thread and by killer.
    const qint64 deadline = nowMs() + opt.seconds * 1000LL;
    QStringList crashes;
    std::mutex crashMutex;
    // Wraps a thread body so that an exception ending it is recorded as a crash. Without the
    // catch, an exception leaving a std::thread would terminate the whole program before the
    // check.
    auto guarded = [&](const QString& who, const std::function<void()>& body) {
        return [&, who, body] {
            try {
                body();
            } catch (const std::exception& e) {
                const std::lock_guard<std::mutex> lock(crashMutex);
                crashes << QStringLiteral("%1 berhenti: %2").arg(who, QString::fromUtf8(e.what()));
            }
        };
    };
    std::vector<std::thread> threads;
    for (auto& t : tills)
        threads.emplace_back(
            guarded(QStringLiteral("kasir %1").arg(t->index + 1), [&, p = t.get()] { p->loop(deadline); }));
    for (auto& o : offices)
        threads.emplace_back(guarded(QStringLiteral("back office %1").arg(o->index + 1),
                                     [&, p = o.get()] { officeLoop(*p, deadline); }));
    std::thread killThread;
    if (opt.killEvery > 0)
        killThread = std::thread([deadline] { killer(deadline); });
    // A line a minute, so that a long run shows it is alive.
    std::thread progress([&] {
        // Wakes every 200 ms, so it notices stopping or the deadline soon after.
        qint64 next = nowMs() + 60000;
        while (!stopping && nowMs() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            if (nowMs() >= next) {
                next += 60000;
                std::printf("  %3lld s: %ld sales at the tills, %ld kills\n", clock.elapsed() / 1000,
                            posKind().figures.done.load(), kills.load());
                std::fflush(stdout);
            }
        }
    });
    // Workstations are joined first. stopping is set only after they are all done, so killer can
    // still kill while a save retries past the deadline. The seconds then include that tail.
    for (std::thread& th : threads)
        th.join();
    const double seconds = double(clock.elapsed()) / 1000.0;
    stopping = true;
    if (killThread.joinable())
        killThread.join();
    progress.join();
    long parked = 0, reconnects = 0;
    for (auto& t : tills) {
        parked += t->parked;
        reconnects += t->reconnects;
    }
    // Tills and offices hold raw pointers into connections, so they are destroyed first.
    tills.clear();
    offices.clear();
    connections.clear();

    printFigures(seconds);
    std::printf(
        "tills: %.2f sales/s, %ld sales parked and taken back, %ld reconnects; server killed %ld times\n",
        double(posKind().figures.done.load()) / seconds, parked, reconnects, kills.load());

    // ---- the check ----
    main->markLost();
    waitForServer(main.get());
    Check check{*main, {}};
    for (const QString& c : crashes)
        check.fail(c);
    QSet<QString> deleted;
    QHash<QString, QString> saved;
    {
        // The workstations have finished, but the lock keeps the copy consistent with the ledger's
        // own rule.
        const std::lock_guard<std::mutex> lock(ledger.mutex);
        deleted = ledger.deleted;
        saved = ledger.saved;
    }
    for (auto& k : kinds()) {
        check.numbers(*k, deleted);
        check.complete(*k);
        check.cardRows(*k);
        // Only the POS kind reads its tokens from bayar; the others use their token column.
        check.tokens(*k, saved, deleted, k.get() == &posKind());
    }
    check.owed();
    check.flags();
    check.takenBack();
    // Left behind by a save that never finished: the till writes under a temporary key first.
    const int temp =
        main->OpenScalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM jual WHERE nonota LIKE '~%')"
                                        " + (SELECT COUNT(*) FROM kartu_stok WHERE kodetransaksi LIKE '~%')"),
                         ftInteger)
            .toInt();
    if (temp)
        check.fail(QStringLiteral("%1 baris dengan nomor sementara tertinggal").arg(temp));
    // Running numbers: a gap only where a row was removed.
    {
        // Card rows the trigger logged as deleted during the run, keyed like cardGaps: goods,
        // warehouse, running number.
        QSet<QString> removed;
        const auto ds =
            OpenOn(main.get(), QStringLiteral("SELECT kodebarang, idgudang, nourut FROM soak_kartu_hapus"));
        for (ds->first(); !ds->eof(); ds->next())
            removed.insert(ds->field(0).asString() + QLatin1Char('|') + ds->field(1).asString() +
                           QLatin1Char('|') + ds->field(2).asString());
        int shown = 0, bad = 0;
        for (const QString& g : cardGaps(*main)) {
            // A gap is excused when it existed before the run, or when a logged deletion removed
            // exactly that row.
            if (gapsBefore.contains(g) || removed.contains(g))
                continue;
            if (shown++ < 10)
                check.fail(
                    QStringLiteral("kartu stok %1: nomor urut hilang tanpa baris yang dihapus").arg(g));
            ++bad;
        }
        if (bad > 10)
            check.fail(QStringLiteral("kartu stok: %1 nomor urut hilang seluruhnya").arg(bad));
        std::printf("card rows removed by un-posting and deleting: %lld\n", qlonglong(removed.size()));
    }
    // Counted by the library from barang_saldo against kartu_stok over the whole shop.
    const int balances = StockBalanceMismatches(main.get());
    if (balances)
        check.fail(QStringLiteral("barang_saldo berbeda dari kartu stok pada %1 pasangan barang/gudang")
                       .arg(balances));
    // Nothing the soak did leaves a warehouse's stock below zero where it was not. A count is
    // the exception: it gives the stock as at the start of its day, so a count that took
    // something off a goods the tills sold that day leaves it below zero, and the shop is to
    // see that.
    {
        const Kind& counts = *kinds()[KPenyesuaian];
        int shown = 0, bad = 0, counted = 0;
        for (const QString& pair : negativeStock(*main)) {
            if (negativeBefore.contains(pair))
                continue;
            const QStringList p = pair.split(QLatin1Char('|'));
            // Excused when one of this run's counts (card kind 4) took stock off that goods and
            // warehouse.
            if (main->OpenScalar(
                        QStringLiteral("SELECT COUNT(*) FROM kartu_stok WHERE kodebarang = %1"
                                       " AND idgudang = %2 AND jenistransaksi = 4 AND stok_out > 0"
                                       " AND %3")
                            .arg(Quote(p[0]), IdSQL(p[1]),
                                 soakFilter(QStringLiteral("kodetransaksi"), counts.prefix, counts.baseline)),
                        ftInteger)
                    .toInt() > 0) {
                ++counted;
                continue;
            }
            if (shown++ < 10)
                check.fail(QStringLiteral("stok %1 menjadi minus").arg(pair));
            ++bad;
        }
        if (bad > 10)
            check.fail(QStringLiteral("stok minus pada %1 pasangan barang/gudang seluruhnya").arg(bad));
        std::printf("goods below zero after a count of the day's start that the tills sold past: %d\n",
                    counted);
    }
    // Only reached when nothing in the check threw. The table is read above before it is dropped
    // here.
    removeRemovalLog(*main);

    // Deleted documents are numbers the registers removed. What is still in unknown are tokens
    // never found stored after an outage.
    std::printf("\ndocuments deleted by the registers: %lld; saves cut off by the server and refused when"
                " tried again (not stored): %lld\n",
                qlonglong(deleted.size()), qlonglong(ledger.unknown.size()));
    if (check.violations.isEmpty()) {
        std::printf("invariants: all hold\n");
        return 0;
    }
    std::printf("invariants: %lld VIOLATIONS\n", qlonglong(check.violations.size()));
    for (const QString& v : check.violations)
        std::printf("  PELANGGARAN: %s\n", qPrintable(v));
    return 1;
}

} // namespace

// Reads the options into opt, refuses values that make no sense, then runs the soak. An EKvError
// that escapes run ends it with status 1 and its message.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tills and back office at once for a set time; then the checks."));
    parser.addHelpOption();
    const QCommandLineOption database(
        QStringLiteral("database"), QStringLiteral("The shop."), QStringLiteral("name"),
        QProcessEnvironment::systemEnvironment().value(QStringLiteral("LUMBARA_BENCH_DATABASE"),
                                                       QStringLiteral("bench_shop")));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("How long (600)."),
                                     QStringLiteral("s"), QStringLiteral("600"));
    const QCommandLineOption tills(QStringLiteral("tills"), QStringLiteral("Tills (8)."), QStringLiteral("n"),
                                   QStringLiteral("8"));
    const QCommandLineOption office(QStringLiteral("office"), QStringLiteral("Back-office workstations (2)."),
                                    QStringLiteral("n"), QStringLiteral("2"));
    const QCommandLineOption runOption(QStringLiteral("run"),
                                       QStringLiteral("Which random run (1): the same number repeats it."),
                                       QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption killEvery(QStringLiteral("kill-every"),
                                       QStringLiteral("Kill the server about every S seconds during saves."),
                                       QStringLiteral("S"), QStringLiteral("0"));
    const QCommandLineOption serverData(QStringLiteral("server-data"),
                                        QStringLiteral("The server's data folder (its mariadbd.pid)."),
                                        QStringLiteral("dir"));
    const QCommandLineOption serverStart(
        QStringLiteral("server-start"),
        QStringLiteral("Command that starts the server again and waits until it answers."),
        QStringLiteral("command"), QStringLiteral(LUMBARA_SOURCE_DIR "/scripts/dbserver.sh start"));
    const QCommandLineOption maxKills(QStringLiteral("kills"),
                                      QStringLiteral("Kill the server at most N times (0: no limit)."),
                                      QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption servers(
        QStringLiteral("servers"),
        QStringLiteral("The nodes of a cluster (host:port,...): the workstations spread over them and fail"
                       " over between them; LUMBARA_TEST_HOST/PORT are then not used."),
        QStringLiteral("list"));
    parser.addOptions(
        {database, seconds, tills, office, runOption, killEvery, maxKills, serverData, serverStart, servers});
    parser.process(app);
    // Empty entries, such as those from a trailing comma, are dropped. An empty list means the
    // single server from the environment.
    opt.servers = parser.value(servers).split(QLatin1Char(','), Qt::SkipEmptyParts);
    opt.database = parser.value(database);
    opt.seconds = parser.value(seconds).toInt();
    opt.tills = parser.value(tills).toInt();
    opt.office = parser.value(office).toInt();
    opt.run = parser.value(runOption).toUInt();
    opt.killEvery = parser.value(killEvery).toInt();
    opt.maxKills = parser.value(maxKills).toInt();
    opt.serverData = parser.value(serverData);
    opt.serverStart = parser.value(serverStart);
    // Tills or the back office may be 0, but not both. A negative value, or 0 seconds, is refused
    // with status 2.
    if (opt.seconds <= 0 || opt.tills < 0 || opt.office < 0 || opt.tills + opt.office == 0 ||
        opt.killEvery < 0 || opt.maxKills < 0) {
        std::fprintf(stderr,
                     "lumbara-soak: --seconds, --tills, --office and --kill-every take positive numbers\n");
        return 2;
    }
    // Killing needs the pid file, so --kill-every without --server-data is refused before anything
    // connects.
    if (opt.killEvery > 0 && opt.serverData.isEmpty()) {
        std::fprintf(stderr,
                     "lumbara-soak: --kill-every needs --server-data (the folder with mariadbd.pid)\n");
        return 2;
    }
    try {
        return run();
    } catch (const EKvError& e) {
        std::fprintf(stderr, "lumbara-soak: %s\n", qPrintable(e.message()));
        return 1;
    }
}
