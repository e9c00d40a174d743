#pragma once

#include "RegisterForm.h"
#include "ReturnKinds.h"

// The return register of both directions ("Data Retur Jual", "Data Retur Beli"): the returns of
// a period with their lines, new and changed returns in the entry screen, the guarded posting,
// un-posting and delete (which recomputes the source's `retur` flag), the note and the list
// report.
class TfrmDataRetur : public TfrmDataDtlOpt {
    Q_OBJECT
public:
    TfrmDataRetur(const TReturKind& kind, QWidget* parent);
    ~TfrmDataRetur() override;

    const TReturKind& kind() const { return m_kind; }

    QAction* _Retur = nullptr; // "&Retur Jual" / "&Retur Beli": _Insert
    QAction* _Ubah = nullptr;  // Ctrl+F2: _Edit
    QAction* _Hapus = nullptr; // Ctrl+F3: _Delete

    void InsertExecute() override;
    void EditExecute() override;
    void DeleteExecute() override;
    void CetakExecute() override;
    void LayoutExecute() override;
    void PostingExecute() override;
    void ReprintExecute() override;
    void LayoutNotaExecute() override;

    // The list report's statement for the period.
    QString ReportSQL(const TKvPeriod& period) const;

protected:
    void DeleteStatements() override;
    void ReportDeleteError(const std::exception& e) override;
    void PostExtra(const QString& key) override;
    void AfterOpen() override;
    void AfterDetailOpen() override;
    void GetTotal() override;
    void GetDetailTotal() override;
    void UpdateActions() override;

    // Opens the entry screen (the subclass knows its class).
    virtual void openEntry(const QString& no) = 0;

private:
    void runReport(bool design);
    void printNote(int mode);

    const TReturKind& m_kind;
    TKvDataset* qryCetak = nullptr;
};

class TfrmDataReturJual : public TfrmDataRetur {
    Q_OBJECT
public:
    static constexpr int MenuId = 23;
    explicit TfrmDataReturJual(QWidget* parent = nullptr);

protected:
    void openEntry(const QString& no) override;
};

class TfrmDataReturBeli : public TfrmDataRetur {
    Q_OBJECT
public:
    static constexpr int MenuId = 24;
    explicit TfrmDataReturBeli(QWidget* parent = nullptr);

protected:
    void openEntry(const QString& no) override;
};

void ShowDataReturJual();
void ShowDataReturBeli();
// The sales and purchase registers' "&Retur": a new return on their selected document.
void OpenReturJualFor(const QString& nonota, QObject* owner, std::function<void()> onSaved);
void OpenReturBeliFor(const QString& nofaktur, QObject* owner, std::function<void()> onSaved);
