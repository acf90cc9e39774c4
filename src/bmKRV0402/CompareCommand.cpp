/*
 * Runs the "compare" command without windows. parseCompareArguments turns the command line into a
 * CompareRequest before any session exists, so a wrong command line is reported without start-up.
 * compare then starts the session and runs the same checks the window makes: the stores must be
 * listed, the items must be on the menu, and each date must pass. When --cmp names a rule, the
 * comparison period is derived from the base period. The comparison query then fills a grid, the
 * workbook is written from it, and the workbook's path is printed. runCompareCommand adds terminal
 * progress and turns a Canceled exception into the cancel message and status 1.
 */
#include "bmKRV0402/CompareCommand.h"

#include "basADODB/Session.h"
#include "basBase/Log.h"
#include "bmKRV0402/Cli.h"
#include "bmKRV0402/CommandSupport.h"
#include "fmKRV0402/Comparison.h"
#include "fmKRV0402/DateRules.h"
#include "fmMenuDisp/MenuList.h"
#include "fmStoreDisp/StoreList.h"
#include "platform/ConsoleFeedback.h"
#include "platform/Grid.h"
#include "platform/UserInterface.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace krv {
namespace {

// The items chosen as the menu item picker would hand them over: the first list row of each
// name, in list order. A name the picker does not list comes back in unknown.
QStringList pickedItems(const Session &session, const QStringList &names, QString &unknown) {
    // A scratch grid that MenuList reads into; only the names it returns are used.
    platform::Grid grid;
    const QStringList listed = MenuList(grid, session).readFirstItemNames(names);
    // Every requested name is checked before anything is ordered, and the first one missing is
    // handed back alone. For example, names {A, Z} with Z unlisted give an empty result and
    // unknown "Z".
    for (const QString &name : names) {
        if (!listed.contains(name)) {
            unknown = name;
            return {};
        }
    }
    // The order follows the list rows, not the command line, and a name listed on several rows is
    // taken once. For example, listed {B, A, B} with names {A, B} gives {B, A}.
    QStringList picked;
    for (const QString &name : listed)
        if (names.contains(name) && !picked.contains(name))
            picked.append(name);
    return picked;
}

// The comparison period the rule derives from the base period, written as the window's
// choice writes the four fields; a base period that is no period stops with its message.
bool fillComparisonDates(PeriodRule rule, CompareRequest &request, const Session &session) {
    // The result carries all four dates, and the base dates may differ from the ones passed in, so
    // every field is copied back.
    const ComparisonDates dates =
        comparisonDatesFor(rule, request.baseFrom, request.baseTo, session);
    if (!dates.filled) {
        // The caller turns this false into exit status 1.
        DispElaMsg(session.ui(), dates.message);
        return false;
    }
    request.baseFrom = dates.baseFrom;
    request.baseTo = dates.baseTo;
    request.cmpFrom = dates.cmpFrom;
    request.cmpTo = dates.cmpTo;
    return true;
}

} // namespace

QString compareUsage() {
    return QStringLiteral(
        "compare --item NAME [--item NAME ...] --stores ID,ID,... --base-from TEXT --base-to "
        "TEXT\n"
        "                  --cmp-from TEXT --cmp-to TEXT | --cmp "
        "previous-period|previous-year|previous-year-weekday\n"
        "                  [--by quantity|amount] [--one-file] [--open] [--format xls|xlsx]");
}

