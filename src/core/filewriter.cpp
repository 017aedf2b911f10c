#include "filewriter.h"

#include <QSaveFile>

namespace velmora {

bool writeFileAtomically(const QString &fileName, const QByteArray &bytes, bool ownerOnly, QString *error)
{
    QSaveFile file(fileName);
    // No text mode: line ends are the caller's. A secret goes to the file without a copy in a
    // write buffer, which would be let go of unwiped.
    if (!file.open(ownerOnly ? QIODevice::WriteOnly | QIODevice::Unbuffered : QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    if (ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    // A write that stops short (the disk filled up) reports no reason; the next one gives it.
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    // The last part waits in the file's buffer, and commit() does not tell when writing it fails.
    if (done != bytes.size() || !file.flush()) {
        *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace velmora
