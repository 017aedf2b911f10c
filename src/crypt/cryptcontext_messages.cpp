/*
 * Carries messages through encryption and decryption and shows the user what went wrong. encrypt()
 * and decrypt() check their preconditions, run the core's operation and pass its result to
 * finishEncrypt() or finishDecrypt(), which also serve results obtained elsewhere. Those set
 * lastError, write the debug line, show the box and move the output to the caller.
 */
#include "cryptcontext.h"
#include "gpgmeholders.h"
#include "plainmessage.h"

#include <QMessageBox>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

constexpr size_t readChunk = 32768;
constexpr size_t scratchSize = 32770;

} // namespace

gpgme_error_t CryptContext::readToBuffer(gpgme_data_t data, QByteArray &output)
{
    // Knowing the size up front spares the output its reallocations; a data object that
    // cannot tell its size is read all the same.
    const off_t size = gpgme_data_seek(data, 0, SEEK_END);
    // Measuring the size left the position at the end, so without this step the loop would read
    // nothing.
    if (gpgme_data_seek(data, 0, SEEK_SET) != 0) {
        const gpgme_error_t code = gpgme_err_code_from_errno(errno);
        reportError(code, QStringLiteral("failed dataseek in readToBuffer"));
        return code;
    }
    // An unknown size is negative and reserves nothing. Data is appended, so whatever output
    // already holds stays in front.
    if (size > 0)
        output.reserve(output.size() + qsizetype(size));

    std::vector<char> scratch(scratchSize);
    gpgme_error_t result = 0;
    for (;;) {
        // With full reads, 70000 bytes arrive as 32768, 32768 and 4464, and the following 0 ends
        // the loop.
        const gpgme_ssize_t count = gpgme_data_read(data, scratch.data(), readChunk);
        if (count > 0) {
            output.append(scratch.data(), qsizetype(count));
            continue;
        }
        // What was read before the failure remains in output, so the caller must check the
        // returned code.
        if (count < 0) {
            result = gpgme_err_code_from_errno(errno);
            reportError(result, QStringLiteral("failed data_read in readToBuffer"));
        }
        break;
    }
    return result;
}

void CryptContext::showFailure(const QString &title, const QString &text)
{
    showPlainMessage(nullptr, QMessageBox::Critical, title, text);
}

void CryptContext::showEncryptError(const velmora::EncryptResult &result)
{
    if (result.cancelled())
        return;
    QString text = errorMessage(result.error);
    // For changed recipients or missing data the core's detail replaces the general text; for
    // unusable keys the names are added to it, as in "text: A, B".
    if (!result.detail.isEmpty() && (result.recipientsChanged || gpgme_err_code(result.error) == GPG_ERR_NO_DATA))
        text = result.detail;
    else if (!result.invalidRecipients.isEmpty() && gpgme_err_code(result.error) == GPG_ERR_UNUSABLE_PUBKEY)
        text += QStringLiteral(": ") + result.invalidNamed.join(QStringLiteral(", "));
    showFailure(QStringLiteral("Error encrypting:"), text);
}

void CryptContext::showDecryptError(const velmora::DecryptResult &result)
{
    const gpgme_error_t code = result.error;
    // The code 99, which reportError() passes over too, gets no box either.
    if (code == 0 || result.cancelled() || code == 99)
        return;
    QString text = errorMessage(code);
    if (result.integrityFailure || result.outputTooLarge) {
        // The key names are added only without an agent problem, because errorMessage() has then
        // already given that problem as the cause of the missing secret key.
        text = result.detail.isEmpty() ? text : result.detail;
    } else if (gpgme_err_code(code) == GPG_ERR_NO_SECKEY && !result.recipientKeyIds.isEmpty() &&
               m_engine.agentProblem.isEmpty()) {
        text += QStringLiteral(" for ") + result.recipientsNamed.join(QStringLiteral(", "));
    }
    showFailure(QStringLiteral("Error decrypting:"), text);
}

bool CryptContext::encrypt(const QStringList &keyIds, const QByteArray &input, QByteArray &output)
{
    output.clear();
    if (keyIds.isEmpty()) {
        showFailure(QStringLiteral("No Key Selected"), QStringLiteral("No Key Selected"));
        return false;
    }
    // engineReady() only writes a debug line, so the box is shown here, with the engine's problem
    // added by errorMessage().
    if (!engineReady()) {
        showFailure(QStringLiteral("Error encrypting:"), errorMessage(lastError));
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
        if (!result.detail.isEmpty() && gpgme_err_code(result.error) == GPG_ERR_NO_PUBKEY)
            reportError(result.error, result.detail);
        else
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
    if (!ready)
        result.error = lastError;
    else
        result = velmora::decrypt(runOptions(), input);
    // Passing ready keeps a missing engine from being reported twice, while its box still appears.
    return finishDecrypt(result, output, ready);
}

bool CryptContext::finishDecrypt(velmora::DecryptResult &result, QByteArray &output, bool engineRan)
{
    output.clear();
    if (engineRan) {
        lastError = result.error;
        reportError(result.error);
    }

    // This returns true with output left empty, so a caller cannot take true alone as a sign of
    // decrypted text.
    if (!result.unsupportedAlgorithm.isEmpty() && !result.error) {
        showFailure(QStringLiteral("Unsupported algorithm"), result.unsupportedAlgorithm);
        return true;
    }
    // Called for success as well; it returns at once when the error is 0.
    showDecryptError(result);
    if (result.error) {
        // Every error drops the kept passphrase, even one that showed no box.
        clearPassphrase();
        return false;
    }
    output = std::move(result.output);
    return true;
}
