/*
 * Builds the text that names a key by its fingerprint and paints it as a QR code.
 */
#include "fingerprintqr.h"

#include <QPainter>

#include <qrencode.h>

QString fingerprintQrText(const QString &fingerprint)
{
    return QStringLiteral("OPENPGP4FPR:") + fingerprint.toUpper();
}

QImage fingerprintQrImage(const QString &fingerprint, int moduleSize)
{
    const QByteArray text = fingerprintQrText(fingerprint).toLatin1();
    // Upper-case hex and the colon fit the alphanumeric mode, which keeps the code small.
    QRcode *code = QRcode_encodeString(text.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return QImage();
    const int quiet = 4;
    // The quiet zone counts on both sides: 29 modules at 4 pixels give (29 + 8) * 4 = 148 pixels.
    const int side = (code->width + 2 * quiet) * moduleSize;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit of each byte is the colour, 1 for black; the others are
            // libqrencode's own marks.
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + quiet) * moduleSize, (y + quiet) * moduleSize, moduleSize, moduleSize, Qt::black);
        }
    }
    painter.end();
    QRcode_free(code);
    return image;
}
