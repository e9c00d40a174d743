/*
 * Runs the database setup dialog: it edits the server connection, tests and saves it, creates a
 * database, fills in sample master data, and backs up, restores and checks backup files.
 * Connection commands go through runCommand, which shows a wait cursor, turns off the clicked
 * button and turns exceptions into log lines and button states through showError. Backup commands
 * go through runBackupTask, which turns off the backup buttons while a progress window runs. Tests
 * use separate TKvDB objects built from the inputs, while Simpan and a restore of the database in
 * use move the program's own module with reconnect. Commands that destroy data first pass
 * authorizeDataLoss or authorizeReplacing, and ShowSettingDB puts back the module's earlier
 * settings when the dialog is cancelled after a reconnect.
 */
#include "SettingDB.h"

#include "Backup.h"
#include "BackupProgress.h"
#include "KvCompany.h"
#include "KvComponents.h"
#include "KvDBLifecycle.h"
#include "KvDBModule.h"
#include "KvDBScripts.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "TypeUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Messages are built with CRLF; LogStatus turns it into a plain newline for the status box.
const QString CRLF = QStringLiteral("\r\n");
// The values the built-in server check box writes into the fields, and that LoadSettings looks for
// when it decides whether to tick it.
const QString DefaultServerPort = QStringLiteral("9393");
const QString DefaultServerUser = QStringLiteral("root");
const QString DefaultServerPassword = QStringLiteral("tulip27");
const QString BackupFileFilter = QStringLiteral("Backup Database (*.xwb *.sql *.sql.gz)");

// There is one handler per process, kept in a function-local static. SetDatabaseReplacedHandler
// sets it, and the handler is called when a command replaces the data of the database in use.
std::function<void()>& databaseReplacedHandler() {
    static std::function<void()> handler;
    return handler;
}

QLineEdit* makeEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Not auto-default, so pressing Enter in a field does not trigger these command buttons.
    b->setAutoDefault(false);
    return b;
}

// The server's password is a secret even on the owner's screen: masked with "#".
void maskWithHash(QLineEdit* e) {
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 35; }"));
}

// Counts active level-1 users with this name whose pwd equals the md5 of the password; one match
// is enough. Backticks are removed from the database name because the name is placed inside
// backtick quotes, and the name and password go through Quote.
bool isAdministrator(TKvDB& conn, const QString& database, const QString& user, const QString& password) {
    // Qualified by the database: conn may be on the server's own schema.
    return conn.OpenScalar(QStringLiteral("select count(*) from `%1`.user where aktif = 1 and idlevel = 1"
                                          " and uname = %2 and pwd = md5(%3)")
                               .arg(QString(database).remove(QLatin1Char('`')), Quote(user), Quote(password)),
                           ftInteger)
               .toInt() > 0;
}

// Asks for an administrator of the database about to lose its data, when the program's own login
// is none; the pair is checked against that database's users, as the login does.
class TfrmLoginAdministrator : public TfrmDialog {
public:
    // The user name starts as "admin" and the focus goes to the password. OK checks the pair
    // inside RunCommand; on a wrong pair the password is selected so it can be typed again, and an
    // error is shown.
    TfrmLoginAdministrator(TKvDB& conn, const QString& database, QWidget* parent)
        : TfrmDialog(parent), m_conn(conn), m_database(database) {
        setObjectName(QStringLiteral("frmLoginAdministrator"));
        SetTitle(QStringLiteral("Login Administrator"));
        auto* form = new QFormLayout(pnlData);
        auto* lblKeterangan = new QLabel(
            QStringLiteral("Perintah ini mengubah isi database %1.\nMasukkan username dan password "
                           "administrator database tersebut.")
                .arg(database),
            pnlData);
        lblKeterangan->setObjectName(QStringLiteral("lblKeterangan"));
        form->addRow(lblKeterangan);
        edtUsername = makeEdit(pnlData, "edtUsername");
        edtUsername->setText(QStringLiteral("admin"));
        edtPassword = makeEdit(pnlData, "edtPassword");
        edtPassword->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("Username"), edtUsername);
        form->addRow(QStringLiteral("Password"), edtPassword);
        edtPassword->setFocus();
        connect(btnOK, &QPushButton::clicked, this, [this] {
            RunCommand([this] {
                if (!isAdministrator(m_conn, m_database, edtUsername->text(), edtPassword->text())) {
                    edtPassword->setFocus();
                    edtPassword->selectAll();
                    ShowError(QStringLiteral("Username atau password administrator salah"), true);
                }
                accept();
            });
        });
    }

    QLineEdit* edtUsername = nullptr;
    QLineEdit* edtPassword = nullptr;

private:
    // Held by reference: authorizeDataLoss creates this dialog on its stack while conn is alive.
    TKvDB& m_conn;
    QString m_database;
};

// Names a target as host:port/database, with host and database trimmed. For example, " localhost
// ", 9393 and "data" give "localhost:9393/data". Equal keys mean the two inputs name the same
// database.
QString targetKey(const QString& host, int port, const QString& database) {
    return host.trimmed() + QLatin1Char(':') + QString::number(port) + QLatin1Char('/') + database.trimmed();
}

} // namespace

