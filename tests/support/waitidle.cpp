#include "waitidle.h"

#include "operationrunner.h"

#include <QObject>
#include <QTest>

namespace {

OperationRunner *runnerOf(QObject *parent)
{
    return parent ? parent->findChild<OperationRunner *>(QStringLiteral("operationRunner")) : nullptr;
}

} // namespace

bool waitForIdle(QObject *parent, int timeoutMs)
{
    OperationRunner *runner = runnerOf(parent);
    if (!runner)
        return true;
    // A done handler may start the next operation (an import refreshes the key list), so
    // idle must hold once the events posted meanwhile have run.
    return QTest::qWaitFor(
        [runner] {
            if (runner->isBusy())
                return false;
            QCoreApplication::processEvents();
            return !runner->isBusy();
        },
        timeoutMs);
}

bool waitForBusy(QObject *parent, int timeoutMs)
{
    OperationRunner *runner = runnerOf(parent);
    return runner && QTest::qWaitFor([runner] { return runner->isBusy(); }, timeoutMs);
}
