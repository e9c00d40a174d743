/*
 * Implements the shared master-list form. The constructor copies a TMasterListDef into the frame's
 * title, menu, report, query and columns, and the Add* helpers build detail edits that
 * AddDetailEdit labels and binds. The protected setters collect required edits, field defaults and
 * referring columns in order, and BeforePost, StartNewRow and OnDelete read them back. Insert,
 * edit, delete and print each check the right for their own command before handing on to
 * TfrmDataDtl. Free helpers read one row by a numeric id into a field-name map and pull text or
 * amounts out of such a map.
 */
#include "MasterList.h"

#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvFieldLinks.h"
#include "KvFunctions.h"
#include "KvMessages.h"

#include <QComboBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>

// The key field name is kept because OnDelete later reads the current row's id from that field.
TfrmMasterList::TfrmMasterList(const TMasterListDef& def, QWidget* parent)
    : TfrmDataDtl(parent), m_keyField(def.keyField) {
    setObjectName(QString::fromLatin1(def.objectName));
    SetTitle(def.title, MenuActionIcon(def.menuAction));
    SetMenuId(def.menuId);
    SetReport(ReportDir() + def.reportFile, def.reportAlias);
    SetBaseSQL(def.sql);
    SetColumns(def.columns);
}

QLineEdit* TfrmMasterList::AddTextEdit(const QString& label, const char* objectName, const QString& field,
                                       int maxLength) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setMaxLength(maxLength);
    AddDetailEdit(label, edit, field);
    return edit;
}

QLineEdit* TfrmMasterList::AddNumberEdit(const QString& label, const char* objectName, const QString& field) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(objectName));
    // The validator is parented to the edit, so it is freed with it; it accepts whole numbers from
    // 0 to 99999.
    edit->setValidator(new QIntValidator(0, 99999, edit));
    AddDetailEdit(label, edit, field);
    return edit;
}

QLineEdit* TfrmMasterList::AddAmountEdit(const QString& label, const char* objectName, const QString& field) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setMaxLength(24);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only digits, dots and commas pass, so neither letters nor a minus sign can be typed.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), edit));
    AddDetailEdit(label, edit, field);
    return edit;
}

QPlainTextEdit* TfrmMasterList::AddMemo(const QString& label, const char* objectName, const QString& field,
                                        int lines) {
    auto* memo = new QPlainTextEdit;
    memo->setObjectName(QString::fromLatin1(objectName));
    // Tab moves on to the next edit instead of inserting a tab character into the memo.
    memo->setTabChangesFocus(true);
    // The height fits the given number of text lines plus 12 pixels of frame: 4 lines at a
    // 16-pixel line spacing give 76.
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * lines + 12);
    AddDetailEdit(label, memo, field);
    return memo;
}

QComboBox* TfrmMasterList::AddChoice(const QString& label, const char* objectName, const QString& field,
                                     const QStringList& choices) {
    auto* combo = new QComboBox;
    combo->setObjectName(QString::fromLatin1(objectName));
    combo->addItems(choices);
    AddDetailEdit(label, combo, field);
    return combo;
}

void TfrmMasterList::RequireOnSave(QWidget* edit, const QString& label) {
    m_required.append({edit, label});
}

void TfrmMasterList::SetFieldDefault(const QString& field, const QVariant& value) {
    m_defaults.append({field, value});
}

void TfrmMasterList::SetReferences(const QList<TMasterReference>& references) {
    m_references = references;
}

void TfrmMasterList::AppendCondition(const QString& condition) {
    // The condition is concatenated straight onto BaseSQL with nothing between them, so it must
    // bring its own leading space and keyword. Each call replaces the previous condition rather
    // than adding to it.
    qryDaftar->setSQL(BaseSQL + condition);
}

QVariantMap TfrmMasterList::PickRow(TfrmMasterList* form, const QString& keyword, const QStringList& fields) {
    return ExecPick(form, keyword, fields);
}

void TfrmMasterList::InsertExecute() {
    CheckCommandRight(haTambah);
    TfrmDataDtl::InsertExecute();
}

void TfrmMasterList::StartNewRow() {
    TfrmDataDtl::StartNewRow();
    // Defaults are written after the base class has begun the row, so they land on the new row.
    applyDefaults();
}

void TfrmMasterList::applyDefaults() {
    if (m_defaults.isEmpty())
        return;
    for (const auto& [field, value] : m_defaults)
        qryDaftar->fieldByName(field).setValue(value);
    // Refresh so the bound edits show the values that were written straight into the dataset.
    links()->refresh();
}

