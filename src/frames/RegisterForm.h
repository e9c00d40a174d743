#pragma once

#include "DataDtlForm.h"
#include "KvPeriod.h"

#include <exception>
#include <functional>

class QDateEdit;
class QSplitter;
class TKvPeriodPanel;
class TKvRollOut;

// The register: the documents of one kind for a period, the lines of the selected document in
// a grid under them, and the commands in a roll-out at the left (the list's button bar is
// hidden). The period starts as the server's current month.
//
// A register subclass, in its constructor: SetTitle, SetMenuId, SetReport, SetBaseSQL and
// SetColumns for the list; SetDetail and SetDetailColumns for the lines; SetPostingField when
// documents are posted to the stock card; _Reprint->setVisible(true) when it prints receipts.
// It overrides PeriodSQL (the period condition and ordering), DeleteStatements, PostDocument and
// UnPostDocument, and the command handlers it needs (InsertExecute and EditExecute open the
// entry screen with ShowEntry and a call-back that runs FilterExecute). Its show routine then
// runs FilterExecute (btnFilter), so that it opens on the current month.
class TfrmDataDtlOpt : public TfrmDataDtl {
    Q_OBJECT
public:
    explicit TfrmDataDtlOpt(QWidget* parent = nullptr);
    ~TfrmDataDtlOpt() override;

    // --- the roll-out -------------------------------------------------------------------
    TKvRollOut* pnlOption = nullptr;
    TKvPeriodPanel* pnlOptTanggal = nullptr;
    QDateEdit* dtp1 = nullptr; // "Dari"
    QDateEdit* dtp2 = nullptr; // "Sampai"
    QToolButton* btnFilter = nullptr;
    QFrame* pnlOptButton = nullptr;
    QToolButton* btnOptTambah = nullptr;
    QToolButton* btnOptLihat = nullptr;
    QToolButton* btnOptUbah = nullptr;
    QToolButton* btnOptHapus = nullptr;
    QToolButton* btnOptPosting = nullptr;
    QToolButton* btnOptReprint = nullptr;
    QToolButton* btnOptCetak = nullptr;

    // --- the lines of the selected document ---------------------------------------------
    TKvDataset* qryDtl = nullptr;
    TKvDatasetModel* dsDtl = nullptr;
    QTableView* dbgDtl = nullptr;
    QLabel* ftrDtl = nullptr;

    // --- actions -------------------------------------------------------------------------
    QAction* _Filter = nullptr; // "Filter"
    QAction* _ThisMonth = nullptr;
    QAction* _PrevMonth = nullptr;
    QAction* _NextMonth = nullptr;
    QAction* _Today = nullptr;
    QAction* _PrevDay = nullptr;
    QAction* _NextDay = nullptr;
    QAction* _Posting = nullptr;    // "&Posting" / "&Unposting", Ctrl+F5; hidden until SetPostingField
    QAction* _Reprint = nullptr;    // "Cetak Nota"; hidden unless the register prints receipts
    QAction* _LayoutNota = nullptr; // Ctrl+Shift+F11

    TKvPeriod period() const;
    void SetPeriod(const TKvPeriod& period);

    // The lines: sql (without a where clause) + " where " + detailKey + " = " + the list row's
    // masterField + " order by " + orderBy, re-read whenever the list row changes.
    void SetDetail(const QString& sql, const QString& detailKey, const QString& masterField,
                   const QString& orderBy = QString());
    const QString& detailSQL() const { return m_detailSQL; }
    void SetDetailColumns(const QList<TKvColumn>& columns);

    // The list field that holds 1 for a posted document: posted documents cannot be changed or
    // deleted, and _Posting un-posts them.
    void SetPostingField(const QString& field);
    bool currentPosted() const;

    // Deletes the current document: statements (DeleteStatements when empty) run in one
    // transaction; after the commit the list and lines are read again. A failure rolls back
    // and is reported (ReportDeleteError). Returns true when committed.
    bool DeleteDocument(const std::function<void()>& statements = {});

    // --- command handlers ----------------------------------------------------------------
    // The frame's part: the rights. Documents are added and changed in their entry screens, so
    // registers override these, call them first and then open the entry screen (ShowEntry).
    void InsertExecute() override;
    void EditExecute() override;
    // The list for the period: BaseSQL + PeriodSQL, then the lines; no positioning.
    virtual void FilterExecute();
    // Rights, then UnPostDocument or PostDocument, then FilterExecute.
    virtual void PostingExecute();
    // The frame's part: the print right. Registers then print the current document's receipt.
    virtual void ReprintExecute();
    // No frame behaviour: registers open their receipt template in the designer.
    virtual void LayoutNotaExecute() {}

protected:
    // The period condition and ordering appended to BaseSQL, from the period's two dates as
    // quoted SQL dates, e.g. " where j.tanggal between " + from + " and " + to + " order by ...".
    virtual QString PeriodSQL(const QString& from, const QString& to) const;
    // The delete statements of the current document; by default the list row by its key.
    virtual void DeleteStatements();
    // How a failed delete is told; ReportException by default.
    virtual void ReportDeleteError(const std::exception& e);
    // Posting of the current document (no transaction: as each register specifies).
    virtual void PostDocument() {}
    virtual void UnPostDocument() {}
    // Whether the current posted document may be un-posted (a return or payment prevents it).
    virtual bool mayUnPost() const { return true; }
    // The footer of the lines: "N data".
    virtual void GetDetailTotal();
    // The lines were read again (a screen sets its display formats here).
    virtual void AfterDetailOpen() {}
    // The list report's variables (company, Judul, the period's dates, NamaUser) and the
    // "Company" dataset with the same title, dates and user.
    void PrepareReport() override;

    void UpdateActions() override;

private:
    void buildRollOut();
    void buildDetail();
    void reloadDetail();
    void applyDetailColumns();

    QString m_detailSQL;
    QString m_detailKey;
    QString m_masterField;
    QString m_detailOrder;
    QVariant m_detailLinkValue;
    bool m_detailLoaded = false;
    QList<TKvColumn> m_detailColumns;
    QString m_postingField;
    QSplitter* m_split = nullptr;
};
