// Where the windows open, at the scale the test runs with (QT_SCALE_FACTOR) on a screen of
// 1280 x 900 pixels: ctest runs it at scales 1, 1.5 and 2 offscreen (with window frames) and
// at scale 2 on an X server.
#include "basBase/FormPlacement.h"
#include "common/TestSupport.h"
#include "fmKRV0402/DateField.h"
#include "fmKRV0402/MainWindow.h"
#include "fmMenuDisp/fmMenuDisp.h"
#include "fmStoreDisp/fmStoreDisp.h"
#include "frmFgDate/frmFgDate.h"
#include "platform/Fonts.h"
#include "platform/Twips.h"
#include "platform/WindowPlace.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>

using namespace krv;

namespace {

// The main window on a head office with a store, a department and a menu item.
struct Site : test::HeadOfficeSite {
    Site()
        : HeadOfficeSite(
              QStringLiteral("sqlite"),
              {"INSERT INTO xxCode VALUES ('KPTYPE', 'D1', '飯類')",
               "INSERT INTO store VALUES ('A01', '01', 1, '1')",
               "INSERT INTO menutype VALUES (1, '飯類', NULL)",
               "INSERT INTO menuitem VALUES (11, '滷肉飯', 'C11', 'D1', NULL, NULL, 1)"}) {}
    std::unique_ptr<MainWindow> openAtTheCorner() {
        auto window = std::make_unique<MainWindow>(session);
        window->ensureLoaded();
        // As start-up places it.
        CornerForm(window.get());
        window->show();
        return window;
    }
};

QRect areaOf(const QWidget *window) {
    return window->screen()->availableGeometry();
}

// Inside the area; a window larger than the area at least with its top-left corner (and title
// bar) in it.
bool inside(const QWidget *window, QString &why) {
    const QRect area = areaOf(window);
    const QRect frame = window->frameGeometry();
    why = QStringLiteral("%1 at %2,%3 %4x%5 in %6,%7 %8x%9")
              .arg(window->objectName())
              .arg(frame.x())
              .arg(frame.y())
              .arg(frame.width())
              .arg(frame.height())
              .arg(area.x())
              .arg(area.y())
              .arg(area.width())
              .arg(area.height());
    if (frame.width() <= area.width() && frame.height() <= area.height())
        return area.contains(frame);
    return area.contains(frame.topLeft()) &&
           (frame.width() > area.width() || frame.right() <= area.right()) &&
           (frame.height() > area.height() || frame.bottom() <= area.bottom());
}

// Runs the action on the modal window that opens next, then closes it with Esc.
void whenShown(std::function<void(QWidget *)> action) {
    QTimer::singleShot(0, [action] {
        QWidget *window = QApplication::activeModalWidget();
        QVERIFY2(window, "the expected window did not open");
        QApplication::setActiveWindow(window);
        action(window);
        if (window->isVisible())
            QTest::keyClick(window, Qt::Key_Escape);
    });
}

} // namespace

