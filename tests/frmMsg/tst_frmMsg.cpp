/*
 * Exercises the modal message popup shown by frmMsg::SHOWMSG. The popup shows a text and a
 * customer name, ticks at a set interval, beeps on each tick but the last, and closes on a
 * character key, on a click, or when its seconds run out. SHOWMSG returns only after the popup is
 * gone, so a test that must act on the popup queues the action with whilePopupIsUp before the
 * call. Beeps and error boxes are counted on a RecordingUi. The tick interval is shared static
 * state: initTestCase saves the production value, and cleanup restores it after each test so that
 * closesByTimer can shorten it.
 */
#include "common/TestSupport.h"
#include "frmMsg/frmMsg.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <functional>

using krv::frmMsg;

namespace {

// Returns the active modal widget only when it is the popup, found by its object name, and null
// otherwise; tests use this to check that no popup is left up.
QWidget *popupOnScreen() {
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal->objectName() == u"frmMsg" ? modal : nullptr;
}

// Runs the action once the popup's modal loop is running; dropped with the context.
void whilePopupIsUp(const QObject *context, std::function<void(QWidget *)> action) {
    // Looking the popup up when the timer fires keeps the action off other modal windows, and
    // skips it when no popup appears, as in secondsOutOfRangeAreReported.
    QTimer::singleShot(0, context, [action] {
        if (QWidget *popup = popupOnScreen())
            action(popup);
    });
}

} // namespace

class TestFrmMsg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void closesOnCharacterKey_data();
    void closesOnCharacterKey();
    void closesOnClick_data();
    void closesOnClick();
    void closesByTimer_data();
    void closesByTimer();
    void secondsOutOfRangeAreReported();
    void customerNameShownWhole_data();
    void customerNameShownWhole();

private:
    int m_productionTick = 0;
};

void TestFrmMsg::initTestCase() {
    krv::platform::installFontSubstitutions();
    m_productionTick = frmMsg::tickInterval();
    // 1000 ms, one tick per second, which is the unit SHOWMSG's seconds count in.
    QCOMPARE(m_productionTick, 1000);
}

void TestFrmMsg::cleanup() {
    frmMsg::setTickInterval(m_productionTick);
}

void TestFrmMsg::closesOnCharacterKey_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("letter") << int(Qt::Key_A);
    QTest::newRow("space") << int(Qt::Key_Space);
}

// The key goes to the text box, which has the focus; a key without a character does nothing.
void TestFrmMsg::closesOnCharacterKey() {
    QFETCH(int, key);
    krv::test::RecordingUi recording;
    const krv::Letterhead letterhead{QStringLiteral("好味餐飲"), {}};
    QString shownText, shownCustName;
    int tickInterval = 0;
    bool upAfterArrowKey = false;
    const QObject context;
    whilePopupIsUp(&context, [&](QWidget *popup) {
        auto *txtMsg = popup->findChild<QPlainTextEdit *>(QStringLiteral("txtMsg"));
        shownText = txtMsg->toPlainText();
        shownCustName = popup->findChild<QLabel *>(QStringLiteral("lblCustName"))->text();
        tickInterval = popup->findChild<QTimer *>(QStringLiteral("Timer1"))->interval();
        // Left has no character, so the popup must still be up after it; this is read before the
        // closing key is sent.
        QTest::keyClick(txtMsg, Qt::Key_Left);
        upAfterArrowKey = popup->isVisible();
        QTest::keyClick(txtMsg, Qt::Key(key));
    });
    // Three seconds, but the key closes the popup before the first tick.
    frmMsg::SHOWMSG(recording, QStringLiteral("請選擇分店"), 3, letterhead);

    QCOMPARE(shownText, QStringLiteral("請選擇分店"));
    QCOMPARE(shownCustName, QStringLiteral("好味餐飲"));
    QCOMPARE(tickInterval, 1000);
    QVERIFY(upAfterArrowKey);
    // Closed before the first tick (left alone it would have beeped twice).
    QCOMPARE(recording.beeps, 0);
    QVERIFY(!popupOnScreen());
}

void TestFrmMsg::closesOnClick_data() {
    QTest::addColumn<QString>("target");
    QTest::newRow("Frame1") << QStringLiteral("Frame1");
    QTest::newRow("txtMsg") << QStringLiteral("txtMsg");
}

