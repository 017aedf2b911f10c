#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

// Every file the program writes goes through here: into a temporary file beside fileName that
// replaces the old one only once all of it is on disk, so a full disk or a vanished folder never
// costs the previous version. ownerOnly: readable by the owner alone (secret keys). On failure
// error says why and the old file is as it was.
[[nodiscard]] bool writeFileAtomically(const QString &fileName, const QByteArray &bytes, bool ownerOnly,
                                       QString *error);

} // namespace velmora
