#include "KvReports.h"

#include "KvCompany.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvNotaSQL.h"
#include "KvReportDesigner.h"
#include "KvReportExport.h"
#include "KvReportPreview.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

namespace {

// A long list takes a moment to lay out: the user sees the wait cursor meanwhile.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// Above this many rows a preview shows the first pages (laid out from the first rows) before
// the whole; the first rows fill several pages of any list.
constexpr int LongReportRows = 3000;
constexpr int FirstPagesRows = 300;

// Refuses a template that cannot serve, naming its file so that the user knows what to mend: one
// Mustache cannot read, or, for printing, none at all (the printer would get a blank page and
// the user a print that seems done). A preview of a missing one is an empty page, as for a new
// report.
void checkTemplate(const QString& fileName, const QString& text, bool printing) {
    if (const QString problem = TemplateProblem(text); !problem.isEmpty())
        throw EKvError(QStringLiteral("Template laporan tidak bisa dibaca: ") + fileName +
                       QStringLiteral("\n") + problem);
    if (printing && text.trimmed().isEmpty())
        throw EKvError((QFileInfo::exists(fileName) ? QStringLiteral("Template laporan kosong: ")
                                                    : QStringLiteral("Template laporan tidak ditemukan: ")) +
                       fileName);
}

} // namespace

TKvReport::TKvReport(QObject* parent) : QObject(parent) {}

TKvReport::~TKvReport() {
    // A modal preview is ended by the Run that shows it; an embedded one belongs to the report.
    if (m_previewDialog)
        m_previewDialog->reject();
    else if (m_preview)
        delete m_preview.data();
}

void TKvReport::SetVariables(const QStringList& names, const QVariantList& values) {
    if (names.size() != values.size())
        return;
    m_variables.clear();
    for (qsizetype i = 0; i < names.size(); ++i)
        m_variables.append({names[i], values[i]});
}

QVariant TKvReport::variable(const QString& name) const {
    for (const TKvReportVariable& v : m_variables)
        if (v.name.compare(name, Qt::CaseInsensitive) == 0)
            return v.value;
    return QVariant();
}

void TKvReport::AddDataset(TKvDataset* dataset, const QString& name) {
    if (!dataset)
        return;
    m_datasets.append({name, dataset});
    m_datasetGuards.append(dataset);
}

void TKvReport::ClearDatasets() {
    m_datasets.clear();
    m_datasetGuards.clear();
}

void TKvReport::Preview() {
    ShowFor = srPreview;
    Run();
}

void TKvReport::Design() {
    ShowFor = srDesign;
    Run();
}

void TKvReport::Print() {
    ShowFor = srPrint;
    Run();
}

void TKvReport::Run() {
    if (IsShowing())
        ClosePreview();
    // The screen that owns the report may go while a modal window of the run is open.
    const QPointer<TKvReport> self(this);
    const auto afterShow = [&self] {
        if (self && self->OnAfterShow)
            self->OnAfterShow(*self);
    };
    try {
        prepare();
        // No main dataset counts as an empty one: there is nothing to lay out.
        if (Dataset && !Dataset->active())
            Dataset->open();
        if (Dataset && !Dataset->isEmpty()) {
            // Read once: what was checked is what is laid out.
            const QString text = ShowFor == srDesign ? QString() : templateText();
            if (ShowFor != srDesign)
                checkTemplate(FileName, text, ShowFor == srPrint);
            switch (ShowFor) {
            case srPreview:
                showPreview(text);
                break;
            case srPrint: {
                TWaitCursor wait;
                const auto rendered = RenderReport(input(text));
                PrintDirect(*rendered, title());
                break;
            }
            case srDesign: {
                TKvReportDesigner designer(*this, dialogParent());
                designer.exec();
                break;
            }
            }
        }
    } catch (...) {
        afterShow();
        throw;
    }
    afterShow();
}

void TKvReport::prepare() {
    if (OnPrepare)
        OnPrepare(*this);
    for (qsizetype i = 0; i < m_datasets.size(); ++i)
        if (TKvDataset* ds = m_datasetGuards[i]; ds && !ds->active())
            ds->open();
}

QWidget* TKvReport::dialogParent() const {
    if (PreviewIn)
        return PreviewIn->window();
    return QApplication::activeWindow();
}

