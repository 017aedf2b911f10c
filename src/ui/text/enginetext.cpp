#include "enginetext.h"

#include "documentswap.h"

#include <utility>

namespace {

// About what GPGME writes to the engine at once.
constexpr qsizetype pieceLength = 64 * 1024;

} // namespace

void EngineText::give(QString raw)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_raw = std::move(raw);
        m_hasText = true;
    }
    m_given.notify_all();
}

velmora::Input EngineText::input()
{
    // Every character is one byte in ASCII, and at most three in UTF-8.
    return velmora::Input([this] { return next(); }, m_length, qint64(m_length) * 3);
}

QByteArray EngineText::next()
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_given.wait(lock, [this] { return m_hasText; });
    }
    if (m_at >= m_raw.size()) {
        m_raw = QString();
        return QByteArray();
    }
    qsizetype length = qMin(pieceLength, m_raw.size() - m_at);
    // A surrogate pair stays in one piece.
    if (m_at + length < m_raw.size() && m_raw.at(m_at + length - 1).isHighSurrogate())
        --length;
    const QByteArray bytes = DocumentSwap::engineBytes(QStringView(m_raw).sliced(m_at, length));
    m_at += length;
    return bytes;
}
