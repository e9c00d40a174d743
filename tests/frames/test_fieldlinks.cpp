// Edits bound to the fields of a list: what they show, what they write back, when they may
// be changed. Numbers are typed the Indonesian way.
#include "KvDBModule.h"
#include "KvExceptions.h"
#include "KvFieldLinks.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FieldLinksTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Indonesian, QLocale::Indonesia));
        db()->Execute(QStringLiteral("drop table if exists contoh"));
        db()->Execute(QStringLiteral(
            "create table contoh (id int auto_increment primary key, nama varchar(30), harga decimal(19,4), "
            "aktif tinyint(1), tanggal date, idgudang int, catatan text) engine=InnoDB"));
        db()->Execute(
            QStringLiteral("insert into contoh values (1, 'Gula', 1234567.89, 1, null, 2, 'manis')"));
        ds = std::make_unique<TKvDataset>(db());
        ds->setSQL(QStringLiteral("select * from contoh"));
        ds->open();
        links = std::make_unique<TKvFieldLinks>(ds.get());
        gudang.addItem(QStringLiteral("Utama"), 1);
        gudang.addItem(QStringLiteral("Cabang"), 2);
        links->bind(&nama, QStringLiteral("nama"));
        links->bind(&harga, QStringLiteral("harga"));
        links->bind(&aktif, QStringLiteral("aktif"));
        links->bind(&tanggal, QStringLiteral("tanggal"));
        links->bind(&gudang, QStringLiteral("idgudang"));
        links->bind(&catatan, QStringLiteral("catatan"));
    }
    void TearDown() override {
        links.reset();
        ds.reset();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    QVariant stored(const char* column) {
        return db()->OpenScalar(
            QStringLiteral("select %1 from contoh where id = 1").arg(QLatin1String(column)), ftString);
    }

    std::unique_ptr<TKvDataset> ds;
    std::unique_ptr<TKvFieldLinks> links;
    QLineEdit nama, harga;
    QCheckBox aktif;
    QDateEdit tanggal;
    QComboBox gudang;
    QPlainTextEdit catatan;
};

TEST_F(FieldLinksTest, BrowsingShowsTheRowReadOnly) {
    EXPECT_EQ(nama.text(), QStringLiteral("Gula"));
    EXPECT_EQ(harga.text(), QStringLiteral("1.234.568"));
    EXPECT_TRUE(aktif.isChecked());
    EXPECT_EQ(tanggal.text().trimmed(), QString()) << "a null date shows empty";
    EXPECT_EQ(gudang.currentText(), QStringLiteral("Cabang"));
    EXPECT_EQ(catatan.toPlainText(), QStringLiteral("manis"));
    EXPECT_TRUE(nama.isReadOnly());
    EXPECT_TRUE(harga.isReadOnly());
    EXPECT_TRUE(catatan.isReadOnly());
}

TEST_F(FieldLinksTest, EditingWritesWhatTheUserChanged) {
    ds->edit();
    EXPECT_FALSE(nama.isReadOnly());
    EXPECT_EQ(nama.palette().color(QPalette::Base), TKvFieldLinks::editColor());
    EXPECT_EQ(harga.text(), QStringLiteral("1234567,89")) << "amounts are edited with their decimals";
    EXPECT_EQ(tanggal.date(), QDate::currentDate()) << "a null date offers today";

    nama.selectAll();
    QTest::keyClicks(&nama, QStringLiteral("Gula Pasir"));
    harga.selectAll();
    QTest::keyClicks(&harga, QStringLiteral("2.500,75"));
    aktif.setChecked(false);
    gudang.setCurrentIndex(0);
    catatan.setPlainText(QStringLiteral("kiloan"));
    links->updateRecord();
    ds->post();

    EXPECT_EQ(stored("nama").toString(), QStringLiteral("Gula Pasir"));
    EXPECT_EQ(stored("harga").toString(), QStringLiteral("2500.75"));
    EXPECT_EQ(stored("aktif").toInt(), 0);
    EXPECT_EQ(stored("tanggal").toString(), QDate::currentDate().toString(Qt::ISODate));
    EXPECT_EQ(stored("idgudang").toInt(), 1);
    EXPECT_EQ(stored("catatan").toString(), QStringLiteral("kiloan"));
    EXPECT_TRUE(nama.isReadOnly());
    EXPECT_EQ(harga.text(), QStringLiteral("2.501"));
}

TEST_F(FieldLinksTest, ANumberThatIsNoNumberStopsThePost) {
    ds->edit();
    harga.selectAll();
    QTest::keyClicks(&harga, QStringLiteral("12a"));
    EXPECT_THROW(links->updateRecord(), EConvertError);
    EXPECT_EQ(ds->state(), TKvDataset::dsEdit);
    ds->cancel();
    EXPECT_EQ(harga.text(), QStringLiteral("1.234.568"));
}

} // namespace
