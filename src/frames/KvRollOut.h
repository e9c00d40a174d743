#pragma once

#include <QAbstractButton>
#include <QFrame>

class QVBoxLayout;

// The caption strip of a roll-out: a flat bar with the caption across it, or, while the panel
// is collapsed, a narrow strip with the caption written upwards.
class TKvRollOutCaption : public QAbstractButton {
    Q_OBJECT
public:
    explicit TKvRollOutCaption(QWidget* parent = nullptr);
    void setVertical(bool on);
    bool isVertical() const { return m_vertical; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_vertical = false;
};

// A collapsible side panel: its caption on top, its content below. Clicking the caption folds
// it into a strip CollapsedWidth pixels wide and opens it again.
class TKvRollOut : public QFrame {
    Q_OBJECT
public:
    static constexpr int CollapsedWidth = 22;

    TKvRollOut(const QString& caption, int expandedWidth, QWidget* parent = nullptr);

    QString caption() const;
    void setCaption(const QString& caption);
    // The panel's controls go into this widget's layout.
    QWidget* content() const { return m_content; }
    QVBoxLayout* contentLayout() const { return m_contentLayout; }
    TKvRollOutCaption* captionButton() const { return m_caption; }

    bool isCollapsed() const { return m_collapsed; }
    void setCollapsed(bool collapsed);
    int expandedWidth() const { return m_expandedWidth; }

Q_SIGNALS:
    void collapsedChanged(bool collapsed);

private:
    void fitCaption();

    TKvRollOutCaption* m_caption = nullptr;
    QWidget* m_content = nullptr;
    QVBoxLayout* m_contentLayout = nullptr;
    int m_expandedWidth;
    bool m_collapsed = false;
};
