#pragma once
// GUI tests only: it needs the frames library, which lumbara_add_gui_test links.

// Small drivers for the GUI tests of the list screens: waiting on the event loop, steps run
// inside the modal picker a call is about to show, and the fixture the list tests share.

#include "BaseForm.h"
#include "KvComponents.h"
#include "KvDBModule.h"
#include "KvMessages.h"
#include "TestServer.h"
#include "TypeUnit.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Runs the event loop until cond holds; the bound only keeps a broken test from hanging.
inline bool waitUntil(const std::function<bool()>& cond) {
    for (int i = 0; i < 1000 && !cond(); ++i)
        QTest::qWait(10);
    return cond();
}

// Runs steps on the next modal TForm once it shows (call it right before the call that shows
// it); a dialog the steps leave open is cancelled so that a failing test cannot hang.
template <class TForm> void whenModalShows(std::function<void(TForm*)> steps) {
    QTimer::singleShot(0, [steps = std::move(steps)] {
        TForm* dlg = nullptr;
        waitUntil([&] {
            dlg = qobject_cast<TForm*>(QApplication::activeModalWidget());
            return dlg != nullptr;
        });
        if (!dlg || !QTest::qWaitForWindowActive(dlg)) {
            ADD_FAILURE() << "the picker did not show";
            return;
        }
        steps(dlg);
        if (QApplication::activeModalWidget() == dlg)
            dlg->reject();
    });
}

// A list screen TForm on the shop database; SetUp of a test fills its tables and grants rights.
template <class TForm> class ListScreenTest : public ShopDbTest {
protected:
    void TearDown() override {
        m_form.reset();
        for (QWidget* w : OpenForms())
            if (qobject_cast<TfrmBase*>(w))
                delete w;
        ClearUser();
    }

    // The list as its show routine leaves it, active with the focus in its grid.
    TForm* openList(TForm* form) {
        m_form.reset(form);
        m_form->OpenList();
        m_form->show();
        m_form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_form.get()));
        m_form->dbgDaftar->setFocus();
        return m_form.get();
    }
    TForm* openList() { return openList(new TForm); }

    // The first value of sql's result as text (null as empty: ask the server for ifnull).
    static QString scalar(const QString& sql) { return db()->OpenScalar(sql, ftString).toString(); }

    static QWidget* focused() { return QApplication::focusWidget(); }

    TMessageRecorder messages;
    std::unique_ptr<TForm> m_form;
};

// Closes whatever modal window opens while it lives and remembers its class: the check that a
// call showed nothing (or what it showed).
class ModalWatch {
public:
    ModalWatch() {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w)
                return;
            seen << QString::fromLatin1(w->metaObject()->className());
            if (auto* d = qobject_cast<QDialog*>(w))
                d->done(QDialog::Rejected);
            else
                w->close();
        });
        m_timer.start();
    }
    QStringList seen;

private:
    QTimer m_timer;
};
