#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The entries of the settings dialog's port list.
namespace portlist
{

// One entry: what the list shows, and the port name the settings store.
struct Entry {
    QString shown;
    QString name;
    bool operator==(const Entry &) const = default;
};

// The folder the adapters are looked for in: "/dev", or the folder that
// TALVIK90_DEV_DIR names when it is one (a made-up set of adapters, for a
// demonstration or the README's pictures).
QString deviceFolder();

// The port names of the list, real adapters first: the links of serial/by-id
// under `devRoot` (named after the adapter, so the name survives replugging),
// then ttyUSB*, ttyACM*, ttyAMA* and rfcomm*, each group in natural order;
// then "COM1" to "COM40".
QStringList names(const QString &devRoot = deviceFolder());

// The entry of a port name: "COMn" shows the device it means
// ("COM1 (/dev/ttyS0)"), a link what it points to, any other name itself.
Entry entryFor(const QString &name);

// The index of the entry that stands for the port `name` ("COMn" in any
// letter case, any other name exactly), or -1.
qsizetype indexOf(const QList<Entry> &entries, const QString &name);

// `entries` with `entry` at the end when no entry stands for its name yet
// (a port that is in no list: a udev name, a pseudo-terminal).
QList<Entry> withEntry(QList<Entry> entries, const Entry &entry);

// The port that the text in the list's edit field means: the name of the
// entry showing that text, otherwise the text typed, without surrounding
// blanks.
QString portForText(const QList<Entry> &entries, const QString &text);

// Why a port did not open, for the port state's tooltip: the system's
// `reason`, and for a refused access the group that owns `devicePath`, which
// the user must belong to.
QString openFailureHint(const QString &devicePath, const QString &reason);

} // namespace portlist
