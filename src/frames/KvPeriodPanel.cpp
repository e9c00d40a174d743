/*
 * Builds the period panel of the register and report screens. It has a From and a To date edit,
 * then two rows of buttons: previous, this and next month, and previous day, today and next day.
 * Each button drives an action that calls move. move reads the dates now in the edits, works out
 * the new period from them and the server's today, writes both edits and then emits periodMoved.
 * The panel opens on the month holding today.
 */
#include "KvPeriodPanel.h"

#include "KvComponents.h"
#include "KvIcons.h"

#include <QAction>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

QDateEdit* newDateEdit(const char* name, QWidget* parent) {
    auto* e = new QDateEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // Shows the day, the full month name and the year, with a calendar to pick from.
    e->setDisplayFormat(QStringLiteral("dd MMMM yyyy"));
    e->setCalendarPopup(true);
    e->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return e;
}

QToolButton* newButton(const char* name, QAction* action, bool captioned, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setDefaultAction(action);
    b->setToolButtonStyle(captioned ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    // Captioned buttons stretch to fill the row. Arrow-only buttons keep their size.
    b->setSizePolicy(captioned ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    b->setMinimumHeight(24);
    return b;
}

} // namespace

TKvPeriodPanel::TKvPeriodPanel(const QString& thisMonth, const QString& today, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("pnlOptTanggal"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(4);
    m_grid->setVerticalSpacing(4);

    dtp1 = newDateEdit("dtp1", this);
    dtp2 = newDateEdit("dtp2", this);
    auto* lbl1 = new QLabel(QStringLiteral("Dari"), this);
    auto* lbl2 = new QLabel(QStringLiteral("Sampai"), this);
    lbl1->setBuddy(dtp1);
    lbl2->setBuddy(dtp2);
    m_grid->addWidget(lbl1, 0, 0);
    m_grid->addWidget(dtp1, 0, 1);
    m_grid->addWidget(lbl2, 1, 0);
    m_grid->addWidget(dtp2, 1, 1);

    // Each button's text, tooltip, icon and command live on its action, so the buttons only show
    // the action.
    _PrevMonth =
        addMove("_PrevMonth", QString(), QStringLiteral("Bulan sebelumnya"), 14, TKvPeriodMove::PrevMonth);
    _ThisMonth = addMove("_ThisMonth", thisMonth, thisMonth, 13, TKvPeriodMove::ThisMonth);
    _NextMonth =
        addMove("_NextMonth", QString(), QStringLiteral("Bulan berikutnya"), 15, TKvPeriodMove::NextMonth);
    _PrevDay = addMove("_PrevDay", QString(), QStringLiteral("Hari sebelumnya"), 14, TKvPeriodMove::PrevDay);
    _Today = addMove("_Today", today, today, 13, TKvPeriodMove::Today);
    _NextDay = addMove("_NextDay", QString(), QStringLiteral("Hari berikutnya"), 15, TKvPeriodMove::NextDay);

    // Puts one group of three buttons in a single layout spanning both grid columns under the date
    // edits. The middle button takes the spare width.
    auto row = [this](QToolButton* prev, QToolButton* mid, QToolButton* next, int r) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        line->addWidget(prev);
        line->addWidget(mid, 1);
        line->addWidget(next);
        m_grid->addLayout(line, r, 0, 1, 2);
    };
    btnPrevMonth = newButton("btnPrevMonth", _PrevMonth, false, this);
    btnThisMonth = newButton("btnThisMonth", _ThisMonth, true, this);
    btnNextMonth = newButton("btnNextMonth", _NextMonth, false, this);
    row(btnPrevMonth, btnThisMonth, btnNextMonth, 2);
    btnPrevDay = newButton("btnPrevDay", _PrevDay, false, this);
    btnToday = newButton("btnToday", _Today, true, this);
    btnNextDay = newButton("btnNextDay", _NextDay, false, this);
    row(btnPrevDay, btnToday, btnNextDay, 3);

    // The opening period is the whole month of the server's today.
    setPeriod(MonthPeriod(PeriodToday()));
}

QAction* TKvPeriodPanel::addMove(const char* name, const QString& caption, const QString& hint, int glyph,
                                 TKvPeriodMove m) {
    // Buttons without a caption still need a text for menus and screen readers: the hint.
    auto* a = new QAction(KvGlyph(glyph), caption.isEmpty() ? hint : caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    // Each action carries its own move, captured by value.
    ConnectCommand(a, this, [this, m] { move(m); });
    return a;
}

TKvPeriod TKvPeriodPanel::period() const {
    // Whatever the user typed or picked in the edits is the current period, so the next move
    // starts from it.
    return {dtp1->date(), dtp2->date()};
}

void TKvPeriodPanel::setPeriod(const TKvPeriod& period) {
    // Writes both dates as given. Nothing here keeps from before to.
    dtp1->setDate(period.from);
    dtp2->setDate(period.to);
}

void TKvPeriodPanel::move(TKvPeriodMove m) {
    // The edits are updated before periodMoved, so listeners that call period() see the new dates.
    setPeriod(MovePeriod(m, period(), PeriodToday()));
    Q_EMIT periodMoved();
}
