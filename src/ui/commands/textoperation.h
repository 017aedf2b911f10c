#pragma once

#include "cryptcore.h"
#include "messageblocks.h"
#include "signatureverdict.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Command;
class CommandHost;
class PreparedText;

// Where a text operation takes its text from and puts what the engine made of it: the editor or
// the clipboard.
class TextPlace
{
public:
    virtual ~TextPlace() = default;

    // The text with its blocks ended by paragraph separators, as QTextDocument::toRawText gives it.
    virtual QString rawText() const = 0;
    // The length of that text, without a copy of it.
    virtual qsizetype length() const = 0;
    // Whether the text may be taken after an engine run has started that waits for it: taking it
    // must not wait for anything in turn (the clipboard's owner may take a while to answer).
    virtual bool takenAfterStart() const = 0;
    // A document for the engine's output, built beside the engine; null where none is needed.
    virtual std::shared_ptr<PreparedText> prepare() const = 0;
    // The engine's bytes in place of all the text (in the editor as one undo step).
    virtual void put(const QByteArray &bytes, PreparedText *prepared) = 0;
    // The outputs in place of the blocks of text (an empty output leaves its block); where each
    // block's text stands afterwards.
    virtual QList<TextRange> replaceBlocks(const QString &text, const QList<velmora::ArmorBlock> &blocks,
                                           const QList<QByteArray> &outputs) = 0;
    // The text now holds what a message held: it is no longer the file's that was opened.
    virtual void leaveFile() = 0;
    // The verdict on the signed parts of the text.
    virtual void showSignedParts(const QList<velmora::SignedPart> &parts, bool wholeText) = 0;
};

// The editor's text, with the one-step undo and the document swap.
std::unique_ptr<TextPlace> editorText(CommandHost &host);
// The clipboard's text; the editor stays as it is.
std::unique_ptr<TextPlace> clipboardText(CommandHost &host);

// The one flow of every command that turns a text into another with the engine: it takes the text
// from its place, warns about the keys it is for, runs the engine on the runner and puts the
// output back, with the status line and the verdict on signatures.
class TextOperation
{
    Q_DECLARE_TR_FUNCTIONS(TextOperation)

public:
    using KeyEncryption =
        std::function<velmora::EncryptResult(const velmora::RunOptions &, const QStringList &recipients,
                                             const QString &signer, const velmora::Input &input)>;
    using Encryption = std::function<velmora::EncryptResult(const velmora::RunOptions &, const velmora::Input &input)>;
    using Signing =
        std::function<velmora::SignResult(const velmora::RunOptions &, const QString &signer, const QByteArray &input)>;
    using Decryption = std::function<velmora::DecryptResult(const velmora::RunOptions &, const QByteArray &input)>;
    using Verification = std::function<velmora::VerifyResult(const velmora::RunOptions &, const QByteArray &input)>;

    enum class Signer { None, Chosen };

    TextOperation(Command &command, CommandHost &host, std::shared_ptr<TextPlace> place);

    // For the ticked keys and the own key, after the warnings about them; signed too with a
    // chosen signer.
    void encryptForKeys(const QString &name, Signer signer, KeyEncryption engine);
    // Without keys from the list; status is the line that says it worked.
    void encrypt(const QString &name, Encryption engine, const QString &status);
    // Signed with a key the user chooses.
    void sign(const QString &name, Signing engine);
    // The messages of the text decrypted, in place or, when one is all the text, as the whole text.
    void decrypt(const QString &name, Decryption engine);
    // The signed blocks of the text checked, each on its own.
    void verify(const QString &name, Verification engine);

    // Whether the text holds signed blocks (clear-signed or inline-signed) but no encrypted message.
    static bool holdsOnlySignedText(const QString &text);

    // Decrypted texts larger than this go to a file, not into the editor (20 MiB unless set).
    static void setEditorLimit(qint64 bytes);
    static qint64 editorLimit();

private:
    // The recipients of an encryption for the ticked keys; empty after a box has said why there are none.
    QStringList recipients(QString *status) const;
    void showResults(const QString &text, const QList<velmora::ArmorBlock> &blocks,
                     QList<velmora::VerifyResult> &results);
    void offerBinarySave(const QByteArray &bytes);
    void offerSaveInstead(const QByteArray &bytes, const QString &why);

    Command &m_command;
    CommandHost &m_host;
    std::shared_ptr<TextPlace> m_place;
};
