#include "zidiva.h"

#include "armor.h"
#include "cryptcontext.h"
#include "documentswap.h"
#include "keylist.h"
#include "operationrunner.h"
#include "passworddialog.h"
#include "signaturestatus.h"
#include "signatureverdict.h"

#include <QAction>
#include <QInputDialog>
#include <QKeySequence>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextCursor>

#include <memory>

namespace {

QString noMessageFound()
{
    return ZidIva::tr("No OpenPGP message found in the text.");
}

QString bytesToText(const QByteArray &bytes)
{
    bool marked = false;
    return ZidIva::textFromBytes(bytes, &marked);
}

QList<velmora::ArmorBlock> blocksOf(const QString &text, const QStringList &kinds)
{
    QList<velmora::ArmorBlock> found;
    for (const velmora::ArmorBlock &block : velmora::findArmorBlocks(text)) {
        if (kinds.contains(block.kind))
            found.append(block);
    }
    return found;
}

} // namespace

void ZidIva::createSignActions()
{
    const auto action = [this](const char *name, const QString &text, const QString &shortcut, const QString &tip) {
        auto *act = new QAction(text, this);
        act->setObjectName(QLatin1String(name));
        act->setShortcut(QKeySequence(shortcut));
        act->setStatusTip(tip);
        extraLockedActions.append(act);
        return act;
    };
    verifyAct = action("verifyAct", tr("&Verify"), tr("Ctrl+Shift+V"), tr("Check the signature of the text"));
    connect(verifyAct, &QAction::triggered, this, &ZidIva::verify);
    signAct = action("signAct", tr("&Sign"), tr("Ctrl+Shift+S"), tr("Sign the text with your key"));
    connect(signAct, &QAction::triggered, this, &ZidIva::sign);
    encryptSignAct = action("encryptSignAct", tr("Encrypt and Si&gn"), tr("Ctrl+Shift+E"),
                            tr("Encrypt the text for the ticked keys and sign it"));
    connect(encryptSignAct, &QAction::triggered, this, &ZidIva::encryptAndSign);
    encryptPasswordAct = action("encryptPasswordAct", tr("Encrypt with &Password..."), tr("Ctrl+Shift+P"),
                                tr("Encrypt the text with a password instead of keys"));
    connect(encryptPasswordAct, &QAction::triggered, this, &ZidIva::encryptWithPassword);

    signatureStatus = new SignatureStatus(this);
    // Beside the editor, not in it: the verdict must not become part of the text.
    statusBar()->insertPermanentWidget(0, signatureStatus, 1);
    connect(edit, &QPlainTextEdit::textChanged, this, &ZidIva::clearSignatures);
}

void ZidIva::addSignActions(QMenu *cryptMenu)
{
    cryptMenu->addSeparator();
    cryptMenu->addAction(verifyAct);
    cryptMenu->addAction(signAct);
    cryptMenu->addAction(encryptSignAct);
    cryptMenu->addAction(encryptPasswordAct);
}

void ZidIva::showSignatures(const QList<velmora::SignatureInfo> &signatures)
{
    if (signatures.isEmpty()) {
        clearSignatures();
        return;
    }
    signatureStatus->showVerdict(velmora::signatureVerdict(signatures));
}

void ZidIva::clearSignatures()
{
    if (signatureStatus->isVisible() || !signatureStatus->kind().isEmpty())
        signatureStatus->clear();
}

QByteArray ZidIva::keyData(const QByteArray &data)
{
    const QList<velmora::ArmorBlock> blocks =
        blocksOf(QString::fromUtf8(data), {QStringLiteral("PUBLIC KEY BLOCK"), QStringLiteral("PRIVATE KEY BLOCK")});
    // Binary keys and armor the finder does not take reach the engine as they are.
    if (blocks.isEmpty())
        return data;
    QByteArray keys;
    for (const velmora::ArmorBlock &block : blocks)
        keys += block.cleaned;
    return keys;
}

QList<velmora::ArmorBlock> ZidIva::messageBlocks(const QString &text)
{
    return blocksOf(text, {QStringLiteral("MESSAGE")});
}

bool ZidIva::isWholeText(const QString &text, const velmora::ArmorBlock &block)
{
    return text.left(block.start).trimmed().isEmpty() && text.mid(block.start + block.length).trimmed().isEmpty();
}

void ZidIva::showNoMessageFound(const QString &title)
{
    CryptContext::showFailure(title, noMessageFound());
}

void ZidIva::replaceBlocks(const QString &text, const QList<velmora::ArmorBlock> &blocks,
                           const QList<QByteArray> &outputs)
{
    // Save would otherwise write the plaintext over the encrypted file it came from.
    if (!curFile.isEmpty())
        setCurrentFile(QString());
    // Only the messages change; the text around them stays, and one undo brings all back.
    QTextCursor cursor(edit->document());
    cursor.beginEditBlock();
    for (qsizetype i = blocks.size() - 1; i >= 0; --i) {
        const QString plain = bytesToText(outputs.at(i));
        if (plain.isEmpty())
            continue;
        const velmora::ArmorBlock &block = blocks.at(i);
        cursor.setPosition(int(block.start));
        cursor.setPosition(int(block.start + block.length), QTextCursor::KeepAnchor);
        cursor.insertText(
            velmora::replaceArmorBlocks(text.mid(block.start, block.length),
                                        {velmora::ArmorBlock{0, block.length, {}, block.kind, block.prefix}}, {plain}));
    }
    cursor.endEditBlock();
}

