// The cascaded discount dialog in its line and document forms, driven from the keyboard.
#include "DiskonABC.h"
#include "KvFunctions.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "KvNumberText.h"
#include "ListScreenDriver.h"
#include "PrintQt.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

void PrintTo(const Decimal& d, std::ostream* os) {
    *os << d.toString().toStdString();
}

namespace {

QWidget* focused() {
    return QApplication::focusWidget();
}

// Types into the focused percentage. Reaching it selects its text (once the events of the
// focus change are handled, as before any real keystroke), so the typing replaces it.
void typeHere(const QString& text, bool enter = true) {
    QCoreApplication::processEvents();
    QTest::keyClicks(focused(), text);
    if (enter)
        QTest::keyClick(focused(), Qt::Key_Return);
}

void expectShown(TfrmDiskonABC* dlg, const TDiskonABC& abc, const Decimal& base) {
    const TCascade steps = CascadeDiscount(base, abc);
    EXPECT_EQ(dlg->edta->value(), abc.a);
    EXPECT_EQ(dlg->edtb->value(), abc.b);
    EXPECT_EQ(dlg->edtC->value(), abc.c);
    EXPECT_EQ(dlg->edtNominalA->value(), steps.A);
    EXPECT_EQ(dlg->edtNominalB->value(), steps.B);
    EXPECT_EQ(dlg->edtNominalC->value(), steps.C);
    EXPECT_EQ(dlg->edtJumlah->value(), steps.amount);
}

TEST(DiskonABC, KeyboardAloneEntersTheStepsAndSaves) {
    TMessageRecorder messages;
    whenModalShows<TfrmDiskonABC>([](TfrmDiskonABC* dlg) {
        EXPECT_EQ(dlg->lbl8->text(), QStringLiteral("Harga Jual Pokok"));
        EXPECT_EQ(dlg->lblHargaJualPokok->text(), FormatFloat(QStringLiteral(",0.00"), Decimal(100000)));
        EXPECT_EQ(focused(), dlg->edta);
        typeHere(QStringLiteral("10"));
        EXPECT_EQ(focused(), dlg->edtb);
        typeHere(QStringLiteral("5"));
        EXPECT_EQ(focused(), dlg->edtC);
        typeHere(QStringLiteral("2"));
        EXPECT_EQ(dlg->edtNominalA->value(), Decimal(90000));
        EXPECT_EQ(dlg->edtNominalB->value(), Decimal(85500));
        EXPECT_EQ(dlg->edtNominalC->value(), Decimal(83790));
        EXPECT_EQ(dlg->edtJumlah->value(), Decimal(16210));
        // past the computed figures straight to Simpan, which Enter presses
        EXPECT_EQ(focused(), dlg->btnSimpan);
        QTest::keyClick(focused(), Qt::Key_Return);
    });
    const THasilDiskonABC result = TfrmDiskonABC::ShowForLine(100000, QString(), QStringLiteral("jual"), 0);
    EXPECT_EQ(result.diskabc, QStringLiteral("10+5+2"));
    EXPECT_EQ(result.jumlah, Decimal(16210));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

TEST(DiskonABC, OpensWithWhatTheLineOrDocumentHolds) {
    struct Case {
        const char* name;
        bool line;
        const char* kind;
        const char* notation;
        int jumlah; // line form only
        const char* label;
        TDiskonABC shown;
    };
    const Case cases[] = {
        {"sales line", true, "jual", "10+5+2", 16210, "Harga Jual Pokok", {10, 5, 2}},
        {"purchase line", true, "beli", "10+5+2", 16210, "Harga Beli", {10, 5, 2}},
        // no amount: nothing to show, whatever the notation says
        {"line without amount", true, "jual", "10+5+2", 0, "Harga Jual Pokok", {}},
        {"document", false, "", "2+5+10", 0, "Sub Total", {2, 5, 10}},
        {"document with 0", false, "", "0", 0, "Sub Total", {}},
        {"document without notation", false, "", "", 0, "Sub Total", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        whenModalShows<TfrmDiskonABC>([&c](TfrmDiskonABC* dlg) {
            EXPECT_EQ(dlg->lbl8->text(), QString::fromUtf8(c.label));
            expectShown(dlg, c.shown, 100000);
            dlg->btnSimpan->click();
        });
        const THasilDiskonABC result =
            c.line ? TfrmDiskonABC::ShowForLine(100000, QString::fromUtf8(c.notation),
                                                QString::fromUtf8(c.kind), c.jumlah)
                   : TfrmDiskonABC::ShowForDocument(100000, QString::fromUtf8(c.notation));
        // Simpan unchanged writes what was shown, in the order it was entered
        EXPECT_EQ(result.diskabc, c.shown.toString());
        EXPECT_EQ(result.jumlah, CascadeDiscount(100000, c.shown).amount);
    }
}

TEST(DiskonABC, CancelGivesBackExactlyWhatItWasOpenedWith) {
    struct Case {
        const char* name;
        const char* typed; // into a; entered with Enter only when it is acceptable
        std::function<void(TfrmDiskonABC*)> cancel;
    };
    const Case cases[] = {
        {"Batal", "20", [](TfrmDiskonABC* dlg) { dlg->btnBatal->click(); }},
        {"Esc", "20", [](TfrmDiskonABC*) { QTest::keyClick(focused(), Qt::Key_Escape); }},
        {"close button", "20", [](TfrmDiskonABC* dlg) { dlg->btnClose->click(); }},
        // a percentage being refused does not complain on the way out
        {"Esc over 150", "150", [](TfrmDiskonABC*) { QTest::keyClick(focused(), Qt::Key_Escape); }},
        {"Batal over 150", "150",
         [](TfrmDiskonABC* dlg) { QTest::mouseClick(dlg->btnBatal, Qt::LeftButton); }},
    };
    struct Opening {
        const char* name;
        bool line;
        const char* notation;
        int jumlah;
        int expectedJumlah;
    };
    const Opening openings[] = {
        {"line", true, "10+5+2", 16210, 16210},
        // kept as stored, even where the dialog shows nothing
        {"line without amount", true, "10+5+2", 0, 0},
        {"document", false, "10+5", 0, 14500},
        {"document with 0", false, "0", 0, 0},
    };
    for (const Opening& o : openings) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(o.name) + " / " + c.name);
            TMessageRecorder messages;
            bool closed = false;
            whenModalShows<TfrmDiskonABC>([&](TfrmDiskonABC* dlg) {
                const bool acceptable = QByteArray(c.typed) != "150";
                typeHere(QString::fromUtf8(c.typed), acceptable);
                if (acceptable) {
                    EXPECT_EQ(dlg->edta->value(), Decimal(20));
                }
                c.cancel(dlg);
                closed = !dlg->isVisible();
            });
            const THasilDiskonABC result =
                o.line ? TfrmDiskonABC::ShowForLine(100000, QString::fromUtf8(o.notation),
                                                    QStringLiteral("jual"), o.jumlah)
                       : TfrmDiskonABC::ShowForDocument(100000, QString::fromUtf8(o.notation));
            EXPECT_TRUE(closed);
            EXPECT_EQ(result.diskabc, QString::fromUtf8(o.notation));
            EXPECT_EQ(result.jumlah, Decimal(o.expectedJumlah));
            EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
        }
    }
}

