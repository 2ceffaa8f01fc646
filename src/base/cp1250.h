#pragma once

#include <QByteArray>
#include <QString>

// Every file the program reads or writes holds Windows-1250 bytes; text is
// converted only at the file boundary.
namespace cp1250
{

// Characters that Windows-1250 cannot hold become '?'.
QByteArray encode(const QString &text);
// The five byte values that Windows-1250 leaves undefined map to the C1 code
// points of the same value, so that they survive a round trip.
QString decode(const QByteArray &bytes);

} // namespace cp1250
