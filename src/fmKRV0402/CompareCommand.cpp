/*
 * Runs the "compare" command from a command line, producing the same period comparison workbook as
 * the windowed report. The steps run in order: arguments are parsed into a CompareRequest before
 * any start-up, then windowless start-up, then checks of stores, item names and dates, then
 * fmKRV0402_QryData fills an off-screen grid and fmKRV0301_PrintToExcel saves it. Item names are
 * resolved through a MenuList filled as the picker would be, and the picker handed to the query
 * returns that fixed list. Progress goes to a ConsoleFeedback, and a cancel is caught at the top.
 */
#include "fmKRV0402/CompareCommand.h"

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

namespace krv {
namespace {

// The items chosen as the menu item picker would hand them over: the first list row of each
// name, in list order. A name the picker does not list comes back in unknown.
QStringList pickedItems(const QStringList &names, QString &unknown) {
    platform::Grid grid;
    MenuList list(grid);
    list.setupGrid();
    list.fill();
    for (const QString &name : names) {
        bool found = false;
        // The search starts below the fixed rows and stops at the first matching item row, so a
        // later row with the same name is never chosen.
        for (int r = grid.fixedRows(); r < grid.rows() && !found; ++r) {
            if (list.isItemRow(r) && grid.cell(r, MenuList::kItemNameCol) == name) {
                list.setChosen(r, true);
                found = true;
            }
        }
        if (!found) {
            unknown = name;
            // The first unknown name ends the lookup with an empty list, and names after it are
            // not checked.
            return {};
        }
    }
    return list.chosenItemNames();
}

} // namespace

QString compareUsage() {
    return QStringLiteral(
        "compare --item NAME [--item NAME ...] --stores ID,ID,... --base-from TEXT --base-to "
        "TEXT\n"
        "                  --cmp-from TEXT --cmp-to TEXT [--by quantity|amount] [--one-file] "
        "[--open]\n"
        "                  [--format xls|xlsx]");
}

bool parseCompareArguments(const QStringList &arguments, CompareRequest &request, QString &error) {
    // The request is reset so that no field survives from an earlier call.
    request = CompareRequest{};
    struct DateOption {
        const char *name;
        QString *target;
        bool given = false;
    };
    DateOption dates[] = {{"--base-from", &request.baseFrom},
                          {"--base-to", &request.baseTo},
                          {"--cmp-from", &request.cmpFrom},
                          {"--cmp-to", &request.cmpTo}};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString option = arguments.at(i);
        // value() consumes the next argument by advancing i, so that argument is never parsed as
        // an option; an option given last fails with a missing-value error.
        auto value = [&](QString &target) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("選項缺少值: ") + option;
                return false;
            }
            target = arguments.at(++i);
            return true;
        };
        QString text;
        DateOption *date = nullptr;
        for (DateOption &d : dates)
            if (option == QLatin1String(d.name))
                date = &d;
        if (date) {
            if (!value(*date->target))
                return false;
            date->given = true;
        } else if (option == u"--item") {
            if (!value(text))
                return false;
            // Repeated items are dropped: "--item A --item A" yields one item.
            if (!request.items.contains(text))
                request.items << text;
        } else if (option == u"--stores") {
            if (!value(text))
                return false;
            // A repeated --stores replaces the earlier list rather than adding to it.
            request.stores = splitList(text);
        } else if (option == u"--by") {
            if (!value(text))
                return false;
            if (text != u"amount" && text != u"quantity") {
                error = QStringLiteral("--by 必須是 quantity 或 amount: ") + text;
                return false;
            }
            request.byQuantity = text == u"quantity";
        } else if (option == u"--one-file") {
            request.oneFile = true;
        } else if (option == u"--open") {
            request.open = true;
        } else if (option == u"--format") {
            if (!value(text))
                return false;
            // The name is trimmed and lower-cased, so "XLSX" is accepted.
            request.format = workbookFormatNamed(text);
            if (!request.format) {
                error = QStringLiteral("--format 必須是 xls 或 xlsx: ") + text;
                return false;
            }
        } else {
            error = QStringLiteral("無法辨識的選項: ") + option;
            return false;
        }
    }
    // Presence is checked only after all arguments are read, so the options may come in any order;
    // a repeated date option keeps its last value.
    for (const DateOption &d : dates) {
        if (!d.given) {
            error = QStringLiteral("必須指定 --base-from、--base-to、--cmp-from 與 --cmp-to");
            return false;
        }
    }
    return true;
}

namespace {
// The command with its progress reported to the feedback; a cancel leaves it with Canceled.
int compare(const QStringList &arguments, platform::Feedback &feedback) {
    CompareRequest request;
    QString error;
    if (!parseCompareArguments(arguments, request, error))
        return wrongCommandLine(error + QStringLiteral("\n") + compareUsage());

    // Start-up comes after parsing, so a malformed command line fails without starting anything.
    const int started = windowlessStartup();
    if (started != 0)
        return started;

    if (const int refused = refuseUnlistedStores(request.stores); refused != 0)
        return refused;
    QString unknown;
    const QStringList items = pickedItems(request.items, unknown);
    if (!unknown.isEmpty())
        return wrongCommandLine(QStringLiteral("菜單中沒有這個單品: ") + unknown);
    // Every date must pass the general check before the base start date gets its own check.
    for (QString *date : {&request.baseFrom, &request.baseTo, &request.cmpFrom, &request.cmpTo})
        if (!checkDateArgument(*date, &comparisonDateCheck))
            return 1;
    if (!checkComparisonBaseDate(request.baseFrom))
        return 1;

    ComparisonInputs inputs;
    inputs.dateB = request.baseFrom;
    inputs.dateE = request.baseTo;
    inputs.dateBB = request.cmpFrom;
    inputs.dateEE = request.cmpTo;
    inputs.byQuantity = request.byQuantity;
    inputs.stores = request.stores;
    platform::Grid fgList;
    // The picker never prompts; it returns the names already resolved above.
    const ItemPicker picker = [&](QStringList &picked) {
        picked = items;
        return true;
    };
    if (!fmKRV0402_QryData(inputs, picker, fgList, feedback))
        return 1;

    ComparisonWorkbookOptions options;
    // Without --format, the configured format applies.
    options.format = request.format.value_or(configuredWorkbookFormat());
    options.dateB = inputs.dateB;
    options.oneFile = request.oneFile;
    options.open = request.open;
    QString saved;
    if (!fmKRV0301_PrintToExcel(fgList, options, saved, {}, feedback))
        return 1;
    // On success, only the saved path is written to standard output.
    writeOut(saved + QLatin1Char('\n'));
    return 0;
}
} // namespace

int runCompareCommand(const QStringList &arguments) {
    // Progress on a terminal; Ctrl+C stops before the workbook is saved, and nothing is written.
    platform::ConsoleFeedback progress;
    try {
        return compare(arguments, progress.feedback());
    } catch (const platform::Canceled &) {
        DispElaMsg(platform::canceledMessage());
        return 1;
    }
}

} // namespace krv