// Builds the connection form, the explanation panel, the backup row, the status log and the
// command buttons. Buttons that need a working connection start disabled; TestKoneksi and the
// commands turn them on as results come in.
TfrmSettingDB::TfrmSettingDB(QWidget* parent) : TfrmDialog(parent) {
    setObjectName(QStringLiteral("frmSettingDB"));
    SetTitle(QStringLiteral("Setting Database"));

    auto* data = new QVBoxLayout(pnlData);
    data->setContentsMargins(8, 8, 8, 8);
    data->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);

    auto* grpKoneksi = new QGroupBox(QStringLiteral(" Koneksi "), pnlData);
    grpKoneksi->setObjectName(QStringLiteral("grpKoneksi"));
    auto* form = new QFormLayout(grpKoneksi);
    form->setLabelAlignment(Qt::AlignLeft);
    edtServer = makeEdit(grpKoneksi, "edtServer");
    edtDatabase = makeEdit(grpKoneksi, "edtDatabase");
    edtPort = makeEdit(grpKoneksi, "edtPort");
    // The validator admits only digits, and also admits an empty field; portNumber still rejects
    // empty text with EConvertError.
    edtPort->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtPort));
    edtPort->setMaximumWidth(80);
    // The user name stays readable, so that a refused connection can be checked against it.
    edtUsername = makeEdit(grpKoneksi, "edtUsername");
    edtPassword = makeEdit(grpKoneksi, "edtPassword");
    maskWithHash(edtPassword);
    form->addRow(QStringLiteral("Nama Server"), edtServer);
    form->addRow(QStringLiteral("Nama Database"), edtDatabase);
    form->addRow(QStringLiteral("Port"), edtPort);
    form->addRow(QStringLiteral("Username"), edtUsername);
    form->addRow(QStringLiteral("Password"), edtPassword);
    chkServerDefault = new QCheckBox(
        QStringLiteral("Menggunakan server bawaan dari aplikasi (Direkomendasikan)"), grpKoneksi);
    chkServerDefault->setObjectName(QStringLiteral("chkServerDefault"));
    form->addRow(chkServerDefault);
    top->addWidget(grpKoneksi, 1);

    auto* grpKeterangan = new QGroupBox(QStringLiteral(" Keterangan "), pnlData);
    grpKeterangan->setObjectName(QStringLiteral("grpKeterangan"));
    auto* ketLayout = new QVBoxLayout(grpKeterangan);
    auto* lblKeterangan = new QLabel(grpKeterangan);
    lblKeterangan->setObjectName(QStringLiteral("lblKeterangan"));
    lblKeterangan->setText(QStringList{QStringLiteral("Bila menggunakan server bawaan, maka "),
                                       QStringLiteral("USERNAME, PASSWORD dan PORT tidak perlu "),
                                       QStringLiteral("diganti."), QString(),
                                       QStringLiteral("Bila aplikasi berada di server, NAMA SERVER diisi "),
                                       QStringLiteral("localhost, bila sebagai komputer klien, maka NAMA "),
                                       QStringLiteral("SERVER diisi nama komputer yang sudah terinstall "),
                                       QStringLiteral("server database.")}
                               .join(QLatin1Char('\n')));
    lblKeterangan->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    ketLayout->addWidget(lblKeterangan);
    ketLayout->addStretch();
    top->addWidget(grpKeterangan);
    data->addLayout(top);

    auto* grpBackup = new QGroupBox(QStringLiteral("Backup Restore "), pnlData);
    grpBackup->setObjectName(QStringLiteral("grpBackup"));
    auto* backupRows = new QVBoxLayout(grpBackup);
    auto* backup = new QHBoxLayout;
    backup->addWidget(new QLabel(QStringLiteral("Directory"), grpBackup));
    edtDirBackup = makeEdit(grpBackup, "edtDirBackup");
    backup->addWidget(edtDirBackup, 1);
    btnDirBackup = new QToolButton(grpBackup);
    btnDirBackup->setObjectName(QStringLiteral("btnDirBackup"));
    btnDirBackup->setText(QStringLiteral("..."));
    btnDirBackup->setToolTip(QStringLiteral("Pilih folder"));
    backup->addWidget(btnDirBackup);
    btnBackupData = makeButton(grpBackup, "btnBackupData", QStringLiteral("Backup data"));
    btnRestoreData = makeButton(grpBackup, "btnRestoreData", QStringLiteral("Restore data"));
    backup->addWidget(btnBackupData);
    backup->addWidget(btnRestoreData);
    backupRows->addLayout(backup);
    auto* backupInfo = new QHBoxLayout;
    lblBackupTerakhir = new QLabel(grpBackup);
    lblBackupTerakhir->setObjectName(QStringLiteral("lblBackupTerakhir"));
    backupInfo->addWidget(lblBackupTerakhir, 1);
    chkPeriksaMendalam = new QCheckBox(QStringLiteral("Muat ke database uji"), grpBackup);
    chkPeriksaMendalam->setObjectName(QStringLiteral("chkPeriksaMendalam"));
    chkPeriksaMendalam->setToolTip(QStringLiteral(
        "Periksa backup dengan memuatnya ke database sementara di server, lalu membandingkan isinya"));
    backupInfo->addWidget(chkPeriksaMendalam);
    btnPeriksaBackup = makeButton(grpBackup, "btnPeriksaBackup", QStringLiteral("Periksa backup"));
    backupInfo->addWidget(btnPeriksaBackup);
    backupRows->addLayout(backupInfo);
    data->addWidget(grpBackup);
    connect(btnDirBackup, &QToolButton::clicked, this, [this] {
        const QString dir =
            QFileDialog::getExistingDirectory(this, QStringLiteral("Directory"), edtDirBackup->text());
        if (!dir.isEmpty())
            edtDirBackup->setText(QDir::toNativeSeparators(dir));
    });
    // Each change of the folder updates the label that names the newest backup found there.
    connect(edtDirBackup, &QLineEdit::textChanged, this, [this] { showNewestBackup(); });

    auto* grpStatus = new QGroupBox(QStringLiteral("Status "), pnlData);
    grpStatus->setObjectName(QStringLiteral("grpStatus"));
    auto* statusLayout = new QVBoxLayout(grpStatus);
    mmoStatus = new QPlainTextEdit(grpStatus);
    mmoStatus->setObjectName(QStringLiteral("mmoStatus"));
    mmoStatus->setReadOnly(true);
    mmoStatus->setMinimumSize(600, 140);
    statusLayout->addWidget(mmoStatus);
    data->addWidget(grpStatus, 1);

    btnTestKoneksi = makeButton(pnlButton, "btnTestKoneksi", QStringLiteral("Test Koneksi"));
    btnBuatDB = makeButton(pnlButton, "btnBuatDB", QStringLiteral("Buat Database"));
    btnFillMasterData = makeButton(pnlButton, "btnFillMasterData", QStringLiteral("Isi data contoh Master"));
    buttonLayout()->insertWidget(0, btnTestKoneksi);
    buttonLayout()->insertWidget(1, btnBuatDB);
    buttonLayout()->insertWidget(2, btnFillMasterData);
    btnOK->setText(QStringLiteral("Simpan"));

    // Off until a test shows that the connection works, or, for Buat Database, until showError
    // learns that the database is missing.
    for (QPushButton* b : {btnOK, btnBuatDB, btnFillMasterData, btnBackupData, btnRestoreData})
        b->setEnabled(false);

    connect(chkServerDefault, &QCheckBox::toggled, this, [this] { applyServerDefault(); });
    connect(btnTestKoneksi, &QPushButton::clicked, this, &TfrmSettingDB::TestKoneksi);
    connect(btnOK, &QPushButton::clicked, this, &TfrmSettingDB::Simpan);
    connect(btnBuatDB, &QPushButton::clicked, this, &TfrmSettingDB::BuatDatabase);
    connect(btnFillMasterData, &QPushButton::clicked, this, &TfrmSettingDB::IsiDataContohMaster);
    connect(btnBackupData, &QPushButton::clicked, this, &TfrmSettingDB::BackupData);
    connect(btnRestoreData, &QPushButton::clicked, this, &TfrmSettingDB::RestoreData);
    connect(btnPeriksaBackup, &QPushButton::clicked, this, &TfrmSettingDB::PeriksaBackup);
    // A restore logs the user out and closes the child windows; this dialog is not one of them.
    SetFormOwner(this, nullptr);
    // Creation answers a missing database and the sample data follows a creation; both act
    // on the database the inputs name, so changing the target withdraws them.
    for (QLineEdit* e : {edtServer, edtPort, edtDatabase})
        connect(e, &QLineEdit::textChanged, this, [this] {
            btnBuatDB->setEnabled(false);
            btnFillMasterData->setEnabled(false);
        });
}

