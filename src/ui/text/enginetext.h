#pragma once

#include "cryptcore.h"

#include <QString>

#include <condition_variable>
#include <mutex>

// A text for the engine that is copied out of its place only once the engine has been started:
// starting it forks this process, which takes the longer the more memory the process holds, and
// a large text's copy and its bytes are tens of megabytes. The bytes (engineBytes()) are made
// piece by piece on the operation's thread as the engine reads them.
class EngineText
{
public:
    // length: the text's length in characters, known before the text itself.
    explicit EngineText(qsizetype length) : m_length(length) {}

    // On the GUI thread, once: the text as QTextDocument::toRawText gives it.
    void give(QString raw);
    // The engine's input; it waits for the text where the engine reads before it was given.
    velmora::Input input();

private:
    QByteArray next();

    const qsizetype m_length;
    std::mutex m_mutex;
    std::condition_variable m_given;
    bool m_hasText = false;
    QString m_raw;
    // The operation thread's own.
    qsizetype m_at = 0;
};
