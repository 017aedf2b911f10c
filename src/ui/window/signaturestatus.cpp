#include "signaturestatus.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

SignatureStatus::SignatureStatus(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("signatureStatus"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("signatureText"));
    // Names in keys are anyone's to choose: no markup from them.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_certify = new QPushButton(tr("Certify..."), this);
    m_certify->setObjectName(QStringLiteral("certifyButton"));
    m_certify->setToolTip(tr("Certify the signer's key once you have compared its fingerprint with its owner"));
    m_certify->hide();
    connect(m_certify, &QPushButton::clicked, this, [this] { emit certifyRequested(m_uncertified); });
    m_lookUp = new QPushButton(tr("Look Up Key..."), this);
    m_lookUp->setObjectName(QStringLiteral("lookUpSignerButton"));
    m_lookUp->setToolTip(tr("Look up the signer's key on the key server, then check the signature again"));
    m_lookUp->hide();
    connect(m_lookUp, &QPushButton::clicked, this, [this] { emit lookUpRequested(m_missing); });
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("\u00d7"));
    m_close->setToolTip(tr("Hide the signature check"));
    m_close->setAutoRaise(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 3, 3);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_certify);
    layout->addWidget(m_lookUp);
    layout->addWidget(m_close);
    connect(m_close, &QToolButton::clicked, this, &SignatureStatus::clear);
    hide();
}

void SignatureStatus::showVerdict(const velmora::SignatureVerdict &verdict)
{
    using velmora::SignatureKind;
    m_kind = velmora::kindName(verdict.kind);
    const bool alarm = verdict.kind == SignatureKind::Bad || verdict.kind == SignatureKind::Revoked;
    const QString background = alarm ? QStringLiteral("#e02020") : colourOf(verdict.kind);
    const QString prefix = alarm ? QStringLiteral("\u26a0 ") : QString();
    setStyleSheet(QStringLiteral("SignatureStatus { background: %1; } QLabel { color: %2; %3 }")
                      .arg(background, alarm ? QStringLiteral("white") : QStringLiteral("black"),
                           alarm ? QStringLiteral("font-weight: bold;") : QString()));
    m_label->setText(prefix + verdict.text);
    m_uncertified = verdict.kind == SignatureKind::Unverified ? verdict.uncertifiedFingerprint : QString();
    m_certify->setVisible(!m_uncertified.isEmpty());
    m_missing = verdict.kind == SignatureKind::MissingKey ? verdict.missingKey : QString();
    m_lookUp->setVisible(!m_missing.isEmpty());
    show();
}

void SignatureStatus::keyCertified(const QString &fingerprint)
{
    if (m_uncertified.isEmpty() || m_uncertified != fingerprint)
        return;
    m_uncertified.clear();
    m_certify->hide();
    m_label->setText(m_label->text() + QLatin1Char('\n') +
                     tr("The signer's key is certified now: verify again to see the new verdict."));
}

void SignatureStatus::keyImported(const QStringList &fingerprints, bool verified)
{
    if (m_missing.isEmpty() || verified)
        return;
    bool signer = false;
    for (const QString &fpr : fingerprints)
        signer = signer || fpr.endsWith(m_missing, Qt::CaseInsensitive);
    if (!signer)
        return;
    m_missing.clear();
    m_lookUp->hide();
    m_label->setText(m_label->text() + QLatin1Char('\n') +
                     tr("The signer's key is in the keyring now: decrypt again to see the new verdict."));
}

QString SignatureStatus::colourOf(velmora::SignatureKind kind)
{
    using velmora::SignatureKind;
    switch (kind) {
    case SignatureKind::Good:
        return QStringLiteral("#c8f0c8");
    case SignatureKind::Unverified:
    case SignatureKind::MissingKey:
    case SignatureKind::Expired:
    case SignatureKind::Error:
        return QStringLiteral("#fff0b0");
    case SignatureKind::Revoked:
    case SignatureKind::Bad:
        break;
    }
    return QStringLiteral("#f4b4b4");
}

void SignatureStatus::clear()
{
    m_kind.clear();
    m_uncertified.clear();
    m_certify->hide();
    m_missing.clear();
    m_lookUp->hide();
    m_label->clear();
    hide();
}

QString SignatureStatus::text() const
{
    return m_label->text();
}
