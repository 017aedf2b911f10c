#pragma once

#include "signatureverdict.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QPalette>

class QLabel;
class QPushButton;
class QToolButton;

// The verdict on the signatures of the last decryption or verification, coloured by its kind,
// until the text changes.
class SignatureStatus : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString kind READ kind)
    Q_PROPERTY(QString text READ text)

public:
    explicit SignatureStatus(QWidget *parent = nullptr);

    // subject names what was checked (a file) when it is not the editor's text.
    void showVerdict(const velmora::SignatureVerdict &verdict, const QString &subject = QString());
    void clear();
    // The key of the verdict's uncertified signer was certified meanwhile.
    void keyCertified(const QString &fingerprint);
    // The key of the verdict's missing signer came into the keyring meanwhile; verified is whether
    // the text was checked again (else the bar says how to).
    void keyImported(const QStringList &fingerprints, bool verified);
    // The signer whose key the keyring lacks (fingerprint or key id); empty when none.
    QString missingKey() const { return m_missing; }
    QString text() const;
    QString kind() const { return m_kind; }
    // The fingerprint of the verdict's signer that nothing vouches for, or empty.
    QString uncertifiedFingerprint() const { return m_uncertified; }
    // The colour that stands for a verdict of this kind, mixed into a palette's background for
    // the bar and for the text it covers.
    static QColor tintOf(velmora::SignatureKind kind);
    // The background and text of the text a verdict of this kind covers, in the editor's palette.
    static void colourHighlight(velmora::SignatureKind kind, const QPalette &palette, QColor &background, QColor &text);

signals:
    // The user wants to certify the key of a correct signature that nothing vouches for.
    void certifyRequested(const QString &fingerprint);
    // The user wants the missing signer's key looked up (a fingerprint, or a key id).
    void lookUpRequested(const QString &key);

protected:
    void changeEvent(QEvent *event) override;

private:
    // Colours the bar for its verdict from the palette it has now.
    void applyColours();
    void fitLines();

    QLabel *m_label = nullptr;
    QPushButton *m_certify = nullptr;
    QPushButton *m_lookUp = nullptr;
    QToolButton *m_close = nullptr;
    QString m_kind;
    QString m_uncertified;
    QString m_missing;
    velmora::SignatureKind m_colourKind = velmora::SignatureKind::Good;
    bool m_colouring = false;
};
