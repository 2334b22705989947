#include "dravotest.h"
#include "tests/datarows.h"
#include "tests/platform/platformtest.h"

using Corvane::Dravo::DatabaseLocation;
using namespace DataRows;

class tst_DatabaseLocation final : public QObject
{
    Q_OBJECT

private slots:
    // A location text, what components are told of it (server + database name), and the
    // way back from that to the same database.
    void parses_data()
    {
        columns<QString, QString, QString, QString, QString>(
            {"text", "display", "server", "database", "password"});
        row("full URL", "postgresql://alice:secret@db.example:6543/sales",
            "postgresql://alice@db.example:6543/sales", "postgresql://alice@db.example:6543",
            "sales", "secret");
        row("default port, short scheme in capitals", "POSTGRES://bob@localhost/stock",
            "postgresql://bob@localhost:5432/stock", "postgresql://bob@localhost:5432", "stock",
            "");
        row("SQLite file", "/data/./x/../corvane.db", "/data/corvane.db", "sqlite",
            "/data/corvane.db", "");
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
        columns<QString, QString>({"text", "fragment"});
        row("no database", "postgresql://u@host", "names no database");
        row("nested path", "postgresql://u@host/a/b", "contains \"/\"");
        row("other scheme", "mysql://u@host/db", "scheme \"mysql\"");
        // The password never shows, even where QUrl quotes the whole text.
        row("password hidden", "postgresql://u:hunter2@host:99999/db", "u:***@");
    }

    void rejectsMalformed()
    {
        QFETCH(QString, text);
        QFETCH(QString, fragment);
        QString description;
        QCOMPARE(errorOf([&] { DatabaseLocation::parse(text); }, &description), 5);
        QVERIFY2(description.contains(fragment) && !description.contains("hunter2"),
                 qPrintable(description));
    }
};

QTEST_GUILESS_MAIN(tst_DatabaseLocation)
#include "tst_databaselocation.moc"
