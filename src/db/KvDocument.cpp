/*
 * Implements the shared save, post, un-post and delete paths for business documents, all run
 * through RunInTransaction, which commits a body or runs it again after a lock conflict with a
 * growing random pause. SaveDocument wraps WriteDocument, which locks the stored header, then the
 * source rows in sorted order, then the goods through LockGoods. It then lets the document check
 * its limits under those locks, draws a number when needed and calls Write; Saved follows only
 * after the commit. The guarded register actions change the posting flag with a conditional UPDATE
 * and run CheckRemovalKeepsStock before card rows are deleted.
 */
#include "KvDocument.h"
#include "KvDocumentSupport.h"

#include "DocumentCalc.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvNumbering.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>

TKvDocument::~TKvDocument() = default;

namespace {

// Joins the card kinds as bare numbers for an SQL IN list: {3, 7} gives "3, 7". An empty list
// gives an empty string, so every caller tests for empty kinds before building a statement with
// it.
QString inList(const QList<int>& kinds) {
    QStringList texts;
    for (int k : kinds)
        texts << QString::number(k);
    return texts.join(u", ");
}

// Refuses a save of a stored document that is gone, posted, or changed since it was loaded,
// holding its row lock until the commit. The constant 1 column keeps the SELECT valid when neither
// the posting nor the edit column is asked for.
void lockHeader(TKvDB* db, const TKvDocumentHeader& h) {
    QStringList columns{QStringLiteral("1")};
    if (!h.postingField.isEmpty())
        columns << h.postingField;
    // Compared only when there is both a column to read and a valid loaded stamp to compare it
    // with.
    const bool compareEdit = !h.editField.isEmpty() && h.loadedEdit.isValid();
    if (compareEdit)
        columns << h.editField;
    const auto row = OpenOn(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4 FOR UPDATE")
                                    .arg(columns.join(u", "), h.table, h.keyField, Quote(h.key)));
    if (row->isEmpty())
        throw EKvError(QStringLiteral("Data tidak ditemukan"));
    // Column 0 is the constant. column++ runs only when the posting flag was requested, so the
    // edit stamp is read from column 2 after a flag and from column 1 without one.
    int column = 1;
    if (!h.postingField.isEmpty() && row->field(column++).asInteger() != 0)
        throw EKvError(QStringLiteral("Data sudah diposting oleh pengguna lain; lakukan unposting dahulu "
                                      "sebelum mengubahnya."));
    if (compareEdit && row->field(column).asDateTime() != h.loadedEdit)
        throw EKvError(ChangedByOtherMessage());
}

} // namespace

namespace {
// Process-wide counts of reruns, atomic so concurrent callers can increment them without a lock.
std::atomic<long> retriedDeadlocks{0};
std::atomic<long> retriedTimeouts{0};
} // namespace

// The two loads are separate, so the pair can straddle a retry that happens between them.
TKvLockRetries KvLockRetriesSoFar() {
    return {retriedDeadlocks.load(), retriedTimeouts.load()};
}

bool IsLockConflict(int errorCode) {
    return errorCode == 1213 || errorCode == 1205;
}

// Each attempt builds a fresh TKvTransaction inside the try block, so a rerun never reuses the
// transaction that met the conflict.
void RunInTransaction(TKvDB* db, const std::function<void()>& body) {
    db = ModuleOr(db);
    QElapsedTimer since;
    since.start();
    // The loop ends only by a commit or a rethrow.
    for (int attempt = 0;; ++attempt) {
        try {
            TKvTransaction transaction(db);
            if (body)
                body();
            transaction.commit();
            return;
        } catch (const EDatabaseError& e) {
            // Other database errors rethrow at once. A conflict is rethrown only when both limits
            // are spent: with 16 retries and 15 s, a conflict on attempt 20 after 10 s is still
            // retried, and so is one on attempt 3 after 30 s.
            if (!IsLockConflict(e.errorCode()) ||
                (attempt >= KvLockRetries && since.elapsed() >= KvLockRetrySeconds * 1000))
                throw;
            // Only 1213 counts as a deadlock; the other conflict code that reaches here, 1205,
            // counts as a timeout.
            ++(e.errorCode() == 1213 ? retriedDeadlocks : retriedTimeouts);
            // The ceiling doubles per attempt and stops growing at attempt 6: attempt 0 gives 5
            // ms, attempt 2 gives 20 ms, attempt 6 and later give 320 ms.
            const int ceilingMs = 5 << std::min(attempt, 6); // 5 ms .. 320 ms
            // bounded's upper end is exclusive, so the pause is drawn from 1 to ceilingMs
            // inclusive.
            std::this_thread::sleep_for(
                std::chrono::milliseconds(QRandomGenerator::global()->bounded(1, ceilingMs + 1)));
        }
    }
}

