#pragma once

#include <QString>

#include <gpgme.h>

class CommandHost;
class CryptContext;
namespace velmora {
struct FileProblem;
struct OperationResult;
} // namespace velmora

// The texts the file commands show for what went wrong, naming the file and the cause.
namespace FileOutcome {

// Why reading or writing failed, in the user's words where we know the cause.
QString reason(int errnum, bool writing);
// "Cannot read file NAME: ..." or "Cannot write file NAME: ...".
QString problemText(const velmora::FileProblem &problem);
// Whether a finished run needs nothing more: it was cancelled (nothing to say), or a file could
// not be read or written, which is said in a box titled title.
bool ended(CommandHost &host, const QString &title, bool cancelled, const velmora::FileProblem &problem);
// What the engine said, with what the result adds to it.
QString engineText(CryptContext &crypt, const velmora::OperationResult &result, const QString &extra = QString());

} // namespace FileOutcome
