// krv-demodata: lays out a demo site for KRV0402 and hands the demo user over to the program
// the way the suite's main menu does.

#include "Bulk.h"
#include "Generator.h"

#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>

namespace {

// This text becomes the description shown in the help output.
const char *kDescription =
    "Lays out a KRV0402 demo site: DIR/bin (the program folder, with the message catalogue\n"
    "YGMSG.MDB), DIR/DAT (YGPARAM.INI, the logo, the databases), DIR/LOG and DIR/Report.\n"
    "The data (head office with a daily summary for every day up to yesterday, one database\n"
    "of checks per store, the main-menu database with the demo user) is generated from the\n"
    "seed: the same options give the same data. It is regenerated only when it is missing,\n"
    "was made with other options, or --force is given. The hand-off values in the settings\n"
    "store (KRV_SETTINGS_DIR) are written at every run, because the program consumes them\n"
    "at each start.";

// This holds the result of parsing. help or a non-empty error means main stops before generating.
struct Parsed {
    krv::demo::Options options;
    QString error;
    bool help = false;
};

// This only checks that the value parses as an int; it does not enforce that the value is
// positive. On failure the error is set and toInt's 0 is returned in place of the fallback. A
// later failing option overwrites an earlier message, so the last one is reported.
int positiveNumber(const QCommandLineParser &p, const QString &name, int fallback, QString &error) {
    if (!p.isSet(name))
        return fallback;
    bool ok = false;
    const int value = p.value(name).toInt(&ok);
    if (!ok)
        error = QStringLiteral("--%1 needs a number").arg(name);
    return value;
}

// An error from the command line, --help or a stray positional argument each return at once.
// Otherwise the options start from the defaults in Options, and only the given ones override them.
Parsed parse(const QStringList &arguments, QCommandLineParser &p) {
    p.setApplicationDescription(QString::fromUtf8(kDescription));
    p.addHelpOption();
    p.addOptions({
        {QStringLiteral("site"), QStringLiteral("The site folder (created when missing)."),
         QStringLiteral("DIR")},
        {QStringLiteral("seed"), QStringLiteral("Seed of the data (default 402)."),
         QStringLiteral("N")},
        {QStringLiteral("stores"),
         QStringLiteral("Open stores (default 12); a few closed ones of zone XXX come "
                        "on top."),
         QStringLiteral("N")},
        {QStringLiteral("days"), QStringLiteral("Business days ending with --end (default 92)."),
         QStringLiteral("N")},
        {QStringLiteral("items"), QStringLiteral("Menu items (default 60, at least 8)."),
         QStringLiteral("N")},
        {QStringLiteral("detail-days"),
         QStringLiteral(
             "Only the last N days get their checks written to the store databases (default: all "
             "days). The daily summary always covers every day; it is the sum of the same "
             "checks, written or not."),
         QStringLiteral("N")},
        {QStringLiteral("end"), QStringLiteral("Last business day (default: yesterday)."),
         QStringLiteral("YYYY-MM-DD")},
        {QStringLiteral("calendar"),
         QStringLiteral("Display date format written to YGPARAM.INI, e.g. \"CC/MM/DD\" "
                        "(default YYYY/MM/DD)."),
         QStringLiteral("FORMAT")},
        {QStringLiteral("force"),
         QStringLiteral("Regenerate the data and rewrite the site files.")},
        {QStringLiteral("pg"),
         QStringLiteral("Put the data on a PostgreSQL server instead of SQLite files, e.g. "
                        "\"Host=127.0.0.1;Port=5432;Username=postgres\"."),
         QStringLiteral("CONNSTR")},
        {QStringLiteral("pg-prefix"),
         QStringLiteral("Database names on the server: PREFIX_hq, PREFIX_menu, "
                        "PREFIX_store<CompNo> (default krvdemo)."),
         QStringLiteral("PREFIX")},
        {QStringLiteral("pg-odbc"),
         QStringLiteral("Hand the PostgreSQL databases over as ODBC connection strings "
                        "(driver \"PostgreSQL Unicode\").")},
        {QStringLiteral("plain-indexes"),
         QStringLiteral("Give the head office's ordersum only the indexes a database of the suite "
                        "plausibly has (by date, by store), not the demo's own for the reports.")},
        {QStringLiteral("handoff-only"),
         QStringLiteral("Only write the hand-off values, as before another start.")},
    });
    Parsed r;
    if (!p.parse(arguments)) {
        r.error = p.errorText();
        return r;
    }
    if (p.isSet(QStringLiteral("help"))) {
        r.help = true;
        return r;
    }
    if (!p.positionalArguments().isEmpty()) {
        r.error = QStringLiteral("unexpected argument: ") +
                  p.positionalArguments().join(QLatin1Char(' '));
        return r;
    }
    krv::demo::Options &o = r.options;
    o.site = p.value(QStringLiteral("site"));
    if (p.isSet(QStringLiteral("seed"))) {
        bool ok = false;
        // toULongLong rejects a negative or non-numeric seed, and o.seed then holds 0. That does
        // not matter, because the error stops the run.
        o.seed = p.value(QStringLiteral("seed")).toULongLong(&ok);
        if (!ok)
            r.error = QStringLiteral("--seed needs a number");
    }
    o.stores = positiveNumber(p, QStringLiteral("stores"), o.stores, r.error);
    o.days = positiveNumber(p, QStringLiteral("days"), o.days, r.error);
    o.items = positiveNumber(p, QStringLiteral("items"), o.items, r.error);
    o.detailDays = positiveNumber(p, QStringLiteral("detail-days"), o.detailDays, r.error);
    // An --end that is not an ISO date gives a null QDate. The default counts yesterday from the
    // local current date.
    o.end = p.isSet(QStringLiteral("end"))
                ? QDate::fromString(p.value(QStringLiteral("end")), Qt::ISODate)
                : QDate::currentDate().addDays(-1);
    // Without --calendar this is an empty string. The help text's default is not filled in here.
    o.calendar = p.value(QStringLiteral("calendar"));
    o.force = p.isSet(QStringLiteral("force"));
    o.pg = p.value(QStringLiteral("pg"));
    // The prefix keeps the default from Options unless it is given.
    if (p.isSet(QStringLiteral("pg-prefix")))
        o.pgPrefix = p.value(QStringLiteral("pg-prefix"));
    o.pgOdbc = p.isSet(QStringLiteral("pg-odbc"));
    o.plainIndexes = p.isSet(QStringLiteral("plain-indexes"));
    o.handoffOnly = p.isSet(QStringLiteral("handoff-only"));
    // validate runs only after the command line itself parsed cleanly, so its message cannot hide
    // an earlier one.
    if (r.error.isEmpty())
        r.error = krv::demo::validate(o);
    return r;
}

} // namespace

// Exit codes: 0 after help or a finished run, 2 for bad arguments (the message is followed by the
// help text on stderr), and 1 when generation throws.
int main(int argc, char *argv[]) {
    // The logo is drawn with fonts, which need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("krv-demodata"));
    QCommandLineParser parser;
    const Parsed parsed = parse(QGuiApplication::arguments(), parser);
    // Progress goes to stdout through this stream. generate writes to it.
    QTextStream out(stdout);
    if (parsed.help) {
        out << parser.helpText();
        return 0;
    }
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "krv-demodata: %s\n%s", qPrintable(parsed.error),
                     qPrintable(parser.helpText()));
        return 2;
    }
    try {
        krv::demo::generate(parsed.options, out);
    } catch (const std::exception &e) {
        // Flushing first puts generate's buffered progress on stdout before the error message
        // reaches stderr.
        out << Qt::flush;
        std::fprintf(stderr, "krv-demodata: %s\n", e.what());
        return 1;
    }
    return 0;
}
