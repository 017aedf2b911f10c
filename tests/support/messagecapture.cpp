/*
 * A Qt message handler installed for the object's lifetime stores the chosen messages and passes
 * the rest to the handler it replaced. Qt takes a plain function, so the list and the filter are
 * shared by the whole file: starting a second capture clears the lines of the first.
 */
#include "messagecapture.h"

#include <QString>
#include <QStringList>

namespace {

QList<QByteArray> captured;
QtMessageHandler previousHandler = nullptr;
bool captureAll = false;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtDebugMsg || captureAll)
        captured << message.toLocal8Bit();
    else if (previousHandler)
        previousHandler(type, context, message);
}

} // namespace

MessageCapture::MessageCapture(Kinds kinds)
{
    captured.clear();
    captureAll = kinds == Kinds::All;
    m_previous = qInstallMessageHandler(capture);
    previousHandler = m_previous;
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
    previousHandler = nullptr;
    captureAll = false;
}

QList<QByteArray> MessageCapture::lines() const
{
    return captured;
}

bool MessageCapture::contains(const QByteArray &part) const
{
    // Messages are searched one by one, so a part that spans two of them is not found.
    for (const QByteArray &line : captured) {
        if (line.contains(part))
            return true;
    }
    return false;
}

QString MessageCapture::joined() const
{
    QStringList all;
    for (const QByteArray &line : captured)
        all << QString::fromLocal8Bit(line);
    return all.join(QLatin1Char('\n'));
}
