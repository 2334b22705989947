#pragma once

#include "dravo_global.h"

#include <QSqlDatabase>
#include <QString>

class QThread;

#include <atomic>
#include <functional>
#include <memory>

namespace Corvane::Dravo {

// Where a database lives: a SQLite file path (the embedded default) or a
// "postgresql://user[:password]@host[:port]/dbname" URL.
struct CORVANE_DRAVO_EXPORT DatabaseLocation
{
    enum class Kind
    {
        Sqlite,
        PostgreSql
    };
    Kind kind = Kind::Sqlite;
    QString sqlitePath; // absolute path, for Sqlite
    QString user, password, host, databaseName;
    int port = 5432;

    // Parses a location text; error 5 with a clear description for a
    // malformed URL (no database name, bad port, unknown scheme).
    static DatabaseLocation parse(const QString &text);
    // The text form, without the password.
    QString displayText() const;
    // The component-facing server name: "sqlite" or "postgresql://user@host:port".
    QString serverName() const;
    // The component-facing database name: the SQLite file path or the PostgreSQL database name.
    QString databaseNameForServer() const;
    // Rebuilds a location from serverName() and databaseNameForServer() (the
    // password comes from PGPASSWORD / ~/.pgpass, as libpq finds it).
    static DatabaseLocation fromServer(const QString &serverName, const QString &databaseName);
};

// One open database of the data engine: a Qt SQL connection of its own (one
// per Engine, used on the thread that opened it) with the schema in place.
// SQLite runs in WAL mode; PostgreSQL with ordinary transactions.
class CORVANE_DRAVO_EXPORT Engine
{
public:
    ~Engine();
    Engine(const Engine &) = delete;
    Engine &operator=(const Engine &) = delete;

    // Opens an existing database and upgrades its schema when it is older.
    // Error 53 for a missing SQLite file; error 5 (with the server's message)
    // when the server cannot be reached or the database is no Corvane database.
    static std::unique_ptr<Engine> open(const QString &location);
    static std::unique_ptr<Engine> open(const DatabaseLocation &location);
    // Creates the database's schema (the SQLite file when missing; on
    // PostgreSQL the database must exist). Existing data is kept.
    static std::unique_ptr<Engine> create(const QString &location);
    static std::unique_ptr<Engine> create(const DatabaseLocation &location);

    const DatabaseLocation &location() const { return m_location; }
    QSqlDatabase &connection();
    bool isPostgreSql() const { return m_location.kind == DatabaseLocation::Kind::PostgreSql; }
    // Whether the database was opened for reading only: a SQLite file that
    // this user cannot write, or whose folder it cannot write (where SQLite
    // keeps its write-ahead log). A change then fails with error 75.
    bool isReadOnly() const { return m_readOnly; }

    // The schema version this build writes.
    static int schemaVersion();

    // The host's web folder (the action pad folder), stored in the database.
    QString webFolder();
    void setWebFolder(const QString &folder);

    enum class Access
    {
        Change, // an ordinary transaction, for changes
        Read    // sees a single state of the database throughout, whatever
                // other connections commit meanwhile; changes nothing
    };
    // Runs `body` in one transaction: commit when it returns, roll back when it throws.
    // Transactions nest: only the outermost one commits, and a failed inner one
    // makes the outermost roll back.
    template <typename Body> void transaction(Body &&body, Access access = Access::Change)
    {
        startTransaction(access == Access::Read);
        try {
            body();
        } catch (...) {
            rollback();
            throw;
        }
        commit();
    }
    void begin();
    void commit();
    void rollback();
    // Whether a change is under way: a transaction of this thread, or a job
    // of runOnWorker's on another.
    bool inTransaction() const;

    // Runs `job` on a worker thread that borrows this engine's connection
    // (its transaction included), while the calling thread goes on handling
    // its events, so that its windows stay alive. User input waits until the
    // job ends: nothing the user does starts a second change or closes a
    // window under it. Meanwhile only the worker may use the connection; a
    // call from another thread fails with error 5. The job's error is thrown
    // here. Without an event loop on the calling thread the job runs in place.
    // When the job leaves a transaction open, its COMMIT runs on a worker as
    // well: it may write out everything the job wrote.
    void runOnWorker(const std::function<void()> &job);

    // Runs one statement without parameters (schema changes, settings of the
    // session); error 5 naming the database when it fails.
    void execute(const QString &sql);

private:
    explicit Engine(DatabaseLocation location);
    void connect(bool creating);
    void ensureSchema(bool creating);
    void startTransaction(bool snapshot);
    // Error 5 when another thread has borrowed the connection.
    void checkThread() const;

    DatabaseLocation m_location;
    QString m_connectionName;
    QSqlDatabase m_db;
    int m_transactionDepth = 0;
    bool m_rollbackOnly = false;
    bool m_readOnly = false;
    bool m_commitOnWorker = false;
    std::atomic<QThread *> m_borrower{nullptr}; // the worker of runOnWorker, while it runs
};

} // namespace Corvane::Dravo
