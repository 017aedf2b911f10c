#include "cryptcontext.h"
#include "gpgmeholders.h"

#include <QMessageBox>

#include <cerrno>
#include <cstdio>
#include <vector>

namespace {

constexpr size_t readChunk = 32768;
constexpr size_t scratchSize = 32770;
// Loopback mode gives one answer per run, so a wrong password is retried by running again.
constexpr int decryptAttempts = 3;

void showCritical(const QString &title, const QString &text)
{
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok, QMessageBox::NoButton);
}

void showEngineError(const QString &text)
{
    showCritical(QStringLiteral("Error encrypting:"), text);
}

// GPGME works on its own copy of the bytes.
gpgme_error_t newInputData(velmora::GpgmeData &data, const QByteArray &bytes)
{
    return gpgme_data_new_from_mem(out(data), bytes.constData(), size_t(bytes.size()), 1);
}

} // namespace

gpgme_error_t CryptContext::readToBuffer(gpgme_data_t data, QByteArray &output)
{
    // Knowing the size up front spares the output its reallocations; a data object that
    // cannot tell its size is read all the same.
    const off_t size = gpgme_data_seek(data, 0, SEEK_END);
    if (gpgme_data_seek(data, 0, SEEK_SET) != 0) {
        const gpgme_error_t code = gpgme_err_code_from_errno(errno);
        reportError(code, QStringLiteral("failed dataseek in readToBuffer"));
        return code;
    }
    if (size > 0)
        output.reserve(output.size() + qsizetype(size));

    std::vector<char> scratch(scratchSize);
    gpgme_error_t result = 0;
    for (;;) {
        const gpgme_ssize_t count = gpgme_data_read(data, scratch.data(), readChunk);
        if (count > 0) {
            output.append(scratch.data(), qsizetype(count));
            continue;
        }
        if (count < 0) {
            result = gpgme_err_code_from_errno(errno);
            reportError(result, QStringLiteral("failed data_read in readToBuffer"));
        }
        break;
    }
    return result;
}

bool CryptContext::encrypt(const QStringList &keyIds, const QByteArray &input, QByteArray &output)
{
    output.clear();
    if (keyIds.isEmpty()) {
        showCritical(QStringLiteral("No Key Selected"), QStringLiteral("No Key Selected"));
        return false;
    }
    if (!engineReady()) {
        showEngineError(errorMessage(lastError));
        return false;
    }

    std::vector<velmora::GpgmeKey> keys;
    keys.reserve(size_t(keyIds.size()));
    for (const QString &id : keyIds) {
        const QByteArray pattern = id.toUtf8();
        const gpgme_error_t started = gpgme_op_keylist_start(gpgmeContext, pattern.constData(), 0);
        velmora::GpgmeKey key;
        gpgme_op_keylist_next(gpgmeContext, out(key));
        gpgme_op_keylist_end(gpgmeContext);
        if (!key) {
            // A gap would end the recipient array there and drop every later recipient.
            lastError = started ? started : gpgme_err_make(GPG_ERR_SOURCE_GPGME, GPG_ERR_NO_PUBKEY);
            reportError(lastError, QStringLiteral("no key for ") + id);
            showEngineError(errorMessage(lastError));
            return false;
        }
        keys.push_back(std::move(key));
    }
    std::vector<gpgme_key_t> recipients;
    recipients.reserve(keys.size() + 1);
    for (const velmora::GpgmeKey &key : keys)
        recipients.push_back(key.get());
    recipients.push_back(nullptr);

    gpgme_error_t firstFailure = 0;
    const auto record = [this, &firstFailure](gpgme_error_t err) {
        lastError = err;
        reportError(err);
        if (err && !firstFailure)
            firstFailure = err;
    };

    velmora::GpgmeData plain;
    velmora::GpgmeData cipher;
    record(newInputData(plain, input));
    record(gpgme_data_new(out(cipher)));
    record(gpgme_op_encrypt(gpgmeContext, recipients.data(), GPGME_ENCRYPT_ALWAYS_TRUST, plain.get(), cipher.get()));
    record(readToBuffer(cipher.get(), output));

    if (firstFailure) {
        // Half a message is no use to anyone.
        output.clear();
        showEngineError(errorMessage(firstFailure));
        return false;
    }
    return true;
}

bool CryptContext::decrypt(const QByteArray &input, QByteArray &output)
{
    output.clear();
    m_previousAnswerRejected = false;

    if (engineReady()) {
        velmora::GpgmeData cipher;
        velmora::GpgmeData plain;
        lastError = newInputData(cipher, input);
        reportError(lastError);
        if (!lastError) {
            lastError = gpgme_data_new(out(plain));
            reportError(lastError);
        }
        for (int attempt = 1; !lastError; ++attempt) {
            lastError = gpgme_op_decrypt(gpgmeContext, cipher.get(), plain.get());
            reportError(lastError);
            if (gpgme_err_code(lastError) != GPG_ERR_BAD_PASSPHRASE || attempt == decryptAttempts)
                break;
            // The next run reads the message from its start and writes into an empty output.
            if (gpgme_data_seek(cipher.get(), 0, SEEK_SET) != 0) {
                lastError = gpgme_error_from_errno(errno);
                reportError(lastError);
                break;
            }
            plain.reset();
            lastError = gpgme_data_new(out(plain));
            reportError(lastError);
            m_previousAnswerRejected = true;
        }
        m_previousAnswerRejected = false;

        if (!lastError) {
            const gpgme_decrypt_result_t result = gpgme_op_decrypt_result(gpgmeContext);
            if (result && result->unsupported_algorithm) {
                showCritical(QStringLiteral("Unsupported algorithm"), QString::fromUtf8(result->unsupported_algorithm));
            } else {
                lastError = readToBuffer(plain.get(), output);
                reportError(lastError);
            }
        }
    }

    const gpgme_error_t code = lastError;
    if (code != 0 && code != 99)
        showEngineError(errorMessage(code));
    if (code != 0)
        clearPassphrase();
    return code == 0;
}
