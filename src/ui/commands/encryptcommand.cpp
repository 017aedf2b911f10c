/*
 * Encrypts the editor's text for keys through the shared TextOperation, without a signer. The
 * lambda drops the unused signer argument, so that velmora::encrypt fits the callback shape that
 * signing operations share.
 */
#include "encryptcommand.h"

EncryptCommand::EncryptCommand(CommandHost &host, QObject *parent)
    : Command(host, parent), m_text(*this, host, editorText(host))
{
    setUpAction("encryptAct", tr("&Encrypt"), tr("Ctrl+E"), tr("Encrypt Message"), QStringLiteral("encrypted.png"));
}

void EncryptCommand::execute(const KeyInfo &)
{
    m_text.encryptForKeys(tr("Encrypting"), TextOperation::Signer::None,
                          [](const velmora::RunOptions &options, const QStringList &recipients, const QString &,
                             const velmora::Input &input) { return velmora::encrypt(options, recipients, input); });
}
