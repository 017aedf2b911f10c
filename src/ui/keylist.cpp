#include "keylist.h"

#include "cryptcontext.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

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

void KeyList::refresh()
{
}

QStringList KeyList::checkedKeyIds() const
{
    return {};
}

QStringList KeyList::selectedKeyIds() const
{
    return {};
}

void KeyList::deleteKeys()
{
}

void KeyList::deleteKey()
{
}

void KeyList::contextMenuEvent(QContextMenuEvent *)
{
}
