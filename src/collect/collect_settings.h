#pragma once

#include "collect/alarm_book.h"
#include "collect/opening_hours.h"
#include "mqtt/credentials.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The collector's own settings: an INI file by the monitor's rule
// (base/ini_text.h: UTF-8 or Windows-1250, comments after " ;", "," and ";"
// kept in values) whose values the command line may override. Secrets stay out of it: the broker's
// password comes from a file only its owner may read (as the monitor's
// [Mqtt] PasswordFile), the database's from libpq's own password file
// (passfile= in the connection string, or PGPASSFILE).
namespace collect
{

struct CollectSettings {
    // [Broker]
    QString brokerHost = QStringLiteral("127.0.0.1");
    int brokerPort = 1883;
    QString clientId = QStringLiteral("talvik90-collect");
    QString prefix = QStringLiteral("talvik90"); // levels joined by "/" (wire::prefixProblem)
    // Empty: plain subscriptions (one collector). Set, several collectors of
    // the group split the load ($share/<group>/...); see the design notes for
    // what mosquitto 2.0.11 did to such sessions across its restart.
    QString shareGroup;
    QString user;
    QString passwordFile; // its first line is the password
    QString caFile;       // TLS on when set; the broker's name is verified
    int keepaliveS = 30;
    int sessionExpiryS = 7 * 24 * 3600;
    // [Database]
    QString database = QStringLiteral("dbname=talvik90");
    // [Batch]
    int batchSize = 5000; // a backlog drains in fewer commits; DelayMs bounds a lone message
    int batchDelayMs = 200;
    // [Limits] counters kept: new ids past it are refused
    int maxCounters = 1000;
    // [Alarms]
    bool alarms = true;
    AlarmThresholds thresholds;
    // [OpeningHours] counter=hours
    QHash<QString, OpeningHours> openingHours;
    // [Sites] counter=site
    QHash<QString, QString> sites;
};

// Reads `path` over the defaults; problems go to `errors` (one line each).
CollectSettings loadSettings(const QString &path, QStringList *errors);

// The site a counter belongs to: [Sites] when it names it, else the id up
// to its first '-' ("bldA-door1" -> "bldA"), else the whole id.
QString siteOf(const CollectSettings &settings, const QString &counter);

// The broker's user, the password from the first line of a file readable by
// its owner alone, and a readable CA file (mqtt::readCredentials); an error
// text otherwise.
std::optional<mqtt::Credentials> readCredentials(const CollectSettings &settings, QString *error);

} // namespace collect
