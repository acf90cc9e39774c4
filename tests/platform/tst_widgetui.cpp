#include "platform/WidgetUserInterface.h"

#include <QApplication>
#include <QTest>

using namespace krv;

class TestWidgetUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The hourglass comes in levels: the end of an inner piece of work leaves the outer one's.
    void busyLevelsNest() {
        platform::WidgetUserInterface widgetUi;
        const auto shape = [] {
            const QCursor *cursor = QApplication::overrideCursor();
            return cursor ? cursor->shape() : Qt::ArrowCursor;
        };
        QApplication::setOverrideCursor(Qt::CrossCursor); // somebody else's
        widgetUi.setBusy(true);
        widgetUi.setBusy(true);
        QCOMPARE(shape(), Qt::WaitCursor);
        widgetUi.setBusy(false);
        QCOMPARE(shape(), Qt::WaitCursor);
        widgetUi.setBusy(false);
        QCOMPARE(shape(), Qt::CrossCursor);
        widgetUi.setBusy(false); // more ends than starts take nothing of anybody else's
        QCOMPARE(shape(), Qt::CrossCursor);
        QApplication::restoreOverrideCursor();
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestWidgetUi)
#include "tst_widgetui.moc"
