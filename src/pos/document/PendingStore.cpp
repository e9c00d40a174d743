/*
 * Keeps parked sales in a local SQLite file, with one HeaderPending row per sale and its
 * DetailPending lines, amounts stored as decimal text. The constructor opens and checks the file.
 * A file judged damaged is renamed aside with its journals, and a fresh store is made along with a
 * notice for the cashier; damaged means a folder, not SQLite, failing quick_check, or holding
 * other tables or lacking columns. Statement wraps prepared statements and sends every SQLite
 * error to fail, which throws EDamagedStore for corruption codes and EKvError otherwise. Park,
 * Restore and RemoveAll each run in one IMMEDIATE transaction.
 */
#include "PendingStore.h"

#include "KvExceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace {

// AUTOINCREMENT stops the number of a taken sale from being given out again. The cascade acts only
// because open turns foreign_keys on.
const char* const SchemaSQL =
    "CREATE TABLE IF NOT EXISTS HeaderPending ("
    " PendingKe INTEGER PRIMARY KEY AUTOINCREMENT,"
    " Tanggal TEXT);"
    // Amounts are kept as decimal text: the store must give back exactly what was parked.
    "CREATE TABLE IF NOT EXISTS DetailPending ("
    " PendingKe INTEGER NOT NULL REFERENCES HeaderPending (PendingKe) ON DELETE CASCADE,"
    " nourut INTEGER NOT NULL,"
    " kodebarang TEXT, kode TEXT, namabarang TEXT, grup TEXT,"
    " qty TEXT, harga TEXT, diskon TEXT,"
    " idsatuan INTEGER, satuan TEXT, faktor TEXT,"
    " diskpersen TEXT, disknominal TEXT, disknilai TEXT, diskabc TEXT, diskabcnominal TEXT,"
    " subtotal TEXT, bonus INTEGER NOT NULL DEFAULT 0);"
    "CREATE INDEX IF NOT EXISTS DetailPending_PendingKe ON DetailPending (PendingKe, nourut);";

// Stored times have whole seconds and no zone; Sales reads them back with the same format.
const QString DateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The columns the statements below use, per table.
const struct {
    const char* table;
    // Compared without case against what the file holds; SchemaSQL must create these same columns.
    QStringList columns;
} Layout[] = {
    {"HeaderPending", {QStringLiteral("PendingKe"), QStringLiteral("Tanggal")}},
    {"DetailPending",
     {QStringLiteral("PendingKe"), QStringLiteral("nourut"), QStringLiteral("kodebarang"),
      QStringLiteral("kode"), QStringLiteral("namabarang"), QStringLiteral("grup"), QStringLiteral("qty"),
      QStringLiteral("harga"), QStringLiteral("diskon"), QStringLiteral("idsatuan"), QStringLiteral("satuan"),
      QStringLiteral("faktor"), QStringLiteral("diskpersen"), QStringLiteral("disknominal"),
      QStringLiteral("disknilai"), QStringLiteral("diskabc"), QStringLiteral("diskabcnominal"),
      QStringLiteral("subtotal"), QStringLiteral("bonus")}},
};

// A file that cannot be the store: it is set aside when opened, and reported as any failure later.
class EDamagedStore : public EKvError {
public:
    // The reason is kept without the prefix, so that the notice and setAside's error can quote it.
    explicit EDamagedStore(const QString& reason)
        : EKvError(QStringLiteral("Penyimpanan pending rusak: ") + reason), m_reason(reason) {}
    const QString& reason() const { return m_reason; }

private:
    QString m_reason;
};

// The reason in the cashier's words when the result code says the file itself is damaged.
QString damageOf(int rc) {
    // Only the primary result code counts: extended codes add bits above the low byte. Any other
    // code gives an empty reason, which callers take as "not damage".
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("bukan file database");
    case SQLITE_CORRUPT:
        return QStringLiteral("isi database rusak");
    default:
        return QString();
    }
}

} // namespace

