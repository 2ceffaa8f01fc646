#pragma once

// A monitor in a temporary folder with the simulated counter at the other end
// of a real pseudo-terminal.

#include "counter_sim.h"
#include "link/serial_port.h"
#include "support/test_support.h"

#include <QStringList>
#include <QTest>

struct LinkFixture : MonitorFixture {
    talvik90sim::CounterSim sim;

    explicit LinkFixture(talvik90sim::Options options = {}) : sim(std::move(options))
    {
        monitor->SetDefaultTexts();
        monitor->FFolder = path(QStringLiteral("out"));
        monitor->FLinkUp = true;
        monitor->FBaseCount = -1;
        monitor->FLastReading = -1;
    }

    // Starts the counter and opens its device end as the configured port.
    bool connect()
    {
        std::string error;
        if (!sim.start(&error)) {
            qWarning("counter: %s", error.c_str());
            return false;
        }
        monitor->FPortName = QString::fromStdString(sim.devicePath());
        monitor->OpenConfiguredPort();
        return monitor->FPort != kInvalidHandle;
    }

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

    // The event lines shown so far, each without its time stamp.
    QStringList logTexts() const
    {
        QStringList texts;
        for (const QString &line : view.log) {
            const qsizetype dash = line.indexOf(QStringLiteral(" - "));
            const bool dated = dash > 0 && line.at(0).isDigit();
            texts.append(dated ? line.mid(dash + 3) : line);
        }
        return texts;
    }
};
