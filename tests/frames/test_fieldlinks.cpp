// Edits bound to the fields of a list: what they show, what they write back, when they may
// be changed. Numbers are typed the Indonesian way.
#include "KvDBModule.h"
#include "KvDatasetModel.h"
#include "KvExceptions.h"
#include "KvFieldLinks.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "KvNumberText.h"
#include "PrintQt.h"
#include "TestServer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FieldLinksTest : public ShopDbTest {
protected:
    void SetUp() override {
        ShopDbTest::SetUp();
        // Each test starts from the same single row, however earlier tests changed the table, so
        // the table is dropped and then built again.
        ApplyNumberLocale(false);
        db()->Execute(QStringLiteral("drop table if exists contoh"));
        db()->Execute(QStringLiteral(
            "create table contoh (id int auto_increment primary key, nama varchar(30), harga decimal(19,4), "
            "aktif tinyint(1), tanggal date, idgudang int, catatan text) engine=InnoDB"));
        // The row has decimals in harga, which browse rounds away and edit shows in full, and a
        // null tanggal, which lets the tests see how an empty date is shown and written.
        db()->Execute(
            QStringLiteral("insert into contoh values (1, 'Gula', 1234567.89, 1, null, 2, 'manis')"));
        ds = std::make_unique<TKvDataset>(db());
        ds->setSQL(QStringLiteral("select * from contoh"));
        ds->open();
        // The links are built over a dataset that is already open, so binding fills each widget
        // from the current row at once; BrowsingShowsTheRowReadOnly checks exactly this state.
        links = std::make_unique<TKvFieldLinks>(ds.get());
        // The items carry the warehouse id as their data, and the combo follows that data:
        // idgudang 2 selects "Cabang", and choosing index 0 stores 1.
        gudang.addItem(QStringLiteral("Utama"), 1);
        gudang.addItem(QStringLiteral("Cabang"), 2);
        links->bind(&nama, QStringLiteral("nama"));
        links->bind(&harga, QStringLiteral("harga"));
        links->bind(&aktif, QStringLiteral("aktif"));
        links->bind(&tanggal, QStringLiteral("tanggal"));
        links->bind(&gudang, QStringLiteral("idgudang"));
        links->bind(&catatan, QStringLiteral("catatan"));
    }
    // The links were built over ds.get(), so they are dropped before the dataset. The members
    // declared after links are destroyed first, so the widgets would also die while links still
    // referred to them if links were not reset here.
    void TearDown() override {
        links.reset();
        ds.reset();
    }

    // The value is read straight from the table as a string, apart from the dataset, so a test
    // sees what the post actually wrote, for example "2500.75" from decimal(19,4).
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

// Edit mode unlocks the widgets, paints them with the edit color and shows the amount with its
// decimals. updateRecord copies the widgets into the fields before post. The date is never
// touched, so the today it offered is what gets stored.
TEST_F(FieldLinksTest, EditingWritesWhatTheUserChanged) {
    ds->edit();
    EXPECT_FALSE(nama.isReadOnly());
    EXPECT_EQ(nama.palette().color(QPalette::Base), TKvFieldLinks::editColor());
    EXPECT_EQ(harga.text(), QStringLiteral("1234567,89")) << "amounts are edited with their decimals";
    EXPECT_EQ(tanggal.date(), QDate::currentDate()) << "a null date offers today";

    nama.selectAll();
    QTest::keyClicks(&nama, QStringLiteral("Gula Pasir"));
    harga.selectAll();
    // The amount is typed the Indonesian way, dots for thousands and a comma for decimals, so
    // "2.500,75" is stored as 2500.75.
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
    // After the post the dataset is back in browse, so the edits are read-only again and 2500.75
    // is rounded to "2.501".
    EXPECT_EQ(harga.text(), QStringLiteral("2.501"));
}

// "2.5" on an Indonesian workstation is no 25: the post stops with the message, on that edit.
TEST_F(FieldLinksTest, ANumberThatIsNoNumberStopsThePost) {
    // The edit must be shown and active, or hasFocus below could never be true.
    harga.show();
    harga.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&harga));
    // Each of these strings is rejected. The message quotes the typed text, focus goes back to the
    // number edit, and the dataset stays in edit until the test cancels it.
    for (const char* typed : {"12a", "2.5", "1.25.0", "0.250"}) {
        ds->edit();
        harga.selectAll();
        QTest::keyClicks(&harga, QString::fromLatin1(typed));
        try {
            links->updateRecord();
            ADD_FAILURE() << typed << " was taken";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("'%1' bukan bilangan yang sah (contoh: 1.250,75)").arg(typed));
        }
        EXPECT_TRUE(harga.hasFocus()) << typed;
        EXPECT_EQ(ds->state(), TKvDataset::dsEdit);
        // Cancelling puts the browse display back, and the loop's last check shows the stored
        // amount was never changed.
        ds->cancel();
        EXPECT_EQ(harga.text(), QStringLiteral("1.234.568"));
    }
    EXPECT_EQ(stored("harga").toString(), QStringLiteral("1234567.89"));
}

