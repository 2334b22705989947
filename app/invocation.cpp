#include "invocation.h"

#include <QCommandLineParser>

#include <limits>

namespace Corvane::Admin {

namespace {

using Command = Invocation::Command;

struct CommandSyntax
{
    Command command;
    QStringList words;
    QStringList argumentNames;
    QStringList options;
};

const QList<CommandSyntax> &commands()
{
    static const QList<CommandSyntax> list = {
        {Command::Gui,
         {QStringLiteral("gui")},
         {},
         {QStringLiteral("database"), QStringLiteral("language")}},
        {Command::Init,
         {QStringLiteral("init")},
         {},
         {QStringLiteral("database"), QStringLiteral("web-folder"), QStringLiteral("demo"),
          QStringLiteral("language")}},
        {Command::TableAdd,
         {QStringLiteral("table"), QStringLiteral("add")},
         {QStringLiteral("NAME")},
         {QStringLiteral("database"), QStringLiteral("id"), QStringLiteral("idtable"),
          QStringLiteral("localname"), QStringLiteral("fallback-name"), QStringLiteral("inspector"),
          QStringLiteral("language")}},
        {Command::SettingsSet,
         {QStringLiteral("settings"), QStringLiteral("set")},
         {QStringLiteral("PATH"), QStringLiteral("NAME"), QStringLiteral("VALUE")},
         {QStringLiteral("database"), QStringLiteral("language")}},
        {Command::SettingsGet,
         {QStringLiteral("settings"), QStringLiteral("get")},
         {QStringLiteral("PATH"), QStringLiteral("NAME")},
         {QStringLiteral("database"), QStringLiteral("language")}},
        {Command::Publish,
         {QStringLiteral("publish")},
         {},
         {QStringLiteral("database"), QStringLiteral("language"), QStringLiteral("dry-run"),
          QStringLiteral("json"), QStringLiteral("if-changed")}},
        {Command::ActionPadsShow,
         {QStringLiteral("actionpads"), QStringLiteral("show")},
         {},
         {QStringLiteral("database"), QStringLiteral("json"), QStringLiteral("language")}},
        {Command::ActionPadsExtract,
         {QStringLiteral("actionpads"), QStringLiteral("extract")},
         {QStringLiteral("OUT.zip")},
         {QStringLiteral("database"), QStringLiteral("language")}},
        {Command::ActionPadsVerify,
         {QStringLiteral("actionpads"), QStringLiteral("verify")},
         {},
         {QStringLiteral("database"), QStringLiteral("language")}},
    };
    return list;
}

QList<QCommandLineOption> allOptions()
{
    auto valued = [](const QString &name, const QString &valueName) {
        return QCommandLineOption(name, QString(), valueName);
    };
    return {valued(QStringLiteral("database"), QStringLiteral("D")),
            valued(QStringLiteral("web-folder"), QStringLiteral("DIR")),
            QCommandLineOption(QStringLiteral("demo")),
            valued(QStringLiteral("id"), QStringLiteral("N")),
            valued(QStringLiteral("idtable"), QStringLiteral("N")),
            valued(QStringLiteral("localname"), QStringLiteral("TEXT")),
            valued(QStringLiteral("fallback-name"), QStringLiteral("TEXT")),
            valued(QStringLiteral("inspector"), QStringLiteral("NAME")),
            valued(QStringLiteral("language"), QStringLiteral("L")),
            QCommandLineOption(QStringLiteral("json")),
            QCommandLineOption(QStringLiteral("dry-run")),
            QCommandLineOption(QStringLiteral("if-changed")),
            QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")})};
}

const CommandSyntax &findCommand(const QStringList &positional)
{
    for (const CommandSyntax &syntax : commands()) {
        if (positional.mid(0, syntax.words.size()) == syntax.words)
            return syntax;
    }
    const QString first = positional.constFirst();
    QStringList subcommands;
    for (const CommandSyntax &syntax : commands()) {
        if (syntax.words.size() > 1 && syntax.words.constFirst() == first)
            subcommands.append(syntax.words.at(1));
    }
    if (!subcommands.isEmpty()) {
        if (positional.size() < 2)
            throw UsageError(QStringLiteral("\"%1\" needs one of: %2")
                                 .arg(first, subcommands.join(QStringLiteral(", "))));
        throw UsageError(QStringLiteral("unknown command \"%1 %2\"; \"%1\" takes: %3")
                             .arg(first, positional.at(1), subcommands.join(QStringLiteral(", "))));
    }
    throw UsageError(QStringLiteral("unknown command \"%1\"; run corvane-admin --help for the "
                                    "commands")
                         .arg(first));
}

qint64 parseInteger(const QString &text, const QString &option, qint64 minimum)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < minimum || number > std::numeric_limits<qint32>::max())
        throw UsageError(QStringLiteral("--%1 takes a whole number%2, not \"%3\"")
                             .arg(option,
                                  minimum > 0 ? QStringLiteral(" from %1").arg(minimum) : QString(),
                                  text));
    return number;
}

} // namespace

