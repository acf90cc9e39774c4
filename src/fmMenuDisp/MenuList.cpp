#include "fmMenuDisp/MenuList.h"

#include "basADODB/Connection.h"
#include "basADODB/Session.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "platform/Grid.h"

#include <QStringList>

#include <vector>

namespace krv {
namespace {

struct MenuType {
    QString typeNo;
    QString typeName;
    QString remark;
};

QString tabbed(const QStringList &cells) {
    return cells.join(QLatin1Char('\t'));
}

} // namespace

MenuList::MenuList(platform::Grid &grid, const Session &session)
    : PickerList(grid, session, QStringLiteral("fmMenuDisp"), kMode) {}

void MenuList::setupGrid() {
    // Every column says what it holds: a type row shows its number, name and remark, an item
    // row its type's number, its own number, its name and its department.
    grid().setFormatString(QStringLiteral("No|Menu類別/品號|品項名稱|部門"));
    grid().setFixedRows(1);
}

SqlText MenuList::typesQuery() {
    SqlText sql;
    sql << "SELECT TypeNo, TypeName, Remark "
        << " From MENUTYPE "
        << "   ORDER BY TypeNo";
    return sql;
}

SqlText MenuList::itemsQuery(const QString &typeNo) {
    SqlText sql;
    sql << "SELECT ItemNo, ItemName, "
        << "    ItemCode, KPtype , ImgFile, Remark"
        << "  From MENUITEM"
        << "  WHERE TypeNo = " << numberText(leadingNumber(typeNo)) << "    ORDER BY ItemNo";
    return sql;
}

SqlText MenuList::firstItemsQuery(const QStringList &typeNos, const QStringList &names) {
    // The type numbers as the types' own statements write them. An item goes under the first
    // type whose number it has (the CASE takes the first condition that holds); sorted by that
    // type's place and then as the type's statement sorts, the items come in list order, each
    // at its first place in the list.
    QStringList numbers;
    for (const QString &typeNo : typeNos)
        numbers << numberText(leadingNumber(typeNo));
    SqlText sql;
    sql << "SELECT CASE";
    for (qsizetype k = 0; k < numbers.size(); ++k)
        sql << " WHEN TypeNo = " << numbers.at(k) << " THEN " << QString::number(k);
    sql << " END AS TypePlace, ItemName"
        << "  From MENUITEM"
        << "  WHERE TypeNo IN (" << numbers.join(QStringLiteral(", ")) << ")";
    if (!names.isEmpty())
        sql << "  AND ItemName IN (" << quotedList(names) << ")";
    sql << "    ORDER BY 1, ItemNo";
    return sql;
}

void MenuList::readListing(const std::function<void(const QStringList &cells)> &onType,
                           const std::function<void(const QStringList &cells)> &onItem) const {
    // The types are read to their end first: one open result per connection at a time.
    std::vector<MenuType> types;
    {
        Recordset rs = openQuery(typesQuery());
        for (; !rs.eof(); rs.moveNext())
            types.push_back({rs.text(QStringLiteral("TypeNo")), rs.text(QStringLiteral("TypeName")),
                             rs.text(QStringLiteral("Remark"))});
        rs.close();
    }
    for (const MenuType &type : types) {
        onType({type.typeNo, type.typeName, type.remark});
        Recordset rs = openQuery(itemsQuery(type.typeNo));
        for (; !rs.eof(); rs.moveNext())
            onItem({type.typeNo, rs.text(QStringLiteral("ItemNo")),
                    rs.text(QStringLiteral("ItemName")), rs.text(QStringLiteral("KPtype")),
                    rs.text(QStringLiteral("Remark")), rs.text(QStringLiteral("ItemCode")),
                    rs.text(QStringLiteral("ImgFile"))});
        rs.close();
    }
}

bool MenuList::fill() {
    return guarded(QStringLiteral("ItemDisp"), ErrWriter::box(session().ui()), [&] {
        const SuspendedDrawing suspended(grid());
        beginFill();
        readListing(
            [&](const QStringList &cells) { addGroupRow(tabbed(cells)); },
            [&](const QStringList &cells) { addItemRow(tabbed(cells) + QLatin1Char('\t')); });
        grid().outline(0);
        grid().autoSize(0, grid().cols() - 1);
    });
}

QStringList MenuList::readItemNames() const {
    QStringList names;
    guarded(QStringLiteral("ItemDisp"), ErrWriter::box(session().ui()), [&] {
        readListing([](const QStringList &) {},
                    [&](const QStringList &cells) { names.append(cells.at(kItemNameCol)); });
    });
    return names;
}

QStringList MenuList::readFirstItemNames(const QStringList &names) const {
    QStringList found;
    guarded(QStringLiteral("ItemDisp"), ErrWriter::box(session().ui()), [&] {
        QStringList typeNos;
        {
            Recordset rs = openQuery(typesQuery());
            for (; !rs.eof(); rs.moveNext())
                typeNos.append(rs.text(QStringLiteral("TypeNo")));
            rs.close();
        }
        // The database is asked for the names themselves when they go to it unchanged (bound
        // values lose their outer spaces): an item whose name reads as one of them then equals
        // it there too. The names are compared here all the same.
        const QStringList asked = boundUnchanged(names) ? names : QStringList{};
        // Types in batches, each batch after the types before it: a long menu makes no
        // statement too long.
        constexpr qsizetype kTypesPerStatement = 200;
        for (qsizetype first = 0; first < typeNos.size(); first += kTypesPerStatement) {
            Recordset rs =
                openQuery(firstItemsQuery(typeNos.mid(first, kTypesPerStatement), asked));
            for (; !rs.eof(); rs.moveNext()) {
                const QString name = rs.text(1);
                if (names.contains(name) && !found.contains(name))
                    found.append(name);
            }
            rs.close();
        }
    });
    return found;
}

} // namespace krv