void TestFrmMsg::closesOnClick() {
    QFETCH(QString, target);
    krv::test::RecordingUi recording;
    const QObject context;
    // A text box takes mouse clicks on its viewport, so that widget gets the click, five pixels in
    // from its corner.
    whilePopupIsUp(&context, [target](QWidget *popup) {
        QWidget *widget = popup->findChild<QWidget *>(target);
        if (auto *text = qobject_cast<QPlainTextEdit *>(widget))
            widget = text->viewport();
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(5, 5));
    });
    // Uses the default time; the click closes the popup before any tick, so there is no beep.
    frmMsg::SHOWMSG(recording, QStringLiteral("訊息"));
    QCOMPARE(recording.beeps, 0);
    QVERIFY(!popupOnScreen());
}

void TestFrmMsg::closesByTimer_data() {
    QTest::addColumn<bool>("secondsGiven");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<int>("beeps");
    QTest::newRow("default") << false << 0 << 2;
    QTest::newRow("5") << true << 5 << 4;
    QTest::newRow("1") << true << 1 << 0;
    QTest::newRow("0") << true << 0 << 0;
    QTest::newRow("negative") << true << -4 << 0;
}

// Ticks shortened to 20 ms: the count of beeps is the count of ticks before the last one.
void TestFrmMsg::closesByTimer() {
    QFETCH(bool, secondsGiven);
    QFETCH(int, seconds);
    QFETCH(int, beeps);
    krv::test::RecordingUi recording;
    // 20 ms ticks let the popup run out quickly; cleanup puts the interval back.
    frmMsg::setTickInterval(20);
    if (secondsGiven)
        frmMsg::SHOWMSG(recording, QStringLiteral("時間到"), seconds);
    else
        frmMsg::SHOWMSG(recording, QStringLiteral("時間到"));
    // For example, 5 seconds gives 5 ticks and 4 beeps, the default gives 2 beeps, and 1, 0 or a
    // negative count gives none.
    QCOMPARE(recording.beeps, beeps);
    // No error box: all of these counts, negative ones included, are accepted.
    QVERIFY(recording.boxes.isEmpty());
    QVERIFY(!popupOnScreen());
}

// A count of seconds beyond the popup's 16-bit counter is a failure of the call, reported
// under its tag; no popup stays up.
void TestFrmMsg::secondsOutOfRangeAreReported() {
    krv::test::RecordingUi recording;
    bool appeared = false;
    const QObject context;
    whilePopupIsUp(&context, [&](QWidget *popup) {
        appeared = true;
        QTest::keyClick(popup, Qt::Key_A);
    });
    // 40000 is above 32767, so the popup never appears (appeared stays false) and exactly one box
    // reports the failure.
    frmMsg::SHOWMSG(recording, QStringLiteral("太久"), 40000);
    QVERIFY(!appeared);
    QCOMPARE(recording.boxes.size(), 1);
    QVERIFY(recording.boxes.first().text.contains(u"(frmMsg_ShowMsg)"));
    QVERIFY(!popupOnScreen());
}

void TestFrmMsg::customerNameShownWhole_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("short") << QStringLiteral("好味餐飲");
    QTest::newRow("wider than the label's design") << QStringLiteral("龍興餐飲股份有限公司");
    QTest::newRow("wider than the popup")
        << QStringLiteral("龍興餐飲股份有限公司台北市中山區第一分公司");
}

// The customer name is never cut: the label takes the room the name needs, within the popup.
void TestFrmMsg::customerNameShownWhole() {
    QFETCH(QString, name);
    krv::test::RecordingUi recording;
    const krv::Letterhead letterhead{name, {}};
    int needed = 0;
    int width = -1;
    int right = 0;
    int frameWidth = 0;
    const QObject context;
    whilePopupIsUp(&context, [&](QWidget *popup) {
        auto *label = popup->findChild<QLabel *>(QStringLiteral("lblCustName"));
        // The pixel width of the name in the label's own font, which the label's contents width
        // must reach.
        needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
        width = label->contentsRect().width();
        right = label->geometry().right();
        frameWidth = popup->findChild<QFrame *>(QStringLiteral("Frame1"))->width();
        // Any character key closes the popup once the measures are taken.
        QTest::keyClick(popup, Qt::Key_A);
    });
    frmMsg::SHOWMSG(recording, QStringLiteral("請選擇分店"), 3, letterhead);
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    // The label's right edge must stay inside the frame, so even the longest name stays within the
    // popup.
    QVERIFY(right < frameWidth);
}

QTEST_MAIN(TestFrmMsg)
#include "tst_frmMsg.moc"