// A prepared statement that finalizes itself.
class TPendingStore::Statement {
public:
    Statement(const TPendingStore& store, const char* sql) : m_store(store) {
        // A failed prepare throws, with the SQL text added to the message.
        if (sqlite3_prepare_v2(store.m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            store.fail(QString::fromUtf8(sql));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int i, int value) { check(sqlite3_bind_int(m_stmt, i, value)); }
    void bind(int i, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the text, since utf8 is freed when this call returns.
        check(sqlite3_bind_text(m_stmt, i, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
    }
    // Decimals are bound as text, matching the TEXT columns.
    void bind(int i, const Decimal& value) { bind(i, value.toString()); }
    // True while there is a row.
    bool step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        // Any code other than ROW or DONE throws, so a read loop ends either normally or by
        // exception.
        if (rc != SQLITE_DONE)
            m_store.fail(QString());
        return false;
    }
    void run() {
        step();
        // Reset lets the same statement be bound and run again, as insertSale does for each line.
        sqlite3_reset(m_stmt);
    }
    int integer(int col) const { return sqlite3_column_int(m_stmt, col); }
    QString text(int col) const {
        // A NULL column comes back as an empty string.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col)),
                                 sqlite3_column_bytes(m_stmt, col));
    }
    Decimal decimal(int col) const {
        bool ok = false;
        const Decimal d = Decimal::fromString(text(col), &ok);
        // Text that is not a decimal gives a default Decimal instead of failing.
        return ok ? d : Decimal();
    }

private:
    void check(int rc) const {
        if (rc != SQLITE_OK)
            m_store.fail(QString());
    }
    const TPendingStore& m_store;
    sqlite3_stmt* m_stmt = nullptr;
};

QString TPendingStore::DefaultFileName() {
    // Resolved against the working folder when called.
    return QDir::current().absoluteFilePath(QStringLiteral("temppending.mdb"));
}

TPendingStore::TPendingStore(const QString& fileName) : m_fileName(fileName) {
    try {
        open();
    } catch (const EDamagedStore& e) {
        close();
        const QString aside = setAside(e.reason());
        try {
            open();
        } catch (...) {
            close();
            throw;
        }
        // The notice is the only sign that the file was swapped; callers must show it.
        m_notice =
            QStringLiteral("Penyimpanan pending %1 rusak (%2). File itu disimpan sebagai %3 dan "
                           "penyimpanan pending baru dibuat; penjualan dapat dilanjutkan.")
                .arg(QDir::toNativeSeparators(m_fileName), e.reason(), QDir::toNativeSeparators(aside));
    } catch (...) {
        close();
        throw;
    }
}

TPendingStore::~TPendingStore() {
    close();
}

void TPendingStore::open() {
    if (QFileInfo(m_fileName).isDir())
        throw EDamagedStore(QStringLiteral("berupa folder"));
    // Told by its first bytes before SQLite opens it: SQLite would play a journal beside it
    // back, and so throw away what may be the only copy of a parked sale.
    if (QFile head(m_fileName); head.open(QIODevice::ReadOnly)) {
        const QByteArray start = head.read(16);
        // A missing or empty file is left for SQLite to create; any other start than the 16-byte
        // SQLite header counts as damage.
        if (!start.isEmpty() && start != QByteArray("SQLite format 3", 16))
            throw EDamagedStore(damageOf(SQLITE_NOTADB));
    }
    const QByteArray path = QDir::toNativeSeparators(m_fileName).toUtf8();
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // SQLite can return a handle even when opening fails; its message is read before it is
        // closed.
        const QString message = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
        close();
        throw EKvError(
            QStringLiteral("Penyimpanan pending %1 tidak bisa dibuka: %2").arg(m_fileName, message));
    }
    // Another program on this machine may be parking at the same moment: wait, do not fail.
    sqlite3_busy_timeout(m_db, 5000);
    // Without foreign_keys the cascade in SchemaSQL would not act; synchronous FULL makes each
    // commit wait until it is flushed to disk.
    exec("PRAGMA foreign_keys = ON");
    exec("PRAGMA synchronous = FULL");
    {
        // Reads every page: damage is found now, not when a parked sale is taken back.
        Statement check(*this, "PRAGMA quick_check");
        // quick_check answers a single "ok" row when it finds nothing wrong.
        if (!check.step() || check.text(0) != u"ok")
            throw EDamagedStore(damageOf(SQLITE_CORRUPT));
    }
    prepareTables();
}

void TPendingStore::close() {
    sqlite3_close(m_db);
    m_db = nullptr;
}

// Runs before SchemaSQL, so a file belonging to another program is refused before anything is
// created in it.
void TPendingStore::prepareTables() const {
    // Tables of another program: its file, not ours to write into.
    {
        QStringList tables, other;
        for (const auto& table : Layout)
            tables << QString::fromLatin1(table.table).toLower();
        // Names starting with sqlite are SQLite's own tables, such as sqlite_sequence, which
        // AUTOINCREMENT creates.
        Statement list(*this,
                       "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'");
        while (list.step())
            if (!tables.contains(list.text(0).toLower()))
                other << list.text(0);
        if (!other.isEmpty())
            throw EDamagedStore(
                QStringLiteral("berisi tabel lain: %1").arg(other.join(QStringLiteral(", "))));
    }
    for (const auto& table : Layout) {
        // table_info gives one row per column, with the name in column 1.
        Statement info(*this, (QByteArrayLiteral("PRAGMA table_info(") + table.table + ')').constData());
        QStringList present;
        while (info.step())
            present << info.text(1).toLower();
        // A missing table is made below.
        for (const QString& column : table.columns)
            if (!present.isEmpty() && !present.contains(column.toLower()))
                throw EDamagedStore(
                    QStringLiteral("tabel %1 tanpa kolom %2").arg(QString::fromLatin1(table.table), column));
    }
    // IF NOT EXISTS leaves tables that are already there unchanged; extra columns in them are
    // allowed.
    exec(SchemaSQL);
}

QString TPendingStore::setAside(const QString& reason) const {
    // The copy's name carries the local time to the second. A clash appends -2, -3 and so on until
    // the name is free, and a dangling link also counts as taken.
    const QString base = m_fileName + QStringLiteral(".rusak-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = base + QStringLiteral("-%1").arg(n);
    // If the file cannot be moved, no new store is made over it; the constructor passes this error
    // on.
    if (!QDir().rename(m_fileName, aside))
        throw EKvError(
            QStringLiteral("Penyimpanan pending %1 rusak (%2) dan tidak dapat dipindahkan ke %3")
                .arg(QDir::toNativeSeparators(m_fileName), reason, QDir::toNativeSeparators(aside)));
    // Its journal goes with it: beside a new store it would be played back into that one.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (QFileInfo::exists(m_fileName + QLatin1String(suffix)))
            QDir().rename(m_fileName + QLatin1String(suffix), aside + QLatin1String(suffix));
    return aside;
}

void TPendingStore::fail(const QString& what) const {
    // The connection's current error code decides the kind, so corruption found during use also
    // comes out as EDamagedStore.
    if (const QString damage = damageOf(sqlite3_errcode(m_db)); !damage.isEmpty())
        throw EDamagedStore(damage);
    QString message =
        QStringLiteral("Penyimpanan pending gagal: %1").arg(QString::fromUtf8(sqlite3_errmsg(m_db)));
    if (!what.isEmpty())
        message += QStringLiteral("\n") + what;
    throw EKvError(message);
}

void TPendingStore::exec(const char* sql) const {
    char* error = nullptr;
    // sqlite3_exec runs every statement in the text, which SchemaSQL relies on.
    if (const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &error); rc != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : "");
        sqlite3_free(error);
        if (const QString damage = damageOf(rc); !damage.isEmpty())
            throw EDamagedStore(damage);
        throw EKvError(QStringLiteral("Penyimpanan pending gagal: %1").arg(message));
    }
}

