#include "windowshortcuts.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

namespace {

// What a field is for: these stay the field's, although the window's editing actions share them.
// Other bindings give way (Ctrl+D deletes a character in a line edit on X11, and decrypts here).
bool isEditingKey(const QKeyEvent *key)
{
    static const QKeySequence::StandardKey editing[] = {QKeySequence::Copy,  QKeySequence::Cut,
                                                        QKeySequence::Paste, QKeySequence::SelectAll,
                                                        QKeySequence::Undo,  QKeySequence::Redo};
    for (QKeySequence::StandardKey standard : editing) {
        if (key->matches(standard))
            return true;
    }
    return false;
}

} // namespace

WindowShortcuts::WindowShortcuts(QWidget *window) : QObject(window), m_window(window)
{
    // Before any field's own handling, whichever field it is.
    QCoreApplication::instance()->installEventFilter(this);
}

bool WindowShortcuts::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType() ||
        static_cast<QWidget *>(watched)->window() != m_window)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // Plain and shifted keys are typing.
    if ((modifiers & ~Qt::ShiftModifier) == Qt::NoModifier || isEditingKey(key))
        return QObject::eventFilter(watched, event);
    const QKeySequence pressed(key->keyCombination());
    for (QAction *action : m_window->findChildren<QAction *>()) {
        if (!action->isEnabled())
            continue;
        for (const QKeySequence &shortcut : action->shortcuts()) {
            if (shortcut.matches(pressed) == QKeySequence::ExactMatch) {
                // Left unaccepted and kept from the field: the shortcut map takes the key.
                event->ignore();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