Invocation Invocation::parse(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(allOptions());
    if (!parser.parse(arguments))
        throw UsageError(parser.errorText());

    Invocation invocation;
    if (parser.isSet(QStringLiteral("help"))) {
        invocation.command = Command::Help;
        return invocation;
    }

    QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        positional.append(QStringLiteral("gui"));
    const CommandSyntax &syntax = findCommand(positional);
    invocation.command = syntax.command;
    invocation.arguments = positional.mid(syntax.words.size());
    const QString commandName = syntax.words.join(QLatin1Char(' '));

    if (invocation.arguments.size() < syntax.argumentNames.size())
        throw UsageError(
            QStringLiteral("\"%1\" needs %2")
                .arg(commandName,
                     syntax.argumentNames.mid(invocation.arguments.size()).join(QLatin1Char(' '))));
    if (invocation.arguments.size() > syntax.argumentNames.size())
        throw UsageError(
            QStringLiteral("\"%1\" takes no argument \"%2\"")
                .arg(commandName, invocation.arguments.at(syntax.argumentNames.size())));

    for (const QString &name : parser.optionNames()) {
        const QString option = name == QLatin1String("h") ? QStringLiteral("help") : name;
        if (!syntax.options.contains(option))
            throw UsageError(QStringLiteral("the option --%1 does not apply to \"%2\"")
                                 .arg(option, commandName));
        const QStringList values = parser.values(option);
        if (values.size() > 1)
            throw UsageError(QStringLiteral("the option --%1 is given more than once").arg(option));
        if (values.isEmpty())
            invocation.flags.insert(option);
        else
            invocation.values.insert(option, values.constFirst());
    }

    invocation.database = invocation.value(QStringLiteral("database")).trimmed();
    // The window asks for the database file when none is named (as when it is
    // started from the desktop menu); every other command needs one.
    if (invocation.database.isEmpty() &&
        (invocation.command != Command::Gui || invocation.has(QStringLiteral("database"))))
        throw UsageError(QStringLiteral("\"%1\" needs --database D: a SQLite file or a "
                                        "postgresql://user@host/dbname URL")
                             .arg(commandName));
    if (invocation.has(QStringLiteral("id")))
        parseInteger(invocation.value(QStringLiteral("id")), QStringLiteral("id"), 1);
    if (invocation.has(QStringLiteral("idtable")))
        parseInteger(invocation.value(QStringLiteral("idtable")), QStringLiteral("idtable"),
                     std::numeric_limits<qint32>::min());
    if (invocation.command == Command::Publish) {
        if (invocation.has(QStringLiteral("json")) && !invocation.has(QStringLiteral("dry-run")))
            throw UsageError(QStringLiteral("publish prints JSON only with --dry-run"));
        if (invocation.has(QStringLiteral("dry-run")) &&
            invocation.has(QStringLiteral("if-changed")))
            throw UsageError(QStringLiteral("--dry-run never publishes; leave out --if-changed"));
    }
    for (const QString &option : {QStringLiteral("web-folder"), QStringLiteral("language")}) {
        if (invocation.has(option) && invocation.value(option).trimmed().isEmpty())
            throw UsageError(QStringLiteral("the option --%1 needs a value").arg(option));
    }
    return invocation;
}

QString Invocation::usage()
{
    return QStringLiteral(
        "Usage:\n"
        "  corvane-admin [gui]               [--database D] [--language L] the administration "
        "window\n"
        "  corvane-admin init                --database D [--web-folder DIR] [--demo]\n"
        "  corvane-admin table add NAME      --database D [--id N] [--idtable N] [--localname "
        "TEXT]\n"
        "                                                 [--fallback-name TEXT] [--inspector "
        "NAME]\n"
        "  corvane-admin settings set PATH NAME VALUE --database D\n"
        "  corvane-admin settings get PATH NAME       --database D\n"
        "  corvane-admin publish             --database D [--language L] [--dry-run [--json]]\n"
        "                                                 [--if-changed]\n"
        "  corvane-admin actionpads show     --database D [--json]\n"
        "  corvane-admin actionpads extract OUT.zip|- --database D    (- : standard output)\n"
        "  corvane-admin actionpads verify   --database D\n"
        "\n"
        "D is a SQLite file path or a postgresql://user[:password]@host[:port]/dbname URL.\n"
        "Every command takes --language L (en, de): the language of the windows, dialogs and\n"
        "messages of the host and its add-ins; without it CORVANE_LANGUAGE, else the system's.\n"
        "publish exits 0 when published, 1 when nothing changed, 3 when published but the\n"
        "server cache was not refreshed; verify exits 0 when the archive is sound, 1 when not.\n"
        "Settings paths use the settings tree's backslash: Inspectors\\Customers\\WebBar.\n");
}

} // namespace Corvane::Admin
