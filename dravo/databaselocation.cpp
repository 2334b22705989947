#include "engine.h"

#include "query.h"

#include "platform/runtimeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace Corvane::Dravo {

namespace {

const QLatin1String kSqliteServer("sqlite");

QString withoutPassword(QString text);

[[noreturn]] void malformed(const QString &text, const QString &reason)
{
    // The reason may quote the text too (QUrl's messages do).
    Platform::raiseError(Platform::ErrorNumber::InvalidProcedureCall, Internal::errorSource(),
                         QStringLiteral("the database location \"%1\" is not usable: %2. Give a "
                                        "SQLite file path or "
                                        "postgresql://user[:password]@host[:port]/dbname.")
                             .arg(withoutPassword(text), withoutPassword(reason)));
}

// The text with the password of any URL in it replaced, for messages.
QString withoutPassword(QString text)
{
    static const QRegularExpression password(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^/@:\\s\"]*):[^@/\\s\"]*@"));
    return text.replace(password, QStringLiteral("\\1:***@"));
}

bool isPostgresScheme(const QString &scheme)
{
    return scheme.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0;
}

// Fills the server part (user, password, host, port) from a postgresql:// URL.
// The URL's path is the caller's business.
void parseServer(const QString &text, const QUrl &url, DatabaseLocation &location)
{
    const QString &shown = text;
    if (!url.isValid())
        malformed(shown, QStringLiteral("it is no valid URL (%1)").arg(url.errorString()));
    if (url.hasQuery() || url.hasFragment())
        malformed(shown, QStringLiteral("options after \"?\" or \"#\" are not supported"));
    location.kind = DatabaseLocation::Kind::PostgreSql;
    location.host = url.host(QUrl::FullyDecoded);
    if (location.host.isEmpty())
        malformed(shown, QStringLiteral("it names no server host"));
    location.port = url.port(5432);
    if (location.port <= 0 || location.port > 65535)
        malformed(shown, QStringLiteral("the port must be a number from 1 to 65535"));
    location.user = url.userName(QUrl::FullyDecoded);
    location.password = url.password(QUrl::FullyDecoded);
}

QString hostForUrl(const QString &host)
{
    // An IPv6 address is written in brackets inside a URL.
    return host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
}

QString encodedUser(const QString &user)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(user));
}

} // namespace

DatabaseLocation DatabaseLocation::parse(const QString &text)
{
    if (text.trimmed().isEmpty())
        malformed(text, QStringLiteral("it is empty"));

    static const QRegularExpression schemePattern(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch scheme = schemePattern.match(text);
    if (!scheme.hasMatch()) {
        DatabaseLocation location;
        location.kind = Kind::Sqlite;
        location.sqlitePath = QDir::cleanPath(QFileInfo(text).absoluteFilePath());
        return location;
    }
    if (!isPostgresScheme(scheme.captured(1)))
        malformed(text, QStringLiteral("the scheme \"%1\" is not supported (only postgresql)")
                            .arg(scheme.captured(1)));

    const QUrl url(text, QUrl::StrictMode);
    DatabaseLocation location;
    parseServer(text, url, location);
    const QString path = url.path(QUrl::FullyDecoded);
    if (path.size() < 2 || !path.startsWith(QLatin1Char('/')))
        malformed(text, QStringLiteral("it names no database (\"/dbname\")"));
    location.databaseName = path.mid(1);
    if (location.databaseName.contains(QLatin1Char('/')))
        malformed(
            text,
            QStringLiteral("the database name \"%1\" contains \"/\"").arg(location.databaseName));
    return location;
}

QString DatabaseLocation::displayText() const
{
    if (kind == Kind::Sqlite)
        return QDir::toNativeSeparators(sqlitePath);
    return serverName() + QLatin1Char('/') +
           QString::fromUtf8(QUrl::toPercentEncoding(databaseName));
}

QString DatabaseLocation::serverName() const
{
    if (kind == Kind::Sqlite)
        return kSqliteServer;
    QString text = QStringLiteral("postgresql://");
    if (!user.isEmpty())
        text += encodedUser(user) + QLatin1Char('@');
    return text + hostForUrl(host) + QLatin1Char(':') + QString::number(port);
}

QString DatabaseLocation::databaseNameForServer() const
{
    return kind == Kind::Sqlite ? sqlitePath : databaseName;
}

DatabaseLocation DatabaseLocation::fromServer(const QString &serverName,
                                              const QString &databaseName)
{
    if (serverName.compare(kSqliteServer, Qt::CaseInsensitive) == 0) {
        if (databaseName.trimmed().isEmpty())
            malformed(serverName, QStringLiteral("no database file was given"));
        return parse(databaseName);
    }
    const QUrl url(serverName, QUrl::StrictMode);
    if (!isPostgresScheme(url.scheme()))
        malformed(serverName, QStringLiteral("the server name must be \"sqlite\" or "
                                             "\"postgresql://user@host:port\""));
    DatabaseLocation location;
    parseServer(serverName, url, location);
    if (!url.path().isEmpty() && url.path() != QLatin1String("/"))
        malformed(serverName,
                  QStringLiteral("the server name must not name a database (it is given apart)"));
    if (databaseName.isEmpty() || databaseName.contains(QLatin1Char('/')))
        malformed(serverName,
                  QStringLiteral("the database name \"%1\" is not usable").arg(databaseName));
    location.databaseName = databaseName;
    return location;
}

} // namespace Corvane::Dravo