// A discount of more than all of the price would be a negative price.
TEST(DiskonABC, PercentageAbove100IsRefused) {
    TMessageRecorder messages;
    whenModalShows<TfrmDiskonABC>([&messages](TfrmDiskonABC* dlg) {
        const QString refusal = QStringLiteral("Nilai harus antara 0 dan 100");
        typeHere(QStringLiteral("150"));
        EXPECT_EQ(messages.texts(), QStringList{refusal});
        EXPECT_EQ(focused(), dlg->edta);
        // the amounts never follow refused text: they stay those of "15", the last acceptable one
        EXPECT_EQ(dlg->edtJumlah->value(), Decimal(15000));

        // Simpan refuses it as well and the dialog stays open with the text
        messages.clear();
        QTest::mouseClick(dlg->btnSimpan, Qt::LeftButton);
        EXPECT_EQ(messages.texts(), QStringList{refusal});
        EXPECT_TRUE(dlg->isVisible());
        EXPECT_EQ(dlg->edta->text(), QStringLiteral("150"));

        messages.clear();
        typeHere(QStringLiteral("15"), false);
        QTest::mouseClick(dlg->btnSimpan, Qt::LeftButton);
        EXPECT_TRUE(messages.texts().isEmpty());
    });
    const THasilDiskonABC result = TfrmDiskonABC::ShowForDocument(100000, QStringLiteral("0+0+0"));
    EXPECT_EQ(result.diskabc, QStringLiteral("15+0+0"));
    EXPECT_EQ(result.jumlah, Decimal(15000));
}

// The notation is stored in a column of 20 characters; a longer one is refused, not cut.
TEST(DiskonABC, NotationLongerThanItsColumnIsRefused) {
    TMessageRecorder messages;
    whenModalShows<TfrmDiskonABC>([&messages](TfrmDiskonABC* dlg) {
        const QString percent = QStringLiteral("12") + DecimalSeparator() + QStringLiteral("3456");
        for (int i = 0; i < 3; ++i)
            typeHere(percent);
        QTest::mouseClick(dlg->btnSimpan, Qt::LeftButton);
        EXPECT_EQ(messages.texts(),
                  QStringList{QStringLiteral("Diskon A+B+C \"12.3456+12.3456+12.3456\" terlalu "
                                             "panjang (paling banyak 20 karakter), kurangi "
                                             "angka desimalnya")});
        EXPECT_TRUE(dlg->isVisible());
        dlg->btnBatal->click();
    });
    const THasilDiskonABC result =
        TfrmDiskonABC::ShowForLine(100000, QStringLiteral("0+0+0"), QStringLiteral("beli"), 0);
    EXPECT_EQ(result.diskabc, QStringLiteral("0+0+0"));
    EXPECT_EQ(result.jumlah, Decimal(0));
}

} // namespace
