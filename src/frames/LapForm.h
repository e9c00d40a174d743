#pragma once

#include "BaseForm.h"

#include <QVariantMap>
#include <functional>
#include <memory>

class QAction;
class QDateEdit;
class QFrame;
class QMenu;
class QPushButton;
class QToolButton;
class TKvDataset;
class TKvPeriodPanel;
class TKvReport;
class TKvRollOut;

// The report screen: a roll-out of options at the left (the report menu, the period, preview
// and layout) and the preview area. A concrete screen fills pmLaporan with its reports (each
// choice calls SetReportCaption, SetReportFile, SetReportAlias) and implements BuildReportQuery,
// which builds the chosen report's statement and opens it with OpenReportQuery.
class TfrmLap : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmLap(QWidget* parent = nullptr);
    ~TfrmLap() override;

    TKvRollOut* pnlOption = nullptr;
    QFrame* pnlData = nullptr; // the preview area
    QPushButton* btnPilihan = nullptr;
    QMenu* pmLaporan = nullptr;
    TKvPeriodPanel* pnlOptTanggal = nullptr;
    QDateEdit* dtp1 = nullptr;
    QDateEdit* dtp2 = nullptr;
    QToolButton* btnOptCetak = nullptr;
    QToolButton* btnOptLayout = nullptr;

    QAction* _Cetak = nullptr;          // "Pratinjau", Ctrl+P
    QAction* _Layout = nullptr;         // Ctrl+Shift+F12
    QAction* _PrepareDataset = nullptr; // "Prepare"
    QAction* _ThisMonth = nullptr;
    QAction* _PrevMonth = nullptr;
    QAction* _NextMonth = nullptr;
    QAction* _Today = nullptr;
    QAction* _PrevDay = nullptr;
    QAction* _NextDay = nullptr;

    // The report's dataset: a read-only query on the module's connection, opened by OpenReportQuery.
    TKvDataset* qryReport() const { return m_query.get(); }
    // Closes the query, sets its text, opens it; it is the report's dataset.
    void OpenReportQuery(const QString& sql);
    // The chosen report: its caption also goes into the title (screen title + " :: " + caption).
    void SetReportCaption(const QString& caption);
    const QString& reportCaption() const { return m_reportCaption; }
    void SetReportAlias(const QString& alias);
    void SetReportFile(const QString& templateFile);
    const QString& reportAlias() const { return m_reportAlias; }
    const QString& reportFile() const { return m_reportFile; }
    // The variables handed to the template: Judul, Tgl1, Tgl2, Tanggal1, Tanggal2, NamaUser.
    const QVariantMap& reportVariables() const { return m_variables; }
    TKvReport* report() const { return m_report; }

    // Command handlers (the actions run them through RunCommand).
    virtual void CetakExecute();
    virtual void LayoutExecute();
    // The screen's statement (BuildReportQuery), then the frame's variables.
    virtual void PrepareDatasetExecute();

protected:
    // The chosen report's statement for the period and options, opened with OpenReportQuery.
    virtual void BuildReportQuery() {}
    // The chosen period over a date or datetime column, its last day included whole.
    QString PeriodWhere(const QString& column) const;

    // --- the report, previewing inside pnlData -------------------------------------------
    virtual void PreviewReport();
    virtual void DesignReport();
    virtual bool previewShowing() const;
    virtual void ClosePreview();

    void closeButtonClicked() override;
    void showEvent(QShowEvent* event) override;

private:
    void prepareVariables();
    // Steps shared by preview and layout: busy cursor and _Cetak off while the dataset is built.
    void runWithDataset(bool requireRows, const std::function<void()>& then);

    std::unique_ptr<TKvDataset> m_query;
    QString m_reportCaption;
    QString m_reportAlias;
    QString m_reportFile;
    QString m_screenTitle;
    QVariantMap m_variables;
    TKvReport* m_report = nullptr;
};
