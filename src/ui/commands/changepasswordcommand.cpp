/*
 * Has the engine change a key's password, with a callback that asks for the new one partway
 * through. execute() builds that callback, hands it to the worker and, once the work ends, drops
 * the kept passphrase before it tells success or failure. A flag shared by the callback and the
 * completion records whether the new password was empty.
 */
#include "changepasswordcommand.h"

#include "newpassworddialog.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <memory>

ChangePasswordCommand::ChangePasswordCommand(CommandHost &host, QObject *parent) : KeyCareCommand(host, parent)
{
    setUpAction("changePasswordAct", tr("Change Pass&word..."), QString(),
                tr("Protect your highlighted key with a new password"));
}

void ChangePasswordCommand::execute(const KeyInfo &key)
{
    const QString fingerprint = key.fingerprint;
    const QString name = keyName(key);
    QWidget *parent = host().dialogParent();
    // Shared because the closures are copied: the dialog sets it, the completion reads it.
    auto emptyChosen = std::make_shared<bool>(false);
    // Asked on the GUI thread while the engine waits, after the current password was given.
    const auto askNew = [parent, name, emptyChosen](QByteArray &password) {
        const auto ask = [&] {
            NewPasswordDialog dialog(name, parent);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            password = dialog.takePassword();
            *emptyChosen = password.isEmpty();
            return true;
        };
        const QCoreApplication *app = QCoreApplication::instance();
        // A blocking queued call to the very thread that makes it would deadlock, so here the
        // dialog opens directly.
        if (QThread::currentThread() == app->thread())
            return ask();
        // Stays false when the dialog is rejected, which the engine gets as a refusal. The queued
        // lambda may refer to these locals because this thread waits for it.
        bool answered = false;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { answered = ask(); }, Qt::BlockingQueuedConnection);
        return answered;
    };
    run<velmora::OperationResult>(
        tr("Changing password..."),
        [fingerprint, askNew](const velmora::RunOptions &options) {
            return velmora::changePassword(options, fingerprint, askNew);
        },
        [this, fingerprint, name, emptyChosen](velmora::OperationResult &result) {
            // The kept password is the old one, or none that fits any more.
            crypt().clearPassphrase();
            if (!result.ok()) {
                failed(result, tr("The password could not be changed: %1"));
                return;
            }
            changed(fingerprint, *emptyChosen ? tr("%1 is no longer protected by a password.").arg(name)
                                              : tr("The password of %1 has been changed.").arg(name));
        });
}