// Takes the list by value because it filters, sorts and deduplicates it in place; with no
// non-empty code left, no statement runs.
void LockGoods(TKvDB* db, QStringList kodebarang) {
    kodebarang.removeAll(QString());
    if (kodebarang.isEmpty())
        return;
    std::sort(kodebarang.begin(), kodebarang.end());
    // std::unique drops only adjacent repeats, which is why the sort comes first.
    kodebarang.erase(std::unique(kodebarang.begin(), kodebarang.end()), kodebarang.end());
    QStringList quoted;
    for (const QString& k : kodebarang)
        quoted << Quote(k);
    ModuleOr(db)->Execute(QStringLiteral("SELECT kodebarang FROM barang WHERE kodebarang IN (%1)"
                                         " ORDER BY kodebarang FOR UPDATE")
                              .arg(quoted.join(u", ")));
}

// COALESCE makes a goods with no balance row in that warehouse read as 0 rather than null. This
// reads only; the lock comes from an earlier LockGoods.
Decimal LockedStock(TKvDB* db, const QString& kodebarang, int idgudang) {
    const auto ds = OpenOn(ModuleOr(db), QStringLiteral("SELECT COALESCE(SUM(stok), 0) FROM barang_saldo"
                                                        " WHERE kodebarang = %1 AND idgudang = %2")
                                             .arg(Quote(kodebarang), QString::number(idgudang)));
    return ds->field(0).asDecimal();
}

// A missing row returns false instead of throwing; the caller chooses the refusal.
bool LockRow(TKvDB* db, const QString& table, const QString& keyField, const QString& key) {
    const auto ds =
        OpenOn(ModuleOr(db),
               QStringLiteral("SELECT 1 FROM %1 WHERE %2 = %3 FOR UPDATE").arg(table, keyField, Quote(key)));
    return !ds->isEmpty();
}

QString WriteDocument(TKvDocument& document, TKvDB* db) {
    db = ModuleOr(db);
    const TKvDocumentHeader header = document.Header();
    // A new document, with an empty key, has no header row to lock.
    if (!header.key.isEmpty())
        lockHeader(db, header);

    QList<TKvDocumentRef> sources = document.Sources();
    // Sorting by table, then key, gives every save the same lock order; a source with an empty key
    // is skipped.
    std::sort(sources.begin(), sources.end());
    for (const TKvDocumentRef& s : sources)
        if (!s.key.isEmpty() && !LockRow(db, s.table, s.keyField, s.key))
            throw EKvError(QStringLiteral("Dokumen %1 tidak ditemukan lagi; mungkin sudah dihapus oleh "
                                          "pengguna lain.")
                               .arg(s.key));
    // Goods are locked after the sources and before CheckUnderLock, so the stock the check reads
    // holds until the commit.
    LockGoods(db, document.GoodsToLock());
    document.CheckUnderLock(db);

    // A stored document keeps its key; a new one draws its number only after every lock and check
    // has passed. When both the key and NumberingKind are empty, Write receives an empty number.
    QString number = header.key;
    if (number.isEmpty() && !document.NumberingKind().isEmpty()) {
        number = NewDocumentNumber(document.NumberingKind(), db);
        if (number.isEmpty())
            throw EKvError(QStringLiteral("Penomoran \"%1\" tidak ditemukan").arg(document.NumberingKind()));
    }
    document.Write(db, number);
    return number;
}

QString SaveDocument(TKvDocument& document, TKvDB* db) {
    QString number;
    // The lambda may run several times; number is overwritten on each attempt, so it holds the one
    // from the committed attempt. If RunInTransaction throws, Saved is not called.
    RunInTransaction(db, [&] { number = WriteDocument(document, db); });
    document.Saved(number);
    return number;
}

// --- register actions -----------------------------------------------------------------------

QString ChangedByOtherMessage() {
    return QStringLiteral("Data sudah diubah oleh pengguna lain.");
}

