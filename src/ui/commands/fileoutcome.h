#pragma once

#include <QString>

#include <gpgme.h>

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
// What the engine said, with what the result adds to it.
QString engineText(CryptContext &crypt, const velmora::OperationResult &result, const QString &extra = QString());

} // namespace FileOutcome
