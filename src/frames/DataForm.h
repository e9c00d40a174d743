#pragma once

#include "BaseForm.h"
#include "KvDataset.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <functional>

class QAbstractButton;
class QAction;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QSplitter;
class QTableView;
class QTimer;
class QToolButton;
class TKvDatasetModel;
class TKvReport;

// One grid column a list screen defines: the field, its title and an optional width
// (0 = sized to the contents).
struct TKvColumn {
    QString field;
    QString caption;
    int width = 0;
};

// The list screen: an editable list query shown in a read-only grid with a footer, the keyword
// search under it, the command buttons, the rights of the screen's menu id, and the pick mode in
// which every master list doubles as a modal picker.
//
// A subclass, in its constructor and normally in this order: SetTitle, SetMenuId, SetReport,
// SetBaseSQL, SetColumns. Whoever shows the screen then calls OpenList (the show routine, or
// ExecPick for a modal pick).
//
// Commands run through the virtual ...Execute handlers below; a concrete screen that checks a
// right of its own ("perintah ini", CheckCommandRight) overrides the handler and then calls the
// frame's. Every handler may throw: the actions run them through RunCommand.
class TfrmData : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmData(QWidget* parent = nullptr);
    ~TfrmData() override;

    // --- data ---------------------------------------------------------------------------
    TKvDataset* qryDaftar = nullptr; // the list query on the module's connection
    TKvDatasetModel* dsDaftar = nullptr;
    // The list's SQL text as the screen designed it; subclasses append conditions to it.
    QString BaseSQL;

    // --- widgets (object names as the member names) ------------------------------------
    QFrame* pnlData = nullptr; // the grid and its footer; the report preview goes here too
    QTableView* dbgDaftar = nullptr;
    QLabel* ftrDaftar = nullptr;
    QFrame* pnlBottom = nullptr; // holds pnlCari and pnlButton; hidden when both are
    QFrame* pnlCari = nullptr;
    QLabel* lblCari = nullptr;
    QLineEdit* edtKeyword = nullptr;
    QToolButton* btnRefresh = nullptr;
    QToolButton* btnPilih = nullptr; // in btnRefresh's place in pick mode
    QFrame* pnlButton = nullptr;
    QToolButton* btnTambah = nullptr;
    QToolButton* btnUbah = nullptr;
    QToolButton* btnHapus = nullptr;
    QToolButton* btnCetak = nullptr;
    QTimer* tmrCari = nullptr; // 300 ms after the last key in edtKeyword
    QMenu* pmDaftar = nullptr;

    // --- actions (shortcuts work while the focus is inside the screen) -----------------
    QAction* _Refresh = nullptr;         // F5
    QAction* _Insert = nullptr;          // Insert
    QAction* _Edit = nullptr;            // F2
    QAction* _Delete = nullptr;          // Shift+Delete
    QAction* _Cetak = nullptr;           // Ctrl+P; hidden until a report is attached
    QAction* _Lihat = nullptr;           // no handler here; subclasses show details
    QAction* _Layout = nullptr;          // Ctrl+Shift+F12
    QAction* _Pilih = nullptr;           // Ctrl+Enter; pick mode only
    QAction* _OnGetTotal = nullptr;      // runs GetTotal
    QAction* _OnDelete = nullptr;        // runs OnDelete
    QAction* _OnPrepareReport = nullptr; // runs PrepareReport

    // --- set-up -------------------------------------------------------------------------
    // Sets the list query's text and captures it as BaseSQL.
    void SetBaseSQL(const QString& sql);
    // The grid shows these columns in this order with these titles; the other fields stay
    // hidden. Without a definition every field is shown under its name. The user may resize
    // and drag columns; that lasts until the screen closes.
    void SetColumns(const QList<TKvColumn>& columns);
    // Remembers the report template and its dataset name. _Cetak stays hidden until the report
    // engine attaches a report (reportAttached()).
    virtual void SetReport(const QString& templateFile, const QString& alias);
    const QString& reportTemplate() const { return m_reportTemplate; }
    const QString& reportAlias() const { return m_reportAlias; }
    // The attached report; null until SetReport names a template.
    TKvReport* report() const { return m_report; }

    // Opens the list on its first row (re-reads it when open) and shows the row count.
    void OpenList();

    // Re-reads the list (RefreshDataset mode: 0 keep the row, 2 first row, 3 no positioning)
    // with the formats and the footer of an open.
    void RereadList(int mode);
    // Readies the screen for a modal pick (ExecPick): no owner, command buttons only with the
    // view right, pick mode, the keyword in the search box and the list open on its first row;
    // "NewData" opens it on a new row instead when the user may add.
    void StartPick(const QString& keyword);

    // Pick mode: _Pilih visible, btnPilih in the tab order, btnRefresh hidden.
    void SetPickMode(bool on);
    bool pickMode() const { return m_pickMode; }
    // The record filter's text (the keyword filter), then the footer.
    void ApplyFilter(const QString& text);
    static void SetButtonGlyph(QAbstractButton* button, int index);
    // Sets the state of the screen's window (its MDI sub-window when it has one) unless
    // another child window of the same area is already maximised.
    void ApplyWindowState(Qt::WindowStates state);

    // True while the list is being edited or inserted.
    bool editing() const;
    // The current row's values of the named fields (all fields when empty), by field name.
    QVariantMap CurrentValues(const QStringList& fields = {}) const;

    // --- command handlers (virtual so that screens can check their own rights first) ---
    virtual void RefreshExecute();
    virtual void InsertExecute(); // rights check (may insert)
    virtual void EditExecute();   // when not empty: rights check (may edit)
    virtual void DeleteExecute(); // when not empty: rights check, "Yakin ingin menghapus data?"
    virtual void CetakExecute();  // print preview of the attached report
    virtual void LayoutExecute(); // the report's template in the designer
    virtual void PilihExecute();  // pick mode: accepts the dialog on the current row
    // The footer: "N data" while the list is open.
    virtual void GetTotal();

