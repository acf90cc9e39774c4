#include "fmKRV0402/SalesReading.h"

#include <QTest>

using namespace krv;

class TestSalesReading : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // What a grouped statement answers is filed under the value that selected it: the same
    // value, or on a padded or case-blind column the value equal to it without trailing spaces
    // and case. The exact one wins over a looser one.
    void selectingValue_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("answered");
        QTest::addColumn<QString>("selecting"); // "-" for none
        const QStringList stores{"A01", " B02 ", "c03"};
        QTest::newRow("as given") << stores << "A01"
                                  << "A01";
        QTest::newRow("given with spaces, bound trimmed") << stores << "B02"
                                                          << "B02";
        QTest::newRow("padded column") << stores << "A01       "
                                       << "A01";
        QTest::newRow("case-blind column") << stores << "C03"
                                           << "c03";
        QTest::newRow("not selected") << stores << "A02"
                                      << "-";
        QTest::newRow("leading space is no padding") << stores << " A01"
                                                     << "-";
        QTest::newRow("exact before loose") << QStringList{"ab", "AB"} << "AB"
                                            << "AB";
        QTest::newRow("first of loose equals") << QStringList{"ab", "AB"} << "Ab"
                                               << "ab";
    }
    void selectingValue() {
        QFETCH(QStringList, values);
        QFETCH(QString, answered);
        QFETCH(QString, selecting);
        const auto found = SelectedValues(values).selecting(answered);
        QCOMPARE(found.value_or(QStringLiteral("-")), selecting);
    }

    void boundValuesOnceInOrder() {
        QCOMPARE(SelectedValues({"D2", "D1 ", "D2", "D1"}).bound(), (QStringList{"D2", "D1"}));
    }
};

QTEST_MAIN(TestSalesReading)
#include "tst_salesreading.moc"
