// The user-interface routines the screens share: required inputs, clearing, lookup edits and
// the forms with their owners.
#include "DialogForm.h"
#include "KvComponents.h"
#include "KvExceptions.h"
#include "KvMessages.h"
#include "KvNumberEdit.h"
#include "PrintQt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QIntValidator>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A filled input passes and returns true. An input holding only spaces counts as empty:
// RequireInput then shows "<caption> harus diisi", switches the tab widget to the page holding the
// input, gives it focus and throws EAbort.
TEST(RequireInput, AnEmptyInputOnAHiddenPageComesToTheFront) {
    TMessageRecorder messages;
    QDialog window;
    auto* tabs = new QTabWidget(&window);
    auto* first = new QWidget;
    auto* second = new QWidget;
    tabs->addTab(first, QStringLiteral("Umum"));
    tabs->addTab(second, QStringLiteral("Kontak"));
    auto* nama = new QLineEdit(first);
    auto* telp = new QLineEdit(second);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(tabs);
    window.show();
    window.activateWindow();
    // The focus checks go through QApplication::focusWidget, which only reports focus in the
    // active window, so the test waits until the dialog is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    nama->setFocus();

    nama->setText(QStringLiteral("Bank Nusantara"));
    EXPECT_TRUE(RequireInput(nama, QStringLiteral("Nama Bank")));
    telp->setText(QStringLiteral("   "));
    EXPECT_THROW(RequireInput(telp, QStringLiteral("Telp Bank")), EAbort);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Telp Bank harus diisi")});
    EXPECT_EQ(tabs->currentWidget(), second);
    EXPECT_EQ(QApplication::focusWidget(), telp);
}

// Enter walks the inputs a user can see, then lands on the dialog's OK: never on an input that is
// hidden or squeezed to nothing, never round to the first one.
TEST(EnterKey, MovesOverTheVisibleInputsToTheSaveButton) {
    TMessageRecorder messages;
    TfrmDialog dlg;
    auto* layout = new QVBoxLayout(dlg.pnlData);
    auto* edtA = new QLineEdit(dlg.pnlData);
    auto* squeezed = new QWidget(dlg.pnlData); // a collapsed panel
    // A zero fixed height leaves the panel and its child visible by isVisible, yet with no area on
    // screen; Enter must pass over that child as it passes over the hidden one.
    squeezed->setFixedHeight(0);
    auto* edtSqueezed = new QLineEdit(squeezed);
    auto* edtHidden = new QLineEdit(dlg.pnlData);
    edtHidden->hide();
    auto* edtB = new QLineEdit(dlg.pnlData);
    for (QWidget* w : {static_cast<QWidget*>(edtA), squeezed, static_cast<QWidget*>(edtHidden),
                       static_cast<QWidget*>(edtB)})
        layout->addWidget(w);
    int saved = 0;
    // Counting OK clicks shows that Enter on the last input only moves focus to the button, and
    // that only Enter on the button itself saves.
    QObject::connect(dlg.btnOK, &QPushButton::clicked, [&saved] { ++saved; });
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    ASSERT_TRUE(edtSqueezed->isVisible()); // shown, yet nowhere to be seen

    edtA->setFocus();
    QTest::keyClick(edtA, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), edtB);
    QTest::keyClick(edtB, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dlg.btnOK);
    EXPECT_EQ(saved, 0);
    QTest::keyClick(dlg.btnOK, Qt::Key_Return);
    EXPECT_EQ(saved, 1);
}

// ClearInputs also reaches into nested containers such as the group box. Each kind of widget has
// its own empty value: an edit with an integer validator gets "0", a number edit 0 shown as
// "0,00", a radio group its first button, a combo box no selection (-1), a date edit today's date,
// and a lookup edit loses its key.
TEST(ClearInputs, EveryKindOfInputIsReset) {
    QWidget form;
    auto* edit = new QLineEdit(QStringLiteral("teks"), &form);
    auto* number = new QLineEdit(QStringLiteral("12"), &form);
    // The validator marks this edit as numeric, which is why it is cleared to "0" and not to an
    // empty text.
    number->setValidator(new QIntValidator(number));
    auto* amount = new TKvNumberEdit(&form);
    amount->setValue(Decimal(1250));
    auto* memo = new QPlainTextEdit(QStringLiteral("catatan"), &form);
    auto* group = new QGroupBox(&form);
    auto* check = new QCheckBox(group);
    check->setChecked(true);
    auto* radioA = new QRadioButton(QStringLiteral("Barang"), group);
    auto* radioB = new QRadioButton(QStringLiteral("Jasa"), group);
    radioB->setChecked(true);
    auto* combo = new QComboBox(group);
    combo->addItems({QStringLiteral("Tunai"), QStringLiteral("Kredit")});
    combo->setCurrentIndex(1);
    auto* date = new QDateEdit(QDate(2020, 1, 1), group);
    auto* lookup = new QLineEdit(group);
    SetEditKey(lookup, 7, QStringLiteral("Gudang Utama"));

    ClearInputs(&form);
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(number->text(), QStringLiteral("0"));
    EXPECT_EQ(amount->value(), Decimal(0));
    EXPECT_EQ(amount->text(), QStringLiteral("0,00"));
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_FALSE(check->isChecked());
    EXPECT_TRUE(radioA->isChecked());
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(date->date(), QDate::currentDate());
    EXPECT_FALSE(GetEditKey(lookup).isValid());
}

