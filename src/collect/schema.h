#pragma once

#include <QString>

typedef struct pg_conn PGconn;

// The collector's tables and views, created or brought up to date on start.
// schema_version holds the version reached; each step runs in a transaction
// under an advisory lock, so collectors started together do it once.
namespace collect
{

constexpr int kSchemaVersion = 3;

// 0 when the database has no schema of ours yet, -1 when it cannot be read.
int schemaVersion(PGconn *conn);
// Brings the schema to `target` (the newest by default). False with `error`
// when a step fails; steps done before it stay.
bool migrateSchema(PGconn *conn, QString *error, int target = kSchemaVersion);

} // namespace collect
