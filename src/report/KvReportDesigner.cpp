/*
 * Provides a dialog for editing a report's template, with a list of insertable names, a help tab
 * and a live preview. Each edit restarts a single-shot timer, and on timeout refreshPreview
 * renders the editor's text through the report's input. It keeps the result in m_rendered and asks
 * the preview widget to repaint, which calls back into paintRequested to paint that layout.
 * m_error holds the last read or render failure shown above the preview. The document's modified
 * flag drives the status line, the prompt on close, and what save clears. Saving refuses text that
 * TemplateProblem objects to and writes through QSaveFile.
 */
#include "KvReportDesigner.h"

#include "KvDataset.h"
#include "KvExceptions.h"
#include "KvMessages.h"
#include "KvReportEngine.h"
#include "KvReports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The preview waits for a pause of this many milliseconds in typing, so it does not render again
// on every keystroke.
constexpr int PreviewDelayMs = 400;

QString escaped(const QString& text) {
    return text.toHtmlEscaped();
}

} // namespace

// Only the file name is looked up among the resources, so "C:/x/Nota.html" is matched as
// ":/report/Nota.html". An empty name or a missing resource gives an empty string, and that hides
// the restore button.
QString ShippedTemplateText(const QString& templateFile) {
    if (templateFile.isEmpty())
        return QString();
    QFile file(QStringLiteral(":/report/") + QFileInfo(templateFile).fileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// This is the static text of the help tab. Its examples use the same Logo, Page/Pages, _no and
// paper/margins forms that skeleton writes.
QString TemplateHelpHtml() {
    return QStringLiteral(
        "<h3>Bahasa template</h3>"
        "<p>Template adalah file HTML dengan tanda <b>{{...}}</b> (Mustache). Klik dua kali nama di tab "
        "<i>Data</i> untuk menyisipkannya di posisi kursor. Huruf besar dan kecil pada nama tidak "
        "dibedakan.</p>"
        "<h4>Kertas</h4>"
        "<p>Di dalam <tt>&lt;head&gt;</tt>:<br>"
        "<tt>&lt;meta name=\"paper\" content=\"A4\"&gt;</tt><br>"
        "<tt>&lt;meta name=\"margins\" content=\"10 10 10 10\"&gt;</tt></p>"
        "<p><tt>paper</tt>: <tt>A4</tt>, <tt>A4 landscape</tt>, <tt>A5 landscape</tt> (setengah halaman), "
        "<tt>roll80</tt>, <tt>roll58</tt> (struk, satu halaman sepanjang isinya) atau ukuran bebas "
        "<tt>241 x 140</tt> (mm). <tt>margins</tt>: atas, kanan, bawah, kiri dalam mm.</p>"
        "<h4>Kepala dan kaki halaman</h4>"
        "<p><tt>&lt;!--page-header--&gt; ... &lt;!--/page-header--&gt;</tt> diulang di atas setiap halaman, "
        "<tt>&lt;!--page-footer--&gt; ... &lt;!--/page-footer--&gt;</tt> di bawahnya. Hanya di sana "
        "<tt>{{Page}}</tt> = nomor halaman dan <tt>{{Pages}}</tt> = jumlah halaman. Baris "
        "<tt>&lt;thead&gt;</tt> sebuah tabel diulang di setiap halaman lanjutan.</p>"
        "<h4>Variabel</h4>"
        "<p><tt>{{NamaPerusahaan}}</tt>, <tt>{{AlamatPerusahaan}}</tt>, <tt>{{TelpPerusahaan}}</tt>, "
        "<tt>{{Judul}}</tt> ... (yang diberikan layar), dan selalu <tt>{{TanggalCetak}}</tt>.<br>"
        "Logo: <tt>{{#Logo}}&lt;img src=\"{{Logo}}\" height=\"48\"&gt;{{/Logo}}</tt></p>"
        "<h4>Dataset X</h4>"
        "<ul>"
        "<li><tt>{{#X}} ... {{/X}}</tt>: diulang untuk setiap baris; di dalamnya <tt>{{namafield}}</tt> "
        "dan <tt>{{_no}}</tt> (nomor baris mulai 1).</li>"
        "<li><tt>{{^X}} ... {{/X}}</tt>: hanya tampil bila X tidak punya baris.</li>"
        "<li><tt>{{X_first.field}}</tt>: field baris pertama (kepala nota).</li>"
        "<li><tt>{{X_sum.field}}</tt>: jumlah field angka semua baris.</li>"
        "<li><tt>{{X_count}}</tt>: jumlah baris.</li>"
        "</ul>"
        "<p>Angka memakai pemisah ribuan komputer ini; tanggal tampil sebagai \"dd MMM yyyy\". "
        "<tt>{{x}}</tt> aman untuk teks apa pun; <tt>{{{x}}}</tt> menyisipkan HTML apa adanya.</p>");
}

// m_fileName is taken from the report once here, and the title, status, save and restore all use
// that copy.
TKvReportDesigner::TKvReportDesigner(TKvReport& report, QWidget* parent)
    : QDialog(parent), m_report(&report), m_fileName(report.FileName) {
    setObjectName(QStringLiteral("frmDesainLaporan"));
    setWindowTitle(QStringLiteral("Desain Laporan - ") + QFileInfo(m_fileName).fileName());
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    // Side tabs: the names and the help.
    tabSide = new QTabWidget(this);
    tabSide->setObjectName(QStringLiteral("tabSide"));
    lstNames = new QTreeWidget(tabSide);
    lstNames->setObjectName(QStringLiteral("lstNames"));
    lstNames->setHeaderHidden(true);
    lstNames->setToolTip(QStringLiteral("Klik dua kali untuk menyisipkan di posisi kursor"));
    txtBantuan = new QTextBrowser(tabSide);
    txtBantuan->setObjectName(QStringLiteral("txtBantuan"));
    txtBantuan->setHtml(TemplateHelpHtml());
    tabSide->addTab(lstNames, QStringLiteral("Data"));
    tabSide->addTab(txtBantuan, QStringLiteral("Bantuan"));

    mmoTemplate = new QPlainTextEdit(this);
    mmoTemplate->setObjectName(QStringLiteral("mmoTemplate"));
    mmoTemplate->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    mmoTemplate->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoTemplate->setTabStopDistance(mmoTemplate->fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 2);

    // The live preview, with the layout's failure above it.
    pnlPreview = new QWidget(this);
    pnlPreview->setObjectName(QStringLiteral("pnlPreview"));
    lblError = new QLabel(pnlPreview);
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setWordWrap(true);
    lblError->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblError->setStyleSheet(QStringLiteral("QLabel { color: #a00000; background: #fff0f0; padding: 4px; }"));
    lblError->hide();
    // Full-page mode puts the painter's origin at the paper's corner, so the rendered layout's own
    // margins decide where the content sits.
    m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    m_printer->setFullPage(true);
    prvTemplate = new QPrintPreviewWidget(m_printer.get(), pnlPreview);
    prvTemplate->setObjectName(QStringLiteral("prvTemplate"));
    // Until some render has succeeded, the preview is asked for pages and paints nothing.
    connect(prvTemplate, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        if (!m_rendered)
            return;
        QPainter painter(printer);
        m_rendered->paintAll(painter, *printer);
    });
    auto* previewLayout = new QVBoxLayout(pnlPreview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(lblError);
    previewLayout->addWidget(prvTemplate, 1);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splDesain"));
    splitter->addWidget(tabSide);
    splitter->addWidget(mmoTemplate);
    splitter->addWidget(pnlPreview);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 2);
    splitter->setSizes({260, 620, 480});

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    btnKerangka = new QPushButton(QStringLiteral("Buat Kerangka"), this);
    btnKerangka->setObjectName(QStringLiteral("btnKerangka"));
    btnKerangka->setToolTip(
        QStringLiteral("Isi template dengan kepala perusahaan, judul dan tabel data sebagai titik awal"));
    btnBawaan = new QPushButton(QStringLiteral("Kembalikan ke bawaan"), this);
    btnBawaan->setObjectName(QStringLiteral("btnBawaan"));
    btnBawaan->setToolTip(QStringLiteral("Ganti template ini dengan template bawaan program"));
    btnBawaan->setVisible(!ShippedTemplateText(m_fileName).isEmpty());
    btnSimpan = new QPushButton(QStringLiteral("Simpan"), this);
    btnSimpan->setObjectName(QStringLiteral("btnSimpan"));
    btnSimpan->setToolTip(QStringLiteral("Simpan template (Ctrl+S)"));
    btnTutup = new QPushButton(QStringLiteral("Tutup"), this);
    btnTutup->setObjectName(QStringLiteral("btnTutup"));
    // With no auto-default button, none of them becomes the dialog's default, and Enter presses
    // none of them.
    for (QPushButton* b : {btnKerangka, btnBawaan, btnSimpan, btnTutup})
        b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblStatus, 1);
    buttons->addWidget(btnKerangka);
    buttons->addWidget(btnBawaan);
    buttons->addWidget(btnSimpan);
    buttons->addWidget(btnTutup);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // Each restart from textChanged pushes the render back, so only the last edit of a burst is
    // rendered.
    tmrPreview = new QTimer(this);
    tmrPreview->setObjectName(QStringLiteral("tmrPreview"));
    tmrPreview->setSingleShot(true);
    tmrPreview->setInterval(PreviewDelayMs);
    connect(tmrPreview, &QTimer::timeout, this, &TKvReportDesigner::refreshPreview);

    // A template that cannot be read is shown as the failure; the editor then starts empty,
    // and saving would replace the file only when the user decides so.
    QString text;
    // A read failure leaves text empty, so the skeleton button shows, and the message waits in
    // m_error.
    try {
        text = report.templateText();
    } catch (const EKvError& e) {
        m_error = e.message();
    }
    mmoTemplate->setPlainText(text);
    // Loading the text is not an edit. textChanged is connected only after this point, so loading
    // does not start the timer either.
    mmoTemplate->document()->setModified(false);

    connect(mmoTemplate, &QPlainTextEdit::textChanged, this, &TKvReportDesigner::textChanged);
    connect(mmoTemplate->document(), &QTextDocument::modificationChanged, this,
            &TKvReportDesigner::updateStatus);
    connect(lstNames, &QTreeWidget::itemDoubleClicked, this, &TKvReportDesigner::insertTag);
    // The skeleton is marked as an unsaved change and is previewed at once, without waiting for
    // the timer.
    connect(btnKerangka, &QPushButton::clicked, this, [this] {
        mmoTemplate->setPlainText(skeleton());
        mmoTemplate->document()->setModified(true);
        refreshPreview();
    });
    connect(btnSimpan, &QPushButton::clicked, this, [this] { save(); });
    connect(btnBawaan, &QPushButton::clicked, this, [this] { restoreShipped(); });
    connect(btnTutup, &QPushButton::clicked, this, &TKvReportDesigner::reject);
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    connect(saveKey, &QShortcut::activated, this, [this] { save(); });
    // Without the report (its screen closed meanwhile) the text can still be saved.
    connect(&report, &QObject::destroyed, this, [this] { tmrPreview->stop(); });

    // refreshPreview clears m_error when it renders, and an empty template may render. The read
    // failure is therefore kept aside and shown again afterwards, so the user still sees why the
    // editor is empty.
    fillNames();
    btnKerangka->setVisible(text.trimmed().isEmpty());
    const QString readError = m_error;
    refreshPreview();
    if (!readError.isEmpty()) {
        m_error = readError;
        lblError->setText(readError);
        lblError->show();
    }
    updateStatus();

    // The preferred size is cut down to 95% of the screen's available area, using the parent's
    // screen or else the primary one.
    QSize size(1360, 820);
    if (const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableSize() * 0.95);
    resize(size);
    mmoTemplate->setFocus();
}

