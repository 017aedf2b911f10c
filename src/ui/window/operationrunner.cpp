#include "operationrunner.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

#ifdef Q_OS_UNIX
#include <csignal>
#include <pthread.h>
#endif

// The runner's thread: it waits for the next operation and runs it.
class OperationRunner::Worker
{
public:
    Worker() : m_thread([this] { run(); }) {}

    ~Worker()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void post(std::function<void()> job)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_job = std::move(job);
        }
        m_wake.notify_one();
    }

private:
    void run()
    {
#ifdef Q_OS_UNIX
        // A write to a dead engine is to fail with EPIPE, not to end the process.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
#endif
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_job || m_stopping; });
                if (!m_job)
                    return;
                job = std::exchange(m_job, nullptr);
            }
            job();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_job;
    bool m_stopping = false;
    std::thread m_thread;
};

OperationRunner::OperationRunner(QObject *parent) : QObject(parent) {}

OperationRunner::~OperationRunner()
{
    // The worker reports to this object; it must be gone first.
    if (m_busy) {
        cancel();
        waitUntilIdle();
    }
    m_worker.reset();
}

bool OperationRunner::startWork(const QString &name, const velmora::RunOptions &options,
                                std::function<void(const velmora::RunOptions &)> work, std::function<void()> done)
{
    if (m_busy)
        return false;
    m_busy = true;
    m_name = name;
    m_cancel = std::make_shared<velmora::Cancellation>();

    auto runOptions = std::make_shared<velmora::RunOptions>(options);
    runOptions->cancel = m_cancel.get();
    runOptions->progress = [this](qint64 current, qint64 total) {
        // Called on the worker thread; the signal crosses to the GUI thread queued.
        const int percent = total > 0 ? int(qBound(qint64(0), current * 100 / total, qint64(100))) : -1;
        emit progressChanged(percent);
    };
    if (!m_worker)
        m_worker = std::make_unique<Worker>();
    // The engine's start comes first: what the window does on started() need not delay it.
    // What the operation holds goes back with its end and is let go of on the GUI thread, as
    // when it had a thread of its own.
    m_worker->post([this, work = std::move(work), runOptions, keepCancel = m_cancel, done]() mutable {
        work(*runOptions);
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done), work = std::move(work), runOptions = std::move(runOptions),
             keepCancel = std::move(keepCancel)] {
                m_busy = false;
                m_cancel.reset();
                m_name.clear();
                emit finished();
                done();
            },
            Qt::QueuedConnection);
    });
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
    if (!m_busy)
        return;
    // Not QThread::wait(): the worker may be waiting for the GUI thread to answer a prompt.
    QEventLoop loop;
    connect(this, &OperationRunner::finished, &loop, &QEventLoop::quit);
    if (m_busy)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
}