template <class F> auto TPendingStore::transaction(F&& body) {
    // IMMEDIATE takes the write lock at once, so a second program cannot take the same sale
    // between our read and our delete.
    exec("BEGIN IMMEDIATE");
    // Any throw from body, a failed COMMIT included, rolls back. The rollback's own result is
    // ignored, so the first error is the one that goes out.
    try {
        auto result = body();
        exec("COMMIT");
        return result;
    } catch (...) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

QList<TPendingSale> TPendingStore::Sales() const {
    // Oldest first, since PendingKe only grows.
    Statement s(*this, "SELECT PendingKe, Tanggal FROM HeaderPending ORDER BY PendingKe");
    QList<TPendingSale> sales;
    while (s.step())
        sales.append({s.integer(0), QDateTime::fromString(s.text(1), DateFormat)});
    return sales;
}

QList<TPosLine> TPendingStore::Lines(int pendingKe) const {
    Statement s(*this,
                "SELECT nourut, kodebarang, kode, namabarang, grup, qty, harga, diskon, idsatuan, satuan,"
                " faktor, diskpersen, disknominal, disknilai, diskabc, diskabcnominal, subtotal, bonus"
                " FROM DetailPending WHERE PendingKe = ?1 ORDER BY nourut");
    // Lines come back in parking order, numbered from 1 by insertSale.
    s.bind(1, pendingKe);
    QList<TPosLine> lines;
    while (s.step()) {
        TPosLine l;
        l.nourut = s.integer(0);
        l.kodebarang = s.text(1);
        l.kode = s.text(2);
        l.namabarang = s.text(3);
        l.grup = s.text(4);
        l.qty = s.decimal(5);
        l.hargajual = s.decimal(6);
        l.disc.disktotal = s.decimal(7);
        l.idsatuan = s.integer(8);
        l.satuan = s.text(9);
        l.factor = s.decimal(10);
        l.disc.diskpersen = s.decimal(11);
        l.disc.disknominal = s.decimal(12);
        l.disc.disknilai = s.decimal(13);
        l.disc.diskabc = s.text(14);
        l.disc.diskabcnominal = s.decimal(15);
        l.subtotal = s.decimal(16);
        l.bonus = s.integer(17) != 0;
        lines.append(l);
    }
    return lines;
}

int TPendingStore::insertSale(const QList<TPosLine>& lines, const QDateTime& tanggal) {
    Statement header(*this, "INSERT INTO HeaderPending (Tanggal) VALUES (?1)");
    header.bind(1, tanggal.toString(DateFormat));
    header.run();
    // The header's new key ties every detail row to this sale.
    const int pendingKe = int(sqlite3_last_insert_rowid(m_db));

    Statement detail(*this,
                     "INSERT INTO DetailPending (PendingKe, nourut, kodebarang, kode, namabarang, grup,"
                     " qty, harga, diskon, idsatuan, satuan, faktor, diskpersen, disknominal, disknilai,"
                     " diskabc, diskabcnominal, subtotal, bonus)"
                     " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17,"
                     " ?18, ?19)");
    // nourut is renumbered from 1 in list order; the number each line carries is not stored.
    int nourut = 0;
    for (const TPosLine& l : lines) {
        detail.bind(1, pendingKe);
        detail.bind(2, ++nourut);
        detail.bind(3, l.kodebarang);
        detail.bind(4, l.kode);
        detail.bind(5, l.namabarang);
        detail.bind(6, l.grup);
        detail.bind(7, l.qty);
        detail.bind(8, l.hargajual);
        detail.bind(9, l.disc.disktotal);
        detail.bind(10, l.idsatuan);
        detail.bind(11, l.satuan);
        detail.bind(12, l.factor);
        detail.bind(13, l.disc.diskpersen);
        detail.bind(14, l.disc.disknominal);
        detail.bind(15, l.disc.disknilai);
        detail.bind(16, l.disc.diskabc);
        detail.bind(17, l.disc.diskabcnominal);
        detail.bind(18, l.subtotal);
        detail.bind(19, l.bonus ? 1 : 0);
        detail.run();
    }
    return pendingKe;
}

int TPendingStore::Park(const QList<TPosLine>& lines, const QDateTime& tanggal) {
    // Checked before any transaction, so an empty sale never leaves a header without lines.
    if (lines.isEmpty())
        throw EKvError(EmptySaleMessage());
    return transaction([&] { return insertSale(lines, tanggal); });
}

QList<TPosLine> TPendingStore::Restore(int pendingKe, const QList<TPosLine>& open, const QDateTime& tanggal,
                                       int* parkedAs) {
    int parked = 0;
    QList<TPosLine> lines = transaction([&] {
        // Read while holding the write lock, so a sale already taken elsewhere shows up here as
        // empty lines.
        QList<TPosLine> taken = Lines(pendingKe);
        if (taken.isEmpty())
            throw EKvError(EmptyPendingMessage());
        // The till's open sale is parked before the taken one is deleted, in the same transaction,
        // so a failure leaves both as they were.
        if (!open.isEmpty())
            parked = insertSale(open, tanggal);
        Statement del(*this, "DELETE FROM DetailPending WHERE PendingKe = ?1");
        del.bind(1, pendingKe);
        del.run();
        Statement delHeader(*this, "DELETE FROM HeaderPending WHERE PendingKe = ?1");
        delHeader.bind(1, pendingKe);
        delHeader.run();
        return taken;
    });
    // parkedAs gets the new number, or 0 when the till's sale was empty.
    if (parkedAs)
        *parkedAs = parked;
    return lines;
}

void TPendingStore::RemoveAll() {
    // Lines first, then headers. The lambda returns 0 only because transaction returns its body's
    // value.
    transaction([&] {
        exec("DELETE FROM DetailPending");
        exec("DELETE FROM HeaderPending");
        return 0;
    });
}
