#include "keylist.h"

#include "cryptcontext.h"
#include "operationrunner.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QIcon>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Whether the row's key has its secret key in the keyring, for the delete question.
constexpr int secretKeyRole = Qt::UserRole + 1;

QList<int> checkedRows(const QListWidget *list)
{
    QList<int> rows;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->data(Qt::CheckStateRole).toInt() == Qt::Checked)
            rows.append(row);
    }
    return rows;
}

QList<int> selectedRows(const QListWidget *list)
{
    QList<int> rows;
    for (int row = 0; row < list->count(); ++row) {
        if (list->item(row)->isSelected())
            rows.append(row);
    }
    return rows;
}

} // namespace

KeyList::KeyList(QWidget *parent) : QWidget(parent)
{
    listWidget = new QListWidget;
    listWidget->setObjectName(QStringLiteral("listWidget"));
    deleteButton = new QPushButton(tr("Delete Selected Keys"));
    deleteButton->setObjectName(QStringLiteral("deleteButton"));
    connect(deleteButton, &QPushButton::clicked, this, &KeyList::deleteKeys);

    auto *layout = new QVBoxLayout;
    layout->addWidget(listWidget);
    layout->addWidget(deleteButton);
    setLayout(layout);

    createActions();
}

KeyList::~KeyList() = default;

void KeyList::createActions()
{
    deleteKeyAct = new QAction(tr("Delete Key"), this);
    deleteKeyAct->setObjectName(QStringLiteral("deleteKeyAct"));
    deleteKeyAct->setStatusTip(tr("Delete the selected keys"));
    connect(deleteKeyAct, &QAction::triggered, this, &KeyList::deleteKey);
}

void KeyList::setIconPath(const QString &path)
{
    iconPath = path;
}

void KeyList::setCryptContext(CryptContext *context)
{
    cryptContext = context;
    refresh();
}

void KeyList::setOperationRunner(OperationRunner *operationRunner)
{
    if (runner)
        disconnect(runner, nullptr, this, nullptr);
    runner = operationRunner;
    if (!runner)
        return;
    connect(runner, &OperationRunner::started, this, [this] { setLocked(true); });
    connect(runner, &OperationRunner::finished, this, [this] { setLocked(false); });
    setLocked(runner->isBusy());
}

void KeyList::setLocked(bool lock)
{
    // Rows are about to be rebuilt or their keys are in use: no deletion meanwhile.
    locked = lock;
    deleteButton->setEnabled(!lock);
    deleteKeyAct->setEnabled(!lock);
}

void KeyList::refresh()
{
    if (!cryptContext) {
        fill({});
        return;
    }
    if (!runner) {
        fill(cryptContext->listKeys());
        return;
    }
    runner->start<velmora::KeyListResult>(
        tr("Listing keys"), cryptContext->runOptions(),
        [](const velmora::RunOptions &options) { return velmora::listKeys(options); },
        [this](velmora::KeyListResult &result) {
            // A cancelled listing leaves the rows as they were.
            if (result.cancelled())
                return;
            cryptContext->reportError(result.error);
            fill(result.keys);
        });
}

void KeyList::fill(const QList<KeyInfo> &keys)
{
    listWidget->clear();
    keyIds.clear();
    // One icon shared by every row, and no repaint per inserted row: a keyring
    // of a thousand keys must still fill at once.
    QIcon keyIcon;
    bool keyIconLoaded = false;
    listWidget->setUpdatesEnabled(false);
    for (const KeyInfo &info : keys) {
        auto *item = new QListWidgetItem(info.name + QLatin1String(" <") + info.email + QLatin1Char('>'));
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
        item->setData(secretKeyRole, info.hasSecretKey == 1);
        if (info.hasSecretKey == 1) {
            if (!keyIconLoaded) {
                keyIcon = QIcon(iconPath + QLatin1String("key_pair.png"));
                keyIconLoaded = true;
            }
            item->setIcon(keyIcon);
        }
        listWidget->insertItem(listWidget->count(), item);
        keyIds.append(info.keyId);
    }
    listWidget->setUpdatesEnabled(true);
}

QStringList KeyList::checkedKeyIds() const
{
    QStringList ids;
    for (int row : checkedRows(listWidget))
        ids.append(keyIds.at(row));
    return ids;
}

QStringList KeyList::selectedKeyIds() const
{
    QStringList ids;
    for (int row : selectedRows(listWidget))
        ids.append(keyIds.at(row));
    return ids;
}

void KeyList::deleteKeys()
{
    deleteRows(checkedRows(listWidget));
}

void KeyList::deleteKey()
{
    deleteRows(selectedRows(listWidget));
}

void KeyList::deleteRows(const QList<int> &rows)
{
    if (!cryptContext || locked)
        return;
    // On "No" nothing changes, ticks and highlight included, so the user can amend the choice.
    if (!rows.isEmpty() && !confirmDeletion(rows))
        return;
    QStringList ids;
    for (int row : rows)
        ids.append(keyIds.at(row));
    if (!runner) {
        cryptContext->deleteKeys(ids);
        refresh();
        return;
    }
    runner->start<velmora::OperationResult>(
        tr("Deleting keys"), cryptContext->runOptions(),
        [ids](const velmora::RunOptions &options) { return velmora::deleteKeys(options, ids); },
        [this](velmora::OperationResult &result) {
            cryptContext->reportError(result.error);
            // Keys deleted before a cancellation are gone all the same.
            refresh();
        });
}

bool KeyList::confirmDeletion(const QList<int> &rows)
{
    // The engine is told not to ask, so this box is the only guard before a secret
    // key, and every message encrypted to it, is lost for good.
    QStringList names;
    bool withSecretKey = false;
    for (int row : rows) {
        const QListWidgetItem *item = listWidget->item(row);
        names.append(item->text());
        withSecretKey = withSecretKey || item->data(secretKeyRole).toBool();
    }
    QString text = tr("Delete these keys from the keyring?") + QLatin1String("\n\n") + names.join(QLatin1Char('\n'));
    if (withSecretKey)
        text += QLatin1String("\n\n") + tr("A secret key is among them. Once it is deleted, messages encrypted to it "
                                           "can no longer be decrypted.");

    QMessageBox box(withSecretKey ? QMessageBox::Warning : QMessageBox::Question, tr("Delete Keys"), text,
                    QMessageBox::Yes | QMessageBox::No, this);
    // User ids come from outside: "<b>" is to be read, not rendered.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void KeyList::contextMenuEvent(QContextMenuEvent *event)
{
    if (locked)
        return;
    QMenu menu(this);
    menu.addAction(deleteKeyAct);
    menu.exec(event->globalPos());
}
