/*
 * Asks for a password and encrypts the editor's text with it, using no keys. The password reaches
 * the engine through a passphrase provider set on a copy of the run's options.
 */
#include "encryptwithpasswordcommand.h"

#include "passworddialog.h"

#include <memory>

EncryptWithPasswordCommand::EncryptWithPasswordCommand(CommandHost &host, QObject *parent)
    : Command(host, parent), m_text(*this, host, editorText(host))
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
    // RunOptions takes a bare pointer to the provider, so the lambda shares ownership to keep it
    // alive for as long as the operation may call it.
    auto provider = std::make_shared<velmora::FixedPassphrase>(password);
    password.fill('\0');
    m_text.encrypt(
        tr("Encrypting with a password"),
        [provider](const velmora::RunOptions &options, const velmora::Input &input) {
            velmora::RunOptions withPassword = options;
            withPassword.passphrase = provider.get();
            return velmora::encryptSymmetric(withPassword, input);
        },
        tr("Encrypted with a password."));
}
