#pragma once

#include "PosSale.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct sqlite3;

// A parked sale as the list shows it.
struct TPendingSale {
    int pendingKe = 0; // "No.Pending"
    QDateTime tanggal; // the server's time when it was parked
};

// The till's parked sales, kept in a file of its own beside the program ("temppending.mdb", an
// SQLite database), so that each till has its own and they survive a restart or a dropped
// server connection. The tables HeaderPending and DetailPending are created when missing.
//
// Parking and taking a sale back are one transaction each: a sale is never half parked or
// both parked and on screen. Numbers are never given twice, not even after everything parked
// was removed. A line keeps its discount parts and bonus flag, so it comes back as it was.
//
// A file that cannot be the store (not an SQLite database, damaged, other tables, a folder in
// its place) is moved aside under a new name, never deleted, for it may hold parked sales; an
// empty store takes its place and notice() says where the old file went.
//
// Every failure throws EKvError; the store is then as it was.
class TPendingStore {
public:
    // temppending.mdb in the working folder.
    static QString DefaultFileName();

    explicit TPendingStore(const QString& fileName = DefaultFileName());
    ~TPendingStore();
    TPendingStore(const TPendingStore&) = delete;
    TPendingStore& operator=(const TPendingStore&) = delete;

    const QString& fileName() const { return m_fileName; }
    // What the cashier must be told about this opening (a damaged file set aside); usually empty.
    const QString& notice() const { return m_notice; }

    // By number.
    QList<TPendingSale> Sales() const;
    QList<TPosLine> Lines(int pendingKe) const;

    // Parks lines as a new sale stamped tanggal and returns its number; "Data detail penjualan
    // tidak ada!" when there are none.
    int Park(const QList<TPosLine>& lines, const QDateTime& tanggal);
    // Takes parked sale pendingKe out of the store and returns its lines. The sale on screen
    // (open, when it has lines) is parked in the same transaction first, so that nothing the
    // cashier rang up is lost; parkedAs gets its number (0 when nothing was parked). "Data
    // Pending Kosong" when the parked sale has no lines or is gone.
    QList<TPosLine> Restore(int pendingKe, const QList<TPosLine>& open, const QDateTime& tanggal,
                            int* parkedAs = nullptr);
    // Every parked sale with its lines.
    void RemoveAll();

    static QString EmptySaleMessage() { return QStringLiteral("Data detail penjualan tidak ada!"); }
    static QString EmptyPendingMessage() { return QStringLiteral("Data Pending Kosong"); }

private:
    class Statement;
    void open();
    void close();
    // Creates the tables when missing; a file with other tables or columns is no store of ours.
    void prepareTables() const;
    QString setAside(const QString& reason) const;
    void exec(const char* sql) const;
    [[noreturn]] void fail(const QString& what) const;
    int insertSale(const QList<TPosLine>& lines, const QDateTime& tanggal);
    // Runs body inside BEGIN IMMEDIATE ... COMMIT; rolls back and rethrows on failure.
    template <class F> auto transaction(F&& body);

    QString m_fileName;
    QString m_notice;
    sqlite3* m_db = nullptr;
};
