#include "basADODB/Connection.h"
#include "common/TestSupport.h"
#include "fmMenuDisp/MenuList.h"
#include "platform/Grid.h"

#include <QTest>

#include <algorithm>

using namespace krv;

namespace {

// Members are built in declaration order: site before db, recorder before session, grid and
// session before list, so the initialisers here may use them.
struct Fixture {
    explicit Fixture(const QString &backend) : db(backend, site.root()) {
        db.createHeadOffice();
        // Item 12 goes in before 11, so the expected 11-then-12 order shows the list sorts by
        // ItemNo and not by insertion. Type 2 has no items, and the doubled quote in O''Neil tests
        // quoting.
        db.exec({
            "INSERT INTO menutype VALUES (1, '飯類', 'r1')",
            "INSERT INTO menutype VALUES (2, '空類', NULL)",
            "INSERT INTO menutype VALUES (3, '湯類', '')",
            "INSERT INTO menuitem VALUES (12, '雞腿飯', 'C12', 'K1', 'a.jpg', 'm', 1)",
            "INSERT INTO menuitem VALUES (11, '排骨飯', 'C11', 'K1', NULL, NULL, 1)",
            "INSERT INTO menuitem VALUES (31, 'O''Neil湯', 'C31', 'K2', '', '', 3)",
        });
        // QVERIFY only returns from the current function, which would leave a half-built fixture,
        // so a failed connection stops the whole run instead.
        if (!ConnectADO(db.connectionString(), session.connection))
            qFatal("cannot connect");
        list.setupGrid();
        list.setMode(MenuList::kMode);
    }

    // Starts at fixedRows() to skip the heading row. Each row reads as its row data, a colon, then
    // every cell joined by '|'; a type row with no department ends in an empty last cell.
    QStringList rows() const {
        QStringList out;
        for (int r = grid.fixedRows(); r < grid.rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid.cols(); ++c)
                cells << grid.textMatrix(r, c);
            out << grid.rowData(r) + ':' + cells.join('|');
        }
        return out;
    }
    // Makes the row current through the grid, then lets the list act on the current row, as a
    // click in a view would, without any widget.
    void clickRow(int row) {
        grid.select(row, 0);
        list.click();
    }

    test::TempSite site;
    test::RecordingUi recorder;
    test::TestDatabase db;
    Session session{recorder};
    platform::Grid grid;
    MenuList list{grid, session};
};

} // namespace

