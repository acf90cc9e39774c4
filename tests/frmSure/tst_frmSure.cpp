/*
 * Tests frmSure, a modal message dialog whose SHOWMSG returns true for OK and false for Cancel or
 * the close box. SHOWMSG blocks, so each test first calls whileUp, which queues a zero-delay timer
 * that fires inside the dialog's modal loop, records what the dialog shows into m_shown, and then
 * clicks or presses keys to end it. One frmSure is created in initTestCase and used for every
 * call, so the tests also check that each call sets up the title, buttons, height and list again.
 * Expected sizes are in twips, converted to pixels with the dialog's logical DPI.
 */
#include "basADODB/Connection.h"
#include "common/TestSupport.h"
#include "frmSure/frmSure.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using krv::frmSure;

namespace {

// What the dialog showed, read while its modal loop ran.
struct Shown {
    bool okVisible = false;
    bool cancelVisible = false;
    QRect okGeometry;
    QRect cancelGeometry;
    int panelWidth = 0;
    QString okText;
    QString cancelText;
    QString title;
    int height = 0;
    bool ela1Visible = false;
    QString message;
    bool listVisible = false;
    int listRows = 0;
    int listColumns = 0;
};

// Converts with the horizontal DPI; the height checks use logicalDpiY instead.
int px(const QWidget *widget, double twips) {
    return krv::platform::twipsToPixels(twips, widget->logicalDpiX());
}

} // namespace

class TestFrmSure : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void answers_data();
    void answers();
    void closeBoxAnswersFalse();
    void escapeDoesNotClose();
    void onlyMessage();
    void buttonPlacement_data();
    void buttonPlacement();
    void heights_data();
    void heights();
    void blankMessageHidesMessagePanel_data();
    void blankMessageHidesMessagePanel();
    void recordsAreListed();

private:
    // Once the dialog's modal loop runs: records what it shows, then does the action.
    void whileUp(std::function<void(frmSure *)> action);
    QPushButton *button(const char *name) const {
        return m_sure->findChild<QPushButton *>(QLatin1String(name));
    }

    // What the dialog tells, afresh for every test (it outlives them).
    krv::test::RecordingUi m_recording;
    std::unique_ptr<frmSure> m_sure; // one instance for every call, as in the program
    // Context for the queued timer; replacing it in whileUp destroys the previous object, and Qt
    // then drops a timer of that object that has not fired yet.
    std::unique_ptr<QObject> m_context;
    Shown m_shown;
};

void TestFrmSure::initTestCase() {
    m_sure = std::make_unique<frmSure>(m_recording);
}

void TestFrmSure::init() {
    m_recording = krv::test::RecordingUi();
}

void TestFrmSure::cleanupTestCase() {
    m_sure.reset();
    // The connection name stays registered in the process until it is removed, so it is removed
    // once the dialog is gone.
    QSqlDatabase::removeDatabase(QStringLiteral("sure-records"));
}

void TestFrmSure::whileUp(std::function<void(frmSure *)> action) {
    // Cleared so a value from an earlier call cannot satisfy a check.
    m_shown = {};
    m_context = std::make_unique<QObject>();
    QTimer::singleShot(0, m_context.get(), [this, action] {
        // The timer only acts once frmSure is the active modal widget; otherwise it records
        // nothing and does not run the action.
        if (QApplication::activeModalWidget() != m_sure.get())
            return;
        const frmSure *sure = m_sure.get();
        const auto *ok = button("cmdOK");
        const auto *cancel = button("cmdCancel");
        m_shown.okVisible = ok->isVisible();
        m_shown.cancelVisible = cancel->isVisible();
        m_shown.okGeometry = ok->geometry();
        m_shown.cancelGeometry = cancel->geometry();
        // The buttons' parent is the panel whose width the gap checks in buttonPlacement use.
        m_shown.panelWidth = ok->parentWidget()->width();
        m_shown.okText = ok->text();
        m_shown.cancelText = cancel->text();
        m_shown.title = sure->windowTitle();
        m_shown.height = sure->height();
        m_shown.ela1Visible = sure->findChild<QFrame *>(QStringLiteral("ela1"))->isVisible();
        m_shown.message = sure->findChild<QLabel *>(QStringLiteral("elaMsg"))->text();
        m_shown.listVisible = sure->findChild<QFrame *>(QStringLiteral("elaList"))->isVisible();
        const auto *list = sure->findChild<QTableWidget *>(QStringLiteral("fgList"));
        m_shown.listRows = list->rowCount();
        m_shown.listColumns = list->columnCount();
        action(m_sure.get());
    });
}

void TestFrmSure::answers_data() {
    QTest::addColumn<QString>("press");
    QTest::addColumn<bool>("answer");
    QTest::newRow("OK") << QStringLiteral("cmdOK") << true;
    QTest::newRow("Cancel") << QStringLiteral("cmdCancel") << false;
}

