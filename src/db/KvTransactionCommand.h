#pragma once

#include <QString>
#include <exception>
#include <functional>

class TKvDB;

// "Data telah disimpan.": what a committed entry-screen save tells the user.
QString SavedMessage();
// The warning of a receipt that could not be printed after its document was saved.
QString PrintFailedMessage(const QString& reason);

// The one-transaction frame of the entry screens' saves and the registers' actions.
// The statements run in one transaction with auto-commit off; only once the server has
// committed is the user told, the receipt printed and the register reloaded, so that no one
// is told "saved" or handed a receipt for a document the database does not hold.
class TKvTransactionCommand {
public:
    // db null: the module's connection.
    explicit TKvTransactionCommand(TKvDB* db = nullptr);

    // The document's statements; run inside the transaction. An exception rolls it back. A
    // deadlock or lock-wait timeout runs them again in a new transaction, so they must start
    // from the same input each time.
    std::function<void()> write;
    // Right after the commit, before anything is told: the document takes its stored state.
    std::function<void()> committed;
    // Shown as information after the commit; nothing when empty.
    QString doneMessage;
    // The receipt, after the commit and the message; a failure is a warning, the document stays.
    std::function<void()> print;
    // After the commit, the message and the print (the register reloads). A failure is reported
    // but the document stays saved.
    std::function<void()> afterCommit;
    // How a failure up to and including the commit is told; ReportException when empty.
    std::function<void(const std::exception&)> reportError;

    // True when the transaction was committed. On false everything was rolled back and the
    // failure reported (EAbort silently).
    bool run();

private:
    TKvDB* m_db;
};
