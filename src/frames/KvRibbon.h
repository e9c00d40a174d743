#pragma once

#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>

class QAction;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTabBar;
class QToolButton;

// Whether an action's buttons show on the ribbon. A hidden QAction is also a disabled one in Qt
// (its shortcut stops working), but the menu hides some buttons whose shortcuts must keep
// working; so the ribbon has a visibility of its own.
void SetRibbonVisible(QAction* action, bool visible);
bool IsRibbonVisible(const QAction* action);

// A captioned group of buttons on a ribbon page: the buttons in a row, the caption under them.
class TKvRibbonGroup : public QFrame {
    Q_OBJECT
public:
    TKvRibbonGroup(const QString& caption, QWidget* parent = nullptr);

    // A large button (icon above its caption) that triggers the action and follows its text,
    // icon, enabled state and ribbon visibility.
    QToolButton* addAction(QAction* action);
    QString caption() const;
    QList<QToolButton*> buttons() const { return m_buttons; }

private:
    QHBoxLayout* m_row = nullptr;
    QLabel* m_caption = nullptr;
    QList<QToolButton*> m_buttons;
};

// One page of the ribbon: its groups from left to right.
class TKvRibbonPage : public QWidget {
    Q_OBJECT
public:
    explicit TKvRibbonPage(QWidget* parent = nullptr);

    // caption may be empty (a group without a caption).
    TKvRibbonGroup* addGroup(const QString& objectName, const QString& caption);
    QList<TKvRibbonGroup*> groups() const { return m_groups; }

private:
    QHBoxLayout* m_row = nullptr;
    QList<TKvRibbonGroup*> m_groups;
};

// The main window's ribbon: a tab bar of pages and, under it, the current page's groups.
class TKvRibbon : public QFrame {
    Q_OBJECT
public:
    explicit TKvRibbon(QWidget* parent = nullptr);

    TKvRibbonPage* addPage(const QString& objectName, const QString& caption);
    QList<TKvRibbonPage*> pages() const { return m_pages; }
    QString pageCaption(const TKvRibbonPage* page) const;

    // A hidden page loses its tab; when it was the current page the first visible one follows.
    void setPageVisible(TKvRibbonPage* page, bool visible);
    bool isPageVisible(const TKvRibbonPage* page) const;

    void setCurrentPage(TKvRibbonPage* page);
    TKvRibbonPage* currentPage() const;

    // The caption shown at the right of the tab row (the window's caption).
    void setCaption(const QString& caption);
    QString caption() const;

    // Colour of the tab texts, normal and under the mouse.
    void setTabTextColor(const QColor& color);
    QColor tabTextColor() const { return m_tabTextColor; }

    QTabBar* tabBar() const { return m_tabs; }

private:
    int indexOf(const TKvRibbonPage* page) const;

    QTabBar* m_tabs = nullptr;
    QLabel* m_caption = nullptr;
    QStackedWidget* m_stack = nullptr;
    QList<TKvRibbonPage*> m_pages;
    QColor m_tabTextColor;
};
