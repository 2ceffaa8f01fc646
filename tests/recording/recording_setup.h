#pragma once

// A monitor ready to record, as after start-up but without its timers: the
// default texts, the destination folder "out" in the fixture's folder, no
// reading and no slot yet, today's file names.

#include "support/test_support.h"

#include <QDir>

inline void prepareRecording(MonitorFixture &f, qint32 period = 15, qint32 unit = 1,
                             const QString &location = QString(), bool insert = false)
{
    Monitor &m = *f.monitor;
    m.SetDefaultTexts();
    m.FFolder = f.path(QStringLiteral("out"));
    m.FLocation = location;
    m.FInsertLocation = insert;
    m.FPeriod = period;
    m.FPeriodUnit = unit;
    m.UpdatePeriodSeconds();
    m.FCount = 0;
    m.FBaseCount = -1;
    m.FLastReading = -1;
    m.FLastSlot = -1;
    m.FLinkUp = true;
    m.PrepareFileNames();
}

// "date time" of every row of the daily files in the destination folder, in
// the order of the days.
inline QStringList dailyRowTimes(const MonitorFixture &f)
{
    const QDir out(f.path(QStringLiteral("out")));
    QStringList times;
    const QStringList days =
        out.entryList({QStringLiteral("*????????.csv")}, QDir::Files, QDir::Name);
    for (const QString &day : days) {
        const QStringList lines = MonitorFixture::readLines(out.filePath(day));
        for (const QString &line : lines.mid(1)) {
            const QStringList fields = line.split(u',');
            times.append(fields.value(0) + u' ' + fields.value(1));
        }
    }
    return times;
}
