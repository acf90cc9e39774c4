/*
 * Checks the date rules that the comparison and department date fields apply, and the default
 * report period, against tables of typed input and expected results. initTestCase builds a
 * temporary site whose message catalogue holds only the ErrorDate entry, opens it through a
 * Session, and keeps that Session for every row. rules sets the session's calendar and separator,
 * then runs both checks on the same typed text. defaultPeriod passes fixed dates to
 * defaultReportPeriod, so month and year boundaries are checked without depending on the real
 * clock.
 */
#include "basADODB/MsgCatalogue.h"
#include "basADODB/Session.h"
#include "basBase/Config.h"
#include "common/TestSupport.h"
#include "fmKRV0402/DateRules.h"

#include <QTest>

using namespace krv;

// Holds the site and the session for the whole run. cleanupTestCase resets them in the reverse
// order of creation: the session first, since it was opened on files inside the site.
class TestDateRules : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempSite> m_site;
    // The catalogue the checks read their message from.
    std::unique_ptr<Session> m_session;

private Q_SLOTS:
    void initTestCase() {
        m_site = std::make_unique<test::TempSite>();
        test::writeCatalogue(m_site->bin() + "/YGMSG.MDB", {{"ErrorDate", "日期錯誤"}});
        test::RecordingUi recorder;
        m_session = std::make_unique<Session>(recorder);
        InitGlobal(*m_session);
        // The open result is kept and verified only after the interface is detached. The recorder
        // dies at the end of this function, so a failing QVERIFY, which returns early, cannot
        // leave the session pointing at it.
        const bool opened = InitMsgDB(*m_session);
        m_session->setUserInterface(nullptr);
        QVERIFY(opened);
    }
    void cleanupTestCase() {
        m_session.reset();
        m_site.reset();
    }

    // Each row gives the calendar format, the typed text, whether both checks accept it, and the
    // text each check leaves behind. When refusing, the comparison check still reformats the
    // digits, so 001212 becomes 00/12/12. For seven digits under YYYY/MM/DD it empties the text
    // instead. The department check keeps the typed text when it refuses.
    void rules_data() {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("comparisonText");
        QTest::addColumn<QString>("departmentText");
        QTest::newRow("ROC six digits") << "CC/MM/DD"
                                        << "891212" << true << "89/12/12"
                                        << "89/12/12";
        QTest::newRow("ROC seven digits") << "CC/MM/DD"
                                          << "1151211" << true << "115/12/11"
                                          << "115/12/11";
        QTest::newRow("eight digits") << "YYYY/MM/DD"
                                      << "20001212" << true << "2000/12/12"
                                      << "2000/12/12";
        QTest::newRow("six digits, default format") << "YYYY/MM/DD"
                                                    << "001212" << false << "00/12/12"
                                                    << "001212";
        QTest::newRow("seven digits empty the comparison field") << "YYYY/MM/DD"
                                                                 << "2000121" << false << ""
                                                                 << "2000121";
        QTest::newRow("month 13") << "YYYY/MM/DD"
                                  << "2000/13/12" << false << "2000/13/12"
                                  << "2000/13/12";
        // Blank input is accepted by both checks, and its spaces are kept.
        QTest::newRow("blank accepted") << "YYYY/MM/DD"
                                        << "  " << true << "  "
                                        << "  ";
        QTest::newRow("as shown") << "YYYY/MM/DD"
                                  << "2024/05/01" << true << "2024/05/01"
                                  << "2024/05/01";
    }
    void rules() {
        QFETCH(QString, calendar);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, comparisonText);
        QFETCH(QString, departmentText);
        m_session->calendar = calendar;
        m_session->dateSep = QStringLiteral("/");
        // Both checks must agree on acceptance but differ in their refusal messages. The
        // comparison one comes from the catalogue entry written in initTestCase, and the
        // department one is a fixed text. An accepted date carries a null message.
        const DateCheck comparison = comparisonDateCheck(typed, *m_session);
        QCOMPARE(comparison.accepted, accepted);
        QCOMPARE(comparison.text, comparisonText);
        QCOMPARE(comparison.message, accepted ? QString() : QStringLiteral("日期錯誤"));
        const DateCheck department = departmentDateCheck(typed, *m_session);
        QCOMPARE(department.accepted, accepted);
        QCOMPARE(department.text, departmentText);
        QCOMPARE(department.message, accepted ? QString() : QStringLiteral("日期格式錯誤"));
    }

    // The expected period runs from the first of today's month to the day before today. On the
    // first of a month it is the whole previous month instead: 2024-03-01 gives 2024-02-01 to
    // 2024-02-29, and 2025-01-01 gives the previous December. On the second, 2024-03-02, it is the
    // single day 2024-03-01.
    void defaultPeriod_data() {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::newRow("mid month") << QDate(2024, 5, 15) << QDate(2024, 5, 1) << QDate(2024, 5, 14);
        QTest::newRow("first of month: previous month")
            << QDate(2024, 3, 1) << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("new year") << QDate(2025, 1, 1) << QDate(2024, 12, 1) << QDate(2024, 12, 31);
        QTest::newRow("second of month")
            << QDate(2024, 3, 2) << QDate(2024, 3, 1) << QDate(2024, 3, 1);
    }
    void defaultPeriod() {
        QFETCH(QDate, today);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const ReportPeriod period = defaultReportPeriod(today);
        QCOMPARE(period.first, first);
        QCOMPARE(period.last, last);
    }
};

// A main without widgets is enough, because only the rule functions are called.
QTEST_GUILESS_MAIN(TestDateRules)
#include "tst_daterules.moc"