void TfrmMasterList::EditExecute() {
    // With no open query or no current row there is nothing to edit, so it returns before the
    // right is even checked.
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haUbah);
    TfrmDataDtl::EditExecute();
}

void TfrmMasterList::DeleteExecute() {
    if (!qryDaftar->active() || qryDaftar->isEmpty())
        return;
    CheckCommandRight(haHapus);
    TfrmDataDtl::DeleteExecute();
}

void TfrmMasterList::CetakExecute() {
    CheckCommandRight(haCetak);
    TfrmDataDtl::CetakExecute();
}

void TfrmMasterList::BeforePost() {
    // Required edits are checked in the order they were registered, so the first empty one is the
    // one reported.
    for (const auto& [edit, label] : m_required)
        RequireInput(edit, label);
    for (const auto& [field, value] : m_defaults) {
        TKvField f = qryDaftar->fieldByName(field);
        // Only a null field takes its default; a value the user entered is kept.
        if (f.isNull())
            f.setValue(value);
    }
}

void TfrmMasterList::OnDelete() {
    if (m_references.isEmpty()) {
        TfrmDataDtl::OnDelete();
        return;
    }
    // These references have no foreign key to refuse the delete; without this check the rows
    // referring would point at nothing.
    const qint64 id = qryDaftar->fieldByName(m_keyField).value().toLongLong();
    QStringList tests;
    for (const TMasterReference& r : m_references)
        tests << QStringLiteral("exists(select 1 from `%1` where `%2` = %3)").arg(r.table, r.column).arg(id);
    auto used = OpenReadOnlyQuery(QStringLiteral("select ") + tests.join(QStringLiteral(" or ")));
    // The single result column is nonzero when any referring row exists; a missing or empty result
    // counts as not used.
    if (used && used->fieldCount() > 0 && !used->isEmpty() && used->value(0, 0).toLongLong() != 0)
        ShowWarning(QStringLiteral("Data tidak dapat dihapus karena sudah digunakan dalam proses"), true);
    qryDaftar->deleteRecord();
}

namespace {

// A null or non-numeric id has no row (and must not reach the query text).
bool numericId(const QVariant& id, qint64& key) {
    bool isNumber = false;
    // The conversion reports through isNumber whether the text was a whole number, e.g. "12" gives
    // 12 and true, "12a" gives false.
    key = id.toLongLong(&isNumber);
    return !id.isNull() && isNumber;
}

} // namespace

QVariantMap LookupListRow(const QString& sql, const QString& keyColumn, const QVariant& id,
                          const QStringList& fields) {
    QVariantMap row;
    qint64 key = 0;
    if (!numericId(id, key))
        return row;
    // The key clause is appended to sql as it stands, so sql must not end in a where clause of its
    // own; id "12" with keyColumn id adds " where id = 12".
    auto q = OpenReadOnlyQuery(sql + QStringLiteral(" where %1 = %2").arg(keyColumn).arg(key));
    if (!q || q->isEmpty())
        return row;
    // Only the first row of the result is read, field by field by name.
    for (const QString& field : fields)
        row.insert(field, q->fieldByName(field).value());
    return row;
}

QString RowText(const QVariantMap& row, const char* field) {
    const QVariant v = row.value(QString::fromLatin1(field));
    // A key missing from the map also yields a null QVariant, so an absent field gives empty text
    // just as a null one does.
    return v.isNull() ? QString() : v.toString();
}

Decimal RowAmount(const QVariantMap& row, const char* field) {
    const QVariant v = row.value(QString::fromLatin1(field));
    // As with RowText, a missing or null field gives a default-constructed Decimal.
    return v.isNull() ? Decimal() : v.value<Decimal>();
}

QVariantMap LookupMasterRow(const QString& table, const QString& keyField, const QVariant& id,
                            const QStringList& fields) {
    QVariantMap row;
    qint64 key = 0;
    if (!numericId(id, key))
        return row;
    // Fields are joined into the select list, e.g. fields {a, b}, table t, key id and id 5 give
    // "select a, b from `t` where `id` = 5".
    auto q = OpenReadOnlyQuery(QStringLiteral("select %1 from `%2` where `%3` = %4")
                                   .arg(fields.join(QStringLiteral(", ")), table, keyField)
                                   .arg(key));
    if (!q || q->isEmpty())
        return row;
    for (qsizetype i = 0; i < fields.size(); ++i)
        row.insert(fields[i], q->value(0, int(i)));
    return row;
}
