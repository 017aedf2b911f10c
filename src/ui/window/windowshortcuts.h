#pragma once

#include <QObject>

class QEvent;
class QWidget;

// Gives the window's shortcuts (Ctrl+E, Ctrl+D ...) priority over the key bindings of its
// fields, such as a line edit's Ctrl+E ("end of line" on X11 desktops): a command then works from
// every field of the window, those added later included. The fields keep their editing keys
// (copy, paste, undo ...).
class WindowShortcuts : public QObject
{
    Q_OBJECT

public:
    explicit WindowShortcuts(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};