TKvReportDesigner::~TKvReportDesigner() = default;

bool TKvReportDesigner::isModified() const {
    return mmoTemplate->document()->isModified();
}

// The skeleton is offered only while the editor holds nothing but blanks.
void TKvReportDesigner::textChanged() {
    btnKerangka->setVisible(mmoTemplate->toPlainText().trimmed().isEmpty());
    tmrPreview->start();
}

// This slot is called on modificationChanged, so saving or editing updates the "(belum disimpan)"
// suffix.
void TKvReportDesigner::updateStatus() {
    QString text = QDir::toNativeSeparators(m_fileName);
    if (isModified())
        text += QStringLiteral("  (belum disimpan)");
    lblStatus->setText(text);
}

// Stopping the timer makes a direct call, such as the one from the skeleton button, replace a
// pending one.
void TKvReportDesigner::refreshPreview() {
    tmrPreview->stop();
    if (!m_report)
        return;
    try {
        // The result goes into a local first, so a throw leaves m_rendered, and with it the
        // preview, on the last good layout.
        auto rendered = RenderReport(m_report->input(mmoTemplate->toPlainText()));
        m_rendered = std::move(rendered);
        m_error.clear();
        lblError->hide();
        // The printer takes the rendered page layout before updatePreview, so the preview pages
        // have that paper's size and orientation.
        m_printer->setPageLayout(m_rendered->pageLayout());
        prvTemplate->updatePreview();
    } catch (const EKvError& e) {
        m_error = e.message();
    } catch (const std::exception& e) {
        m_error = QString::fromLocal8Bit(e.what());
    }
    if (!m_error.isEmpty()) {
        // The last good layout stays visible under the message.
        lblError->setText(m_error);
        lblError->show();
    }
}

