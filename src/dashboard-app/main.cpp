// talvik90-dashboard: the web dashboard over the collector's database.
// Settings in the collector's INI file ([Dashboard], [Database]).

#include "base/app_info.h"
#include "base/shutdown_signals.h"
#include "dashboard/dashboard_server.h"
#include "dashboard/dashboard_settings.h"
#include "dashboard/passwords.h"
#include "dashboard/sessions.h"
#include "dashboard/store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>

namespace
{

const char kDescription[] =
    R"(Shows the TALVIK90 counters of the collector's database in a web browser.

Settings file (INI, UTF-8; the collector's), every key optional:
  [Database]  Connection=dbname=talvik90 (libpq connection string)
  [Dashboard] Listen=127.0.0.1 (an address; loopback unless set)  Port=8090
              SecureCookie=false (true behind a TLS reverse proxy)
              SessionHours=12

Users: talvik90-dashboard --add-user NAME --role admin|viewer reads the
password from the first line of standard input (again for a new password).)";

// Prints one line to standard error and returns 2, so a caller can leave main with `return
// fail(...)`. The loop over the settings errors uses it for the printing alone.
int fail(const QString &text)
{
    std::fprintf(stderr, "talvik90-dashboard: %s\n", text.toUtf8().constData());
    return 2;
}

} // namespace

// Takes the options, then the settings file, then the database, and from there either saves one
// user and ends with 0 or serves until a shutdown is requested. A failure found on the way is
// printed and ends the program with 2.
int main(int argc, char **argv)
{
    // Writing to a connection the other side has closed would otherwise end the whole process;
    // with the signal ignored, the write just returns an error.
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv);
    // Name and version must be set before parser.process, since --version prints them and ends the
    // program there.
    QCoreApplication::setApplicationName(QStringLiteral("talvik90-dashboard"));
    QCoreApplication::setApplicationVersion(kApplicationVersion);

    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption config({QStringLiteral("c"), QStringLiteral("config")},
                                    QStringLiteral("Settings file."), QStringLiteral("file"),
                                    QStringLiteral("/etc/talvik90/collect.ini"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port (Dashboard/Port; 0: any free one)."),
                                  QStringLiteral("port"));
    const QCommandLineOption addUser(QStringLiteral("add-user"),
                                     QStringLiteral("Adds the user (or sets a new password and "
                                                    "role), password from standard input."),
                                     QStringLiteral("name"));
    const QCommandLineOption role(QStringLiteral("role"),
                                  QStringLiteral("admin or viewer (read only), for --add-user."),
                                  QStringLiteral("role"), QStringLiteral("viewer"));
    parser.addOptions({config, port, addUser, role});
    parser.process(app);

    QStringList errors;
    // The default file may be missing; a named one must be there.
    dashboard::DashboardSettings settings;
    // parser.value gives the default path when --config is absent. If no file is there either, the
    // settings keep the values they were constructed with.
    if (parser.isSet(config) || QFile::exists(parser.value(config)))
        settings = dashboard::loadDashboardSettings(parser.value(config), &errors);
    // Handled after the file, so the option wins over Dashboard/Port. 0 is accepted, while "80a"
    // and 65536 each add an error.
    if (parser.isSet(port)) {
        bool ok = false;
        const int p = parser.value(port).toInt(&ok);
        if (!ok || p < 0 || p > 65535)
            errors.append(QStringLiteral("--port: not a port"));
        else
            settings.port = p;
    }
    // Errors from the file and from --port are collected first, so one run shows them all.
    if (!errors.isEmpty()) {
        for (const QString &e : errors)
            fail(e);
        return 2;
    }
    dashboard::Store store(settings.database);
    QString error;
    if (!store.open(&error))
        return fail(QStringLiteral("database: ") + error);

    if (parser.isSet(addUser)) {
        // The login form trims the name in the same way, so a name saved here can be matched
        // there.
        const QString name = parser.value(addUser).trimmed();
        const auto r = dashboard::roleFromName(parser.value(role));
        if (name.isEmpty() || name.size() > 64)
            return fail(QStringLiteral("--add-user: a name of 1 to 64 characters"));
        if (!r)
            return fail(QStringLiteral("--role: admin or viewer"));
        std::string line;
        // getline drops the line end but no other spaces. Empty input leaves an empty line, which
        // the length check below refuses.
        std::getline(std::cin, line);
        const QByteArray password = QByteArray::fromStdString(line);
        if (password.size() < 8)
            return fail(QStringLiteral("the password must have at least 8 characters"));
        const QByteArray hash = dashboard::hashPassword(password);
        if (hash.isEmpty())
            return fail(QStringLiteral("libcrypt could not hash the password"));
        if (!store.addUser(name, hash, dashboard::roleName(*r), &error))
            return fail(error);
        std::fprintf(stderr, "talvik90-dashboard: user %s (%s) saved\n", qPrintable(name),
                     qPrintable(dashboard::roleName(*r)));
        return 0;
    }

    ShutdownSignals shutdownSignals;
    SystemClock clock;
    dashboard::DashboardServer server(settings, store, clock);
    // start returns the port really taken, which for port 0 is known only now, or 0 when listening
    // failed. The store and the clock are declared before the server because it is given
    // references to both and must be destroyed first.
    const quint16 listening = server.start();
    if (!listening)
        return fail(QStringLiteral("cannot listen on %1 port %2")
                        .arg(settings.listen.toString())
                        .arg(settings.port));
    std::fprintf(stderr, "talvik90-dashboard: listening on http://%s:%u/\n",
                 qPrintable(settings.listen.toString()), unsigned(listening));
    std::fflush(stderr);
    // quit makes app.exec return, so main ends normally and its objects are destroyed in reverse
    // order.
    QObject::connect(&shutdownSignals, &ShutdownSignals::requested, &app, &QCoreApplication::quit);
    return app.exec();
}
