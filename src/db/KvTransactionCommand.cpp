/*
 * Runs a save as one database transaction followed by the steps that need it committed. write goes
 * to RunInTransaction, and only after that returns do committed, doneMessage, print and
 * afterCommit follow, in that order. A failure before or during the commit goes to reportError, or
 * to ReportException when reportError is empty, and makes run return false. Later failures are
 * caught and reported, so run returns true once the commit is through.
 */
#include "KvTransactionCommand.h"

#include "KvDBModule.h"
#include "KvDocument.h"
#include "KvExceptions.h"
#include "KvMessages.h"

QString SavedMessage() {
    return QStringLiteral("Data telah disimpan.");
}

QString PrintFailedMessage(const QString& reason) {
    return QStringLiteral("Tidak bisa mencetak nota\r\nPesan kesalahan : ") + reason;
}

namespace {

// EKvError carries its own message text; any other exception falls back to what().
QString messageOf(const std::exception& e) {
    if (const auto* kv = dynamic_cast<const EKvError*>(&e))
        return kv->message();
    return QString::fromUtf8(e.what());
}

// Steps after the commit must not let an exception suggest the document was not saved.
void afterSaved(const std::function<void()>& step) {
    if (!step)
        return;
    try {
        step();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        ReportException(nullptr, e);
    }
}

} // namespace

TKvTransactionCommand::TKvTransactionCommand(TKvDB* db) : m_db(db) {}

bool TKvTransactionCommand::run() {
    TKvDB* db = m_db ? m_db : TKvDB::instance();
    try {
        RunInTransaction(db, write);
    } catch (const std::exception& e) {
        // The transaction has been rolled back by now (TKvTransaction, or Commit itself).
        if (reportError)
            reportError(e);
        else
            ReportException(nullptr, e);
        return false;
    }

    afterSaved(committed);
    if (!doneMessage.isEmpty())
        ShowInfo(doneMessage);
    if (print) {
        try {
            print();
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            ShowWarning(PrintFailedMessage(messageOf(e)));
        }
    }
    afterSaved(afterCommit);
    return true;
}
