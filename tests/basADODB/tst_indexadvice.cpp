#include "basADODB/Connection.h"
#include "basADODB/IndexAdvice.h"
#include "common/TestSupport.h"

#include <QTest>

using namespace krv;

class TestIndexAdvice : public QObject {
    Q_OBJECT

private Q_SLOTS:

    // An index serves when it starts with the advised columns in their order; its name and the
    // letter case of the column names do not matter.
    void servedBy_data() {
        QTest::addColumn<QStringList>("index");
        QTest::addColumn<bool>("served");
        QTest::newRow("the advised columns")
            << QStringList{"KPType", "StoreID", "OPDate", "ItemName", "Qty", "Amt"} << true;
        QTest::newRow("more columns after them")
            << QStringList{"kptype", "storeid", "opdate", "itemname", "qty", "amt", "x"} << true;
        QTest::newRow("item before date")
            << QStringList{"KPType", "StoreID", "ItemName", "OPDate", "Qty", "Amt"} << false;
        QTest::newRow("without the figures")
            << QStringList{"KPType", "StoreID", "OPDate", "ItemName"} << false;
        QTest::newRow("an expression first")
            << QStringList{"", "StoreID", "OPDate", "ItemName", "Qty", "Amt"} << false;
    }
    void servedBy() {
        QFETCH(QStringList, index);
        QFETCH(bool, served);
        const AdvisedIndex advised = advisedIndexes().value(0);
        QCOMPARE(isServedBy(advised, {{"OPDate"}, index}), served);
    }

    // The catalogue as each engine keeps it: the demo schema has the index; the same name over
    // other columns, or an expression in its place, does not count; the statement doctor
    // prints makes it.
    void catalogue_data() { KRV_ADD_BACKEND_ROWS(); }
    void catalogue() {
        QFETCH(QString, backend);
        const test::TempSite site;
        const test::TestDatabase db(backend, site.root());
        db.createHeadOffice();
        Session session;
        test::openMainConnection(session, db.connectionString());
        QCOMPARE(indexAdvice(session.main(), session.dialect().dbType), QStringLiteral("ok"));

        db.exec({"DROP INDEX ix_ordersum_dept_item",
                 "CREATE INDEX ix_ordersum_dept_item ON ordersum (KPType, StoreID, ItemName, "
                 "OPDate, Qty, Amt)",
                 "CREATE INDEX ix_expression ON ordersum (lower(KPType), StoreID, OPDate, "
                 "ItemName, Qty, Amt)"});
        const QString advice = indexAdvice(session.main(), session.dialect().dbType);
        const AdvisedIndex advised = advisedIndexes().value(0);
        QCOMPARE(advice, QStringLiteral("missing ix_ordersum_dept_item (%1): %2")
                             .arg(advised.purpose, createIndexSql(advised)));

        db.exec({"DROP INDEX ix_ordersum_dept_item", createIndexSql(advised)});
        QCOMPARE(indexAdvice(session.main(), session.dialect().dbType), QStringLiteral("ok"));
    }

    void otherDialectsAreNotChecked() {
        const test::TempSite site;
        const test::TestDatabase db(QStringLiteral("sqlite"), site.root());
        db.createHeadOffice();
        Session session;
        test::openMainConnection(session, db.connectionString());
        QCOMPARE(indexAdvice(session.main(), QStringLiteral("MS_SQL")),
                 QStringLiteral("not checked on MS_SQL; the reports read faster with: ") +
                     createIndexSql(advisedIndexes().value(0)));
    }
};

QTEST_MAIN(TestIndexAdvice)
#include "tst_indexadvice.moc"
