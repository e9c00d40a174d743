#pragma once

#include "KvPeriod.h"

#include <QFrame>

class QAction;
class QDateEdit;
class QGridLayout;
class QToolButton;

// The period block of the registers and report screens: "Dari" and "Sampai", and the six
// period buttons (previous, this and next month; previous day, today, next day) with their
// actions. A move sets both dates and then announces periodMoved.
class TKvPeriodPanel : public QFrame {
    Q_OBJECT
public:
    // thisMonth and today are the captions of the two captioned buttons.
    TKvPeriodPanel(const QString& thisMonth, const QString& today, QWidget* parent = nullptr);

    QDateEdit* dtp1 = nullptr; // "Dari"
    QDateEdit* dtp2 = nullptr; // "Sampai"
    QToolButton* btnPrevMonth = nullptr;
    QToolButton* btnThisMonth = nullptr;
    QToolButton* btnNextMonth = nullptr;
    QToolButton* btnPrevDay = nullptr;
    QToolButton* btnToday = nullptr;
    QToolButton* btnNextDay = nullptr;

    QAction* _ThisMonth = nullptr;
    QAction* _PrevMonth = nullptr;
    QAction* _NextMonth = nullptr;
    QAction* _Today = nullptr;
    QAction* _PrevDay = nullptr;
    QAction* _NextDay = nullptr;

    TKvPeriod period() const;
    void setPeriod(const TKvPeriod& period);
    // Applies a move to the dates shown, then announces it.
    void move(TKvPeriodMove move);

    // Below the buttons, for a frame's own button (the registers' Filter).
    QGridLayout* gridLayout() const { return m_grid; }

Q_SIGNALS:
    void periodMoved();

private:
    QAction* addMove(const char* name, const QString& caption, const QString& hint, int glyph,
                     TKvPeriodMove m);

    QGridLayout* m_grid = nullptr;
};

// The period panel's dates and actions under the names the register and report screens give
// them (dtp1, dtp2, _ThisMonth ...).
template <class Screen> void TakePeriodNames(Screen* screen, TKvPeriodPanel* panel) {
    screen->dtp1 = panel->dtp1;
    screen->dtp2 = panel->dtp2;
    screen->_ThisMonth = panel->_ThisMonth;
    screen->_PrevMonth = panel->_PrevMonth;
    screen->_NextMonth = panel->_NextMonth;
    screen->_Today = panel->_Today;
    screen->_PrevDay = panel->_PrevDay;
    screen->_NextDay = panel->_NextDay;
}
