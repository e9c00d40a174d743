/*
 * Builds and runs the modal settings dialog, which has three pages: the company profile with its
 * logo, a grid over tempnomor where only the prefix column can be edited, and the till's
 * scale-label and cash-drawer settings. LoadProfile fills the inputs from the stored profile and
 * records an input signature, so hasUnsavedChanges can tell real edits apart from the initial
 * fill. A prefix typed in the grid goes through TPrefixDelegate and TNotaModel::setData into
 * qryNota's edit state, and it is written when the row is left or when OK calls postNota. A logo
 * passes from file to decodePicture, then fitLogo, then setLogo, which keeps both the image and
 * its JPEG bytes; Simpan checks every input before it changes the profile and saves it with the
 * POS settings in one transaction. detachNota must run before the dialog's child objects are
 * destroyed, both in the destructor and when the constructor fails.
 */
#include "SettingProgram.h"

#include "KvCompany.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvDataset.h"
#include "KvDatasetModel.h"
#include "KvExceptions.h"
#include "KvIcons.h"
#include "KvMessages.h"
#include "KvNumberText.h"
#include "KvNumbering.h"
#include "KvPosSettings.h"
#include "TypeUnit.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace {

// tempnomor.prefix is varchar(5).
constexpr int PrefixLength = 5;

// The file dialog filter only narrows the list of files shown. PilihLogo still decodes with
// jpegOnly set, so a file with a .jpg name but other content is refused.
const QString LogoFilter = QStringLiteral("JPEG Image File Only (*.jpg,*.jpeg)|*.jpg;*.jpeg");

// The grid over tempnomor: only the prefix can be edited, and the row being edited shows what
// was typed until it is written or cancelled.
class TNotaModel : public TKvDatasetModel {
public:
    // Views only re-read data() when dataChanged is emitted. Re-emitting it for the current row on
    // every state change makes that row switch between the pending edit and the stored values, for
    // example right after cancel.
    TNotaModel(TKvDataset* dataset, QObject* parent) : TKvDatasetModel(dataset, parent) {
        // A cancelled edit shows the stored prefix again.
        connect(dataset, &TKvDataset::stateChanged, this, [this] {
            const int row = this->dataset()->recNo();
            // recNo is negative when the dataset is empty, and columnCount is 0 before it opens;
            // in both cases there is no valid range to report.
            if (row >= 0 && row < rowCount() && columnCount() > 0)
                Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
    }

    // prefixColumn gives -1 when there is no dataset or no prefix field. A valid index never has
    // column -1, so in that case no cell becomes editable.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = TKvDatasetModel::flags(index);
        if (index.isValid() && index.column() == prefixColumn())
            f |= Qt::ItemIsEditable;
        return f;
    }

    // Only the current record, and only while the dataset is in dsEdit, shows the value being
    // typed; the display role formats it through displayText. Every other row and role comes from
    // the base model.
    QVariant data(const QModelIndex& index, int role) const override {
        TKvDataset* ds = dataset();
        if (ds && ds->state() == TKvDataset::dsEdit && index.isValid() && index.row() == ds->recNo() &&
            (role == Qt::DisplayRole || role == Qt::EditRole)) {
            const QVariant v = ds->currentValue(index.column());
            return role == Qt::DisplayRole ? QVariant(ds->displayText(index.column(), v)) : v;
        }
        return TKvDatasetModel::data(index, role);
    }

    // Puts the typed prefix into the row's edit; the row is written when it is left.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        // Reusing flags means only the prefix column can be written, whatever the view asks for.
        if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        TKvDataset* ds = dataset();
        // done is set only on the two normal ends of the lambda, so if the work inside RunCommand
        // stops early, setData reports false and emits nothing.
        bool done = false;
        RunCommand([&] {
            // Moving the record first ties the edit to the grid's row. Leaving a row that is still
            // being edited writes it, as notaRowChanged relies on.
            if (ds->recNo() != index.row())
                ds->setRecNo(index.row());
            // The text is cut to the column width, so "ABCDEFG" becomes "ABCDE".
            const QString text = value.toString().left(PrefixLength);
            // An unchanged prefix in browse state starts no edit. Opening and then closing the
            // editor without typing therefore leaves hasUnsavedChanges false.
            if (ds->state() == TKvDataset::dsBrowse && text == ds->currentValue(index.column()).toString()) {
                done = true;
                return;
            }
            // The value stays pending in the dataset until postNota or a row change writes it.
            ds->edit();
            ds->setValue(index.column(), text);
            done = true;
        });
        // The view repaints the cell, and data() now serves the pending value.
        if (done)
            Q_EMIT dataChanged(index, index);
        return done;
    }

    int prefixColumn() const { return dataset() ? dataset()->fieldIndex(QStringLiteral("prefix")) : -1; }
};

