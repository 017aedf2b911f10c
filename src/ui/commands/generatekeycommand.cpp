/*
 * Asks for the details of a new key pair, has the engine make it and reports the result. The
 * parameters are shared by the work and its handler, which wipes the passphrase before anything
 * else.
 */
#include "generatekeycommand.h"

#include "generatekeydialog.h"
#include "isolate.h"
#include "keylist.h"
#include "keytexts.h"

#include <memory>

GenerateKeyCommand::GenerateKeyCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("generateKeyAct", tr("&Generate Key Pair..."), QString(), tr("Make a new key pair of your own"));
}

void GenerateKeyCommand::execute(const KeyInfo &)
{
    GenerateKeyDialog dialog(host().dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto params = std::make_shared<velmora::GenerateKeyParams>(dialog.takeParams());
    // Taken before the run starts, and falls back to the e-mail address when the name is empty.
    const QString shownName = velmora::displaySafe(params->name.isEmpty() ? params->email : params->name);
    run<velmora::GenerateKeyResult>(
        tr("Generating key pair..."),
        [params](const velmora::RunOptions &options) { return velmora::generateKey(options, *params); },
        [this, params, shownName](velmora::GenerateKeyResult &result) {
            // Comes ahead of every return below, so success, failure and cancel all pass through
            // it. fill() overwrites the bytes before clear() drops them.
            params->passphrase.fill('\0');
            params->passphrase.clear();
            // Depends on the fingerprint rather than on ok(), because a run that failed or was
            // cancelled may still have added a key that the list should show.
            if (!result.fingerprint.isEmpty())
                host().keyListPanel()->refreshKeepingTicks();
            // A cancel that left a half-made key behind is said plainly.
            if (result.cancelled() && result.detail.isEmpty())
                return;
            if (!result.ok()) {
                QString text = tr("The key pair could not be made: %1").arg(crypt().errorMessage(result.error));
                if (!result.detail.isEmpty())
                    text += QLatin1Char('\n') + result.detail;
                message(QMessageBox::Warning, text);
                return;
            }
            host().showStatus(tr("New key pair for %1: %2")
                                  .arg(velmora::isolated(shownName), groupedFingerprint(result.fingerprint)));
        });
}
