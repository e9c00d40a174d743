#pragma once

// Small drivers for the GUI tests of the list screens: waiting on the event loop, and steps run
// inside the modal picker a call is about to show.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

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
