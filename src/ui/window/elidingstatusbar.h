#pragma once

#include <QStatusBar>

class QEvent;
class QPaintEvent;
class QResizeEvent;

// A status bar whose message, when longer than its room, is shortened with "..." and shown
// whole in the bar's tool tip, rather than cut off at the first permanent widget.
class ElidingStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    explicit ElidingStatusBar(QWidget *parent = nullptr);

    // The message as the bar shows it: currentMessage(), shortened to fit.
    QString shownMessage() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Where the message goes: from the left edge to the first permanent widget shown.
    QRect messageRect() const;
    void updateTip();
};
