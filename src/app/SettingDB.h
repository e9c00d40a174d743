#pragma once

#include "DialogForm.h"

#include <QStringList>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TKvDB;
struct TBackupTarget;

// "Setting Database": points the installation at a server, tests the connection, creates a
// new database and fills it with the sample master data. Works on the process's TKvDB.
class TfrmSettingDB : public TfrmDialog {
    Q_OBJECT
public:
    explicit TfrmSettingDB(QWidget* parent = nullptr);

    // Fills the inputs from the connection settings and applies the default-server rule.
    void LoadSettings();
    // With line = -1 appends message as a new line and returns its index; otherwise appends
    // a blank and message to that line.
    int LogStatus(const QString& message, int line = -1);

    QLineEdit* edtServer = nullptr;
    QLineEdit* edtDatabase = nullptr;
    QLineEdit* edtPort = nullptr;
    QLineEdit* edtUsername = nullptr;
    QLineEdit* edtPassword = nullptr;
    QCheckBox* chkServerDefault = nullptr;
    QLineEdit* edtDirBackup = nullptr;
    QToolButton* btnDirBackup = nullptr;
    QPlainTextEdit* mmoStatus = nullptr;
    QPushButton* btnTestKoneksi = nullptr;
    QPushButton* btnBuatDB = nullptr;
    QPushButton* btnFillMasterData = nullptr;
    QPushButton* btnBackupData = nullptr;
    QPushButton* btnRestoreData = nullptr;
    QPushButton* btnPeriksaBackup = nullptr; // verifies a chosen backup file
    QCheckBox* chkPeriksaMendalam = nullptr; // ... by loading it into a scratch database
    QLabel* lblBackupTerakhir = nullptr;     // the newest backup of this database in the folder

    // True once a command reconnected the module, so that a cancelled dialog can put the
    // connection back.
    bool reconnected() const { return m_reconnected; }

    // Testing hook: what the file dialog of "Restore data" and "Periksa backup" returns.
    void setChooseBackupFile(std::function<QString()> f) { m_chooseBackupFile = std::move(f); }

public Q_SLOTS:
    void TestKoneksi();
    void Simpan();
    void BuatDatabase();
    void IsiDataContohMaster();
    void BackupData();
    void RestoreData();
    void PeriksaBackup();

private:
    struct Failure {
        int code = 0;
        QString message;
        QString sql;
    };

    // The frame of every command: busy cursor, own button disabled while it runs, errors
    // shown in the log instead of a message box, an empty line at the end.
    void runCommand(QPushButton* own, bool reenableOwn, bool logStatement,
                    const std::function<void()>& steps);
    void showError(const Failure& f);
    void applyServerDefault();
    int portNumber() const;
    TKvDB* db() const;
    // Reconnects with the inputs; `database` replaces the typed name when given.
    void reconnect(const QString& database = QString());
    // A connection of the dialog's own with the inputs (`database` replacing the typed name when
    // given), so that trying settings never drops the program's connection. Throws when it fails.
    std::unique_ptr<TKvDB> connectWithInputs(const QString& database = QString()) const;
    // Emptying or replacing the data of `database`, reached through conn: true when the program's
    // login is an administrator of that very database, or an administrator's name and password
    // are typed in, and the user then answers question with Ya.
    bool authorizeDataLoss(TKvDB& conn, const QString& database, const QString& question);
    // Restore's gate: a database that does not exist yet holds nothing to lose.
    bool authorizeReplacing(const TBackupTarget& target, const QString& question);
    // True when the inputs name the server and database the program works on.
    bool targetIsInUse() const;
    TBackupTarget backupTarget() const;
    QString chooseBackupFile();
    void showNewestBackup();
    // The frame of the backup commands: the three buttons off while it runs, the outcome on the
    // status line begun with startText ("Selesai", "Dibatalkan", or the failure, also in a box).
    void runBackupTask(const QString& startText, const std::function<void(int line)>& task);

    QStringList m_log;
    QString m_infoAfter; // information box shown once the command has finished
    bool m_acceptAfter = false;
    bool m_reconnected = false;
    std::function<QString()> m_chooseBackupFile;
    // The server and database the program worked on when the dialog opened.
    QString m_inUseHost, m_inUseDatabase;
    int m_inUsePort = 0;
    // The database this dialog created: it holds base rows only, no administrator password yet.
    QString m_createdHere;
};

// Run after a restore replaced the database the program works on, before its schema upgrade
// and the company profile's reload: the main window closes its child windows and logs the user
// out. Returns the previous handler.
std::function<void()> SetDatabaseReplacedHandler(std::function<void()> handler);
// The reminder an administrator sees at login when the newest backup is older than three days.
void RemindBackupAtLogin();

// Shows the dialog modally; true when "Simpan" stored the settings and closed it.
bool ShowSettingDB(QWidget* parent = nullptr);