class TestMenuList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Supplies the backend column fetched below, so the test runs on each backend.
    void typesWithTheirItemsClosed_data() { KRV_ADD_BACKEND_ROWS(); }
    void typesWithTheirItemsClosed() {
        QFETCH(QString, backend);
        Fixture f(backend);
        QVERIFY(f.list.fill());
        QCOMPARE(f.grid.cols(), 4);
        // Every column has a heading that says what it holds: column 1 the type's name on a
        // type row and the item's number on an item row, column 3 the item's department.
        QCOMPARE(f.grid.formatString(), QStringLiteral("No|Menu類別/品號|品項名稱|部門"));
        for (int c = 0; c < f.grid.cols(); ++c)
            QVERIFY(!f.grid.textMatrix(0, c).isEmpty());
        // A type without items is a node with nothing beneath it.
        QCOMPARE(f.rows(), (QStringList{"X:1|飯類|r1|", "I:1|11|排骨飯|K1", "I:1|12|雞腿飯|K1",
                                        "X:2|空類||", "X:3|湯類||", "I:3|31|O'Neil湯|K2"}));
        // Only the type rows show at first.
        for (int r = 1; r < f.grid.rows(); ++r) {
            // Type rows are the grid's subtotal (node) rows, and every item row starts hidden
            // because each type starts folded.
            QCOMPARE(f.grid.isSubtotal(r), f.list.isGroupRow(r));
            QCOMPARE(f.grid.isRowHidden(r), f.list.isItemRow(r));
            QVERIFY(!f.list.isChosen(r));
        }
        // A successful fill shows no message box.
        QVERIFY(f.recorder.boxes.isEmpty());
        // The command line looks items up in the same names, read without the list.
        QCOMPARE(f.list.readItemNames(), (QStringList{"排骨飯", "雞腿飯", "O'Neil湯"}));
    }

    void typeNumberIsWrittenAsPlainNumber_data() { KRV_ADD_BACKEND_ROWS(); }
    void typeNumberIsWrittenAsPlainNumber() {
        QFETCH(QString, backend);
        // The type number is written into the text as a plain number ("05" becomes 5), so no value
        // is bound.
        const SqlText sql = MenuList::itemsQuery("05");
        QCOMPARE(sql.text(), QStringLiteral("SELECT ItemNo, ItemName,     ItemCode, KPtype , "
                                            "ImgFile, Remark  From MENUITEM  WHERE TypeNo = 5    "
                                            "ORDER BY ItemNo"));
        QVERIFY(sql.values().isEmpty());
        // "x" reads as 0. Each type's place is its index in the list (5 gets 0, 0 gets 1), and
        // ORDER BY 1, ItemNo lists items in the order of the given types.
        QCOMPARE(MenuList::firstItemsQuery({"05", "x"}).text(),
                 QStringLiteral("SELECT CASE WHEN TypeNo = 5 THEN 0 WHEN TypeNo = 0 THEN 1 END AS "
                                "TypePlace, ItemName  From MENUITEM  WHERE TypeNo IN (5, 0)    "
                                "ORDER BY 1, ItemNo"));
        // Names are written into the text with quotes doubled and are also returned as values().
        const SqlText named = MenuList::firstItemsQuery({"1"}, {"O'Neil湯", "排骨飯"});
        QCOMPARE(named.text(), QStringLiteral("SELECT CASE WHEN TypeNo = 1 THEN 0 END AS "
                                              "TypePlace, ItemName  From MENUITEM  WHERE TypeNo "
                                              "IN (1)  AND ItemName IN ('O''Neil湯','排骨飯')    "
                                              "ORDER BY 1, ItemNo"));
        QCOMPARE(named.values(), (QVariantList{"O'Neil湯", "排骨飯"}));
        QCOMPARE(
            MenuList::typesQuery().text(),
            QStringLiteral("SELECT TypeNo, TypeName, Remark  From MENUTYPE    ORDER BY TypeNo"));
        // A site whose type numbers are texts with leading zeros still finds its items.
        Fixture f(backend);
        // Swaps the integer TypeNo column for a text column, so type '05' must still match the
        // items stored under 5.
        f.db.exec({"DROP TABLE menutype",
                   "CREATE TABLE menutype (TypeNo varchar(10), TypeName varchar(40), "
                   "Remark varchar(100))",
                   "INSERT INTO menutype VALUES ('05', '麵類', NULL)",
                   "INSERT INTO menuitem VALUES (51, '牛肉麵', 'C51', 'K3', NULL, NULL, 5)"});
        QVERIFY(f.list.fill());
        QCOMPARE(f.rows(), (QStringList{"X:05|麵類||", "I:05|51|牛肉麵|K3"}));
    }

    // In the numbers case, type 4 has no type row, so 沒有類別 never appears, and the later 排骨飯 under
    // type 3 is dropped as a repeat. In the texts case, '5' and '05' both read as 5, so 五一 and 五二
    // appear twice, and 'x' reads as 0 and takes 零四.
    void commandLineReadsEachNameAtItsFirstPlace_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("typeColumn");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("firstNames");
        for (const QString &b : test::configuredBackends()) {
            QTest::newRow(qPrintable(b + " numbers"))
                << b << "integer"
                << QStringList{"INSERT INTO menutype VALUES (1, '飯類', 'r1')",
                               "INSERT INTO menutype VALUES (2, '空類', NULL)",
                               "INSERT INTO menutype VALUES (3, '湯類', '')",
                               "INSERT INTO menuitem VALUES (12, '雞腿飯', 'C12', 'K1', '', '', 1)",
                               "INSERT INTO menuitem VALUES (11, '排骨飯', 'C11', 'K1', '', '', 1)",
                               "INSERT INTO menuitem VALUES (9, '排骨飯', 'C09', 'K2', '', '', 3)",
                               "INSERT INTO menuitem VALUES (31, 'O''Neil湯', 'C31', 'K2', '', '', "
                               "3)",
                               "INSERT INTO menuitem VALUES (41, '沒有類別', 'C41', 'K2', '', '', "
                               "4)"}
                << QStringList{"排骨飯", "雞腿飯", "O'Neil湯"};
            // Texts with leading zeros, two types of one number (their items are listed under
            // both) and a type that reads as 0.
            QTest::newRow(qPrintable(b + " texts"))
                << b << "varchar(10)"
                << QStringList{"INSERT INTO menutype VALUES ('07', '甲', NULL)",
                               "INSERT INTO menutype VALUES ('5', '乙', NULL)",
                               "INSERT INTO menutype VALUES ('05', '丙', NULL)",
                               "INSERT INTO menutype VALUES ('x', '丁', NULL)",
                               "INSERT INTO menuitem VALUES (2, '五二', 'C', 'K', '', '', 5)",
                               "INSERT INTO menuitem VALUES (1, '五一', 'C', 'K', '', '', 5)",
                               "INSERT INTO menuitem VALUES (3, '七三', 'C', 'K', '', '', 7)",
                               "INSERT INTO menuitem VALUES (1, '五一', 'C', 'K', '', '', 7)",
                               "INSERT INTO menuitem VALUES (4, '零四', 'C', 'K', '', '', 0)"}
                << QStringList{"五一", "五二", "七三", "零四"};
        }
    }
    // Builds its own database instead of a Fixture, because the menutype column type differs from
    // row to row.
    void commandLineReadsEachNameAtItsFirstPlace() {
        QFETCH(QString, backend);
        QFETCH(QString, typeColumn);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, firstNames);
        test::TempSite site;
        test::RecordingUi recorder;
        test::TestDatabase db(backend, site.root());
        db.createHeadOffice();
        db.exec({"DROP TABLE menutype", "CREATE TABLE menutype (TypeNo " + typeColumn +
                                            ", TypeName varchar(40), Remark varchar(100))"});
        db.exec(rows);
        Session session(recorder);
        if (!ConnectADO(db.connectionString(), session.connection))
            qFatal("cannot connect");
        platform::Grid grid;
        MenuList list(grid, session);
        // The list's own reading, each name kept at its first place.
        QStringList expected;
        for (const QString &name : list.readItemNames())
            if (!expected.contains(name))
                expected << name;
        QCOMPARE(expected, firstNames);
        // Asked for in another order, with a name the menu lacks; once as they are, once with
        // a name that a bound value would change.
        QStringList names = firstNames;
        std::reverse(names.begin(), names.end());
        names << "漢堡";
        // The answer follows the menu's order, not the order asked for, and 漢堡 is dropped. In the
        // numbers case, asking O'Neil湯, 雞腿飯, 排骨飯, 漢堡 gives 排骨飯, 雞腿飯, O'Neil湯.
        QCOMPARE(list.readFirstItemNames(names), firstNames);
        // The last name of firstNames is asked for with a leading space, which matches nothing, so
        // only the names before it come back. In the numbers case that is 排骨飯, 雞腿飯.
        QCOMPARE(list.readFirstItemNames(names.mid(1) + QStringList{" " + names.first()}),
                 firstNames.mid(0, firstNames.size() - 1));
        QVERIFY(recorder.boxes.isEmpty());
    }

    // Row 6 is still hidden under folded type 3, but selecting it through the grid reaches it
    // anyway. answerWord stays empty until an item is toggled and stays "Y" even after every mark
    // is undone.
    void clicksFoldTypesAndToggleItems() {
        Fixture f("sqlite");
        QVERIFY(f.list.fill());
        f.clickRow(1);
        QVERIFY(!f.grid.isCollapsed(1));
        QVERIFY(!f.grid.isRowHidden(2));
        QCOMPARE(f.list.answerWord(), QString());
        f.clickRow(3);
        f.clickRow(6);
        QCOMPARE(f.list.answerWord(), QStringLiteral("Y"));
        QCOMPARE(f.grid.cellBackColor(6, 3), MenuList::chosenColor());
        QCOMPARE(f.list.chosenItemNames(), (QStringList{"雞腿飯", "O'Neil湯"}));
        f.clickRow(3);
        f.clickRow(6);
        QVERIFY(f.list.chosenItemNames().isEmpty());
        QCOMPARE(f.list.answerWord(), QStringLiteral("Y"));
        f.clickRow(1);
        QVERIFY(f.grid.isRowHidden(2));
    }

    // Space on a type marks all its items (folded or not), again unmarks them; an empty type
    // changes nothing and answers nothing.
    void spaceOnTypeMarksItsItems() {
        Fixture f("sqlite");
        QVERIFY(f.list.fill());
        // Stands in for the Space key: make the row current, then toggle it.
        const auto space = [&](int row) {
            f.grid.select(row, 0);
            f.list.toggleCurrent();
        };
        space(4); // 空類
        QCOMPARE(f.list.answerWord(), QString());
        space(1);
        QCOMPARE(f.list.chosenItemNames(), (QStringList{"排骨飯", "雞腿飯"}));
        QCOMPARE(f.list.answerWord(), QStringLiteral("Y"));
        QVERIFY(f.grid.isCollapsed(1));
        // Row 3 is hidden under the folded type, yet toggling it unmarks 雞腿飯 alone. The next Space
        // on type 1, with one of two items marked, marks both, and a further Space unmarks both.
        space(3);
        QCOMPARE(f.list.chosenItemNames(), QStringList{"排骨飯"});
        space(1);
        QCOMPARE(f.list.chosenItemNames(), (QStringList{"排骨飯", "雞腿飯"}));
        space(1);
        QVERIFY(f.list.chosenItemNames().isEmpty());
    }

    // With the item table gone, the type rows still load, fill reports failure, and exactly one
    // box names (ItemDisp).
    void missingItemTableIsReported() {
        Fixture f("sqlite");
        f.db.exec("DROP TABLE menuitem");
        QVERIFY(!f.list.fill());
        QCOMPARE(f.recorder.boxes.size(), 1);
        QVERIFY(f.recorder.boxes[0].text.contains("(ItemDisp)"));
        QCOMPARE(f.rows(), QStringList{"X:1|飯類|r1|"});
    }
};

// No widgets are shown: the list drives a bare Grid.
QTEST_GUILESS_MAIN(TestMenuList)
#include "tst_menulist.moc"
