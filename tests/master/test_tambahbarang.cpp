// The goods editor's price grid as a user leaves it: a price still in its cell when Ctrl+S is
// pressed is saved with the goods (it used to be dropped while the editor said "Data telah
// disimpan."), and a price the number reader refuses stops the save and stays in its cell.
#include "GoodsDocument.h"
#include "GoodsFixture.h"
#include "KvLineGrid.h"
#include "KvMessages.h"
#include "KvNumberText.h"
#include "ListScreenDriver.h"
#include "TambahBarang.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

class TambahBarangTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        FillGoodsMasters(db());
        CurrentUser().iduser = 3;
        CurrentUser().hak[15] = HakSemua;
        // "TEH": tier 1 at 1000 a piece.
        TGoodsDocument teh(db());
        teh.New();
        teh.SetValue(QStringLiteral("Kode"), QStringLiteral("TEH"));
        teh.SetValue(QStringLiteral("nama"), QStringLiteral("Teh Melati"));
        teh.SetValue(QStringLiteral("grup"), QStringLiteral("Barang"));
        teh.SetKategori(1, QStringLiteral("Makanan"));
        teh.SetMerk(1, QStringLiteral("Indofood"));
        teh.SetTipe(1, QStringLiteral("Reguler"));
        teh.SetSatuan(1, QStringLiteral("Pcs"));
        teh.EnsureTiers();
        teh.SetTierUnit(1, 1, QStringLiteral("Pcs"));
        teh.SetTierPrice(1, QVariant::fromValue(Decimal(1000)));
        m_key = teh.Save(1);
    }
    void TearDown() override { ClearUser(); }

    static QString tiers() {
        return db()
            ->OpenScalar(QStringLiteral("select group_concat(concat(idharga, ':', hargajual, ':', idsatuan)"
                                        " order by idharga) from barang_harga"),
                         ftString)
            .toString();
    }

    QString m_key;
};

TEST_F(TambahBarangTest, CtrlSWithAPriceStillInItsCellSavesThatPrice) {
    struct Case {
        const char* typed;
        QStringList messages;
        QString stored; // the goods' tiers after Ctrl+S
    };
    const Case cases[] = {
        // Refused: nothing saved, the text waits in its cell.
        {"27.50", {InvalidNumberMessage(QStringLiteral("27.50"))}, QStringLiteral("1:1000.0000:1")},
        {"27.500", {QStringLiteral("Data telah disimpan.")}, QStringLiteral("1:27500.0000:1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        TfrmTambahBarang e;
        e.PrepareDocument(m_key);
        e.show();
        QApplication::setActiveWindow(&e);
        e.pgcBarang->setCurrentWidget(e.tsHarga);
        e.dbgHarga->setFocus();
        e.dbgHarga->setCurrentIndex(
            e.dbgHarga->model()->index(0, e.dbgHarga->columnOf(QStringLiteral("hargajual"))));
        TMessageRecorder messages;
        QTest::keyClicks(e.dbgHarga, QString::fromLatin1(c.typed).left(1));
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(cell && e.dbgHarga->isEditing());
        QTest::keyClicks(cell, QString::fromLatin1(c.typed).mid(1));

        QTest::keyClick(cell, Qt::Key_S, Qt::ControlModifier);

        EXPECT_EQ(messages.texts(), c.messages);
        EXPECT_EQ(tiers(), c.stored);
        const bool saved = c.messages.first() == QLatin1String("Data telah disimpan.");
        EXPECT_EQ(e.isVisible(), !saved);
        if (!saved) {
            EXPECT_TRUE(e.dbgHarga->isEditing());
            EXPECT_EQ(cell->text(), QString::fromLatin1(c.typed));
        }
    }
}

// What the editor refuses where it is typed: letters in the cost price, a cost price the number
// reader cannot read (also when the user only moves to another tab), a price below 0 and a
// further unit worth 0. The goods keeps what it had.
TEST_F(TambahBarangTest, NumbersOutsideTheirLimitsAreRefusedWhereTheyAreTyped) {
    TfrmTambahBarang e;
    e.PrepareDocument(m_key);
    e.show();
    QApplication::setActiveWindow(&e);
    e.chkMultiSatuan->click();
    e.document()->AddUnit(2, QStringLiteral("Box"));
    e.pgcBarang->setCurrentWidget(e.tsHarga);
    TMessageRecorder messages;

    e.edtHargaPokok->setFocus();
    e.edtHargaPokok->selectAll();
    QTest::keyClicks(e.edtHargaPokok, QStringLiteral("1x2-5a"));
    EXPECT_EQ(e.edtHargaPokok->text(), QStringLiteral("125"));
    e.edtHargaPokok->selectAll();
    QTest::keyClicks(e.edtHargaPokok, QStringLiteral("1.2.3"));
    e.pgcBarang->setCurrentWidget(e.tsUmum);
    EXPECT_EQ(messages.texts(), QStringList{InvalidNumberMessage(QStringLiteral("1.2.3"))});
    EXPECT_EQ(e.pgcBarang->currentWidget(), e.tsHarga);
    EXPECT_EQ(QApplication::focusWidget(), e.edtHargaPokok);
    e.edtHargaPokok->selectAll();
    QTest::keyClicks(e.edtHargaPokok, QStringLiteral("800"));

    struct Cell {
        QWidget* page;
        TKvLineGrid* grid;
        const char* field;
        const char* typed;
        QString refusal;
    };
    const Cell cells[] = {
        {e.tsHarga, e.dbgHarga, "hargajual", "-5", TGoodsDocument::NegativePriceMessage()},
        {e.tsSatuan, e.dbgSatuan, "jumlahasli", "0", TGoodsDocument::UnitQuantityMessage()},
    };
    for (const Cell& c : cells) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        e.pgcBarang->setCurrentWidget(c.page);
        c.grid->setFocus();
        c.grid->setCurrentIndex(c.grid->model()->index(0, c.grid->columnOf(QString::fromLatin1(c.field))));
        QTest::keyClicks(c.grid, QString::fromLatin1(c.typed).left(1));
        auto* cell = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_TRUE(cell && c.grid->isEditing());
        QTest::keyClicks(cell, QString::fromLatin1(c.typed).mid(1));
        QTest::keyClick(cell, Qt::Key_Return);
        EXPECT_EQ(messages.texts(), QStringList{c.refusal});
        EXPECT_TRUE(c.grid->isEditing());
        cell->selectAll();
        QTest::keyClicks(cell, QStringLiteral("12"));
        QTest::keyClick(cell, Qt::Key_Return);
    }
    messages.clear();
    QTest::keyClick(&e, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Data telah disimpan.")});
    EXPECT_EQ(tiers(), QStringLiteral("1:12.0000:1"));
    EXPECT_EQ(db()->OpenScalar(QStringLiteral("select concat(hargapokok, '/', (select jumlahasli from "
                                              "barang_satuan)) from barang"),
                               ftString)
                  .toString(),
              QStringLiteral("800/12.0000"));
}

} // namespace
