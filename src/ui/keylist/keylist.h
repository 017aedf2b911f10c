#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "cryptcontext.h"

#include <memory>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QContextMenuEvent;
class QFileSystemWatcher;
class QListWidget;
class QPushButton;
class QTimer;
class CryptContext;
class OperationRunner;
class SelfKeyChoice;
struct KeyInfo;

// The keyring's keys with tick boxes: the recipients of the next encryption.
class KeyList : public QWidget
{
    Q_OBJECT

public:
    // Set on rows of keys nobody certified (see isUncertified); drawn as a mark beside the row.
    static constexpr int UncertifiedRole = Qt::UserRole + 2;
    // Set on rows whose key expires soon or has expired (see expiryWarning()).
    static constexpr int expiryWarningRole = Qt::UserRole + 3;
    // Set on rows of keys that cannot be encrypted to (see unusableKeyReason): greyed, with a mark.
    static constexpr int unusableRole = Qt::UserRole + 4;

    explicit KeyList(QWidget *parent = nullptr);
    ~KeyList() override;

    void setIconPath(const QString &path);
    void setCryptContext(CryptContext *context);
    // A listing started before the panel is made: the first widgets of a window take a while to
    // make, and the engine lists meanwhile. Null when runner is busy.
    class FirstListing;
    static std::shared_ptr<FirstListing> startFirstListing(OperationRunner *runner, CryptContext *context);
    // As setCryptContext(context), but the rows come from listing (started on context) rather
    // than from a listing of its own; without one it lists as setCryptContext(context) does.
    void setCryptContext(CryptContext *context, const std::shared_ptr<FirstListing> &listing);
    // Later refreshes and deletions run through runner, in the background; without one they
    // run at once.
    void setOperationRunner(OperationRunner *runner);
    void refresh();
    QStringList checkedKeyIds() const;
    // The keys of the ticked rows, in row order.
    QList<KeyInfo> checkedKeys() const;
    // The ticked keys whose rows the search hides, in row order: still recipients, but out of sight.
    QList<KeyInfo> hiddenCheckedKeys() const;
    QStringList selectedKeyIds() const;
    QList<KeyInfo> keys() const { return keyInfos; }
    // The highlighted key, else the one ticked key unless the search hides it; false when there
    // is neither.
    [[nodiscard]] bool currentKey(KeyInfo &key) const;
    // "Name <mail>: reason" for the first ticked key that cannot encrypt; empty when all can.
    QString unusableCheckedKey() const;
    // "Also encrypt for me" under the list.
    SelfKeyChoice *selfKeyChoice() const { return selfChoice; }
    // Commands on a key, offered in the context menu after its own entries.
    void setKeyActions(const QList<QAction *> &actions);
    // The command the "Delete Selected Keys" button triggers, and whose state it shows, instead of
    // deleting the ticked keys itself.
    void setDeleteSelectedAction(QAction *action);
    // Brings the panel into view and puts the cursor in the search field, its text selected.
    void startSearch();
    // The search field and the list, in that order: where F6 stops in the panel.
    QList<QWidget *> focusPanes() const;
    // Lists the keys again, keeping the ticks and the highlight of the keys still there.
    void refreshKeepingTicks();
    // Room for a typical user id beside its tick box and icon.
    QSize sizeHint() const override;

signals:
    // A row was double-clicked.
    void keyActivated(const QString &fingerprint);
    // A refresh has ended (its rows are in place, or a cancelled one left the old ones).
    void refreshed();
    // What currentKey() gives may have changed: the highlight, a tick or the rows did.
    void currentKeyChanged();
    // A deletion has ended with count keys gone from the keyring.
    void keysDeleted(int count);

public slots:
    void deleteKeys();
    void deleteKey();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void deleteRows(const QList<int> &rows);
    [[nodiscard]] bool confirmDeletion(const QList<int> &rows);
    void fill(const QList<KeyInfo> &keys);
    // The end of a refresh: the rows of what was listed, unless the listing was cancelled.
    void showListing(const velmora::KeyListResult &result);
    void setLocked(bool locked);
    // Hides the rows that do not match the search (and the unticked ones if only ticked are shown).
    void applyFilter();
    void updateCount();
    // Puts the ticks and the highlight back on the rows of these fingerprints.
    void restoreMarks(const QStringList &ticked, const QString &highlighted, int scrolledTo);

    // The keyring seen live (keylist_live.cpp).
    void watchKeyring();
    void watchKeyringFiles();
    void keyringTouched();
    void checkKeyring();
    // Called as a listing starts: what it lists is the keyring as it is now.
    void noteListing();
    // Size and times of the keyring's files: what changed them is not ours to know, only that.
    QString keyringStamp() const;
    static QString keyringStamp(const CryptContext *context);

    CryptContext *cryptContext = nullptr;
    OperationRunner *runner = nullptr;
    bool locked = false;
    QListWidget *listWidget = nullptr;
    QStringList keyIds;
    QList<KeyInfo> keyInfos;
    QLabel *emptyLabel = nullptr;
    QPushButton *deleteButton = nullptr;
    QAction *deleteKeyAct = nullptr;
    QAction *deleteSelectedAct = nullptr;
    SelfKeyChoice *selfChoice = nullptr;
    QList<QAction *> keyActions;
    QString iconPath;
    QLineEdit *keyFilter = nullptr;
    QLabel *keyCount = nullptr;
    QCheckBox *tickedOnly = nullptr;
    // Each row's name, e-mail, key id and fingerprint folded for the search, made at the first search.
    QStringList searchTexts;
    int shownRows = 0;
    QFileSystemWatcher *keyringWatcher = nullptr;
    QTimer *keyringTimer = nullptr;
    // The keyring's files as they were when the rows were last listed.
    QString listedStamp;
};