void TestFrmSure::answers() {
    QFETCH(QString, press);
    QFETCH(bool, answer);
    krv::test::RecordingUi &recording = m_recording;
    whileUp([press](frmSure *sure) {
        QTest::mouseClick(sure->findChild<QPushButton *>(press), Qt::LeftButton);
    });
    // "Y" shows both buttons, so either one can give the answer.
    QCOMPARE(m_sure->SHOWMSG(QStringLiteral("確定要刪除嗎?"), QString(), QStringLiteral("Y")),
             answer);
    QVERIFY(!m_sure->isVisible());
    QVERIFY(recording.boxes.isEmpty());
}

// The close box gives no answer of its own, whatever an earlier call answered.
void TestFrmSure::closeBoxAnswersFalse() {
    whileUp([this](frmSure *) { QTest::mouseClick(button("cmdOK"), Qt::LeftButton); });
    // The first call answers true, so the false after the close box shows the earlier answer is
    // not carried over.
    QVERIFY(m_sure->SHOWMSG(QStringLiteral("第一次"), QString(), QStringLiteral("Y")));
    whileUp([](frmSure *sure) { sure->close(); });
    QVERIFY(!m_sure->SHOWMSG(QStringLiteral("第二次"), QString(), QStringLiteral("Y")));
}

void TestFrmSure::escapeDoesNotClose() {
    bool upAfterEscape = false;
    whileUp([&](frmSure *sure) {
        // Escape is sent both to a button and to the dialog; the dialog must still be up
        // afterwards, and Cancel ends it.
        QTest::keyClick(button("cmdOK"), Qt::Key_Escape);
        QTest::keyClick(sure, Qt::Key_Escape);
        upAfterEscape = sure->isVisible();
        QTest::mouseClick(button("cmdCancel"), Qt::LeftButton);
    });
    QVERIFY(!m_sure->SHOWMSG(QStringLiteral("按 Esc"), QString(), QStringLiteral("Y")));
    QVERIFY(upAfterEscape);
}

// What every caller of the program does: the message alone.
void TestFrmSure::onlyMessage() {
    whileUp([this](frmSure *) { QTest::mouseClick(button("cmdOK"), Qt::LeftButton); });
    QVERIFY(m_sure->SHOWMSG(QStringLiteral("無法開啟輸出檔:/tmp/x.xls")));
    QVERIFY(m_shown.okVisible);
    QVERIFY(!m_shown.cancelVisible);
    QCOMPARE(m_shown.okText, QStringLiteral("確定"));
    QCOMPARE(m_shown.title, QString());
    QCOMPARE(m_shown.message, QStringLiteral("無法開啟輸出檔:/tmp/x.xls"));
    QVERIFY(m_shown.ela1Visible);
    QVERIFY(!m_shown.listVisible);
    // The message alone gets only an OK button labelled 確定, an empty title and the full height of
    // 5910 twips.
    QCOMPARE(m_shown.height, krv::platform::twipsToPixels(5910, m_sure->logicalDpiY()));
}

void TestFrmSure::buttonPlacement_data() {
    QTest::addColumn<QString>("pvReturn");
    QTest::addColumn<bool>("withCancel");
    QTest::addColumn<int>("okLeft");     // twips
    QTest::addColumn<int>("cancelLeft"); // twips
    // The panel is 6195 twips wide and each button 1875: one button sits at (6195 − 1875) / 2 =
    // 2160; two buttons leave 6195 − 2 × 1875 = 2445, or 815 per gap, so Cancel starts at 815 +
    // 1875 + 815 = 3505.
    QTest::newRow("N") << QStringLiteral("N") << false << 2160 << 0;
    QTest::newRow("n") << QStringLiteral("n") << false << 2160 << 0;
    QTest::newRow("Y") << QStringLiteral("Y") << true << 815 << 3505;
    QTest::newRow("empty") << QString() << true << 815 << 3505;
}

void TestFrmSure::buttonPlacement() {
    QFETCH(QString, pvReturn);
    QFETCH(bool, withCancel);
    QFETCH(int, okLeft);
    QFETCH(int, cancelLeft);
    whileUp([this](frmSure *) { QTest::mouseClick(button("cmdOK"), Qt::LeftButton); });
    QVERIFY(m_sure->SHOWMSG(QStringLiteral("訊息"), QStringLiteral("標題"), pvReturn, nullptr,
                            QStringLiteral("是"), QStringLiteral("否")));
    const frmSure *sure = m_sure.get();
    QCOMPARE(m_shown.title, QStringLiteral("標題"));
    QCOMPARE(m_shown.okText, QStringLiteral("是"));
    QVERIFY(m_shown.okVisible);
    QCOMPARE(m_shown.cancelVisible, withCancel);
    const QRect ok = m_shown.okGeometry;
    QCOMPARE(ok, QRect(px(sure, okLeft), px(sure, 90), px(sure, 1875), px(sure, 615)));
    QCOMPARE(m_shown.panelWidth, px(sure, 6195));
    if (!withCancel) {
        // A single button is centred: its left and right gaps differ by at most one pixel.
        QVERIFY(qAbs(ok.left() - (m_shown.panelWidth - ok.right() - 1)) <= 1);
        return;
    }
    QCOMPARE(m_shown.cancelText, QStringLiteral("否"));
    const QRect cancel = m_shown.cancelGeometry;
    QCOMPARE(cancel.topLeft(), QPoint(px(sure, cancelLeft), px(sure, 90)));
    // Three equal gaps (to a pixel of rounding).
    const int left = ok.left();
    // QRect::right() is the last pixel inside, so one is subtracted to measure the gap.
    const int middle = cancel.left() - ok.right() - 1;
    const int right = m_shown.panelWidth - cancel.right() - 1;
    QVERIFY2(qAbs(left - middle) <= 1 && qAbs(middle - right) <= 1,
             qPrintable(QStringLiteral("%1 %2 %3").arg(left).arg(middle).arg(right)));
}

