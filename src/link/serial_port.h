#pragma once

#include "link/port_handle.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The serial line to the counter, on POSIX termios.

// "COMn" names /dev/ttyS(n-1); a name that begins with "/" is a device path.
QString DevicePathForPortName(const QString &name);

// An open `handle` returns true at once and nothing else happens. Otherwise
// opens `name` for exclusive use, raw 8N1 (the line settings passed), no flow
// control, DTR and RTS inactive, and sets the read time-outs 30/200/70.
// Stores the new handle (the invalid one on failure) in `handle`.
bool OpenPort(PortHandle &handle, const QString &name, quint32 baudRate, quint8 byteSize,
              quint8 parity, quint8 stopBits);
// Closes a valid handle; the variable becomes invalid only when the close
// succeeded.
void ClosePort(PortHandle &handle);
// Received bytes not read yet; 0 for an invalid handle.
int BytesWaiting(PortHandle handle);
// The read time-out rule of `ReadPort`: ends with N bytes, or `intervalMs`
// after the last byte once one has come, or `totalMultiplierMs` x N +
// `totalConstantMs` after it began.
void SetReadTimeouts(PortHandle handle, quint32 totalMultiplierMs, quint32 totalConstantMs,
                     quint32 intervalMs);
// Discards received, unread bytes.
void PurgePort(PortHandle handle);
// Sends the bytes; a hang-up or a vanished device (EIO, ENXIO) closes the
// port. Returns the count written.
int WritePort(PortHandle &handle, const QByteArray &bytes);
// Reads up to `count` bytes under the read time-out rule; yields what came,
// possibly nothing. A hang-up ends the read at once and closes the port.
QByteArray ReadPort(PortHandle &handle, int count);
// True when the device behind an open handle has gone away (a hang-up).
bool PortHungUp(PortHandle handle);
// The reason of the last failed open, in the system's words.
QString LastOpenError();
