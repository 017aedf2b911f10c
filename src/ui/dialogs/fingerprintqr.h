#pragma once

#include <QImage>
#include <QString>

// What phone OpenPGP apps scan to fetch a key: "OPENPGP4FPR:" and the fingerprint in upper-case hex.
QString fingerprintQrText(const QString &fingerprint);
// That text as a QR code, black on white with the quiet zone scanners want, moduleSize pixels a
// module; a null image when it cannot be made.
QImage fingerprintQrImage(const QString &fingerprint, int moduleSize = 4);
