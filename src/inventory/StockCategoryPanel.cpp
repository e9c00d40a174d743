/*
 * Builds the column of category check boxes used to narrow the stock screens: warehouse, brand,
 * type, an optional movement kind, and goods. Each category's read-only name field and pick button
 * are enabled only while its box is ticked. The categories live in m_categories and are found by
 * their check box, so toggled, pick, SetCategory, filter and RequireValues share the same entries.
 * Each handler runs inside RunCommand, and valueChanged leaves it to the screen to re-apply
 * filter().
 */
#include "StockCategoryPanel.h"

#include "CariBarang.h"
#include "DataGudang.h"
#include "DataMerk.h"
#include "DataTipe.h"
#include "KvComponents.h"
#include "KvExceptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

TStockCategoryPanel::TStockCategoryPanel(bool withKind, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("pnlKategori"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);

    // Makes one category's widgets, registers its entry with a null id, and returns the widgets
    // for std::tie into the public members.
    auto addCategory = [&](const char* box, const QString& caption, const QString& label, const char* edit,
                           const char* button) {
        auto* chk = new QCheckBox(caption, this);
        chk->setObjectName(QString::fromLatin1(box));
        auto* row = new QHBoxLayout;
        auto* name = new QLineEdit(this);
        name->setObjectName(QString::fromLatin1(edit));
        name->setReadOnly(true);
        name->setEnabled(false);
        auto* pickButton = new QToolButton(this);
        pickButton->setObjectName(QString::fromLatin1(button));
        pickButton->setText(QStringLiteral("..."));
        pickButton->setEnabled(false);
        row->addWidget(name, 1);
        row->addWidget(pickButton);
        m_column->addWidget(chk);
        m_column->addLayout(row);
        // The label is the field name that RequireValues reports.
        m_categories.append({chk, name, pickButton, label, QVariant()});
        connect(chk, &QCheckBox::toggled, this, [this, chk] { RunCommand([this, chk] { toggled(chk); }); });
        connect(pickButton, &QToolButton::clicked, this,
                [this, chk] { RunCommand([this, chk] { pick(chk); }); });
        return std::make_tuple(chk, name, pickButton);
    };
    std::tie(chkGudang, edtGudang, btnGudang) = addCategory(
        "chkGudang", QStringLiteral("Per Gudang"), QStringLiteral("Gudang"), "edtGudang", "btnGudang");
    std::tie(chkMerk, edtMerk, btnMerk) =
        addCategory("chkMerk", QStringLiteral("Per Merk"), QStringLiteral("Merk"), "edtMerk", "btnMerk");
    std::tie(chkTipe, edtTipe, btnTipe) =
        addCategory("chkTipe", QStringLiteral("Per Tipe"), QStringLiteral("Tipe"), "edtTipe", "btnTipe");
    // The kind box sits between type and goods, but it is not in m_categories, so toggled, pick
    // and RequireValues do not cover it.
    if (withKind) {
        chkJenisTransaksi = new QCheckBox(QStringLiteral("Per Jenis Transaksi"), this);
        chkJenisTransaksi->setObjectName(QStringLiteral("chkJenisTransaksi"));
        cbJenisTransaksi = new QComboBox(this);
        cbJenisTransaksi->setObjectName(QStringLiteral("cbJenisTransaksi"));
        cbJenisTransaksi->addItems(JenisTransaksiNames());
        // No kind is selected until the box is ticked.
        cbJenisTransaksi->setCurrentIndex(-1);
        cbJenisTransaksi->setEnabled(false);
        m_column->addWidget(chkJenisTransaksi);
        m_column->addWidget(cbJenisTransaksi);
        connect(chkJenisTransaksi, &QCheckBox::toggled, this,
                [this] { RunCommand([this] { kindToggled(); }); });
        // activated comes only from a user choice, not from the setCurrentIndex in kindToggled,
        // which emits on its own.
        connect(cbJenisTransaksi, &QComboBox::activated, this,
                [this] { RunCommand([this] { emit valueChanged(); }); });
    }
    std::tie(chkBarang, edtBarang, btnBarang) = addCategory(
        "chkBarang", QStringLiteral("Per Barang"), QStringLiteral("Barang"), "edtBarang", "btnBarang");
}

