#include "messagecapture.h"

#include <QString>

namespace {

QList<QByteArray> captured;
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg)
        captured << message.toLocal8Bit();
    else if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

MessageCapture::MessageCapture()
{
    captured.clear();
    m_previous = qInstallMessageHandler(capture);
    previousHandler = m_previous;
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
    previousHandler = nullptr;
}

QList<QByteArray> MessageCapture::lines() const
{
    return captured;
}

bool MessageCapture::contains(const QByteArray &part) const
{
    for (const QByteArray &line : captured) {
        if (line.contains(part))
            return true;
    }
    return false;
}
