#include "platform/Translations.h"
#include "platform/WidgetUserInterface.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace krv;

namespace {
// A caption as the user reads it: without the mnemonic ("是(&Y)" reads 是).
QString readable(QString caption) {
    caption.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    caption.remove(QLatin1Char('&'));
    return caption.trimmed();
}

bool isChinese(const QString &caption) {
    const QString text = readable(caption);
    return !text.isEmpty() && !text.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))) &&
           text.contains(QRegularExpression(QStringLiteral("[\\x{4E00}-\\x{9FFF}]")));
}
} // namespace

class TestWidgetUi : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(platform::installQtTranslations()); }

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

    // Message boxes speak Chinese: the exit question's Yes and No, the OK of a message.
    void messageBoxButtonsSpeakChinese_data() {
        QTest::addColumn<bool>("question");
        QTest::newRow("exit question") << true;
        QTest::newRow("message") << false;
    }
    void messageBoxButtonsSpeakChinese() {
        QFETCH(bool, question);
        platform::WidgetUserInterface widgetUi;
        QStringList captions;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            const auto buttons = box->buttons();
            for (QAbstractButton *button : buttons)
                captions << button->text();
            box->button(question ? QMessageBox::No : QMessageBox::Ok)->click();
        });
        const BoxAnswer answer =
            widgetUi.messageBox(QStringLiteral("確定要離開嗎?"), QString(), BoxIcon::Information,
                                question ? BoxButtons::YesNo : BoxButtons::Ok);
        QCOMPARE(answer, question ? BoxAnswer::No : BoxAnswer::Ok);
        QCOMPARE(captions.size(), question ? 2 : 1);
        for (const QString &caption : captions)
            QVERIFY2(isChinese(caption), qPrintable(caption));
    }
};

QTEST_MAIN(TestWidgetUi)
#include "tst_widgetui.moc"
