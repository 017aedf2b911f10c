/*
 * Names the user's own keys that have expired or soon will in one status bar message. It is
 * connected to the key list's refreshed signal, so the warning is worked out afresh from the list
 * after each refresh.
 */
#include "zidiva.h"

#include "keylist.h"
#include "keytexts.h"

#include <QSet>
#include <QStatusBar>

#include <algorithm>

void ZidIva::warnAboutExpiry()
{
    // Each own key once (a key may be listed with its secret part and again without), the soonest first.
    QList<KeyInfo> atRisk;
    QSet<QString> seen;
    for (const KeyInfo &key : keyList->keys()) {
        if (key.hasSecretKey && expiryWarning(key) != ExpiryWarning::None && !seen.contains(key.fingerprint)) {
            seen.insert(key.fingerprint);
            atRisk.append(key);
        }
    }
    if (atRisk.isEmpty())
        return;
    // Already expired keys come first, having the earliest dates; keys with equal dates keep their
    // order in the list.
    std::stable_sort(atRisk.begin(), atRisk.end(),
                     [](const KeyInfo &a, const KeyInfo &b) { return a.expires < b.expires; });
    const auto named = [](const KeyInfo &key) {
        return velmora::displaySafe(key.name.isEmpty() ? key.email : key.name);
    };
    QString text;
    if (atRisk.size() == 1) {
        const KeyInfo &key = atRisk.first();
        text = expiryWarning(key) == ExpiryWarning::Expired
                   ? tr("Your key %1 expired on %2. Extend it with Crypt > My Key > Change Expiry...")
                   : tr("Your key %1 expires on %2. Extend it with Crypt > My Key > Change Expiry...");
        // Both values go in with one arg() call: chained calls would fill a "%2" that is part of a
        // key's name.
        text = text.arg(named(key), expiryText(key.expires));
    } else {
        QStringList keys;
        for (const KeyInfo &key : std::as_const(atRisk))
            keys.append((expiryWarning(key) == ExpiryWarning::Expired ? tr("%1 expired on %2") : tr("%1 expires on %2"))
                            .arg(named(key), expiryText(key.expires)));
        text = tr("Your keys need a new expiry date: %1. Extend them with Crypt > My Key > Change Expiry...")
                   .arg(keys.join(QStringLiteral("; ")));
    }
    // Without a timeout the warning stays until another message replaces it or it is cleared.
    statusBar()->showMessage(text);
}
