/*
 * Runs the worksheet import dialog. ShowImportExcel builds a TImportDocument from the caller's
 * params, reads the target table's primary key and creates the temporary working table; only then
 * does it construct the form, which opens its grid on that table. The form shows the working table
 * through a read-only dataset wrapped in TImportGridModel, where a cell edit goes to the
 * document's SetValue and the dataset is refreshed afterwards. Browse, Import, Clear and Simpan
 * each act on the document, and the destructor drops the working table when the dialog goes.
 */
#include "ImportExcel.h"

#include "ImportDocument.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvIcons.h"
#include "KvMessages.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Prefers EKvError's own message; any other exception falls back to what(), read as UTF-8.
QString messageOf(const std::exception& e) {
    if (const auto* kv = dynamic_cast<const EKvError*>(&e))
        return kv->message();
    return QString::fromUtf8(e.what());
}

// The warning of a failed browse or clear: the dialog itself is in doubt.
void reportDialogError(const std::exception& e) {
    ShowWarning(QStringLiteral("Terjadi kesalahan, silakan tutup jendela ini dan buka kembali") + CRLF +
                QStringLiteral("Pesan kesalahan : ") + messageOf(e));
}

// Runs a browse or clear step; its failure gets reportDialogError.
void runDialogStep(const std::function<void()>& step) {
    // EAbort is dropped without a message, and every other std::exception becomes the reopen
    // warning, so neither escapes the click handler.
    try {
        step();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        reportDialogError(e);
    }
}

// A value as the user types it back, in the conventions of the import (decimal comma, dd/MM/yyyy).
QString editText(const QVariant& v) {
    // Gives the text an editor opens with, which is also the text setData compares against. For
    // example, a Double whose FloatToSQL text is 1.5 becomes 1,5, and an invalid or null value
    // becomes an empty string.
    if (!v.isValid() || v.isNull())
        return QString();
    // Decimal is not a built-in type id, so it is matched by its metaType before the switch.
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return v.value<Decimal>().toString().replace(u'.', u',');
    switch (v.typeId()) {
    case QMetaType::Double:
        return FloatToSQL(v.toDouble()).replace(u'.', u',');
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return v.toString();
    }
}

// The working rows, editable except the worksheet row number in column 0. A correction goes
// through the document, so that it follows the same conventions as the file.
class TImportGridModel : public TKvDatasetModel {
public:
    TImportGridModel(TKvDataset* dataset, TImportDocument* document, QObject* parent)
        : TKvDatasetModel(dataset, parent), m_document(document) {}

    // Column 0 keeps only the base flags, so the worksheet row number cannot be edited.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = TKvDatasetModel::flags(index);
        if (index.isValid() && index.column() > 0)
            f |= Qt::ItemIsEditable;
        return f;
    }

    // Only EditRole is rewritten; display still uses the dataset formats that openGrid sets.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::EditRole)
            return editText(TKvDatasetModel::data(index, Qt::EditRole));
        return TKvDatasetModel::data(index, role);
    }

    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !index.isValid() || index.column() == 0 || !dataset())
            return false;
        // An unchanged text is not written, so opening and closing an editor without typing leaves
        // the document untouched.
        if (value.toString() == data(index, Qt::EditRole).toString())
            return false;
        // Column 0 holds the worksheet row that names the row to the document; grid column n is
        // document column n - 1.
        const int sheetRow = dataset()->value(index.row(), 0).toInt();
        const TImportColumn& column = m_document->columns().at(index.column() - 1);
        bool saved = false;
        RunCommand([&] {
            try {
                m_document->SetValue(sheetRow, index.column() - 1, value.toString());
                saved = true;
            } catch (const EConvertError& e) {
                ShowWarning(
                    QStringLiteral("Baris %1, kolom %2: %3").arg(sheetRow).arg(column.name, e.message()));
            }
        });
        if (saved) {
            // Re-read once the editor has closed; the grid must not be reset under it.
            QPointer<TKvDataset> ds = dataset();
            // The QPointer covers a dataset deleted before the timer fires, and the active() check
            // covers one closed in between.
            QTimer::singleShot(0, this, [ds] {
                if (ds && ds->active())
                    RunCommand([ds] { RefreshDataset(ds, 0); });
            });
        }
        return saved;
    }