void CheckRemovalKeepsStock(TKvDB* db, const QString& key, const QList<int>& kinds) {
    db = ModuleOr(db);
    if (kinds.isEmpty())
        return;
    // The shared FROM and WHERE tail, so both queries read the same card rows.
    const QString rows = QStringLiteral("FROM kartu_stok WHERE kodetransaksi = %1 AND jenistransaksi IN (%2)")
                             .arg(Quote(key), inList(kinds));
    {
        // The inner block destroys this dataset before the balance query opens.
        const auto goods = OpenOn(db, QStringLiteral("SELECT DISTINCT kodebarang ") + rows);
        QStringList keys;
        for (goods->first(); !goods->eof(); goods->next())
            keys << goods->field(0).asString();
        LockGoods(db, keys);
    }
    // Per goods and warehouse the rows touch: net is their summed in minus out, stok the current
    // balance. The LEFT JOINs keep a line whose goods or warehouse row is missing, with null
    // names.
    const auto effect =
        OpenOn(db, QStringLiteral("SELECT d.kodebarang, d.idgudang, d.net,"
                                  " (SELECT COALESCE(SUM(k.stok), 0) FROM barang_saldo k"
                                  "   WHERE k.kodebarang = d.kodebarang AND k.idgudang = d.idgudang) AS stok,"
                                  " b.nama, g.asalgudang"
                                  " FROM (SELECT kodebarang, idgudang, SUM(stok_in - stok_out) AS net ") +
                       rows +
                       QStringLiteral(" GROUP BY kodebarang, idgudang) d"
                                      " LEFT JOIN barang b ON b.kodebarang = d.kodebarang"
                                      " LEFT JOIN gudang g ON g.idgudang = d.idgudang"
                                      " ORDER BY d.kodebarang, d.idgudang"));
    for (effect->first(); !effect->eof(); effect->next()) {
        const Decimal before = effect->field(3).asDecimal();
        const Decimal after = before - effect->field(2).asDecimal();
        // after is the balance once the rows are taken off. Removing net 5 from stock 3 gives -2
        // and is refused; removing net -4 from stock -6 gives -2, which is higher, and passes.
        if (after.isNegative() && after < before) {
            // A missing name falls back to the goods code or the warehouse id.
            const QString goods = effect->field(4).asString().isEmpty() ? effect->field(0).asString()
                                                                        : effect->field(4).asString();
            const QString warehouse = effect->field(5).asString().isEmpty() ? effect->field(1).asString()
                                                                            : effect->field(5).asString();
            throw EKvError(QStringLiteral("Stok %1 di gudang %2 akan menjadi minus (%3); proses dibatalkan.")
                               .arg(goods, warehouse, FormatFloat(QStringLiteral(",0.##"), after)));
        }
    }
}

namespace {

// The guarded flag change: exactly one row, or the list showed a state that is gone.
void setFlag(TKvDB* db, const TKvPostingDef& def, const QString& key, int from, int to) {
    if (def.postingField.isEmpty())
        throw EKvError(QStringLiteral("Dokumen ini tidak diposting dari daftarnya."));
    // The test on the current flag makes the UPDATE itself the guard: if another workstation
    // already changed the flag, no row matches, the count is 0 and the action is refused.
    db->Execute(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE %4 = %5 AND %2 = %6")
                    .arg(def.table, def.postingField, QString::number(to), def.keyField, Quote(key),
                         QString::number(from)));
    if (db->affectedRows() != 1)
        throw EKvError(ChangedByOtherMessage());
}

} // namespace

void PostDocumentGuarded(TKvDB* db, const TKvPostingDef& def, const QString& key,
                         const std::function<void()>& extra) {
    db = ModuleOr(db);
    RunInTransaction(db, [&] {
        // The flag changes first, so a second concurrent post fails before the procedure runs;
        // extra reruns with the rest on a lock conflict.
        setFlag(db, def, key, 0, 1);
        if (!def.postProcedure.isEmpty())
            db->CallProc(def.postProcedure, {Quote(key)});
        if (extra)
            extra();
    });
}

