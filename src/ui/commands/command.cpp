/*
 * Gives every command the same path from its action to execute(). setUpAction() connects the
 * action to trigger(), which checks the restrictions, settles on a key and only then executes.
 * updateState() applies related rules beforehand to enable or disable the action. Both fall back
 * on the only own key where the command allows it. setUpAction() must run before title() or
 * updateState(), which use the action without a null check.
 */
#include "command.h"

#include "keylist.h"
#include "keytexts.h"

#include <QAction>
#include <QKeySequence>
#include <QRegularExpression>

Command::Command(CommandHost &host, QObject *parent) : QObject(parent), m_host(host) {}

Command::~Command() = default;

void Command::setUpAction(const char *objectName, const QString &text, const QString &shortcut,
                          const QString &statusTip, const QString &iconFile)
{
    m_iconFile = iconFile;
    m_action = new QAction(text, this);
    m_action->setObjectName(QLatin1String(objectName));
    if (!shortcut.isEmpty())
        m_action->setShortcut(QKeySequence(shortcut));
    m_action->setStatusTip(statusTip);
    m_statusTip = statusTip;
    connect(m_action, &QAction::triggered, this, &Command::trigger);
}

QString Command::title() const
{
    QString text = m_action->text();
    // Drops each ampersand not followed by another: "C&hange Expiry..." becomes "Change Expiry"
    // once the dots go too, and "A && B" becomes "A & B".
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    if (text.endsWith(QLatin1String("...")))
        text.chop(3);
    return text;
}

void Command::updateState(bool locked, const KeyInfo *key)
{
    // Declared outside the if because key may point to it for the rest of the method.
    KeyInfo own;
    if (!key && worksOnOnlyOwnKey() && onlyOwnKey(own))
        key = &own;
    const QString reason = unavailableReason(key);
    // The lock counts only for commands that need idleness; a reason disables any command.
    m_action->setEnabled(!(locked && (restrictions() & NeedsIdle)) && reason.isEmpty());
    m_action->setStatusTip(reason.isEmpty() ? m_statusTip : reason);
    // A menu shows no status tip for a disabled entry, but it does show its tool tip.
    m_action->setToolTip(reason);
}

QString Command::unavailableReason(const KeyInfo *key) const
{
    if ((restrictions() & (NeedsKey | NeedsSecretKey | NeedsKeyring)) && m_host.keyListPanel()->keys().isEmpty())
        return tr("The keyring holds no keys yet: import one or generate your own key pair first.");
    if (key && (restrictions() & NeedsSecretKey) && !key->hasSecretKey)
        return secretKeyMissing(*key);
    return QString();
}

// On false, key may still hold the first of several own keys, so callers must not use it.
bool Command::onlyOwnKey(KeyInfo &key) const
{
    int found = 0;
    for (const KeyInfo &candidate : m_host.keyListPanel()->keys()) {
        if (candidate.hasSecretKey && ++found == 1)
            key = candidate;
    }
    return found == 1;
}

QString Command::secretKeyMissing(const KeyInfo &key) const
{
    return tr("%1 has no secret key in this keyring.").arg(keySentenceName(key));
}

QMessageBox::StandardButton Command::message(QMessageBox::Icon icon, const QString &text,
                                             QMessageBox::StandardButtons buttons,
                                             QMessageBox::StandardButton defaultButton) const
{
    return m_host.showMessage(icon, title(), text, buttons, defaultButton);
}

void Command::trigger()
{
    const Restrictions needs = restrictions();
    // trigger() is a public slot and can be called while the action is disabled, so the lock is
    // checked again.
    if ((needs & NeedsIdle) && m_host.operationRunner()->isBusy())
        return;
    KeyInfo key;
    if (needs & (NeedsKey | NeedsSecretKey)) {
        if (!m_host.keyListPanel()->currentKey(key)) {
            if (!worksOnOnlyOwnKey() || !onlyOwnKey(key)) {
                message(QMessageBox::Information,
                        tr("Select a key first: highlight it in the list, or tick just one."));
                return;
            }
            m_host.showStatus(
                tr("No key is highlighted: %1 works on your only key, %2.").arg(title(), keyRowText(key)));
        }
        // Needed for a highlighted or ticked key; the fallback key has its secret part by
        // definition.
        if ((needs & NeedsSecretKey) && !key.hasSecretKey) {
            message(QMessageBox::Warning, secretKeyMissing(key));
            return;
        }
    }
    // For a command that needs no key, this is a default-constructed KeyInfo.
    execute(key);
}
