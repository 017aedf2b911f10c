/*
 * Revokes one user id in two operations, the second started from the callback of the first. The
 * first reads the key's details; its callback lets the user choose among the ids still valid and
 * confirm the choice. Only then does the second operation revoke the id, and its callback reports
 * the change. Leaving either dialog ends the command with the key untouched.
 */
#include "revokeuseridcommand.h"

#include "keytexts.h"

#include <QInputDialog>

RevokeUserIdCommand::RevokeUserIdCommand(CommandHost &host, QObject *parent) : KeyCareCommand(host, parent)
{
    setUpAction("revokeUserIdAct", tr("Revo&ke User ID..."), QString(),
                tr("Mark one of the user ids of your highlighted key as no longer valid"));
}

QString RevokeUserIdCommand::unavailableReason(const KeyInfo *key) const
{
    const QString reason = KeyCareCommand::unavailableReason(key);
    // The general reasons go first. Without a key there are no user ids to count, so that answer
    // stands.
    if (!reason.isEmpty() || !key)
        return reason;
    if (key->activeUserIds < 2)
        return tr("%1 has only one user id: revoke the key instead.").arg(keySentenceName(*key));
    return QString();
}

void RevokeUserIdCommand::execute(const KeyInfo &key)
{
    // Copied because the callbacks may run after the caller's key is gone.
    const QString fingerprint = key.fingerprint;
    const QString keyShown = keyName(key);
    run<velmora::KeyDetailsResult>(
        tr("Reading key details..."),
        [fingerprint](const velmora::RunOptions &options) { return velmora::keyDetails(options, fingerprint); },
        [this, fingerprint, keyShown](velmora::KeyDetailsResult &details) {
            if (!details.ok()) {
                failed(details, tr("The key could not be read: %1"));
                return;
            }
            // The two lists are filled in step: ids holds the text the engine needs to find the
            // user id, shown the form fit for display. An entry must go into both or neither.
            QStringList ids;
            QStringList shown;
            for (const velmora::UserIdDetails &uid : std::as_const(details.details.userIds)) {
                if (uid.revoked)
                    continue;
                ids << uid.userId;
                shown << velmora::displaySafe(uid.userId);
            }
            // Counts again from the details just read, which may differ from the key list. Three
            // user ids with two already revoked leave one, and the command stops.
            if (ids.size() < 2) {
                message(QMessageBox::Information, tr("%1 has only one user id: revoke the key instead.").arg(keyShown));
                return;
            }
            QInputDialog choose(host().dialogParent());
            choose.setObjectName(QStringLiteral("revokeUserIdDialog"));
            choose.setWindowTitle(title());
            choose.setLabelText(tr("Which user id is no longer valid?"));
            choose.setComboBoxItems(shown);
            choose.setComboBoxEditable(false);
            if (choose.exec() != QDialog::Accepted)
                return;
            // The dialog returns the displayed text, so its position in shown leads back to the
            // raw id.
            const qsizetype index = shown.indexOf(choose.textValue());
            if (index < 0)
                return;
            const QString userId = ids.at(index);
            const QString userIdShown = shown.at(index);
            // Asked last, with No as the default, because a revocation cannot be taken back.
            if (message(QMessageBox::Question,
                        tr("Revoke the user id %1? Everyone who gets your public key from now on sees that it is "
                           "no longer valid. This cannot be undone.")
                            .arg(userIdShown),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
                return;
            run<velmora::OperationResult>(
                tr("Revoking user id..."),
                [fingerprint, userId](const velmora::RunOptions &options) {
                    return velmora::revokeUserId(options, fingerprint, userId);
                },
                [this, fingerprint, userIdShown](velmora::OperationResult &result) {
                    if (!result.ok()) {
                        failed(result, tr("The user id could not be revoked: %1"));
                        return;
                    }
                    changed(fingerprint, tr("The user id %1 has been revoked.").arg(userIdShown));
                });
        });
}