// SetEditKey stores a key alongside the text it shows. GetEditKeySQL writes that key as an SQL
// literal: "null" with no key, an integer as it is, and a string in quotes with inner quotes
// doubled ("JL'01" gives "'JL''01'").
TEST(LookupEdit, TheKeyTravelsWithTheText) {
    QLineEdit edit;
    EXPECT_EQ(GetEditKeySQL(&edit), QStringLiteral("null"));
    SetEditKey(&edit, 5, QStringLiteral("Gudang Utama"));
    EXPECT_EQ(edit.text(), QStringLiteral("Gudang Utama"));
    EXPECT_EQ(GetEditKey(&edit).toInt(), 5);
    EXPECT_EQ(GetEditKeySQL(&edit), QStringLiteral("5"));
    SetEditKey(&edit, QStringLiteral("JL'01"), QStringLiteral("Nota"));
    EXPECT_EQ(GetEditKeySQL(&edit), QStringLiteral("'JL''01'"));
    // An edit the user emptied carries no choice any more.
    edit.clear();
    EXPECT_EQ(GetEditKeySQL(&edit), QStringLiteral("null"));
    SetEditKey(&edit, 5, QStringLiteral("Gudang Utama"));
    // ClearEditKey drops both the text and the key.
    ClearEditKey(&edit);
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_FALSE(GetEditKey(&edit).isValid());
}

// A form with no SetFormOwner call reports qApp as its owner, and SetFormOwner(nullptr) makes a
// form ownerless. With its last argument true, IsFormOpen needs the owner to match.
TEST(Forms, OwnersDecideWhichFormsMatch) {
    QObject registerScreen;
    auto fromMenu = std::make_unique<QDialog>(); // owned by the application
    auto entry = std::make_unique<QDialog>();    // opened by the register
    auto picker = std::make_unique<QDialog>();   // without owner
    SetFormOwner(entry.get(), &registerScreen);
    SetFormOwner(picker.get(), nullptr);
    for (QDialog* d : {fromMenu.get(), entry.get(), picker.get()})
        d->show();

    EXPECT_EQ(FormOwner(fromMenu.get()), qApp);
    EXPECT_TRUE(IsFormOpen(QStringLiteral("QDialog"), &registerScreen, true));
    EXPECT_FALSE(IsFormOpen(QStringLiteral("QWidget"), qApp, true)) << "the class name must match exactly";

    // An entry screen's show routine closes the other entry screens of its class.
    CloseForms(QStringLiteral("QDialog"), &registerScreen, false);
    // With false, CloseForms closed the forms of that class whose owner is not registerScreen, the
    // ownerless picker included, and left the one registerScreen owns.
    EXPECT_FALSE(fromMenu->isVisible());
    EXPECT_FALSE(picker->isVisible());
    EXPECT_TRUE(entry->isVisible());
}

// CloseChildForms(main) deletes the other forms the application owns, but leaves main itself and
// forms without an owner.
TEST(Forms, LogoutClosesTheApplicationsFormsOnly) {
    auto main = std::make_unique<QDialog>();
    // Created with plain new because it is expected to be deleted; the QPointer turns null once
    // that happens.
    QPointer<QDialog> list = new QDialog; // a screen of the menu
    auto picker = std::make_unique<QDialog>();
    SetFormOwner(picker.get(), nullptr);
    for (QDialog* d : {main.get(), list.data(), picker.get()})
        d->show();

    CloseChildForms(main.get());
    // Runs the pending deleteLater requests now, so the deletion can be seen at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(list.isNull());
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(picker->isVisible());
}

} // namespace
