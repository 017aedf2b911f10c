/*
 * Saves a key's secret part to a file, on request together with its revocation certificate. The
 * warning, the file choice and the question about the certificate all come before run(), so
 * backing out of the warning or the file choice means that nothing secret has been exported. The
 * result lambda then joins the parts, writes the file and overwrites the buffers that held the
 * secret key.
 */
#include "backupsecretkeycommand.h"

#include "isolate.h"
#include "keyfile.h"
#include "keytexts.h"

BackUpSecretKeyCommand::BackUpSecretKeyCommand(CommandHost &host, QObject *parent) : Command(host, parent)
{
    setUpAction("backUpKeyAct", tr("&Back Up Secret Key..."), QString(),
                tr("Save the highlighted key's secret part to a file"));
}

QString BackUpSecretKeyCommand::secretKeyMissing(const KeyInfo &key) const
{
    return tr("%1 has no secret key in this keyring, so there is nothing to back up.").arg(keySentenceName(key));
}

void BackUpSecretKeyCommand::execute(const KeyInfo &key)
{
    // Cancel is the default button, so pressing Enter without reading does not start a backup.
    const auto answer =
        message(QMessageBox::Warning,
                tr("The backup holds the secret key of %1. Anyone who has the file and guesses its password can "
                   "read your messages. Keep the file somewhere safe and never send it to anyone.")
                    .arg(keySentenceName(key)),
                QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel);
    if (answer != QMessageBox::Ok)
        return;
    const QString fileName =
        host().chooseFileName(CommandHost::FileChoice::Save, title(), tr("Key Files") + QLatin1String(" (*.asc)"),
                              suggestedKeyFileName(key, QStringLiteral("-secret.asc")));
    if (fileName.isEmpty())
        return;
    const QString fingerprint = key.fingerprint;
    // Kept in the backup as the keyring keeps it, marked: restoring the backup must not revoke the key.
    QByteArray revocation = velmora::keptRevocationCertificate(crypt().runOptions(), fingerprint).data;
    // Asked only if the keyring holds a certificate. Any answer but Yes empties it, and the backup
    // goes on with the secret key alone.
    if (!revocation.isEmpty() &&
        message(QMessageBox::Question,
                tr("Also put the revocation certificate of %1 into the backup? It stays marked as the keyring "
                   "keeps it, so restoring the backup does not revoke the key; Save Revocation Certificate gives "
                   "it out ready to use.")
                    .arg(keySentenceName(key)),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) != QMessageBox::Yes)
        revocation.clear();
    run<velmora::ExportResult>(
        tr("Backing up secret key..."),
        [fingerprint](const velmora::RunOptions &options) { return velmora::exportSecretKey(options, fingerprint); },
        [this, fileName, revocation](velmora::ExportResult &result) {
            if (!result.ok()) {
                // A cancelled export ends without a box, since the user asked for it.
                if (!result.cancelled())
                    message(QMessageBox::Warning,
                            tr("The secret key could not be exported: %1").arg(crypt().errorMessage(result.error)));
                return;
            }
            // Put together in a buffer of its own size: growing one would let go of copies unwiped.
            QByteArray backup;
            // The 1 is for the newline between the parts: a key of 5000 bytes and a certificate of
            // 900 reserve 5901, just what the appends fill. Without a certificate one byte stays
            // spare.
            backup.reserve(result.data.size() + 1 + revocation.size());
            backup.append(result.data);
            result.data.fill('\0');
            result.data.clear();
            if (!revocation.isEmpty())
                backup.append('\n').append(revocation);
            QString error;
            // The outcome is held in a variable so that the buffer is zeroed before either branch;
            // otherwise the secret key would stay in memory for as long as the warning box is
            // open.
            const bool written = writeKeyFile(fileName, backup, true, error);
            backup.fill('\0');
            if (!written) {
                message(QMessageBox::Warning, tr("Cannot write file %1:\n%2.").arg(fileName, error));
                return;
            }
            host().showStatus(tr("Secret key saved to %1").arg(velmora::isolated(fileName)));
        });
}
