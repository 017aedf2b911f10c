/*
 * Puts a ZidIva window on screen for a test and looks up its widgets and actions by object name.
 * The constructor and trigger() both wait for the operation runner to go idle, so a test reads
 * finished results. A test class calls sharedKeyring() first and passes that home's appDir() to
 * the windows it builds.
 */
#include "testwindow.h"

#include "operationrunner.h"
#include "testhome.h"
#include "waitidle.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QtTest>

TestWindow::TestWindow(const QString &appDir) : window(appDir)
{
    window.show();
    edit = window.findChild<QPlainTextEdit *>(QStringLiteral("edit"));
    list = window.findChild<QListWidget *>(QStringLiteral("listWidget"));
    runner = window.findChild<OperationRunner *>(QStringLiteral("operationRunner"));
    // The key list fills in the background.
    QVERIFY(waitForIdle(&window));
}

QAction *TestWindow::action(const char *name) const
{
    return window.findChild<QAction *>(QLatin1String(name));
}

void TestWindow::trigger(const char *name)
{
    action(name)->trigger();
    QVERIFY(waitForIdle(&window));
}

void TestWindow::tick(const TestHome &home, const QStringList &ids)
{
    // A key's row is its position in this list, so each id must be in the keyring: indexOf() gives
    // -1 otherwise, and no row has that number.
    const QStringList order = home.keyIds();
    for (const QString &id : ids)
        list->item(int(order.indexOf(id)))->setCheckState(Qt::Checked);
}

bool TestWindow::idle() const
{
    return !runner->isBusy();
}

std::unique_ptr<TestHome> sharedKeyring(const QStringList &keyFiles)
{
    QApplication::setQuitOnLastWindowClosed(false);
    auto home = std::make_unique<TestHome>();
    if (!home->isValid()) {
        qWarning("the test keyring could not be made");
        return nullptr;
    }
    if (!home->importKeys(keyFiles)) {
        qWarning("the keys %s could not be put into the test keyring", qPrintable(keyFiles.join(QLatin1String(", "))));
        return nullptr;
    }
    return home;
}
