#pragma once

#include <QDate>
#include <QString>

// A monitor that recorded days of traffic: the daily files it would have
// written into a folder, with a daily curve, a spell without connection ("C")
// every afternoon and an obstructed photocell ("F") now and then.
struct DaySimulation {
    QString folder;
    QString location;
    bool insertLocation = true;
    QString dayHeader; // empty: the built-in Polish one
    QDate first;
    int days = 1;
    int periodSeconds = 900;
    // Persons per hour at the busiest time of day.
    int peakPerHour = 120;
    quint32 seed = 1;
    // Every row through OutputFiles::writeRecord (also the monthly file,
    // synced per row: slow, for small samples) rather than the same lines
    // written in one go per daily file.
    bool throughOutputFiles = false;
};

// Rows written, or -1 when a file could not be written.
qint64 simulate(const DaySimulation &simulation);
