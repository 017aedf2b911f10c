/*
 * Asks for a name and an e-mail address in a dialog, then has run() add them to the highlighted
 * key as a user id. The second lambda takes the result and either passes a failure to failed() or
 * reports the change with the key's fingerprint.
 */
#include "adduseridcommand.h"

#include "adduseriddialog.h"
#include "isolate.h"

AddUserIdCommand::AddUserIdCommand(CommandHost &host, QObject *parent) : KeyCareCommand(host, parent)
{
    setUpAction("addUserIdAct", tr("Add &User ID..."), QString(),
                tr("Add a further name and e-mail address to your highlighted key"));
}

void AddUserIdCommand::execute(const KeyInfo &key)
{
    AddUserIdDialog dialog(keyName(key), host().dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The lambdas capture these copies by value, so neither refers to the dialog, which ends with
    // execute().
    const QString fingerprint = key.fingerprint;
    const QString name = dialog.name();
    const QString email = dialog.email();
    const QString keyShown = keyName(key);
    run<velmora::OperationResult>(
        tr("Adding user id..."),
        [fingerprint, name, email](const velmora::RunOptions &options) {
            return velmora::addUserId(options, fingerprint, name, email);
        },
        [this, fingerprint, name, email, keyShown](velmora::OperationResult &result) {
            if (!result.ok()) {
                failed(result, tr("The user id could not be added: %1"));
                return;
            }
            // A name or an address alone is shown as it is; with both, the address follows in
            // angle brackets.
            const QString added = email.isEmpty()  ? name
                                  : name.isEmpty() ? email
                                                   : name + QStringLiteral(" <") + email + QLatin1Char('>');
            changed(
                fingerprint,
                tr("%1 now also has the user id %2.").arg(keyShown, velmora::isolated(velmora::displaySafe(added))));
        });
}
