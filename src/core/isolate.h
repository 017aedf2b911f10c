#pragma once

#include <QChar>
#include <QString>

namespace velmora {

// A user id or file name set into a sentence, isolated for direction (FSI ... PDI): in a
// right-to-left layout it shows whole, and its own right-to-left letters do not reorder the
// sentence around it.
inline QString isolated(const QString &text)
{
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace velmora
