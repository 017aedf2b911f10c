/*
 * Reads a key's details through the engine and opens a non-modal window with them. execute and
 * outside callers share the same path through showFor.
 */
#include "keydetailscommand.h"

#include "keydetailsdialog.h"

KeyDetailsCommand::KeyDetailsCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("keyDetailsAct", tr("Key De&tails..."), QString(), tr("Show everything about the highlighted key"));
}

void KeyDetailsCommand::execute(const KeyInfo &key)
{
    showFor(key.fingerprint);
}

void KeyDetailsCommand::showFor(const QString &fingerprint)
{
    // This is a public slot that can be called without going through execute, so it checks for a
    // fingerprint and an idle runner itself.
    if (fingerprint.isEmpty() || host().operationRunner()->isBusy())
        return;
    run<velmora::KeyDetailsResult>(
        tr("Reading key details..."),
        [fingerprint](const velmora::RunOptions &options) { return velmora::keyDetails(options, fingerprint); },
        [this](velmora::KeyDetailsResult &result) {
            if (!result.ok()) {
                if (!result.cancelled())
                    message(QMessageBox::Warning,
                            tr("The key could not be read: %1").arg(crypt().errorMessage(result.error)));
                return;
            }
            auto *dialog = new KeyDetailsDialog(result.details, host().dialogParent());
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            // Emitted before show, so a directly connected receiver can act on the window before
            // it appears.
            emit opened(dialog);
            dialog->show();
        });
}
