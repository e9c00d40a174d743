/*
 * Builds the supplier master list. The base list runs the query on supplier keyed by idsupplier.
 * The constructor adds one edit per field, marks five of them required on save and registers the
 * tables that refer to a supplier. An Import button opens the worksheet import with
 * SupplierImportParams, and after a successful save the list is read again. PickSupplier opens a
 * new list as a picker and copies the fields named in PickFields from the chosen row into a
 * TSupplierPick.
 */
#include "DataSupplier.h"

#include "ImportExcel.h"
#include "KvComponents.h"
#include "KvIcons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// Fields the picker returns for the chosen row; hppenanggungjawab is not among them, so a pick
// never carries it even though the form edits it.
const QStringList PickFields = {
    QStringLiteral("idsupplier"), QStringLiteral("nama"), QStringLiteral("penanggungjawab"),
    QStringLiteral("alamat"),     QStringLiteral("telp"), QStringLiteral("fax"),
    QStringLiteral("maxhutang"),
};

} // namespace

// The grid shows six columns; maxhutang and hppenanggungjawab are edited in the form but not shown
// in the list.
TfrmDataSupplier::TfrmDataSupplier(QWidget* parent)
    : TfrmMasterList({.objectName = "frmDataSupplier",
                      .menuId = MenuId,
                      .title = QStringLiteral("Data Supplier"),
                      .menuAction = QStringLiteral("_Supplier"),
                      .reportFile = QStringLiteral("DataSupplier.fr3"),
                      .reportAlias = QStringLiteral("Supplier"),
                      .sql = QStringLiteral("select * from supplier"),
                      .keyField = QStringLiteral("idsupplier"),
                      .columns =
                          {
                              {QStringLiteral("idsupplier"), QStringLiteral("ID")},
                              {QStringLiteral("nama"), QStringLiteral("Nama")},
                              {QStringLiteral("penanggungjawab"), QStringLiteral("Penanggung Jawab")},
                              {QStringLiteral("telp"), QStringLiteral("Telp")},
                              {QStringLiteral("alamat"), QStringLiteral("Alamat")},
                              {QStringLiteral("fax"), QStringLiteral("Fax")},
                          }},
                     parent) {
    edtNama = AddTextEdit(QStringLiteral("Nama Supplier"), "edtNama", QStringLiteral("nama"), 50);
    edtPenanggungJawab = AddTextEdit(QStringLiteral("Penanggung Jawab"), "edtPenanggungJawab",
                                     QStringLiteral("penanggungjawab"), 30);
    memAlamat = AddMemo(QStringLiteral("Alamat"), "memAlamat", QStringLiteral("alamat"), 3);
    edtTelp = AddTextEdit(QStringLiteral("Telp"), "edtTelp", QStringLiteral("telp"), 20);
    // Max Hutang is the only amount field here; PickSupplier reads it back with RowAmount into a
    // Decimal instead of as text.
    edtMaxHutang = AddAmountEdit(QStringLiteral("Max Hutang"), "edtMaxHutang", QStringLiteral("maxhutang"));
    edtFax = AddTextEdit(QStringLiteral("Fax"), "edtFax", QStringLiteral("fax"), 20);
    edtHPPenanggungJawab = AddTextEdit(QStringLiteral("HP Penanggung Jawab"), "edtHPPenanggungJawab",
                                       QStringLiteral("hppenanggungjawab"), 20);
    // Of the seven edits, only Fax and Max Hutang may be left empty on save.
    RequireOnSave(edtNama, QStringLiteral("Nama Supplier"));
    RequireOnSave(edtPenanggungJawab, QStringLiteral("Nama Penanggung Jawab"));
    RequireOnSave(memAlamat, QStringLiteral("Alamat"));
    RequireOnSave(edtHPPenanggungJawab, QStringLiteral("HP Penanggung Jawab"));
    RequireOnSave(edtTelp, QStringLiteral("Telp Supplier"));
    // Purchases and payments name their supplier without a foreign key.
    SetReferences({{QStringLiteral("beli"), QStringLiteral("idsupplier")},
                   {QStringLiteral("pembayaran"), QStringLiteral("idsupplier")}});

    _Import = new QAction(KvGlyph(1), QStringLiteral("Import"), this);
    _Import->setObjectName(QStringLiteral("_Import"));
    // The handler is ImportExecute, reached through ConnectCommand rather than a plain signal
    // connection.
    ConnectCommand(_Import, this, [this] { ImportExecute(); });
    btnImport = new QToolButton(pnlButton);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setDefaultAction(_Import);
    btnImport->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnImport->setIconSize(QSize(16, 16));
    btnImport->setMinimumSize(76, 28);
    // The button joins the button row only when that panel has a horizontal layout; otherwise it
    // is parented to pnlButton but placed by no layout.
    if (auto* buttons = qobject_cast<QHBoxLayout*>(pnlButton->layout()))
        buttons->addWidget(btnImport);
}

