#pragma once

#include <QByteArray>
#include <QString>

struct KeyInfo;

// A suggested file name for an exported key: its e-mail or id, a name without a folder.
QString suggestedKeyFileName(const KeyInfo &key, const QString &suffix);
// Writes an exported key in one piece; a secret one readable by its owner only.
[[nodiscard]] bool writeKeyFile(const QString &fileName, const QByteArray &data, bool secret, QString &error);