void UnpostDocumentGuarded(TKvDB* db, const TKvPostingDef& def, const QString& key,
                           const std::function<void()>& extra) {
    db = ModuleOr(db);
    RunInTransaction(db, [&] {
        // The condition is part of the guard, so a payment or return recorded meanwhile on
        // another workstation is seen under the row lock.
        if (!def.unpostCondition.isEmpty()) {
            db->Execute(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = %3 FOR UPDATE")
                            .arg(def.table, def.keyField, Quote(key)));
        }
        const QString flag = QStringLiteral("%1 = 1").arg(def.postingField);
        // A row that is gone or no longer posted returns nothing, so no refusal here; setFlag then
        // throws ChangedByOtherMessage. A result of 0 refuses with the kind's own message when it
        // has one.
        if (!def.unpostCondition.isEmpty()) {
            const auto ds =
                OpenOn(db, QStringLiteral("SELECT (%1) FROM %2 WHERE %3 = %4 AND %5")
                               .arg(def.unpostCondition, def.table, def.keyField, Quote(key), flag));
            if (!ds->isEmpty() && ds->field(0).asInteger() == 0)
                throw EKvError(def.unpostRefusal.isEmpty() ? ChangedByOtherMessage() : def.unpostRefusal);
        }
        // The stock check reads the card rows before they are deleted; a refusal there rolls back
        // the flag change too.
        setFlag(db, def, key, 1, 0);
        CheckRemovalKeepsStock(db, key, def.cardKinds);
        if (!def.cardKinds.isEmpty())
            db->Execute(
                QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi = %1 AND jenistransaksi IN (%2)")
                    .arg(Quote(key), inList(def.cardKinds)));
        if (extra)
            extra();
    });
}

void DeleteDocumentGuarded(TKvDB* db, const TKvPostingDef& def, const QString& key,
                           const std::function<void()>& statements) {
    db = ModuleOr(db);
    RunInTransaction(db, [&] {
        // With no posting column only existence is checked, and the constant 1 keeps the SELECT
        // valid.
        const QString columns = def.postingField.isEmpty() ? QStringLiteral("1") : def.postingField;
        const auto row = OpenOn(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = %4 FOR UPDATE")
                                        .arg(columns, def.table, def.keyField, Quote(key)));
        // A gone and a posted document get the same refusal.
        if (row->isEmpty() || (!def.postingField.isEmpty() && row->field(0).asInteger() != 0))
            throw EKvError(ChangedByOtherMessage());
        CheckRemovalKeepsStock(db, key, def.cardKinds);
        // statements run after the stock check has read the card rows and before those rows are
        // deleted.
        if (statements)
            statements();
        if (!def.cardKinds.isEmpty())
            db->Execute(
                QStringLiteral("DELETE FROM kartu_stok WHERE kodetransaksi = %1 AND jenistransaksi IN (%2)")
                    .arg(Quote(key), inList(def.cardKinds)));
    });
}

// --- helpers the document objects share -----------------------------------------------------

QString IdSQL(const QVariant& id) {
    // A QVariant of "42" yields 42, "" or "   " yields null, "4a" throws. The SQL text is
    // QString::number's output, never the input text.
    if (!id.isValid() || id.isNull() || id.toString().trimmed().isEmpty())
        return QStringLiteral("null");
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    if (!ok)
        throw EKvError(QStringLiteral("'%1' bukan nomor data yang sah").arg(id.toString()));
    return QString::number(n);
}

bool NoId(const QVariant& v) {
    // Unlike IdSQL, a value that does not convert to a number reads as 0 and so counts as no id.
    return !v.isValid() || v.isNull() || v.toLongLong() == 0;
}

std::unique_ptr<TKvDataset> OpenOn(TKvDB* db, const QString& sql) {
    auto ds = std::make_unique<TKvDataset>(ModuleOr(db));
    // Read-only is set before open.
    ds->setReadOnly(true);
    ds->setSQL(sql);
    ds->open();
    return ds;
}

void CheckDiskonABC(const QString& notation, const QString& label) {
    // The length is measured on the trimmed notation, so surrounding spaces do not count against
    // DiskonABCMaxLength.
    if (notation.trimmed().size() > DiskonABCMaxLength)
        throw EKvError(
            QStringLiteral("%1 tidak boleh lebih dari %2 karakter").arg(label).arg(DiskonABCMaxLength));
    bool ok = true;
    const TDiskonABC abc = ParseDiskonABC(notation, &ok);
    if (!ok)
        throw EKvError(QStringLiteral("%1 '%2' tidak sah (contoh: 10+5+2)").arg(label, notation));
    // Each of the three parts goes through CheckPercent with the same label.
    for (const Decimal& part : {abc.a, abc.b, abc.c})
        CheckPercent(part, label);
}
