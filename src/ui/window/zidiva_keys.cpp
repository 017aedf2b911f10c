#include "zidiva.h"

#include "keylist.h"
#include "keytexts.h"

#include <QStatusBar>

void ZidIva::warnAboutExpiry()
{
    const QList<KeyInfo> keys = keyList->keys();
    const KeyInfo *first = nullptr;
    for (const KeyInfo &key : keys) {
        if (key.hasSecretKey && expiryWarning(key) != ExpiryWarning::None && (!first || key.expires < first->expires))
            first = &key;
    }
    if (!first)
        return;
    const QString name = velmora::displaySafe(first->name.isEmpty() ? first->email : first->name);
    const QString date = expiryText(first->expires);
    statusBar()->showMessage(
        expiryWarning(*first) == ExpiryWarning::Expired
            ? tr("Your key %1 expired on %2. Extend it with Crypt > Change Expiry...").arg(name, date)
            : tr("Your key %1 expires on %2. Extend it with Crypt > Change Expiry...").arg(name, date));
}
