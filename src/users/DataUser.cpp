/*
 * Maintains user records in a list-and-detail form whose list joins each user to the employee's
 * name. Username, name, level, employee and active flag are bound to columns through links(). The
 * password is kept out of the bindings and is written to pwd as MD5Hex of the typed text when
 * saving. Dataset signals and the change-password check box drive updateUserControls, which
 * decides what may be edited. BeforePost records whether the logged-in user's own row is being
 * saved, and AfterPost then copies the saved name and password into CurrentUser().
 */
#include "DataUser.h"

#include "DataKaryawan.h"
#include "DataUserLevel.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvFieldLinks.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// Creates a line edit with the given object name that accepts at most maxLength characters.
QLineEdit* lineEdit(const char* name, int maxLength) {
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(maxLength);
    return e;
}

// Creates a "..." button with the given object name and tooltip.
QToolButton* pickerButton(const char* name, const QString& hint) {
    auto* b = new QToolButton;
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    b->setToolTip(hint);
    return b;
}

// An edit with its picker button at the right, as one row of the detail.
QWidget* withPicker(const char* name, QWidget* edit, QToolButton* button) {
    // Zero margins keep the row aligned with plain edits, and stretch 1 gives the spare width to
    // the edit rather than the button.
    auto* row = new QWidget;
    row->setObjectName(QString::fromLatin1(name));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

} // namespace

TfrmDataUser::TfrmDataUser(QWidget* parent) : TfrmDataDtl(parent) {
    setObjectName(QStringLiteral("frmDataUser"));
    SetTitle(QStringLiteral("Data User"), MenuActionIcon(QStringLiteral("_User")));
    SetMenuId(MenuId);
    // The left join keeps users without an employee; for them namakaryawan is null.
    SetBaseSQL(QStringLiteral(
        "select u.*, k.nama namakaryawan from user u left join karyawan k on k.idkaryawan=u.idkaryawan"));
    SetColumns({{QStringLiteral("uname"), QStringLiteral("Username")},
                {QStringLiteral("nama"), QStringLiteral("Nama")}});

    edtUsername = lineEdit("edtUsername", 20);
    AddDetailEdit(QStringLiteral("Username"), edtUsername, QStringLiteral("uname"));
    edtNama = lineEdit("edtNama", 40);
    AddDetailEdit(QStringLiteral("Nama"), edtNama, QStringLiteral("nama"));

    // Not bound: the stored digest is never shown; the text is digested on save.
    edtPassword = new QLineEdit;
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setEchoMode(QLineEdit::Password);
    // An empty field name adds the row without binding it to a column.
    AddDetailEdit(QStringLiteral("Password"), edtPassword, QString());
    chkGantiPassword = new QCheckBox(QStringLiteral("Ganti Password"));
    chkGantiPassword->setObjectName(QStringLiteral("chkGantiPassword"));
    // An empty label puts the check box in a row of its own with no caption.
    AddDetailEdit(QString(), chkGantiPassword, QString());

    cbxLevelAkses = new QComboBox;
    cbxLevelAkses->setObjectName(QStringLiteral("cbxLevelAkses"));
    btnLevelAkses = pickerButton("btnLevelAkses", QStringLiteral("Cari Level Akses"));
    AddDetailEdit(QStringLiteral("Level Akses"), withPicker("pnlLevelAkses", cbxLevelAkses, btnLevelAkses),
                  QString());
    // Bound separately because the form row holds the panel, not the combo itself.
    links()->bind(cbxLevelAkses, QStringLiteral("idlevel"));

    // Only the picker sets the employee, so the edit never takes the focus; its text stays as
    // readable as that of the other edits.
    edtKaryawan = lineEdit("edtKaryawan", 40);
    edtKaryawan->setEnabled(false);
    QPalette readable = edtKaryawan->palette();
    // Copies the active text colour into the disabled role so the disabled edit is not greyed out.
    readable.setColor(QPalette::Disabled, QPalette::Text, readable.color(QPalette::Active, QPalette::Text));
    edtKaryawan->setPalette(readable);
    btnKaryawan = pickerButton("btnKaryawan", QStringLiteral("Cari Karyawan"));
    AddDetailEdit(QStringLiteral("Karyawan"), withPicker("pnlKaryawan", edtKaryawan, btnKaryawan), QString());
    // Only the display name is bound here; pickKaryawan writes the key into idkaryawan through
    // SetEditKey.
    links()->bind(edtKaryawan, QStringLiteral("namakaryawan"));

    chkAktif = new QCheckBox(QStringLiteral("Aktif"));
    chkAktif->setObjectName(QStringLiteral("chkAktif"));
    AddDetailEdit(QString(), chkAktif, QStringLiteral("aktif"));

    // Runs after the bindings exist, because LoadLevels ends with links()->refresh().
    LoadLevels();

    // Toggling changes whether the password is taken, so the controls are re-evaluated; focus
    // moves only while editing.
    connect(chkGantiPassword, &QCheckBox::toggled, this, [this](bool on) {
        updateUserControls();
        if (on && editing())
            edtPassword->setFocus(Qt::OtherFocusReason);
    });
    // Both pickers run through RunCommand rather than being called directly from the click.
    connect(btnLevelAkses, &QToolButton::clicked, this, [this] { RunCommand([this] { pickLevel(); }); });
    connect(btnKaryawan, &QToolButton::clicked, this, [this] { RunCommand([this] { pickKaryawan(); }); });
    // A state change, a new current row and a reset can each change which user is shown and
    // whether it is being edited.
    connect(qryDaftar, &TKvDataset::stateChanged, this, [this] { updateUserControls(); });
    connect(qryDaftar, &TKvDataset::currentChanged, this, [this] { updateUserControls(); });
    connect(qryDaftar, &TKvDataset::dataReset, this, [this] { updateUserControls(); });
    updateUserControls();
}