void ZidIva::verify()
{
    const QString text = edit->toPlainText();
    const QList<velmora::ArmorBlock> blocks =
        blocksOf(text, {QStringLiteral("SIGNED MESSAGE"), QStringLiteral("MESSAGE")});
    if (blocks.isEmpty() && !velmora::containsArmorStart(text)) {
        CryptContext::showFailure(tr("Error verifying:"), noMessageFound());
        return;
    }
    // Broken armor goes to the engine whole, which says what is wrong with it.
    const velmora::ArmorBlock block =
        blocks.isEmpty() ? velmora::ArmorBlock{0, text.size(), text.toUtf8(), QString(), QString()} : blocks.first();
    const QByteArray input = block.cleaned;
    runner->start<velmora::VerifyResult>(
        tr("Verifying the signature"), cryptContext->runOptions(),
        [input](const velmora::RunOptions &options) { return velmora::verify(options, input); },
        [this, text, block](velmora::VerifyResult &result) {
            if (result.cancelled())
                return;
            if (result.error) {
                CryptContext::showFailure(tr("Error verifying:"), gpgme_err_code(result.error) == GPG_ERR_NO_DATA
                                                                      ? tr("The text holds no signature to check.")
                                                                      : cryptContext->errorMessage(result.error));
                return;
            }
            // A clear-signed text stays readable as it is; a signed message is opened like a decryption.
            if (block.kind == QLatin1String("MESSAGE") && !result.content.isEmpty()) {
                if (isWholeText(text, block)) {
                    showBytes(result.content);
                } else {
                    QTextCursor cursor(edit->document());
                    cursor.setPosition(int(block.start));
                    cursor.setPosition(int(block.start + block.length), QTextCursor::KeepAnchor);
                    velmora::ArmorBlock local = block;
                    local.start = 0;
                    cursor.insertText(velmora::replaceArmorBlocks(text.mid(block.start, block.length), {local},
                                                                  {bytesToText(result.content)}));
                }
            }
            showSignatures(result.signatures);
        });
}

QString ZidIva::chooseSigner()
{
    // The list holds what the keyring had at its last refresh; no engine run on the GUI thread.
    const QList<KeyInfo> keys = keyList->keys();
    QList<KeyInfo> secret;
    for (const KeyInfo &key : keys) {
        if (key.hasSecretKey)
            secret.append(key);
    }
    const QStringList selected = keyList->selectedKeyIds();
    for (const KeyInfo &key : secret) {
        if (selected.size() == 1 && selected.first() == key.keyId)
            return key.keyId;
    }
    if (secret.isEmpty()) {
        CryptContext::showFailure(tr("Error signing:"), tr("There is no secret key in the keyring to sign with."));
        return QString();
    }
    if (secret.size() == 1)
        return secret.first().keyId;
    QStringList items;
    for (const KeyInfo &key : secret)
        items.append(QStringLiteral("%1 <%2> 0x%3").arg(key.name, key.email, key.keyId));
    bool ok = false;
    const QString chosen = QInputDialog::getItem(this, tr("Sign"), tr("Sign with the key of:"), items, 0, false, &ok);
    if (!ok)
        return QString();
    return secret.at(items.indexOf(chosen)).keyId;
}

void ZidIva::sign()
{
    const QString signer = chooseSigner();
    if (signer.isEmpty())
        return;
    const QByteArray input = editorBytes();
    const std::shared_ptr<PreparedText> prepared = prepareText();
    runner->start<velmora::SignResult>(
        tr("Signing"), cryptContext->runOptions(),
        [signer, input, prepared](const velmora::RunOptions &options) {
            return prepared->finished(velmora::sign(options, signer, input), &velmora::SignResult::output);
        },
        [this, prepared](velmora::SignResult &result) {
            if (result.cancelled())
                return;
            if (result.error) {
                cryptContext->reportError(result.error);
                CryptContext::showFailure(tr("Error signing:"), result.detail.isEmpty()
                                                                    ? cryptContext->errorMessage(result.error)
                                                                    : result.detail);
                return;
            }
            showBytes(result.output, prepared.get());
        });
}

void ZidIva::encryptAndSign()
{
    const QStringList ids = keyList->checkedKeyIds();
    if (ids.isEmpty()) {
        CryptContext::showFailure(QStringLiteral("No Key Selected"), QStringLiteral("No Key Selected"));
        return;
    }
    const QString signer = chooseSigner();
    if (signer.isEmpty())
        return;
    const QByteArray input = editorBytes();
    const std::shared_ptr<PreparedText> prepared = prepareText();
    runner->start<velmora::EncryptResult>(
        tr("Encrypting and signing"), cryptContext->runOptions(),
        [ids, signer, input, prepared](const velmora::RunOptions &options) {
            return prepared->finished(velmora::encryptAndSign(prepared->streaming(options), ids, signer, input),
                                      &velmora::EncryptResult::output);
        },
        [this, prepared](velmora::EncryptResult &result) {
            QByteArray out;
            if (cryptContext->finishEncrypt(result, out))
                showBytes(out, prepared.get());
        });
}

void ZidIva::encryptWithPassword()
{
    PasswordDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QByteArray password = dialog.password();
    auto provider = std::make_shared<velmora::FixedPassphrase>(password);
    password.fill('\0');
    const QByteArray input = editorBytes();
    const std::shared_ptr<PreparedText> prepared = prepareText();
    runner->start<velmora::EncryptResult>(
        tr("Encrypting with a password"), cryptContext->runOptions(),
        [provider, input, prepared](const velmora::RunOptions &options) {
            velmora::RunOptions withPassword = options;
            withPassword.passphrase = provider.get();
            return prepared->finished(velmora::encryptSymmetric(withPassword, input), &velmora::EncryptResult::output);
        },
        [this, prepared](velmora::EncryptResult &result) {
            QByteArray out;
            if (cryptContext->finishEncrypt(result, out))
                showBytes(out, prepared.get());
        });
}
