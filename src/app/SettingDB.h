#pragma once

#include "DialogForm.h"

#include <QStringList>
#include <functional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TKvDB;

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

    // True once a command reconnected the module, so that a cancelled dialog can put the
    // connection back.
    bool reconnected() const { return m_reconnected; }

public Q_SLOTS:
    void TestKoneksi();
    void Simpan();
    void BuatDatabase();
    void IsiDataContohMaster();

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

    QStringList m_log;
    QString m_infoAfter; // information box shown once the command has finished
    bool m_acceptAfter = false;
    bool m_reconnected = false;
};

// Shows the dialog modally; true when "Simpan" stored the settings and closed it.
bool ShowSettingDB(QWidget* parent = nullptr);