// The names come from the report's input with an empty template. The group "Variabel" carries no
// tag, so double-clicking it inserts nothing.
void TKvReportDesigner::fillNames() {
    lstNames->clear();
    if (!m_report)
        return;
    const TKvTemplateNames names = TemplateNames(m_report->input(QString()));
    auto* vars = new QTreeWidgetItem(lstNames, {QStringLiteral("Variabel")});
    for (const QString& v : names.variables) {
        auto* item = new QTreeWidgetItem(vars, {v});
        item->setData(0, Qt::UserRole, QStringLiteral("{{") + v + QStringLiteral("}}"));
    }
    for (const auto& [dataset, fields] : names.datasets) {
        auto* top = new QTreeWidgetItem(lstNames, {dataset});
        // A dataset inserts an opening and a closing section tag on two lines, for example
        // "{{#Data}}" and then "{{/Data}}".
        top->setData(0, Qt::UserRole, QStringLiteral("{{#%1}}\n{{/%1}}").arg(dataset));
        top->setToolTip(0, QStringLiteral("{{#%1}} ... {{/%1}} mengulang isinya untuk setiap baris; "
                                          "{{%1_first.field}} membaca baris pertama")
                               .arg(dataset));
        for (const QString& f : fields) {
            auto* item = new QTreeWidgetItem(top, {f});
            item->setData(0, Qt::UserRole, QStringLiteral("{{") + f + QStringLiteral("}}"));
        }
    }
    lstNames->expandToDepth(0);
}

