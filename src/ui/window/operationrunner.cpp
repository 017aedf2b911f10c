#include "operationrunner.h"

#include <QCoreApplication>
#include <QEventLoop>

#ifdef Q_OS_UNIX
#include <csignal>
#include <pthread.h>
#endif

OperationRunner::OperationRunner(QObject *parent) : QObject(parent) {}

OperationRunner::~OperationRunner()
{
    // The worker reports to this object; it must be gone first.
    if (m_thread) {
        cancel();
        waitUntilIdle();
    }
}

bool OperationRunner::startWork(const QString &name, const velmora::RunOptions &options,
                                std::function<void(const velmora::RunOptions &)> work, std::function<void()> done)
{
    if (m_thread)
        return false;
    m_name = name;
    m_cancel = std::make_shared<velmora::Cancellation>();

    auto runOptions = std::make_shared<velmora::RunOptions>(options);
    runOptions->cancel = m_cancel.get();
    runOptions->progress = [this](qint64 current, qint64 total) {
        // Called on the worker thread; the signal crosses to the GUI thread queued.
        const int percent = total > 0 ? int(qBound(qint64(0), current * 100 / total, qint64(100))) : -1;
        emit progressChanged(percent);
    };
    const auto keepCancel = m_cancel;
    m_thread = QThread::create([work, runOptions, keepCancel] {
#ifdef Q_OS_UNIX
        // A write to a dead engine is to fail with EPIPE, not to end the process.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
#endif
        work(*runOptions);
    });
    connect(m_thread, &QThread::finished, this, [this, done] {
        m_thread->deleteLater();
        m_thread = nullptr;
        m_cancel.reset();
        m_name.clear();
        emit finished();
        done();
    });
    // The engine's start comes first: what the window does on started() need not delay it.
    m_thread->start();
    emit started(name);
    return true;
}

void OperationRunner::cancel()
{
    if (m_cancel)
        m_cancel->cancel();
}

void OperationRunner::waitUntilIdle()
{
    if (!m_thread)
        return;
    // Not QThread::wait(): the worker may be waiting for the GUI thread to answer a prompt.
    QEventLoop loop;
    connect(this, &OperationRunner::finished, &loop, &QEventLoop::quit);
    if (m_thread)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}