void TfrmDataSupplier::ImportExecute() {
    // The add right (haTambah) is checked before the import dialog is built.
    CheckCommandRight(haTambah);
    // The callback runs only after a successful save in the dialog, and it reads the list again
    // from row 0 so that imported suppliers show up.
    ShowImportExcel(SupplierImportParams([this] { RereadList(0); }));
}

// The three lists are parallel by index and must have equal lengths, or NewImportDocument throws.
// For example, the fourth entry maps penanggungjawab to varchar(30), read from column D starting
// at row 4. The order here follows the worksheet, not the list's grid columns.
TImportExcelParams SupplierImportParams(std::function<void()> afterSaved) {
    TImportExcelParams p;
    p.table = QStringLiteral("supplier");
    p.columns = QStringList{QStringLiteral("idsupplier"),
                            QStringLiteral("nama"),
                            QStringLiteral("alamat"),
                            QStringLiteral("penanggungjawab"),
                            QStringLiteral("hppenanggungjawab"),
                            QStringLiteral("telp"),
                            QStringLiteral("fax"),
                            QStringLiteral("maxhutang")};
    p.columnTypes = QStringList{
        QStringLiteral("int(11) DEFAULT NULL"),      QStringLiteral("varchar(50) DEFAULT NULL"),
        QStringLiteral("varchar(200) DEFAULT NULL"), QStringLiteral("varchar(30) DEFAULT NULL"),
        QStringLiteral("varchar(20) DEFAULT NULL"),  QStringLiteral("varchar(20) DEFAULT NULL"),
        QStringLiteral("varchar(20) DEFAULT NULL"),  QStringLiteral("decimal(19,4) DEFAULT NULL")};
    p.startCells =
        QStringList{QStringLiteral("A4"), QStringLiteral("B4"), QStringLiteral("C4"), QStringLiteral("D4"),
                    QStringLiteral("E4"), QStringLiteral("F4"), QStringLiteral("G4"), QStringLiteral("H4")};
    p.hasPrimaryKey = true;
    p.afterSaved = std::move(afterSaved);
    return p;
}

void ShowDataSupplier() {
    ShowMasterList<TfrmDataSupplier>();
}

TSupplierPick PickSupplier(const QString& keyword) {
    // Each pick builds its own list form. An empty row means the picker closed without a choice,
    // and the returned pick keeps a null idsupplier.
    const QVariantMap row = ExecPick(new TfrmDataSupplier, keyword, PickFields);
    TSupplierPick pick;
    if (row.isEmpty())
        return pick;
    pick.idsupplier = row.value(QStringLiteral("idsupplier"));
    pick.nama = RowText(row, "nama");
    pick.penanggungjawab = RowText(row, "penanggungjawab");
    pick.alamat = RowText(row, "alamat");
    pick.telp = RowText(row, "telp");
    pick.fax = RowText(row, "fax");
    pick.maxhutang = RowAmount(row, "maxhutang");
    return pick;
}
