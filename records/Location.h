#pragma once
// Where records go: the station's SQLite file (the default, under the
// device root) or a PostgreSQL server named by a URL
// (postgresql://user[:password]@host[:port]/db, host may be a socket folder,
// percent-encoded or as ?host=/folder).
#include <QString>

namespace records {

struct Location {
    enum class Engine { SQLite, PostgreSQL };
    Engine engine = Engine::SQLite;
    QString path; // SQLite: the database file
    QString host; // PostgreSQL: a host name or a Unix socket folder
    int port = 5432;
    QString user;
    QString password;
    QString database;

    bool isServer() const { return engine == Engine::PostgreSQL; }
    // For messages: never shows the password.
    QString describe() const;
};

Location sqliteAt(const QString& file);
// Parses a postgresql:// (or postgres://) URL; anything else is refused.
bool parseServerUrl(const QString& url, Location& out, QString* error);

// The station's own database: \Store\Records.db below the device root.
QString defaultDatabasePath();

// The fleet server, if one is set: DIAG_RECORDS in the environment, else the
// key DIAG_RECORDS of \Store\Records.ini. Empty when records stay local.
QString configuredServerUrl();

} // namespace records
