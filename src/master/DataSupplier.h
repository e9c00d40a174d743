#pragma once

#include "Decimal.h"
#include "MasterList.h"

#include <QVariant>
#include <functional>

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// "Data Supplier": the suppliers with their contact person and the most the shop may owe them.
class TfrmDataSupplier : public TfrmMasterList {
    Q_OBJECT
public:
    static constexpr int MenuId = 7;

    explicit TfrmDataSupplier(QWidget* parent = nullptr);

    QLineEdit* edtNama = nullptr;
    QLineEdit* edtPenanggungJawab = nullptr;
    QPlainTextEdit* memAlamat = nullptr;
    QLineEdit* edtTelp = nullptr;
    QLineEdit* edtMaxHutang = nullptr;
    QLineEdit* edtFax = nullptr;
    QLineEdit* edtHPPenanggungJawab = nullptr;

    // "Import": suppliers from a worksheet (columns A to H from row 4), then the list re-read.
    QAction* _Import = nullptr;
    QToolButton* btnImport = nullptr;
    void ImportExecute();
};

// The import of suppliers: columns A to H from row 4 into `supplier`, keyed on the supplier id.
struct TImportExcelParams;
TImportExcelParams SupplierImportParams(std::function<void()> afterSaved);

// The main menu's "Supplier": the list as a child window, one at a time.
void ShowDataSupplier();

// A picked supplier; idsupplier is null when nothing was picked.
struct TSupplierPick {
    QVariant idsupplier;
    QString nama;
    QString penanggungjawab;
    QString alamat;
    QString telp;
    QString fax;
    Decimal maxhutang; // 0 (also for a supplier without one): no limit
    bool isNull() const { return idsupplier.isNull(); }
};

// The supplier picker: keyword into the search box, or "NewData" to start on a new row.
TSupplierPick PickSupplier(const QString& keyword = QString());
