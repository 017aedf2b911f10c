#include "cryptcontext.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <functional>

namespace {

// Overwrites the characters before the string lets go of them. A buffer that is still
// shared belongs to someone else as well, and writing to it would only detach a copy.
void wipe(QString &text)
{
    if (!text.isEmpty() && text.isDetached()) {
        QChar *chars = text.data();
        std::fill(chars, chars + text.size(), QChar());
    }
    text.clear();
}

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

// The prompt and the kept passphrase belong to the GUI thread; an operation elsewhere waits.
void runOnGuiThread(const std::function<void()> &work)
{
    if (onGuiThread())
        work();
    else
        QMetaObject::invokeMethod(QCoreApplication::instance(), work, Qt::BlockingQueuedConnection);
}

void wipe(QByteArray &bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

} // namespace

bool CryptContext::providePassphrase(const Request &request, QByteArray &passphrase)
{
    bool answered = false;
    runOnGuiThread([&] {
        answered = request.fresh
                       ? askAfresh(request.userIdHint, request.previousWasBad, passphrase)
                       : answerOnGuiThread(request.userIdHint, request.previousWasBad, request.symmetric, passphrase);
    });
    return answered;
}

void CryptContext::passphraseRejected()
{
    runOnGuiThread([this] {
        forgetUnconfirmed();
        clearPassphrase();
    });
}

void CryptContext::passphraseSettled(bool accepted)
{
    const auto settle = [this, accepted] {
        if (accepted && !m_unconfirmedPassphrase.isEmpty()) {
            clearPassphrase();
            cachedPassphrase = m_unconfirmedPassphrase;
        }
        forgetUnconfirmed();
    };
    // Not waited for: it reaches the GUI thread before the operation's result does, and the
    // operation ends without holding its engine's pipes open meanwhile.
    if (!onGuiThread()) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), settle, Qt::QueuedConnection);
        return;
    }
    settle();
}

void CryptContext::forgetUnconfirmed()
{
    if (!m_unconfirmedPassphrase.isEmpty() && !m_unconfirmedPassphrase.isDetached()) {
        // Shared with the kept copy: only let go of it.
        m_unconfirmedPassphrase.clear();
        return;
    }
    wipe(m_unconfirmedPassphrase);
}

namespace {

// The prompt's words: whom the password is for, after a word on a wrong one.
QString promptLabel(const QString &uidHint, bool previousWasBad, bool symmetric)
{
    QString label;
    QString hint = uidHint;
    if (previousWasBad)
        label += QLatin1String("<i>") + CryptContext::tr("Wrong password.").toHtmlEscaped() +
                 QLatin1String("</i><br><br>\n\n");
    if (!hint.isEmpty()) {
        const qsizetype space = hint.indexOf(QLatin1Char(' '));
        if (space > 0)
            hint.remove(0, space);
        // The user id comes from a key, which anyone can make: it must not add markup.
        label += QLatin1String("<b>") + CryptContext::tr("Enter Password for").toHtmlEscaped() +
                 QLatin1String("</b><br>\n") + velmora::displaySafe(hint).toHtmlEscaped() + QLatin1Char('\n');
    } else if (symmetric) {
        label += CryptContext::tr("This message is protected by a password.").toHtmlEscaped() + QLatin1Char('\n');
    }
    return label;
}

} // namespace

bool CryptContext::askAfresh(const QString &uidHint, bool previousWasBad, QByteArray &passphrase)
{
    // Neither answered from the kept password nor kept: whoever sits at an unlocked window must
    // still know the key's password to change it or give it out.
    bool ok = false;
    QString typed =
        QInputDialog::getText(m_dialogParent, tr("Enter Password"), promptLabel(uidHint, previousWasBad, false),
                              QLineEdit::Password, QString(), &ok);
    if (ok)
        passphrase = typed.toUtf8();
    wipe(typed);
    return ok;
}

bool CryptContext::answerOnGuiThread(const QString &uidHint, bool previousWasBad, bool symmetric,
                                     QByteArray &passphrase)
{
    QString label;
    QString hint = uidHint;

    if (previousWasBad) {
        label += QLatin1String("<i>") + tr("Wrong password.").toHtmlEscaped() + QLatin1String("</i><br><br>\n\n");
        clearPassphrase();
        forgetUnconfirmed();
    }
    if (!hint.isEmpty()) {
        const qsizetype space = hint.indexOf(QLatin1Char(' '));
        if (space > 0)
            hint.remove(0, space);
        // The user id comes from a key, which anyone can make: it must not add markup.
        label += QLatin1String("<b>") + tr("Enter Password for").toHtmlEscaped() + QLatin1String("</b><br>\n") +
                 velmora::displaySafe(hint).toHtmlEscaped() + QLatin1Char('\n');
    } else if (symmetric) {
        label += tr("This message is protected by a password.").toHtmlEscaped() + QLatin1Char('\n');
    }

    // Every password-only message may have a password of its own, and a key's kept passphrase
    // is no answer for one: such a password is asked each time and never kept.
    const bool keep = !symmetric || !uidHint.isEmpty();
    // One operation may ask once per secret subkey: what was typed for the first answers the rest.
    if (keep && !cachedPassphrase.isEmpty()) {
        passphrase = cachedPassphrase;
        return true;
    }
    if (keep && !m_unconfirmedPassphrase.isEmpty()) {
        passphrase = m_unconfirmedPassphrase;
        return true;
    }
    bool ok = false;
    QString typed =
        QInputDialog::getText(m_dialogParent, tr("Enter Password"), label, QLineEdit::Password, QString(), &ok);
    if (ok && keep)
        m_unconfirmedPassphrase = typed.toUtf8();
    else if (ok)
        passphrase = typed.toUtf8();
    wipe(typed);
    if (!ok)
        return false;
    if (keep)
        passphrase = m_unconfirmedPassphrase;
    return true;
}

void CryptContext::clearPassphrase()
{
    if (cachedPassphrase.isEmpty())
        return;
    cachedPassphrase.fill('\0');
    // clear(), not truncate(): Qt 6 keeps the capacity on truncation, clear() lets the buffer go.
    cachedPassphrase.clear();
}
