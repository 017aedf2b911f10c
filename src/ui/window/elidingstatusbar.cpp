/*
 * Paints the status message cut with an ellipsis to the room that the bar's child widgets leave,
 * and offers the full message as a tool tip while it is cut. Painting and tool tip both go through
 * the same measuring and shortening, so they agree. The tip is worked out again when the message,
 * the bar's size or the set of widgets changes.
 */
#include "elidingstatusbar.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QSizeGrip>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

ElidingStatusBar::ElidingStatusBar(QWidget *parent) : QStatusBar(parent)
{
    connect(this, &QStatusBar::messageChanged, this, &ElidingStatusBar::updateTip);
}

// In a bar 400 wide, laid out left to right, right starts at 388; a widget at x 300 brings it to
// 298, so the message gets 292 from x 6. Right to left, widgets push the left edge instead. Hidden
// children and those that are windows take no room in the bar.
QRect ElidingStatusBar::messageRect() const
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int left = 6;
    int right = width() - 12;
    for (const QObject *child : children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (!widget || !widget->isVisible() || widget->isWindow())
            continue;
        if (qobject_cast<const QSizeGrip *>(widget)) {
            if (rtl)
                left = qMax(left, widget->x() + widget->width());
            else
                right = qMin(right, widget->x());
            continue;
        }
        if (rtl)
            left = qMax(left, widget->x() + widget->width() + 2);
        else
            right = qMin(right, widget->x() - 2);
    }
    // Widgets may leave no room at all; the width then stops at 0 instead of going negative.
    return QRect(left, 0, qMax(0, right - left), height());
}

QString ElidingStatusBar::shownMessage() const
{
    return fontMetrics().elidedText(currentMessage(), Qt::ElideRight, messageRect().width());
}

void ElidingStatusBar::paintEvent(QPaintEvent *event)
{
    const QString message = currentMessage();
    // With no message there is nothing to shorten, so the base class paints alone.
    if (message.isEmpty()) {
        QStatusBar::paintEvent(event);
        return;
    }
    // As QStatusBar paints, with the message shortened to its room.
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_PanelStatusBar, &option, &painter, this);
    for (const QObject *child : children()) {
        const auto *widget = qobject_cast<const QWidget *>(child);
        if (!widget || !widget->isVisible() || widget->isWindow() || qobject_cast<const QSizeGrip *>(widget))
            continue;
        QStyleOption frame;
        // The frame reaches 2 pixels past the widget on each side, the same gap that messageRect()
        // keeps free beside it.
        frame.rect = widget->geometry().adjusted(-2, -1, 2, 1);
        frame.palette = palette();
        frame.state = QStyle::State_None;
        style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &frame, &painter, widget);
    }
    painter.setPen(palette().windowText().color());
    painter.drawText(messageRect(), Qt::AlignLeading | Qt::AlignVCenter | Qt::TextSingleLine, shownMessage());
}

void ElidingStatusBar::resizeEvent(QResizeEvent *event)
{
    QStatusBar::resizeEvent(event);
    updateTip();
}

// The update waits for the next turn of the event loop: at this point the layout has not yet moved
// the widgets, and measuring would give the old room. The event itself still goes to the base
// class.
bool ElidingStatusBar::event(QEvent *event)
{
    // The permanent widgets come and go (an operation's progress, the verdict): the room with them.
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildRemoved)
        QTimer::singleShot(0, this, &ElidingStatusBar::updateTip);
    return QStatusBar::event(event);
}

void ElidingStatusBar::updateTip()
{
    const QString message = currentMessage();
    // An empty string removes the tip, so one left from a longer message does not stay once the
    // current message fits.
    setToolTip(!message.isEmpty() && shownMessage() != message ? message : QString());
}
