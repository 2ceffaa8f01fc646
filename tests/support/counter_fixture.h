#pragma once

// The simulated counter on a real pseudo-terminal, for tests of the link and
// of everything that polls.

#include "counter_sim.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

struct CounterFixture {
    talvik90sim::CounterSim sim;

    explicit CounterFixture(talvik90sim::Options options = {}) : sim(std::move(options)) {}

    // A counter that sends each message in one burst instead of at 1200 baud.
    // At the line's speed a pause of the counter's thread under load longer
    // than the 70 ms between bytes that a read allows cuts a reply, as a real
    // gap on the line would.
    static talvik90sim::Options inBursts(int total = 0, const QString &linkPath = QString())
    {
        talvik90sim::Options options;
        options.total = total;
        options.linkPath = linkPath.toStdString();
        options.byteMicros = 0;
        return options;
    }

    // Starts the counter. False (with a warning) when it cannot.
    bool startCounter()
    {
        std::string error;
        if (!sim.start(&error)) {
            qWarning("counter: %s", error.c_str());
            return false;
        }
        return true;
    }
    QString devicePath() const { return QString::fromStdString(sim.devicePath()); }

    // Commands for the counter, separated by ";". False when one is refused.
    bool tell(const QString &commands)
    {
        for (const QString &c : commands.split(u';', Qt::SkipEmptyParts)) {
            const std::string answer = sim.command(c.trimmed().toStdString());
            if (answer.rfind("error", 0) == 0) {
                qWarning("counter: %s", answer.c_str());
                return false;
            }
        }
        return true;
    }
};
