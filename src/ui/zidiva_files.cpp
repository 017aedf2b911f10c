#include "zidiva.h"

#include <QCloseEvent>

void ZidIva::open()
{
}

bool ZidIva::save()
{
    return false;
}

bool ZidIva::saveAs()
{
    return false;
}

void ZidIva::print()
{
}

void ZidIva::closeEvent(QCloseEvent *event)
{
    if (maybeSave())
        event->accept();
    else
        event->ignore();
}

void ZidIva::loadFile(const QString &)
{
}

bool ZidIva::saveFile(const QString &)
{
    return false;
}

bool ZidIva::maybeSave()
{
    return true;
}
