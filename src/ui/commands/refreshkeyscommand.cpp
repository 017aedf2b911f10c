/*
 * Fetches a set of keys again and lists what changed in each. The set is the ticked keys, else the
 * highlighted ones, else the whole keyring, and it goes to one operation as fingerprints. The
 * callback rebuilds the key list, then builds one message with a line for each key and the reasons
 * for those that failed.
 */
#include "refreshkeyscommand.h"

#include "cryptnet.h"
#include "keylist.h"
#include "keytexts.h"

#include <QSet>

QString RefreshKeysCommand::changeText(const velmora::KeyChange &change)
{
    // Comes first because a key that was not found has no changes to describe.
    if (!change.found)
        return tr("not found where it came from; kept as it was");
    QStringList parts;
    if (change.revoked)
        parts.append(tr("revoked"));
    // An invalid new date stands for no expiry at all.
    if (change.expiryChanged)
        parts.append(change.newExpiry.isValid() ? tr("new expiry date %1").arg(expiryText(change.newExpiry))
                                                : tr("no longer expires"));
    for (const QString &uid : change.newUserIds)
        parts.append(tr("new user id %1").arg(velmora::displaySafe(uid)));
    for (const QString &uid : change.revokedUserIds)
        parts.append(tr("user id %1 revoked").arg(velmora::displaySafe(uid)));
    if (change.newSubkeys == 1)
        parts.append(tr("a new subkey"));
    else if (change.newSubkeys > 1)
        parts.append(tr("%1 new subkeys").arg(change.newSubkeys));
    // A revocation together with two new subkeys reads "revoked; 2 new subkeys".
    return parts.isEmpty() ? tr("unchanged") : parts.join(QLatin1String("; "));
}

RefreshKeysCommand::RefreshKeysCommand(CommandHost &host, QObject *parent) : NetworkCommand(host, parent)
{
    setUpAction("refreshKeysAct", tr("&Refresh Keys"), QString(),
                tr("Fetch the highlighted or ticked keys, or all keys, again from where they came"));
}

QString RefreshKeysCommand::unavailableReason(const KeyInfo *key) const
{
    // The highlighted key does not matter, since the command can fall back to all keys; only an
    // empty keyring rules it out.
    Q_UNUSED(key);
    if (host().keyListPanel()->keys().isEmpty())
        return tr("The keyring holds no keys.");
    return QString();
}

void RefreshKeysCommand::execute(const KeyInfo &)
{
    KeyList *list = host().keyListPanel();
    QStringList fingerprints;
    for (const KeyInfo &key : list->checkedKeys())
        fingerprints.append(key.fingerprint);
    // Highlighted rows count only when nothing is ticked.
    if (fingerprints.isEmpty()) {
        const QStringList selected = list->selectedKeyIds();
        const QSet<QString> wanted(selected.cbegin(), selected.cend());
        for (const KeyInfo &key : list->keys()) {
            // A selected id may be a key id or a fingerprint, so both are compared; the operation
            // is given the fingerprint either way.
            if (wanted.contains(key.keyId) || wanted.contains(key.fingerprint))
                fingerprints.append(key.fingerprint);
        }
    }
    // Also reached when the selected ids match no key in the list.
    if (fingerprints.isEmpty()) {
        for (const KeyInfo &key : list->keys())
            fingerprints.append(key.fingerprint);
    }
    if (fingerprints.isEmpty())
        return;
    const QString server = keyServer();
    run<velmora::RefreshResult>(
        fingerprints.size() == 1 ? tr("Refreshing 1 key...") : tr("Refreshing %1 keys...").arg(fingerprints.size()),
        [fingerprints](const velmora::RunOptions &options) { return velmora::refreshKeys(options, fingerprints); },
        [this](velmora::RefreshResult &result) {
            // Done even after a cancel or an error, as some keys may have been updated by then.
            host().keyListPanel()->refresh();
            if (result.cancelled())
                return;
            // This error is for the refresh as a whole; errors of single keys are gathered below,
            // and those keys still get their line.
            if (!result.ok()) {
                message(QMessageBox::Warning, keyServerProblem(result.error));
                return;
            }
            QStringList lines;
            QStringList problems;
            for (const velmora::KeyChange &change : std::as_const(result.keys)) {
                const QString name = velmora::displaySafe(change.name.isEmpty() ? change.fingerprint : change.name);
                lines.append(tr("%1 (%2): %3").arg(name, groupedFingerprint(change.fingerprint), changeText(change)));
                if (change.error)
                    problems.append(reason(change.error));
            }
            QString text = tr("What the refresh changed:") + QLatin1Char('\n') + lines.join(QLatin1Char('\n'));
            // Three keys that fail for the same reason name it once.
            problems.removeDuplicates();
            if (!problems.isEmpty())
                text += QLatin1Char('\n') +
                        tr("Some keys could not be fetched: %1").arg(problems.join(QLatin1String("; ")));
            message(problems.isEmpty() ? QMessageBox::Information : QMessageBox::Warning, text);
        });
}