// The prefix editor, limited to what the column holds; it remembers the open editor so that
// OK can take its text and Esc can drop it.
class TPrefixDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // createEditor is const, so the editor is remembered through the mutable QPointer. Its length
    // limit matches the PrefixLength cut in setData.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("edtPrefix"));
        edit->setFrame(false);
        edit->setMaxLength(PrefixLength);
        m_editor = edit;
        return edit;
    }

    // The QPointer turns null once the view deletes the closed editor, so this reports only an
    // editor that still exists.
    bool editorOpen() const { return !m_editor.isNull(); }
    // commitData makes the view pass the editor's text to TNotaModel::setData; closeEditor then
    // closes the editor.
    void commitOpenEditor() {
        if (QWidget* e = m_editor.data()) {
            Q_EMIT commitData(e);
            Q_EMIT closeEditor(e, QAbstractItemDelegate::NoHint);
        }
    }
    // No commitData is emitted here, so the typed text never reaches the model.
    void dropOpenEditor() {
        if (QWidget* e = m_editor.data())
            Q_EMIT closeEditor(e, QAbstractItemDelegate::RevertModelCache);
    }

private:
    mutable QPointer<QWidget> m_editor;
};

// The static_cast is valid only because buildNota installs a TPrefixDelegate as dbgNota's item
// delegate. Setting any other delegate would break every caller.
TPrefixDelegate* prefixDelegate(QTableView* grid) {
    return static_cast<TPrefixDelegate*>(grid->itemDelegate());
}

QLineEdit* lineEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The picture in bytes, and the bytes themselves when they are JPEG data already.
QImage decodePicture(const QByteArray& bytes, QByteArray* jpeg, QString* error, bool jpegOnly) {
    // The reader works on a copy of the bytes in memory; the bytes are returned unchanged when
    // they are already JPEG.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // With jpegOnly set, the format is forced to JPEG and detection is turned off, so PNG data
    // fails to read whatever the file is called. Otherwise the format is taken from the content.
    QImageReader reader(&buffer, jpegOnly ? QByteArray("jpeg") : QByteArray());
    reader.setAutoDetectImageFormat(!jpegOnly);
    // The EXIF orientation is applied, so a rotated phone photo is shown upright.
    reader.setAutoTransform(true);
    // Known only until the picture is read.
    const QByteArray format = reader.format().toLower();
    QImage picture = reader.read();
    if (picture.isNull()) {
        if (error)
            *error = reader.errorString();
        // On failure the caller gets a null image and empty bytes, never bytes left over from an
        // earlier call.
        jpeg->clear();
        return picture;
    }
    *jpeg = format == "jpeg" || format == "jpg" ? bytes : QByteArray();
    return picture;
}

// This is used only when no original JPEG bytes are kept. It uses a fixed quality of 90 and
// reports the writer's message if writing fails.
QByteArray encodeJpeg(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    if (!writer.write(picture))
        RaiseError(QStringLiteral("Logo tidak dapat disimpan sebagai JPEG") + QStringLiteral("\r\nPesan : ") +
                   writer.errorString());
    return bytes;
}

// The `setting` row holds at most 65,535 bytes. A larger picture (a phone photo, a scan) is
// made smaller rather than refused: a printed logo needs a few hundred pixels at most.
constexpr qsizetype MaxLogoBytes = 65535;

// A JPEG that already fits is kept byte for byte. Only a file that is too large, or a picture with
// no bytes, is re-encoded.
void fitLogo(QImage& picture, QByteArray& jpeg) {
    if (jpeg.size() <= MaxLogoBytes && !jpeg.isEmpty())
        return;
    // For example, a 4000x3000 photo first becomes 600x450, keeping its aspect ratio; a picture of
    // 600 px or less on both sides is left as it is.
    QImage small = picture.width() > 600 || picture.height() > 600
                       ? picture.scaled(600, 600, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                       : picture;
    // Quality goes 85, 75, 65 and so on down to 5. If even 5 is too large, the picture shrinks to
    // three quarters (600x450 to 450x338) and quality resets to 45, so the next try is at 35.
    for (int quality = 85;; quality -= 10) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(std::max(quality, 5));
        if (!writer.write(small))
            RaiseError(QStringLiteral("Logo tidak dapat disimpan sebagai JPEG") +
                       QStringLiteral("\r\nPesan : ") + writer.errorString());
        // The first encoding that fits wins. The picture is replaced with the scaled one, so the
        // shown logo matches the bytes that will be stored.
        if (bytes.size() <= MaxLogoBytes) {
            picture = small;
            jpeg = bytes;
            return;
        }
        if (quality <= 5) {
            small = small.scaled(small.size() * 3 / 4, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            quality = 45;
        }
    }
}

// Restores the cursor and OK whatever way the save ends.
class BusyOK {
public:
    // The wait cursor and the disabled OK button stop a second click from starting another save
    // while this one runs. The destructor undoes both whether Simpan returns or throws.
    explicit BusyOK(QPushButton* ok) : m_ok(ok) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_ok->setEnabled(false);
    }
    ~BusyOK() {
        // The QPointer is null if the button has already been destroyed.
        if (m_ok)
            m_ok->setEnabled(true);
        QApplication::restoreOverrideCursor();
    }
    BusyOK(const BusyOK&) = delete;
    BusyOK& operator=(const BusyOK&) = delete;

private:
    QPointer<QPushButton> m_ok;
};

} // namespace