TEST_F(FieldLinksTest, KeypadDecimalKeyInANumberEdit) {
    ds->edit();
    harga.selectAll();
    QTest::keyClicks(&harga, QStringLiteral("2"));
    // In a number edit the keypad decimal key types the decimal comma, so 2, that key and 5 give
    // "2,5", which is stored as 2.5.
    QTest::keyClick(&harga, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(&harga, QStringLiteral("5"));
    EXPECT_EQ(harga.text(), QStringLiteral("2,5"));
    // In a text field the key is what it is.
    nama.selectAll();
    QTest::keyClicks(&nama, QStringLiteral("No"));
    QTest::keyClick(&nama, Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(nama.text(), QStringLiteral("No."));
    links->updateRecord();
    ds->post();
    EXPECT_EQ(stored("harga").toString(), QStringLiteral("2.5"));
    EXPECT_EQ(stored("nama").toString(), QStringLiteral("No."));
}

// A grid whose price cells the user edits in place.
class PriceModel : public TKvDatasetModel {
public:
    using TKvDatasetModel::TKvDatasetModel;
    // Only the harga column gets the editable flag; every other cell keeps the flags of the base
    // model.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = TKvDatasetModel::flags(index);
        if (index.isValid() && index.column() == dataset()->fieldIndex(QStringLiteral("harga")))
            f |= Qt::ItemIsEditable;
        return f;
    }
};

TEST_F(FieldLinksTest, AGridCellTakesTheIndonesianNumber) {
    TMessageRecorder messages;
    PriceModel model(ds.get());
    QTableView grid;
    grid.setModel(&model);
    // The number delegate opens its editor, a QLineEdit named edtAngka, for whichever cell the
    // view edits.
    grid.setItemDelegate(new TKvNumberDelegate(&grid));
    grid.show();
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    const QModelIndex cell = model.index(0, ds->fieldIndex(QStringLiteral("harga")));
    // The open editor (a closed one lingers until it is deleted).
    const auto openEditor = [&]() -> QLineEdit* {
        for (QLineEdit* e : grid.findChildren<QLineEdit*>(QStringLiteral("edtAngka")))
            if (e->isVisible())
                return e;
        return nullptr;
    };
    const auto editCell = [&](const QString& typed) -> QLineEdit* {
        grid.setCurrentIndex(cell);
        grid.edit(cell);
        QLineEdit* editor = openEditor();
        if (!editor)
            return nullptr;
        editor->selectAll();
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the view commits the editor's data queued
        return editor;
    };

    // The editor offers the stored amount with its decimals.
    grid.edit(cell);
    QLineEdit* editor = openEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->text(), QStringLiteral("1234567,89"));
    QTest::keyClick(editor, Qt::Key_Escape);

    ASSERT_TRUE(editCell(QStringLiteral("2,5")));
    // The row already carries the typed 2.5, and the grid shows it rounded to "3" before the post
    // writes it.
    EXPECT_EQ(model.data(cell).toString(), QStringLiteral("3")) << "the row shows what was typed";
    ds->post();
    EXPECT_EQ(stored("harga").toString(), QStringLiteral("2.5"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();

    // A misplaced separator keeps the editor open with the message; nothing reaches the row.
    editor = editCell(QStringLiteral("2.5"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(messages.texts(),
              QStringList{QStringLiteral("'2.5' bukan bilangan yang sah (contoh: 1.250,75)")});
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("2.5"));
    EXPECT_EQ(ds->state(), TKvDataset::dsBrowse);

    // Text handed to the model directly goes through the same reader.
    messages.clear();
    QTest::keyClick(editor, Qt::Key_Escape);
    // setData reads text the same way: "1.25.0" fails with one message, while "1.250" is taken as
    // 1250 and puts the row in edit, so post stores it.
    EXPECT_FALSE(model.setData(cell, QStringLiteral("1.25.0")));
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(model.setData(cell, QStringLiteral("1.250")));
    ds->post();
    EXPECT_EQ(stored("harga").toString(), QStringLiteral("1250"));
}

} // namespace
