/*
 * Tests a zone-grouped store list against a test database for each configured backend. A Fixture
 * builds the store and StoreRight tables, signs the session in as application QX and group YGKIT,
 * and connects a StoreList to a Grid, probing for StoreRight before setting the list's mode. Each
 * test fills the list, then drives it through clicks, space presses, select-all, earlier choices
 * and move notifications. It checks the grid rows, the chosen stores, cell colours and the answer
 * word. The static query builders are checked for the SQL text they show and the values they bind.
 */
#include "basADODB/Connection.h"
#include "common/TestSupport.h"
#include "fmStoreDisp/StoreList.h"
#include "platform/Grid.h"

#include <QSet>
#include <QTest>

#include <memory>

using namespace krv;

namespace {

// Zones A, B and C, the hidden zone XXX, and StoreRight rows around the user's application
// QX and group YGKIT.
const QStringList kStores = {
    "INSERT INTO store VALUES ('A01', 'A', 2, '1')",
    "INSERT INTO store VALUES ('A02', 'A', 1, '1')",
    "INSERT INTO store VALUES ('A03', 'A', 2, '1')",
    "INSERT INTO store VALUES ('B01', 'B', 1, '1')",
    "INSERT INTO store VALUES ('O''K', 'B', 2, '1')",
    "INSERT INTO store VALUES ('X01', 'XXX', 1, '1')",
    "INSERT INTO store VALUES ('C01', 'C', 1, '1')",
    "INSERT INTO store VALUES ('C02', 'C', 2, '1')",
    "INSERT INTO store VALUES ('C03', 'C', 3, '1')",
    "INSERT INTO store VALUES ('C04', 'C', 4, '1')",
    "INSERT INTO store VALUES ('C05', 'C', 5, '1')",
    "INSERT INTO store VALUES ('C06', 'C', 6, '1')",
};
// Only C01 carries flag 'Y' for both QX and YGKIT, so only C01 is hidden. C02 ('N'), C03 (empty)
// and C06 (NULL) stay listed. C04 (another application) and C05 (another group) also stay. O'K
// stays listed with its lowercase 'y', as kListedWithRights shows.
const QStringList kRights = {
    "INSERT INTO StoreRight VALUES ('C01', 'QX', 'YGKIT', 'Y')",
    "INSERT INTO StoreRight VALUES ('C02', 'QX', 'YGKIT', 'N')",
    "INSERT INTO StoreRight VALUES ('C03', 'QX', 'YGKIT', '')",
    "INSERT INTO StoreRight VALUES ('C04', 'KR', 'YGKIT', 'Y')",
    "INSERT INTO StoreRight VALUES ('C05', 'QX', 'OTHER', 'Y')",
    "INSERT INTO StoreRight VALUES ('C06', 'QX', 'YGKIT', NULL)",
    "INSERT INTO StoreRight VALUES ('O''K', 'QX', 'YGKIT', 'y')",
};

// Members are built in declaration order, so site exists before db uses its root, and grid and
// session exist before list takes them. The constructor's steps run in a set order: tables are
// filled or dropped before probeStoreRight, so hasStoreRight sees the final schema.
struct Fixture {
    // With withStoreRight false, the StoreRight table is dropped outright rather than left empty.
    explicit Fixture(const QString &backend, bool withStoreRight = true)
        : db(backend, site.root()) {
        db.createHeadOffice();
        db.exec(kStores);
        if (withStoreRight)
            db.exec(kRights);
        else
            db.exec("DROP TABLE StoreRight");
        session.apID = QStringLiteral("QX");
        session.grpID = QStringLiteral("YGKIT");
        // The application and group IDs are set before connecting. A failed connection aborts the
        // whole test run through qFatal.
        if (!ConnectADO(db.connectionString(), session.connection))
            qFatal("cannot connect");
        list.setupGrid();
        list.probeStoreRight();
        list.setMode(StoreList::kMode);
    }

