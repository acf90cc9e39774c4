#include "common/AccessibleNames.h"
#include "platform/Accessibility.h"
#include "platform/Grid.h"
#include "platform/GridItemModel.h"
#include "platform/GridView.h"
#include "platform/StatusPanel.h"
#include "platform/WindowProgress.h"

#include <QAccessible>
#include <QDialog>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace krv;

namespace {

// Counts the times a widget is shown: an announcement is a notification showing again.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget *widget) { widget->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

platform::Announcer *announcerOf(QWidget *panel) {
    return panel->findChild<platform::Announcer *>();
}

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The status line is a status bar named by its message, and every new message shows a
    // notification with its text: what screen readers speak at once.
    void statusLineSpeaksEveryNewMessage() {
        QWidget window;
        auto *panel = new platform::StatusPanel(&window);
        panel->setCaption(QStringLiteral("V.1.0.0")); // before the window shows
        platform::Announcer *announcer = announcerOf(panel);
        QVERIFY(announcer);
        ShowCounter counter(announcer);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window's first showing repeats no old message.
        QVERIFY(!announcer->isVisible());
        QCOMPARE(counter.shows, 0);

        QCOMPARE(test::accessibleRole(panel), QAccessible::StatusBar);
        QCOMPARE(test::accessibleName(panel), QStringLiteral("V.1.0.0"));
        QCOMPARE(test::accessibleRole(announcer), QAccessible::Notification);

        panel->setCaption(QStringLiteral("作業已取消"));
        QCOMPARE(test::accessibleName(panel), QStringLiteral("作業已取消"));
        QCOMPARE(test::accessibleName(announcer), QStringLiteral("作業已取消"));
        QVERIFY(announcer->isVisible());
        QCOMPARE(counter.shows, 1);
        // The same message again is news again (the same action failed once more).
        panel->setCaption(QStringLiteral("作業已取消"));
        QCOMPARE(counter.shows, 2);
        // A cleared line says nothing.
        panel->setCaption(QString());
        QCOMPARE(counter.shows, 2);
        QCOMPARE(test::accessibleName(panel), QString());
        // The notification takes neither room nor input.
        QCOMPARE(announcer->size(), QSize(0, 0));
        QCOMPARE(announcer->focusPolicy(), Qt::NoFocus);
    }

    // A window given a role is announced by it, with its name.
    void givenRoleIsTheOneAnnounced() {
        QWidget window;
        platform::setAccessibleRole(&window, QAccessible::Window);
        window.setAccessibleName(QStringLiteral("區間產品銷售比較表"));
        QWidget plain;
        QCOMPARE(test::accessibleRole(&window), QAccessible::Window);
        QCOMPARE(test::accessibleName(&window), QStringLiteral("區間產品銷售比較表"));
        QCOMPARE(test::accessibleRole(&plain), QAccessible::Client);
    }

    // In a list whose rows are marked, every cell of a row reads checked while the row is
    // marked, and a group row while all the rows beneath it are, folded or not.
    void markedRowsReadChecked() {
        platform::GridView view;
        platform::Grid &grid = view.grid();
        grid.setFormatString(QStringLiteral("區域別|店代號"));
        for (const char *row : {"A\t", "A\tA01", "A\tA02", "B\t", "C\t", "C\tC01"})
            grid.addItem(QString::fromUtf8(row));
        for (const int node : {1, 4, 5})
            grid.setIsSubtotal(node, true);
        view.itemModel().setCheckableRows(true);
        view.resize(300, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QAccessibleTableInterface *table = test::accessible(&view)->tableInterface();
        QVERIFY(table);
        const auto checkedAt = [&](int gridRow, int col) {
            QAccessibleInterface *cell = table->cellAt(view.itemModel().modelRow(gridRow), col);
            return cell && cell->state().checked;
        };
        // A group row says whether it is open; the other cells read as they show.
        QCOMPARE(table->cellAt(view.itemModel().modelRow(1), 0)->text(QAccessible::Name),
                 QStringLiteral("A（已展開）"));
        QCOMPARE(table->cellAt(view.itemModel().modelRow(2), 1)->text(QAccessible::Name),
                 QStringLiteral("A01"));
        QVERIFY(!checkedAt(1, 0) && !checkedAt(2, 1));
        grid.setSelected(2, true);
        QVERIFY(checkedAt(2, 0));
        QVERIFY(checkedAt(2, 1));
        QVERIFY(!checkedAt(1, 0)); // one of two
        QCOMPARE(view.itemModel().index(0, 0).data(Qt::CheckStateRole).toInt(),
                 int(Qt::PartiallyChecked));
        grid.setSelected(3, true);
        QVERIFY(checkedAt(1, 0));
        QVERIFY(checkedAt(1, 1));
        QVERIFY(!checkedAt(4, 0)); // a group with nothing beneath it
        // Folded, a group still reads the marks beneath it (the cells are read from the model
        // here: without a screen reader Qt keeps no cell of a rebuilt list up to date).
        grid.setCollapsed(5, true);
        grid.setSelected(6, true);
        const QModelIndex folded = view.itemModel().index(view.itemModel().modelRow(5), 0);
        QCOMPARE(folded.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(folded.data(Qt::AccessibleTextRole).toString(), QStringLiteral("C（已收合）"));
        // Lists that are not marked that way say nothing of it.
        view.itemModel().setCheckableRows(false);
        QVERIFY(!view.itemModel().index(1, 0).data(Qt::CheckStateRole).isValid());
        QVERIFY(!(view.itemModel().flags(view.itemModel().index(1, 0)) & Qt::ItemIsUserCheckable));
    }

    // The marks show by their colour alone: no check box is drawn into the cells.
    void marksDrawNoCheckBox() {
        platform::GridView plain;
        platform::GridView marked;
        for (platform::GridView *view : {&plain, &marked}) {
            view->grid().setFormatString(QStringLiteral("店代號"));
            view->grid().addItem(u"A01");
            view->grid().setSelected(1, true);
            view->setHighlight(false);
            view->setSelectionMode(QAbstractItemView::NoSelection);
            view->resize(200, 100);
            view->show();
            QVERIFY(QTest::qWaitForWindowExposed(view));
        }
        marked.itemModel().setCheckableRows(true);
        QCOMPARE(marked.viewport()->grab().toImage(), plain.viewport()->grab().toImage());
    }

    // The progress window: what it is, what it does and how far it is, named.
    void progressWindowNamed() {
        platform::WindowProgress::setShowDelay(0);
        QWidget over;
        over.show();
        platform::WindowProgress progress(&over);
        progress.feedback().setStage(QStringLiteral("讀取分店資料"), 4, QStringLiteral("家分店"));
        progress.feedback().setDoneNow(1);
        QDialog *window = progress.window();
        QVERIFY(window);
        QCOMPARE(test::accessibleName(window), QStringLiteral("處理中"));
        QCOMPARE(test::accessibleRole(window), QAccessible::Dialog);
        QCOMPARE(test::unnamedReachableControls(window), QStringList());
        const auto *bar = window->findChild<QWidget *>(QStringLiteral("barProgress"));
        QCOMPARE(test::accessibleName(const_cast<QWidget *>(bar)), QStringLiteral("進度"));
        QCOMPARE(test::accessibleName(window->findChild<QPushButton *>()), QStringLiteral("取消"));
        platform::WindowProgress::setShowDelay(500);
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
