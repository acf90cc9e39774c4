/*
 * Drives the date and number helpers through table-driven cases. DBDateDisp turns a date or date
 * text into display text for a format and separator, dateAddSep inserts separators into typed
 * digits, and DBDateSave turns separated text into its storage form. quoteDateIn builds a date
 * literal for each database type. Two tests compare leadingNumber, and toDateValue with IsDate,
 * against regular expressions over thousands of generated texts, so any text on which the code and
 * the pattern disagree fails by name. numberText is checked on values near whole numbers.
 */
#include "basBase/Dates.h"
#include "common/TestSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cstring>

using namespace krv;

class TestDates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Rows pair a format and separator with a date and the expected text; CC years are the year
    // minus 1911, so 2024 gives 113 and 2000 gives 89, with no padding beyond two digits.
    void display_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("expected");
        const QDate may(2024, 5, 1);
        const QDate dec(2000, 12, 12);
        QTest::newRow("YYYY/MM/DD may") << "YYYY/MM/DD"
                                        << "/" << may << "2024/05/01";
        QTest::newRow("YYYY/MM/DD dec") << "YYYY/MM/DD"
                                        << "/" << dec << "2000/12/12";
        QTest::newRow("YY/MM/DD") << "YY/MM/DD"
                                  << "/" << may << "24/05/01";
        QTest::newRow("YY/MM/DD 2000") << "YY/MM/DD"
                                       << "/" << dec << "00/12/12";
        QTest::newRow("CC/MM/DD 3 digits") << "CC/MM/DD"
                                           << "/" << may << "113/05/01";
        QTest::newRow("CC/MM/DD 2 digits") << "CC/MM/DD"
                                           << "/" << dec << "89/12/12";
        // Without separators the parts run together, so a three-digit year gives seven characters
        // and a two-digit year gives six.
        QTest::newRow("CCMMDD") << "CCMMDD"
                                << "/" << may << "1130501";
        QTest::newRow("CCMMDD 2000") << "CCMMDD"
                                     << "/" << dec << "891212";
        QTest::newRow("YYMMDD") << "YYMMDD"
                                << "/" << may << "240501";
        // Per this row, YYYY/MM keeps its slash even when the separator is a dash, while
        // YYYY/MM/DD takes the dash in the next row.
        QTest::newRow("YYYY/MM ignores sep") << "YYYY/MM"
                                             << "-" << may << "2024/05";
        QTest::newRow("sep dash") << "YYYY/MM/DD"
                                  << "-" << may << "2024-05-01";
        // Years at and before 1911 give zero and negative years: 1911 shows 00 and 1900 shows -11.
        QTest::newRow("ROC year 1911") << "CC/MM/DD"
                                       << "/" << QDate(1911, 3, 4) << "00/03/04";
        QTest::newRow("ROC year before 1911") << "CC/MM/DD"
                                              << "/" << QDate(1900, 3, 4) << "-11/03/04";
        // Other formats act as patterns whose YYYY, YY, MM and DD are replaced in place, so
        // DD.MM.YYYY on 2024-05-01 gives 01.05.2024.
        QTest::newRow("pattern") << "DD.MM.YYYY"
                                 << "/" << may << "01.05.2024";
        QTest::newRow("pattern YY") << "MM-DD-YY"
                                    << "/" << dec << "12-12-00";
    }
    void display() {
        QFETCH(QString, format);
        QFETCH(QString, sep);
        QFETCH(QDate, date);
        QFETCH(QString, expected);
        const DateStyle style{format, sep};
        QCOMPARE(DBDateDisp(date, style), expected);
        // A date-time must display the same as the plain date; the time of day is dropped.
        QCOMPARE(DBDateDisp(QDateTime(date, QTime(13, 45, 10)), style), expected);
    }

    void displayOfNoDate() {
        const DateStyle style;
        // Text that is not a valid date, including month 13 or February 30, displays as empty.
        QCOMPARE(DBDateDisp(QStringLiteral("abc"), style), QString());
        QCOMPARE(DBDateDisp(QStringLiteral("2000/13/12"), style), QString());
        QCOMPARE(DBDateDisp(QStringLiteral("2000/02/30"), style), QString());
        QCOMPARE(DBDateDisp(QString(), style), QString());
        // Text with dashes and a time is accepted and shown in the style's format.
        QCOMPARE(DBDateDisp(QStringLiteral("2024-05-01 00:00:00"), style),
                 QStringLiteral("2024/05/01"));
        // A third argument overrides the style's format, and an unpadded month and day are
        // accepted, so 2024/5/1 gives 113/05/01.
        QCOMPARE(DBDateDisp(QStringLiteral("2024/5/1"), style, QStringLiteral("CC/MM/DD")),
                 QStringLiteral("113/05/01"));
    }

    // From typed text to the storage form, through the same chain a date field uses.
    void typedToStorage_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("sep");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("separated");
        QTest::addColumn<QString>("storage");
        // Eight digits split as 4-2-2 under a four-digit-year format.
        QTest::newRow("8 digits") << "YYYY/MM/DD"
                                  << "/"
                                  << "20001212"
                                  << "2000/12/12"
                                  << "2000/12/12";
        QTest::newRow("as typed") << "YYYY/MM/DD"
                                  << "/"
                                  << "2000/12/12"
                                  << "2000/12/12"
                                  << "2000/12/12";
        // dateAddSep only splits the digits; DBDateSave decides validity and returns empty for
        // month 13.
        QTest::newRow("month 13") << "YYYY/MM/DD"
                                  << "/"
                                  << "20001312"
                                  << "2000/13/12"
                                  << "";
        // Under YYYY/MM/DD six digits split 2-2-2, but the two-digit year does not store.
        QTest::newRow("6 digits default fmt") << "YYYY/MM/DD"
                                              << "/"
                                              << "001212"
                                              << "00/12/12"
                                              << "";
        // Seven digits fit no split of this format and come back empty.
        QTest::newRow("7 digits default fmt") << "YYYY/MM/DD"
                                              << "/"
                                              << "2000121"
                                              << ""
                                              << "";
        // ROC text stores as the year plus 1911, so 89 gives 2000.
        QTest::newRow("ROC 6 digits") << "CC/MM/DD"
                                      << "/"
                                      << "891212"
                                      << "89/12/12"
                                      << "2000/12/12";
        // Text that already holds separators is left as typed by dateAddSep, and this one is
        // refused on save.
        QTest::newRow("ROC 7 chars refused") << "CC/MM/DD"
                                             << "/"
                                             << "89/2/30"
                                             << "89/2/30"
                                             << "";
        // A leading space is kept by dateAddSep and makes DBDateSave refuse the text.
        QTest::newRow("ROC leading space") << "CC/MM/DD"
                                           << "/"
                                           << " 89/12/1"
                                           << " 89/12/1"
                                           << "";
        // Three-digit ROC years: every date since 2011.
        QTest::newRow("ROC 3-digit typed 7") << "CC/MM/DD"
                                             << "/"
                                             << "1151211"
                                             << "115/12/11"
                                             << "2026/12/11";
        QTest::newRow("ROC 3-digit as shown") << "CC/MM/DD"
                                              << "/"
                                              << "115/12/11"
                                              << "115/12/11"
                                              << "2026/12/11";
        // The split is right, but February 30 is not a date, so the save gives empty.
        QTest::newRow("ROC 3-digit bad day") << "CC/MM/DD"
                                             << "/"
                                             << "115/02/30"
                                             << "115/02/30"
                                             << "";
        // The separated text uses dashes while the stored form uses slashes; in the YYYY/MM/DD
        // dash row the stored text keeps the dashes.
        QTest::newRow("ROC 3-digit dash") << "CC/MM/DD"
                                          << "-"
                                          << "1130501"
                                          << "113-05-01"
                                          << "2024/05/01";
        // Two-digit years store in the 2000s, so 24 gives 2024.
        QTest::newRow("YY/MM/DD") << "YY/MM/DD"
                                  << "/"
                                  << "240501"
                                  << "24/05/01"
                                  << "2024/05/01";
        QTest::newRow("dash default fmt") << "YYYY/MM/DD"
                                          << "-"
                                          << "20240501"
                                          << "2024-05-01"
                                          << "2024-05-01";
        // Empty input stays empty at both steps.
        QTest::newRow("empty") << "YYYY/MM/DD"
                               << "/"
                               << ""
                               << ""
                               << "";
    }
    void typedToStorage() {
        QFETCH(QString, format);
        QFETCH(QString, sep);
        QFETCH(QString, typed);
        QFETCH(QString, separated);
        QFETCH(QString, storage);
        const DateStyle style{format, sep};
        // The separated text feeds DBDateSave, so each row checks the whole chain from keystrokes
        // to storage.
        QCOMPARE(dateAddSep(typed, style), separated);
        QCOMPARE(DBDateSave(separated, style), storage);
    }

    void twoDigitYearFormats() {
        const DateStyle twoDigits{QStringLiteral("YY/MM/DD")};
        QCOMPARE(DBDateSave(QStringLiteral("24/05/01"), twoDigits), QStringLiteral("2024/05/01"));
        // There is no century window: 99 stores as 2099, not 1999.
        QCOMPARE(DBDateSave(QStringLiteral("99/05/01"), twoDigits), QStringLiteral("2099/05/01"));
        // Formats without separators are for display only: their text never stores.
        for (const QString &calendar : {QStringLiteral("CCMMDD"), QStringLiteral("YYMMDD")}) {
            const DateStyle style{calendar};
            QCOMPARE(DBDateSave(DBDateDisp(QDate(2000, 12, 12), style), style), QString());
            QCOMPARE(DBDateSave(DBDateDisp(QDate(2024, 5, 1), style), style), QString());
        }
    }

    // Each row gives the dialect's date quote, the database type and an optional provider; each
    // expected literal carries a midnight time.
    void quotDate_data() {
        QTest::addColumn<QString>("dateQuote");
        QTest::addColumn<QString>("dbType");
        QTest::addColumn<QString>("provider");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sql server") << "'"
                                    << "MS_SQL"
                                    << ""
                                    << "'2024/05/01 00:00:00'";
        QTest::newRow("postgres") << "'"
                                  << "PG_SQL"
                                  << ""
                                  << "'2024/05/01 00:00:00'";
        QTest::newRow("jet") << "#"
                             << "ACCESS"
                             << ""
                             << "#2024/05/01 00:00:00#";
        // A TO_DATE quote wraps the text in a TO_DATE call with an explicit format.
        QTest::newRow("oracle") << "TO_DATE"
                                << "ORACLE"
                                << ""
                                << "TO_DATE('2024/05/01 00:00:00','YYYY/MM/DD HH24:MI:SS')";
        // The MSDAORA provider gives the TO_DATE form even when the database type is MS_SQL.
        QTest::newRow("provider MSDAORA")
            << "'"
            << "MS_SQL"
            << "MSDAORA"
            << "TO_DATE('2024/05/01 00:00:00','YYYY/MM/DD HH24:MI:SS')";
        // SQLite takes dashes instead of slashes.
        QTest::newRow("sqlite iso text") << "'"
                                         << "SQLITE"
                                         << ""
                                         << "'2024-05-01 00:00:00'";
    }
    void quotDate() {
        QFETCH(QString, dateQuote);
        QFETCH(QString, dbType);
        QFETCH(QString, provider);
        QFETCH(QString, expected);
        // The text form and the QDate form of the same day must give the same literal.
        QCOMPARE(quoteDateIn(QStringLiteral("2024/05/01"), dbType, dateQuote, provider), expected);
        QCOMPARE(quoteDateIn(QDate(2024, 5, 1), dbType, dateQuote, provider), expected);
    }

    void quotDateKeepsTimeAndRefusesNoDate() {
        const QString dbType = QStringLiteral("MS_SQL");
        const QString quote = QStringLiteral("'");
        // A time of day is kept to the second.
        QCOMPARE(quoteDateIn(QDateTime(QDate(2024, 5, 1), QTime(13, 5, 9)), dbType, quote),
                 QStringLiteral("'2024/05/01 13:05:09'"));
        // Empty or invalid text gives the bare NULL keyword, without quotes.
        QCOMPARE(quoteDateIn(QString(), dbType, quote), QStringLiteral("NULL"));
        QCOMPARE(quoteDateIn(QStringLiteral("2024/02/30"), dbType, quote), QStringLiteral("NULL"));
    }

    // Rows give a text and the number read from its start; reading stops at the first character
    // that cannot continue a number, so 1,234 reads 1.
    void leadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("plain") << "1234" << 1234.0;
        QTest::newRow("decimals") << "12.5kg" << 12.5;
        QTest::newRow("comma stops") << "1,234" << 1.0;
        QTest::newRow("negative") << " -3.25" << -3.25;
        QTest::newRow("percent") << "33.33%" << 33.33;
        QTest::newRow("text") << "abc" << 0.0;
        QTest::newRow("exponent") << "1e3" << 1000.0;
        // An exponent marker without digits is not consumed, so 2e+ reads 2.
        QTest::newRow("exponent without digits stops") << "2e+" << 2.0;
        QTest::newRow("point first") << "+.5x" << 0.5;
        // A point needs a digit on at least one side; .e1 has none and reads 0.
        QTest::newRow("point alone") << ".e1" << 0.0;
        QTest::newRow("trailing point") << "7.e2" << 700.0;
        QTest::newRow("tab and vertical tab") << "\t\v\r\n8" << 8.0;
        // Only ASCII whitespace is skipped and only ASCII digits count, so a no-break space or
        // full-width digits give 0.
        QTest::newRow("no-break space is no space") << QStringLiteral("\u00a09") << 0.0;
        QTest::newRow("full-width digits are no digits") << QStringLiteral("１２") << 0.0;
        QTest::newRow("two signs") << "--1" << 0.0;
        QTest::newRow("negative zero") << "-0.00" << -0.0;
        QTest::newRow("fifteen digits") << "-1234567.89012345x" << -1234567.89012345;
        // 9007199254740993 lies beyond double precision and reads as the nearest double,
        // 9007199254740992.
        QTest::newRow("sixteen digits") << "9007199254740993" << 9007199254740992.0;
        QTest::newRow("tenths") << "0.1" << 0.1;
        // A fraction longer than double precision must read as the same double the literal
        // compiles to.
        QTest::newRow("long fraction") << "0.30000000000000004441" << 0.30000000000000004441;
    }
    void leadingNumber() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(krv::leadingNumber(text), value);
    }

    void leadingNumberReadsAsThePatternDoes() {
        // The rule written as a pattern, against every text of up to four characters from
        // the characters that matter to it.
        static const QRegularExpression rule(
            QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?))"));
        // The alphabet holds spaces, signs, a point, both exponent letters, digits, a letter and a
        // no-break space, so each branch of the pattern is reached.
        const QString alphabet = QStringLiteral(" \t+-.eE09x\u00a0");
        QStringList texts = test::everyText(alphabet, 4);
        // Figures as reports write them, and long ones: every digit count around the
        // fifteen that are read without the text's conversion.
        for (int digits = 1; digits <= 18; ++digits)
            for (int point = 0; point <= digits; ++point)
                for (const char *body : {"987654321987654321", "100000000000000005",
                                         "314159265358979323", "999999999999999999"}) {
                    // Each body is cut to the digit count and a point is inserted at each
                    // position, or none when point equals digits; for example, digits 3 and point
                    // 1 on the first body give 9.87, -9.87 and 9.87%.
                    QString number = QString::fromLatin1(body).left(digits);
                    if (point < digits)
                        number.insert(point, u'.');
                    texts << number << '-' + number << number + QStringLiteral("%");
                }
        for (const QString &text : std::as_const(texts)) {
            const QRegularExpressionMatch m = rule.match(text);
            const double expected = m.hasMatch() ? m.captured(1).toDouble() : 0.0;
            const double read = krv::leadingNumber(text);
            // Compared bit for bit: a zero keeps its sign.
            if (std::memcmp(&read, &expected, sizeof read) != 0)
                QFAIL(qPrintable(QStringLiteral("\"%1\"").arg(text)));
        }
    }

    void dateTextsReadAsThePatternReadsThem() {
        // The date rule written as a pattern, against date texts and every text one or two
        // edits away from them: characters replaced, put in or left out.
        static const QRegularExpression rule(QStringLiteral(
            R"(^\s*(\d{4})[/-](\d{1,2})[/-](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?(?:\.\d+)?)?\s*$)"));
        // Mirrors the rule: a match with a valid date and, if an hour was captured, a valid time
        // gives that date-time, and anything else gives no value, so both 2024/02/30 and
        // 2024/01/02 24:00 give none.
        const auto expected = [](const QString &text) -> std::optional<QDateTime> {
            const QRegularExpressionMatch m = rule.match(text);
            if (!m.hasMatch())
                return std::nullopt;
            const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            if (!date.isValid())
                return std::nullopt;
            QTime time(0, 0);
            // Without a time part the value is midnight.
            if (m.capturedLength(4) > 0) {
                time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
                if (!time.isValid())
                    return std::nullopt;
            }
            return QDateTime(date, time);
        };
        const QStringList dates = {
            QStringLiteral("2024/05/01"),          QStringLiteral("2024-5-1"),
            QStringLiteral(" 2024/12-31\t"),       QStringLiteral("2024/02/29 13:05"),
            QStringLiteral("2023/02/29"),          QStringLiteral("2024/1/2T3:4:5.678"),
            QStringLiteral("2024/01/02 23:59:59"), QStringLiteral("2024/01/02 24:00"),
            QStringLiteral("0000/01/01"),          QStringLiteral("9999/12/31 1:2.3 \n")};
        // The edit characters add several kinds of whitespace, a letter, a no-break space, an
        // ideographic space and a full-width digit, so non-ASCII look-alikes are tried.
        const QString alphabet = QStringLiteral("0159/-: T.\t\v\n\r\fx\u00a0\u3000\uff11");
        // A set drops duplicates, since many edit paths lead to the same text.
        QSet<QString> texts(dates.begin(), dates.end());
        const auto edits = [&](const QString &text) {
            QStringList out;
            // At each position, including the end, the text is tried with that character removed
            // and with each alphabet character inserted or substituted.
            for (qsizetype i = 0; i <= text.size(); ++i) {
                if (i < text.size())
                    out << QString(text).remove(i, 1);
                for (const QChar c : alphabet) {
                    out << QString(text).insert(i, c);
                    if (i < text.size())
                        out << QString(text).replace(i, 1, c);
                }
            }
            return out;
        };
        // The second round of edits runs on every once-edited text, giving all texts up to two
        // edits away.
        for (const QString &date : dates)
            for (const QString &once : edits(date)) {
                texts.insert(once);
                for (const QString &twice : edits(once))
                    texts.insert(twice);
            }
        int accepted = 0;
        for (const QString &text : std::as_const(texts)) {
            const std::optional<QDateTime> want = expected(text);
            const std::optional<QDateTime> got = toDateValue(text);
            // toDateValue must return the pattern's value, and IsDate must accept exactly the
            // texts the pattern accepts.
            if (want != got || IsDate(text) != want.has_value())
                QFAIL(qPrintable(QStringLiteral("\"%1\"").arg(text)));
            accepted += want.has_value() ? 1 : 0;
        }
        // Both sides of the rule are reached.
        QVERIFY(accepted > 1000);
        QVERIFY(texts.size() - accepted > 1000);
    }

    // numberText hides floating-point noise: 0.1 + 0.2 shows 0.3 and 99.99999999999 rounds to 100.
    void numberText() {
        QCOMPARE(krv::numberText(0), QStringLiteral("0"));
        QCOMPARE(krv::numberText(1234.5), QStringLiteral("1234.5"));
        QCOMPARE(krv::numberText(0.1 + 0.2), QStringLiteral("0.3"));
        QCOMPARE(krv::numberText(-3), QStringLiteral("-3"));
        QCOMPARE(krv::numberText(150), QStringLiteral("150"));
        // Whole and nearly whole values either side of the integer shortcut.
        QCOMPARE(krv::numberText(-0.0), QStringLiteral("0"));
        // Tiny magnitudes and negative zero print as 0 without a sign.
        QCOMPARE(krv::numberText(-1e-12), QStringLiteral("0"));
        QCOMPARE(krv::numberText(1e15), QStringLiteral("1000000000000000"));
        QCOMPARE(krv::numberText(-123456789012.0), QStringLiteral("-123456789012"));
        // Large whole values up to 2^53 print in full, without an exponent.
        QCOMPARE(krv::numberText(9007199254740992.0), QStringLiteral("9007199254740992"));
        QCOMPARE(krv::numberText(99.99999999999), QStringLiteral("100"));
        QCOMPARE(krv::numberText(2.5e-11), QStringLiteral("0"));
    }
};

QTEST_GUILESS_MAIN(TestDates)
#include "tst_dates.moc"
