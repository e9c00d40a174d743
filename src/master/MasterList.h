#pragma once

#include "DataDtlForm.h"
#include "Decimal.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

// What sets one small master list apart from the others.
struct TMasterListDef {
    const char* objectName; // "frmDataSatuan"
    int menuId;
    QString title;
    QString menuAction;  // the main-menu action whose icon the title shows
    QString reportFile;  // template name inside ReportDir
    QString reportAlias; // the template's dataset name
    QString sql;         // the list query
    QString keyField;    // the table's id column
    QList<TKvColumn> columns;
};

// A column of another table that holds ids of this list's rows without a foreign key.
struct TMasterReference {
    QString table;
    QString column;
};

// The small reference lists (positions, units, warehouses ...): a list with a detail panel,
// each command checking its own right of the list's menu id, required fields checked in order
// before a save, and rows still referred to refused on delete.
class TfrmMasterList : public TfrmDataDtl {
    Q_OBJECT
public:
    void InsertExecute() override;
    void EditExecute() override;
    void DeleteExecute() override;
    void CetakExecute() override;

    // The list query with condition appended (a picker narrowing the rows).
    void AppendCondition(const QString& condition);

    // The modal pick of ExecPick (form without parent, freed afterwards).
    static QVariantMap PickRow(TfrmMasterList* form, const QString& keyword, const QStringList& fields);

protected:
    TfrmMasterList(const TMasterListDef& def, QWidget* parent);

    // Detail edits, labelled and bound to field, in the order they are added.
    QLineEdit* AddTextEdit(const QString& label, const char* objectName, const QString& field, int maxLength);
    QLineEdit* AddNumberEdit(const QString& label, const char* objectName, const QString& field);
    QLineEdit* AddAmountEdit(const QString& label, const char* objectName, const QString& field);
    QPlainTextEdit* AddMemo(const QString& label, const char* objectName, const QString& field,
                            int lines = 4);
    QComboBox* AddChoice(const QString& label, const char* objectName, const QString& field,
                         const QStringList& choices);

    // A save stops at the first of these edits left empty, with label + " harus diisi".
    void RequireOnSave(QWidget* edit, const QString& label);
    // A new row starts with this value, and an emptied field is saved with it.
    void SetFieldDefault(const QString& field, const QVariant& value);
    // Rows referred to from these columns are not deleted; the foreign keys guard the rest.
    void SetReferences(const QList<TMasterReference>& references);

    void BeforePost() override;
    // A new row starts with the list's defaults.
    void StartNewRow() override;
    // Refuses a row still referred to (SetReferences), else deletes it.
    void OnDelete() override;

private:
    void applyDefaults();

    QString m_keyField;
    QList<QPair<QWidget*, QString>> m_required;
    QList<QPair<QString, QVariant>> m_defaults;
    QList<TMasterReference> m_references;
};

// The main menu's show routine of a list: a child window, one at a time.
template <class TForm> void ShowMasterList() {
    ShowDataForm(TForm::MenuId, TForm::staticMetaObject.className(), [] { return new TForm; });
}

// The named fields of the row of the list query sql whose keyColumn is id; empty when there is none.
QVariantMap LookupListRow(const QString& sql, const QString& keyColumn, const QVariant& id,
                          const QStringList& fields);

// A picked row's field as text, empty when null.
QString RowText(const QVariantMap& row, const char* field);
// A picked row's amount, 0 when null.
Decimal RowAmount(const QVariantMap& row, const char* field);

// The named fields of the row of table whose keyField is id; empty when there is none.
QVariantMap LookupMasterRow(const QString& table, const QString& keyField, const QVariant& id,
                            const QStringList& fields);
