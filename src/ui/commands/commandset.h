#pragma once

#include <QList>

class Command;
class CommandHost;
class QObject;

// Every command of the window, in menu order within each group. A new command is one line here.
QList<Command *> createCommands(CommandHost &host, QObject *parent);
