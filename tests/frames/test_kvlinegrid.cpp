// The line grid on its own, over lines kept in memory: the Enter walk as a screen declares it,
// typed values handed over at once (and refused text kept), pick buttons and F4, unit
// drop-downs, the footer sum and Delete.
#include "Decimal.h"
#include "KvFunctions.h"
#include "KvLineGrid.h"
#include "KvMessages.h"
#include "KvNumberText.h"
#include "TransaksiForm.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

struct TLine {
    QString kode;
    Decimal qty;
    QString satuan;
    Decimal harga;
};

// A purchase-like grid: Kode (typed, with a pick button, also on the blank row), Nama
// (read-only), Qty, Satuan (drop-down), Harga and a Subtotal with its sum in the footer.
class LineGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        lines = {{QStringLiteral("TEH"), Decimal(2), QStringLiteral("Pcs"), Decimal(1500)},
                 {QStringLiteral("KOPI"), Decimal(1), QStringLiteral("Box"), Decimal(12000)}};
        using K = TKvLineColumn::Kind;
        grid.setColumns({
            {QStringLiteral("kode"), QStringLiteral("Kode"), 90, K::Pick, true, true},
            {QStringLiteral("nama"), QStringLiteral("Nama Barang"), 150},
            {QStringLiteral("qty"), QStringLiteral("Qty"), 60, K::Number, true},
            {QStringLiteral("satuan"), QStringLiteral("Satuan"), 70, K::Unit, true},
            {QStringLiteral("harga"), QStringLiteral("Harga"), 90, K::Number, true},
            {QStringLiteral("subtotal"), QStringLiteral("Subtotal"), 100, K::Number, false, false, QString(),
             true},
        });
        grid.setRowSource([this] { return int(lines.size()); },
                          [this](int row, const QString& field) -> QVariant {
                              const TLine& l = lines[row];
                              if (field == QLatin1String("kode"))
                                  return l.kode;
                              if (field == QLatin1String("nama"))
                                  return QStringLiteral("Barang ") + l.kode;
                              if (field == QLatin1String("qty"))
                                  return QVariant::fromValue(l.qty);
                              if (field == QLatin1String("satuan"))
                                  return l.satuan;
                              if (field == QLatin1String("harga"))
                                  return QVariant::fromValue(l.harga);
                              if (field == QLatin1String("subtotal"))
                                  return QVariant::fromValue(l.qty * l.harga);
                              return {};
                          });
        grid.setBlankRow(true);
        grid.onEdit = [this](int row, const QString& field, const QVariant& value) {
            edits.append(QStringLiteral("%1:%2=%3").arg(row).arg(field, shown(value)));
            if (row == lines.size())
                lines.append(TLine{});
            TLine& l = lines[row];
            if (field == QLatin1String("kode"))
                l.kode = value.toString();
            else if (field == QLatin1String("qty"))
                l.qty = value.value<Decimal>();
            else if (field == QLatin1String("harga"))
                l.harga = value.value<Decimal>();
            else if (field == QLatin1String("satuan"))
                l.satuan = value.toInt() == 2 ? QStringLiteral("Box") : QStringLiteral("Pcs");
            grid.reload();
        };
        grid.onPick = [this](int row, const QString& field) {
            picks.append(QStringLiteral("%1:%2").arg(row).arg(field));
        };
        grid.unitChoices = [](int, const QString&) {
            return QList<TKvUnitChoice>{{1, QStringLiteral("Pcs")}, {2, QStringLiteral("Box")}};
        };
        grid.onDelete = [this](int row) {
            lines.removeAt(row);
            grid.reload();
        };
        grid.resize(700, 300);
        grid.show();
        QApplication::setActiveWindow(&grid);
        grid.setFocus();
    }

    static QString shown(const QVariant& v) {
        if (v.metaType() == QMetaType::fromType<Decimal>())
            return v.value<Decimal>().toString();
        return v.isNull() ? QStringLiteral("null") : v.toString();
    }

    void at(int row, const QString& field) {
        grid.setCurrentIndex(grid.model()->index(row, grid.columnOf(field)));
    }
    QString where() const {
        const QModelIndex i = grid.currentIndex();
        return QStringLiteral("%1:%2").arg(i.row()).arg(grid.lineColumn(i.column()).field);
    }
    QWidget* editor() const {
        return QApplication::focusWidget() != &grid ? QApplication::focusWidget() : nullptr;
    }
    // Starts editing the current cell by typing, as a user does.
    void type(const QString& text) {
        QTest::keyClicks(&grid, text.left(1));
        ASSERT_TRUE(editor());
        QTest::keyClicks(editor(), text.mid(1));
    }

    QList<TLine> lines;
    TKvLineGrid grid;
    QStringList edits, picks;
    TMessageRecorder messages;
};

TEST_F(LineGridTest, ModelIsSound) {
    QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    at(2, QStringLiteral("kode"));
    type(QStringLiteral("GULA"));
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(grid.lineCount(), 3);
}

