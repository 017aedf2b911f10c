#pragma once

#include "commandhost.h"
#include "cryptcontext.h"
#include "operationrunner.h"

#include <QFlags>
#include <QObject>
#include <QString>

#include <functional>

class QAction;

// One user command: it owns its action, says what it needs, and runs its dialogs and its engine
// work. The window puts its action in the menus and tool bars; the command locks it while an
// operation runs.
class Command : public QObject
{
    Q_OBJECT

public:
    enum Restriction {
        NoRestriction = 0,
        // Waits while an operation runs (locked with the other commands).
        NeedsIdle = 1 << 0,
        // Works on the highlighted key, or the one ticked key.
        NeedsKey = 1 << 1,
        // That key's secret part must be in the keyring.
        NeedsSecretKey = 1 << 2,
        // Disabled while the keyring is empty (implied by the two above).
        NeedsKeyring = 1 << 3,
    };
    Q_DECLARE_FLAGS(Restrictions, Restriction)

    // Where the window puts the action: the Crypt menu's groups, in this order, with separators
    // (Clipboard a submenu at the end of the message entries); KeyPanel's stay in the key list,
    // Help's go to the Help menu; Network's are a submenu after the key list's entry.
    enum class Group { Message, Import, Sign, Clipboard, Keys, KeyCare, Files, View, KeyPanel, Help, Network };

    explicit Command(CommandHost &host, QObject *parent = nullptr);
    ~Command() override;

    QAction *action() const { return m_action; }
    // The file of the action's icon in the icons folder; empty for none.
    QString iconFile() const { return m_iconFile; }
    virtual Restrictions restrictions() const { return NeedsIdle; }
    virtual Group group() const = 0;
    // Also offered in the key list's context menu.
    virtual bool onKeyMenu() const { return false; }
    // With no key highlighted or ticked, works on the user's own key when there is only one.
    virtual bool worksOnOnlyOwnKey() const { return false; }

    // The title of the command's boxes: the action's text without its access key and dots.
    QString title() const;
    // Enables the action unless an operation runs (for a command that waits) or the command
    // cannot work on key (null: no key is highlighted or ticked); the reason is its status tip.
    void updateState(bool locked, const KeyInfo *key);

public slots:
    // Checks the restrictions, answering a missing key as every command does, then executes.
    void trigger();

protected:
    // The key is the one the command works on when it needs one; otherwise empty.
    virtual void execute(const KeyInfo &key) = 0;
    // Why key's missing secret part stops this command.
    virtual QString secretKeyMissing(const KeyInfo &key) const;
    // Why the command cannot work now on key (null: none is highlighted or ticked); empty when it
    // can. A reason disables the action. By default an empty keyring does, for a command that
    // needs keys, and a missing secret part, for one that needs it; a key not chosen is answered
    // in a box.
    virtual QString unavailableReason(const KeyInfo *key) const;

    // Makes the action; called once by the subclass's constructor.
    void setUpAction(const char *objectName, const QString &text, const QString &shortcut, const QString &statusTip,
                     const QString &iconFile = QString());

    CommandHost &host() const { return m_host; }
    CryptContext &crypt() const { return *m_host.context(); }
    QMessageBox::StandardButton message(QMessageBox::Icon icon, const QString &text,
                                        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) const;

    // Runs work on the runner's worker thread with the context's engine and prompt; done follows
    // on the GUI thread. Returns false when another operation runs.
    template<typename Result>
    bool run(const QString &name, std::function<Result(const velmora::RunOptions &)> work,
             std::function<void(Result &)> done)
    {
        return m_host.operationRunner()->start<Result>(name, m_host.context()->runOptions(), std::move(work),
                                                       std::move(done));
    }

private:
    // The one key with a secret part in the keyring; false when there are none or several.
    bool onlyOwnKey(KeyInfo &key) const;

    CommandHost &m_host;
    QAction *m_action = nullptr;
    QString m_statusTip;
    QString m_iconFile;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Command::Restrictions)