TfrmSettingProgram::TfrmSettingProgram(QWidget* parent) : TfrmDialog(parent) {
    setObjectName(QStringLiteral("frmSettingProgram"));
    SetTitle(QStringLiteral("Setting Program"));
    // Every document kind gets its numbering row before the list of rows is read.
    InitNumbering();

    auto* data = new QVBoxLayout(pnlData);
    data->setContentsMargins(8, 8, 8, 8);
    pgcSetting = new QTabWidget(pnlData);
    pgcSetting->setObjectName(QStringLiteral("pgcSetting"));
    data->addWidget(pgcSetting);
    buildPerusahaan();
    buildNota();
    buildPOS();

    // Simpan runs inside RunCommand, which receives whatever it raises.
    connect(btnOK, &QPushButton::clicked, this, [this] { RunCommand([this] { Simpan(); }); });

    // The destructor does not run when a constructor throws, so the signals are cut by hand before
    // the exception leaves.
    try {
        qryNota->open();
    } catch (...) {
        detachNota();
        throw;
    }
}

TfrmSettingProgram::~TfrmSettingProgram() {
    detachNota();
}

// QObject deletes child objects after the destructor body has run. Without these disconnects, a
// signal sent during that teardown, such as a selection or reset change, would reach lambdas that
// touch half-destroyed members.
void TfrmSettingProgram::detachNota() {
    // The grid, its model and the query go with the dialog; none of them may reach it then.
    disconnect(dbgNota->selectionModel(), nullptr, this, nullptr);
    disconnect(dsNota, nullptr, this, nullptr);
    disconnect(qryNota, nullptr, this, nullptr);
}

void TfrmSettingProgram::buildPerusahaan() {
    tsPerusahaan = new QWidget(pgcSetting);
    tsPerusahaan->setObjectName(QStringLiteral("tsPerusahaan"));
    pgcSetting->addTab(tsPerusahaan, QStringLiteral("Perusahaan"));

    auto* page = new QGridLayout(tsPerusahaan);
    page->setContentsMargins(10, 10, 10, 10);
    page->setHorizontalSpacing(14);

    edtNamaKantor = lineEdit(tsPerusahaan, "edtNamaKantor");
    edtNamaKantor->setMinimumWidth(300);
    mmoAlamatKantor = new QPlainTextEdit(tsPerusahaan);
    mmoAlamatKantor->setObjectName(QStringLiteral("mmoAlamatKantor"));
    mmoAlamatKantor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    mmoAlamatKantor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mmoAlamatKantor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmoAlamatKantor->setTabChangesFocus(true);
    // The memo's height is four text lines plus 12 px for its frame and margins.
    mmoAlamatKantor->setFixedHeight(mmoAlamatKantor->fontMetrics().lineSpacing() * 4 + 12);
    edtTelpKantor = lineEdit(tsPerusahaan, "edtTelpKantor");
    edtFaxKantor = lineEdit(tsPerusahaan, "edtFaxKantor");
    const struct {
        const char* caption;
        QWidget* input;
    } rows[] = {{"Nama Perusahaan", edtNamaKantor},
                {"Alamat", mmoAlamatKantor},
                {"Telp", edtTelpKantor},
                {"Fax", edtFaxKantor}};
    int line = 0;
    // Each label is the buddy of its input, so the label's shortcut focuses that input.
    for (const auto& row : rows) {
        auto* label = new QLabel(QString::fromLatin1(row.caption), tsPerusahaan);
        label->setBuddy(row.input);
        // Only the memo is taller than one line, so only its label sits at the top of the row.
        if (row.input == mmoAlamatKantor)
            label->setContentsMargins(0, 4, 0, 0); // level with the memo's first line
        page->addWidget(label, line, 0,
                        Qt::AlignLeft | (row.input == mmoAlamatKantor ? Qt::AlignTop : Qt::AlignVCenter));
        page->addWidget(row.input, line, 1);
        ++line;
    }

    pnlLogo = new QFrame(tsPerusahaan);
    pnlLogo->setObjectName(QStringLiteral("pnlLogo"));
    pnlLogo->setFrameShape(QFrame::StyledPanel);
    pnlLogo->setFixedSize(190, 150);
    pnlLogo->setCursor(Qt::PointingHandCursor);
    pnlLogo->setToolTip(QStringLiteral("Klik untuk mengganti logo"));
    // The hint lies under the picture: it shows while there is no logo.
    auto* logoLayout = new QGridLayout(pnlLogo);
    logoLayout->setContentsMargins(3, 3, 3, 3);
    lblLogo = new QLabel(QStringLiteral("Klik disini \nuntuk mengganti logo"), pnlLogo);
    lblLogo->setObjectName(QStringLiteral("lblLogo"));
    lblLogo->setAlignment(Qt::AlignCenter);
    imgLogo = new QLabel(pnlLogo);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setAlignment(Qt::AlignCenter);
    // Both labels share one cell. imgLogo is added later and lies on top; when it is empty, the
    // hint shows through.
    logoLayout->addWidget(lblLogo, 0, 0);
    logoLayout->addWidget(imgLogo, 0, 0);
    // The panel covers rows 0 to 2 of column 2, beside the name, address and phone inputs.
    page->addWidget(pnlLogo, 0, 2, 3, 1, Qt::AlignTop | Qt::AlignHCenter);

    btnHapusFoto = new QPushButton(KvGlyph(3), QStringLiteral("Hapus logo"), tsPerusahaan);
    btnHapusFoto->setObjectName(QStringLiteral("btnHapusFoto"));
    btnHapusFoto->setToolTip(QStringLiteral("Hapus Logo"));
    btnHapusFoto->setAutoDefault(false);
    page->addWidget(btnHapusFoto, 3, 2, Qt::AlignTop | Qt::AlignHCenter);
    // After the four input rows, line is 4, so the check boxes go in rows 4 and 5. The end of this
    // method takes the stretch off row 4 and gives it to row 6.
    page->setRowStretch(4, 1);
    connect(btnHapusFoto, &QPushButton::clicked, this, [this] { HapusLogo(); });

    chkFormatSistem = new QCheckBox(QStringLiteral("Ikuti format angka sistem"), tsPerusahaan);
    chkFormatSistem->setObjectName(QStringLiteral("chkFormatSistem"));
    chkFormatSistem->setToolTip(QStringLiteral(
        "Angka dan tanggal mengikuti pengaturan wilayah komputer, bukan 1.250,75 dan 12 Maret 2024"));
    page->addWidget(chkFormatSistem, line, 1, Qt::AlignTop | Qt::AlignLeft);

    chkMenuSederhana = new QCheckBox(QStringLiteral("Menu sederhana"), tsPerusahaan);
    chkMenuSederhana->setObjectName(QStringLiteral("chkMenuSederhana"));
    chkMenuSederhana->setToolTip(QStringLiteral(
        "Menu utama tanpa retur, penukaran, hutang piutang, reminder, laporan dan beberapa data master"));
    page->addWidget(chkMenuSederhana, line + 1, 1, Qt::AlignTop | Qt::AlignLeft);
    // The free space stays under the check boxes.
    page->setRowStretch(line, 0);
    page->setRowStretch(line + 2, 1);
}