TEST_F(LineGridTest, EnterWalksTheStopsTheScreenDeclared) {
    int lookups = 0;
    grid.setEnterWalk({
        // An empty code opens the goods search instead of moving on.
        {QStringLiteral("kode"), TKvEnterGo::NextStop,
         [&](int row) {
             if (!grid.value(row, QStringLiteral("kode")).toString().isEmpty())
                 return false;
             ++lookups;
             return true;
         }},
        {QStringLiteral("qty")},
        {QStringLiteral("satuan")},
        {QStringLiteral("harga"), TKvEnterGo::NextRowFirstStop},
    });
    struct Step {
        int row;
        const char* from;
        const char* to;
    };
    const Step steps[] = {
        {0, "kode", "0:qty"},      {0, "qty", "0:satuan"}, {0, "satuan", "0:harga"},
        {0, "harga", "1:kode"},    {0, "nama", "0:qty"}, // not a stop: the next one right of it
        {0, "subtotal", "0:kode"},                       // right of every stop: back to the row's first
        {2, "harga", "2:kode"},                          // past the last row the cursor stays on it
        {2, "kode", "2:kode"},                           // the blank row's empty code: the search, no move
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.from) + " on row " + std::to_string(s.row));
        at(s.row, QString::fromLatin1(s.from));
        QTest::keyClick(&grid, Qt::Key_Return);
        EXPECT_EQ(where(), QString::fromLatin1(s.to));
    }
    EXPECT_EQ(lookups, 1);

    // Enter in an open editor hands the value over and then walks on.
    at(0, QStringLiteral("qty"));
    type(QStringLiteral("3"));
    QTest::keyClick(editor(), Qt::Key_Return);
    EXPECT_EQ(edits, QStringList{QStringLiteral("0:qty=3")});
    EXPECT_EQ(where(), QStringLiteral("0:satuan"));
}

TEST_F(LineGridTest, TypedValuesAreHandedOverAtOnceAndRefusedTextStays) {
    struct Case {
        const char* field;
        const char* typed;
        QString edit;    // what the screen got; empty: nothing
        QString refusal; // the message; empty: none
    };
    const Case cases[] = {
        {"qty", "2,5", QStringLiteral("0:qty=2.5"), QString()},
        {"harga", "1.250,75", QStringLiteral("0:harga=1250.75"), QString()},
        {"harga", "2.5", QString(), InvalidNumberMessage(QStringLiteral("2.5"))}, // not 25
        {"qty", "1.25.0", QString(), InvalidNumberMessage(QStringLiteral("1.25.0"))},
        {"qty", "", QStringLiteral("0:qty=null"), QString()}, // an emptied cell
        {"kode", "teh-02", QStringLiteral("0:kode=teh-02"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.typed + "'");
        edits.clear();
        messages.clear();
        at(0, QString::fromLatin1(c.field));
        QTest::keyClick(&grid, Qt::Key_F2);
        ASSERT_TRUE(grid.isEditing());
        auto* edit = qobject_cast<QLineEdit*>(editor());
        ASSERT_TRUE(edit);
        edit->setText(QString::fromUtf8(c.typed));
        // A save commits the open cell first; no key, no leaving the cell.
        const bool committed = grid.commitOpenEditor();
        EXPECT_EQ(committed, c.refusal.isEmpty());
        EXPECT_EQ(edits, c.edit.isEmpty() ? QStringList() : QStringList{c.edit});
        EXPECT_EQ(messages.texts(), c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal});
        if (!committed) {
            // Nothing lost: the editor is still open with the text.
            EXPECT_TRUE(grid.isEditing());
            EXPECT_EQ(edit->text(), QString::fromUtf8(c.typed));
            QTest::keyClick(edit, Qt::Key_Escape);
            EXPECT_FALSE(grid.isEditing());
        }
    }
    EXPECT_EQ(lines[0].qty, Decimal());
    EXPECT_EQ(lines[0].harga, Decimal::fromString(QStringView(u"1250.75")));

    // Read-only columns and a read-only grid open no editor.
    at(0, QStringLiteral("nama"));
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_FALSE(grid.isEditing());
    grid.setReadOnly(true);
    at(0, QStringLiteral("qty"));
    QTest::keyClick(&grid, Qt::Key_F2);
    EXPECT_FALSE(grid.isEditing());
}

TEST_F(LineGridTest, AUnitIsChosenFromTheRowsDropDown) {
    at(0, QStringLiteral("satuan"));
    QTest::keyClick(&grid, Qt::Key_F2);
    auto* combo = qobject_cast<QComboBox*>(editor());
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Pcs"));
    combo->setCurrentIndex(1);
    Q_EMIT combo->activated(1);
    EXPECT_EQ(edits, QStringList{QStringLiteral("0:satuan=2")});
    EXPECT_FALSE(grid.isEditing());
    EXPECT_EQ(grid.model()->index(0, grid.columnOf(QStringLiteral("satuan"))).data().toString(),
              QStringLiteral("Box"));
}

