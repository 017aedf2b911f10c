#include "zidiva.h"

#include "cryptcontext.h"
#include "generatekeydialog.h"
#include "keydetailsdialog.h"
#include "keylist.h"
#include "keytexts.h"
#include "operationrunner.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStatusBar>

#include <memory>

namespace {

void plainBox(QWidget *parent, QMessageBox::Icon icon, const QString &title, const QString &text)
{
    // Texts here name keys, and user ids are anyone's to choose: no markup.
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString defaultKeyFileName(const KeyInfo &key, const QString &suffix)
{
    QString base = key.email.isEmpty() ? key.keyId : key.email;
    // A user id may hold anything; a file name must not hold a path.
    base.replace(QLatin1Char('/'), QLatin1Char('_'));
    base.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QDir::home().filePath(velmora::displaySafe(base) + suffix);
}

[[nodiscard]] bool writeKeyFile(const QString &fileName, const QByteArray &data, bool secret, QString &error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    if (secret)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(data) != data.size() || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

void ZidIva::createKeyActions()
{
    generateKeyAct = new QAction(tr("&Generate Key Pair..."), this);
    generateKeyAct->setObjectName(QStringLiteral("generateKeyAct"));
    generateKeyAct->setStatusTip(tr("Make a new key pair of your own"));
    connect(generateKeyAct, &QAction::triggered, this, &ZidIva::generateKey);

    exportKeyAct = new QAction(tr("E&xport Public Key..."), this);
    exportKeyAct->setObjectName(QStringLiteral("exportKeyAct"));
    exportKeyAct->setStatusTip(tr("Save the highlighted key's public part to a file or the editor"));
    connect(exportKeyAct, &QAction::triggered, this, &ZidIva::exportPublicKey);

    copyFingerprintAct = new QAction(tr("Copy &Fingerprint"), this);
    copyFingerprintAct->setObjectName(QStringLiteral("copyFingerprintAct"));
    copyFingerprintAct->setStatusTip(tr("Copy the highlighted key's fingerprint to the clipboard"));
    connect(copyFingerprintAct, &QAction::triggered, this, &ZidIva::copyFingerprint);

    backUpKeyAct = new QAction(tr("Back Up Secret Key..."), this);
    backUpKeyAct->setObjectName(QStringLiteral("backUpKeyAct"));
    backUpKeyAct->setStatusTip(tr("Save the highlighted key's secret part to a file"));
    connect(backUpKeyAct, &QAction::triggered, this, &ZidIva::backUpSecretKey);

    keyDetailsAct = new QAction(tr("Key &Details..."), this);
    keyDetailsAct->setObjectName(QStringLiteral("keyDetailsAct"));
    keyDetailsAct->setStatusTip(tr("Show everything about the highlighted key"));
    connect(keyDetailsAct, &QAction::triggered, this, &ZidIva::showKeyDetails);
    connect(keyList, &KeyList::keyActivated, this, &ZidIva::showKeyDetailsFor);

    extraLockedActions << generateKeyAct << exportKeyAct << backUpKeyAct << keyDetailsAct;
}

void ZidIva::addKeyActions(QMenu *cryptMenu)
{
    cryptMenu->addSeparator();
    cryptMenu->addAction(generateKeyAct);
    cryptMenu->addAction(exportKeyAct);
    cryptMenu->addAction(copyFingerprintAct);
    cryptMenu->addAction(backUpKeyAct);
    cryptMenu->addAction(keyDetailsAct);
}

void ZidIva::generateKey()
{
    if (runner->isBusy())
        return;
    GenerateKeyDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    auto params = std::make_shared<velmora::GenerateKeyParams>(dialog.takeParams());
    const QString shownName = velmora::displaySafe(params->name.isEmpty() ? params->email : params->name);
    runner->start<velmora::GenerateKeyResult>(
        tr("Generating key pair..."), cryptContext->runOptions(),
        [params](const velmora::RunOptions &options) { return velmora::generateKey(options, *params); },
        [this, params, shownName](velmora::GenerateKeyResult &result) {
            params->passphrase.fill('\0');
            params->passphrase.clear();
            if (!result.fingerprint.isEmpty())
                keyList->refresh();
            // A cancel that left a half-made key behind is said plainly.
            if (result.cancelled() && result.detail.isEmpty())
                return;
            if (!result.ok()) {
                QString text = tr("The key pair could not be made: %1").arg(cryptContext->errorMessage(result.error));
                if (!result.detail.isEmpty())
                    text += QLatin1Char('\n') + result.detail;
                plainBox(this, QMessageBox::Warning, tr("Generate Key Pair"), text);
                return;
            }
            statusBar()->showMessage(
                tr("New key pair for %1: %2").arg(shownName, groupedFingerprint(result.fingerprint)));
        });
}

void ZidIva::exportPublicKey()
{
    KeyInfo key;
    if (!keyList->currentKey(key)) {
        plainBox(this, QMessageBox::Information, tr("Export Public Key"),
                 tr("Select a key first: highlight it in the list, or tick just one."));
        return;
    }
    QMessageBox ask(QMessageBox::Question, tr("Export Public Key"),
                    tr("Where should the public key of %1 go?").arg(keyRowText(key)), QMessageBox::Cancel, this);
    ask.setTextFormat(Qt::PlainText);
    QPushButton *toFile = ask.addButton(tr("Save to File"), QMessageBox::AcceptRole);
    QPushButton *toEditor = ask.addButton(tr("Into Editor"), QMessageBox::AcceptRole);
    ask.setDefaultButton(toFile);
    ask.exec();
    QString fileName;
    if (ask.clickedButton() == toFile) {
        fileName =
            QFileDialog::getSaveFileName(this, tr("Export Public Key"), defaultKeyFileName(key, QStringLiteral(".asc")),
                                         tr("Key Files") + QLatin1String(" (*.asc)"));
        if (fileName.isEmpty())
            return;
    } else if (ask.clickedButton() != toEditor) {
        return;
    }
    const QString fingerprint = key.fingerprint;
    runner->start<velmora::ExportResult>(
        tr("Exporting public key..."), cryptContext->runOptions(),
        [fingerprint](const velmora::RunOptions &options) { return velmora::exportPublicKey(options, fingerprint); },
        [this, fileName](velmora::ExportResult &result) {
            if (!result.ok()) {
                if (!result.cancelled())
                    plainBox(this, QMessageBox::Warning, tr("Export Public Key"),
                             tr("The key could not be exported: %1").arg(cryptContext->errorMessage(result.error)));
                return;
            }
            if (fileName.isEmpty()) {
                showBytes(result.data);
                return;
            }
            QString error;
            if (!writeKeyFile(fileName, result.data, false, error)) {
                plainBox(this, QMessageBox::Warning, tr("Export Public Key"),
                         tr("Cannot write file %1:\n%2.").arg(fileName, error));
                return;
            }
            statusBar()->showMessage(tr("Public key saved to %1").arg(fileName));
        });
}

void ZidIva::copyFingerprint()
{
    KeyInfo key;
    if (!keyList->currentKey(key)) {
        plainBox(this, QMessageBox::Information, tr("Copy Fingerprint"),
                 tr("Select a key first: highlight it in the list, or tick just one."));
        return;
    }
    QGuiApplication::clipboard()->setText(key.fingerprint);
    statusBar()->showMessage(tr("Fingerprint copied: %1").arg(groupedFingerprint(key.fingerprint)));
}

void ZidIva::backUpSecretKey()
{
    KeyInfo key;
    if (!keyList->currentKey(key)) {
        plainBox(this, QMessageBox::Information, tr("Back Up Secret Key"),
                 tr("Select a key first: highlight it in the list, or tick just one."));
        return;
    }
    if (key.hasSecretKey != 1) {
        plainBox(this, QMessageBox::Warning, tr("Back Up Secret Key"),
                 tr("%1 has no secret key in this keyring, so there is nothing to back up.").arg(keyRowText(key)));
        return;
    }
    QMessageBox warn(QMessageBox::Warning, tr("Back Up Secret Key"),
                     tr("The backup holds the secret key of %1. Anyone who has the file and guesses its password can "
                        "read your messages. Keep the file somewhere safe and never send it to anyone.")
                         .arg(keyRowText(key)),
                     QMessageBox::Ok | QMessageBox::Cancel, this);
    warn.setTextFormat(Qt::PlainText);
    warn.setDefaultButton(QMessageBox::Cancel);
    if (warn.exec() != QMessageBox::Ok)
        return;
    const QString fileName = QFileDialog::getSaveFileName(this, tr("Back Up Secret Key"),
                                                          defaultKeyFileName(key, QStringLiteral("-secret.asc")),
                                                          tr("Key Files") + QLatin1String(" (*.asc)"));
    if (fileName.isEmpty())
        return;
    const QString fingerprint = key.fingerprint;
    runner->start<velmora::ExportResult>(
        tr("Backing up secret key..."), cryptContext->runOptions(),
        [fingerprint](const velmora::RunOptions &options) { return velmora::exportSecretKey(options, fingerprint); },
        [this, fileName](velmora::ExportResult &result) {
            if (!result.ok()) {
                if (gpgme_err_code(result.error) == GPG_ERR_BAD_PASSPHRASE)
                    cryptContext->clearPassphrase();
                if (!result.cancelled())
                    plainBox(
                        this, QMessageBox::Warning, tr("Back Up Secret Key"),
                        tr("The secret key could not be exported: %1").arg(cryptContext->errorMessage(result.error)));
                return;
            }
            QString error;
            const bool written = writeKeyFile(fileName, result.data, true, error);
            result.data.fill('\0');
            if (!written) {
                plainBox(this, QMessageBox::Warning, tr("Back Up Secret Key"),
                         tr("Cannot write file %1:\n%2.").arg(fileName, error));
                return;
            }
            statusBar()->showMessage(tr("Secret key saved to %1").arg(fileName));
        });
}

void ZidIva::showKeyDetails()
{
    KeyInfo key;
    if (!keyList->currentKey(key)) {
        plainBox(this, QMessageBox::Information, tr("Key Details"),
                 tr("Select a key first: highlight it in the list, or tick just one."));
        return;
    }
    showKeyDetailsFor(key.fingerprint);
}

void ZidIva::showKeyDetailsFor(const QString &fingerprint)
{
    if (fingerprint.isEmpty() || runner->isBusy())
        return;
    runner->start<velmora::KeyDetailsResult>(
        tr("Reading key details..."), cryptContext->runOptions(),
        [fingerprint](const velmora::RunOptions &options) { return velmora::keyDetails(options, fingerprint); },
        [this](velmora::KeyDetailsResult &result) {
            if (!result.ok()) {
                if (!result.cancelled())
                    plainBox(this, QMessageBox::Warning, tr("Key Details"),
                             tr("The key could not be read: %1").arg(cryptContext->errorMessage(result.error)));
                return;
            }
            auto *dialog = new KeyDetailsDialog(result.details, this);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->show();
        });
}

void ZidIva::showImportResult(const velmora::ImportResult &result, ImportResultDialog::Source source)
{
    if (result.cancelled() && !result.partial)
        return;
    // One at a time: the last import is what the user asked about.
    delete findChild<ImportResultDialog *>(QStringLiteral("importResult"));
    auto *dialog = new ImportResultDialog(result, source, keyList->keys(), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}