void TfrmSettingProgram::buildNota() {
    tsNota = new QWidget(pgcSetting);
    tsNota->setObjectName(QStringLiteral("tsNota"));
    pgcSetting->addTab(tsNota, QStringLiteral("Nota"));
    auto* page = new QVBoxLayout(tsNota);
    page->setContentsMargins(6, 6, 6, 6);

    // The query reads every column of tempnomor; the modelReset handler later decides which
    // columns show.
    qryNota = new TKvDataset(TKvDB::instance(), this);
    qryNota->setObjectName(QStringLiteral("qryNota"));
    qryNota->setSQL(QStringLiteral("select * ") + QStringLiteral("from tempnomor"));
    dsNota = new TNotaModel(qryNota, this);
    dsNota->setObjectName(QStringLiteral("dsNota"));

    dbgNota = new QTableView(tsNota);
    dbgNota->setObjectName(QStringLiteral("dbgNota"));
    dbgNota->setModel(dsNota);
    // The delegate is parented to the grid, so it is destroyed with the grid.
    dbgNota->setItemDelegate(new TPrefixDelegate(dbgNota));
    dbgNota->setSelectionBehavior(QAbstractItemView::SelectItems);
    dbgNota->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key starts an edit, but flags leaves only the prefix cells editable.
    dbgNota->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    dbgNota->setAlternatingRowColors(true);
    dbgNota->setWordWrap(false);
    dbgNota->verticalHeader()->hide();
    // The row height is the font height plus 6 px, and never less than 17 px.
    dbgNota->verticalHeader()->setDefaultSectionSize(std::max(17, dbgNota->fontMetrics().height() + 6));
    QHeaderView* header = dbgNota->horizontalHeader();
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    page->addWidget(dbgNota);

    // The columns come back after every reset of the model (open, refresh).
    connect(dsNota, &QAbstractItemModel::modelReset, this, [this] {
        // There are no fields before the query opens, so there is nothing to lay out yet.
        const int count = qryNota->fieldCount();
        if (count == 0)
            return;
        QHeaderView* h = dbgNota->horizontalHeader();
        // All columns are hidden first. If tempnomor also has, say, an id column, only tabel,
        // noakhir and prefix show, at visual positions 0, 1 and 2 in that order.
        for (int i = 0; i < count; ++i)
            h->setSectionHidden(i, true);
        const QList<QPair<QString, QString>> columns = {
            {QStringLiteral("tabel"), QStringLiteral("Nama Nota")},
            {QStringLiteral("noakhir"), QStringLiteral("Nomor Nota")},
            {QStringLiteral("prefix"), QStringLiteral("Awalan Nota")}};
        int visual = 0;
        for (const auto& [field, caption] : columns) {
            const int i = qryNota->fieldIndex(field);
            // A missing field is skipped without using up a visual position, so the remaining
            // columns close up.
            if (i < 0)
                continue;
            qryNota->fieldDef(i).displayLabel = caption;
            h->setSectionHidden(i, false);
            h->moveSection(h->visualIndex(i), visual++);
        }
        // The labels were changed on the field definitions directly, so the header must be told to
        // read them again.
        Q_EMIT dsNota->headerDataChanged(Qt::Horizontal, 0, count - 1);
        dbgNota->resizeColumnsToContents();
        // Each shown column is made at least as wide as its caption plus 30 px, even when its data
        // is narrower.
        for (const auto& [field, caption] : columns)
            if (const int i = qryNota->fieldIndex(field); i >= 0)
                h->resizeSection(
                    i, std::max(h->sectionSize(i), h->fontMetrics().horizontalAdvance(caption) + 30));
        // The current cell is put on the current record's prefix, so typing edits the prefix
        // straight away.
        const int row = qryNota->recNo();
        const int prefix = qryNota->fieldIndex(QStringLiteral("prefix"));
        if (row >= 0 && prefix >= 0)
            dbgNota->selectionModel()->setCurrentIndex(dsNota->index(row, prefix),
                                                       QItemSelectionModel::ClearAndSelect);
    });
    // The grid's current row drives the dataset's record through notaRowChanged.
    connect(dbgNota->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    notaRowChanged(current.row());
            });
}

