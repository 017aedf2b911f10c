/*
 * Turns file problems and engine errors into the texts the file commands show. ended() is asked
 * first when a run finishes; if it returns false, the caller still has to look at the engine's
 * error, for which engineText() supplies the wording.
 */
#include "fileoutcome.h"

#include "commandhost.h"

#include "cryptcontext.h"
#include "cryptfiles.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>

namespace FileOutcome {

QString reason(int errnum, bool writing)
{
    switch (errnum) {
    case ENOSPC:
    case EDQUOT:
        return QCoreApplication::translate("FileOutcome", "There is no space left on the disk");
    case EFBIG:
        return QCoreApplication::translate("FileOutcome", "The file would be larger than this disk allows");
    case EROFS:
        return QCoreApplication::translate("FileOutcome", "The disk is read-only");
    // The same error number is blamed on the folder when writing and on the file's permissions
    // when reading.
    case EACCES:
    case EPERM:
        return writing ? QCoreApplication::translate("FileOutcome", "The folder is not writable")
                       : QCoreApplication::translate("FileOutcome", "Permission denied");
    case ENOENT:
        return QCoreApplication::translate("FileOutcome", "There is no such file or folder");
    case EISDIR:
        return QCoreApplication::translate("FileOutcome", "It is a folder, not a file");
    // Only a failed read gets the text about devices and pipes; for a write the system's own words
    // are used.
    case EINVAL:
        return writing ? QString::fromLocal8Bit(std::strerror(errnum))
                       : QCoreApplication::translate("FileOutcome",
                                                     "It is not a regular file but a device, pipe or socket");
    default:
        return QString::fromLocal8Bit(std::strerror(errnum));
    }
}

QString problemText(const velmora::FileProblem &problem)
{
    const QString why = reason(problem.errnum, problem.writing);
    // Both values go into one arg() call: chained calls would put the reason into a file name that
    // itself contains %2.
    return problem.writing
               ? QCoreApplication::translate("FileOutcome", "Cannot write file %1:\n%2.").arg(problem.file, why)
               : QCoreApplication::translate("FileOutcome", "Cannot read file %1:\n%2.").arg(problem.file, why);
}

QString engineText(CryptContext &crypt, const velmora::OperationResult &result, const QString &extra)
{
    // The engine's detail is preferred; the general message for the error code stands in when
    // there is none.
    QString text = result.detail.isEmpty() ? crypt.errorMessage(result.error) : result.detail;
    if (!extra.isEmpty())
        text += QLatin1Char('\n') + extra;
    return text;
}

bool ended(CommandHost &host, const QString &title, bool cancelled, const velmora::FileProblem &problem)
{
    // Tested before the file problem, so a cancelled run stays silent even if it left one behind.
    if (cancelled)
        return true;
    if (problem.file.isEmpty())
        return false;
    host.showMessage(QMessageBox::Warning, title, problemText(problem));
    return true;
}

} // namespace FileOutcome
