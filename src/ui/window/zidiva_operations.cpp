#include "zidiva.h"

#include "armor.h"
#include "commands/certifykeycommand.h"
#include "commands/commandset.h"
#include "commands/deleteselectedkeyscommand.h"
#include "commands/keydetailscommand.h"
#include "commands/lookupkeycommand.h"
#include "commands/verifycommand.h"
#include "keydetailsdialog.h"
#include "keylist.h"
#include "lookupoffer.h"
#include "operationrunner.h"
#include "signaturestatus.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

void ZidIva::createOperationStatus()
{
    operationLabel = new QLabel(this);
    operationLabel->setObjectName(QStringLiteral("operationLabel"));
    operationProgress = new QProgressBar(this);
    operationProgress->setObjectName(QStringLiteral("operationProgress"));
    operationProgress->setMaximumWidth(160);
    operationProgress->setTextVisible(false);
    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    statusBar()->addPermanentWidget(operationLabel);
    statusBar()->addPermanentWidget(operationProgress);
    statusBar()->addPermanentWidget(cancelButton);
    showOperationStatus(false);

    connect(cancelButton, &QPushButton::clicked, runner, &OperationRunner::cancel);
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelPressed = true; });
    const auto showStarted = [this](const QString &name) {
        cancelPressed = false;
        operationLabel->setText(name);
        operationProgress->setRange(0, 0); // busy until the engine gives a total
        operationProgress->setTextVisible(false);
        showOperationStatus(true);
        setCommandsLocked(true);
    };
    connect(runner, &OperationRunner::started, this, showStarted);
    // The key list's first listing started before there was a status bar to show it in.
    if (runner->isBusy())
        showStarted(runner->operationName());
    connect(runner, &OperationRunner::progressChanged, this, [this](int percent) {
        if (percent < 0) {
            operationProgress->setRange(0, 0);
            operationProgress->setTextVisible(false);
        } else {
            operationProgress->setRange(0, 100);
            operationProgress->setValue(percent);
            operationProgress->setTextVisible(true);
        }
    });
    // What a later operation reports is not hidden behind an older verdict: the one shown stays
    // only with the report of the operation that made it.
    connect(runner, &OperationRunner::started, this, [this] { verdictIsCurrent = false; });
    connect(runner, &OperationRunner::finished, this, [this] {
        QTimer::singleShot(0, this, [this] { verdictIsCurrent = false; });
        showOperationStatus(false);
        setCommandsLocked(false);
        // The Cancel button had the focus, and hiding it passed the focus on to whatever field
        // came next: the text is where the user goes on.
        QWidget *now = focusWidget();
        if (!now || now == cancelButton || cancelPressed)
            edit->setFocus(Qt::OtherFocusReason);
        cancelPressed = false;
        if (closePending) {
            closePending = false;
            // Queued: the operation's own result handling comes first.
            QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        }
    });
    connect(runner, &OperationRunner::cancelled, this, [this] { showStatus(tr("Cancelled; nothing changed.")); });
    connect(keyList, &KeyList::keysDeleted, this,
            [this](int count) { showStatus(tr("Deleted %n keys.", nullptr, count)); });
}

void ZidIva::showOperationStatus(bool visible)
{
    operationLabel->setVisible(visible);
    operationProgress->setVisible(visible);
    cancelButton->setVisible(visible);
}

void ZidIva::setCommandsLocked(bool locked)
{
    idleActions->setEnabled(!locked);
    commandsLocked = locked;
    updateCommands();
    edit->setReadOnly(locked);
}

