#pragma once

// File to file: the engine reads and writes the files in pieces, so their size is not bound by
// memory. Outputs are staged beside their target and take its name only when the engine succeeded.

#include "cryptcore.h"
#include "stagedfile.h"

#include <memory>

namespace velmora {

// What goes wrong around the engine: a file that cannot be read or written.
struct FileProblem
{
    QString file;   // the file concerned; empty when the engine itself failed
    int errnum = 0; // errno of the failure
    bool writing = false;
};

struct EncryptFileResult : EncryptResult
{
    FileProblem problem;
};

struct DecryptFileResult : DecryptResult
{
    FileProblem problem;
    // The plaintext, staged in the output folder; it still needs a name (commit()).
    std::shared_ptr<StagedFile> staged;
    qint64 size = 0;
    // The name the message carries for its content, as a bare file name (empty when none).
    QString storedName;
};

struct SignFileResult : SignResult
{
    FileProblem problem;
};

struct VerifyFileResult : VerifyResult
{
    FileProblem problem;
};

// Encrypts input for keyIds into output (binary, or armored), replacing output when it exists.
EncryptFileResult encryptFile(const RunOptions &options, const QStringList &keyIds, const QString &input,
                              const QString &output, bool armor);
// Decrypts and verifies input into a file staged in outputFolder.
DecryptFileResult decryptFile(const RunOptions &options, const QString &input, const QString &outputFolder);
// A detached signature of input by signerFingerprint, written to output (armored or binary).
SignFileResult signFile(const RunOptions &options, const QString &signerFingerprint, const QString &input,
                        const QString &output, bool armor);
// Checks the detached signature in signature against the file data.
VerifyFileResult verifyFile(const RunOptions &options, const QString &signature, const QString &data);

// A name a message carries, made safe to write beside it: the last part of any path, without
// control characters; empty for names that are no file name ("", ".", "..", "_CONSOLE") or
// longer than any file system takes (255 bytes).
QString safeFileName(const QString &stored);
// The name the engine reports for a message's file (percent-escaped UTF-8, cut by the engine at
// 255 bytes, maybe inside a character), made safe; empty when no usable name is left.
QString storedFileName(const QByteArray &engineName);
// input's name without ".gpg", ".pgp" or ".asc"; with ".out" added when it has none of them.
QString decryptedFileName(const QString &input);

// What a file holds, told from its first bytes.
enum class FileKind { Text, Key, Message, Signature, ClearSigned, Binary };
FileKind classifyFile(const QByteArray &head);

} // namespace velmora