TStockCategoryPanel::TCategory* TStockCategoryPanel::category(QCheckBox* box) {
    // Linear lookup; null for a box not registered, such as chkJenisTransaksi.
    for (TCategory& c : m_categories)
        if (c.box == box)
            return &c;
    return nullptr;
}

const TStockCategoryPanel::TCategory* TStockCategoryPanel::category(QCheckBox* box) const {
    for (const TCategory& c : m_categories)
        if (c.box == box)
            return &c;
    return nullptr;
}

TStockFilter TStockCategoryPanel::filter() const {
    auto idOf = [this](QCheckBox* box) {
        const TCategory* c = category(box);
        // A part counts only while registered, ticked and showing a name; a ticked brand never
        // picked gives a null idmerk.
        return c && box->isChecked() && !c->name->text().isEmpty() ? c->id : QVariant();
    };
    TStockFilter f;
    f.idgudang = idOf(chkGudang);
    f.idmerk = idOf(chkMerk);
    f.idtipe = idOf(chkTipe);
    f.kodebarang = idOf(chkBarang).toString();
    // Kind numbers start at 1: the first name in the combo box gives 1. chkJenisTransaksi is null
    // on a panel built without kinds.
    if (chkJenisTransaksi && chkJenisTransaksi->isChecked() && cbJenisTransaksi->currentIndex() >= 0)
        f.jenistransaksi = cbJenisTransaksi->currentIndex() + 1;
    return f;
}

void TStockCategoryPanel::RequireValues() {
    for (const TCategory& c : m_categories)
        if (c.box->isChecked())
            RequireInput(c.pick, c.label, c.name->text().isEmpty());
}

void TStockCategoryPanel::toggled(QCheckBox* box) {
    TCategory* c = category(box);
    if (!c)
        return;
    const bool on = box->isChecked();
    c->name->setEnabled(on);
    c->pick->setEnabled(on);
    // Ticking emits nothing, since an empty value does not count in filter(); unticking emits only
    // if a value is lost.
    if (!on) {
        const bool hadValue = !c->name->text().isEmpty();
        c->name->clear();
        c->id = QVariant();
        if (hadValue)
            emit valueChanged();
    }
}

void TStockCategoryPanel::kindToggled() {
    const bool on = chkJenisTransaksi->isChecked();
    cbJenisTransaksi->setEnabled(on);
    // Ticking starts on the first kind and applies it at once; unticking shows every kind again.
    cbJenisTransaksi->setCurrentIndex(on ? 0 : -1);
    emit valueChanged();
}

void TStockCategoryPanel::SetCategory(QCheckBox* box, const QVariant& id, const QString& name) {
    TCategory* c = category(box);
    if (!c)
        return;
    // Ticking the box here also runs toggled, which enables its name and pick button.
    if (!box->isChecked())
        box->setChecked(true);
    c->id = id;
    // A null id shows an empty name, which filter() treats as no value; the signal is emitted
    // either way.
    c->name->setText(id.isNull() ? QString() : name);
    emit valueChanged();
}

void TStockCategoryPanel::pick(QCheckBox* box) {
    // Picks are ignored while the box is unticked.
    if (!box->isChecked())
        return;
    if (box == chkGudang) {
        const TGudangPick p = PickGudang();
        if (!p.isNull())
            SetCategory(box, p.id, p.asalgudang);
    } else if (box == chkMerk) {
        const TMerkPick p = PickMerk();
        if (!p.isNull())
            SetCategory(box, p.id, p.merk);
    } else if (box == chkTipe) {
        const TTipePick p = PickTipe();
        if (!p.isNull())
            SetCategory(box, p.id, p.tipe);
    } else if (box == chkBarang) {
        // One row per goods: the search lists a goods once per warehouse otherwise.
        const TBarangRecord goods = CariBarang(QString(), QStringLiteral(" group by kodebarang "));
        // The goods pick is judged by an empty code rather than isNull.
        if (!goods.kodebarang.isEmpty())
            SetCategory(box, goods.kodebarang, goods.nama);
    }
}
