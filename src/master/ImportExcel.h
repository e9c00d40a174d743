#pragma once

#include "TransaksiForm.h"

#include <QStringList>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class TImportDocument;
class TKvDataset;
class TKvDatasetModel;

// What a list hands to the import: the target table, its columns with their SQL types and the
// worksheet cells where their data starts (same order), whether the table has a primary key,
// and what to do after a save.
struct TImportExcelParams {
    QString table;
    QStringList columns;
    QStringList columnTypes;
    QStringList startCells;
    bool hasPrimaryKey = true;
    std::function<void()> afterSaved;
};

// "Import Data Excel": reads a worksheet (.xls or .xlsx) into the working table `importtemp`,
// shows it for correction and saves it into the target table (TImportDocument does the work).
class TfrmImportExcel : public TfrmTransaksi {
    Q_OBJECT
public:
    // The working table must exist (TImportDocument::CreateWorkTable).
    TfrmImportExcel(std::unique_ptr<TImportDocument> document, std::function<void()> afterSaved,
                    QWidget* parent = nullptr);
    ~TfrmImportExcel() override;

    TImportDocument* document() const { return m_document.get(); }

    QLineEdit* edtFile = nullptr; // read-only: set by btnBrowse
    QToolButton* btnBrowse = nullptr;
    QPushButton* btnImport = nullptr; // enabled while a file is chosen
    QPushButton* btnClear = nullptr;
    QTabWidget* pgcImport = nullptr;  // tab "Tabel"
    QLabel* lblTabel = nullptr;       // "Tabel " + the target table
    QTableView* dbgImport = nullptr;  // the working rows, editable
    QLabel* lblTotal = nullptr;       // "Total Record : N"
    QProgressBar* pbImport = nullptr; // shown while reading
    TKvDataset* qryImport = nullptr;
    TKvDatasetModel* dsImport = nullptr;

    // The commands behind the buttons (each reports its own failures).
    void BrowseFile();
    void ImportFile();
    void ClearData();
    void SaveData();

protected:
    void OnClearForm() override;

private:
    void openGrid();

    std::unique_ptr<TImportDocument> m_document;
    std::function<void()> m_afterSaved;
    QString m_extension; // of the chosen file
};

// The document of params (its primary key not read yet). Throws EKvError when the lists of
// columns, types and start cells differ in length or hold an unusable name or cell.
std::unique_ptr<TImportDocument> NewImportDocument(const TImportExcelParams& params);

// Opens the import modally for the caller's table (any open import is closed first). A table
// whose primary key cannot be read gets a warning and no dialog. Returns the dialog's result.
int ShowImportExcel(const TImportExcelParams& params);