void TfrmSettingProgram::buildPOS() {
    tsPOS = new QWidget(pgcSetting);
    tsPOS->setObjectName(QStringLiteral("tsPOS"));
    pgcSetting->addTab(tsPOS, QStringLiteral("POS"));
    auto* page = new QGridLayout(tsPOS);
    page->setContentsMargins(10, 10, 10, 10);
    page->setHorizontalSpacing(14);

    chkLabelTimbangan = new QCheckBox(QStringLiteral("Baca label timbangan (EAN-13)"), tsPOS);
    chkLabelTimbangan->setObjectName(QStringLiteral("chkLabelTimbangan"));
    chkLabelTimbangan->setToolTip(
        QStringLiteral("Kode dari timbangan: awalan, kode barang, berat atau harga, "
                       "angka pemeriksa"));
    auto* prefixValidator =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), tsPOS);
    edtAwalanDari = lineEdit(tsPOS, "edtAwalanDari");
    edtAwalanSampai = lineEdit(tsPOS, "edtAwalanSampai");
    for (QLineEdit* e : {edtAwalanDari, edtAwalanSampai}) {
        e->setValidator(prefixValidator);
        e->setMaxLength(3);
        e->setMaximumWidth(60);
    }
    auto* prefixes = new QHBoxLayout;
    prefixes->setSpacing(8);
    prefixes->addWidget(edtAwalanDari);
    prefixes->addWidget(new QLabel(QStringLiteral("s/d"), tsPOS));
    prefixes->addWidget(edtAwalanSampai);
    prefixes->addStretch(1);
    const auto digits = [this](const char* name) {
        auto* spin = new QSpinBox(tsPOS);
        spin->setObjectName(QLatin1String(name));
        // Both digit counts are limited to 1 through 11.
        spin->setRange(1, 11);
        spin->setMaximumWidth(60);
        return spin;
    };
    spnDigitKode = digits("spnDigitKode");
    spnDigitNilai = digits("spnDigitNilai");
    cbbNilaiLabel = new QComboBox(tsPOS);
    cbbNilaiLabel->setObjectName(QStringLiteral("cbbNilaiLabel"));
    // Index 0 means weight: posSettings maps it to weight = true, and LoadProfile maps it back.
    cbbNilaiLabel->addItems({QStringLiteral("Berat (gram)"), QStringLiteral("Harga")});
    edtPrinterLaci = lineEdit(tsPOS, "edtPrinterLaci");
    edtPrinterLaci->setMaxLength(127);
    edtPrinterLaci->setPlaceholderText(QStringLiteral("kosong: tanpa laci kas"));
    edtPrinterLaci->setToolTip(QStringLiteral("Nama antrean printer struk yang terhubung ke laci kas"));
    edtKodeLaci = lineEdit(tsPOS, "edtKodeLaci");
    edtKodeLaci->setToolTip(QStringLiteral("Angka 0 sampai 255 dipisah spasi; umumnya 27 112 0 25 250"));

    page->addWidget(chkLabelTimbangan, 0, 0, 1, 2);
    const struct {
        const char* caption;
        QWidget* input;
        QLayout* layout;
    } rows[] = {{"Awalan label", edtAwalanDari, prefixes},     {"Digit kode barang", spnDigitKode, nullptr},
                {"Digit nilai", spnDigitNilai, nullptr},       {"Nilai label", cbbNilaiLabel, nullptr},
                {"Printer laci kas", edtPrinterLaci, nullptr}, {"Kode pembuka laci", edtKodeLaci, nullptr}};
    int line = 1;
    for (const auto& row : rows) {
        auto* label = new QLabel(QString::fromLatin1(row.caption), tsPOS);
        label->setBuddy(row.input);
        page->addWidget(label, line, 0);
        if (row.layout)
            page->addLayout(row.layout, line, 1);
        else
            page->addWidget(row.input, line, 1, Qt::AlignLeft);
        ++line;
    }
    edtPrinterLaci->setMinimumWidth(220);
    edtKodeLaci->setMinimumWidth(220);
    page->setColumnStretch(1, 1);
    page->setRowStretch(line, 1);
}

