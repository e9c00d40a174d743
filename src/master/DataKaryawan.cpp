/*
 * Builds the employee list on the shared master-list form from a query that joins each employee to
 * its position's name. The form has an editor for the personal details and a position panel that
 * only the position picker fills. Edits pass through BeforePost, which turns blank optional fields
 * into nulls before the row is written. PickKaryawan and LookupKaryawan read the same field list
 * and convert the row with fromRow. The first goes through the picker form; the second fetches one
 * row of ListSQL by id.
 */
#include "DataKaryawan.h"

#include "DataJabatan.h"
#include "KvComponents.h"
#include "KvFieldLinks.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {

// The position's name comes along for the list and the pickers; only `karyawan` is written.
const QString ListSQL =
    QStringLiteral("select k.*, j.nama jabatan from karyawan k left join jabatan j on j.id=k.idjabatan");

// These are the columns copied into a TKaryawanPick; jabatan is the joined name, so callers get
// the position's name without a second query.
const QStringList PickFields = {
    QStringLiteral("idkaryawan"), QStringLiteral("nik"),     QStringLiteral("noktp"),
    QStringLiteral("nama"),       QStringLiteral("alamat"),  QStringLiteral("tptlahir"),
    QStringLiteral("idjabatan"),  QStringLiteral("jabatan"),
};

TKaryawanPick fromRow(const QVariantMap& row) {
    TKaryawanPick pick;
    // An empty row yields a pick with a null idkaryawan, so isNull() is true.
    if (row.isEmpty())
        return pick;
    pick.idkaryawan = row.value(QStringLiteral("idkaryawan"));
    pick.nik = RowText(row, "nik");
    pick.noktp = RowText(row, "noktp");
    pick.nama = RowText(row, "nama");
    pick.alamat = RowText(row, "alamat");
    pick.tptlahir = RowText(row, "tptlahir");
    pick.idjabatan = row.value(QStringLiteral("idjabatan"));
    pick.jabatan = RowText(row, "jabatan");
    return pick;
}

} // namespace

TfrmDataKaryawan::TfrmDataKaryawan(QWidget* parent)
    : TfrmMasterList({.objectName = "frmDataKaryawan",
                      .menuId = MenuId,
                      .title = QStringLiteral("Data Karyawan"),
                      .menuAction = QStringLiteral("_Karyawan"),
                      .reportFile = QStringLiteral("DataKaryawan.fr3"),
                      .reportAlias = QStringLiteral("Karyawan"),
                      .sql = ListSQL,
                      .keyField = QStringLiteral("idkaryawan"),
                      .columns = {{QStringLiteral("nik"), QStringLiteral("NIK")},
                                  {QStringLiteral("nama"), QStringLiteral("Nama")}}},
                     parent) {
    edtNIK = AddTextEdit(QStringLiteral("NIK"), "edtNIK", QStringLiteral("nik"), 20);
    edtNama = AddTextEdit(QStringLiteral("Nama"), "edtNama", QStringLiteral("nama"), 40);
    memAlamat = AddMemo(QStringLiteral("Alamat"), "memAlamat", QStringLiteral("alamat"), 3);
    edtTptLahir = AddTextEdit(QStringLiteral("Tempat Lahir"), "edtTptLahir", QStringLiteral("tptlahir"), 30);
    dtpTglLahir = new QDateEdit;
    dtpTglLahir->setObjectName(QStringLiteral("dtpTglLahir"));
    dtpTglLahir->setDisplayFormat(QStringLiteral("dd MMMM yyyy"));
    dtpTglLahir->setCalendarPopup(true);
    // Empty until the user sets it (its minimum shows blank); Delete empties it again.
    dtpTglLahir->setMinimumDate(QDate(1900, 1, 1));
    dtpTglLahir->setToolTip(QStringLiteral("Tombol Delete mengosongkan tanggal lahir"));
    AddDetailEdit(QStringLiteral("Tgl Lahir"), dtpTglLahir, QStringLiteral("tgllahir"));
    links()->setNullable(dtpTglLahir);
    // Both choices start blank rather than on their first item.
    cmbJnsKelamin = AddChoice(QStringLiteral("Jenis Kelamin"), "cmbJnsKelamin", QStringLiteral("jnskelamin"),
                              {QStringLiteral("Laki-laki"), QStringLiteral("Perempuan")});
    cmbJnsKelamin->setCurrentIndex(-1);
    cmbGolDarah =
        AddChoice(QStringLiteral("Gol Darah"), "cmbGolDarah", QStringLiteral("goldarah"),
                  {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("AB"), QStringLiteral("O")});
    // BeforePost reads index -1 here as unknown and writes null for goldarah.
    cmbGolDarah->setCurrentIndex(-1);
    edtNoTelp = AddTextEdit(QStringLiteral("No Telpon"), "edtNoTelp", QStringLiteral("notelp"), 20);
    // Accepts only digits, spaces, plus and minus, so a text such as "+62 812-3" can be typed and
    // letters cannot.
    edtNoTelp->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 +\\-]*")), edtNoTelp));
    edtNoKTP = AddTextEdit(QStringLiteral("No KTP"), "edtNoKTP", QStringLiteral("noktp"), 30);
    // Only digits are accepted; the empty text also matches, and BeforePost turns it into null.
    edtNoKTP->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtNoKTP));
    RequireOnSave(edtNIK, QStringLiteral("Kode karyawan"));
    RequireOnSave(edtNama, QStringLiteral("Nama karyawan"));
    // Blank means unknown (see BeforePost), also against the columns' blank defaults.
    qryDaftar->setNullOnInsert({QStringLiteral("goldarah"), QStringLiteral("tptlahir")});
    // An employee a login or a document names is kept; most of these columns have no foreign key.
    SetReferences({{QStringLiteral("user"), QStringLiteral("idkaryawan")},
                   {QStringLiteral("jual"), QStringLiteral("idkaryawan")},
                   {QStringLiteral("beli"), QStringLiteral("idkaryawan")},
                   {QStringLiteral("returjual"), QStringLiteral("idkaryawan")},
                   {QStringLiteral("returbeli"), QStringLiteral("idkaryawan")},
                   {QStringLiteral("penukaran_pelanggan"), QStringLiteral("idkaryawan")},
                   {QStringLiteral("penukaran_supplier"), QStringLiteral("idkaryawan")},
                   {QStringLiteral("stoktaking"), QStringLiteral("idkaryawan")},
                   {QStringLiteral("mutasistok"), QStringLiteral("idkaryawan")}});

    auto* pnlJabatan = new QWidget;
    pnlJabatan->setObjectName(QStringLiteral("pnlJabatan"));
    auto* jabatan = new QHBoxLayout(pnlJabatan);
    jabatan->setContentsMargins(0, 0, 0, 0);
    jabatan->setSpacing(2);
    // Only the picker sets the position, so the edit never takes the focus; its text stays as
    // readable as that of the other edits.
    edtJabatan = new QLineEdit;
    edtJabatan->setObjectName(QStringLiteral("edtJabatan"));
    edtJabatan->setMaxLength(50);
    edtJabatan->setEnabled(false);
    QPalette readable = edtJabatan->palette();
    readable.setColor(QPalette::Disabled, QPalette::Text, readable.color(QPalette::Active, QPalette::Text));
    edtJabatan->setPalette(readable);
    btnJabatan = new QToolButton;
    btnJabatan->setObjectName(QStringLiteral("btnJabatan"));
    btnJabatan->setText(QStringLiteral("..."));
    btnJabatan->setToolTip(QStringLiteral("Cari Jabatan"));
    jabatan->addWidget(edtJabatan, 1);
    jabatan->addWidget(btnJabatan);
    // The panel has no field of its own; the edit inside it is bound to the joined jabatan column
    // on the next line.
    AddDetailEdit(QStringLiteral("Jabatan"), pnlJabatan, QString());
    links()->bind(edtJabatan, QStringLiteral("jabatan"));
    connect(btnJabatan, &QToolButton::clicked, this, [this] { RunCommand([this] { CariJabatan(); }); });
}

