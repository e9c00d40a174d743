// The number edit as a cashier uses it: typing, leaving with Tab or Enter, the keypad's decimal
// key, and what is refused.
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "KvNumberText.h"
#include "PrintQt.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Builds the expected Decimal from text written with a full stop for decimals, as in the value
// columns of the tables below, whatever separators the edit itself uses.
Decimal dec(const char* text) {
    return Decimal::fromString(QByteArrayView(text));
}

// The plain line edit after the number edit gives Tab somewhere to go, so a test can tell an
// accepted value, where focus leaves, from a refused one, where focus stays. The recorder collects
// the texts of the messages shown while the fixture lives.
class NumberEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&window);
        edit = new TKvNumberEdit(&window);
        edit->setObjectName(QStringLiteral("edtJumlah"));
        next = new QLineEdit(&window);
        next->setObjectName(QStringLiteral("edtKeterangan"));
        layout->addWidget(edit);
        layout->addWidget(next);
        window.show();
        window.activateWindow();
        // Focus checks only hold in an active window, so the test stops here if the platform never
        // activates it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Focus arrives with TabFocusReason, as when the cashier tabs in; the end of
        // TypedTheIndonesianWay shows that entering the edit this way drops the grouping.
        edit->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(edit->hasFocus());
    }

    // Replaces the text as the user would: select everything, type.
    void type(const QString& text) {
        edit->selectAll();
        // Backspace over the selection empties the edit first, so keyClicks types into nothing;
        // with an empty string the edit is left blank, which the first table reads as 0.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    QWidget window;
    TKvNumberEdit* edit = nullptr;
    QLineEdit* next = nullptr;
    TMessageRecorder messages;
};

// Each row is typed, its value checked before Tab to show it follows the typing, then checked
// again after Tab with the shown text: "." groups thousands and "," marks decimals, so "1.250" is
// 1250 and shows as "1.250,00".
TEST_F(NumberEditTest, TypedTheIndonesianWay) {
    const struct {
        const char* typed;
        const char* value;
        const char* shown; // after leaving the edit
    } cases[] = {
        {"2,5", "2.5", "2,50"},
        {"1.250", "1250", "1.250,00"},
        {"1.250,75", "1250.75", "1.250,75"},
        {"-3", "-3", "-3,00"},
        {"", "0", "0,00"}, // blank is 0
    };
    for (const auto& c : cases) {
        // The previous round's Tab moved focus to the next edit, so each row brings it back first.
        edit->setFocus(Qt::TabFocusReason);
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->value(), dec(c.value)) << c.typed << ": the value follows the typing";
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_TRUE(next->hasFocus()) << c.typed;
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown)) << c.typed;
        EXPECT_EQ(edit->value(), dec(c.value)) << c.typed;
    }
    // No row raised a message: every form in the table, the blank one included, is accepted.
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();

    // Back in the edit the digits come without grouping, ready to change.
    edit->setValue(dec("1250.75"));
    EXPECT_EQ(edit->text(), QStringLiteral("1.250,75"));
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->text(), QStringLiteral("1250,75"));
}

// A full stop is a group separator here, so "2.5" or "0.250" is not a valid grouping; a reader
// that dropped the dots would turn them into larger numbers, shown in the misread column. The edit
// must instead show one message naming the typed text, keep the focus and the text, and never take
// or signal the misread value.
TEST_F(NumberEditTest, AMisplacedSeparatorIsRefusedNotReadAsMore) {
    // The spy records every valueChanged, including those sent while typing, so the loop below can
    // check that none of them ever carried the misread number.
    QSignalSpy changed(edit, &TKvNumberEdit::valueChanged);
    const struct {
        const char* typed;
        const char* misread; // what a lenient reader makes of it
    } cases[] = {{"2.5", "25"}, {"1.25.0", "1250"}, {"0.250", "250"}, {"1.2500", "12500"}};
    for (const auto& c : cases) {
        messages.clear();
        changed.clear();
        edit->setFocus(Qt::TabFocusReason);
        type(QString::fromUtf8(c.typed));
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_EQ(
            messages.texts(),
            QStringList{QStringLiteral("'%1' bukan bilangan yang sah (contoh: 1.250,75)").arg(c.typed)});
        EXPECT_TRUE(edit->hasFocus()) << c.typed << ": the user stays to correct it";
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.typed)) << "the text stays as typed";
        EXPECT_NE(edit->value(), dec(c.misread)) << c.typed;
        for (const QList<QVariant>& signal : changed)
            EXPECT_NE(signal.first().value<Decimal>(), dec(c.misread)) << c.typed;
        // Committing the same text directly is refused as well, not only leaving with Tab.
        EXPECT_FALSE(edit->commit(false));
    }

    // Enter refuses it too; the corrected text is taken.
    messages.clear();
    // The text is still the last bad case, "1.2500", so Enter refuses it with exactly one message.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(messages.texts().size(), 1);
    type(QStringLiteral("2,5"));
    QTest::keyClick(edit, Qt::Key_Return);
    // The count staying at 1 shows the corrected "2,5" was taken by Enter without any new message.
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(edit->value(), dec("2.5"));
    ASSERT_FALSE(changed.isEmpty());
    EXPECT_EQ(changed.last().first().value<Decimal>(), dec("2.5"));
}

