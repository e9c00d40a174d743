/*
 * A collapsible side panel whose caption strip is a button: a click toggles the panel between its
 * expanded width and a strip CollapsedWidth pixels wide. setCollapsed hides or shows the content,
 * switches the caption between horizontal and upward painting, refits the caption's height, then
 * fixes the panel's width and emits collapsedChanged. The caption's height depends on both its
 * text and the collapsed state, so fitCaption runs after either changes.
 */
#include "KvRollOut.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
const QColor kCaptionBack(0x7E, 0xCD, 0xFD);
const QColor kCaptionText(0x00, 0x33, 0x99);
const QColor kCaptionHover(0xA8, 0xDE, 0xFF);
// Same value as CollapsedWidth, so the vertical caption fills the folded strip's width.
constexpr int kCaptionHeight = 22;
} // namespace

TKvRollOutCaption::TKvRollOutCaption(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    // Without WA_Hover, entering or leaving the caption would not repaint it, and the hover colour
    // in paintEvent would not follow the mouse.
    setAttribute(Qt::WA_Hover);
    QFont f = font();
    f.setBold(true);
    setFont(f);
}

void TKvRollOutCaption::setVertical(bool on) {
    if (m_vertical == on)
        return;
    m_vertical = on;
    // Vertical means a fixed width and free height; horizontal is the reverse.
    setSizePolicy(on ? QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding)
                     : QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    updateGeometry();
    update();
}

QSize TKvRollOutCaption::sizeHint() const {
    // The 12 pixels are the 6-pixel insets paintEvent leaves on each side: text 100 pixels wide
    // gives a hint of 112.
    const int textWidth = fontMetrics().horizontalAdvance(text()) + 12;
    return m_vertical ? QSize(kCaptionHeight, textWidth) : QSize(textWidth, kCaptionHeight);
}

QSize TKvRollOutCaption::minimumSizeHint() const {
    return QSize(kCaptionHeight, kCaptionHeight);
}

void TKvRollOutCaption::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), underMouse() ? kCaptionHover : kCaptionBack);
    p.setPen(kCaptionText);
    p.setFont(font());
    if (m_vertical) {
        // Read from bottom to top, as a folded side panel's caption usually is.
        p.translate(0, height());
        p.rotate(-90);
        p.drawText(QRect(6, 0, height() - 12, width()), Qt::AlignLeft | Qt::AlignVCenter, text());
    } else {
        // Wraps at the same width fitCaption measures, so the fitted height holds every line.
        p.drawText(rect().adjusted(6, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, text());
    }
}

TKvRollOut::TKvRollOut(const QString& caption, int expandedWidth, QWidget* parent)
    : QFrame(parent), m_expandedWidth(expandedWidth) {
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);

    m_caption = new TKvRollOutCaption(this);
    m_caption->setObjectName(QStringLiteral("rollOutCaption"));
    m_caption->setText(caption);
    m_caption->setToolTip(caption);
    m_caption->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    layout->addWidget(m_caption);

    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("rollOutContent"));
    m_contentLayout = new QVBoxLayout(m_content);
    m_contentLayout->setContentsMargins(6, 6, 6, 6);
    m_contentLayout->setSpacing(6);
    layout->addWidget(m_content, 1);

    setFixedWidth(m_expandedWidth);
    fitCaption();
    // Each click flips the state; setCollapsed does all the resizing.
    connect(m_caption, &QAbstractButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
}

QString TKvRollOut::caption() const {
    return m_caption->text();
}

void TKvRollOut::setCaption(const QString& caption) {
    m_caption->setText(caption);
    m_caption->setToolTip(caption);
    fitCaption();
}

void TKvRollOut::fitCaption() {
    if (m_collapsed) {
        // Undoes the fixed height of the expanded state: the folded strip is at least
        // CollapsedWidth tall and may grow with the panel.
        m_caption->setMinimumHeight(CollapsedWidth);
        m_caption->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    // The caption is longer than the panel is wide: it wraps instead of losing its end.
    const int textWidth = m_expandedWidth - 2 - 12;
    // The 1000-pixel height only bounds the measurement; the wrapped text's real height comes back
    // in needed.
    const QRect needed = m_caption->fontMetrics().boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap,
                                                               m_caption->text());
    // 8 pixels of padding, never below the single-line height of 22.
    m_caption->setFixedHeight(std::max(kCaptionHeight, needed.height() + 8));
}

void TKvRollOut::setCollapsed(bool collapsed) {
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    m_content->setVisible(!collapsed);
    m_caption->setVertical(collapsed);
    fitCaption();
    // The width is fixed last, after the content and caption have taken their new shapes.
    setFixedWidth(collapsed ? CollapsedWidth : m_expandedWidth);
    Q_EMIT collapsedChanged(collapsed);
}
