/*
 * Saves a copy of a key's revocation certificate to a file the user chooses. The certificate is
 * read directly, without run, so its result is at hand before the user is asked anything. The
 * explanation of what the file can do comes before the file dialog, to help in choosing the place.
 */
#include "saverevocationcertificatecommand.h"

#include "isolate.h"
#include "keyfile.h"

SaveRevocationCertificateCommand::SaveRevocationCertificateCommand(CommandHost &host, QObject *parent)
    : KeyCareCommand(host, parent)
{
    setUpAction("saveRevocationAct", tr("Save Rev&ocation Certificate..."), QString(),
                tr("Save the certificate that revokes your highlighted key, to keep it apart from the keyring"));
}

void SaveRevocationCertificateCommand::execute(const KeyInfo &key)
{
    const velmora::RevocationCertificateResult certificate =
        velmora::revocationCertificate(crypt().runOptions(), key.fingerprint);
    // Tested before the general failure, as a missing certificate is an ordinary case with its own
    // advice. gpgme_err_code drops the error's source part, which would spoil a direct comparison.
    if (gpgme_err_code(certificate.error) == GPG_ERR_NOT_FOUND) {
        message(QMessageBox::Information,
                tr("This keyring keeps no revocation certificate for %1: only keys made here have one. Use the "
                   "certificate that was made with the key, or revoke the key here with Revoke Key when the time "
                   "comes.")
                    .arg(keyName(key)));
        return;
    }
    if (!certificate.ok()) {
        failed(certificate, tr("The revocation certificate could not be read: %1"));
        return;
    }
    message(QMessageBox::Information,
            tr("Anyone who has this file can revoke %1. Keep it somewhere safe, apart from your keyring: if the "
               "secret key is ever lost, importing the file revokes the key.")
                .arg(keyName(key)));
    const QString fileName =
        host().chooseFileName(CommandHost::FileChoice::Save, title(), tr("Key Files") + QLatin1String(" (*.asc)"),
                              suggestedKeyFileName(key, QStringLiteral("-revocation.asc")));
    // No name means the user cancelled.
    if (fileName.isEmpty())
        return;
    QString error;
    // The true marks the data as secret, since whoever can read the file can revoke the key.
    if (!writeKeyFile(fileName, certificate.data, true, error)) {
        message(QMessageBox::Warning, tr("Cannot write file %1:\n%2.").arg(fileName, error));
        return;
    }
    host().showStatus(tr("Revocation certificate saved to %1").arg(velmora::isolated(fileName)));
}
