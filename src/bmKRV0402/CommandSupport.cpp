#include "bmKRV0402/CommandSupport.h"

#include "basADODB/Session.h"
#include "basBase/Log.h"
#include "fmKRV0402/DateRules.h"
#include "fmStoreDisp/StoreList.h"
#include "platform/Grid.h"
#include "platform/UserInterface.h"

#include <cstdio>

namespace krv {

int wrongCommandLine(UserInterface &ui, const QString &message) {
    ui.messageBox(message, {}, BoxIcon::Critical, BoxButtons::Ok);
    return 2;
}

namespace {
// The option an argument names ("--from=x" and "-from" name "from"); "" when it names none.
QString optionName(const QString &argument) {
    if (!argument.startsWith(QLatin1Char('-')) || argument == u"-" || argument == u"--")
        return {};
    QString name = argument.mid(argument.startsWith(u"--") ? 2 : 1);
    return name.left(name.indexOf(QLatin1Char('=')));
}

bool takesValue(const QList<QCommandLineOption> &options, const QString &name) {
    for (const QCommandLineOption &option : options)
        if (option.names().contains(name))
            return !option.valueName().isEmpty();
    return false;
}
} // namespace

bool parseOptions(QCommandLineParser &parser, const QList<QCommandLineOption> &options,
                  const QStringList &arguments, QString &error) {
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(options);
    // The parser takes the first word for the program's name.
    if (parser.parse(QStringList{QString()} + arguments)) {
        if (parser.positionalArguments().isEmpty())
            return true;
        error = QStringLiteral("無法辨識的選項: ") + parser.positionalArguments().constFirst();
        return false;
    }
    // The parser's own message is in English; say what is wrong as the rest of the program does.
    const QStringList unknown = parser.unknownOptionNames();
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        const QString name = optionName(argument);
        if (argument == u"--")
            break;
        if (name.isEmpty())
            continue;
        const bool valued = takesValue(options, name);
        if (unknown.contains(name) || (!valued && argument.contains(QLatin1Char('=')))) {
            error = QStringLiteral("無法辨識的選項: ") + argument;
            return false;
        }
        if (valued && !argument.contains(QLatin1Char('='))) {
            if (i + 1 >= arguments.size()) {
                error = QStringLiteral("選項缺少值: ") + argument;
                return false;
            }
            ++i;
        }
    }
    error = parser.errorText();
    return false;
}

QStringList splitList(const QString &text) {
    QStringList items;
    for (const QString &item : text.split(QLatin1Char(',')))
        if (!item.isEmpty())
            items << item;
    return items;
}

QStringList listedStores(const Session &session, const QStringList &stores) {
    platform::Grid grid;
    StoreList list(grid, session);
    list.probeStoreRight();
    return list.readShownStoreIDs(stores);
}

int refuseUnlistedStores(const Session &session, const QStringList &stores) {
    // The picker holds each store once: a store named twice would count twice in the totals.
    for (qsizetype i = 0; i < stores.size(); ++i)
        if (stores.indexOf(stores.at(i), i + 1) > 0)
            return wrongCommandLine(session.ui(), QStringLiteral("分店重複: ") + stores.at(i));
    const QStringList listed = listedStores(session, stores);
    for (const QString &store : stores)
        if (!listed.contains(store))
            return wrongCommandLine(session.ui(),
                                    QStringLiteral("分店不在可選擇的分店之中: ") + store);
    return 0;
}

bool checkDateArgument(QString &text, DateCheck (*fieldCheck)(const QString &, const Session &),
                       const Session &session) {
    const DateCheck check = fieldCheck(text, session);
    if (!check.accepted) {
        DispElaMsg(session.ui(), check.message);
        return false;
    }
    text = check.text;
    return true;
}

void writeOut(const QString &text) {
    // A progress line standing on a terminal ends first: both may go to the same screen.
    ConsoleUserInterface::closeOpenLine();
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

} // namespace krv
