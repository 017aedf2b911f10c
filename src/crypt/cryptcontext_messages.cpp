/*
 * Encrypts and decrypts messages through the core and turns each result into debug lines, a
 * message box and a bool. encrypt() and decrypt() run the core's operation and pass its result to
 * finishEncrypt() or finishDecrypt(), which code that ran the operation elsewhere calls directly.
 * The output is cleared first and filled only from a result without an error, so a failure never
 * leaves old text in it.
 */
#include "cryptcontext.h"
#include "plainmessage.h"

#include <QMessageBox>

void CryptContext::showFailure(const QString &title, const QString &text, QWidget *parent)
{
    showPlainMessage(parent, QMessageBox::Critical, title, text);
}

void CryptContext::showNoKeySelected() const
{
    showFailure(tr("No Key Selected"), tr("No Key Selected"), m_dialogParent);
}

void CryptContext::showEncryptError(const velmora::EncryptResult &result)
{
    if (result.cancelled())
        return;
    QString text = errorMessage(result.error);
    // The order matters: a detail about changed recipients replaces the engine's text, and only
    // otherwise are the unusable recipients' names appended to it.
    if (!result.detail.isEmpty() && (result.recipientsChanged || gpgme_err_code(result.error) == GPG_ERR_NO_DATA))
        text = result.detail;
    else if (!result.invalidRecipients.isEmpty() && gpgme_err_code(result.error) == GPG_ERR_UNUSABLE_PUBKEY)
        text += QStringLiteral(": ") + result.invalidNamed.join(QStringLiteral(", "));
    showFailure(tr("Error encrypting:"), text, m_dialogParent);
}

void CryptContext::showDecryptError(const velmora::DecryptResult &result)
{
    const gpgme_error_t code = result.error;
    if (code == 0 || result.cancelled())
        return;
    QString text = errorMessage(code);
    if (result.integrityFailure || result.outputTooLarge) {
        text = result.detail.isEmpty() ? text : result.detail;
    } else if (gpgme_err_code(code) == GPG_ERR_NO_SECKEY && !result.recipientKeyIds.isEmpty() &&
               m_engine.agentProblem.isEmpty()) {
        //: %1: why the message cannot be read, %2: the keys it is for
        text = tr("%1 for %2").arg(text, result.recipientsNamed.join(QStringLiteral(", ")));
    }
    showFailure(tr("Error decrypting:"), text, m_dialogParent);
}

bool CryptContext::encrypt(const QStringList &keyIds, const QByteArray &input, QByteArray &output)
{
    output.clear();
    if (keyIds.isEmpty()) {
        showNoKeySelected();
        return false;
    }
    if (!engineReady()) {
        showFailure(tr("Error encrypting:"), errorMessage(lastError), m_dialogParent);
        return false;
    }
    velmora::EncryptResult result = velmora::encrypt(runOptions(), keyIds, input);
    return finishEncrypt(result, output);
}

bool CryptContext::finishEncrypt(velmora::EncryptResult &result, QByteArray &output)
{
    output.clear();
    lastError = result.error;
    if (result.error) {
        // Only GPG_ERR_NO_PUBKEY with a detail uses the commented form of reportError(), which
        // puts that detail into the debug line.
        const bool named = !result.detail.isEmpty() && gpgme_err_code(result.error) == GPG_ERR_NO_PUBKEY;
        // A cancel is the user's own doing: nothing to diagnose.
        if (named)
            reportError(result.error, result.detail);
        else if (!result.cancelled())
            reportError(result.error);
        showEncryptError(result);
        return false;
    }
    output = std::move(result.output);
    return true;
}

bool CryptContext::decrypt(const QByteArray &input, QByteArray &output)
{
    output.clear();
    velmora::DecryptResult result;
    // engineReady() has reported the missing engine already.
    const bool ready = engineReady();
    // finishDecrypt() gets ready as engineRan: when false, it neither sets lastError nor reports
    // again, but still shows the box.
    if (!ready)
        result.error = lastError;
    else
        result = velmora::decrypt(runOptions(), input);
    return finishDecrypt(result, output, ready);
}

bool CryptContext::finishDecrypt(velmora::DecryptResult &result, QByteArray &output, bool engineRan)
{
    output.clear();
    if (engineRan) {
        lastError = result.error;
        if (!result.cancelled())
            reportError(result.error);
    }

    // Returns true although output stays empty, so a caller cannot take true to mean that there is
    // text.
    if (!result.unsupportedAlgorithm.isEmpty() && !result.error) {
        showFailure(tr("Unsupported algorithm"), result.unsupportedAlgorithm, m_dialogParent);
        return true;
    }
    showDecryptError(result);
    if (result.error) {
        // Any error drops the kept passphrase, a cancel included, so the next operation that needs
        // one has to prompt again.
        clearPassphrase();
        return false;
    }
    output = std::move(result.output);
    return true;
}
