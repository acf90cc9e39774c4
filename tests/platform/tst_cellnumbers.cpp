#include "platform/CellNumbers.h"

#include <QRandomGenerator>
#include <QTest>

using namespace krv;

namespace {
// What a figure's text becomes through the double: the rule the shortcut must keep to.
QByteArray throughDouble(const QByteArray &decimal) {
    return numberText(decimal.toDouble()).toUtf8();
}
} // namespace

class TestCellNumbers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The shortcut writes what the double would be written as, or declines.
    void decimalTextAsThroughDouble_data() {
        QTest::addColumn<QByteArray>("decimal");
        QTest::addColumn<bool>("shortcut");
        QTest::addColumn<QByteArray>("expected");
        const auto row = [](const char *decimal, bool shortcut, const char *expected) {
            QTest::newRow(decimal) << QByteArray(decimal) << shortcut << QByteArray(expected);
        };
        row("0", true, "0");
        row("-0", true, "0");
        row("0.00", true, "0");
        row("-0.00", true, "0");
        row("12.50", true, "12.5");
        row("-12.50", true, "-12.5");
        row("300", true, "300");
        row("300.000", true, "300");
        row("-7", true, "-7");
        row("0.01", true, "0.01");
        row("-0.5", true, "-0.5");
        row("99999.0000000001", true, "99999.0000000001");
        row("0.1234567891", true, "0.1234567891");
        row("999999999999999", true, "999999999999999");
        row("1.", true, "1");
        // Declined: the double would not give the digits back, or the text is not plain.
        row("100000.5", false, "100000.5");
        row("123456789.12", false, "123456789.1200000048"); // the double shows
        row("0.12345678901", false, "0.123456789");
        row("9999999999999999", false, "10000000000000000");
        row("1e+3", false, "1000");
        row("-1e-20", false, "0");
        row("1.5e-05", false, "0.000015");
        row("NaN", false, "0");
        row("Infinity", false, "0");
        row("007", false, "7");
        row(".5", false, "0.5");
        row("", false, "0");
        row("-", false, "0");
        row("+5", false, "5");
        row("12abc", false, "0");
    }
    void decimalTextAsThroughDouble() {
        QFETCH(QByteArray, decimal);
        QFETCH(bool, shortcut);
        QFETCH(QByteArray, expected);
        QByteArray out("|");
        QCOMPARE(appendDecimalNumberText(out, decimal), shortcut);
        if (shortcut)
            QCOMPARE(out, "|" + expected);
        else
            QCOMPARE(out, QByteArray("|")); // nothing appended: the caller goes the long way
        QCOMPARE(throughDouble(decimal), expected);
    }

    // Over many decimals near the shortcut's limits (five whole digits, ten decimals, fifteen
    // digits in all) the shortcut and the double agree wherever the shortcut answers.
    void agreesWithTheDoubleAtItsLimits() {
        QRandomGenerator random(20261213);
        int answered = 0;
        for (int n = 0; n < 200000; ++n) {
            const int wholeDigits = random.bounded(1, 17);
            const int fractionDigits = random.bounded(0, 12);
            QByteArray decimal = random.bounded(2) ? "-" : "";
            decimal += QByteArray::number(random.bounded(1, 10));
            for (int d = 1; d < wholeDigits; ++d)
                decimal += char('0' + random.bounded(10));
            if (fractionDigits > 0) {
                decimal += '.';
                for (int d = 0; d < fractionDigits; ++d)
                    decimal += char('0' + (random.bounded(4) == 0 ? 9 : random.bounded(10)));
            }
            QByteArray out;
            if (!appendDecimalNumberText(out, decimal))
                continue;
            ++answered;
            if (out != throughDouble(decimal))
                QFAIL(qPrintable(QStringLiteral("%1: %2, through the double %3")
                                     .arg(decimal, out, throughDouble(decimal))));
        }
        QVERIFY(answered > 50000);
    }
};

QTEST_GUILESS_MAIN(TestCellNumbers)
#include "tst_cellnumbers.moc"