// Returns the program's module, or throws EDatabaseError with code 0 when there is none;
// runCommand reports that through the default branch of showError.
TKvDB* TfrmSettingDB::db() const {
    TKvDB* module = TKvDB::instance();
    if (!module)
        throw EDatabaseError(0, QStringLiteral("Tidak ada koneksi database"));
    return module;
}

// Fills the inputs from the program's module, or from default server and database names when there
// is no module; the port then shows 0. The check box is set while its signals are blocked, and
// applyServerDefault is then called once directly so the fields follow it.
void TfrmSettingDB::LoadSettings() {
    TKvDB* module = TKvDB::instance();
    const QString host = module ? module->HostName : QString();
    const QString database = module ? module->Database : QString();
    const int port = module ? module->Port : 0;
    const QString user = module ? module->User : QString();
    const QString password = module ? module->Password : QString();

    edtServer->setText(host.isEmpty() ? QStringLiteral("localhost") : host);
    edtDatabase->setText(database.isEmpty() ? QStringLiteral("data_lumbarapos") : database);
    edtPort->setText(QString::number(port));
    edtUsername->setText(user);
    edtPassword->setText(password);

    // Empty values count as default, so a first run with nothing saved starts with the box ticked.
    const bool isDefault = (user.isEmpty() || user == DefaultServerUser) &&
                           (port == 0 || port == DefaultServerPort.toInt()) &&
                           (password.isEmpty() || password == DefaultServerPassword);
    const QSignalBlocker block(chkServerDefault);
    chkServerDefault->setChecked(isDefault);
    applyServerDefault();

    // The target in use is kept only when the module is connected. An empty m_inUseHost means no
    // database is in use, which both targetIsInUse and RestoreData test.
    m_inUseHost = module && module->Connected() ? host : QString();
    m_inUsePort = port;
    m_inUseDatabase = database;
    // Without a module, the backup folder setting is read from setting.ini beside the program.
    edtDirBackup->setText(QDir::toNativeSeparators(
        BackupFolderSetting(module ? module->settingsFileName() : AppDir() + QStringLiteral("setting.ini"))));
    showNewestBackup();
}

