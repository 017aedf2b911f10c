#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <QString>

// Records every debug message (or every message of any type), as the bytes Qt's default
// handler would write (without the line end), while it lives; messages not recorded go on
// to the previous handler.
class MessageCapture
{
public:
    enum class Kinds { Debug, All };

    explicit MessageCapture(Kinds kinds = Kinds::Debug);
    ~MessageCapture();

    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QList<QByteArray> lines() const;
    bool contains(const QByteArray &part) const;
    // Every line, one after the other, for a test's failure message.
    QString joined() const;

private:
    QtMessageHandler m_previous = nullptr;
};