private:
    TImportDocument* m_document;
};

// Maps a column kind to a display format for the dataset; any kind not listed gets an empty
// format.
QString displayFormat(TImportKind kind) {
    switch (kind) {
    case TImportKind::Integer:
        return QStringLiteral("0");
    case TImportKind::Number:
        return QStringLiteral(",0.####");
    case TImportKind::Date:
        return QStringLiteral("dd/mm/yyyy");
    case TImportKind::DateTime:
        return QStringLiteral("dd/mm/yyyy hh:nn:ss");
    default:
        return QString();
    }
}

// The wait cursor, put back however the save ends.
class TWaitCursor {
public:
    // Copying is deleted, so each override cursor pushed here is restored exactly once.
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

TfrmImportExcel::TfrmImportExcel(std::unique_ptr<TImportDocument> document, std::function<void()> afterSaved,
                                 QWidget* parent)
    : TfrmTransaksi(parent), m_document(std::move(document)), m_afterSaved(std::move(afterSaved)) {
    setObjectName(QStringLiteral("frmImportExcel"));
    SetTitle(QStringLiteral("Import Data Excel"));
    resize(900, 560);

    auto* trans = new QVBoxLayout(pnlTrans);
    trans->setContentsMargins(8, 8, 8, 4);
    trans->setSpacing(6);

    auto* fileRow = new QHBoxLayout;
    auto* lblFile = new QLabel(QStringLiteral("File Excel"), pnlTrans);
    edtFile = new QLineEdit(pnlTrans);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    edtFile->setReadOnly(true);
    lblFile->setBuddy(edtFile);
    btnBrowse = new QToolButton(pnlTrans);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    btnBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    btnBrowse->setToolTip(QStringLiteral("Pilih file Excel"));
    btnImport = new QPushButton(KvGlyph(1), QStringLiteral("Import"), pnlTrans);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    btnImport->setAutoDefault(false);
    // Import starts disabled; the textChanged connection below enables it once edtFile holds a
    // path.
    btnImport->setEnabled(false);
    btnClear = new QPushButton(KvGlyph(3), QStringLiteral("Clear"), pnlTrans);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnClear->setAutoDefault(false);
    fileRow->addWidget(lblFile);
    fileRow->addWidget(edtFile, 1);
    fileRow->addWidget(btnBrowse);
    fileRow->addWidget(btnImport);
    fileRow->addWidget(btnClear);
    trans->addLayout(fileRow);

    pgcImport = new QTabWidget(pnlTrans);
    pgcImport->setObjectName(QStringLiteral("pgcImport"));
    auto* tabTabel = new QWidget(pgcImport);
    tabTabel->setObjectName(QStringLiteral("tsTabel"));
    auto* tab = new QVBoxLayout(tabTabel);
    tab->setContentsMargins(4, 4, 4, 4);
    lblTabel = new QLabel(QStringLiteral("Tabel ") + m_document->table(), tabTabel);
    lblTabel->setObjectName(QStringLiteral("lblTabel"));
    QFont bold = lblTabel->font();
    bold.setBold(true);
    lblTabel->setFont(bold);
    dbgImport = new QTableView(tabTabel);
    dbgImport->setObjectName(QStringLiteral("dbgImport"));
    dbgImport->setAlternatingRowColors(true);
    // Any key press starts editing a cell, not only a double click or the edit key.
    dbgImport->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    dbgImport->verticalHeader()->hide();
    dbgImport->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    dbgImport->horizontalHeader()->setFont(bold);
    dbgImport->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    tab->addWidget(lblTabel);
    tab->addWidget(dbgImport, 1);
    pgcImport->addTab(tabTabel, QStringLiteral("Tabel"));
    trans->addWidget(pgcImport, 1);

    lblTotal = new QLabel(pnlButton);
    lblTotal->setObjectName(QStringLiteral("lblTotal"));
    pbImport = new QProgressBar(pnlButton);
    pbImport->setObjectName(QStringLiteral("pbImport"));
    pbImport->setMinimumWidth(260);
    pbImport->hide();
    // The record count and the progress bar are placed before the buttons already in the button
    // row.
    buttonLayout()->insertWidget(0, lblTotal);
    buttonLayout()->insertWidget(1, pbImport);

    qryImport = new TKvDataset(TKvDB::instance(), this);
    qryImport->setSQL(m_document->SelectSQL());
    // The dataset is read-only; edits reach the working table only through TImportGridModel and
    // the document.
    qryImport->setReadOnly(true);
    dsImport = new TImportGridModel(qryImport, m_document.get(), this);
    dbgImport->setModel(dsImport);

    connect(edtFile, &QLineEdit::textChanged, this,
            [this](const QString& path) { btnImport->setEnabled(!path.isEmpty()); });
    // Failures in Browse and Clear get the close-and-reopen warning, while Import and Simpan go
    // through RunCommand.
    connect(btnBrowse, &QToolButton::clicked, this, [this] { runDialogStep([this] { BrowseFile(); }); });
    connect(btnImport, &QPushButton::clicked, this, [this] { RunCommand([this] { ImportFile(); }); });
    connect(btnClear, &QPushButton::clicked, this, [this] { runDialogStep([this] { ClearData(); }); });
    connect(btnSimpan, &QPushButton::clicked, this, [this] { RunCommand([this] { SaveData(); }); });

    SetBatalStep(TBatalStep::AskThenClose);
    // The grid is first opened here, after qryImport and the model exist, through the same reset
    // that later clears the form.
    TfrmImportExcel::OnClearForm();
}

TfrmImportExcel::~TfrmImportExcel() {
    // The working table lives as long as the dialog.
    qryImport->close();
    try {
        // The drop runs only over a live connection, and every std::exception is caught so the
        // destructor never throws.
        if (TKvDB* db = TKvDB::instance(); db && db->Connected())
            db->Execute(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") +
                        QString::fromLatin1(TImportDocument::WorkTable));
    } catch (const std::exception&) {
        // A lost connection took the table with it.
    }
}

void TfrmImportExcel::OnClearForm() {
    edtFile->clear();
    m_extension.clear();
    m_document->Clear();
    openGrid();
}

void TfrmImportExcel::openGrid() {
    // Later calls re-read the working table after an import, clear, edit or save; the first call
    // opens it.
    if (qryImport->active())
        qryImport->refresh();
    else
        qryImport->open();
    qryImport->fieldDef(0).displayLabel = QStringLiteral("Baris");
    // The bound stops at whichever list is shorter. With 8 document columns and 9 fields, fields 1
    // to 8 get the formats of columns 0 to 7.
    for (int i = 0; i < m_document->columns().size() && i + 1 < qryImport->fieldCount(); ++i)
        qryImport->setDisplayFormat(qryImport->fieldDef(i + 1).name,
                                    displayFormat(m_document->columns()[i].kind));
    dbgImport->resizeColumnsToContents();
    lblTotal->setText(QStringLiteral("Total Record : %1").arg(qryImport->recordCount()));
}

void TfrmImportExcel::BrowseFile() {
    const QString file = GetOpenFileName(this, QStringLiteral("Pilih file Excel"),
                                         QStringLiteral("Excel(*.xls)|*.xls|Excel 2007(*.xlsx)|*.xlsx"));
    // An empty result means the dialog was cancelled, and the previous file and extension stay.
    if (file.isEmpty())
        return;
    edtFile->setText(QFileInfo(file).absoluteFilePath());
    // The extension is stored in lower case, so DATA.XLSX passes the check in ImportFile.
    m_extension = QFileInfo(file).suffix().toLower();
}

void TfrmImportExcel::ImportFile() {
    pbImport->setValue(0);
    pbImport->show();
    // The bar is hidden on every exit: the extension return, a read warning, or an EAbort passed
    // on.
    struct THideProgress {
        QProgressBar* bar;
        ~THideProgress() { bar->hide(); }
    } hide{pbImport};

    if (m_extension != u"xls" && m_extension != u"xlsx") {
        ShowWarning(QStringLiteral("Ekstensi file salah"));
        return;
    }
    try {
        int shown = 0;
        m_document->ReadFile(edtFile->text(), [this, &shown](int done, int total) {
            // A maximum of at least 1 keeps an empty sheet from giving a 0 to 0 range, which
            // QProgressBar shows as a busy indicator.
            pbImport->setMaximum(std::max(total, 1));
            pbImport->setValue(done);
            // Keep the window painted without letting the user start anything else meanwhile.
            if (done - shown >= 250 || done == total) {
                shown = done;
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            }
        });
    } catch (const EAbort&) {
        // EAbort is passed on to RunCommand instead of being shown as a read error.
        throw;
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("Terjadi kesalahan, silakan coba kembali dengan benar") + CRLF +
                    QStringLiteral("Pesan kesalahan : ") + messageOf(e));
        // The grid is reopened even on failure to show what the document holds after the error,
        // and the form is not marked as edited.
        openGrid();
        return;
    }
    SetEdited(true);
    openGrid();
}

