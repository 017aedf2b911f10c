/*
 * Shows signature verdicts beside the editor and puts decrypted texts in place of their armored
 * messages. The show methods clear the former verdict and marks first, then hand a new verdict to
 * the status widget. A change of the text clears them too, so new text has to be in the editor
 * before its verdict is shown.
 */
#include "zidiva.h"

#include "armor.h"
#include "messageblocks.h"
#include "operationrunner.h"
#include "signaturestatus.h"
#include "signatureverdict.h"

#include <QColor>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextCursor>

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
    // characterCount() includes the document's final paragraph separator: the text "abc" counts 4
    // and has length 3.
    whole.length = edit->document()->characterCount() - 1;
    whole.signatures = signatures;
    showSignedParts({whole}, true);
}

void ZidIva::showFileSignatures(const QList<velmora::SignatureInfo> &signatures, const QString &fileName)
{
    clearSignatures();
    if (signatures.isEmpty())
        return;
    // No length is set, as the signed content is a file and not the editor's text.
    velmora::SignedPart whole;
    whole.signatures = signatures;
    signatureStatus->showVerdict(velmora::partsVerdict({whole}, true), QFileInfo(fileName).fileName());
    verdictIsCurrent = true;
}

void ZidIva::showSignedParts(const QList<velmora::SignedPart> &parts, bool wholeText)
{
    clearSignatures();
    if (parts.isEmpty())
        return;
    signatureStatus->showVerdict(velmora::partsVerdict(parts, wholeText));
    verdictIsCurrent = true;
    // One part that is the whole text has nothing around it to stand out from.
    if (wholeText && parts.size() == 1)
        return;
    // The signed parts stand out from the text around them, each in the colour of its own verdict.
    QList<QTextEdit::ExtraSelection> marks;
    for (const velmora::SignedPart &part : parts) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(edit->document());
        mark.cursor.setPosition(int(part.start));
        mark.cursor.setPosition(int(part.start + part.length), QTextCursor::KeepAnchor);
        // Background and text together, from the editor's palette: readable in a dark theme too.
        QColor background, text;
        SignatureStatus::colourHighlight(part.kind(), edit->palette(), background, text);
        mark.format.setBackground(background);
        mark.format.setForeground(text);
        marks.append(mark);
    }
    // Extra selections are drawn over the text without changing the document, so they do not
    // trigger textChanged, which would clear the verdict again.
    edit->setExtraSelections(marks);
}

void ZidIva::showVerdict(const velmora::SignatureVerdict &verdict)
{
    clearSignatures();
    signatureStatus->showVerdict(verdict);
    verdictIsCurrent = true;
}

void ZidIva::clearSignatures()
{
    // A widget in a hidden window is not visible though it holds a verdict, hence the second test.
    if (signatureStatus->isVisible() || !signatureStatus->kind().isEmpty())
        signatureStatus->clear();
    if (!edit->extraSelections().isEmpty())
        edit->setExtraSelections({});
}

// The blocks must be in text order, with positions that still match the editor's document.
QList<TextRange> ZidIva::replaceBlocks(const QString &text, const QList<velmora::ArmorBlock> &blocks,
                                       const QList<QByteArray> &outputs)
{
    // Only the messages change; the text around them stays, and one undo brings all back.
    QList<TextRange> ranges;
    const QList<QString> replacements = blockReplacements(text, blocks, outputs, ranges);
    QTextCursor cursor(edit->document());
    cursor.beginEditBlock();
    // Works from last to first, so the positions of blocks still to come stay valid. Replacing 100
    // characters at 0 by 20 first would move a block from 150 to 70.
    for (qsizetype i = blocks.size() - 1; i >= 0; --i) {
        // An empty replacement leaves its message standing in the text.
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
