#include "bmKRV0402/CommandSupport.h"

#include "basBase/Log.h"
#include "fmKRV0402/DateRules.h"
#include "fmStoreDisp/StoreList.h"
#include "platform/Grid.h"
#include "platform/UserInterface.h"

#include <cstdio>

namespace krv {

int wrongCommandLine(const QString &message) {
    ui().messageBox(message, {}, BoxIcon::Critical, BoxButtons::Ok);
    return 2;
}

QStringList splitList(const QString &text) {
    QStringList items;
    for (const QString &item : text.split(QLatin1Char(',')))
        if (!item.isEmpty())
            items << item;
    return items;
}

QStringList listedStores() {
    platform::Grid grid;
    StoreList list(grid);
    list.setupGrid();
    list.probeStoreRight();
    list.fill();
    return list.listedStoreIDs();
}

int refuseUnlistedStores(const QStringList &stores) {
    // The picker holds each store once: a store named twice would count twice in the totals.
    for (qsizetype i = 0; i < stores.size(); ++i)
        if (stores.indexOf(stores.at(i), i + 1) > 0)
            return wrongCommandLine(QStringLiteral("分店重複: ") + stores.at(i));
    const QStringList listed = listedStores();
    for (const QString &store : stores)
        if (!listed.contains(store))
            return wrongCommandLine(QStringLiteral("分店不在可選擇的分店之中: ") + store);
    return 0;
}

bool checkDateArgument(QString &text, DateCheck (*fieldCheck)(const QString &)) {
    const DateCheck check = fieldCheck(text);
    if (!check.accepted) {
        DispElaMsg(check.message);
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