void TKvReport::showPreview(const QString& templateText) {
    std::unique_ptr<TKvRenderedReport> rendered;
    const TKvReportInput whole = input(templateText);
    // A long list shows its first pages at once and is laid out whole behind them: a stock report
    // of a hundred thousand rows would otherwise keep the user waiting for every page.
    const bool longList = Dataset && Dataset->active() && Dataset->recordCount() > LongReportRows &&
                          !ParsePaper(whole.templateText).roll;
    {
        TWaitCursor wait;
        if (longList) {
            TKvReportInput first = whole;
            first.rowLimit = FirstPagesRows;
            rendered = RenderReport(first);
        } else {
            rendered = RenderReport(whole);
        }
    }
    auto* preview = new TKvReportPreview(std::move(rendered), Dataset, title());
    preview->setObjectName(QStringLiteral("pvReport"));
    m_preview = preview;
    if (longList) {
        QList<QPointer<TKvDataset>> guards;
        for (const TKvReportSource& source : whole.datasets)
            if (source.dataset)
                guards.append(source.dataset);
        preview->completeInBackground([whole, guards] {
            for (const auto& guard : guards)
                if (!guard || !guard->active())
                    throw EKvError(QStringLiteral("data laporan sudah ditutup."));
            return PrepareReport(whole);
        });
    }
    if (PreviewIn) {
        preview->setParent(PreviewIn);
        preview->setGeometry(PreviewIn->contentsRect());
        preview->show();
        preview->raise();
        if (m_watched != PreviewIn) {
            if (m_watched)
                m_watched->removeEventFilter(this);
            m_watched = PreviewIn;
            m_watched->installEventFilter(this);
        }
        connect(preview, &TKvReportPreview::closeRequested, this, &TKvReport::ClosePreview);
        if (OnPreview)
            OnPreview(*this);
        return;
    }

    std::unique_ptr<TKvPreviewDialog> dialog(new TKvPreviewDialog(preview, dialogParent()));
    m_previewDialog = dialog.get();
    connect(preview, &TKvReportPreview::closeRequested, dialog.get(), &QDialog::reject);
    if (OnPreview)
        OnPreview(*this);
    const QPointer<TKvReport> self(this);
    dialog->exec();
    dialog.reset();
    if (self)
        Q_EMIT previewClosed();
}

TKvReportPreview* TKvReport::preview() const {
    return m_preview.data();
}

bool TKvReport::IsShowing() const {
    return m_preview || m_previewDialog;
}

void TKvReport::ClosePreview() {
    if (m_previewDialog) {
        // exec() in showPreview returns and frees the window.
        m_previewDialog->reject();
        return;
    }
    if (!m_preview)
        return;
    TKvReportPreview* preview = m_preview.data();
    m_preview.clear();
    preview->hide();
    // Close may come from the preview's own button, so it goes once that click is over.
    preview->deleteLater();
    Q_EMIT previewClosed();
}

void TKvReport::ResizePreview() {
    if (m_preview && !m_previewDialog && PreviewIn && m_preview->parentWidget() == PreviewIn)
        m_preview->setGeometry(PreviewIn->contentsRect());
}

void TKvReport::ScrollPreview(int delta, bool shift) {
    if (m_preview)
        m_preview->scrollBy(delta, shift);
}

bool TKvReport::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_watched && event->type() == QEvent::Resize)
        ResizePreview();
    return QObject::eventFilter(watched, event);
}

QString TKvReport::templateText() const {
    QFile file(FileName);
    if (FileName.isEmpty() || !file.exists())
        return QString();
    // An existing template that cannot be read must not pass for an empty one: the designer
    // would then overwrite it.
    if (!file.open(QIODevice::ReadOnly))
        throw EKvError(QStringLiteral("Template laporan tidak bisa dibaca: ") + FileName +
                       QStringLiteral("\n") + file.errorString());
    const QByteArray bytes = file.readAll();
    // A template is text; zeros are what a crash leaves of a file, or another kind of file.
    if (bytes.contains('\0'))
        throw EKvError(QStringLiteral("Template laporan tidak bisa dibaca: ") + FileName +
                       QStringLiteral("\nbukan file teks"));
    return QString::fromUtf8(bytes);
}

TKvReportInput TKvReport::input(const QString& templateText) const {
    TKvReportInput in;
    in.templateText = templateText;
    in.variables = m_variables;
    if (Dataset)
        in.datasets.append({Alias.isEmpty() ? QStringLiteral("Data") : Alias, Dataset});
    for (qsizetype i = 0; i < m_datasets.size(); ++i)
        if (m_datasetGuards[i])
            in.datasets.append(m_datasets[i]);
    in.logo = CompanyProfile().Logo;
    return in;
}

