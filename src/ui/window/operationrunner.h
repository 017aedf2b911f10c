#pragma once

#include "cryptcore.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <type_traits>

// Whether a result type is a list of engine results, one for each block a run went through.
template<typename T> struct IsResultList : std::false_type
{
};
template<typename T> struct IsResultList<QList<T>> : std::is_base_of<velmora::OperationResult, T>
{
};

// Runs one engine operation at a time on a worker thread, so the window keeps painting, and
// hands its result back on the GUI thread. The operation gets a RunOptions with the runner's
// cancellation and progress reporting filled in.
class OperationRunner : public QObject
{
    Q_OBJECT

public:
    explicit OperationRunner(QObject *parent = nullptr);
    ~OperationRunner() override;

    bool isBusy() const { return m_busy; }
    QString operationName() const { return m_name; }

    // Starts work(options) on a worker thread unless one is running already (then returns false);
    // done(result) follows on the GUI thread, after finished() has unlocked the caller.
    template<typename Result>
    bool start(const QString &name, const velmora::RunOptions &options,
               std::function<Result(const velmora::RunOptions &)> work, std::function<void(Result &)> done)
    {
        auto result = std::make_shared<Result>();
        return startWork(
            name, options, [work, result](const velmora::RunOptions &opts) { *result = work(opts); },
            [this, done, result] {
                if constexpr (std::is_base_of_v<velmora::OperationResult, Result>) {
                    if (result->cancelled())
                        emit cancelled();
                } else if constexpr (IsResultList<Result>::value) {
                    // A run over several blocks stops at the one that was cancelled.
                    if (!result->isEmpty() && result->last().cancelled())
                        emit cancelled();
                }
                done(*result);
            });
    }

    // Ends the running operation; its result then says cancelled. The operation's own thread
    // ends its engine, so a silent one does not keep it waiting.
    void cancel();
    // Keeps the GUI thread's events going until no operation runs (a prompt may still be asked).
    void waitUntilIdle();

signals:
    void started(const QString &name);
    // percent of the work done, or -1 while the engine gives no total.
    void progressChanged(int percent);
    void finished();
    // The operation that just finished ended because it was cancelled (emitted before its done()).
    void cancelled();

private:
    class Worker;

    bool startWork(const QString &name, const velmora::RunOptions &options,
                   std::function<void(const velmora::RunOptions &)> work, std::function<void()> done);

    // One thread for all operations, started with the first: a thread of its own took each one
    // half a millisecond longer to begin, beside what the window does on started().
    std::unique_ptr<Worker> m_worker;
    bool m_busy = false;
    std::shared_ptr<velmora::Cancellation> m_cancel;
    QString m_name;
};
