/*
 * Asks for a password and encrypts the editor's text symmetrically with it. The text and its
 * prepared state are taken before run starts, and the work function uses captured copies of them.
 * The result callback passes the encrypted bytes and the same prepared state back to the host.
 */
#include "encryptwithpasswordcommand.h"

#include "documentswap.h"
#include "passworddialog.h"

#include <memory>

EncryptWithPasswordCommand::EncryptWithPasswordCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("encryptPasswordAct", tr("Encrypt with &Password..."), tr("Ctrl+Shift+P"),
                tr("Encrypt the text with a password instead of keys"));
}

void EncryptWithPasswordCommand::execute(const KeyInfo &)
{
    PasswordDialog dialog(host().dialogParent());
    if (dialog.exec() != QDialog::Accepted)
        return;
    QByteArray password = dialog.password();
    auto provider = std::make_shared<velmora::FixedPassphrase>(password);
    password.fill('\0');
    const QByteArray input = host().editorBytes();
    const std::shared_ptr<PreparedText> prepared = host().prepareText();
    run<velmora::EncryptResult>(
        tr("Encrypting with a password"),
        [provider, input, prepared](const velmora::RunOptions &options) {
            velmora::RunOptions withPassword = options;
            // RunOptions holds a bare pointer here, so the lambda's shared provider is what keeps
            // the passphrase object alive during the encryption.
            withPassword.passphrase = provider.get();
            return prepared->finished(velmora::encryptSymmetric(withPassword, input), &velmora::EncryptResult::output);
        },
        [this, prepared](velmora::EncryptResult &result) {
            QByteArray out;
            // When this returns false, neither the editor nor the status line is touched here.
            if (crypt().finishEncrypt(result, out)) {
                host().showBytes(out, prepared.get());
                host().showStatus(tr("Encrypted with a password."));
            }
        });
}
