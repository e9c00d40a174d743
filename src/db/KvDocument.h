#pragma once

#include "Decimal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <tuple>

class TKvDB;

// Every business document (sale, purchase, return, exchange, adjustment, transfer, payment ...)
// is saved the same way, so that each is right once. A document object describes what its save
// locks and checks and writes; SaveDocument runs the steps in one transaction:
//
//  1. lock the document's own header when it is a stored one being changed (gone: "Data tidak
//     ditemukan"; posted, or changed by another workstation since it was loaded: refused);
//  2. lock the source documents it depends on and the goods whose stock it moves, each in key
//     order, so that two workstations never wait on each other in a circle;
//  3. CheckUnderLock: every limit the screen showed (stock, returnable quantity, remaining debt,
//     credit limit) is checked again, now that nobody else can change it;
//  4. draw the number of a new document (an empty number aborts);
//  5. Write; commit. A deadlock or lock-wait timeout retries the whole transaction.
//  6. Only after the commit: Saved, then whatever the caller tells the user or prints.
//
// A document only throws; it never asks or tells the user anything. The screen asks, the
// document decides.

// The header row of a stored document that a save changes.
struct TKvDocumentHeader {
    TKvDocumentHeader(QString table_, QString keyField_, QString key_ = QString(),
                      QString postingField_ = QString())
        : table(std::move(table_)), keyField(std::move(keyField_)), key(std::move(key_)),
          postingField(std::move(postingField_)) {}
    QString table;        // "jual"
    QString keyField;     // "nonota"
    QString key;          // the stored document's number; empty for a new document
    QString postingField; // a posted document cannot be changed; empty when the kind has no flag
    QString editField = QStringLiteral("tgledit"); // empty: not compared
    QDateTime loadedEdit;                          // the edit stamp as loaded; invalid: not compared
};

// A document the save depends on (the sale a return names, the purchase a payment settles).
struct TKvDocumentRef {
    QString table;
    QString keyField;
    QString key;
    bool operator<(const TKvDocumentRef& o) const { return std::tie(table, key) < std::tie(o.table, o.key); }
};

class TKvDocument {
public:
    virtual ~TKvDocument();

    virtual TKvDocumentHeader Header() const = 0;
    virtual QList<TKvDocumentRef> Sources() const { return {}; }
    // Goods keys whose stock the document moves or checks.
    virtual QStringList GoodsToLock() const { return {}; }
    // The numbering row of a new document ("PenjualanPOS"); empty: the document has its key.
    virtual QString NumberingKind() const { return {}; }
    // Under the locks, before the number is drawn; throws EKvError to refuse.
    virtual void CheckUnderLock(TKvDB*) {}
    // The document's statements; number is the drawn or the stored number. Must not change
    // the object's own state: a retried or rolled-back save starts again from the same input.
    virtual void Write(TKvDB* db, const QString& number) = 0;
    // After the commit: the object now holds the stored document with that number.
    virtual void Saved(const QString&) {}
};

// Steps 1 to 5 inside the caller's open transaction (no retry); returns the number.
QString WriteDocument(TKvDocument& document, TKvDB* db);

// The whole save in a transaction of its own, retried on deadlock and lock-wait timeout;
// Saved after the commit. Returns the number. Failures are rolled back and propagate.
QString SaveDocument(TKvDocument& document, TKvDB* db = nullptr);

// --- locks and stock ------------------------------------------------------------------------

// Deadlock (1213) or lock-wait timeout (1205): worth running the transaction again.
bool IsLockConflict(int errorCode);
// How long a transaction that lost a lock conflict is run again before the error is told: at
// least KvLockRetries more times, and on for as long as KvLockRetrySeconds have not passed. On one
// server ordered locks make conflicts rare; on a Galera cluster every write that meets another
// node's write on the same row (a numbering row, a goods' card) fails at commit, and with tills
// on every node a busy till can lose several turns in a row.
inline constexpr int KvLockRetries = 16;
inline constexpr int KvLockRetrySeconds = 15;

// Runs body in one transaction on db and commits; a lock conflict rolls back and runs body
// again (as said above), after a short random pause that grows with each turn so
// that the workstations that collided do not collide again. body must be repeatable from the
// same input.
void RunInTransaction(TKvDB* db, const std::function<void()>& body);

// How often RunInTransaction ran a body again after a deadlock (1213) and after a lock-wait
// timeout (1205), in this process: the load tests report them.
struct TKvLockRetries {
    long deadlocks = 0;
    long timeouts = 0;
};
TKvLockRetries KvLockRetriesSoFar();

// Locks the goods rows (barang) in key order, duplicates ignored. Every writer of the stock
// card takes these locks first, so stock read afterwards stays as read until the commit.
void LockGoods(TKvDB* db, QStringList kodebarang);

// Stock on hand of a goods in a warehouse, in base units, as committed now (every connection
// reads committed data, so this is not a snapshot from before the lock). Call it after LockGoods
// inside the transaction; its figure then holds until the commit.
Decimal LockedStock(TKvDB* db, const QString& kodebarang, int idgudang);

// Locks the header row key of table and returns whether it exists.
bool LockRow(TKvDB* db, const QString& table, const QString& keyField, const QString& key);

// --- register actions -----------------------------------------------------------------------

// How a register posts, un-posts and deletes a kind of document.
struct TKvPostingDef {
    QString table;        // header table
    QString keyField;     // its key
    QString postingField; // "posting"; empty: the kind is not posted from its register
    // A condition on the header that must hold to un-post it: nothing refers to the document
    // any more ("pembayaran = 0 and retur = 0"); empty: always.
    QString unpostCondition;
    // Told when the un-post condition fails.
    QString unpostRefusal;
    // The stock card kinds (jenistransaksi) of the document's rows.
    QList<int> cardKinds;
    // The stock procedure called with the number when the document is posted; empty: none.
    QString postProcedure;
};

// "Data sudah diubah oleh pengguna lain.": the document is no longer as the list showed it.
QString ChangedByOtherMessage();

// Each in one transaction (retried on lock conflicts), guarded by the flag's state: posting only
// an un-posted document, un-posting only a posted one whose unpostCondition holds. Anything else
// throws EKvError with ChangedByOtherMessage (or unpostRefusal). Un-posting removes the
// document's card rows of its kinds, refused when that would leave a warehouse's stock of a goods
// below zero (naming both). extra runs inside the same transaction after the guard (a kind's own
// statements: an exchange posts its parts itself).
void PostDocumentGuarded(TKvDB* db, const TKvPostingDef& def, const QString& key,
                         const std::function<void()>& extra = {});
void UnpostDocumentGuarded(TKvDB* db, const TKvPostingDef& def, const QString& key,
                           const std::function<void()>& extra = {});
// Locks the header; refuses a document that is gone or posted (when the kind has a flag), then
// refuses when removing its card rows would drive stock below zero; then statements, which
// delete the lines and the header; then the card rows of its kinds.
void DeleteDocumentGuarded(TKvDB* db, const TKvPostingDef& def, const QString& key,
                           const std::function<void()>& statements);

// Refuses (EKvError naming goods and warehouse) when taking the card rows of document key and
// the given kinds off the card would leave a warehouse's stock of a goods below zero where it
// was not, or lower where it already was. Locks the goods first.
void CheckRemovalKeepsStock(TKvDB* db, const QString& key, const QList<int>& kinds);
