#include "CariBarang.h"

#include "GoodsSearch.h"
#include "KvComponents.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTableView>

namespace {

const QList<TKvColumn> GoodsColumns = {
    {QStringLiteral("kode"), QStringLiteral("Kode Barang")},
    {QStringLiteral("nama"), QStringLiteral("Nama"), 260},
    {QStringLiteral("asalgudang"), QStringLiteral("Gudang")},
    {QStringLiteral("hargajual"), QStringLiteral("Harga Jual")},
    {QStringLiteral("totalstok"), QStringLiteral("Stok")},
    {QStringLiteral("satuan"), QStringLiteral("Satuan")},
    {QStringLiteral("merk"), QStringLiteral("Merk")},
    {QStringLiteral("tipe"), QStringLiteral("Tipe")},
    {QStringLiteral("kategori"), QStringLiteral("Kategori")},
};

} // namespace

TfrmCariBarang::TfrmCariBarang(const QString& suffix, QWidget* parent)
    : TfrmCariBarang("frmCariBarang", CariBarangSQL(suffix), GoodsColumns, parent) {}

TfrmCariBarang::TfrmCariBarang(const char* objectName, const QString& sql, const QList<TKvColumn>& columns,
                               QWidget* parent)
    : TfrmData(parent) {
    setObjectName(QString::fromLatin1(objectName));
    SetTitle(QStringLiteral("Cari Barang"), MenuActionIcon(QStringLiteral("_Barang")));
    qryDaftar->setReadOnly(true);
    SetBaseSQL(sql);
    SetColumns(columns);
    setUpSearch();
}

void TfrmCariBarang::setUpSearch() {
    // Only picked from: the list commands would act on nothing (and Shift+Delete would still ask
    // its question), so they and their buttons go.
    for (QAction* a : {_Insert, _Edit, _Delete, _Cetak, _Layout})
        a->setVisible(false);
    resize(900, 480);
}

void TfrmCariBarang::StartSearch(const QString& keyword) {
    SetFormOwner(this, nullptr);
    SetPickMode(true);
    edtKeyword->setText(keyword);
    qryDaftar->setKeywordFilter(keyword, false);
    OpenList();
    edtKeyword->setFocus();
}

QVariantMap TfrmCariBarang::ExecSearch(TfrmCariBarang* form, const QString& keyword,
                                       const QStringList& fields) {
    QPointer<TfrmCariBarang> guard(form);
    // Freed however the search ends, also when its list cannot be read.
    auto freeForm = qScopeGuard([&guard] { delete guard.data(); });
    form->StartSearch(keyword);
    CentreOnMainForm(form);
    const int answer = form->exec();
    if (!guard || answer != QDialog::Accepted)
        return {};
    return guard->CurrentValues(fields);
}

bool TfrmCariBarang::eventFilter(QObject* watched, QEvent* event) {
    // "(" is the way from the search box to the rows; it is not part of any keyword.
    if (watched == edtKeyword && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->text() == QLatin1String("(")) {
        dbgDaftar->setFocus(Qt::TabFocusReason);
        return true;
    }
    return TfrmData::eventFilter(watched, event);
}

void TfrmCariBarang::showEvent(QShowEvent* event) {
    pnlButton->hide();
    TfrmData::showEvent(event);
}

void TfrmCariBarang::AfterOpen() {
    // Quantities keep their fractions (2.5 kg), so that what is picked is what was seen.
    for (const char* field : {"totalstok", "qty"})
        if (qryDaftar->fieldIndex(QString::fromLatin1(field)) >= 0)
            qryDaftar->setDisplayFormat(QString::fromLatin1(field), QStringLiteral(",0.##"));
}

TBarangRecord CariBarang(const QString& keyword, const QString& suffix) {
    return BarangRecordFromRow(
        TfrmCariBarang::ExecSearch(new TfrmCariBarang(suffix), keyword, BarangRecordFields()));
}
