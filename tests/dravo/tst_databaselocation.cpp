#include "dravotest.h"

#include <QDir>

using Corvane::Dravo::DatabaseLocation;

class TstDatabaseLocation final : public QObject
{
    Q_OBJECT

private slots:
    // A location text, what components are told of it (server + database
    // name), and the way back from that to the same database.
    void parses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("password");
        QTest::newRow("full URL") << "postgresql://alice:secret@db.example:6543/sales"
                                  << "postgresql://alice@db.example:6543/sales"
                                  << "postgresql://alice@db.example:6543"
                                  << "sales"
                                  << "secret";
        QTest::newRow("default port, short scheme in capitals")
            << "POSTGRES://bob@localhost/stock"
            << "postgresql://bob@localhost:5432/stock"
            << "postgresql://bob@localhost:5432"
            << "stock"
            << "";
        QTest::newRow("no user") << "postgresql://dbhost/corvane"
                                 << "postgresql://dbhost:5432/corvane"
                                 << "postgresql://dbhost:5432"
                                 << "corvane"
                                 << "";
        QTest::newRow("percent-encoded") << "postgresql://a%40b:p%2Fw@h/my%20db"
                                         << "postgresql://a%40b@h:5432/my%20db"
                                         << "postgresql://a%40b@h:5432"
                                         << "my db"
                                         << "p/w";
        QTest::newRow("IPv6 host") << "postgresql://u@[::1]:7000/d"
                                   << "postgresql://u@[::1]:7000/d"
                                   << "postgresql://u@[::1]:7000"
                                   << "d"
                                   << "";
        QTest::newRow("SQLite file") << "/data/./x/../corvane.db"
                                     << "/data/corvane.db"
                                     << "sqlite"
                                     << "/data/corvane.db"
                                     << "";
        QTest::newRow("relative SQLite file")
            << "sub/c.db" << QDir::current().filePath("sub/c.db") << "sqlite"
            << QDir::current().filePath("sub/c.db") << "";
    }

    void parses()
    {
        QFETCH(QString, text);
        QFETCH(QString, server);
        QFETCH(QString, database);
        const DatabaseLocation location = DatabaseLocation::parse(text);
        QTEST(location.displayText(), "display");
        QCOMPARE(location.serverName(), server);
        QCOMPARE(location.databaseNameForServer(), database);
        QTEST(location.password, "password");
        const DatabaseLocation back = DatabaseLocation::fromServer(server, database);
        QTEST(back.displayText(), "display");
        QCOMPARE(back.kind, location.kind);
    }

    void rejectsMalformed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("empty") << "  "
                               << "it is empty";
        QTest::newRow("no database") << "postgresql://u@host"
                                     << "names no database";
        QTest::newRow("empty database") << "postgresql://u@host/"
                                        << "names no database";
        QTest::newRow("nested path") << "postgresql://u@host/a/b"
                                     << "contains \"/\"";
        QTest::newRow("no host") << "postgresql:///db"
                                 << "no server host";
        QTest::newRow("port not a number") << "postgresql://u@host:abc/db"
                                           << "no valid URL";
        QTest::newRow("port zero") << "postgresql://u@host:0/db"
                                   << "from 1 to 65535";
        QTest::newRow("options") << "postgresql://u@host/db?sslmode=require"
                                 << "options";
        QTest::newRow("other scheme") << "mysql://u@host/db"
                                      << "scheme \"mysql\"";
        // The password never shows, even where QUrl quotes the whole text.
        QTest::newRow("password hidden") << "postgresql://u:hunter2@host:99999/db"
                                         << "u:***@";
    }

    void rejectsMalformed()
    {
        QFETCH(QString, text);
        QFETCH(QString, fragment);
        DRAVO_EXPECT_ERROR(DatabaseLocation::parse(text), 5, fragment);
        try {
            DatabaseLocation::parse(text);
        } catch (const Corvane::Platform::RuntimeError &error) {
            QVERIFY(!error.description().contains(QLatin1String("hunter2")));
        }
    }

    void fromServerRejects_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::newRow("unknown server") << "oracle"
                                        << "x";
        QTest::newRow("sqlite without a file") << "sqlite"
                                               << "";
        QTest::newRow("server names a database") << "postgresql://u@h:5432/db"
                                                 << "x";
        QTest::newRow("no database name") << "postgresql://u@h:5432"
                                          << "";
    }

    void fromServerRejects()
    {
        QFETCH(QString, server);
        QFETCH(QString, database);
        DRAVO_EXPECT_ERROR(DatabaseLocation::fromServer(server, database), 5, server);
    }
};

QTEST_GUILESS_MAIN(TstDatabaseLocation)
#include "tst_databaselocation.moc"