TPosSettings TfrmSettingProgram::posSettings() {
    // Texts are trimmed before they are checked, so surrounding spaces neither fail the checks nor
    // get stored.
    TPosSettings s;
    s.scale.enabled = chkLabelTimbangan->isChecked();
    s.scale.prefixFrom = edtAwalanDari->text().trimmed();
    s.scale.prefixTo = edtAwalanSampai->text().trimmed();
    s.scale.codeDigits = spnDigitKode->value();
    s.scale.valueDigits = spnDigitNilai->value();
    s.scale.weight = cbbNilaiLabel->currentIndex() == 0;
    s.drawer.printer = edtPrinterLaci->text().trimmed();
    // ParseKickText gives no value when the text is not numbers 0 to 255, so an unusable code is
    // refused before anything else is checked.
    const std::optional<QByteArray> kick = ParseKickText(edtKodeLaci->text());
    // refuse shows the POS page and focuses the input at fault before RaiseError reports the
    // message, so the user lands where the fix is needed.
    const auto refuse = [this](QWidget* input, const QString& message) {
        pgcSetting->setCurrentWidget(tsPOS);
        input->setFocus();
        RaiseError(message);
    };
    if (!kick)
        refuse(edtKodeLaci,
               QStringLiteral("Kode pembuka laci harus berupa angka 0 sampai 255, dipisah spasi"));
    s.drawer.kick = *kick;
    // The checks run in a fixed order: drawer code, then scale labels, then drawer printer. The
    // first problem found is the one reported.
    QString problem = CheckScaleLabelSettings(s.scale);
    if (!problem.isEmpty())
        refuse(edtAwalanDari, problem);
    problem = CheckCashDrawerSettings(s.drawer);
    if (!problem.isEmpty())
        refuse(edtPrinterLaci, problem);
    return s;
}

void TfrmSettingProgram::LoadProfile() {
    pgcSetting->setCurrentWidget(tsPerusahaan);
    // The profile is read again from storage, so the dialog shows what is stored and not what
    // memory held.
    LoadCompanyProfile();
    const TCompanyProfile& profile = CompanyProfile();
    edtNamaKantor->setText(profile.Company[cpNama]);
    mmoAlamatKantor->setPlainText(profile.Company[cpAlamat]);
    edtTelpKantor->setText(profile.Company[cpTelp]);
    edtFaxKantor->setText(profile.Company[cpFax]);
    // Any nonzero stored number counts as checked; saving writes back exactly 1 or 0.
    chkFormatSistem->setChecked(profile.Numeric[snFormatSistem] != 0);
    chkMenuSederhana->setChecked(profile.Numeric[snMenuSederhana] != 0);
    const TPosSettings pos = LoadPosSettings();
    chkLabelTimbangan->setChecked(pos.scale.enabled);
    edtAwalanDari->setText(pos.scale.prefixFrom);
    edtAwalanSampai->setText(pos.scale.prefixTo);
    spnDigitKode->setValue(pos.scale.codeDigits);
    spnDigitNilai->setValue(pos.scale.valueDigits);
    cbbNilaiLabel->setCurrentIndex(pos.scale.weight ? 0 : 1);
    edtPrinterLaci->setText(pos.drawer.printer);
    // KickText writes the stored bytes in the same spaced decimal form that ParseKickText reads
    // back.
    edtKodeLaci->setText(KickText(pos.drawer.kick));
    QByteArray jpeg;
    // A stored logo in another format still shows; it is stored as JPEG on the next OK.
    const QImage picture =
        profile.Logo.isEmpty() ? QImage() : decodePicture(profile.Logo, &jpeg, nullptr, false);
    setLogo(picture, jpeg);
    // The signature is taken after every input and the logo are filled, so loading itself never
    // counts as a change.
    m_loadedSignature = inputSignature();
    edtNamaKantor->setFocus();
}

