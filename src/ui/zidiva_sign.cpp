#include "zidiva.h"

#include "armor.h"
#include "cryptcontext.h"
#include "messageblocks.h"
#include "signaturestatus.h"
#include "signatureverdict.h"

#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextCursor>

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

} // namespace

void ZidIva::createSignatureStatus()
{
    signatureStatus = new SignatureStatus(this);
    // Beside the editor, not in it: the verdict must not become part of the text.
    statusBar()->insertPermanentWidget(0, signatureStatus, 1);
    connect(edit, &QPlainTextEdit::textChanged, this, &ZidIva::clearSignatures);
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
    const QList<velmora::ArmorBlock> blocks = armorBlocksOf(
        QString::fromUtf8(data), {QStringLiteral("PUBLIC KEY BLOCK"), QStringLiteral("PRIVATE KEY BLOCK")});
    // Binary keys and armor the finder does not take reach the engine as they are.
    if (blocks.isEmpty())
        return data;
    // Several blocks are joined into one import; whatever text stands between them is left out.
    QByteArray keys;
    for (const velmora::ArmorBlock &block : blocks)
        keys += block.cleaned;
    return keys;
}

void ZidIva::showNoMessageFound(const QString &title)
{
    CryptContext::showFailure(title, noMessageFound());
}

void ZidIva::replaceBlocks(const QString &text, const QList<velmora::ArmorBlock> &blocks,
                           const QList<QByteArray> &outputs)
{
    // Save would otherwise write the plaintext over the encrypted file it came from.
    detachFromFile();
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
