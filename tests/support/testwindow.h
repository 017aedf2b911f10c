#pragma once

#include "zidiva.h"

#include <QString>
#include <QStringList>

#include <memory>

class QAction;
class QListWidget;
class QPlainTextEdit;
class OperationRunner;
class TestHome;

// A shown window on a test layout with the widgets tests reach for. It is constructed once the
// key list has filled, and trigger() returns once the command's background operation has ended.
struct TestWindow
{
    explicit TestWindow(const QString &appDir);

    QAction *action(const char *name) const;
    void trigger(const char *name);
    // Ticks the rows of ids; rows follow the engine's listing order.
    void tick(const TestHome &home, const QStringList &ids);
    bool idle() const;

    ZidIva window;
    QPlainTextEdit *edit = nullptr;
    QListWidget *list = nullptr;
    OperationRunner *runner = nullptr;
};

// For the initTestCase() of window tests whose test functions share a keyring: a window a test
// closes does not end the program, and the keyring holds the keys of the key files keyFiles from
// tests/data. Null, after a warning that says why, when it could not be made.
std::unique_ptr<TestHome> sharedKeyring(const QStringList &keyFiles);