// Ticking writes the built-in port, user and password into the fields and locks them. Unticking
// unlocks the fields but keeps what they hold.
void TfrmSettingDB::applyServerDefault() {
    const bool ticked = chkServerDefault->isChecked();
    if (ticked) {
        edtPort->setText(DefaultServerPort);
        edtUsername->setText(DefaultServerUser);
        edtPassword->setText(DefaultServerPassword);
    }
    for (QLineEdit* e : {edtPort, edtUsername, edtPassword})
        e->setEnabled(!ticked);
}

int TfrmSettingDB::LogStatus(const QString& message, int line) {
    QString text = message;
    text.replace(CRLF, QStringLiteral("\n"));
    if (line < 0 || line >= m_log.size()) {
        m_log.append(text);
        line = int(m_log.size()) - 1;
    } else {
        m_log[line] += QLatin1Char(' ') + text;
    }
    mmoStatus->setPlainText(m_log.join(QLatin1Char('\n')));
    mmoStatus->verticalScrollBar()->setValue(mmoStatus->verticalScrollBar()->maximum());
    // Commands block the event loop; show each step as it is reached.
    if (mmoStatus->isVisible())
        mmoStatus->repaint();
    return line;
}

// Throws EConvertError for empty or non-numeric text, so a command that needs the port stops in
// its handler.
int TfrmSettingDB::portNumber() const {
    bool ok = false;
    const int port = edtPort->text().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' bukan bilangan bulat yang sah").arg(edtPort->text()));
    return port;
}

// Moves the program's own module to the inputs; an empty database means the one in the field. The
// flag is set before the attempt, so a reconnect that fails still counts, and ShowSettingDB reads
// the flag to undo the move on cancel.
void TfrmSettingDB::reconnect(const QString& database) {
    const int port = portNumber();
    m_reconnected = true;
    db()->Reconnect(edtServer->text(), port, edtUsername->text(), edtPassword->text(),
                    database.isEmpty() ? edtDatabase->text() : database);
}

// Opens a separate connection to the named database, or to the field's database; the caller owns
// it, and the connection closes when the pointer goes.
std::unique_ptr<TKvDB> TfrmSettingDB::connectWithInputs(const QString& database) const {
    const int port = portNumber();
    // TKvDB makes itself the process's module while it lives: the program's module comes back
    // when this one goes at the end of the command.
    auto conn = std::make_unique<TKvDB>();
    conn->Reconnect(edtServer->text(), port, edtUsername->text(), edtPassword->text(),
                    database.isEmpty() ? edtDatabase->text() : database);
    return conn;
}

// True only when a database was in use at LoadSettings and the inputs name the same host, port and
// database; a non-numeric port gives false.
bool TfrmSettingDB::targetIsInUse() const {
    bool ok = false;
    const int port = edtPort->text().toInt(&ok);
    return ok && !m_inUseHost.isEmpty() &&
           targetKey(m_inUseHost, m_inUsePort, m_inUseDatabase) ==
               targetKey(edtServer->text(), port, edtDatabase->text());
}

// Allows the data of database to be lost when this dialog created it on the same host and port, or
// when an administrator of that database is logged in or signs in through TfrmLoginAdministrator.
// The user must then still confirm question; a refusal at either step returns false.
bool TfrmSettingDB::authorizeDataLoss(TKvDB& conn, const QString& database, const QString& question) {
    // The questions are asked with the ordinary cursor, whatever the command shows meanwhile.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::restoreOverrideCursor();
    // The guard puts the wait cursor back on every way out, including an exception from
    // isAdministrator.
    const auto restoreBusy = qScopeGuard([busy] {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    });
    bool allowed = false;
    bool ok = false;
    const int port = edtPort->text().toInt(&ok);
    // A database this dialog created needs no administrator login, only the final confirmation.
    if (ok && m_createdHere == targetKey(edtServer->text(), port, database)) {
        allowed = true;
    } else {
        // The login counts only when it is an administrator of this very database: it may have
        // been made on another one, and a user's rights there say nothing here.
        const TUser& user = CurrentUser();
        // An iduser of 0 means no one is logged in, so the check against the database is skipped
        // and the login dialog is shown.
        allowed = user.iduser != 0 && isAdministrator(conn, database, user.uname, user.password);
        if (!allowed) {
            TfrmLoginAdministrator login(conn, database, this);
            allowed = login.exec() == QDialog::Accepted;
        }
    }
    return allowed && Confirm(question);
}

