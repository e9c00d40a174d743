/*
 * Builds the payment term master list over table termin. It offers two ways to get a term as a
 * TTerminPick: PickTermin opens a new list as a picker, and LookupTermin fetches a row by id. Both
 * go through toPick with the same PickFields, so a pick and a lookup carry the same fields.
 */
#include "DataTermin.h"

#include <QLineEdit>

namespace {

const QStringList PickFields{QStringLiteral("idtermin"), QStringLiteral("hari"), QStringLiteral("bulan"),
                             QStringLiteral("tahun"), QStringLiteral("termin")};

// Turns a picked or looked-up row into a TTerminPick. An empty row leaves id null and the three
// counts at 0. The counts go through toInt, so a null count in the row also reads as 0.
TTerminPick toPick(const QVariantMap& row) {
    TTerminPick pick;
    if (row.isEmpty())
        return pick;
    pick.id = row.value(QStringLiteral("idtermin"));
    pick.hari = row.value(QStringLiteral("hari")).toInt();
    pick.bulan = row.value(QStringLiteral("bulan")).toInt();
    pick.tahun = row.value(QStringLiteral("tahun")).toInt();
    pick.termin = row.value(QStringLiteral("termin")).toString();
    return pick;
}

} // namespace

// The grid columns are headed by their field names as they stand.
TfrmDataTermin::TfrmDataTermin(QWidget* parent)
    : TfrmMasterList({.objectName = "frmDataTermin",
                      .menuId = MenuId,
                      .title = QStringLiteral("Data Termin"),
                      .menuAction = QStringLiteral("_Termin"),
                      .reportFile = QStringLiteral("DataTermin.fr3"),
                      .reportAlias = QStringLiteral("Termin"),
                      .sql = QStringLiteral("select * from termin"),
                      .keyField = QStringLiteral("idtermin"),
                      .columns = {{QStringLiteral("idtermin"), QStringLiteral("idtermin")},
                                  {QStringLiteral("termin"), QStringLiteral("termin")},
                                  {QStringLiteral("hari"), QStringLiteral("hari")},
                                  {QStringLiteral("bulan"), QStringLiteral("bulan")},
                                  {QStringLiteral("tahun"), QStringLiteral("tahun")}}},
                     parent) {
    // Only the name is required; the three counts fall back to 0 through the field defaults set
    // below.
    edtTermin = AddTextEdit(QStringLiteral("Nama Termin"), "edtTermin", QStringLiteral("termin"), 20);
    edtHari = AddNumberEdit(QStringLiteral("Hari"), "edtHari", QStringLiteral("hari"));
    edtBulan = AddNumberEdit(QStringLiteral("Bulan"), "edtBulan", QStringLiteral("bulan"));
    edtTahun = AddNumberEdit(QStringLiteral("Tahun"), "edtTahun", QStringLiteral("tahun"));
    RequireOnSave(edtTermin, QStringLiteral("Nama Termin"));
    // Due dates are computed from these; an empty one would make the due date empty.
    for (const char* field : {"hari", "bulan", "tahun"})
        SetFieldDefault(QString::fromLatin1(field), 0);
    // Sales refer to their term through a foreign key, purchases without one.
    SetReferences({{QStringLiteral("beli"), QStringLiteral("idtermin")}});
}

void ShowDataTermin() {
    ShowMasterList<TfrmDataTermin>();
}

TTerminPick PickTermin(const QString& keyword) {
    return toPick(TfrmMasterList::PickRow(new TfrmDataTermin, keyword, PickFields));
}

// Fetches the termin row whose idtermin matches, with the same fields as the picker, and converts
// it through toPick like a pick.
TTerminPick LookupTermin(const QVariant& idtermin) {
    return toPick(
        LookupMasterRow(QStringLiteral("termin"), QStringLiteral("idtermin"), idtermin, PickFields));
}