void TfrmImportExcel::ClearData() {
    m_document->Clear();
    openGrid();
}

void TfrmImportExcel::SaveData() {
    if (m_document->RowCount() == 0) {
        edtFile->setFocus();
        ShowWarning(QStringLiteral("Data masih kosong, silakan import ulang"), true);
    }
    bool saved = false;
    {
        TWaitCursor wait;
        // Simpan stays disabled during the save so it cannot be started twice, and the grid is
        // reopened whether or not the save worked.
        btnSimpan->setEnabled(false);
        try {
            m_document->Save();
            saved = true;
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            // Rolled back; the rows stay in the grid for correction.
            ReportException(nullptr, e);
        }
        btnSimpan->setEnabled(true);
        openGrid();
    }
    if (!saved)
        return;
    ShowInfo(QStringLiteral("Data berhasil disimpan"));
    // The callback runs only after a successful save, once the dialog has been accepted.
    accept();
    if (m_afterSaved)
        m_afterSaved();
}

std::unique_ptr<TImportDocument> NewImportDocument(const TImportExcelParams& params) {
    // The three lists must have matching lengths; with 8 columns, 8 types and 7 cells, the import
    // refuses to open.
    if (params.columnTypes.size() != params.columns.size() ||
        params.startCells.size() != params.columns.size())
        throw EKvError(QStringLiteral("Jumlah kolom, tipe kolom dan sel awal import tidak sama"));
    QList<TImportColumn> columns;
    for (int i = 0; i < params.columns.size(); ++i)
        columns.append(TImportColumn(params.columns[i], params.columnTypes[i], params.startCells[i]));
    // The document gets no Qt parent; it is owned through the unique_ptr and later by the form.
    return std::make_unique<TImportDocument>(nullptr, params.table, columns, params.hasPrimaryKey);
}