// Decides whether a restore may overwrite target. It connects to the server's own schema to find
// out whether target.database exists. An existing database needs authorizeDataLoss, while a
// missing one loses nothing and only asks question. A failing query shows its message and refuses.
bool TfrmSettingDB::authorizeReplacing(const TBackupTarget& target, const QString& question) {
    std::unique_ptr<TKvDB> conn;
    try {
        conn = connectWithInputs(QStringLiteral("mysql"));
    } catch (const EKvError&) {
        // The restore says what is wrong with the server.
        return Confirm(question);
    }
    try {
        const bool exists =
            conn->OpenScalar(QStringLiteral("select count(*) from information_schema.schemata "
                                            "where schema_name = ") +
                                 Quote(target.database),
                             ftInteger)
                .toInt() > 0;
        return exists ? authorizeDataLoss(*conn, target.database, question) : Confirm(question);
    } catch (const EKvError& e) {
        ShowError(e.message());
        return false;
    }
}

// Runs steps with a wait cursor and with own disabled, then reports. EAbort ends the command
// silently. A database error keeps its code, message and statement, while other errors keep only
// the message. own comes back on only when reenableOwn is set. The steps set m_infoAfter and
// m_acceptAfter to show a message and close the dialog after the cursor is restored.
void TfrmSettingDB::runCommand(QPushButton* own, bool reenableOwn, bool logStatement,
                               const std::function<void()>& steps) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    own->setEnabled(false);
    // Cleared for each command, so what an earlier command left behind neither shows nor closes
    // the dialog.
    m_infoAfter.clear();
    m_acceptAfter = false;
    bool failed = false;
    Failure failure;
    try {
        steps();
    } catch (const EAbort&) {
    } catch (const EDatabaseError& e) {
        failed = true;
        failure = {e.errorCode(), e.message(), e.sql()};
    } catch (const EKvError& e) {
        failed = true;
        failure.message = e.message();
    } catch (const std::exception& e) {
        failed = true;
        failure.message = QString::fromLocal8Bit(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (reenableOwn)
        own->setEnabled(true);
    if (failed) {
        // With logStatement, the failing SQL is written to the log under the error message.
        if (logStatement && !failure.sql.isEmpty())
            LogStatus(QStringLiteral("Pesan kesalahan : ") + failure.message + CRLF + failure.sql);
        // After the command's own re-enabling, so that the error decides the button states.
        showError(failure);
    }
    // A blank line separates this command's log from the next one.
    LogStatus(QString());
    if (!m_infoAfter.isEmpty())
        ShowInfo(m_infoAfter);
    if (m_acceptAfter)
        accept();
}

// Turns off the buttons that need a working database, then lets the error code choose the log
// line. An unknown database turns Buat Database and Restore back on, because the server did
// answer.
void TfrmSettingDB::showError(const Failure& f) {
    for (QPushButton* b : {btnBuatDB, btnOK, btnFillMasterData})
        b->setEnabled(false);
    switch (f.code) {
    case KvErr::CannotConnect18:
        LogStatus(QStringLiteral("Tidak dapat terkonesi dengan database"));
        break;
    case KvErr::UnknownDatabase:
        btnBuatDB->setEnabled(true);
        // A database that does not exist yet may come from a backup.
        btnRestoreData->setEnabled(true);
        LogStatus(QStringLiteral("Server terhubung tetapi database tidak ditemukan"));
        break;
    case 2002: // this client library's number for a refused TCP connection
    case KvErr::CannotConnect:
        LogStatus(QStringLiteral("Tidak dapat terkoneksi ke server"));
        break;
    default:
        LogStatus(QStringLiteral("Terjadi kesalahan ") + CRLF + QStringLiteral("Pesan : ") + f.message +
                  CRLF + QStringLiteral("Kode : ") + QString::number(f.code));
        break;
    }
}

// Tries a throwaway connection. On success it turns on save, backup, sample data and restore, and
// refreshes the newest-backup label. A connection that does not report connected leaves backup,
// restore and sample data off.
void TfrmSettingDB::TestKoneksi() {
    runCommand(btnTestKoneksi, true, false, [this] {
        btnBackupData->setEnabled(false);
        btnRestoreData->setEnabled(false);
        const int line = LogStatus(QStringLiteral("Mencoba terkoneksi dengan database...."));
        // The temporary connection ends within this statement, which gives the module back.
        if (!connectWithInputs()->Connected()) {
            btnFillMasterData->setEnabled(false);
            return;
        }
        LogStatus(QStringLiteral("Database terhubung."), line);
        btnOK->setEnabled(true);
        btnBackupData->setEnabled(true);
        // Offered to everyone: these commands ask for an administrator themselves when data would be
        // lost.
        btnFillMasterData->setEnabled(true);
        btnRestoreData->setEnabled(true);
        showNewestBackup();
    });
}

void TfrmSettingDB::Simpan() {
    // Saves only settings that connect. The program's module is moved, its settings and the backup
    // folder are written, level 1 rights are ensured and the schema is upgraded; the dialog then
    // closes with a message.
    runCommand(btnOK, true, false, [this] {
        const int line = LogStatus(QStringLiteral("Mencoba terkoneksi dengan database...."));
        // Tried apart first: settings that do not work leave the program's connection alone.
        if (!connectWithInputs()->Connected())
            return;
        reconnect();
        LogStatus(QStringLiteral("Database terhubung."), line);
        db()->SaveSettings();
        SaveBackupFolderSetting(db()->settingsFileName(),
                                QDir::fromNativeSeparators(edtDirBackup->text().trimmed()));
        EnsureLevelRights(1, db());
        UpgradeSchema(db());
        LogStatus(QStringLiteral("Setting disimpan"));
        m_infoAfter = QStringLiteral("Setting disimpan");
        m_acceptAfter = true;
    });
}

void TfrmSettingDB::BuatDatabase() {
    // Does not turn its own button back on: after a creation succeeds the database exists, and a
    // second attempt would be refused.
    runCommand(btnBuatDB, false, true, [this] {
        btnOK->setEnabled(false);
        int line = LogStatus(QStringLiteral("Mencoba terkoneksi dengan database...."));
        // The server's own schema always exists; the new database is created from there.
        const std::unique_ptr<TKvDB> conn = connectWithInputs(QStringLiteral("mysql"));
        if (!conn->Connected())
            return;
        LogStatus(QStringLiteral("Database terhubung."), line);
        const QString name = edtDatabase->text();
        // The creation drops and recreates every table of the named database: never let it
        // run over a database that already exists.
        const QString existing =
            QStringLiteral("select count(*) from information_schema.schemata where schema_name = ") +
            Quote(name);
        if (conn->OpenScalar(existing, ftInteger).toInt() > 0)
            throw EKvError(QStringLiteral("Database ") + name + QStringLiteral(" sudah ada"));
        line = LogStatus(QStringLiteral("Mencoba membuat database..."));
        CreateDatabase(conn.get(), name);
        // Remembers the new database's key, so filling sample data into it skips the administrator
        // login in authorizeDataLoss.
        m_createdHere = targetKey(edtServer->text(), portNumber(), name);
        LogStatus(QStringLiteral("Database berhasil dibuat"), line);
        m_infoAfter = QStringLiteral("Database berhasil dibuat.") + CRLF +
                      QStringLiteral("Agar komputer lain bisa terkoneksi dengan database ini,") + CRLF +
                      QStringLiteral("setting Nama Server diisi dengan ") + GetComputerName();
        btnOK->setEnabled(true);
        btnFillMasterData->setEnabled(true);
    });
}

void TfrmSettingDB::IsiDataContohMaster() {
    // After authorization, empties the named database and runs the sample script. If that database
    // is the one the program uses, the replaced handler runs and the company profile is reloaded
    // from the new data.
    runCommand(btnFillMasterData, true, true, [this] {
        int line = LogStatus(QStringLiteral("Mencoba terkoneksi dengan database..."));
        const std::unique_ptr<TKvDB> conn = connectWithInputs();
        LogStatus(QStringLiteral("Database terhubung."), line);
        const QString name = edtDatabase->text();
        if (!authorizeDataLoss(
                *conn, name,
                QStringLiteral("Semua data di database %1 (barang, transaksi, pelanggan, pengguna) akan "
                               "dihapus lalu diganti dengan data contoh.")
                        .arg(name) +
                    CRLF + QStringLiteral("Data yang sudah dihapus tidak dapat dikembalikan.") + CRLF +
                    QStringLiteral("Anda yakin melanjutkan proses?"))) {
            LogStatus(QStringLiteral("Dibatalkan"));
            return;
        }
        LogStatus(QStringLiteral("Mengosongkan data...."));
        EmptyDatabase(conn.get());
        line = LogStatus(QStringLiteral("Mengisi contoh data master..."));
        conn->RunScript(SampleScript());
        LogStatus(QStringLiteral("Selesai"), line);
        m_infoAfter = QStringLiteral("Pengisian contoh data master selesai");
        if (targetIsInUse()) {
            // The program's screens show data that is gone, and its user may not exist any more.
            if (databaseReplacedHandler())
                databaseReplacedHandler()();
            LoadCompanyProfile(conn.get());
        }
    });
}

// Host and database are trimmed, while user and password are used as typed; a bad port throws
// through portNumber.
TBackupTarget TfrmSettingDB::backupTarget() const {
    return {edtServer->text().trimmed(), portNumber(), edtUsername->text(), edtPassword->text(),
            edtDatabase->text().trimmed()};
}

// A port that is not a number shows no backup instead of throwing. BackupsInFolder gets an empty
// host, and the label shows the date of the first file returned as the newest.
void TfrmSettingDB::showNewestBackup() {
    bool ok = false;
    const int port = edtPort->text().toInt(&ok);
    const QList<TBackupFile> files =
        ok ? BackupsInFolder(QDir::fromNativeSeparators(edtDirBackup->text().trimmed()), QString(), port,
                             edtDatabase->text().trimmed())
           : QList<TBackupFile>();
    lblBackupTerakhir->setText(
        files.isEmpty() ? QStringLiteral("Backup terakhir: belum ada di folder ini")
                        : QStringLiteral("Backup terakhir: ") +
                              FormatDate(QStringLiteral("dd mmmm yyyy HH:nn"), files.first().when));
}

// m_chooseBackupFile, when it is set, is used instead of the file dialog.
QString TfrmSettingDB::chooseBackupFile() {
    if (m_chooseBackupFile)
        return m_chooseBackupFile();
    return QFileDialog::getOpenFileName(this, QStringLiteral("Buka File Backup"),
                                        QDir::fromNativeSeparators(edtDirBackup->text().trimmed()),
                                        BackupFileFilter);
}

// Turns off only the buttons that were on and turns back on just those, so buttons that were off
// stay off. EBackupCancelled marks the start line as cancelled and EAbort is silent; other errors
// are logged and shown. The newest-backup label is refreshed in every case.
void TfrmSettingDB::runBackupTask(const QString& startText, const std::function<void(int line)>& task) {
    QList<QPushButton*> turnedOff;
    for (QPushButton* b : {btnBackupData, btnRestoreData, btnPeriksaBackup, btnOK})
        if (b->isEnabled()) {
            b->setEnabled(false);
            turnedOff.append(b);
        }
    const int line = LogStatus(startText);
    QString failure;
    try {
        task(line);
    } catch (const EBackupCancelled&) {
        LogStatus(QStringLiteral("Dibatalkan"), line);
    } catch (const EAbort&) {
    } catch (const EKvError& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    for (QPushButton* b : turnedOff)
        b->setEnabled(true);
    showNewestBackup();
    if (!failure.isEmpty()) {
        LogStatus(failure);
        LogStatus(QString());
        ShowError(failure);
        return;
    }
    LogStatus(QString());
}

void TfrmSettingDB::BackupData() {
    runBackupTask(QStringLiteral("Mencoba proses backup database...."), [this](int line) {
        // The progress window lists its phases in this order; the progress callback also copies
        // each step's text into the status log.
        TfrmBackupProgress progress(QStringLiteral("Backup database"),
                                    {TBackupPhase::Memeriksa, TBackupPhase::Mencadangkan,
                                     TBackupPhase::MemeriksaHasil, TBackupPhase::Selesai},
                                    this);
        progress.show();
        const TBackupResult r =
            CreateBackup(backupTarget(), QDir::fromNativeSeparators(edtDirBackup->text().trimmed()),
                         progress.progress([this](const QString& text) { LogStatus(text); }));
        LogStatus(QStringLiteral("Selesai"), line);
    });
}

void TfrmSettingDB::RestoreData() {
    // Counts the other sessions on the target database, leaving out the program's own connection
    // id. -1 means the count failed, and then the question says nothing about workstations.
    const TBackupTarget target = backupTarget();
    // Every connection but the program's own counts as another workstation.
    TKvDB* module = TKvDB::instance();
    int others = -1;
    try {
        others = OtherConnections(target, target.database,
                                  module && module->Connected() ? module->connectionId() : 0);
    } catch (const EKvError&) {
        // The restore itself says what is wrong with the server.
    }
    // With 2 other sessions, the warning about two workstations heads the question; with 0, it
    // says none is connected.
    const QString workstations =
        others > 0 ? QStringLiteral("Ada %1 workstation lain yang sedang terhubung ke database %2; transaksi "
                                    "yang belum mereka simpan akan gagal.")
                         .arg(others)
                         .arg(target.database)
        : others == 0
            ? QStringLiteral("Tidak ada workstation lain yang terhubung ke database %1.").arg(target.database)
            : QString();
    QString question = QStringLiteral("Proses ini akan mengganti isi database dengan isi file backup.") +
                       CRLF + QStringLiteral("Data yang sudah ditimpa tidak dapat dikembalikan") + CRLF +
                       QStringLiteral("Sebaiknya lakukan proses backup terlebih dahulu") + CRLF +
                       QStringLiteral("Anda yakin melanjutkan proses?");
    if (!workstations.isEmpty())
        question = workstations + CRLF + CRLF + question;
    // Authorization comes before choosing the file, so a refused restore never opens the file
    // dialog.
    if (!authorizeReplacing(target, question))
        return;
    const QString file = chooseBackupFile();
    if (file.isEmpty())
        return;
    runBackupTask(QStringLiteral("Mencoba proses restore database...."), [&](int line) {
        const TBackupKind kind = BackupKindOf(file);
        // Files of a kind without a manifest need one more confirmation before loading, because
        // their content cannot be fully checked first.
        if (NeedsExtraConfirmation(kind) &&
            !Confirm(QStringLiteral("File %1 tidak memiliki manifest, sehingga isinya tidak dapat diperiksa "
                                    "sepenuhnya sebelum dimuat.")
                         .arg(QFileInfo(file).fileName()) +
                     CRLF + QStringLiteral("Lanjutkan restore dari file ini?"))) {
            LogStatus(QStringLiteral("Dibatalkan"), line);
            return;
        }
        TfrmBackupProgress progress(QStringLiteral("Restore database"),
                                    {TBackupPhase::Memeriksa, TBackupPhase::Memuat,
                                     TBackupPhase::MemeriksaHasil, TBackupPhase::Menukar,
                                     TBackupPhase::Selesai},
                                    this);
        progress.show();
        const TRestoreResult r =
            RestoreBackup(file, target, progress.progress([this](const QString& text) { LogStatus(text); }));
        for (const QString& w : r.warnings)
            LogStatus(QStringLiteral("Peringatan: ") + w);
        // The target counts as in use when it matches the target recorded at LoadSettings or the
        // module's current connection. In that case the program is told its data was replaced, the
        // module is moved to the inputs, the schema is upgraded and the profile is reloaded.
        const bool inUse = !m_inUseHost.isEmpty() && m_inUseHost == target.host &&
                           m_inUsePort == target.port && m_inUseDatabase == target.database;
        if (inUse || (module && module->Connected() && module->Database == target.database &&
                      module->HostName == target.host && module->Port == target.port)) {
            // The program's screens show data that is gone, and its user may not exist any more.
            if (databaseReplacedHandler())
                databaseReplacedHandler()();
            reconnect();
            UpgradeSchema(db());
            LoadCompanyProfile(db());
            LogStatus(QStringLiteral(
                "Skema diperbarui dan profil perusahaan dimuat ulang; silakan login kembali."));
        }
        LogStatus(QStringLiteral("Selesai"), line);
        // A non-empty sideDatabase names a database the restore left on the server; the log gives
        // the command that drops it.
        if (!r.sideDatabase.isEmpty())
            LogStatus(
                QStringLiteral("Hapus %1 bila tidak diperlukan lagi: lumbara-admin drop-side-db %1 --yes")
                    .arg(r.sideDatabase));
    });
}

// The phases follow the check box: a deep check adds loading into a test database and checking the
// result. The report counts tables and routines, and adds the manifest's database and local
// creation time when there is a manifest.
void TfrmSettingDB::PeriksaBackup() {
    const QString file = chooseBackupFile();
    if (file.isEmpty())
        return;
    const bool deep = chkPeriksaMendalam->isChecked();
    runBackupTask(
        QStringLiteral("Memeriksa file backup %1....").arg(QFileInfo(file).fileName()), [&](int line) {
            QList<TBackupPhase> phases{TBackupPhase::Memeriksa};
            if (deep)
                phases << TBackupPhase::Memuat << TBackupPhase::MemeriksaHasil;
            phases << TBackupPhase::Selesai;
            TfrmBackupProgress progress(QStringLiteral("Periksa backup"), phases, this);
            progress.show();
            const auto log = [this](const QString& text) { LogStatus(text); };
            const TVerifyResult r = deep ? VerifyBackupDeep(file, backupTarget(), progress.progress(log))
                                         : VerifyBackup(file, progress.progress(log));
            LogStatus(QStringLiteral("Selesai"), line);
            QString about = QStringLiteral("File backup baik: %1 tabel, %2 prosedur")
                                .arg(r.tables.size())
                                .arg(r.routines.size());
            if (r.manifest)
                about += QStringLiteral(", database %1, dibuat %2")
                             .arg(r.manifest->database, FormatDate(QStringLiteral("dd mmmm yyyy HH:nn"),
                                                                   r.manifest->created.toLocalTime()));
            else
                about += QStringLiteral(" (tanpa manifest)");
            LogStatus(about);
            if (deep)
                LogStatus(
                    QStringLiteral("Berhasil dimuat ke database uji: %1 tabel.").arg(r.loadedRows.size()));
        });
}

// Installs handler and returns the one it replaces, so the caller can put that one back later.
std::function<void()> SetDatabaseReplacedHandler(std::function<void()> handler) {
    std::function<void()> previous = std::move(databaseReplacedHandler());
    databaseReplacedHandler() = std::move(handler);
    return previous;
}

// Shows a reminder only when the module is connected and BackupReminder returns text.
void RemindBackupAtLogin() {
    TKvDB* module = TKvDB::instance();
    if (!module || !module->Connected())
        return;
    const QString text =
        BackupReminder(BackupFolderSetting(module->settingsFileName()), module->Port, module->Database);
    if (!text.isEmpty())
        ShowInfo(text);
}

// Saves the module's settings before the dialog runs. The QPointer lets reconnected be read only
// if the dialog still exists after exec.
bool ShowSettingDB(QWidget* parent) {
    TKvDB* module = TKvDB::instance();
    struct Saved {
        QString host, user, password, database;
        int port = 0;
        bool connected = false;
    } saved;
    if (module)
        saved = {module->HostName, module->User, module->Password,
                 module->Database, module->Port, module->Connected()};

    QPointer<TfrmSettingDB> dialog = new TfrmSettingDB(parent);
    dialog->LoadSettings();
    const bool ok = dialog->exec() == QDialog::Accepted;
    const bool reconnected = dialog && dialog->reconnected();
    delete dialog;

    // A cancelled dialog must not leave the program working on a database it was only
    // tried against (or on the server's own schema after "Buat Database").
    if (!ok && reconnected && module) {
        // After a cancel that followed a reconnect, the module is disconnected and given back its
        // saved settings; it connects again only if it was connected before.
        module->Disconnect();
        module->HostName = saved.host;
        module->Port = saved.port;
        module->User = saved.user;
        module->Password = saved.password;
        module->Database = saved.database;
        if (saved.connected) {
            try {
                module->Connect();
            } catch (const std::exception&) {
                // The next statement opens the connection again with these settings.
            }
        }
    }
    return ok;
}