TfrmDataUser::~TfrmDataUser() {
    // Cuts these lambdas off before the base class is torn down, since they use members of this
    // class.
    disconnect(qryDaftar, nullptr, this, nullptr);
    disconnect(chkGantiPassword, nullptr, this, nullptr);
}

void TfrmDataUser::LoadLevels() {
    // When the query fails and returns null, the drop-down is left empty.
    auto levels = OpenReadOnlyQuery(QStringLiteral("select * from user_level"));
    {
        // The row's level stays as it is; the drop-down only shows it again below.
        const QSignalBlocker block(cbxLevelAkses);
        cbxLevelAkses->clear();
        if (levels) {
            for (levels->first(); !levels->eof(); levels->next())
                cbxLevelAkses->addItem(levels->fieldByName(QStringLiteral("namalevel")).asString(),
                                       levels->fieldByName(QStringLiteral("idlevel")).value());
        }
        // With no selection left, links()->refresh() below selects the entry matching the row's
        // idlevel.
        cbxLevelAkses->setCurrentIndex(-1);
    }
    links()->refresh();
}

// Returns 0 when there is no saved row to speak of: an inactive or empty list, an insert in
// progress, or no iduser column.
int TfrmDataUser::currentUserId() const {
    if (!qryDaftar->active() || qryDaftar->isEmpty() || qryDaftar->state() == TKvDataset::dsInsert)
        return 0;
    const int col = qryDaftar->fieldIndex(QStringLiteral("iduser"));
    return col < 0 ? 0 : qryDaftar->currentValue(col).toInt();
}

bool TfrmDataUser::passwordTaken() const {
    // A new user always gets the password typed (an empty one included).
    return qryDaftar->state() == TKvDataset::dsInsert ||
           (qryDaftar->state() == TKvDataset::dsEdit && chkGantiPassword->isChecked());
}

// --- commands ------------------------------------------------------------------------------