int ShowImportExcel(const TImportExcelParams& params) {
    // Any open import dialog is closed first, so two dialogs never share the working table named
    // by TImportDocument::WorkTable.
    CloseForms(QString::fromLatin1(TfrmImportExcel::staticMetaObject.className()), qApp, false);
    std::unique_ptr<TImportDocument> document;
    try {
        document = NewImportDocument(params);
    } catch (const std::exception& e) {
        ReportException(nullptr, e);
        return QDialog::Rejected;
    }
    try {
        // A failure here is reported as a duplicate primary key, and no working table is created.
        document->ReadPrimaryKey();
    } catch (const std::exception& e) {
        ShowWarning(QStringLiteral("Maaf, tidak dapat mengakses fungsi ini, primary key ganda pada tabel") +
                    CRLF + QStringLiteral("Pesan kesalahan : ") + messageOf(e));
        return QDialog::Rejected;
    }
    std::unique_ptr<TfrmImportExcel> form;
    try {
        // The working table is created before the form, because the form's constructor opens the
        // grid on it.
        document->CreateWorkTable();
        form = std::make_unique<TfrmImportExcel>(std::move(document), params.afterSaved, MainForm());
    } catch (const std::exception& e) {
        ReportException(nullptr, e);
        return QDialog::Rejected;
    }
    CentreOnMainForm(form.get());
    // The form is owned here and destroyed when this function returns, and its destructor drops
    // the working table.
    return form->exec();
}
