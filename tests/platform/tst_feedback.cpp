/*
 * Checks the Feedback progress reporter from the listener's side. A new stage reaches the listener
 * at once, while plain counts are throttled to one report per interval unless set with setDoneNow.
 * A cancel made on another thread is seen through isCanceled, and the Canceled exception thrown by
 * throwIfCanceled comes out of guarded. progress().text() builds the one status line from the
 * stage, count, unit and note. The shared noFeedback() instance takes calls without ever reporting
 * a cancel.
 */
#include "basBase/Errors.h"
#include "platform/Feedback.h"

#include <QTest>
#include <QThread>

using namespace krv;
using platform::Feedback;

class TestFeedback : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A listener hears every new stage at once but a burst of counts only once per interval,
    // so that counting every line of a long report costs nothing on screen.
    void countsAreThrottledStagesAreNot() {
        QList<Feedback::Progress> heard;
        // The second argument is the throttle interval. It is set long enough that no count in the
        // loop gets through, so only the two setStage calls are heard.
        Feedback feedback([&](const Feedback::Progress &p) { heard.append(p); }, 60'000);
        feedback.setStage(QStringLiteral("讀取分店資料"), 3);
        // None of these 1000 calls adds an entry to heard.
        for (int i = 0; i < 1000; ++i)
            feedback.advance();
        feedback.setStage(QStringLiteral("寫入檔案"));
        QCOMPARE(heard.size(), 2);
        QCOMPARE(heard.at(0).stage, QStringLiteral("讀取分店資料"));
        QCOMPARE(heard.at(0).total, 3);
        QCOMPARE(heard.at(1).stage, QStringLiteral("寫入檔案"));
        // The new stage restarts its count at 0, even after 1000 advances in the stage before.
        QCOMPARE(heard.at(1).done, 0);
        // setStage with no total gives 0 and does not keep the earlier 3.
        QCOMPARE(feedback.progress().total, 0);
    }

    // A step counted "now" is heard at once, within a burst of counts that are not.
    void stepsCountedNowAreNotThrottled() {
        QList<long long> heard;
        Feedback feedback([&](const Feedback::Progress &p) { heard.append(p.done); }, 60'000);
        feedback.setStage(QStringLiteral("讀取分店資料"), 3);
        // Trace: setStage reports 0. Then, for each store, 100 throttled setDone calls report
        // nothing and setDoneNow reports the store number, giving 0,1,2,3.
        for (long long store = 1; store <= 3; ++store) {
            for (int i = 0; i < 100; ++i)
                feedback.setDone(store - 1);
            feedback.setDoneNow(store);
        }
        QCOMPARE(heard, (QList<long long>{0, 1, 2, 3}));
    }

    void countsReachTheListenerAfterTheInterval() {
        int lastDone = -1;
        // An interval of 0 lets every count through, so setDone(7) reaches the listener straight
        // away.
        Feedback feedback([&](const Feedback::Progress &p) { lastDone = int(p.done); }, 0);
        feedback.setStage(QStringLiteral("排版"), 10);
        feedback.setDone(7);
        QCOMPARE(lastDone, 7);
    }

    // Cancelling ends the work through the error handler without being taken for a failure.
    void cancelPassesTheErrorHandler() {
        Feedback feedback;
        // cancel runs on another thread. wait joins that thread before isCanceled is read here.
        QThread *other = QThread::create([&] { feedback.cancel(); });
        other->start();
        QVERIFY(other->wait(5000));
        // QThread::create gives a thread with no parent, so it is deleted by hand once finished.
        delete other;
        QVERIFY(feedback.isCanceled());
        bool passed = false;
        try {
            // ErrWriter::silent keeps the handler quiet. The case passes only if
            // platform::Canceled leaves guarded and reaches the catch below.
            guarded(QStringLiteral("tag"), ErrWriter::silent(),
                    [&] { feedback.throwIfCanceled(); });
        } catch (const platform::Canceled &) {
            passed = true;
        }
        QVERIFY(passed);
    }

    // The one line the window and the command line show.
    void progressText_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<long long>("total");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<long long>("done");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("text");
        // Parts with no value are left out: the count needs a unit or a total, the note is
        // appended after a comma or a colon, and a total shows as done/total even when done is 0.
        QTest::newRow("stores and pages")
            << "讀取分店資料" << 10LL << "家分店" << 3LL << "已排 12 頁"
            << "讀取分店資料：3/10 家分店，已排 12 頁";
        QTest::newRow("nothing counted yet") << "排版" << 0LL << "" << 0LL << ""
                                             << "排版";
        QTest::newRow("a note only") << "排版" << 0LL << "" << 0LL << "已排 4 頁"
                                     << "排版：已排 4 頁";
        QTest::newRow("count without total") << "讀取銷售資料" << 0LL << "列" << 1536LL << ""
                                             << "讀取銷售資料：1536 列";
        QTest::newRow("total, none done") << "寫入 CSV" << 200LL << "列" << 0LL << ""
                                          << "寫入 CSV：0/200 列";
    }
    void progressText() {
        QFETCH(QString, stage);
        QFETCH(long long, total);
        QFETCH(QString, unit);
        QFETCH(long long, done);
        QFETCH(QString, note);
        Feedback feedback;
        // This note is set before setStage, and the rows without a note expect none in the text,
        // so setStage must clear it.
        feedback.setNote(QStringLiteral("left from before"));
        feedback.setStage(stage, total, unit);
        feedback.setDone(done);
        // An empty note in a row means setNote is not called a second time.
        if (!note.isEmpty())
            feedback.setNote(note);
        QTEST(feedback.progress().text(), "text");
    }

    void noFeedbackIsNeverCancelled() {
        // Each call fetches the same shared instance; stages and counts are accepted without a
        // listener.
        platform::noFeedback().setStage(QStringLiteral("x"), 1);
        platform::noFeedback().advance();
        QVERIFY(!platform::noFeedback().isCanceled());
    }
};

QTEST_GUILESS_MAIN(TestFeedback)
#include "tst_feedback.moc"