    // Every data row as "mark:zone|store".
    QStringList rows() const {
        QStringList out;
        for (int r = grid.fixedRows(); r < grid.rows(); ++r)
            out << grid.rowData(r) + ':' + grid.textMatrix(r, 0) + '|' + grid.textMatrix(r, 1);
        return out;
    }
    // Searches column 1 for the store ID. A store that is not listed gives -1, which the tests use
    // to check hidden stores.
    int rowOf(const QString &storeId) const { return grid.findRow(storeId, -1, 1); }
    // Store rows also hold the zone in column 0, so the isGroupRow check is what picks the zone's
    // own row.
    int zoneRow(const QString &zone) const {
        for (int r = grid.fixedRows(); r < grid.rows(); ++r)
            if (list.isGroupRow(r) && grid.textMatrix(r, 0) == zone)
                return r;
        return -1;
    }
    // Selects column 0 before clicking, as a user's click on the row would.
    void clickRow(int row) {
        grid.select(row, 0);
        list.click();
    }

    test::TempSite site;
    test::RecordingUi recorder;
    test::TestDatabase db;
    Session session{recorder};
    platform::Grid grid;
    StoreList list{grid, session};
};

// XXX and C01 are absent. Within each zone the order is listno, then storeid. For example, A02
// (listno 1) comes before A01 and A03 (listno 2), and B01 (1) comes before O'K (2).
const QStringList kListedWithRights = {"X:A|",    "I:A|A02", "I:A|A01", "I:A|A03", "X:B|",
                                       "I:B|B01", "I:B|O'K", "X:C|",    "I:C|C02", "I:C|C03",
                                       "I:C|C04", "I:C|C05", "I:C|C06"};

} // namespace

