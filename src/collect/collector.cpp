#include "collect/collector.h"

#include "collect/message_bounds.h"
#include "wire/fields.h"
#include "wire/topics.h"
#include "wire/wire_time.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

using namespace collect;

namespace
{

// Alarm writes per tick stop after this long: records wait for no more.
constexpr int kAlarmWriteBudgetMs = 50;

QStringList topics(const QString &prefix, const QString &shareGroup)
{
    QStringList list;
    const QString lead =
        shareGroup.isEmpty() ? prefix : QStringLiteral("$share/%1/%2").arg(shareGroup, prefix);
    for (const wire::Leaf leaf :
         {wire::Leaf::Record, wire::Leaf::State, wire::Leaf::Availability, wire::Leaf::Event})
        list.append(wire::filter(lead, leaf));
    return list;
}

// Topics and payloads come from outside: only printable, short text reaches the journal.
QString shown(const QString &text)
{
    QString s = text.left(120);
    for (QChar &c : s) {
        if (!c.isPrint())
            c = u'?';
    }
    return s;
}

} // namespace

Collector::Collector(CollectSettings settings, mqtt::Credentials credentials, const Clock &clock,
                     QObject *parent)
    : QObject(parent), m_settings(std::move(settings)), m_credentials(std::move(credentials)),
      m_clock(clock),
      m_database(m_settings.database,
                 [this](const QString &counter) { return siteOf(m_settings, counter); }),
      m_alarms(clock, m_settings.thresholds, m_settings.openingHours),
      m_counters(m_settings.maxCounters)
{
    m_batchTimer.setSingleShot(true);
    connect(&m_batchTimer, &QTimer::timeout, this, &Collector::commitBatch);
    m_databaseRetry.setSingleShot(true);
    connect(&m_databaseRetry, &QTimer::timeout, this, &Collector::openDatabase);
    m_alarmTimer.setInterval(1000);
    connect(&m_alarmTimer, &QTimer::timeout, this, &Collector::evaluateAlarms);
    m_refusalTimer.setInterval(5000);
    connect(&m_refusalTimer, &QTimer::timeout, this, [this] {
        if (const auto line = m_refusals.due(m_clock.now()))
            log(*line);
    });
}

Collector::~Collector() = default;