void TfrmDataUser::InsertExecute() {
    // The add right is checked before the base class starts the insert.
    CheckCommandRight(haTambah);
    TfrmDataDtl::InsertExecute();
}

void TfrmDataUser::EditExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haUbah);
    const int id = currentUserId();
    // User 1 is exempt from this warning; for example, logged in as user 5, editing row 5 warns,
    // while user 1 editing row 1 does not.
    if (id != 0 && id == CurrentUser().iduser && id != 1)
        ShowWarning(QStringLiteral("User sedang aktif jadi tidak bisa diedit"), true);
    TfrmDataDtl::EditExecute();
}

void TfrmDataUser::DeleteExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haHapus);
    // A new user not yet saved is only given up.
    if (qryDaftar->state() != TKvDataset::dsInsert) {
        // Each protected case warns separately: the logged-in user, user 1 and user 2.
        const int id = currentUserId();
        if (id == CurrentUser().iduser)
            ShowWarning(QStringLiteral("User sedang aktif jadi tidak bisa dihapus"), true);
        if (id == 1)
            ShowWarning(QStringLiteral("User Administrator tidak bisa dihapus"), true);
        if (id == 2)
            ShowWarning(QStringLiteral("User Kasir tidak bisa dihapus"), true);
        // The last administrator stays, or nobody could manage users any more.
        if (qryDaftar->fieldByName(QStringLiteral("idlevel")).asInteger() == 1) {
            auto count = OpenReadOnlyQuery(
                QStringLiteral("SELECT COUNT(u.idlevel) jumlah FROM `user` u WHERE u.idlevel = 1"));
            if (count && !count->isEmpty() && count->value(0, 0).toLongLong() == 1)
                ShowWarning(QStringLiteral("Administrator tidak dapat dihapus"), true);
        }
    }
    TfrmDataDtl::DeleteExecute();
}

void TfrmDataUser::BeforePost() {
    // Cleared first, so that a RequireInput check that fails leaves no stale claim for AfterPost.
    m_savingOwnRow = false;
    RequireInput(edtUsername, QStringLiteral("Username"));
    RequireInput(edtNama, QStringLiteral("Nama Pengguna"));
    RequireInput(cbxLevelAkses, QStringLiteral("Nama Level"));
    const int id = currentUserId();
    const bool own = id != 0 && id == CurrentUser().iduser;
    // Outside that case, the logged-in user's own row keeps his current password in the edit, so
    // m_ownPassword below holds it unchanged.
    if (passwordTaken())
        qryDaftar->fieldByName(QStringLiteral("pwd")).setValue(MD5Hex(edtPassword->text()));
    else if (own)
        edtPassword->setText(CurrentUser().password);
    TKvField karyawan = qryDaftar->fieldByName(QStringLiteral("idkaryawan"));
    // An employee id of 0 is stored as null rather than as a zero key.
    if (!karyawan.isNull() && karyawan.asInteger() == 0)
        karyawan.clear();
    // Set only at the end, after every required-input check has been passed.
    m_savingOwnRow = own;
    m_ownPassword = own ? edtPassword->text() : QString();
}

void TfrmDataUser::AfterPost() {
    // The name and username are read back from the saved row, so they match what was posted.
    if (m_savingOwnRow) {
        // The logged-in user goes on under his new name and password.
        TUser& user = CurrentUser();
        user.uname = qryDaftar->fieldByName(QStringLiteral("uname")).asString();
        user.nama = qryDaftar->fieldByName(QStringLiteral("nama")).asString();
        user.password = m_ownPassword;
    }
    // Reset after every post so a later save of another row cannot reuse this row's password.
    m_savingOwnRow = false;
    m_ownPassword.clear();
    TfrmDataDtl::AfterPost();
}

