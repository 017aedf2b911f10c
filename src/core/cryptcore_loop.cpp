#include "cryptcore_p.h"

#include <cerrno>
#include <vector>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <poll.h>
#endif

namespace velmora {

#ifdef Q_OS_LINUX

namespace {

// Through a pipe of the default 64 KiB the engine reads and writes a large text markedly slower
// than through a file; a megabyte lets it work in large pieces.
constexpr int pipeSize = 1 << 20;
// How often a cancellation is looked for while the engine is quiet.
constexpr int pollMs = 100;

struct Handler
{
    int fd = -1;
    bool reading = false;
    gpgme_io_cb_t fnc = nullptr;
    void *fncData = nullptr;
    bool removed = false;
};

// GPGME's file descriptors for one operation, served by our own poll loop.
struct Loop
{
    std::vector<std::unique_ptr<Handler>> handlers;
    bool done = false;
    gpgme_error_t error = 0;

    static gpgme_error_t add(void *data, int fd, int dir, gpgme_io_cb_t fnc, void *fncData, void **tag)
    {
        auto *loop = static_cast<Loop *>(data);
        auto handler = std::make_unique<Handler>();
        handler->fd = fd;
        handler->reading = dir != 0;
        handler->fnc = fnc;
        handler->fncData = fncData;
        // Fails harmlessly for what is no pipe or above the user's pipe limit.
        ::fcntl(fd, F_SETPIPE_SZ, pipeSize);
        *tag = handler.get();
        loop->handlers.push_back(std::move(handler));
        return 0;
    }

    static void remove(void *tag) { static_cast<Handler *>(tag)->removed = true; }

    static void event(void *data, gpgme_event_io_t type, void *typeData)
    {
        auto *loop = static_cast<Loop *>(data);
        if (type != GPGME_EVENT_DONE)
            return;
        loop->done = true;
        if (const auto *result = static_cast<gpgme_io_event_done_data_t>(typeData)) {
            if (!loop->error)
                loop->error = result->err ? result->err : result->op_err;
        }
    }
};

} // namespace

void useLargeBuffers(const GpgmeData &data)
{
    // GPGME otherwise moves 4 KiB per round of the loop.
    if (data)
        gpgme_data_set_flag(data.get(), "io-buffer-size", "1048576");
}

gpgme_error_t runWithLargePipes(OperationContext &ctx, const std::function<gpgme_error_t()> &start)
{
    Loop loop;
    gpgme_io_cbs callbacks{&Loop::add, &loop, &Loop::remove, &Loop::event, &loop};
    gpgme_set_io_cbs(ctx.get(), &callbacks);
    gpgme_error_t err = start();
    bool cancelled = false;
    while (!err && !loop.done) {
        std::vector<pollfd> polled;
        std::vector<Handler *> served;
        for (const auto &handler : loop.handlers) {
            if (handler->removed)
                continue;
            polled.push_back({handler->fd, short(handler->reading ? POLLIN : POLLOUT), 0});
            served.push_back(handler.get());
        }
        if (polled.empty())
            break;
        const int ready = ::poll(polled.data(), nfds_t(polled.size()), pollMs);
        if (ready < 0 && errno != EINTR) {
            err = gpgme_error_from_errno(errno);
            gpgme_cancel(ctx.get());
            break;
        }
        // The cancellation reaches GPGME when it next serves the engine; an engine busy without
        // a word is ended from here.
        if (!cancelled && ctx.options().cancel && ctx.options().cancel->isCancelled()) {
            cancelled = true;
            gpgme_cancel(ctx.get());
            continue;
        }
        for (size_t i = 0; ready > 0 && i < polled.size(); ++i) {
            if (!polled[i].revents || served[i]->removed)
                continue;
            const gpgme_error_t handlerError = served[i]->fnc(served[i]->fncData, served[i]->fd);
            if (handlerError && !loop.error)
                loop.error = handlerError;
        }
        std::vector<std::unique_ptr<Handler>> kept;
        for (auto &handler : loop.handlers) {
            if (!handler->removed)
                kept.push_back(std::move(handler));
        }
        loop.handlers = std::move(kept);
    }
    gpgme_io_cbs none{};
    gpgme_set_io_cbs(ctx.get(), &none);
    if (cancelled)
        return gpgme_error(GPG_ERR_CANCELED);
    return err ? err : loop.error;
}

#else

void useLargeBuffers(const GpgmeData &data)
{
    if (data)
        gpgme_data_set_flag(data.get(), "io-buffer-size", "1048576");
}

gpgme_error_t runWithLargePipes(OperationContext &ctx, const std::function<gpgme_error_t()> &start)
{
    const gpgme_error_t err = start();
    if (err)
        return err;
    gpgme_error_t status = 0;
    gpgme_wait(ctx.get(), &status, 1);
    return status;
}

#endif

} // namespace velmora
