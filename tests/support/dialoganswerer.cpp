/*
 * Each answerer runs a repeating timer that looks at the active modal widget, which keeps firing
 * while a dialog's own event loop holds up the test. A poll records what the dialog says, takes
 * the next handler off the queue and runs it on the dialog. The list of live answerers decides who
 * may act. The ready-made handlers reject a dialog of a type they were not made for, so the code
 * that opened it gets control back.
 */
#include "dialoganswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QStringList>

namespace {

constexpr int pollMs = 10;
constexpr int unexpectedAfterPolls = 200; // two seconds

// The answerers alive, innermost last.
QList<DialogAnswerer *> answerers;

DialogAnswerer::Seen describe(QWidget *w)
{
    DialogAnswerer::Seen s;
    s.className = QString::fromLatin1(w->metaObject()->className());
    s.title = w->windowTitle();
    if (auto *box = qobject_cast<QMessageBox *>(w)) {
        s.text = box->text();
        s.details = box->detailedText();
    } else if (auto *input = qobject_cast<QInputDialog *>(w))
        s.text = input->labelText();
    return s;
}

void rejectWidget(QWidget *w)
{
    if (auto *dialog = qobject_cast<QDialog *>(w))
        dialog->reject();
    else
        w->close();
}

} // namespace

DialogAnswerer::DialogAnswerer(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(pollMs);
    connect(&m_timer, &QTimer::timeout, this, &DialogAnswerer::poll);
    m_timer.start();
    answerers.append(this);
}

DialogAnswerer::~DialogAnswerer()
{
    // Off the list before the modals are closed: closeAllModals() processes events, and a poll of
    // this answerer during that time must not answer anything.
    answerers.removeOne(this);
    closeAllModals();
}

QString DialogAnswerer::unexpectedReport() const
{
    QStringList lines;
    for (const Seen &seen : m_unexpected)
        lines << QStringLiteral("unexpected %1 \"%2\": %3").arg(seen.className, seen.title, seen.text);
    return lines.join(QLatin1Char('\n'));
}

QString DialogAnswerer::finish(std::unique_ptr<DialogAnswerer> &answerer)
{
    const QString report = answerer ? answerer->unexpectedReport() : QString();
    answerer.reset();
    return report;
}

void DialogAnswerer::enqueue(const Handler &handler)
{
    m_queue.enqueue(handler);
}

void DialogAnswerer::poll()
{
    // Answerers further down keep their timers running but do nothing until they are last again.
    if (answerers.isEmpty() || answerers.last() != this)
        return;
    QWidget *w = QApplication::activeModalWidget();
    if (!w || !w->isVisible())
        return;
    // A dialog that no handler is left for, or one that stayed open after its handler ran,
    // is closed after a while, so the test fails instead of hanging.
    if (w == m_lastHandled || m_queue.isEmpty()) {
        // The count belongs to one dialog, and a different one coming to the front starts it anew.
        if (w != m_waiting) {
            m_waiting = w;
            m_waitingPolls = 0;
        }
        if (++m_waitingPolls >= unexpectedAfterPolls) {
            // Described before it is rejected, as a dialog may delete itself on closing.
            const Seen seen = describe(w);
            for (DialogAnswerer *answerer : answerers)
                answerer->m_unexpected << seen;
            qWarning("closing an unexpected %s \"%s\": %s", qPrintable(seen.className), qPrintable(seen.title),
                     qPrintable(seen.text));
            // A dialog that survives the rejection counts as handled, so it waits again and does
            // not use up a later handler.
            m_lastHandled = w;
            m_waiting = nullptr;
            rejectWidget(w);
        }
        return;
    }
    // Remembered so that a dialog still open at the next poll does not take the handler meant for
    // the one after it.
    m_lastHandled = w;
    m_seen << describe(w);
    const Handler handler = m_queue.dequeue();
    handler(w);
}

DialogAnswerer::Handler DialogAnswerer::acceptInput(const QString &text)
{
    // The handler runs after this call has returned, so it holds its own copy of the text.
    return [text](QWidget *w) {
        if (auto *input = qobject_cast<QInputDialog *>(w)) {
            input->setTextValue(text);
            input->accept();
        } else {
            rejectWidget(w);
        }
    };
}

DialogAnswerer::Handler DialogAnswerer::reject()
{
    return [](QWidget *w) { rejectWidget(w); };
}

DialogAnswerer::Handler DialogAnswerer::press(QMessageBox::StandardButton button)
{
    return [button](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        // A button the box does not have gives null, and the box is then rejected.
        QAbstractButton *b = box ? box->button(button) : nullptr;
        if (b)
            b->click();
        else
            rejectWidget(w);
    };
}

DialogAnswerer::Handler DialogAnswerer::chooseFile(const QString &path)
{
    return [path](QWidget *w) {
        if (auto *dialog = qobject_cast<QFileDialog *>(w)) {
            dialog->selectFile(path);
            // selectFile() leaves a focused name field empty while the directory is still being read.
            if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            static_cast<QDialog *>(dialog)->accept(); // QFileDialog's override is protected
        } else {
            rejectWidget(w);
        }
    };
}

void DialogAnswerer::closeAllModals()
{
    // Closing one dialog can uncover another, so this goes round until none is active; the limit
    // ends it when a widget refuses to close.
    for (int guard = 0; guard < 20; ++guard) {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        rejectWidget(w);
        QApplication::processEvents();
    }
}
