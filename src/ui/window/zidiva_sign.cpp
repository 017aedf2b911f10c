#include "zidiva.h"

#include "armor.h"
#include "cryptcontext.h"
#include "messageblocks.h"
#include "signaturestatus.h"
#include "signatureverdict.h"

#include <QColor>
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
    velmora::SignedPart whole;
    whole.length = edit->document()->characterCount() - 1;
    whole.signatures = signatures;
    showSignedParts({whole}, true);
}

void ZidIva::showSignedParts(const QList<velmora::SignedPart> &parts, bool wholeText)
{
    clearSignatures();
    if (parts.isEmpty())
        return;
    signatureStatus->showVerdict(velmora::partsVerdict(parts, wholeText));
    if (wholeText && parts.size() == 1)
        return;
    // The signed parts stand out from the text around them, each in the colour of its own verdict.
    QList<QTextEdit::ExtraSelection> marks;
    for (const velmora::SignedPart &part : parts) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(edit->document());
        mark.cursor.setPosition(int(part.start));
        mark.cursor.setPosition(int(part.start + part.length), QTextCursor::KeepAnchor);
        mark.format.setBackground(QColor(SignatureStatus::colourOf(part.kind())));
        marks.append(mark);
    }
    edit->setExtraSelections(marks);
}

void ZidIva::clearSignatures()
{
    if (signatureStatus->isVisible() || !signatureStatus->kind().isEmpty())
        signatureStatus->clear();
    if (!edit->extraSelections().isEmpty())
        edit->setExtraSelections({});
}

QByteArray ZidIva::keyData(const QByteArray &data)
{
    const QList<velmora::ArmorBlock> blocks = armorBlocksOf(
        QString::fromUtf8(data), {QStringLiteral("PUBLIC KEY BLOCK"), QStringLiteral("PRIVATE KEY BLOCK")});
    // Binary keys and armor the finder does not take reach the engine as they are.
    if (blocks.isEmpty())
        return data;
    QByteArray keys;
    for (const velmora::ArmorBlock &block : blocks)
        keys += block.cleaned;
    return keys;
}

void ZidIva::showNoMessageFound(const QString &title)
{
    CryptContext::showFailure(title, noMessageFound(), this);
}

QList<TextRange> ZidIva::replaceBlocks(const QString &text, const QList<velmora::ArmorBlock> &blocks,
                                       const QList<QByteArray> &outputs)
{
    // Only the messages change; the text around them stays, and one undo brings all back.
    QList<QString> replacements;
    QList<TextRange> ranges;
    qsizetype shift = 0;
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        const velmora::ArmorBlock &block = blocks.at(i);
        const QString plain = i < outputs.size() ? bytesToText(outputs.at(i)) : QString();
        QString replacement;
        if (!plain.isEmpty())
            replacement = velmora::replaceArmorBlocks(
                text.mid(block.start, block.length),
                {velmora::ArmorBlock{0, block.length, {}, block.kind, block.prefix}}, {plain});
        replacements.append(replacement);
        const qsizetype length = plain.isEmpty() ? block.length : replacement.size();
        ranges.append(TextRange{block.start + shift, length});
        shift += length - block.length;
    }
    QTextCursor cursor(edit->document());
    cursor.beginEditBlock();
    for (qsizetype i = blocks.size() - 1; i >= 0; --i) {
        if (replacements.at(i).isEmpty())
            continue;
        const velmora::ArmorBlock &block = blocks.at(i);
        cursor.setPosition(int(block.start));
        cursor.setPosition(int(block.start + block.length), QTextCursor::KeepAnchor);
        cursor.insertText(replacements.at(i));
    }
    cursor.endEditBlock();
    return ranges;
}