std::unique_ptr<TKvRenderedReport> TKvReport::Render() const {
    return RenderReport(input(templateText()));
}

QString TKvReport::title() const {
    const QString judul = variable(QStringLiteral("Judul")).toString().trimmed();
    if (!judul.isEmpty())
        return judul;
    const QString name = QFileInfo(FileName).completeBaseName();
    return name.isEmpty() ? QStringLiteral("Laporan") : name;
}

// ---------------------------------------------------------------------------------------

namespace {

// The Company dataset lives as long as the module it reads from; a new module (a reconnect
// to another database, or the next test) gets a new one.
struct CompanyQuery {
    QPointer<TKvDB> db;
    std::unique_ptr<TKvDataset> dataset;
};

TKvDataset* companyDataset(const QString& sql) {
    static CompanyQuery query;
    TKvDB* db = TKvDB::instance();
    if (!db)
        return nullptr;
    if (!query.dataset || query.db != db) {
        query.dataset = std::make_unique<TKvDataset>(db);
        query.dataset->setReadOnly(true);
        query.db = db;
    }
    // Rebuilt on every call: the texts are literals in the statement, and a name just changed
    // in the settings must print at once.
    query.dataset->close();
    query.dataset->setSQL(sql);
    query.dataset->open();
    return query.dataset.get();
}

} // namespace

TKvDataset* CompanyDataset() {
    return companyDataset(CompanyQuerySQL());
}

TKvDataset* CompanyDataset(const QString& judul, const QDate& tgl1, const QDate& tgl2,
                           const QString& namaUser) {
    return companyDataset(CompanyQuerySQL(judul, tgl1, tgl2, namaUser));
}

QStringList CompanyVariableNames() {
    return {QStringLiteral("NamaPerusahaan"), QStringLiteral("AlamatPerusahaan"),
            QStringLiteral("TelpPerusahaan")};
}

QVariantList CompanyVariableValues() {
    return {CompanyText(cpNama), CompanyText(cpAlamat), CompanyText(cpTelp)};
}

namespace {

// A receipt's query and report, set up as every receipt is: the kind's query under "Nota", its
// template, the company variables and the "Company" dataset.
struct TNota {
    std::unique_ptr<TKvDataset> query;
    std::unique_ptr<TKvReport> report;
};

// False when the kind has no receipt.
bool prepareNota(NDokumen kind, const QString& key, TNota& nota) {
    TKvDB* db = TKvDB::instance();
    QDate serverDate = db ? db->ServerTime().date() : QDate();
    if (!serverDate.isValid())
        serverDate = QDate::currentDate();
    const QString sql = NotaQuerySQL(kind, key, serverDate);
    if (sql.isEmpty())
        return false;
    nota.report = std::make_unique<TKvReport>();
    nota.query = OpenReadOnlyQuery(sql);
    if (!nota.query)
        throw EKvError(QStringLiteral("Tidak ada koneksi database"));
    TKvReport& report = *nota.report;
    report.Alias = QStringLiteral("Nota");
    report.Dataset = nota.query.get();
    report.FileName = ReportDir() + NotaTemplateName(kind);
    report.SetVariables(CompanyVariableNames(), CompanyVariableValues());
    report.AddDataset(CompanyDataset(), QStringLiteral("Company"));
    return true;
}

} // namespace

void PrintNota(NDokumen kind, const QVariant& key, int mode) {
    // An empty document number is no document either (an empty register passes one).
    QString keyText = key.isNull() ? QString() : key.toString();
    if (keyText.isEmpty()) {
        if (mode != 2)
            return;
        keyText = QStringLiteral("0");
    }
    // The report is freed before its query, on every way out, a failed print included.
    TNota nota;
    if (!prepareNota(kind, keyText, nota)) {
        ShowWarning(QStringLiteral("Setting nota belum tersedia"));
        return;
    }
    nota.report->ShowFor = mode == 0 ? srPreview : mode == 1 ? srPrint : srDesign;
    if (nota.query->isEmpty() && mode != 2) {
        ShowWarning(QStringLiteral("Data tidak ditemukan"));
        return;
    }
    nota.report->Run();
}

std::unique_ptr<TKvRenderedReport> RenderNota(NDokumen kind, const QString& key) {
    TNota nota;
    if (key.isEmpty() || !prepareNota(kind, key, nota) || nota.query->isEmpty())
        return nullptr;
    return nota.report->Render();
}
