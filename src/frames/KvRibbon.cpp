/*
 * Builds the main window's ribbon: a tab bar over a stacked widget of pages, each page a row of
 * captioned groups, and each group a row of large tool buttons bound to actions. The tab bar's
 * currentChanged drives the stack, and addPage appends to the tab bar, the stack and m_pages
 * together, so index i names the same page in all three. A dynamic property gives each action a
 * ribbon-only visibility, and SetRibbonVisible emits changed() so every button made by addAction
 * re-checks it. All colours come from one style sheet that setTabTextColor rebuilds.
 */
#include "KvRibbon.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Name of the dynamic property; an action on which it was never set counts as shown on the ribbon.
const char* const RibbonVisibleProperty = "kvRibbonVisible";

// Both conditions must hold: a button hides when its action is hidden in Qt terms or when it is
// hidden only on the ribbon.
void followAction(QToolButton* button, const QAction* action) {
    button->setVisible(action->isVisible() && IsRibbonVisible(action));
}

} // namespace

void SetRibbonVisible(QAction* action, bool visible) {
    // An unchanged value returns early, so no needless changed() reaches the buttons.
    if (IsRibbonVisible(action) == visible)
        return;
    action->setProperty(RibbonVisibleProperty, visible);
    // The buttons listen to changed(); a dynamic property does not send it by itself.
    Q_EMIT action->changed();
}

bool IsRibbonVisible(const QAction* action) {
    const QVariant visible = action->property(RibbonVisibleProperty);
    // An invalid QVariant means the property was never set, so the answer is true; otherwise the
    // stored bool decides.
    return !visible.isValid() || visible.toBool();
}

// --- TKvRibbonGroup -----------------------------------------------------------------------