void TfrmDataUser::EditingStarted() {
    // Levels may have been added since the screen opened.
    LoadLevels();
    // Every edit starts with an empty password and the change box off, so the stored digest is
    // never touched unless asked for.
    edtPassword->clear();
    chkGantiPassword->setChecked(false);
    if (qryDaftar->state() == TKvDataset::dsInsert) {
        // New users default to active; the refresh shows the value in the check box.
        qryDaftar->fieldByName(QStringLiteral("aktif")).setValue(1);
        links()->refresh();
    }
    TfrmDataDtl::EditingStarted();
}

void TfrmDataUser::updateUserControls() {
    const TKvDataset::State state = qryDaftar->state();
    const bool edit = editing();
    const int id = currentUserId();
    // Only an existing row counts here: during an insert currentUserId is 0.
    const bool changingAdmin = state == TKvDataset::dsEdit && id == 1;
    const bool own = id != 0 && id == CurrentUser().iduser;

    // User 1 keeps his level and stays active; nobody changes his own level.
    chkAktif->setEnabled(!changingAdmin);
    cbxLevelAkses->setEnabled(!changingAdmin && !own);
    btnLevelAkses->setEnabled(edit && !changingAdmin && !own);
    btnKaryawan->setEnabled(edit);

    // The password row shows only while editing, and the change box only when editing an existing
    // user, since a new user always takes the password.
    detailLayout()->setRowVisible(edtPassword, edit);
    detailLayout()->setRowVisible(chkGantiPassword, state == TKvDataset::dsEdit);
    // Enabled only when the typed text will be saved, and read-only outside editing; the text is
    // cleared whenever editing ends.
    edtPassword->setEnabled(passwordTaken());
    edtPassword->setReadOnly(!edit);
    if (!edit)
        edtPassword->clear();
    links()->applyState();
    QPalette p = edtPassword->palette();
    // The edit colour is used only when the password can be typed; otherwise the background
    // matches the parent's window colour.
    p.setColor(QPalette::Base, edit && edtPassword->isEnabled()
                                   ? TKvFieldLinks::editColor()
                                   : edtPassword->parentWidget()->palette().color(QPalette::Window));
    edtPassword->setPalette(p);
}

void TfrmDataUser::pickLevel() {
    if (!editing())
        return;
    // The current level's name is passed to the picker; a null pick means nothing was chosen.
    const TUserLevelPick pick = PickUserLevel(cbxLevelAkses->currentText());
    if (pick.isNull())
        return;
    // The level list is reloaded after a pick, and editing is checked again so the id is only
    // written into a row still being edited.
    LoadLevels();
    if (!editing())
        return;
    // The level is set on the field, and the refresh makes the drop-down show it.
    qryDaftar->fieldByName(QStringLiteral("idlevel")).setValue(pick.idlevel);
    links()->refresh();
}

void TfrmDataUser::pickKaryawan() {
    if (!editing())
        return;
    const TKaryawanPick pick = PickKaryawan(edtKaryawan->text());
    if (pick.isNull() || !editing())
        return;
    // Stores the key in idkaryawan and shows the chosen name in the disabled edit.
    SetEditKey(edtKaryawan, pick.idkaryawan, pick.nama, QStringLiteral("idkaryawan"));
}

// --- show routine and picker ------------------------------------------------------------------

void ShowDataUser() {
    // The factory is passed along so that ShowDataForm is the one that creates the form.
    ShowDataForm(TfrmDataUser::MenuId, "TfrmDataUser", [] { return new TfrmDataUser; });
}

TUserPick PickUser(const QString& keyword) {
    // ExecPick returns an empty map when nothing is chosen, and the pick is then returned in its
    // default state.
    const QVariantMap row =
        ExecPick(new TfrmDataUser, keyword, {QStringLiteral("iduser"), QStringLiteral("nama")});
    TUserPick pick;
    if (row.isEmpty())
        return pick;
    pick.iduser = row.value(QStringLiteral("iduser"));
    pick.nama = row.value(QStringLiteral("nama")).toString();
    return pick;
}