// The logo is compared by QImage::cacheKey. Clearing it, or choosing a file again, makes a new
// image with a new key, even if it is the same file.
QString TfrmSettingProgram::inputSignature() const {
    QStringList parts;
    for (const QLineEdit* e : {edtNamaKantor, edtTelpKantor, edtFaxKantor, edtAwalanDari, edtAwalanSampai,
                               edtPrinterLaci, edtKodeLaci})
        parts << e->text();
    parts << mmoAlamatKantor->toPlainText();
    for (const QCheckBox* c : {chkFormatSistem, chkMenuSederhana, chkLabelTimbangan})
        parts << QString::number(c->isChecked());
    parts << QString::number(spnDigitKode->value()) << QString::number(spnDigitNilai->value())
          << QString::number(cbbNilaiLabel->currentIndex()) << QString::number(m_logo.cacheKey());
    // The 0x1f separator keeps different field values from joining into the same text, as long as
    // that character does not appear in the inputs.
    return parts.join(QChar(0x1f));
}

bool TfrmSettingProgram::hasUnsavedChanges() const {
    // There are three sources of change: an open prefix editor, a pending dataset edit, and inputs
    // that differ from what was loaded.
    return prefixDelegate(dbgNota)->editorOpen() || qryNota->state() == TKvDataset::dsEdit ||
           inputSignature() != m_loadedSignature;
}

void TfrmSettingProgram::discardChanges() {
    // The editor closes without passing its text to the model. cancel then returns the row to its
    // stored values, and TNotaModel repaints it.
    prefixDelegate(dbgNota)->dropOpenEditor();
    qryNota->cancel();
}

void TfrmSettingProgram::PilihLogo() {
    const QString file = GetOpenFileName(this, QStringLiteral("Pilih Logo"), LogoFilter);
    // An empty name means the picker was cancelled, and the current logo stays.
    if (file.isEmpty())
        return;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        RaiseError(QStringLiteral("File logo tidak dapat dibuka") + QStringLiteral("\r\nPesan : ") +
                   in.errorString());
    const QByteArray bytes = in.readAll();
    QByteArray jpeg;
    QString error;
    // Passing &error lets the reader's own reason be added to the message shown.
    QImage picture = decodePicture(bytes, &jpeg, &error, true);
    if (picture.isNull())
        RaiseError(QStringLiteral("File bukan gambar JPEG yang dapat dibaca") +
                   QStringLiteral("\r\nPesan : ") + error);
    // The picture is made to fit the 65,535-byte limit before it is shown, so what the user sees
    // is what OK stores.
    fitLogo(picture, jpeg);
    setLogo(picture, jpeg);
}

void TfrmSettingProgram::HapusLogo() {
    setLogo(QImage(), QByteArray());
}

// m_logo keeps the full picture; only the copy on screen is scaled down.
void TfrmSettingProgram::setLogo(const QImage& picture, const QByteArray& jpeg) {
    m_logo = picture;
    // Bytes that come with a null picture are dropped, so a cleared logo never keeps old JPEG
    // data.
    m_logoJpeg = picture.isNull() ? QByteArray() : jpeg;
    if (picture.isNull()) {
        imgLogo->clear();
        lblLogo->show();
        return;
    }
    const QSize room = pnlLogo->contentsRect().size() - QSize(6, 6);
    QPixmap pixmap = QPixmap::fromImage(picture);
    // Only a picture larger than the panel, minus a 6 px border, is scaled, with its aspect ratio
    // kept; smaller ones show at their own size.
    if (pixmap.width() > room.width() || pixmap.height() > room.height())
        pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    imgLogo->setPixmap(pixmap);
    lblLogo->hide();
}

void TfrmSettingProgram::Simpan() {
    // Every check runs before BusyOK and before the profile is touched, so a refused input leaves
    // the profile in memory unchanged.
    RequireInput(edtNamaKantor, QStringLiteral("Nama perusahaan"));
    RequireInput(mmoAlamatKantor, QStringLiteral("Alamat Kantor"));
    const TPosSettings pos = posSettings();
    // A prefix typed but not yet written would be lost with the dialog.
    postNota();

    BusyOK busy(btnOK);
    TCompanyProfile& profile = CompanyProfile();
    // The copy lets the catch below put back the profile in memory exactly as it was before OK.
    const TCompanyProfile before = profile;
    try {
        profile.Company[cpNama] = edtNamaKantor->text();
        profile.Company[cpAlamat] = mmoAlamatKantor->toPlainText();
        profile.Company[cpTelp] = edtTelpKantor->text();
        profile.Company[cpFax] = edtFaxKantor->text();
        // The kept JPEG bytes are stored as they are; the picture is encoded only when there are
        // none, and a null logo stores empty bytes.
        profile.Logo =
            m_logo.isNull() ? QByteArray() : (m_logoJpeg.isEmpty() ? encodeJpeg(m_logo) : m_logoJpeg);
        profile.Numeric[snFormatSistem] = chkFormatSistem->isChecked() ? 1 : 0;
        profile.Numeric[snMenuSederhana] = chkMenuSederhana->isChecked() ? 1 : 0;
        // One transaction: the till never reads half of what OK stored.
        TKvTransaction tx(ModuleOr(nullptr));
        SaveCompanyProfile();
        SavePosSettings(pos);
        tx.commit();
        // The number format changes only after the commit, so a failed save leaves the running
        // program as it was.
        ApplyNumberLocale(chkFormatSistem->isChecked());
    } catch (const std::exception& e) {
        // Reports keep printing what is stored.
        profile = before;
        ReportException(nullptr, e);
        return;
    }
    // The dialog closes only after a save that succeeded; on failure it stays open with the inputs
    // as they were typed.
    accept();
}