class TestPlacement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { platform::installFontSubstitutions(); }

    void placeWithin_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QPoint>("place");
        // The area: 1000 x 700 from 0,30 (a panel along the top).
        QTest::newRow("inside stays") << QRect(100, 100, 300, 200) << QPoint(100, 100);
        QTest::newRow("off the right and bottom") << QRect(900, 650, 300, 200) << QPoint(700, 530);
        QTest::newRow("above the top, left of the left")
            << QRect(-27, -118, 300, 200) << QPoint(0, 30);
        QTest::newRow("wider than the area") << QRect(-27, 100, 1200, 200) << QPoint(0, 100);
        QTest::newRow("taller than the area") << QRect(50, 400, 300, 900) << QPoint(50, 30);
        QTest::newRow("larger, placed beyond") << QRect(600, 500, 1200, 900) << QPoint(0, 30);
        QTest::newRow("exactly the area") << QRect(0, 30, 1000, 700) << QPoint(0, 30);
    }
    void placeWithin() {
        QFETCH(QRect, frame);
        QFETCH(QPoint, place);
        QCOMPARE(platform::placeWithin(frame, QRect(0, 30, 1000, 700)), place);
    }

    // Start-up puts the main window in the corner the users know, whatever the scale, and
    // never with its title bar or a part of it off the screen's free area.
    void mainWindowAtTheCorner() {
        Site s;
        auto w = s.openAtTheCorner();
        QString why;
        QVERIFY2(inside(w.get(), why), qPrintable(why));
        // A 1280 x 900 screen holds the whole window at every scale up to 2.
        QVERIFY2(areaOf(w.get()).contains(w->frameGeometry()), qPrintable(why));
        const QRect screen = w->screen()->geometry();
        const QRect frame = w->frameGeometry();
        const int allowance = platform::twipsToPixels(375, w->logicalDpiY());
        QCOMPARE(frame.right(), screen.right());
        if (screen.height() - frame.height() >= allowance)
            QCOMPARE(frame.bottom(), screen.bottom() - allowance);
        else
            QCOMPARE(frame.top(), screen.top());
    }

    // The window as designed (12210 x 8160 twips) where the screen has room for it; smaller,
    // never off the screen, where it has not.
    void mainWindowKeepsItsSizeWhereItFits() {
        Site s;
        auto w = s.openAtTheCorner();
        const QSize designed(platform::twipsToPixels(12210, w->logicalDpiX()),
                             platform::twipsToPixels(8160, w->logicalDpiY()));
        const QSize room = areaOf(w.get()).size() - (w->frameGeometry().size() - w->size());
        QCOMPARE(w->size(), designed.boundedTo(room));
    }

    // The store picker opens at the main window's bottom-right corner, beside its store list,
    // wherever the main window is; not in the screen's corner far away.
    void storePickerBesideTheMainWindow() {
        Site s;
        auto w = s.openAtTheCorner();
        const QRect area = areaOf(w.get());
        QList<QRect> placed;
        QList<QRect> owners;
        for (const QPoint &corner : {area.topLeft(), w->frameGeometry().topLeft()}) {
            w->move(corner);
            whenShown([&](QWidget *picker) {
                QCOMPARE(picker->objectName(), QStringLiteral("fmStoreDisp"));
                placed << picker->frameGeometry();
                owners << w->frameGeometry();
                QString why;
                QVERIFY2(inside(picker, why), qPrintable(why));
            });
            w->cmdSelectStore->click();
        }
        QCOMPARE(placed.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QRect expected(owners[i].right() - placed[i].width() + 1,
                                 owners[i].bottom() - placed[i].height() + 1, placed[i].width(),
                                 placed[i].height());
            if (area.contains(expected))
                QCOMPARE(placed[i], expected);
        }
        // On a screen wider than the window the two places differ: the picker went with it.
        if (owners[0] != owners[1])
            QCOMPARE(placed[1].topLeft() - placed[0].topLeft(),
                     owners[1].topLeft() - owners[0].topLeft());
    }

    // The calendar, the menu picker and the store picker open inside the screen, also after
    // the user left one partly off it.
    void dialogsInsideTheScreen_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("calendar") << "frmFgDate";
        QTest::newRow("menu picker") << "fmMenuDisp";
        QTest::newRow("store picker") << "fmStoreDisp";
    }
    void dialogsInsideTheScreen() {
        QFETCH(QString, dialog);
        Site s;
        auto w = s.openAtTheCorner();
        const auto open = [&] {
            if (dialog == u"fmStoreDisp")
                w->cmdSelectStore->click();
            else if (dialog == u"fmMenuDisp")
                w->cmdEXECMenuItem->click();
            else
                w->txtDeptDateB->calendarButton()->click();
        };
        for (int showing = 0; showing < 2; ++showing) {
            whenShown([&](QWidget *window) {
                QCOMPARE(window->objectName(), dialog);
                QString why;
                QVERIFY2(inside(window, why), qPrintable(why));
                if (showing == 0) {
                    // Dragged by its title bar far beyond the bottom-right corner.
                    const QPoint target = areaOf(window).bottomRight() - QPoint(20, 20);
                    window->windowHandle()->setFramePosition(target);
                    // At a fractional scale a pixel may round either way.
                    QTRY_VERIFY((window->frameGeometry().topLeft() - target).manhattanLength() <=
                                2);
                }
            });
            open();
        }
    }

    // A caption never touches its button's edges: half a line of room on either side, on
    // every page of the window.
    void captionsHaveRoom() {
        Site s;
        auto w = s.openAtTheCorner();
        QStringList cramped;
        for (int page = 0; page < w->tabPage->count(); ++page) {
            w->tabPage->setCurrentIndex(page);
            QApplication::processEvents();
            const auto buttons = w->findChildren<QPushButton *>();
            for (const QPushButton *button : buttons) {
                if (!button->isVisible())
                    continue;
                const QFontMetrics metrics(button->font());
                QString shown = button->text();
                shown.remove(QLatin1Char('&'));
                const int room = button->width() - metrics.horizontalAdvance(shown);
                if (room < metrics.height())
                    cramped << QStringLiteral("%1 (%2 px of room)").arg(shown).arg(room);
            }
        }
        QVERIFY2(cramped.isEmpty(), qPrintable(cramped.join(QStringLiteral(", "))));
        for (const char *caption : {"部門銷售金額統計表(C)", "期間單品銷售比較表"}) {
            bool found = false;
            for (const QPushButton *button : w->findChildren<QPushButton *>())
                found = found || button->text() == QString::fromUtf8(caption);
            QVERIFY2(found, caption);
        }
    }
};

// Offscreen, the screen is the one the issue was seen on (1280 x 900 pixels), and windows get
// frames as under a window manager; on an X server the server's screen counts.
int main(int argc, char **argv) {
    QTemporaryDir configFolder;
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == u"offscreen") {
        const QString config = configFolder.filePath(QStringLiteral("screen.json"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return 3;
        file.write(R"({"windowFrameMargins": true, "screens": [{"name": "screen", "x": 0,
                       "y": 0, "width": 1280, "height": 900, "logicalDpi": 96,
                       "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toUtf8());
    }
    QApplication app(argc, argv);
    TestPlacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_placement.moc"
