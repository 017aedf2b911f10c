/*
 * Shows a signature verdict as a coloured strip with a close button. The strip stays hidden until
 * showVerdict() fills it; clear(), which the close button also calls, empties and hides it again.
 * The kind's name is kept beside the label's text, so that both can be read back as properties.
 */
#include "signaturestatus.h"

#include <QHBoxLayout>
#include <QLabel>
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
    m_close = new QToolButton(this);
    m_close->setText(QStringLiteral("\u00d7"));
    m_close->setToolTip(tr("Hide the signature check"));
    m_close->setAutoRaise(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 3, 3, 3);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_close);
    connect(m_close, &QToolButton::clicked, this, &SignatureStatus::clear);
    hide();
}

void SignatureStatus::showVerdict(const velmora::SignatureVerdict &verdict)
{
    using velmora::SignatureKind;
    m_kind = velmora::kindName(verdict.kind);
    QString background;
    QString prefix;
    switch (verdict.kind) {
    case SignatureKind::Good:
        background = QStringLiteral("#c8f0c8");
        break;
    // Neither shown to be good nor to be bad: these share one background and keep plain black
    // text.
    case SignatureKind::Unverified:
    case SignatureKind::MissingKey:
    case SignatureKind::Expired:
    case SignatureKind::Error:
        background = QStringLiteral("#fff0b0");
        break;
    case SignatureKind::Revoked:
    case SignatureKind::Bad:
        background = QStringLiteral("#e02020");
        // The sign carries the alarm in the text itself, not by colour alone.
        prefix = QStringLiteral("\u26a0 ");
        break;
    }
    const bool alarm = verdict.kind == SignatureKind::Bad || verdict.kind == SignatureKind::Revoked;
    // The type selectors keep the background on the frame and the text colour and weight on the
    // label; %3 is empty unless there is an alarm.
    setStyleSheet(QStringLiteral("SignatureStatus { background: %1; } QLabel { color: %2; %3 }")
                      .arg(background, alarm ? QStringLiteral("white") : QStringLiteral("black"),
                           alarm ? QStringLiteral("font-weight: bold;") : QString()));
    m_label->setText(prefix + verdict.text);
    show();
}

void SignatureStatus::clear()
{
    m_kind.clear();
    m_label->clear();
    hide();
}

QString SignatureStatus::text() const
{
    // Includes the warning sign where showVerdict() put one before the verdict.
    return m_label->text();
}