void ZidIva::createCommands()
{
    commands = ::createCommands(*this, this);
    for (Command *command : std::as_const(commands)) {
        // QIcon takes a missing file as a blank picture; no icon at all lets the buttons show the text alone.
        const QString iconFile = iconPath + command->iconFile();
        if (!command->iconFile().isEmpty() && QImageReader(iconFile).canRead())
            command->action()->setIcon(QIcon(iconFile));
    }
    keyList->setDeleteSelectedAction(command<DeleteSelectedKeysCommand>()->action());
    connect(keyList, &KeyList::keyActivated, command<KeyDetailsCommand>(), &KeyDetailsCommand::showFor);
    // Certify from wherever a key's fingerprint is in sight: its details and a signature's verdict.
    auto *certify = command<CertifyKeyCommand>();
    connect(command<KeyDetailsCommand>(), &KeyDetailsCommand::opened, certify, [certify](KeyDetailsDialog *dialog) {
        connect(dialog, &KeyDetailsDialog::certifyRequested, certify, &CertifyKeyCommand::certify);
    });
    connect(signatureStatus, &SignatureStatus::certifyRequested, certify, &CertifyKeyCommand::certify);
    // The verdict on the key just certified stays, saying so, beside the certification's report.
    connect(certify, &CertifyKeyCommand::certified, this, [this](const QString &fingerprint) {
        if (signatureStatus->uncertifiedFingerprint() == fingerprint)
            verdictIsCurrent = true;
    });
    connect(certify, &CertifyKeyCommand::certified, signatureStatus, &SignatureStatus::keyCertified);
    // The unknown signer: looked up from the bar, and the text checked again once the key came.
    auto *lookUp = command<LookUpKeyCommand>();
    connect(signatureStatus, &SignatureStatus::lookUpRequested, lookUp, &LookUpKeyCommand::lookUp);
    connect(lookUp, &LookUpKeyCommand::imported, this, &ZidIva::verifyAfterSignerImport);
    new LookUpOffer(keyList, lookUp);
    QList<QAction *> keyActions;
    for (Command *command : std::as_const(commands)) {
        if (command->onKeyMenu())
            keyActions.append(command->action());
    }
    keyList->setKeyActions(keyActions);
    connect(keyList, &KeyList::currentKeyChanged, this, &ZidIva::updateCommands);
    connect(keyList, &KeyList::refreshed, this, &ZidIva::warnAboutExpiry);
}

void ZidIva::updateCommands()
{
    KeyInfo key;
    const bool haveKey = keyList->currentKey(key);
    for (Command *command : std::as_const(commands))
        command->updateState(commandsLocked, haveKey ? &key : nullptr);
}

void ZidIva::addCommandGroup(QMenu *menu, Command::Group group)
{
    if (!menu->isEmpty())
        menu->addSeparator();
    QMenu *target = menu;
    // The Crypt menu has no access keys left for six more entries: the care of one's own key
    // gets a submenu of its own.
    if (group == Command::Group::KeyCare) {
        target = menu->addMenu(tr("&My Key"));
        target->setToolTipsVisible(true);
        target->menuAction()->setObjectName(QStringLiteral("keyCareMenu"));
    } else if (group == Command::Group::Network) {
        // Nothing here runs unasked: each entry tells a server of a key.
        target = menu->addMenu(tr("Net&work"));
        target->menuAction()->setObjectName(QStringLiteral("networkMenu"));
        target->setToolTipsVisible(true);
    }
    // The message commands again, on the clipboard's text.
    if (group == Command::Group::Clipboard) {
        target = menu->addMenu(tr("Clipb&oard"));
        target->menuAction()->setObjectName(QStringLiteral("clipboardMenu"));
        target->setToolTipsVisible(true);
    }
    for (Command *command : std::as_const(commands)) {
        if (command->group() == group)
            target->addAction(command->action());
    }
}

void ZidIva::verifyAfterSignerImport(const QStringList &fingerprints)
{
    const QString missing = signatureStatus->missingKey();
    if (missing.isEmpty())
        return;
    bool signer = false;
    for (const QString &fpr : fingerprints)
        signer = signer || fpr.endsWith(missing, Qt::CaseInsensitive);
    if (!signer)
        return;
    // A signed text is still in the editor: it is checked again. A decrypted one is not the
    // message any more, so the bar says to decrypt again.
    bool signedText = false;
    for (const velmora::ArmorBlock &block : velmora::findArmorBlocks(edit->toPlainText()))
        signedText =
            signedText || block.kind == QLatin1String("SIGNED MESSAGE") || block.kind == QLatin1String("MESSAGE");
    signatureStatus->keyImported(fingerprints, signedText);
    // The list is read again first, through the same runner.
    if (signedText)
        connect(keyList, &KeyList::refreshed, command<VerifyCommand>(), &Command::trigger, Qt::SingleShotConnection);
}