// The tag goes in at the cursor, replacing any selection, and focus returns to the editor so
// typing can continue.
void TKvReportDesigner::insertTag(QTreeWidgetItem* item) {
    if (!item)
        return;
    const QString tag = item->data(0, Qt::UserRole).toString();
    if (tag.isEmpty())
        return;
    mmoTemplate->insertPlainText(tag);
    mmoTemplate->setFocus();
}

// The text is checked before any file work, so a rejected template never touches the file.
bool TKvReportDesigner::save() {
    const QFileInfo info(m_fileName);
    // A template that cannot be read would leave the report unprintable: the file keeps the last
    // one that could.
    if (const QString problem = TemplateProblem(mmoTemplate->toPlainText()); !problem.isEmpty()) {
        ShowError(QStringLiteral("Template tidak disimpan karena tidak bisa dibaca: ") + problem +
                  QStringLiteral(".\nFile ") + info.fileName() +
                  QStringLiteral(" tetap seperti sebelumnya."));
        return false;
    }
    QString reason;
    if (m_fileName.isEmpty()) {
        reason = QStringLiteral("Nama file template kosong.");
    } else if (!QDir().mkpath(info.absolutePath())) {
        reason = QStringLiteral("Folder tidak bisa dibuat: ") + QDir::toNativeSeparators(info.absolutePath());
    } else {
        QSaveFile file(m_fileName);
        const QByteArray bytes = mmoTemplate->toPlainText().toUtf8();
        // QSaveFile writes to a temporary file and replaces the target only on commit. A short
        // write or a failed commit leaves the old file and reports the reason.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
            reason = file.errorString();
    }
    if (!reason.isEmpty()) {
        ShowError(QStringLiteral("Template tidak bisa disimpan: ") + QDir::toNativeSeparators(m_fileName) +
                  QStringLiteral("\n") + reason);
        return false;
    }
    // Clearing the flag emits modificationChanged, which refreshes the status line.
    mmoTemplate->document()->setModified(false);
    return true;
}

// With no shipped template, this returns false without asking. Otherwise the user's text is kept
// so it can be put back if saving fails.
bool TKvReportDesigner::restoreShipped() {
    const QString shipped = ShippedTemplateText(m_fileName);
    if (shipped.isEmpty() ||
        !Confirm(QStringLiteral("Template ") + QFileInfo(m_fileName).fileName() +
                 QStringLiteral(" akan diganti dengan template bawaan program; perubahan yang pernah "
                                "disimpan akan hilang.\nLanjutkan?")))
        return false;
    const QString current = mmoTemplate->toPlainText();
    mmoTemplate->setPlainText(shipped);
    // save also checks the shipped text with TemplateProblem. On failure the user's text returns,
    // still marked unsaved.
    if (!save()) {
        mmoTemplate->setPlainText(current);
        mmoTemplate->document()->setModified(true);
        return false;
    }
    refreshPreview();
    return true;
}