TKvRibbonGroup::TKvRibbonGroup(const QString& caption, QWidget* parent) : QFrame(parent) {
    setProperty("kvRibbonGroup", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 6, 1);
    column->setSpacing(0);
    m_row = new QHBoxLayout;
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(1);
    // Stretch factor 1 hands the extra height to the button row, leaving the caption label at its
    // natural height at the bottom.
    column->addLayout(m_row, 1);
    m_caption = new QLabel(caption, this);
    // The style sheet's "TKvRibbonGroup QLabel#lblCaption" rule finds the caption by this name.
    m_caption->setObjectName(QStringLiteral("lblCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    column->addWidget(m_caption);
}

QToolButton* TKvRibbonGroup::addAction(QAction* action) {
    auto* button = new QToolButton(this);
    // The name is "btn" plus the action's name, so an action named "_Cetak" gives "btn_Cetak".
    button->setObjectName(QStringLiteral("btn") + action->objectName());
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumWidth(58);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // The first check runs here because changed() only reports later changes; the connection below
    // keeps the button in step from then on, and it ends when the button is destroyed.
    followAction(button, action);
    connect(action, &QAction::changed, button, [button, action] { followAction(button, action); });
    m_row->addWidget(button);
    m_buttons.append(button);
    return button;
}

QString TKvRibbonGroup::caption() const {
    return m_caption->text();
}

// --- TKvRibbonPage ------------------------------------------------------------------------

TKvRibbonPage::TKvRibbonPage(QWidget* parent) : QWidget(parent) {
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(2, 2, 2, 2);
    m_row->setSpacing(0);
    // The trailing stretch keeps groups packed to the left; addGroup inserts before it.
    m_row->addStretch(1);
}

TKvRibbonGroup* TKvRibbonPage::addGroup(const QString& objectName, const QString& caption) {
    auto* group = new TKvRibbonGroup(caption, this);
    group->setObjectName(objectName);
    // Index count() - 1 is just before the stretch: with two groups and the stretch, count() is 3
    // and the new group goes to index 2, keeping groups in the order they were added.
    m_row->insertWidget(m_row->count() - 1, group);
    m_groups.append(group);
    return group;
}

// --- TKvRibbon ----------------------------------------------------------------------------

TKvRibbon::TKvRibbon(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("rbnMain"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("rbnTabRow"));
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(4, 3, 8, 0);
    topRow->setSpacing(0);
    m_tabs = new QTabBar(top);
    m_tabs->setObjectName(QStringLiteral("rbnTabs"));
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    topRow->addWidget(m_tabs, 0, Qt::AlignBottom);
    topRow->addStretch(1);
    m_caption = new QLabel(top);
    m_caption->setObjectName(QStringLiteral("rbnCaption"));
    topRow->addWidget(m_caption, 0, Qt::AlignVCenter);
    column->addWidget(top);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("rbnPages"));
    // Fixed height, so switching tabs never changes the ribbon's height whatever a page holds.
    m_stack->setFixedHeight(82);
    column->addWidget(m_stack);
    // Relies on tab i and stack page i being the same page, which addPage keeps.
    connect(m_tabs, &QTabBar::currentChanged, m_stack, &QStackedWidget::setCurrentIndex);

    // m_tabTextColor starts as an invalid QColor, so this call always differs from it and builds
    // the style sheet once at construction.
    setTabTextColor(QColor(0x29, 0x47, 0x5F));
}

TKvRibbonPage* TKvRibbon::addPage(const QString& objectName, const QString& caption) {
    auto* page = new TKvRibbonPage(m_stack);
    page->setObjectName(objectName);
    m_stack->addWidget(page);
    m_tabs->addTab(caption);
    m_pages.append(page);
    return page;
}

int TKvRibbon::indexOf(const TKvRibbonPage* page) const {
    // QList<TKvRibbonPage*>::indexOf takes a non-const pointer; the cast is only for the lookup.
    // An unknown page gives -1, which every caller checks or passes on.
    return m_pages.indexOf(const_cast<TKvRibbonPage*>(page));
}

QString TKvRibbon::pageCaption(const TKvRibbonPage* page) const {
    return m_tabs->tabText(indexOf(page));
}

void TKvRibbon::setPageVisible(TKvRibbonPage* page, bool visible) {
    const int index = indexOf(page);
    if (index < 0)
        return;
    m_tabs->setTabVisible(index, visible);
    // If the hidden tab is still the current one, the first visible tab from the left becomes
    // current; when no tab is visible, the current index is left unchanged.
    if (!visible && m_tabs->currentIndex() == index) {
        for (int i = 0; i < m_pages.size(); ++i) {
            if (m_tabs->isTabVisible(i)) {
                m_tabs->setCurrentIndex(i);
                break;
            }
        }
    }
}

bool TKvRibbon::isPageVisible(const TKvRibbonPage* page) const {
    const int index = indexOf(page);
    // A page this ribbon does not hold counts as hidden.
    return index >= 0 && m_tabs->isTabVisible(index);
}

void TKvRibbon::setCurrentPage(TKvRibbonPage* page) {
    const int index = indexOf(page);
    if (index >= 0)
        m_tabs->setCurrentIndex(index);
}

TKvRibbonPage* TKvRibbon::currentPage() const {
    // QList::value returns nullptr for -1 (no tabs) or any other out-of-range index.
    return m_pages.value(m_tabs->currentIndex());
}

void TKvRibbon::setCaption(const QString& caption) {
    m_caption->setText(caption);
}

QString TKvRibbon::caption() const {
    return m_caption->text();
}

void TKvRibbon::setTabTextColor(const QColor& color) {
    // The same colour returns early instead of rebuilding the whole style sheet.
    if (color == m_tabTextColor)
        return;
    m_tabTextColor = color;
    // name() gives "#RRGGBB", which replaces every %1 in the sheet below.
    const QString c = color.name();
    // Set on the ribbon itself, so it reaches the tab row, pages, groups and their buttons; the
    // #rbnTabRow, #rbnCaption, #rbnPages and #lblCaption selectors rely on the object names given
    // in the constructors.
    setStyleSheet(
        QStringLiteral("TKvRibbon { background: #DCE7F5; border-bottom: 1px solid #8DA9CC; }"
                       "QWidget#rbnTabRow { background: #DCE7F5; }"
                       "QLabel#rbnCaption { color: %1; font-weight: bold; }"
                       "QTabBar::tab { color: %1; background: transparent; border: 1px solid transparent;"
                       "  border-bottom: none; padding: 3px 14px; margin-right: 2px;"
                       "  border-top-left-radius: 3px; border-top-right-radius: 3px; }"
                       "QTabBar::tab:hover { color: %1; background: #EEF4FB; border-color: #A9C1DF; }"
                       "QTabBar::tab:selected { color: %1; font-weight: bold; background: #F5F9FD;"
                       "  border-color: #8DA9CC; }"
                       "QStackedWidget#rbnPages { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                       "  stop:0 #F5F9FD, stop:1 #D7E4F4); border-top: 1px solid #8DA9CC; }"
                       "TKvRibbonPage { background: transparent; }"
                       "TKvRibbonGroup { background: transparent; border-right: 1px solid #AFC4DE; }"
                       "TKvRibbonGroup QLabel#lblCaption { color: %1; font-size: 11px; }"
                       "TKvRibbonGroup QToolButton { color: #1E2F3F; padding: 1px 3px; }"
                       "TKvRibbonGroup QToolButton:hover { background: #FFF2C6; border: 1px solid #E8C66E;"
                       "  border-radius: 3px; }"
                       "TKvRibbonGroup QToolButton:pressed { background: #FFD98A; }")
            .arg(c));
}
