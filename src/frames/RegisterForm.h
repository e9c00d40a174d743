#pragma once

#include "DataDtlForm.h"
#include "KvDocument.h"
#include "KvPeriod.h"
#include "TypeUnit.h"

#include <exception>
#include <functional>

class QDateEdit;
class QSplitter;
class TKvPeriodPanel;
class TKvRollOut;

// What a register lists and how it posts, un-posts and deletes: the frame builds the period
// condition and runs the guarded actions from it.
struct TKvRegister {
    // Header table, key, posting flag ("" when the kind is not posted from its register), the
    // un-post condition, the stock card kinds of its rows and its stock procedure.
    TKvPostingDef document;
    // Header flags that must all be 0 to un-post (a payment, return or receipt names the
    // document); they make the un-post condition when document.unpostCondition is empty, and
    // the list row's copies of them disable Unposting.
    QStringList unpostFlags;
    // The period's column as the list query names it ("j.tanggal") and the list's ordering.
    QString dateColumn;
    QString orderBy;
    // A further condition of the list ("j.nofaktur is not null"); empty: none.
    QString where;
    // The list field holding the document's key; document.keyField when empty.
    QString listKeyField;
};

// The register: the documents of one kind for a period, the lines of the selected document in
// a grid under them, and the commands in a roll-out at the left (the list's button bar is
// hidden). The period starts as the server's current month.
//
// A register subclass, in its constructor: SetTitle, SetMenuId, SetReport, SetBaseSQL (without a
// where clause) and SetColumns for the list; SetDetail and SetDetailColumns for the lines;
// SetRegister with its table, key, posting flag, date column and un-post condition;
// _Reprint->setVisible(true) when it prints receipts. It overrides DeleteStatements (the lines
// and the header), PostExtra/UnpostExtra when a kind needs more than its procedure, and the
// command handlers it needs (InsertExecute and EditExecute open the entry screen with ShowEntry
// and a call-back that runs FilterExecute). Its show routine then runs FilterExecute
// (btnFilter), so that it opens on the current month.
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

    void SetRegister(const TKvRegister& definition);
    const TKvRegister& registerDefinition() const { return m_register; }
    // The list field that holds 1 for a posted document: posted documents cannot be changed or
    // deleted, and _Posting un-posts them. SetRegister sets it from the posting flag.
    void SetPostingField(const QString& field);
    bool currentPosted() const;
    // The current list row's document key; empty when the list is empty.
    QString currentKey() const;

    // Deletes the current document in one transaction, guarded: only while it is still there
    // and un-posted, and not when taking its card rows off would drive stock below zero; then
    // DeleteStatements (or statements). After the commit the list and lines are read again; a
    // failure rolls back, is reported (ReportDeleteError) and the list is read again. Returns
    // true when committed.
    bool DeleteDocument(const std::function<void()>& statements = {});

    // --- command handlers ----------------------------------------------------------------
    // The frame's part: the rights. Documents are added and changed in their entry screens, so
    // registers override these, call them first and then open the entry screen (ShowEntry).
    void InsertExecute() override;
    void EditExecute() override;
    // A document is added in its entry screen, never as a row of the list.
    void StartNewRow() override { InsertExecute(); }
    // The list for the period: BaseSQL + ListSQL, then the lines; no positioning.
    virtual void FilterExecute();
    // Rights, then the guarded post or un-post of the current document (as the list shows it),
    // then FilterExecute; when another workstation changed it meanwhile, nothing changes, the
    // user is told and the list is read again.
    virtual void PostingExecute();
    // The frame's part: the print right. Registers then print the current document's receipt.
    virtual void ReprintExecute();
    // No frame behaviour: registers open their receipt template in the designer.
    virtual void LayoutNotaExecute() {}

protected:
    // Hapus deletes the document (DeleteDocument), not just its list row.
    void OnDelete() override;
    // The list's condition and ordering appended to BaseSQL: by default the period over the
    // register's date column, its further condition and its ordering.
    virtual QString ListSQL(const TKvPeriod& period) const;
    // The delete statements of the current document; by default the list row by its key.
    virtual void DeleteStatements();
    // How a failed delete is told; ReportException by default.
    virtual void ReportDeleteError(const std::exception& e);
    // As the document registers tell a failed delete: a document others refer to is "in use",
    // another server error comes with its text and code (an error box, or a warning with line
    // breaks crlf), anything else as ReportDeleteError's default.
    void ReportDocumentDeleteError(const std::exception& e, bool asWarning = false,
                                   const QString& lineBreak = QStringLiteral("\n"));
    // The current document's note of kind (PrintNota's mode); a failure is told as a warning.
    void PrintCurrentNote(NDokumen kind, int mode, const QString& lineBreak = QStringLiteral("\n"));
    // A kind's own statements inside the posting or un-posting transaction, after the guard.
    virtual void PostExtra(const QString&) {}
    virtual void UnpostExtra(const QString&) {}
    // Whether the current posted document may be un-posted as the list row shows it: by default
    // every un-post flag of the register is 0. The action checks again under the lock.
    virtual bool mayUnPost() const;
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
    TKvRegister m_register;
    QSplitter* m_split = nullptr;
};