// When the user declines to save, the changes are dropped and the dialog closes. When the user
// agrees and saving fails, the dialog stays open. Escape and the window's close button also come
// here.
void TKvReportDesigner::reject() {
    if (isModified() && Confirm(QStringLiteral("Simpan perubahan?")) && !save())
        return;
    QDialog::reject();
}

// The title is {{Judul}} when the report supplies that variable, and otherwise the escaped base
// name of the file. The section alias is "Data" when the report has none.
QString TKvReportDesigner::skeleton() const {
    QString title = QFileInfo(m_fileName).completeBaseName();
    TKvDataset* ds = m_report ? m_report->Dataset : nullptr;
    QString alias = m_report ? m_report->Alias : QString();
    if (alias.isEmpty())
        alias = QStringLiteral("Data");
    if (m_report && !m_report->variable(QStringLiteral("Judul")).toString().isEmpty())
        title = QStringLiteral("{{Judul}}");
    else
        title = escaped(title);

    QStringList heads, cells;
    if (ds)
        for (int c = 0; c < ds->fieldCount(); ++c) {
            const TKvFieldDef& f = ds->fieldDef(c);
            // Hidden fields and blob or bytes fields get no column. A field without a label gets
            // its name with the first letter in capitals, so "nofaktur" becomes "Nofaktur".
            if (!f.visible || f.type == ftBlob || f.type == ftBytes)
                continue;
            QString label = f.displayLabel;
            if (label.isEmpty() && !f.name.isEmpty())
                label = f.name.at(0).toUpper() + f.name.mid(1);
            const QString align = IsNumericField(f.type) ? QStringLiteral(" align=\"right\"") : QString();
            heads << QStringLiteral("      <th%1>%2</th>").arg(align, escaped(label));
            // Labels are HTML-escaped, while field names go into the tag as they are.
            cells << QStringLiteral("      <td%1>{{%2}}</td>").arg(align, f.name);
        }
    // Many columns need the width of a landscape sheet.
    const QString paper = heads.size() > 8 ? QStringLiteral("A4 landscape") : QStringLiteral("A4");

    QString t;
    t += QStringLiteral("<html>\n<head>\n");
    t += QStringLiteral("<meta name=\"paper\" content=\"%1\">\n").arg(paper);
    t += QStringLiteral("<meta name=\"margins\" content=\"10 10 10 10\">\n");
    t += QStringLiteral("</head>\n<body>\n");
    t += QStringLiteral("<!--page-header-->\n");
    t += QStringLiteral("<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\">\n  <tr>\n");
    t += QStringLiteral("    <td>{{#Logo}}<img src=\"{{Logo}}\" height=\"48\">{{/Logo}}</td>\n");
    t += QStringLiteral("    <td width=\"100%\"><b>{{NamaPerusahaan}}</b><br>{{AlamatPerusahaan}}<br>"
                        "Telp. {{TelpPerusahaan}}</td>\n  </tr>\n</table>\n<hr>\n");
    t += QStringLiteral("<!--/page-header-->\n\n");
    t += QStringLiteral("<h2 align=\"center\">%1</h2>\n\n").arg(title);
    t += QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\">\n");
    t += QStringLiteral(
        "  <thead>\n    <tr bgcolor=\"#e0e0e0\">\n      <th align=\"right\" width=\"5%\">No</th>\n");
    // Without a dataset, the table keeps only the No column and the {{_no}} cell inside the
    // section.
    for (const QString& h : heads)
        t += h + QLatin1Char('\n');
    t += QStringLiteral("    </tr>\n  </thead>\n");
    t += QStringLiteral("  {{#%1}}\n    <tr>\n      <td align=\"right\">{{_no}}</td>\n").arg(alias);
    for (const QString& c : cells)
        t += c + QLatin1Char('\n');
    t += QStringLiteral("    </tr>\n  {{/%1}}\n</table>\n\n").arg(alias);
    t += QStringLiteral(
        "<!--page-footer-->\n<hr>\n<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\">\n  <tr>\n");
    t += QStringLiteral("    <td>Dicetak {{TanggalCetak}}</td>\n");
    t += QStringLiteral("    <td align=\"right\">Halaman {{Page}} dari {{Pages}}</td>\n  </tr>\n</table>\n");
    t += QStringLiteral("<!--/page-footer-->\n</body>\n</html>\n");
    return t;
}
