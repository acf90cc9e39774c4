/*
 * Checks formatNumber and formatCell against numeric patterns with grouping commas, fixed and
 * optional decimals, minimum digits and percent. A data table drives one comparison per row. A
 * second test calls two patterns in turn, so a result must depend only on the pattern of the same
 * call.
 */
#include "basBase/NumberFormat.h"

#include <QTest>

using namespace krv;

class TestNumberFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void patterns_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("thousands") << 1234567.0 << "#,##0"
                                   << "1,234,567";
        // Halves round away from zero: 1234.5 gives 1,235 and -2.5 gives -3.
        QTest::newRow("rounds decimals away") << 1234.5 << "#,##0"
                                              << "1,235";
        QTest::newRow("rounds down") << 1234.49 << "#,##0"
                                     << "1,234";
        QTest::newRow("negative half") << -2.5 << "#,##0"
                                       << "-3";
        QTest::newRow("zero") << 0.0 << "#,##0"
                              << "0";
        QTest::newRow("small") << 999.0 << "#,##0"
                               << "999";
        QTest::newRow("negative thousands") << -1234.0 << "#,##0"
                                            << "-1,234";
        // -0.4 rounds to zero and prints with no minus sign.
        QTest::newRow("tiny negative is zero") << -0.4 << "#,##0"
                                               << "0";
        QTest::newRow("two decimals") << 1234.5 << "#,##0.00"
                                      << "1,234.50";
        // 2.675 is stored as a double slightly below 2.675, so "2.68" shows the rounding must not
        // work on the raw binary value alone.
        QTest::newRow("two decimals half") << 2.675 << "#,##0.00"
                                           << "2.68";
        QTest::newRow("one decimal share") << 33.33 << "0.0"
                                           << "33.3";
        QTest::newRow("one decimal whole") << 100.0 << "0.0"
                                           << "100.0";
        QTest::newRow("two digits") << 3.0 << "00"
                                    << "03";
        // "00" sets a minimum of two digits; a longer integer part is never cut.
        QTest::newRow("two digits big") << 123.0 << "00"
                                        << "123";
        // The percent sign multiplies the value by 100 before the two decimals are applied.
        QTest::newRow("percent") << 0.3333 << "0.00%"
                                 << "33.33%";
        QTest::newRow("optional decimals") << 1.5 << "#,##0.##"
                                           << "1.5";
        // With only optional decimals and a whole value, the decimal point stays with no digits
        // after it.
        QTest::newRow("optional decimals whole") << 2.0 << "#,##0.##"
                                                 << "2.";
    }
    void patterns() {
        QFETCH(double, value);
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(formatNumber(value, pattern), expected);
    }

    void patternsTakenInTurn() {
        // Figures of two patterns side by side, as a report formats amounts and shares: each
        // figure in its own pattern, whatever the one before it was.
        const QString amounts = QStringLiteral("#,##0");
        const QString shares = QStringLiteral("0.00%");
        // Three rounds repeat the sequence, so settings left over from one call would show up in
        // the next.
        for (int round = 0; round < 3; ++round) {
            QCOMPARE(formatNumber(1234567.0, amounts), QStringLiteral("1,234,567"));
            QCOMPARE(formatNumber(0.3333, shares), QStringLiteral("33.33%"));
            // An empty pattern still rounds to a whole number: 0.5 gives 1.
            QCOMPARE(formatNumber(0.5, QString()), QStringLiteral("1"));
            QCOMPARE(formatNumber(-1234.0, amounts), QStringLiteral("-1,234"));
            QCOMPARE(formatNumber(0.3333, shares), QStringLiteral("33.33%"));
        }
    }

    void cells() {
        // An empty cell stays empty rather than formatting as 0.
        QCOMPARE(formatCell(QString(), "#,##0"), QString());
        QCOMPARE(formatCell(QStringLiteral("1234.6"), "#,##0"), QStringLiteral("1,235"));
        QCOMPARE(formatCell(QStringLiteral("0"), "#,##0"), QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