Q_SIGNALS:
    // The list was opened or re-read (after the footer was updated).
    void listOpened();

protected:
    // Runs after every open and re-read, once the default field formats are set: screens set
    // their own display formats and titles here.
    virtual void AfterOpen() {}
    // Writes a row being edited before the list is re-read; TfrmDataDtl validates it first.
    virtual void PostEdits();
    // What _Insert does once the right is checked: a list with a detail panel starts a new row.
    // A picker opened with "NewData" runs it for a user who holds the add right of the list's
    // menu, even without the view right the list's own commands need.
    virtual void StartNewRow() {}
    // Deletes the current row (`_OnDelete`; TfrmDataDtl's Hapus once it has checked and asked).
    // Nothing here; TfrmDataDtl deletes the row of qryDaftar, and screens that delete in their
    // own way override it.
    virtual void OnDelete() {}
    // Whether a "NewData" pick starts a new row: the add right alone.
    bool mayAddFromPick() const;

    // --- report: the list's TKvReport, previewing inside pnlData -------------------------
    virtual bool reportAttached() const { return m_report != nullptr; }
    virtual void PreviewReport();
    virtual bool previewShowing() const;
    virtual void ClosePreview();
    // Opens the attached report's template in the designer (`_Layout`).
    virtual void DesignReport();
    // Report variables and the "Company" dataset (`_OnPrepareReport`): the company texts,
    // Judul (the screen's caption) and NamaUser.
    virtual void PrepareReport();

    // Enables the actions by the rules of the list (current row, state, rights).
    virtual void UpdateActions();
    // "Anda tidak diperkenankan mengakses menu ini" and abort, unless allowed.
    static void CheckRight(bool allowed);
    // A concrete screen's own check of its menu's right: "... perintah ini" and abort.
    void CheckCommandRight(NHakAction right) const;

    // The row between the list and the bottom panels: pnlData, and pnlDetail in TfrmDataDtl.
    QHBoxLayout* bodyLayout() const { return m_body; }
    // Moves the grid and its footer into the upper part of a new vertical splitter that takes
    // their place in pnlData; the caller adds the lower part (the current row's details).
    QSplitter* SplitDataPanel(const QString& objectName);
    // Where the grid's selection went: the current row of the list. The detail frame posts
    // the record being edited before it lets the row move.
    virtual void gridRowChanged(int row);

    void closeButtonClicked() override;
    bool enterMovesFocus(QWidget* focused) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildActions();
    void buildWidgets();
    void searchTimeout();
    void applyColumns();
    void syncGridToDataset();
    void updateBottomPanel();
    void headerClicked(int section);

    QHBoxLayout* m_body = nullptr;
    QList<TKvColumn> m_columns;
    bool m_columnsApplied = false;
    QByteArray m_headerState;
    bool m_pickMode = false;
    bool m_syncing = false;
    QString m_reportTemplate;
    QString m_reportAlias;
    TKvReport* m_report = nullptr;
};

// A master list opened modally as a picker. keyword "NewData" opens it straight into a new
// row (when the user may add); any other keyword is put into the search box. Returns the chosen
// row's values of fields by field name, or an empty map when nothing was picked. The screen
// must be created without a parent; the routine frees it.
QVariantMap ExecPick(TfrmData* form, const QString& keyword, const QStringList& fields);

// The keyword that opens a picker on a new row.
inline constexpr const char* PickNewData = "NewData";

// The show routine of a list screen: without the view right of menuId the rights error and an
// abort; a screen of that class the application already shows comes to the front; otherwise
// create() makes one, its list opens on the first row and it becomes a child window (ShowChildForm),
// maximised unless another child window is. Returns the screen.
TfrmData* ShowDataForm(int menuId, const char* className, const std::function<TfrmData*()>& create);
