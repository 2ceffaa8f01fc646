#pragma once

#include <QString>
#include <QStringList>

// The entries of the settings dialog's port list.
namespace portlist
{

// "COM1" to "COM40", then the serial devices present under `devRoot`: the
// links of serial/by-id (named after the adapter, so the name survives
// replugging), then ttyUSB* and ttyACM*, each group in natural order.
QStringList entries(const QString &devRoot = QStringLiteral("/dev"));

// Why a port did not open, for the port state's tooltip: the system's
// `reason`, and for a refused access the group that owns `devicePath`, which
// the user must belong to.
QString openFailureHint(const QString &devicePath, const QString &reason);

} // namespace portlist