void TfrmDataKaryawan::CariJabatan() {
    // Outside adding or changing a row, the button does nothing.
    if (!editing())
        return;
    // The picker opens with the current position's name as its keyword; a cancelled pick returns a
    // null id and leaves the position as it was.
    const TJabatanPick pick = PickJabatan(edtJabatan->text());
    if (pick.isNull())
        return;
    // Shows the picked name in the edit and hands the picked id over for the idjabatan column,
    // which is the one actually saved in karyawan.
    SetEditKey(edtJabatan, pick.id, pick.nama, QStringLiteral("idjabatan"));
}

void TfrmDataKaryawan::BeforePost() {
    // The base class's BeforePost runs first, and the clearing below then acts on the row it
    // leaves.
    TfrmMasterList::BeforePost();
    // The identity card number is unique; employees without one keep it null, which the key
    // allows any number of times, where empty texts would collide.
    if (edtNoKTP->text().trimmed().isEmpty())
        qryDaftar->fieldByName(QStringLiteral("noktp")).clear();
    // Left blank means unknown: null, not the column's default blank.
    if (cmbGolDarah->currentIndex() < 0)
        qryDaftar->fieldByName(QStringLiteral("goldarah")).clear();
    // Because the text is trimmed first, a place of birth of only spaces, such as "  ", is also
    // stored as null.
    if (edtTptLahir->text().trimmed().isEmpty())
        qryDaftar->fieldByName(QStringLiteral("tptlahir")).clear();
}

void ShowDataKaryawan() {
    ShowMasterList<TfrmDataKaryawan>();
}

TKaryawanPick PickKaryawan(const QString& keyword) {
    // The picker's row goes through fromRow, the same conversion LookupKaryawan uses.
    return fromRow(ExecPick(new TfrmDataKaryawan, keyword, PickFields));
}

TKaryawanPick LookupKaryawan(const QVariant& idkaryawan) {
    // The key is qualified with the alias k because ListSQL joins jabatan; the result has the same
    // shape a pick gives, position name included.
    return fromRow(LookupListRow(ListSQL, QStringLiteral("k.idkaryawan"), idkaryawan, PickFields));
}
