/*
 * Handles the command line. The argv form of runCommandLine refuses arguments that are not UTF-8
 * (outside Windows) and then calls the list form. The list form answers --help/-h and --version,
 * runs "doctor" when it stands alone, and otherwise looks up the first word among the commands
 * given, exiting with 2 when none matches. doctor runs the normal start-up (Main) with a
 * WindowlessHost and prints what the session found as "key: value" lines. The host's flags tell
 * how far start-up got.
 */
#include "bmKRV0402/Cli.h"

#include "basADODB/Connection.h"
#include "basADODB/DatabaseCheck.h"
#include "basADODB/IndexAdvice.h"
#include "basADODB/MsgCatalogue.h"
#include "basADODB/Session.h"
#include "basBase/Log.h"
#include "basBase/Secrets.h"
#include "bmKRV0402/CommandSupport.h"
#include "bmKRV0402/Startup.h"
#include "platform/ProgramInfo.h"
#include "platform/UserInterface.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace krv {
namespace {
// The command line's main window: no window at all; the rights may hide nothing on it.
class WindowlessHost : public StartupHost {
public:
    // Main sets created when it would build the main window and shown when it would show it.
    // doctor reads both flags to judge the rights check.
    bool claimSingleInstance() override { return true; }
    void createMainWindow() override { created = true; }
    void cornerAndShowMainWindow() override { shown = true; }
    void hideButton(const QString &) override {}
    bool created = false;
    bool shown = false;
};

// The commands are listed by name, whatever order they were given in.
QString usage(const CliCommands &commands) {
    // Pointers are sorted so that the commands themselves keep the order they were given in. Names
    // are compared by QString ordering.
    std::vector<const CliCommand *> byName;
    for (const CliCommand &command : commands)
        byName.push_back(&command);
    std::sort(byName.begin(), byName.end(),
              [](const CliCommand *a, const CliCommand *b) { return a->name < b->name; });
    QString text =
        QStringLiteral("用法 (usage):\n"
                       "  %1                      the windowed program\n"
                       "  %1 doctor               start-up without windows; print what it found\n")
            .arg(platform::programNumber());
    for (const CliCommand *command : byName)
        text += QStringLiteral("  %1 %2\n").arg(platform::programNumber(), command->usage);
    text += QStringLiteral("  %1 --help | --version\n").arg(platform::programNumber());
    return text;
}

// The head-office tables as the start-up check finds them on the main connection.
QString headOfficeTables(const Session &session) {
    // Without a connection, the summary is that of an empty DatabaseCheck.
    if (!session.connection)
        return DatabaseCheck{}.summary();
    return checkHeadOfficeDatabase(*session.connection, session.dialect().dbType).summary();
}

// Whether the head office has the indexes the reports read fast with; never creates one.
QString indexStatus(const Session &session) {
    if (!session.connection || !session.connection->isOpen())
        return QStringLiteral("not checked (no connection)");
    return indexAdvice(*session.connection, session.dialect().dbType);
}

int doctor(UserInterface &ui) {
    WindowlessHost host;
    Session session(ui);
    const StartupOutcome started = Main(host, session);
    const SqlDialect dialect = session.dialect();
    QString rights;
    // Shown means start-up passed the rights check. Created but not shown means it refused there,
    // so the refusal is printed on one line. Neither flag means start-up stopped earlier.
    if (host.shown)
        rights = QStringLiteral("ok");
    else if (host.created)
        rights = ConsoleUserInterface::oneLine(started.refusal);
    else
        rights = QStringLiteral("not checked (start-up ended before the rights check)");
    const QList<QPair<QString, QString>> facts = {
        {QStringLiteral("program"), platform::programNumber()},
        {QStringLiteral("version"), platform::versionText()},
        {QStringLiteral("program_dir"), platform::programFolder()},
        {QStringLiteral("ini_file"), session.iniFile},
        {QStringLiteral("log_file"), logFiles().log},
        {QStringLiteral("err_file"), logFiles().err},
        {QStringLiteral("calendar"), session.calendar},
        {QStringLiteral("date_sep"), session.dateSep},
        {QStringLiteral("amt_fmt"), session.amtFmt},
        {QStringLiteral("cust_name"), session.custName},
        {QStringLiteral("logo_file"), session.logoFile},
        {QStringLiteral("business_date"), session.yesterday},
        {QStringLiteral("user"), session.userID},
        {QStringLiteral("group"), session.grpID},
        {QStringLiteral("apid"), session.apID},
        {QStringLiteral("connection"), maskPasswords(session.gcnt)},
        {QStringLiteral("db_type"), dialect.dbType},
        {QStringLiteral("now_func"), dialect.nowFunc},
        {QStringLiteral("date_quote"), dialect.dateQuote},
        {QStringLiteral("tables"), headOfficeTables(session)},
        {QStringLiteral("catalogue"), catalogueStatus(session)},
        {QStringLiteral("rights"), rights},
        {QStringLiteral("indexes"), indexStatus(session)},
    };
    QString out;
    for (const auto &[key, value] : facts)
        out += key + QStringLiteral(": ") + value + QLatin1Char('\n');
    writeOut(out);
    // Every fact is printed even when start-up refused. The exit status is 0 only when start-up
    // reached Running, otherwise 3.
    return started.result == StartupResult::Running ? 0 : 3;
}
} // namespace

// Any argument at all selects the command line, e.g. "doctor" or "--help".
bool isCommandLine(const QStringList &arguments) {
    return !arguments.isEmpty();
}

int windowlessStartup(Session &session) {
    WindowlessHost host;
    return exitStatusOf(Main(host, session).result);
}

int runCommandLine(int argc, char *argv[], UserInterface &ui, const CliCommands &commands) {
#ifndef Q_OS_WIN
    // Qt reads the arguments as UTF-8 (Windows hands them over as UTF-16). Bytes that are no
    // UTF-8 would come back as other characters: a file would be written under another name.
    for (int i = 1; i < argc; ++i) {
        // A fresh stateless decoder is made for each argument, so hasError reports on that
        // argument alone.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8(QByteArrayView(argv[i]));
        if (utf8.hasError())
            return wrongCommandLine(ui, QStringLiteral("命令列參數不是 UTF-8 文字: ") + text);
    }
#endif
    // The arguments are taken from QCoreApplication rather than argv; mid(1) drops the program
    // name.
    return runCommandLine(QCoreApplication::arguments().mid(1), ui, commands);
}

int runCommandLine(const QStringList &arguments, UserInterface &ui, const CliCommands &commands) {
    // With no arguments, value(0) is empty, matches no command and leads to the usage on stderr
    // with exit 2.
    const QString command = arguments.value(0);
    if (command == u"--help" || command == u"-h") {
        writeOut(usage(commands));
        return 0;
    }
    if (command == u"--version") {
        writeOut(platform::programNumber() + QStringLiteral(" V.") + platform::versionText() +
                 QLatin1Char('\n'));
        return 0;
    }
    // "doctor" followed by more words falls through to the command search.
    if (command == u"doctor" && arguments.size() == 1)
        return doctor(ui);
    const auto found = std::find_if(commands.cbegin(), commands.cend(),
                                    [&](const CliCommand &c) { return c.name == command; });
    if (found == commands.cend()) {
        // The message goes through the sink, and the usage goes to stderr.
        ui.messageBox(QStringLiteral("無法辨識的命令: ") + arguments.join(QLatin1Char(' ')), {},
                      BoxIcon::Critical, BoxButtons::Ok);
        std::fputs(usage(commands).toUtf8().constData(), stderr);
        return 2;
    }
    return found->run(arguments.mid(1), ui);
}

} // namespace krv
