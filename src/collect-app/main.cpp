// talvik90-collect: the monitors' MQTT messages into PostgreSQL, and the
// alarms of every counter. Headless; settings in an INI file and options.

#include "base/app_info.h"
#include "base/shutdown_signals.h"
#include "collect/collect_settings.h"
#include "collect/collector.h"
#include "wire/topics.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace
{

// The text is only printed by --help; a change to a key, a default or an alarm kind needs a
// matching edit here.
const char kDescription[] =
    R"(Stores the TALVIK90 monitors' MQTT messages in PostgreSQL and raises alarms.

Settings file (INI, UTF-8), every key optional:
  [Broker]   Host=127.0.0.1  Port=1883  ClientId=talvik90-collect
             Prefix=talvik90 (levels of A-Z a-z 0-9 _ - joined by '/')
             ShareGroup= (empty: one collector; a name: collectors of that
             group split the load through $share/<group>/...)
             User=NAME  PasswordFile=FILE (first line; readable by its owner only)
             CaFile=FILE (TLS, the broker's certificate and name are checked)
             Keepalive=30  SessionExpiry=604800 (s the broker keeps our messages)
  [Database] Connection=dbname=talvik90 (libpq connection string; passwords
             from passfile=... or PGPASSFILE, never in this file)
  [Batch]    Size=5000 (messages per transaction)  DelayMs=200 (longest wait)
  [Alarms]   Enabled=true  OfflinePeriods=3  LinkDownMinutes=5
             PhotocellPeriods=3  NoPersonsMinutes=60
  [OpeningHours]  <counter>=mon-fri 08:00-18:00; sat 09:00-13:00
  [Sites]    <counter>=<site> (else the counter id up to its first '-')

Alarms: <prefix>/<counter>/alarm/<kind> (offline, link_down, photocell,
no_persons), retained while active, cleared by an empty retained message;
rows in the alarms table; one line each on standard error.)";

} // namespace

