#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QWidget;

// Answers the application's modal dialogs from the test, one handler per dialog in turn.
// A modal dialog that no handler is left for, or that stays open after its handler ran, is
// closed after two seconds and recorded in unexpected(), so a test fails instead of hanging.
// Answerers nest: the one made last answers, and what it finds unexpected is recorded by the
// ones below it too, so one made in a test's init() and checked in cleanup() sees it all.
class DialogAnswerer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(QWidget *dialog)>;

    struct Seen
    {
        QString className;
        QString title;
        QString text;    // message box text, input dialog label
        QString details; // message box detailed text
    };

    explicit DialogAnswerer(QObject *parent = nullptr);
    ~DialogAnswerer() override;

    void enqueue(const Handler &handler);
    int pending() const { return m_queue.size(); }
    const QList<Seen> &seen() const { return m_seen; }
    // The class names of the dialogs seen, in order.
    QStringList seenClasses() const
    {
        QStringList classes;
        for (const Seen &dialog : m_seen)
            classes << dialog.className;
        return classes;
    }
    const QList<Seen> &unexpected() const { return m_unexpected; }
    // The unexpected dialogs, one line each with class, title and text, for a failure message.
    QString unexpectedReport() const;
    // Ends answerer, if there is one, which closes the dialogs still open; its unexpectedReport(),
    // for the test's cleanup() to fail on.
    static QString finish(std::unique_ptr<DialogAnswerer> &answerer);

    // Ready-made handlers.
    static Handler acceptInput(const QString &text);          // QInputDialog: type text, press OK
    static Handler reject();                                  // any dialog: Cancel / Escape
    static Handler press(QMessageBox::StandardButton button); // QMessageBox
    static Handler chooseFile(const QString &path);           // QFileDialog: select path, accept

    // Closes whatever modal dialogs are still open.
    static void closeAllModals();

private:
    void poll();

    QTimer m_timer;
    QQueue<Handler> m_queue;
    QList<Seen> m_seen;
    QList<Seen> m_unexpected;
    QPointer<QWidget> m_lastHandled;
    QPointer<QWidget> m_waiting;
    int m_waitingPolls = 0;
};