void TfrmSettingProgram::commitNotaEditor() {
    prefixDelegate(dbgNota)->commitOpenEditor();
}

void TfrmSettingProgram::postNota() {
    // The editor is committed first, so text typed but not yet entered reaches setData and may
    // start the dataset's edit state.
    commitNotaEditor();
    // Nothing is pending when the dataset is not in dsEdit, for example when the prefix typed
    // matched the stored one.
    if (qryNota->state() != TKvDataset::dsEdit)
        return;
    try {
        qryNota->post();
    } catch (...) {
        pgcSetting->setCurrentWidget(tsNota);
        const int prefix = qryNota->fieldIndex(QStringLiteral("prefix"));
        // The current cell goes to the failing row's prefix, or to column 0 if there is no prefix
        // field. The error is then raised again, so Simpan stops.
        dbgNota->setCurrentIndex(dsNota->index(qryNota->recNo(), std::max(prefix, 0)));
        dbgNota->setFocus();
        throw;
    }
}

void TfrmSettingProgram::notaRowChanged(int row) {
    RunCommand([this, row] {
        // The same row is ignored, such as when the modelReset handler selects the current record.
        // So are rows outside the record count.
        if (row == qryNota->recNo() || row < 0 || row >= qryNota->recordCount())
            return;
        try {
            // Moving the dataset writes the row being left.
            qryNota->setRecNo(row);
        } catch (...) {
            // The grid goes back to the row the server refused.
            QTimer::singleShot(0, this, [this] {
                const int cur = qryNota->recNo();
                if (cur >= 0 && cur < dsNota->rowCount())
                    dbgNota->setCurrentIndex(dsNota->index(cur, dbgNota->currentIndex().column()));
            });
            throw;
        }
    });
}

// In the memo, Enter moves to the next input instead of starting a new line.
bool TfrmSettingProgram::enterMovesFocus(QWidget* focused) const {
    if (focused == mmoAlamatKantor)
        return true;
    // Enter in the grid belongs to the grid and its editor.
    if (focused && (focused == dbgNota || dbgNota->isAncestorOf(focused)))
        return false;
    return TfrmDialog::enterMovesFocus(focused);
}

bool TfrmSettingProgram::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == imgLogo || watched == lblLogo || watched == pnlLogo)) {
        // Only a left-button release chooses a new logo; other buttons fall through to the base
        // filter.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            RunCommand([this] { PilihLogo(); });
            return true;
        }
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // No line break in the address, whatever modifier comes with Enter.
        if (enter && watched == mmoAlamatKantor && (key->modifiers() & ~Qt::KeypadModifier))
            return true;
        // Enter on a prefix cell starts editing it.
        if (enter && watched == dbgNota && !(key->modifiers() & ~Qt::KeypadModifier) &&
            !prefixDelegate(dbgNota)->editorOpen()) {
            const QModelIndex current = dbgNota->currentIndex();
            if (current.isValid() && (dsNota->flags(current) & Qt::ItemIsEditable))
                dbgNota->edit(current);
            return true;
        }
    }
    return TfrmDialog::eventFilter(watched, event);
}

void TfrmSettingProgram::closeButtonClicked() {
    // Esc first drops a prefix being typed, then closes.
    if (prefixDelegate(dbgNota)->editorOpen() || qryNota->state() == TKvDataset::dsEdit) {
        prefixDelegate(dbgNota)->dropOpenEditor();
        qryNota->cancel();
        dbgNota->setFocus();
        return;
    }
    TfrmDialog::closeButtonClicked();
}

void ShowSettingProgram() {
    if (!HasRight(TfrmSettingProgram::MenuId, haStatus))
        ShowError(QStringLiteral("Anda tidak diperkenankan mengakses menu ini"), true);
    // Until release, the unique_ptr deletes the dialog if clearing or LoadProfile throws.
    std::unique_ptr<TfrmSettingProgram> dialog(new TfrmSettingProgram(MainForm()));
    for (QLineEdit* e : {dialog->edtNamaKantor, dialog->edtTelpKantor, dialog->edtFaxKantor})
        e->clear();
    dialog->mmoAlamatKantor->clear();
    dialog->LoadProfile();
    CentreOnMainForm(dialog.get());
    // Whoever owns the main window may take the dialog with it while it runs.
    QPointer<TfrmSettingProgram> running = dialog.release();
    running->exec();
    delete running.data();
}
