#pragma once

#include <QByteArray>
#include <QString>

// Decrypted bytes as the editor shows them: up to a zero byte, UTF-8 with broken bytes marked
// (then *marked is set), Latin-1 where the bytes do not look like UTF-8 at all.
QString textFromBytes(const QByteArray &bytes, bool *marked);
// Whether bytes hold control bytes that no text file holds (tab, line ends, form feed and escape do occur).
bool holdsBinary(const QByteArray &bytes);