TEST_F(LineGridTest, F4PicksAndDeleteAsksTheScreen) {
    // F4 on the pick column, or anywhere on the row, opens the row's picker; so does a click on
    // the button drawn in the cell.
    at(1, QStringLiteral("kode"));
    QTest::keyClick(&grid, Qt::Key_F4);
    at(2, QStringLiteral("qty"));
    QTest::keyClick(&grid, Qt::Key_F4);
    const QRect cell = grid.visualRect(grid.model()->index(0, grid.columnOf(QStringLiteral("kode"))));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(cell.right() - 4, cell.center().y()));
    QCoreApplication::processEvents();
    EXPECT_EQ(picks,
              (QStringList{QStringLiteral("1:kode"), QStringLiteral("2:kode"), QStringLiteral("0:kode")}));

    // Delete removes through the screen; never on the blank row, nor while a cell is edited.
    at(2, QStringLiteral("kode"));
    QTest::keyClick(&grid, Qt::Key_Delete);
    EXPECT_EQ(lines.size(), 2);
    at(0, QStringLiteral("qty"));
    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClick(editor(), Qt::Key_Delete);
    EXPECT_EQ(lines.size(), 2);
    QTest::keyClick(editor(), Qt::Key_Escape);
    at(0, QStringLiteral("harga"));
    QTest::keyClick(&grid, Qt::Key_Delete);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].kode, QStringLiteral("KOPI"));
    EXPECT_EQ(where(), QStringLiteral("0:harga"));
    EXPECT_TRUE(grid.isModified());

    grid.setReadOnly(true);
    QTest::keyClick(&grid, Qt::Key_Delete);
    QTest::keyClick(&grid, Qt::Key_F4);
    EXPECT_EQ(lines.size(), 1);
    EXPECT_EQ(picks.size(), 3);
}

TEST_F(LineGridTest, FooterSumsFollowTheLines) {
    const int subtotal = grid.columnOf(QStringLiteral("subtotal"));
    ASSERT_TRUE(grid.hasFooter());
    EXPECT_EQ(grid.footerText(subtotal), FormatFloat(QStringLiteral(",0.00"), Decimal(15000)));
    EXPECT_EQ(grid.footerText(grid.columnOf(QStringLiteral("qty"))), QString());

    // A new line typed into the blank row, then its quantity and price.
    at(2, QStringLiteral("kode"));
    type(QStringLiteral("GULA"));
    QTest::keyClick(editor(), Qt::Key_Return);
    ASSERT_EQ(grid.lineCount(), 3);
    EXPECT_EQ(grid.model()->rowCount(), 4); // and a new blank row under it
    for (const auto& [field, text] : {std::pair{"qty", "4"}, std::pair{"harga", "250,5"}}) {
        at(2, QString::fromLatin1(field));
        type(QString::fromLatin1(text));
        QTest::keyClick(editor(), Qt::Key_Return);
    }
    EXPECT_EQ(grid.columnSum(QStringLiteral("subtotal")), Decimal(16002));
    EXPECT_EQ(grid.footerText(subtotal), QStringLiteral("16.002,00"));
}

// An entry screen whose lines were changed through its grid asks before Esc drops them, even
// when the screen has no Batal step of its own; an untouched one closes without a question.
TEST(LineGridEntryScreen, EscAsksOnlyOnceLinesWereChanged) {
    struct Case {
        const char* name;
        bool changeLine;
        QList<bool> answers;
        QStringList asked;
        bool closes;
    };
    const QString question = QStringLiteral("Anda yakin ingin membatalkan transaksi?");
    const Case cases[] = {
        {"untouched", false, {}, {}, true},
        {"changed, No", true, {false}, {question}, false},
        {"changed, Yes", true, {true}, {question}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmTransaksi screen;
        auto* grid = new TKvLineGrid(screen.pnlTrans);
        (new QVBoxLayout(screen.pnlTrans))->addWidget(grid);
        Decimal qty(1);
        grid->setColumns(
            {{QStringLiteral("qty"), QStringLiteral("Qty"), 60, TKvLineColumn::Kind::Number, true}});
        grid->setRowSource([] { return 1; },
                           [&qty](int, const QString&) { return QVariant::fromValue(qty); });
        grid->onEdit = [&](int, const QString&, const QVariant& v) {
            qty = v.value<Decimal>();
            grid->reload();
        };
        screen.show();
        if (c.changeLine) {
            // The screen's own code opens the cell (no key or click in the entry area).
            grid->edit(grid->model()->index(0, 0));
            auto* cell = grid->findChild<QLineEdit*>(QStringLiteral("edtCell"));
            ASSERT_TRUE(cell);
            cell->setText(QStringLiteral("5"));
            ASSERT_TRUE(grid->commitOpenEditor());
        }
        TMessageRecorder messages;
        for (bool yes : c.answers)
            messages.setNextAnswer(yes);
        screen.btnBatal->click();
        EXPECT_EQ(messages.texts(), c.asked);
        EXPECT_EQ(!screen.isVisible(), c.closes);
    }
}

} // namespace