int main(int argc, char **argv)
{
    // Writing to a connection the other side has closed then fails with EPIPE instead of ending
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("talvik90-collect"));
    QCoreApplication::setApplicationVersion(kApplicationVersion);

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();
    parser.addVersionOption();
    // The default path comes back from value() even when the option is absent, while isSet() stays
    // false; the loading below relies on that difference.
    const QCommandLineOption config({QStringLiteral("c"), QStringLiteral("config")},
                                    QStringLiteral("Settings file."), QStringLiteral("file"),
                                    QStringLiteral("/etc/talvik90/collect.ini"));
    const QCommandLineOption host(QStringLiteral("broker-host"),
                                  QStringLiteral("Broker host (Broker/Host)."),
                                  QStringLiteral("host"));
    const QCommandLineOption port(QStringLiteral("broker-port"),
                                  QStringLiteral("Broker port (Broker/Port)."),
                                  QStringLiteral("port"));
    const QCommandLineOption clientId(QStringLiteral("client-id"),
                                      QStringLiteral("MQTT client id (Broker/ClientId)."),
                                      QStringLiteral("id"));
    const QCommandLineOption prefix(QStringLiteral("prefix"),
                                    QStringLiteral("Topic prefix (Broker/Prefix)."),
                                    QStringLiteral("prefix"));
    const QCommandLineOption database(
        QStringLiteral("database"),
        QStringLiteral("libpq connection string (Database/Connection)."),
        QStringLiteral("conninfo"));
    const QCommandLineOption batchSize(QStringLiteral("batch-size"),
                                       QStringLiteral("Messages per transaction (Batch/Size)."),
                                       QStringLiteral("n"));
    const QCommandLineOption batchDelay(QStringLiteral("batch-delay"),
                                        QStringLiteral("Longest wait in ms (Batch/DelayMs)."),
                                        QStringLiteral("ms"));
    const QCommandLineOption noAlarms(QStringLiteral("no-alarms"),
                                      QStringLiteral("Store only (Alarms/Enabled=false)."));
    parser.addOptions(
        {config, host, port, clientId, prefix, database, batchSize, batchDelay, noAlarms});
    // Ends the process itself after --help, --version or an unknown option, so nothing below runs
    // in those cases.
    parser.process(app);

    // Problems from the settings file, the options, the prefix and the credentials gather here, so
    // one run reports them together.
    QStringList errors;
    // The default file may be missing; a named one must be there.
    const QString configPath = parser.value(config);
    collect::CollectSettings settings;
    // Without the default file the settings keep the values they were constructed with. A path
    // given with --config is loaded even if nothing is there, which leaves it to loadSettings to
    // report the problem.
    if (parser.isSet(config) || QFile::exists(configPath))
        settings = collect::loadSettings(configPath, &errors);
    // Overrides a setting only when its option was given and holds a whole number of at least
    // `minimum`; otherwise the setting stays as it was. "--batch-size 0" with minimum 1 adds
    // "--batch-size: not a whole number from 1" to the errors.
    auto number = [&](const QCommandLineOption &option, int *value, int minimum) {
        if (!parser.isSet(option))
            return;
        bool ok = false;
        const int v = parser.value(option).toInt(&ok);
        if (!ok || v < minimum)
            errors.append(QStringLiteral("--%1: not a whole number from %2")
                              .arg(option.names().constLast())
                              .arg(minimum));
        else
            *value = v;
    };
    // Options are applied after the file is loaded, so the command line wins over it.
    if (parser.isSet(host))
        settings.brokerHost = parser.value(host);
    number(port, &settings.brokerPort, 1);
    if (parser.isSet(clientId))
        settings.clientId = parser.value(clientId);
    if (parser.isSet(prefix))
        settings.prefix = parser.value(prefix);
    if (parser.isSet(database))
        settings.database = parser.value(database);
    number(batchSize, &settings.batchSize, 1);
    // Zero is accepted here, unlike for the port and the batch size.
    number(batchDelay, &settings.batchDelayMs, 0);
    // The option can only turn alarms off; without it the loaded setting stands.
    if (parser.isSet(noAlarms))
        settings.alarms = false;
    // Checked after the override, so a prefix from the file, the option or the default passes
    // through the same test.
    if (const QString problem = wire::prefixProblem(settings.prefix); !problem.isEmpty())
        errors.append(QStringLiteral("prefix \"%1\": %2").arg(settings.prefix, problem));
    mqtt::Credentials credentials;
    QString credentialsError;
    // Needs the final settings, so it follows the overrides. Nothing returned means failure, with
    // the reason in credentialsError.
    if (const auto read = collect::readCredentials(settings, &credentialsError))
        credentials = *read;
    else
        errors.append(credentialsError);
    // Any error stops the program with exit code 2 before the signal handlers are set up or the
    // collector is created.
    if (!errors.isEmpty()) {
        for (const QString &e : errors)
            std::fprintf(stderr, "talvik90-collect: %s\n", e.toUtf8().constData());
        return 2;
    }

    // Locals are destroyed in reverse order, so the clock and the signal source outlive the
    // collector that is connected to them.
    ShutdownSignals shutdownSignals;
    SystemClock clock;
    Collector collector(settings, credentials, clock);
    // A termination signal asks the collector to stop rather than quitting the event loop
    // directly; the loop ends once the collector emits finished.
    QObject::connect(&shutdownSignals, &ShutdownSignals::requested, &collector, &Collector::stop);
    // Queued, so quit runs from the event loop after the code that emitted finished has returned,
    // not in the middle of it.
    QObject::connect(&collector, &Collector::finished, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    // Runs start() once exec() is processing events; a finish during start() then still ends the
    // loop, whereas a quit before exec() would have no effect.
    QTimer::singleShot(0, &collector, &Collector::start);
    return app.exec();
}
