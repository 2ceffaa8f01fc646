#include "collect/schema.h"

#include <libpq-fe.h>

namespace collect
{

namespace
{

// Version 1: counters, records and events. Version 2: sites, alarms and the
// views for reports. Version 3: records partitioned by month, hourly and daily
// roll-ups under the views, retired counters, acknowledged alarms, dashboard users. Steps are never
// edited once released: a change is a new step.
const char *const kSteps[] = {
    // 1
    R"sql(
CREATE TABLE counters (
    id text PRIMARY KEY,
    location text NOT NULL DEFAULT '',
    last_state jsonb,
    link_up boolean,
    online boolean,
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE TABLE records (
    counter text NOT NULL REFERENCES counters (id),
    time timestamptz NOT NULL,
    local_time timestamp NOT NULL,
    total bigint NOT NULL,
    increment bigint NOT NULL,
    errors text NOT NULL DEFAULT '',
    PRIMARY KEY (counter, time)
);
CREATE TABLE events (
    counter text NOT NULL REFERENCES counters (id),
    time timestamptz NOT NULL,
    kind text NOT NULL,
    text text NOT NULL DEFAULT '',
    PRIMARY KEY (counter, time, kind, text)
);
)sql",
    // 2
    R"sql(
ALTER TABLE counters ADD COLUMN site text;
UPDATE counters SET site = CASE WHEN position('-' IN id) > 1 THEN split_part(id, '-', 1) ELSE id END;
ALTER TABLE counters ALTER COLUMN site SET NOT NULL;
CREATE INDEX counters_site ON counters (site);
CREATE TABLE alarms (
    id bigserial PRIMARY KEY,
    counter text NOT NULL REFERENCES counters (id),
    kind text NOT NULL,
    raised_at timestamptz NOT NULL,
    cleared_at timestamptz,
    text text NOT NULL DEFAULT ''
);
CREATE UNIQUE INDEX alarms_open ON alarms (counter, kind) WHERE cleared_at IS NULL;
CREATE VIEW hourly_counts AS
    SELECT r.counter, c.site, date_trunc('hour', r.local_time) AS hour,
           sum(r.increment) AS persons, count(*) AS records, max(r.total) AS last_total
    FROM records r JOIN counters c ON c.id = r.counter
    GROUP BY r.counter, c.site, date_trunc('hour', r.local_time);
CREATE VIEW daily_counts AS
    SELECT r.counter, c.site, r.local_time::date AS day,
           sum(r.increment) AS persons, count(*) AS records, max(r.total) AS last_total
    FROM records r JOIN counters c ON c.id = r.counter
    GROUP BY r.counter, c.site, r.local_time::date;
CREATE VIEW hourly_site_counts AS
    SELECT site, hour, sum(persons) AS persons, count(DISTINCT counter) AS counters
    FROM hourly_counts GROUP BY site, hour;
CREATE VIEW daily_site_counts AS
    SELECT site, day, sum(persons) AS persons, count(DISTINCT counter) AS counters
    FROM daily_counts GROUP BY site, day;
)sql",
    // 3
    R"sql(
DROP VIEW hourly_site_counts, daily_site_counts, hourly_counts, daily_counts;
ALTER TABLE records RENAME TO records_before_partitions;
ALTER TABLE records_before_partitions RENAME CONSTRAINT records_pkey TO records_before_partitions_pkey;
CREATE TABLE records (
    counter text NOT NULL REFERENCES counters (id),
    time timestamptz NOT NULL,
    local_time timestamp NOT NULL,
    total bigint NOT NULL,
    increment bigint NOT NULL,
    errors text NOT NULL DEFAULT '',
    PRIMARY KEY (counter, time)
) PARTITION BY RANGE (time);
-- The month (UTC) holding t gets its partition, records_YYYY_MM, unless it has one.
CREATE FUNCTION talvik90_record_month(t timestamptz) RETURNS void LANGUAGE plpgsql AS $f$
DECLARE
    first timestamp := date_trunc('month', t AT TIME ZONE 'UTC');
    name text := 'records_' || to_char(first, 'YYYY_MM');
BEGIN
    IF to_regclass(name) IS NULL THEN
        -- Collectors creating the same month wait for each other.
        PERFORM pg_advisory_xact_lock(4242009002);
        EXECUTE format('CREATE TABLE IF NOT EXISTS %I PARTITION OF records FOR VALUES FROM (%L) TO (%L)',
                       name, first AT TIME ZONE 'UTC', (first + interval '1 month') AT TIME ZONE 'UTC');
    END IF;
END
$f$;
SELECT talvik90_record_month(m) FROM (
    SELECT DISTINCT date_trunc('month', time AT TIME ZONE 'UTC') AT TIME ZONE 'UTC' AS m
    FROM records_before_partitions) months;
INSERT INTO records SELECT counter, time, local_time, total, increment, errors FROM records_before_partitions;
DROP TABLE records_before_partitions;
-- Persons per counter and hour / day of its own local time, kept by the
-- collector in the transaction that inserts the records.
CREATE TABLE hourly_rollup (
    counter text NOT NULL REFERENCES counters (id),
    hour timestamp NOT NULL,
    persons bigint NOT NULL,
    records bigint NOT NULL,
    last_total bigint NOT NULL,
    PRIMARY KEY (counter, hour)
);
-- The sites' "today" and "a week ago" read these alone (index-only scans).
CREATE INDEX hourly_rollup_hour ON hourly_rollup (hour) INCLUDE (counter, persons);
CREATE TABLE daily_rollup (
    counter text NOT NULL REFERENCES counters (id),
    day date NOT NULL,
    persons bigint NOT NULL,
    records bigint NOT NULL,
    last_total bigint NOT NULL,
    PRIMARY KEY (counter, day)
);
CREATE INDEX daily_rollup_day ON daily_rollup (day) INCLUDE (counter, persons);
INSERT INTO hourly_rollup
    SELECT counter, date_trunc('hour', local_time), sum(increment), count(*), max(total)
    FROM records GROUP BY 1, 2;
INSERT INTO daily_rollup
    SELECT counter, local_time::date, sum(increment), count(*), max(total)
    FROM records GROUP BY 1, 2;
CREATE VIEW hourly_counts AS
    SELECT h.counter, c.site, h.hour, h.persons, h.records, h.last_total
    FROM hourly_rollup h JOIN counters c ON c.id = h.counter;
CREATE VIEW daily_counts AS
    SELECT d.counter, c.site, d.day, d.persons, d.records, d.last_total
    FROM daily_rollup d JOIN counters c ON c.id = d.counter;
CREATE VIEW hourly_site_counts AS
    SELECT c.site, h.hour, sum(h.persons) AS persons, count(*) AS counters
    FROM hourly_rollup h JOIN counters c ON c.id = h.counter GROUP BY c.site, h.hour;
CREATE VIEW daily_site_counts AS
    SELECT c.site, d.day, sum(d.persons) AS persons, count(*) AS counters
    FROM daily_rollup d JOIN counters c ON c.id = d.counter GROUP BY c.site, d.day;
-- Retired counters (renamed, removed) leave the lists and raise no alarm; their records stay.
ALTER TABLE counters ADD COLUMN retired_at timestamptz;
ALTER TABLE alarms ADD COLUMN acknowledged_at timestamptz, ADD COLUMN acknowledged_by text;
CREATE INDEX alarms_raised ON alarms (raised_at);
CREATE TABLE dashboard_users (
    name text PRIMARY KEY,
    hash text NOT NULL,
    role text NOT NULL CHECK (role IN ('admin', 'viewer')),
    created_at timestamptz NOT NULL DEFAULT now()
);
)sql",
};
static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == kSchemaVersion);