// With KeypadModifier both Period and Comma insert the current locale's decimal separator, while
// the main keyboard's full stop is typed as it is.
TEST_F(NumberEditTest, KeypadDecimalKeyTypesTheLocalesSeparator) {
    type(QStringLiteral("2"));
    QTest::keyClick(edit, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClicks(edit, QStringLiteral("5"));
    EXPECT_EQ(edit->text(), QStringLiteral("2,5"));
    EXPECT_EQ(edit->value(), dec("2.5"));
    // Layouts that send the keypad key as a comma.
    type(QStringLiteral("1"));
    QTest::keyClick(edit, Qt::Key_Comma, Qt::KeypadModifier);
    QTest::keyClicks(edit, QStringLiteral("25"));
    EXPECT_EQ(edit->value(), dec("1.25"));
    // The main keyboard's full stop stays a full stop (a group separator here).
    type(QStringLiteral("1"));
    QTest::keyClick(edit, Qt::Key_Period);
    EXPECT_EQ(edit->text(), QStringLiteral("1."));

    // The locale switch is global; EXPECT rather than ASSERT above lets the reset at the end run
    // even after a failure, so later tests see the Indonesian separators again.
    ApplyNumberLocale(true); // the system locale of the tests is C: "." for decimals
    type(QStringLiteral("2"));
    QTest::keyClick(edit, Qt::Key_Comma, Qt::KeypadModifier);
    QTest::keyClicks(edit, QStringLiteral("5"));
    EXPECT_EQ(edit->text(), QStringLiteral("2.5"));
    EXPECT_EQ(edit->value(), dec("2.5"));
    ApplyNumberLocale(false);
}

// Both limits are inclusive: 0 and 100 are taken, while 100,0001 and -0,5 just past them are
// refused with the same two-sided message and the focus stays in the edit.
TEST_F(NumberEditTest, ValuesOutsideTheLimitsAreRefused) {
    edit->setRange(Decimal(0), Decimal(100));
    const struct {
        const char* typed;
        const char* message; // nullptr: accepted
    } cases[] = {
        {"150", "Nilai harus antara 0 dan 100"},
        {"-0,5", "Nilai harus antara 0 dan 100"},
        {"100,0001", "Nilai harus antara 0 dan 100"},
        {"100", nullptr},
        {"0", nullptr},
        {"12,5", nullptr},
    };
    for (const auto& c : cases) {
        messages.clear();
        edit->setFocus(Qt::TabFocusReason);
        type(QString::fromUtf8(c.typed));
        QTest::keyClick(edit, Qt::Key_Tab);
        if (c.message) {
            EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)}) << c.typed;
            EXPECT_TRUE(edit->hasFocus()) << c.typed;
        } else {
            EXPECT_TRUE(messages.texts().isEmpty()) << c.typed;
            // An accepted value must equal what UserNumberValue reads from the same text.
            EXPECT_EQ(edit->value(), UserNumberValue(QString::fromUtf8(c.typed)).value<Decimal>());
        }
    }
    edit->setRange(Decimal(0), Decimal(100));
    // With the maximum removed only the minimum is left, and the message changes to the one-sided
    // form; the current text "12,5" from the last row still passes.
    edit->setMaximum(std::nullopt);
    EXPECT_EQ(edit->validationError(), QString());
    edit->setText(QStringLiteral("-1"));
    EXPECT_EQ(edit->validationError(), QStringLiteral("Nilai tidak boleh kurang dari 0"));
}

// A read-only edit always shows the display format: the keypad key changes nothing, and a new
// display format takes effect once focus is elsewhere, here giving grouped thousands without
// decimals.
TEST_F(NumberEditTest, AReadOnlyEditShowsTheDisplayFormat) {
    edit->setReadOnly(true);
    edit->setValue(dec("15000"));
    EXPECT_EQ(edit->text(), QStringLiteral("15.000,00"));
    QTest::keyClick(edit, Qt::Key_Period, Qt::KeypadModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("15.000,00"));
    edit->setDisplayFormat(QStringLiteral(",0."));
    next->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->text(), QStringLiteral("15.000"));
}

} // namespace
