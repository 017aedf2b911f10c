#include "zidiva.h"

#include <QByteArray>

void ZidIva::encrypt()
{
}

void ZidIva::decrypt()
{
}

void ZidIva::importKeyFromFile()
{
}

void ZidIva::importKeyFromEdit()
{
}

void ZidIva::about()
{
}

QByteArray ZidIva::editorBytes() const
{
    return {};
}

void ZidIva::showBytes(const QByteArray &)
{
}
