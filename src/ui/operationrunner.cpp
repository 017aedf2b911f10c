#include "operationrunner.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <csignal>
#include <pthread.h>
#endif

OperationRunner::OperationRunner(QObject *parent) : QObject(parent)
{
    m_watchdog = new QTimer(this);
    m_watchdog->setInterval(500);
    connect(m_watchdog, &QTimer::timeout, this, &OperationRunner::checkEngine);
}

gpgme_error_t OperationRunner::engineLostError()
{
    return gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_EPIPE);
}

QString OperationRunner::engineLostText()
{
    return tr("The engine ended before the operation was done.");
}

void OperationRunner::checkEngine()
{
    if (!m_cancel || m_cancel->isCancelled() || !velmora::runningEngines().isEmpty())
        return;
    // Breaking a pipe nobody reads changes nothing but the wait; so no guess is needed
    // about whether the engine is between two runs.
    if (velmora::breakDeadPipes())
        m_engineLost = true;
}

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
    m_engineLost = false;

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
        m_watchdog->stop();
        m_cancel.reset();
        if (m_cancelRepeat)
            m_cancelRepeat->stop();
        m_name.clear();
        emit finished();
        done();
    });
    emit started(name);
    m_thread->start();
    m_watchdog->start();
    return true;
}

void OperationRunner::cancel()
{
    if (!m_cancel)
        return;
    m_cancel->cancel();
    // GPGME sees a cancellation only when the engine speaks; one that stays silent (stalled,
    // or waiting for something) is asked to end. One operation can run several engine calls,
    // so this goes on until the worker has ended.
    if (!m_cancelRepeat) {
        m_cancelRepeat = new QTimer(this);
        m_cancelRepeat->setInterval(200);
        connect(m_cancelRepeat, &QTimer::timeout, this, [this] {
            if (!m_cancel) {
                m_cancelRepeat->stop();
                return;
            }
            m_cancel->cancel();
            velmora::stopRunningEngines();
        });
    }
    m_cancelRepeat->start();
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