bool parseCompareArguments(const QStringList &arguments, CompareRequest &request, QString &error) {
    // The request is reset, so nothing from an earlier parse into the same object survives.
    request = CompareRequest{};
    const QCommandLineOption item(QStringLiteral("item"), {}, QStringLiteral("NAME"));
    const QCommandLineOption stores(QStringLiteral("stores"), {}, QStringLiteral("ID,ID,..."));
    const QCommandLineOption baseFrom(QStringLiteral("base-from"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption baseTo(QStringLiteral("base-to"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption cmpFrom(QStringLiteral("cmp-from"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption cmpTo(QStringLiteral("cmp-to"), {}, QStringLiteral("TEXT"));
    const QCommandLineOption cmp(QStringLiteral("cmp"), {}, QStringLiteral("RULE"));
    const QCommandLineOption by(QStringLiteral("by"), {}, QStringLiteral("MEASURE"));
    const QCommandLineOption oneFile(QStringLiteral("one-file"));
    const QCommandLineOption open(QStringLiteral("open"));
    const QCommandLineOption format(QStringLiteral("format"), {}, QStringLiteral("FORMAT"));
    QCommandLineParser parser;
    if (!parseOptions(
            parser,
            {item, stores, baseFrom, baseTo, cmpFrom, cmpTo, cmp, by, oneFile, open, format},
            arguments, error))
        return false;

    // --item may be repeated; a repeated name is kept once, at its first position.
    for (const QString &name : parser.values(item))
        if (!request.items.contains(name))
            request.items << name;
    request.stores = splitList(parser.value(stores));
    if (parser.isSet(by)) {
        const QString text = parser.value(by);
        if (text != u"amount" && text != u"quantity") {
            error = QStringLiteral("--by 必須是 quantity 或 amount: ") + text;
            return false;
        }
        // Without --by, byQuantity keeps its default of false.
        request.byQuantity = text == u"quantity";
    }
    request.oneFile = parser.isSet(oneFile);
    request.open = parser.isSet(open);
    if (parser.isSet(format)) {
        const QString text = parser.value(format);
        // An unknown name leaves the optional empty. Without --format the optional stays unset,
        // and the configured format is used when the workbook is written.
        request.format = workbookFormatNamed(text);
        if (!request.format) {
            error = QStringLiteral("--format 必須是 xls 或 xlsx: ") + text;
            return false;
        }
    }
    // A rule and explicit comparison dates exclude each other, because the rule overwrites the
    // comparison fields later.
    if (parser.isSet(cmp)) {
        const QString text = parser.value(cmp);
        request.cmpRule = periodRuleNamed(text);
        if (!request.cmpRule) {
            error = QStringLiteral(
                        "--cmp 必須是 previous-period、previous-year 或 previous-year-weekday: ") +
                    text;
            return false;
        }
        if (parser.isSet(cmpFrom) || parser.isSet(cmpTo)) {
            error = QStringLiteral("--cmp 不可與 --cmp-from、--cmp-to 同時指定");
            return false;
        }
    }
    // Each required option is paired with the field it fills. With a rule only the two base dates
    // are required, because fillComparisonDates supplies the comparison dates after the checks.
    std::vector<std::pair<const QCommandLineOption *, QString *>> dates = {
        {&baseFrom, &request.baseFrom}, {&baseTo, &request.baseTo}};
    if (!request.cmpRule)
        dates.insert(dates.end(), {{&cmpFrom, &request.cmpFrom}, {&cmpTo, &request.cmpTo}});
    for (const auto &[option, target] : dates) {
        if (!parser.isSet(*option)) {
            // The message names exactly the options this mode requires.
            error = request.cmpRule
                        ? QStringLiteral("必須指定 --base-from 與 --base-to")
                        : QStringLiteral("必須指定 --base-from、--base-to、--cmp-from 與 --cmp-to");
            return false;
        }
        *target = parser.value(*option);
    }
    return true;
}

namespace {
// The command with its progress reported to the feedback; a cancel leaves it with Canceled.
int compare(const QStringList &arguments, UserInterface &ui, platform::Feedback &feedback) {
    CompareRequest request;
    QString error;
    // The usage text follows the reason, on its own line.
    if (!parseCompareArguments(arguments, request, error))
        return wrongCommandLine(ui, error + QStringLiteral("\n") + compareUsage());

    Session session(ui);
    // A start-up that does not succeed ends the command with its own status.
    const int started = windowlessStartup(session);
    if (started != 0)
        return started;

    if (const int refused = refuseUnlistedStores(session, request.stores); refused != 0)
        return refused;
    QString unknown;
    const QStringList items = pickedItems(session, request.items, unknown);
    if (!unknown.isEmpty())
        return wrongCommandLine(ui, QStringLiteral("菜單中沒有這個單品: ") + unknown);
    // Each date text goes through the comparison window's date check; the first one refused ends
    // the run with 1.
    for (QString *date : {&request.baseFrom, &request.baseTo, &request.cmpFrom, &request.cmpTo})
        if (!checkDateArgument(*date, &comparisonDateCheck, session))
            return 1;
    // The base date is checked before a rule derives the comparison period from it.
    if (!checkComparisonBaseDate(session, request.baseFrom))
        return 1;
    if (request.cmpRule && !fillComparisonDates(*request.cmpRule, request, session))
        return 1;

    ComparisonInputs inputs;
    inputs.dateB = request.baseFrom;
    inputs.dateE = request.baseTo;
    inputs.dateBB = request.cmpFrom;
    inputs.dateEE = request.cmpTo;
    inputs.byQuantity = request.byQuantity;
    inputs.stores = request.stores;
    inputs.sizeColumns = false;
    platform::Grid fgList;
    // This picker does not ask the user: it hands over the items resolved above and reports
    // success, so the query runs with no dialog.
    const ItemPicker picker = [&](QStringList &picked) {
        picked = items;
        return true;
    };
    // Progress goes to the feedback, and a cancel there leaves this call with Canceled.
    if (!fmKRV0402_QryData(session, inputs, picker, fgList, feedback))
        return 1;

    ComparisonWorkbookOptions options;
    // --format wins over the configured format.
    options.format = request.format.value_or(configuredWorkbookFormat(session));
    options.dateB = inputs.dateB;
    options.oneFile = request.oneFile;
    options.open = request.open;
    QString saved;
    // saved receives the path of the workbook written.
    if (!fmKRV0301_PrintToExcel(session, fgList, options, saved, {}, feedback))
        return 1;
    // The path goes to standard output on a line of its own.
    writeOut(saved + QLatin1Char('\n'));
    return 0;
}
} // namespace

int runCompareCommand(const QStringList &arguments, UserInterface &ui) {
    // Progress on a terminal; Ctrl+C stops before the workbook is saved, and nothing is written.
    platform::ConsoleFeedback progress;
    try {
        // compare can throw Canceled from any stage that reports to the feedback.
        return compare(arguments, ui, progress.feedback());
    } catch (const platform::Canceled &) {
        DispElaMsg(ui, platform::canceledMessage());
        return 1;
    }
}

} // namespace krv
