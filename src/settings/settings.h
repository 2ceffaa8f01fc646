#pragma once

#include <QString>
#include <QtGlobal>

// The settings in force: what the settings file holds and the settings
// dialog edits. A plain value; the monitor takes a new one as a whole.
struct Settings {
    QString port;          // "COMn" or a device path; empty: none chosen
    qint32 period = 1;     // never negative
    qint32 periodUnit = 1; // 0 seconds, 1 minutes, 2 hours (others count as seconds)
    QString font = QStringLiteral("Arial"); // face of the count's digits
    QString location;                       // the counter's place, as typed
    bool insertLocation = true;             // the location as the first line of new CSV files
    QString folder;                         // destination of the event log and the CSV files

    // The record period in seconds; 0 records on every change.
    qint32 periodSeconds() const;

    bool operator==(const Settings &) const = default;
};

// The period in seconds for a value and a unit (1 minutes, 2 hours, anything
// else seconds). A period too long for 32 bits is held at the largest value.
qint32 periodSeconds(qint32 period, qint32 unit);