void TestFrmSure::heights_data() {
    QTest::addColumn<bool>("pbShortSize");
    QTest::addColumn<int>("height"); // twips
    // pbShortSize picks between the full 5910 twips and the short 4200.
    QTest::newRow("full") << false << 5910;
    QTest::newRow("short") << true << 4200;
}

// Alternating rows also show that the one instance resizes at every call.
void TestFrmSure::heights() {
    QFETCH(bool, pbShortSize);
    QFETCH(int, height);
    whileUp([this](frmSure *) { QTest::mouseClick(button("cmdOK"), Qt::LeftButton); });
    m_sure->SHOWMSG(QStringLiteral("訊息"), QString(), QStringLiteral("N"), nullptr,
                    QStringLiteral("確定"), QStringLiteral("取消"), pbShortSize);
    QCOMPARE(m_shown.height, krv::platform::twipsToPixels(height, m_sure->logicalDpiY()));
}

void TestFrmSure::blankMessageHidesMessagePanel_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("panelShown");
    // Only whitespace counts as blank; the label still gets the text unchanged, spaces included.
    QTest::newRow("spaces") << QStringLiteral("   ") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("text") << QStringLiteral("  網路未連線  ") << true;
}

void TestFrmSure::blankMessageHidesMessagePanel() {
    QFETCH(QString, message);
    QFETCH(bool, panelShown);
    whileUp([this](frmSure *) { QTest::mouseClick(button("cmdCancel"), Qt::LeftButton); });
    QVERIFY(!m_sure->SHOWMSG(message, QString(), QStringLiteral("Y")));
    QCOMPARE(m_shown.ela1Visible, panelShown);
    QCOMPARE(m_shown.message, message);
    QVERIFY(m_shown.okVisible);
    QVERIFY(m_shown.cancelVisible);
}

// Records are listed field by field; field names without a record, or a later call without
// records, show no list.
void TestFrmSure::recordsAreListed() {
    // An in-memory SQLite database feeds the dialog real records without any file.
    QSqlDatabase db =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("sure-records"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(db.open());
    const auto recordset = [&db](const QString &sql) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(sql))
            qFatal("statement refused");
        return krv::Recordset(std::move(query));
    };

    krv::Recordset two = recordset(QStringLiteral(
        "SELECT 'S001' AS StoreID, '台北店' AS StoreName UNION ALL SELECT 'S002', '台中店'"));
    QString firstName, secondStoreName;
    whileUp([&](frmSure *sure) {
        const auto *list = sure->findChild<QTableWidget *>(QStringLiteral("fgList"));
        // Field names are the row headers and records are the columns: row 1 is StoreName and
        // column 1 the second record, giving 台中店.
        firstName = list->verticalHeaderItem(0)->text();
        secondStoreName = list->item(1, 1)->text();
        QTest::mouseClick(button("cmdOK"), Qt::LeftButton);
    });
    m_sure->SHOWMSG(QStringLiteral("以下分店"), QString(), QStringLiteral("N"), &two,
                    QStringLiteral("確定"), QStringLiteral("取消"), true);
    QVERIFY(m_shown.listVisible);
    QCOMPARE(m_shown.listRows, 2);
    QCOMPARE(m_shown.listColumns, 2);
    QCOMPARE(firstName, QStringLiteral("StoreID"));
    QCOMPARE(secondStoreName, QStringLiteral("台中店"));
    // The short size was asked for, yet the dialog with a list is full height.
    QCOMPARE(m_shown.height, krv::platform::twipsToPixels(5910, m_sure->logicalDpiY()));

    // A query with field names but no record shows no list.
    krv::Recordset none = recordset(QStringLiteral("SELECT 'S001' AS StoreID WHERE 1 = 0"));
    whileUp([this](frmSure *) { QTest::mouseClick(button("cmdOK"), Qt::LeftButton); });
    m_sure->SHOWMSG(QStringLiteral("沒有分店"), QString(), QStringLiteral("N"), &none);
    QVERIFY(!m_shown.listVisible);

    whileUp([this](frmSure *) { QTest::mouseClick(button("cmdOK"), Qt::LeftButton); });
    // A call without records hides the list and clears it to no rows.
    m_sure->SHOWMSG(QStringLiteral("下一個訊息"));
    QVERIFY(!m_shown.listVisible);
    QCOMPARE(m_shown.listRows, 0);
}

QTEST_MAIN(TestFrmSure)
#include "tst_frmSure.moc"