void Collector::log(const QString &line) const
{
    std::fprintf(stderr, "talvik90-collect: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

void Collector::start()
{
    // Subscribed at once, the database reachable or not: the broker keeps
    // the messages of this session from now on, even on the first start.
    // Reading waits while the database is away (see onStoreMessage).
    startBroker();
    m_refusalTimer.start();
    openDatabase();
}

void Collector::startBroker()
{
    mqtt::Client::Options store;
    store.host = m_settings.brokerHost;
    store.port = m_settings.brokerPort;
    store.clientId = m_settings.clientId;
    store.credentials = m_credentials;
    store.protocol = mqtt::Client::Protocol::V5;
    store.persistentSession = true;
    store.sessionExpirySeconds = m_settings.sessionExpiryS;
    store.keepAliveSeconds = m_settings.keepaliveS;
    store.receiveMaximum = 65535;
    store.subscriptions = topics(m_settings.prefix, m_settings.shareGroup);
    m_store = std::make_unique<mqtt::Client>(store);
    // Nothing goes to the broker while read messages are uncommitted.
    m_store->setWriteGate([this] { return m_batch.isEmpty(); });
    connect(m_store.get(), &mqtt::Client::messageReceived, this, &Collector::onStoreMessage);
    reportBroker(*m_store, QStringLiteral("broker"));
    m_store->start();
    if (m_settings.alarms) {
        mqtt::Client::Options watch = store;
        watch.clientId = m_settings.clientId + QStringLiteral("-alarms");
        watch.persistentSession = false;
        watch.subscriptions = topics(m_settings.prefix, QString());
        m_watch = std::make_unique<mqtt::Client>(watch);
        connect(m_watch.get(), &mqtt::Client::messageReceived, this, &Collector::onWatchMessage);
        reportBroker(*m_watch, QStringLiteral("broker (alarms)"));
        m_watch->start();
    }
}

void Collector::openDatabase()
{
    QString error;
    if (!m_database.open(&error)) {
        databaseLost(error);
        return;
    }
    m_databaseBackOff.reset();
    if (m_databaseReportedDown || !m_databaseEverUp)
        log(m_databaseEverUp ? QStringLiteral("database connection restored")
                             : QStringLiteral("database connected"));
    m_databaseReportedDown = false;
    if (!m_databaseEverUp) {
        m_databaseEverUp = true;
        for (const QString &id : m_database.counterIds(&error))
            m_counters.addKnown(id);
        for (const Database::OpenAlarm &a : m_database.openAlarms(&error))
            m_alarms.restoreActive(a.counter, a.kind, a.lastRecord, a.periodS);
        // Evaluated only once the open alarms are back: else they would be
        // raised a second time.
        if (m_settings.alarms)
            m_alarmTimer.start();
    }
    commitBatch();
}

void Collector::databaseLost(const QString &reason)
{
    m_database.close();
    if (!m_databaseReportedDown) {
        m_databaseReportedDown = true;
        log((m_databaseEverUp ? QStringLiteral("database connection lost: ")
                              : QStringLiteral("cannot connect to the database: ")) +
            reason + QStringLiteral(" (trying again)"));
    }
    if (m_store && !m_batch.isEmpty())
        m_store->setReadingPaused(true); // the broker keeps what we cannot store
    if (m_stopping)
        return;
    m_databaseRetry.start(m_databaseBackOff.failed());
}

void Collector::reportBroker(mqtt::Client &client, const QString &which)
{
    const QString where =
        QStringLiteral("%1:%2").arg(m_settings.brokerHost).arg(m_settings.brokerPort);
    // Down is told once, until the client is connected again.
    auto toldDown = std::make_shared<bool>(false);
    connect(&client, &mqtt::Client::stateChanged, this,
            [this, which, where, toldDown](mqtt::Client::State state) {
                if (state != mqtt::Client::State::Connected)
                    return;
                *toldDown = false;
                log(QStringLiteral("%1 connected (%2)").arg(which, where));
            });
    connect(&client, &mqtt::Client::errorOccurred, this,
            [this, which, where, toldDown](mqtt::Client::Error error, const QString &reason) {
                if (*toldDown || m_stopping)
                    return;
                *toldDown = true;
                QString detail;
                switch (error) {
                case mqtt::Client::Error::Refused:
                case mqtt::Client::Error::TlsError:
                    detail = QStringLiteral("the broker refused the connection: ") + reason;
                    break;
                case mqtt::Client::Error::ConnectionLost:
                    detail = QStringLiteral("connection lost: ") + reason;
                    break;
                default:
                    detail = QStringLiteral("cannot connect to %1: %2").arg(where, reason);
                }
                log(QStringLiteral("%1 connection lost: %2 (trying again)").arg(which, detail));
            });
}

void Collector::refuse(const QString &what)
{
    ++m_invalid;
    if (const auto line = m_refusals.refused(what, m_clock.now()))
        log(*line);
}

std::optional<Message> Collector::admitted(const QString &topic, const QByteArray &payload,
                                           bool sayWhy)
{
    const auto refused = [&](const QString &why) -> std::optional<Message> {
        if (sayWhy)
            refuse(QStringLiteral("message on %1 left out: %2").arg(shown(topic), why));
        return std::nullopt;
    };
    if (payload.size() > bounds::kPayloadBytes)
        return refused(QStringLiteral("larger than %1 bytes").arg(bounds::kPayloadBytes));
    const auto parts = wire::parseTopic(m_settings.prefix, topic);
    if (!parts)
        return refused(QStringLiteral("unexpected topic"));
    Message message = parseMessage(*parts, payload);
    if (const auto *invalid = std::get_if<Invalid>(&message))
        return refused(invalid->reason);
    // UTC from the clock's milliseconds when it has them: a local date-time
    // costs a time-zone lookup (a stat of /etc/localtime) for each message.
    const std::optional<qint64> ms = m_clock.msecsSinceEpoch();
    const QDateTime now = ms ? QDateTime::fromMSecsSinceEpoch(*ms, Qt::UTC) : m_clock.now();
    if (const auto breach = bounds::breach(message, now))
        return refused(*breach);
    if (!m_counters.admit(parts->counter))
        return refused(QStringLiteral("a new counter past the limit of %1 counters")
                           .arg(m_settings.maxCounters));
    return message;
}

void Collector::onStoreMessage(const QString &topic, const QByteArray &payload)
{
    // Acknowledged with the next batch and left out: sent again it would fail again.
    const std::optional<Message> message = admitted(topic, payload, true);
    if (!message) {
        if (m_batch.isEmpty() && m_store)
            m_store->pump();
        return;
    }
    if (const auto *record = std::get_if<Record>(&*message))
        m_batch.records.append(*record);
    else if (const auto *state = std::get_if<State>(&*message))
        m_batch.others.append(*state);
    else if (const auto *availability = std::get_if<Availability>(&*message))
        m_batch.others.append(*availability);
    else
        m_batch.others.append(std::get<Event>(*message));
    // The database away (also before its first connection): the message
    // waits unacknowledged, and so does the broker with the rest.
    if (!m_database.isOpen() && m_store) {
        m_store->setReadingPaused(true);
        return;
    }
    if (m_batch.size() >= m_settings.batchSize)
        commitBatch();
    else if (!m_batchTimer.isActive())
        // Nothing, not even a keep-alive ping, goes to the broker while a
        // batch waits: commit well within the keep-alive time.
        m_batchTimer.start(std::min(m_settings.batchDelayMs, m_settings.keepaliveS * 500));
}

void Collector::commitBatch()
{
    m_batchTimer.stop();
    if (m_batch.isEmpty()) {
        if (m_store)
            m_store->pump(); // acknowledgements of messages left out
        return;
    }
    if (!m_database.isOpen())
        return; // the retry timer commits once the database is back
    QString error;
    bool ok = m_database.write(m_batch, &error);
    if (!ok && m_database.isOpen()) {
        // Refused as a whole, not lost: keep what can be kept.
        log(QStringLiteral("batch refused (%1): writing its messages one by one").arg(error));
        QStringList refused;
        ok = m_database.writeEach(m_batch, &refused, &error);
        for (const QString &line : std::as_const(refused))
            log(QStringLiteral("left out: ") + line);
    }
    if (!ok) {
        databaseLost(error);
        return;
    }
    m_batch.clear();
    if (m_store) {
        m_store->pump(); // now the broker may forget them
        m_store->setReadingPaused(false);
    }
}

void Collector::onWatchMessage(const QString &topic, const QByteArray &payload)
{
    // The storing subscription says why a message is refused.
    const std::optional<Message> admittedMessage = admitted(topic, payload, false);
    if (!admittedMessage)
        return;
    const Message &message = *admittedMessage;
    if (const auto *r = std::get_if<Record>(&message))
        m_alarms.onRecord(r->counter, r->increment, r->errors, r->periodS);
    else if (const auto *a = std::get_if<Availability>(&message))
        m_alarms.onAvailability(a->counter, a->online);
    else if (const auto *s = std::get_if<State>(&message)) {
        if (s->linkUp)
            m_alarms.onLinkState(s->counter, *s->linkUp);
    } else if (const auto *e = std::get_if<Event>(&message))
        m_alarms.onEvent(e->counter, e->kind);
}

void Collector::evaluateAlarms()
{
    // A retired counter (renamed, removed) raises no alarm; its retained ones are withdrawn.
    const QSet<QString> retired = m_database.retiredCounters(m_clock.now());
    for (const QString &counter : retired) {
        for (AlarmKind kind : {AlarmKind::Offline, AlarmKind::LinkDown, AlarmKind::Photocell,
                               AlarmKind::NoPersons}) {
            const QString key = counter + u'/' + alarmKindName(kind);
            if (m_alarms.isActive(counter, kind) && !m_withdrawn.contains(key)) {
                m_withdrawn.insert(key);
                publishAlarm({counter, kind, false, m_clock.now(), QString()});
            }
        }
    }
    for (const AlarmChange &change : m_alarms.evaluate()) {
        if (retired.contains(change.counter))
            continue;
        m_withdrawn.remove(change.counter + u'/' + alarmKindName(change.kind));
        log(QStringLiteral("alarm %1 %2: %3")
                .arg(change.counter, alarmKindName(change.kind),
                     change.raised ? change.text : QStringLiteral("cleared")));
        publishAlarm(change);
        m_unwrittenAlarms.append(change);
    }
    if (m_unwrittenAlarms.isEmpty())
        return;
    // Records first, and alarm writes within a budget: many alarms at once
    // (a flood of counters going silent) never hold the records back.
    commitBatch();
    QElapsedTimer budget;
    budget.start();
    while (!m_unwrittenAlarms.isEmpty() && m_database.isOpen() &&
           budget.elapsed() < kAlarmWriteBudgetMs) {
        QString error;
        if (!m_database.writeAlarm(m_unwrittenAlarms.first(), &error)) {
            if (m_database.isOpen()) {
                log(QStringLiteral("alarm not written: ") + error);
                m_unwrittenAlarms.removeFirst();
            }
            break;
        }
        m_unwrittenAlarms.removeFirst();
    }
}

void Collector::publishAlarm(const AlarmChange &change)
{
    if (!m_watch)
        return;
    const QString topic =
        wire::alarmTopic(m_settings.prefix, change.counter, alarmKindName(change.kind));
    QByteArray payload;
    if (change.raised) {
        using namespace wire::field;
        payload = QJsonDocument(QJsonObject{
                                    {kKind, alarmKindName(change.kind)},
                                    {kRaised, wire::formatTime(change.time)},
                                    {kText, change.text},
                                })
                      .toJson(QJsonDocument::Compact);
    }
    // An empty retained message removes the retained alarm.
    m_watch->publish(topic, payload, 1, true);
}

void Collector::stop()
{
    m_stopping = true;
    m_alarmTimer.stop();
    m_refusalTimer.stop();
    if (m_watch)
        m_watch->stop();
    // What cannot be committed now stays unacknowledged: the broker keeps it.
    if (m_database.isOpen())
        commitBatch();
    if (m_store)
        m_store->stop();
    emit finished();
}
