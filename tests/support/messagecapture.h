#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// Records every debug message, as the bytes Qt's default handler would write (without the
// line end), while it lives; other message types go on to the previous handler.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();

    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QList<QByteArray> lines() const;
    bool contains(const QByteArray &part) const;

private:
    QtMessageHandler m_previous = nullptr;
};