bool run(PGconn *conn, const char *sql, QString *error)
{
    PGresult *r = PQexec(conn, sql);
    const ExecStatusType status = PQresultStatus(r);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    if (!ok && error)
        *error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    return ok;
}

int versionInTransaction(PGconn *conn)
{
    PGresult *r = PQexec(conn, "SELECT to_regclass('schema_version') IS NOT NULL");
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        PQclear(r);
        return -1;
    }
    const bool exists = PQgetvalue(r, 0, 0)[0] == 't';
    PQclear(r);
    if (!exists)
        return 0;
    r = PQexec(conn, "SELECT max(version) FROM schema_version");
    const int version = PQresultStatus(r) == PGRES_TUPLES_OK ? atoi(PQgetvalue(r, 0, 0)) : -1;
    PQclear(r);
    return version;
}

} // namespace

int schemaVersion(PGconn *conn)
{
    return versionInTransaction(conn);
}

bool migrateSchema(PGconn *conn, QString *error, int target)
{
    for (;;) {
        if (!run(conn, "BEGIN", error))
            return false;
        // One collector at a time; the others find the work done.
        if (!run(conn, "SELECT pg_advisory_xact_lock(4242009001)", error) ||
            !run(conn,
                 "CREATE TABLE IF NOT EXISTS schema_version (version integer PRIMARY KEY, "
                 "applied_at timestamptz NOT NULL DEFAULT now())",
                 error)) {
            run(conn, "ROLLBACK", nullptr);
            return false;
        }
        const int version = versionInTransaction(conn);
        if (version < 0 || version >= target) {
            run(conn, "ROLLBACK", nullptr);
            if (version > kSchemaVersion && error)
                *error = QStringLiteral("the database has schema version %1, newer than this "
                                        "collector's %2")
                             .arg(version)
                             .arg(kSchemaVersion);
            return version >= 0 && version <= kSchemaVersion;
        }
        const QByteArray record =
            "INSERT INTO schema_version (version) VALUES (" + QByteArray::number(version + 1) + ")";
        if (!run(conn, kSteps[version], error) || !run(conn, record.constData(), error) ||
            !run(conn, "COMMIT", error)) {
            if (error)
                *error = QStringLiteral("schema step %1: %2").arg(version + 1).arg(*error);
            run(conn, "ROLLBACK", nullptr);
            return false;
        }
    }
}

} // namespace collect