class TestStoreList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutStoreRightEveryStoreButZoneXXX_data() { KRV_ADD_BACKEND_ROWS(); }
    // Without StoreRight nothing is hidden by flags. C01 returns, while zone XXX is still left
    // out.
    void withoutStoreRightEveryStoreButZoneXXX() {
        QFETCH(QString, backend);
        Fixture f(backend, false);
        QVERIFY(!f.list.hasStoreRight());
        QVERIFY(f.list.fill());
        QStringList expected = kListedWithRights;
        // C01 has listno 1, so it goes just before C02 (listno 2) in zone C.
        expected.insert(expected.indexOf("I:C|C02"), "I:C|C01");
        QCOMPARE(f.rows(), expected);
        QVERIFY(f.recorder.boxes.isEmpty());
        // The list read without building the grid must equal the stores the grid shows.
        QCOMPARE(f.list.readStoreIDs(), f.list.listedStoreIDs());
    }

    void storeRightHidesOnlyFlagYOfUserAndApplication_data() { KRV_ADD_BACKEND_ROWS(); }
    void storeRightHidesOnlyFlagYOfUserAndApplication() {
        QFETCH(QString, backend);
        Fixture f(backend);
        QVERIFY(f.list.hasStoreRight());
        QVERIFY(f.list.fill());
        QCOMPARE(f.rows(), kListedWithRights);
        // The heading row holds the zone and store column titles.
        QCOMPARE(f.grid.textMatrix(0, 0), QStringLiteral("區域別"));
        QCOMPARE(f.grid.textMatrix(0, 1), QStringLiteral("店代號"));
        // Zones are open nodes, stores unchosen rows with the grid's own background.
        for (int r = 1; r < f.grid.rows(); ++r) {
            // Every row from 1 on is checked, so zone rows must be subtotal rows and store rows
            // must not be.
            QCOMPARE(f.grid.isSubtotal(r), f.list.isGroupRow(r));
            QVERIFY(!f.grid.isCollapsed(r));
            QVERIFY(!f.grid.isRowHidden(r));
            QVERIFY(!f.list.isChosen(r));
            QVERIFY(!f.grid.cellBackColor(r, 1).isValid());
        }
        // Filling alone sets no answer word.
        QCOMPARE(f.list.answerWord(), QString());
        // The command line's check reads the same stores without building the list.
        QCOMPARE(f.list.readStoreIDs(), f.list.listedStoreIDs());
    }

    void duplicateRightRowsHideWhenAnyFlagsY_data() { KRV_ADD_BACKEND_ROWS(); }
    // The visible-stores statement takes max(CFlag) per store. 'Y' sorts after 'N', so the added
    // row makes C02's flag 'Y' and hides it.
    void duplicateRightRowsHideWhenAnyFlagsY() {
        QFETCH(QString, backend);
        Fixture f(backend);
        // Two rows for one store and group: the list reads the flags together, so a "Y" among
        // them hides the store whichever row the database would give first.
        f.db.exec("INSERT INTO StoreRight VALUES ('C02', 'QX', 'YGKIT', 'Y')");
        QVERIFY(f.list.fill());
        QCOMPARE(f.rowOf("C02"), -1);
        QVERIFY(f.rowOf("C03") > 0);
        QVERIFY(!f.list.readStoreIDs().contains("C02"));
    }

    // Each backend gets three rows: rights, no rights, and rights plus the odd zones and the
    // doubled A03 rows.
    void commandLineCheckReadsTheListedStores_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("withStoreRight");
        QTest::addColumn<QStringList>("extra");
        // Zones that only bound values make equal, a quote, no zone at all, and a store
        // hidden by one of two right rows.
        const QStringList oddZones = {
            "INSERT INTO store VALUES ('S01', 'A ', 1, '1')",
            "INSERT INTO store VALUES ('S02', ' B', 1, '1')",
            "INSERT INTO store VALUES ('Q01', 'O''Z', 1, '1')",
            "INSERT INTO store VALUES ('N01', NULL, 1, '1')",
            "INSERT INTO store VALUES ('E01', '', 1, '1')",
            "INSERT INTO StoreRight VALUES ('A03', 'QX', 'YGKIT', 'N')",
            "INSERT INTO StoreRight VALUES ('A03', 'QX', 'YGKIT', 'Y')",
        };
        for (const QString &b : test::configuredBackends()) {
            QTest::newRow(qPrintable(b + " rights")) << b << true << QStringList{};
            QTest::newRow(qPrintable(b + " no rights")) << b << false << QStringList{};
            QTest::newRow(qPrintable(b + " odd zones")) << b << true << oddZones;
        }
    }
    // In the odd-zone row, A03 gets both 'N' and 'Y' rows, so max(CFlag) is 'Y' and A03 drops out
    // of the listed stores.
    void commandLineCheckReadsTheListedStores() {
        QFETCH(QString, backend);
        QFETCH(bool, withStoreRight);
        QFETCH(QStringList, extra);
        Fixture f(backend, withStoreRight);
        f.db.exec(extra);
        // Probes again after the extra rows so the list reads the schema as it now stands.
        f.list.probeStoreRight();
        const QStringList listed = f.list.readStoreIDs();
        QVERIFY(listed.contains("B01"));
        QVERIFY(!listed.contains("X01"));
        QCOMPARE(listed.contains("C01"), !withStoreRight);
        // Every store of the table and one it lacks; once as they are, once with an ID that
        // a bound value would change.
        QStringList all{"ZZZ", "O'K"};
        // section('\'', 1, 1) takes the text between the first two quotes. "('A01', ..." gives
        // A01, but "('O''K', ..." gives only "O". That is why O'K is added by hand above.
        for (const QString &row : kStores + extra)
            if (row.startsWith("INSERT INTO store "))
                all << row.section('\'', 1, 1);
        // Expected IDs come from exact membership in listed. So padded IDs such as " B01" and "A01
        // " must not be returned even if a comparison would match them.
        for (const QStringList &ids : {all, all + QStringList{" B01", "A01 "}}) {
            QSet<QString> expected;
            for (const QString &id : ids)
                if (listed.contains(id))
                    expected << id;
            const QStringList shown = f.list.readShownStoreIDs(ids);
            // Compared as sets, so the order of the returned IDs does not matter.
            QCOMPARE(QSet<QString>(shown.begin(), shown.end()), expected);
        }
        QVERIFY(f.recorder.boxes.isEmpty());
    }

    // Refilling after a click must rebuild the same rows and drop the choice.
    void refillForgetsChoices() {
        Fixture f("sqlite");
        QVERIFY(f.list.fill());
        f.clickRow(f.rowOf("B01"));
        QVERIFY(f.list.fill());
        QCOMPARE(f.rows(), kListedWithRights);
        QVERIFY(f.list.chosenStoreIDs().isEmpty());
    }

    // A missing store table makes fill fail. It shows exactly one message box naming StoreDisp and
    // leaves only the heading row, with redraw on.
    void missingStoreTableIsReported() {
        Fixture f("sqlite");
        f.db.exec("DROP TABLE store");
        QVERIFY(!f.list.fill());
        QCOMPARE(f.recorder.boxes.size(), 1);
        QVERIFY(f.recorder.boxes[0].text.contains("(StoreDisp)"));
        QCOMPARE(f.grid.rows(), 1);
        QVERIFY(f.grid.redraw());
    }

    // text() shows each value quoted, with inner quotes doubled, so O'K appears as 'O''K'.
    // values() lists the bound values in statement order: apid, GrpID, then zone. statement()
    // carries none of the raw values.
    void statementsShowQuotedValuesAndBindThem() {
        const SqlText right = StoreList::visibleStoresQuery("O'K", "QX", "G'1");
        QCOMPARE(right.text(),
                 QStringLiteral("SELECT StoreID, (select max(CFlag) from StoreRight  where "
                                "StoreRight.storeid = store.StoreID   and StoreRight.apid = 'QX'   "
                                "and StoreRight.GrpID = 'G''1') as CFlag  From store  WHERE "
                                "ZoneNo = 'O''K'    ORDER BY ZoneNo, listno , storeid "));
        QCOMPARE(right.values(), (QVariantList{"QX", "G'1", "O'K"}));
        QVERIFY(!right.statement().contains("O'K"));
        QVERIFY(!right.statement().contains("G'1"));
        QCOMPARE(StoreList::zonesQuery().text(),
                 QStringLiteral("SELECT distinct ZoneNo  From Store   where zoneno <> 'XXX'    "
                                "ORDER BY ZoneNo"));
        const SqlText stores = StoreList::storesQuery("B");
        QCOMPARE(stores.text(), QStringLiteral("SELECT StoreID  From store  WHERE ZoneNo = 'B'    "
                                               "ORDER BY ZoneNo, listno , storeid "));
        QCOMPARE(stores.values(), QVariantList{"B"});
        // Without rights, no CFlag subquery is added, and each zone becomes a bound value in the
        // IN list.
        const SqlText zones = StoreList::zonesStoresQuery({"A", "O'K"}, false, "QX", "G1");
        QCOMPARE(zones.text(), QStringLiteral("SELECT StoreID From store  WHERE ZoneNo IN "
                                              "('A','O''K')"));
        QCOMPARE(zones.values(), (QVariantList{"A", "O'K"}));
        // With rights and a store list, the CFlag subquery and a second IN on StoreID are both
        // added.
        QCOMPARE(StoreList::zonesStoresQuery({"A"}, true, "QX", "G1", {"A01", "B'2"}).text(),
                 QStringLiteral("SELECT StoreID, (select max(CFlag) from StoreRight  where "
                                "StoreRight.storeid = store.StoreID   and StoreRight.apid = 'QX'   "
                                "and StoreRight.GrpID = 'G1') as CFlag  From store  WHERE ZoneNo "
                                "IN ('A')  AND StoreID IN ('A01','B''2')"));
        // The condition 1 <> 1 is never true, so the probe counts no rows.
        QCOMPARE(StoreList::storeRightProbe().text(),
                 QStringLiteral("Select count(*) from StoreRight  Where 1 <> 1 "));
        // Passing true adds StoreName to the selected columns.
        QCOMPARE(StoreList::storesQuery("B", true).text(),
                 QStringLiteral("SELECT StoreID, StoreName  From store  WHERE ZoneNo = 'B'    "
                                "ORDER BY ZoneNo, listno , storeid "));
    }

    void quoteInStoreIdReachesTheCaller_data() { KRV_ADD_BACKEND_ROWS(); }
    // setRows(fixedRows) drops the OLD row, so the target starts with its heading only. The two
    // chosen stores then make three rows.
    void quoteInStoreIdReachesTheCaller() {
        QFETCH(QString, backend);
        Fixture f(backend);
        QVERIFY(f.list.fill());
        f.clickRow(f.rowOf("O'K"));
        f.clickRow(f.rowOf("A01"));
        platform::Grid target;
        target.setFormatString("店代號");
        target.addItem(u"OLD");
        target.setRows(target.fixedRows());
        f.list.appendChosenTo(target);
        // List order, not click order.
        QCOMPARE(target.rows(), 3);
        QCOMPARE(target.textMatrix(1, 0), QStringLiteral("A01"));
        QCOMPARE(target.textMatrix(2, 0), QStringLiteral("O'K"));
    }

    // The first click chooses B01 and sets the answer to "Y". The second click unchooses it.
    // Clicks on zone rows fold and unfold them without choosing anything.
    void clickTogglesStoreAndFoldsZone() {
        Fixture f("sqlite");
        QVERIFY(f.list.fill());
        const int b01 = f.rowOf("B01");
        f.clickRow(b01);
        QVERIFY(f.list.isChosen(b01));
        QCOMPARE(f.grid.cellBackColor(b01, 0), StoreList::chosenColor());
        QCOMPARE(f.grid.cellBackColor(b01, 1), QColor(0x80, 0xFF, 0xFF));
        QCOMPARE(f.list.answerWord(), QStringLiteral("Y"));
        f.clickRow(b01);
        // Twice: nothing chosen, the answer stays "Y", the caller's grid gets nothing.
        QVERIFY(!f.list.isChosen(b01));
        QVERIFY(!f.grid.cellBackColor(b01, 1).isValid());
        QCOMPARE(f.list.answerWord(), QStringLiteral("Y"));
        platform::Grid target;
        target.setFormatString("店代號");
        f.list.appendChosenTo(target);
        QCOMPARE(target.rows(), 1);

        const int zoneB = f.zoneRow("B");
        // The answer is cleared so the test can show that a zone click leaves it unset.
        f.list.setAnswerWord(QString());
        f.clickRow(zoneB);
        QVERIFY(f.grid.isCollapsed(zoneB));
        QVERIFY(f.grid.isRowHidden(b01));
        QVERIFY(!f.list.isChosen(zoneB));
        QVERIFY(!f.grid.cellBackColor(zoneB, 0).isValid());
        QCOMPARE(f.list.answerWord(), QString());
        f.clickRow(zoneB);
        QVERIFY(!f.grid.isCollapsed(zoneB));

        // The heading row and another mode choose nothing.
        f.clickRow(0);
        QCOMPARE(f.list.answerWord(), QString());
        f.list.setMode("SelectItem");
        f.clickRow(b01);
        QVERIFY(!f.list.isChosen(b01));
        QCOMPARE(f.list.answerWord(), QString());
    }

    // Twelve stores are inserted. X01 (zone XXX) and C01 (flag 'Y') are not listed, which leaves
    // 10 to choose. Clearing all answers "N".
    void selectAllMarksStoresOnly() {
        Fixture f("sqlite");
        QVERIFY(f.list.fill());
        f.list.selectAll(true);
        QCOMPARE(f.list.answerWord(), QStringLiteral("Y"));
        for (int r = 1; r < f.grid.rows(); ++r) {
            QCOMPARE(f.list.isChosen(r), !f.list.isGroupRow(r));
            QCOMPARE(f.grid.cellBackColor(r, 0).isValid(), !f.list.isGroupRow(r));
        }
        QCOMPARE(f.list.chosenStoreIDs().size(), 10);
        f.list.selectAll(false);
        QCOMPARE(f.list.answerWord(), QStringLiteral("N"));
        QVERIFY(f.list.chosenStoreIDs().isEmpty());
        QVERIFY(!f.grid.cellBackColor(f.rowOf("A01"), 0).isValid());
        // A store clicked afterwards makes the answer "Y" again.
        f.clickRow(f.rowOf("C02"));
        QCOMPARE(f.list.answerWord(), QStringLiteral("Y"));
        QCOMPARE(f.list.chosenStoreIDs(), QStringList{"C02"});
    }

    // On an empty list, clearing all answers "Y", unlike the "N" a list with stores gives.
    void selectAllOnEmptyListAnswersY() {
        Fixture f("sqlite");
        f.db.exec("DELETE FROM store");
        QVERIFY(f.list.fill());
        QCOMPARE(f.grid.rows(), 1);
        f.list.selectAll(false);
        QCOMPARE(f.list.answerWord(), QStringLiteral("Y"));
    }

    // Space: a store toggles; a zone marks all its stores unless all are marked, then unmarks
    // them. Either answers "Y"; the heading and another mode change nothing.
    void spaceMarksStoreOrWholeZone() {
        // Counts: marking zone A gives its 3 stores in list order, and zone C adds 5 for 8.
        // Marking A again, when all of A is marked, leaves C's 5. The folded zone B then adds 2
        // for 7, and the heading and SelectItem presses keep 7.
        Fixture f("sqlite");
        QVERIFY(f.list.fill());
        const auto space = [&](int row) {
            f.grid.select(row, 0);
            f.list.toggleCurrent();
        };
        const int zoneA = f.zoneRow("A");
        space(f.rowOf("A01"));
        QCOMPARE(f.list.chosenStoreIDs(), QStringList{"A01"});
        QCOMPARE(f.list.answerWord(), QStringLiteral("Y"));
        QVERIFY(!f.list.isMarked(zoneA));
        f.list.setAnswerWord(QString());
        space(zoneA);
        QCOMPARE(f.list.chosenStoreIDs(), (QStringList{"A02", "A01", "A03"}));
        QVERIFY(f.list.isMarked(zoneA));
        QVERIFY(!f.list.isChosen(zoneA)); // the zone row itself is never a choice
        QVERIFY(!f.grid.cellBackColor(zoneA, 0).isValid());
        QCOMPARE(f.list.answerWord(), QStringLiteral("Y"));
        space(f.zoneRow("C"));
        QCOMPARE(f.list.chosenStoreIDs().size(), 8);
        space(zoneA);
        QCOMPARE(f.list.chosenStoreIDs(), (QStringList{"C02", "C03", "C04", "C05", "C06"}));
        // Folded, a zone is marked all the same.
        f.grid.setCollapsed(f.zoneRow("B"), true);
        space(f.zoneRow("B"));
        QVERIFY(f.list.isChosen(f.rowOf("O'K")));

        f.list.setAnswerWord(QString());
        space(0);
        f.list.setMode("SelectItem");
        space(f.rowOf("A01"));
        space(zoneA);
        QCOMPARE(f.list.chosenStoreIDs().size(), 7);
        QCOMPARE(f.list.answerWord(), QString());
    }

    // The choice made before comes back marked, its zones open; a store no longer listed is
    // passed over, and nothing counts as clicked.
    void earlierChoiceComesBackMarked() {
        // outline(0) folds the zones first. Marking then unfolds only B and C, which hold chosen
        // stores. C01 (hidden by rights) and GONE (not in the table) are skipped.
        Fixture f("sqlite");
        QVERIFY(f.list.fill());
        f.grid.outline(0);
        f.list.markStores({"B01", "C02", "C01", "GONE"});
        QCOMPARE(f.list.chosenStoreIDs(), (QStringList{"B01", "C02"}));
        QCOMPARE(f.list.answerWord(), QString());
        QVERIFY(!f.grid.isCollapsed(f.zoneRow("B")));
        QVERIFY(!f.grid.isCollapsed(f.zoneRow("C")));
        QVERIFY(f.grid.isCollapsed(f.zoneRow("A")));
        QCOMPARE(f.grid.cellBackColor(f.rowOf("C02"), 1), StoreList::chosenColor());
    }

    // Where the store table has the stores' names, the list shows each beside its ID; the
    // rights and the order stay those of the IDs alone.
    void storeNamesBesideTheirIDs_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<bool>("withStoreRight");
        for (const QString &b : test::configuredBackends()) {
            QTest::newRow(qPrintable(b + " rights")) << b << true;
            QTest::newRow(qPrintable(b + " no rights")) << b << false;
        }
    }
    // Before the column exists, the probe finds no names and the grid keeps two columns. After
    // ALTER, probing again adds a third column. Zone rows read "=", and A03's NULL name shows
    // empty. A click on the name column still chooses the store.
    void storeNamesBesideTheirIDs() {
        QFETCH(QString, backend);
        QFETCH(bool, withStoreRight);
        Fixture f(backend, withStoreRight);
        f.list.probeStoreName();
        QVERIFY(!f.list.hasStoreName());
        QVERIFY(f.list.fill());
        QCOMPARE(f.grid.cols(), 2);
        f.db.exec({"ALTER TABLE store ADD COLUMN StoreName varchar(40)",
                   "UPDATE store SET StoreName = '台北' || StoreID || '店'",
                   "UPDATE store SET StoreName = NULL WHERE StoreID = 'A03'"});
        f.list.probeStoreName();
        QVERIFY(f.list.hasStoreName());
        QVERIFY(f.list.fill());
        QCOMPARE(f.grid.formatString(), QStringLiteral("區域別|店代號|店名"));
        QStringList names;
        for (int r = 1; r < f.grid.rows(); ++r)
            names << f.grid.textMatrix(r, 1) + '=' + f.grid.textMatrix(r, 2);
        QStringList expected = {"=", "A02=台北A02店", "A01=台北A01店", "A03=",
                                "=", "B01=台北B01店", "O'K=台北O'K店", "="};
        if (!withStoreRight)
            expected << "C01=台北C01店";
        for (const char *id : {"C02", "C03", "C04", "C05", "C06"})
            expected << QString("%1=台北%1店").arg(id);
        QCOMPARE(names, expected);
        QCOMPARE(f.list.readStoreIDs(), f.list.listedStoreIDs());
        f.grid.select(f.rowOf("O'K"), 2);
        f.list.click();
        QCOMPARE(f.list.chosenStoreIDs(), QStringList{"O'K"});
        QVERIFY(f.recorder.boxes.isEmpty());
    }

    // The move notification: when the new row repeats the previous new row, the row below
    // the old row is chosen (never a zone row, never unmarked).
    void moveNotification() {
        // The fourth argument is compared with the third from the call before. When they match,
        // the row after the first argument is chosen: a02 + 1 is A01.
        Fixture f("sqlite");
        QVERIFY(f.list.fill());
        const int a02 = f.rowOf("A02");
        const int a01 = f.rowOf("A01");
        f.list.moveNotification(a02, 0, 3, 0); // remembered third 0: nothing
        QVERIFY(f.list.chosenStoreIDs().isEmpty());
        f.list.moveNotification(a02, 0, 3, 1); // third repeats: row a02 + 1 = A01
        QCOMPARE(f.list.chosenStoreIDs(), QStringList{"A01"});
        QCOMPARE(f.grid.cellBackColor(a01, 1), StoreList::chosenColor());
        f.list.moveNotification(a02, 0, 3, 1); // again: stays chosen
        QCOMPARE(f.list.chosenStoreIDs(), QStringList{"A01"});
        const int zoneB = f.zoneRow("B");
        // zoneB - 1 is zone A's last store, so the row below it is zone B's own row, which is
        // never chosen.
        f.list.moveNotification(zoneB - 1, 0, 3, 0); // the row below is a zone row
        QVERIFY(!f.list.isChosen(zoneB));
        f.list.moveNotification(f.grid.rows() - 1, 0, 3, 0); // below the last row: nothing
        // Filling forgets the remembered numbers.
        QVERIFY(f.list.fill());
        f.list.moveNotification(a02, 0, 3, 0);
        QVERIFY(f.list.chosenStoreIDs().isEmpty());
        QVERIFY(f.recorder.boxes.isEmpty());
    }
};

// Runs the tests without a GUI application. The moc include is needed because the Q_OBJECT class
// lives in this .cpp file.
QTEST_GUILESS_MAIN(TestStoreList)
#include "tst_storelist.moc"
