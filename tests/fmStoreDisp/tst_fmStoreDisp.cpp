#include "basADODB/Connection.h"
#include "common/TestSupport.h"
#include "fmStoreDisp/fmStoreDisp.h"
#include "platform/Grid.h"
#include "platform/GridItemModel.h"
#include "platform/GridView.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace krv;

class TestFmStoreDisp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void lookAndPlace();
    void clickedStoresReachCallerInListOrder();
    void enterConfirms_data();
    void enterConfirms();
    void chosenColourShowsOnCurrentRow();
    void cancelEmptiesCallerGrid_data();
    void cancelEmptiesCallerGrid();
    void okOnZoneRowKeepsWindowOpen();
    void selectAllThenOkWithoutCurrentRow();
    void selectAllBoxFollowsTheMarks();
    void clearedSelectAllAnswersFalse();
    void storeClickedTwiceAnswersTrueWithNothing();

private:
    // Runs the action once the picker's modal loop is up; whatever the action leaves open is
    // cancelled (and fails the test).
    void whileOpen(std::function<void()> action);
    bool select();
    int rowOf(const QString &storeId) const { return grid().findRow(storeId, -1, 1); }
    int zoneRow(const QString &zone) const;
    void clickRow(int gridRow, int col = 0);
    void press(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    platform::Grid &grid() const { return m_picker->fgList()->grid(); }

    std::unique_ptr<test::TempSite> m_site;
    std::unique_ptr<test::RecordingUi> m_recorder;
    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<QWidget> m_owner;
    fmStoreDisp *m_picker = nullptr;
    platform::Grid m_callerGrid; // the main window's fgStore
    bool m_leftOpen = false;
};

void TestFmStoreDisp::initTestCase() {
    m_site = std::make_unique<test::TempSite>();
    m_recorder = std::make_unique<test::RecordingUi>();
    m_db = std::make_unique<test::TestDatabase>("sqlite", m_site->root());
    m_db->createHeadOffice();
    m_db->exec({"INSERT INTO store VALUES ('A01', 'A', 2, '1')",
                "INSERT INTO store VALUES ('A02', 'A', 1, '1')",
                "INSERT INTO store VALUES ('B01', 'B', 1, '1')",
                "INSERT INTO store VALUES ('B02', 'B', 2, '1')",
                "INSERT INTO store VALUES ('B03', 'B', 3, '1')",
                "INSERT INTO store VALUES ('X01', 'XXX', 1, '1')",
                "INSERT INTO StoreRight VALUES ('B03', 'QX', 'YGKIT', 'Y')"});
    m_session = std::make_unique<Session>(*m_recorder);
    m_session->apID = QStringLiteral("QX");
    m_session->grpID = QStringLiteral("YGKIT");
    QVERIFY(ConnectADO(m_db->connectionString(), m_session->connection));
    m_owner = std::make_unique<QWidget>();
    m_picker = new fmStoreDisp(*m_session, m_owner.get());
    m_callerGrid.setFormatString(QStringLiteral("店代號"));
}

void TestFmStoreDisp::cleanupTestCase() {
    m_owner.reset();
    m_session.reset();
}

void TestFmStoreDisp::init() {
    m_leftOpen = false;
    m_picker->chkSelectStoreAll()->setChecked(false);
    m_callerGrid.setRows(1);
    m_callerGrid.addItem(u"OLD");
}

void TestFmStoreDisp::whileOpen(std::function<void()> action) {
    QTimer::singleShot(0, m_picker, [this, action] {
        QVERIFY(m_picker->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), m_picker);
        // As on a desktop, the shown window is the active one and its focus is placed.
        QApplication::setActiveWindow(m_picker);
        action();
        if (m_picker->isVisible()) {
            m_leftOpen = true;
            m_picker->reject();
        }
    });
}

bool TestFmStoreDisp::select() {
    const bool answer = m_picker->SelectStoreToGrid(m_callerGrid);
    if (m_leftOpen)
        qWarning("the picker stayed open");
    return answer && !m_leftOpen;
}

int TestFmStoreDisp::zoneRow(const QString &zone) const {
    for (int r = 1; r < grid().rows(); ++r)
        if (grid().rowData(r) == "X" && grid().textMatrix(r, 0) == zone)
            return r;
    return -1;
}

void TestFmStoreDisp::clickRow(int gridRow, int col) {
    platform::GridView *view = m_picker->fgList();
    const QModelIndex index = view->itemModel().index(view->itemModel().modelRow(gridRow), col);
    QVERIFY(index.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

void TestFmStoreDisp::lookAndPlace() {
    QVERIFY(m_picker->windowTitle().isEmpty());
    const auto px = [this](int twips) {
        return platform::twipsToPixels(twips, m_picker->logicalDpiX());
    };
    QCOMPARE(m_picker->size(), QSize(px(4560), px(6825)));
    QCOMPARE(m_picker->fgList()->size(), QSize(px(4290), px(5565)));
    QCOMPARE(m_picker->cmdOK()->text(), QStringLiteral("確定"));
    QCOMPARE(m_picker->cmdCancel()->text(), QStringLiteral("&X取消"));
    QCOMPARE(m_picker->cmdCancel()->size(), QSize(px(960), px(465)));
    QCOMPARE(m_picker->chkSelectStoreAll()->text(), QStringLiteral("選擇所有的分店"));
    QCOMPARE(grid().formatString(), QStringLiteral("區域別|店代號"));
    whileOpen([this] {
        // Placed at the bottom right of the window it belongs to, inside the screen.
        QCOMPARE(m_picker->frameGeometry().bottomRight(), m_owner->frameGeometry().bottomRight());
        QVERIFY(m_picker->screen()->availableGeometry().contains(m_picker->frameGeometry()));
        // Every zone open; the hidden store and zone XXX are not listed.
        QCOMPARE(m_picker->fgList()->itemModel().rowCount(), 6);
        QVERIFY(m_picker->fgList()->horizontalHeader()->height() > 10); // the heading shows
        QCOMPARE(rowOf("B03"), -1);
        QCOMPARE(zoneRow("XXX"), -1);
        press(m_picker->cmdCancel());
    });
    QVERIFY(!m_picker->SelectStore());
    QVERIFY(!m_leftOpen);
}

void TestFmStoreDisp::clickedStoresReachCallerInListOrder() {
    whileOpen([this] {
        clickRow(rowOf("B02"), 1);
        clickRow(rowOf("A01"), 0);
        QVERIFY(m_picker->isVisible()); // clicks choose, they do not close
        press(m_picker->cmdOK());
    });
    QVERIFY(select());
    QCOMPARE(m_callerGrid.rows(), 3);
    QCOMPARE(m_callerGrid.textMatrix(1, 0), QStringLiteral("A01"));
    QCOMPARE(m_callerGrid.textMatrix(2, 0), QStringLiteral("B02"));
}

// Enter is OK wherever the focus is after marking (Esc is Cancel, below).
void TestFmStoreDisp::enterConfirms_data() {
    QTest::addColumn<bool>("tickAll");
    QTest::addColumn<QStringList>("stores");
    QTest::newRow("rows clicked, focus in the list") << false << QStringList{"A01", "B02"};
    QTest::newRow("select-all ticked, focus on the box")
        << true << QStringList{"A02", "A01", "B01", "B02"};
}

void TestFmStoreDisp::enterConfirms() {
    QFETCH(bool, tickAll);
    QFETCH(QStringList, stores);
    whileOpen([&] {
        QWidget *focus = m_picker->fgList();
        if (tickAll) {
            focus = m_picker->chkSelectStoreAll();
            QTest::mouseClick(focus, Qt::LeftButton);
        } else {
            clickRow(rowOf("B02"));
            clickRow(rowOf("A01"));
        }
        QCOMPARE(QApplication::focusWidget(), focus);
        QTest::keyClick(focus, Qt::Key_Return);
        QVERIFY(!m_picker->isVisible());
    });
    QVERIFY(select());
    QStringList reached;
    for (int r = 1; r < m_callerGrid.rows(); ++r)
        reached << m_callerGrid.textMatrix(r, 0);
    QCOMPARE(reached, stores);
}

// The row just clicked is the current one; the view's own highlight must not hide its mark.
void TestFmStoreDisp::chosenColourShowsOnCurrentRow() {
    QColor chosenShown;
    QColor otherShown;
    whileOpen([&] {
        const int b01 = rowOf("B01");
        clickRow(b01, 1);
        platform::GridView *view = m_picker->fgList();
        const QImage image = view->viewport()->grab().toImage();
        // Column 0: the clicked cell itself carries the focus frame.
        const auto shownAt = [&](int gridRow) {
            const QRect cell =
                view->visualRect(view->itemModel().index(view->itemModel().modelRow(gridRow), 0));
            return image.pixelColor(cell.right() - 3, cell.center().y());
        };
        chosenShown = shownAt(b01);
        otherShown = shownAt(rowOf("B02"));
        press(m_picker->cmdOK());
    });
    QVERIFY(select());
    QCOMPARE(chosenShown.rgb(), QColor(0x80, 0xFF, 0xFF).rgb());
    QVERIFY(otherShown.rgb() != chosenShown.rgb());
}

void TestFmStoreDisp::cancelEmptiesCallerGrid_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("cmdCancel") << "cmdCancel";
    QTest::newRow("Alt+X") << "alt-x";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
}

void TestFmStoreDisp::cancelEmptiesCallerGrid() {
    QFETCH(QString, how);
    whileOpen([this, how] {
        clickRow(rowOf("A01"));
        if (how == "cmdCancel") {
            press(m_picker->cmdCancel());
        } else if (how == "alt-x") {
            // The mnemonic clicks the button after a moment.
            QTest::keyClick(m_picker, Qt::Key_X, Qt::AltModifier);
            QTRY_VERIFY(!m_picker->isVisible());
        } else if (how == "esc") {
            QTest::keyClick(m_picker, Qt::Key_Escape);
        } else {
            m_picker->close();
        }
        QVERIFY(!m_picker->isVisible());
    });
    QVERIFY(!m_picker->SelectStoreToGrid(m_callerGrid));
    QVERIFY(!m_leftOpen);
    QCOMPARE(m_callerGrid.rows(), 1);
}

void TestFmStoreDisp::okOnZoneRowKeepsWindowOpen() {
    whileOpen([this] {
        const int zoneB = zoneRow("B");
        clickRow(zoneB);
        QCOMPARE(grid().row(), zoneB);
        QVERIFY(grid().isCollapsed(zoneB));
        QCOMPARE(m_picker->fgList()->itemModel().rowCount(), 4); // B01 and B02 folded away
        press(m_picker->cmdOK());
        QVERIFY(m_picker->isVisible());
        clickRow(zoneB);
        QCOMPARE(m_picker->fgList()->itemModel().rowCount(), 6);
        clickRow(rowOf("B01"));
        press(m_picker->cmdOK());
    });
    QVERIFY(select());
    QCOMPARE(m_callerGrid.rows(), 2);
    QCOMPARE(m_callerGrid.textMatrix(1, 0), QStringLiteral("B01"));
}

void TestFmStoreDisp::selectAllThenOkWithoutCurrentRow() {
    // Left with the focus in the list, which must not give the list a current row next time.
    whileOpen([this] {
        clickRow(rowOf("A01"));
        QCOMPARE(QApplication::focusWidget(), m_picker->fgList());
        QTest::keyClick(m_picker->fgList(), Qt::Key_Escape);
    });
    QVERIFY(!m_picker->SelectStore());
    whileOpen([this] {
        press(m_picker->cmdOK()); // no current row, box clear: stays open
        QVERIFY(m_picker->isVisible());
        QTest::mouseClick(m_picker->chkSelectStoreAll(), Qt::LeftButton);
        QVERIFY(m_picker->chkSelectStoreAll()->isChecked());
        QCOMPARE(grid().row(), 0);
        press(m_picker->cmdOK());
    });
    QVERIFY(select());
    QCOMPARE(m_callerGrid.rows(), 5);
    QCOMPARE(m_callerGrid.textMatrix(1, 0), QStringLiteral("A02"));
    QCOMPARE(m_callerGrid.textMatrix(4, 0), QStringLiteral("B02"));
    // The list does not keep the marks, and the box does not claim them: OK without a
    // current row keeps the window open again.
    whileOpen([this] {
        QVERIFY(!m_picker->chkSelectStoreAll()->isChecked());
        QVERIFY(m_picker->list().chosenStoreIDs().isEmpty());
        press(m_picker->cmdOK());
        QVERIFY(m_picker->isVisible());
        press(m_picker->cmdCancel());
    });
    QVERIFY(!m_picker->SelectStoreToGrid(m_callerGrid));
    QVERIFY(!m_leftOpen);
}

// "選擇所有的分店" is ticked exactly while every store is marked, whichever way they got so.
void TestFmStoreDisp::selectAllBoxFollowsTheMarks() {
    QCheckBox *box = m_picker->chkSelectStoreAll();
    whileOpen([&] {
        QTest::mouseClick(box, Qt::LeftButton);
        clickRow(rowOf("B01"));
        QVERIFY(!box->isChecked()); // some stores marked, not all
        QCOMPARE(m_picker->list().chosenStoreIDs().size(), 3);
        clickRow(rowOf("B01"));
        QVERIFY(box->isChecked());
        press(m_picker->cmdOK());
    });
    QVERIFY(select());
    QCOMPARE(m_callerGrid.rows(), 5);
    whileOpen([&] {
        QVERIFY(!box->isChecked());
        for (const char *store : {"A01", "A02", "B01", "B02"}) {
            QVERIFY(!box->isChecked());
            clickRow(rowOf(store));
        }
        QVERIFY(box->isChecked()); // marked one by one
        press(m_picker->cmdOK());
    });
    QVERIFY(select());
    QCOMPARE(m_callerGrid.rows(), 5);
}

void TestFmStoreDisp::clearedSelectAllAnswersFalse() {
    whileOpen([this] {
        QTest::mouseClick(m_picker->chkSelectStoreAll(), Qt::LeftButton);
        QTest::mouseClick(m_picker->chkSelectStoreAll(), Qt::LeftButton);
        clickRow(zoneRow("A"));
        clickRow(zoneRow("A"));
        clickRow(rowOf("A02"));
        clickRow(rowOf("A02"));
        QCOMPARE(m_picker->list().answerWord(), QStringLiteral("Y"));
        QTest::mouseClick(m_picker->chkSelectStoreAll(), Qt::LeftButton);
        QTest::mouseClick(m_picker->chkSelectStoreAll(), Qt::LeftButton);
        QCOMPARE(m_picker->list().answerWord(), QStringLiteral("N"));
        press(m_picker->cmdOK()); // current row A02: closes
    });
    QVERIFY(!m_picker->SelectStoreToGrid(m_callerGrid));
    QVERIFY(!m_leftOpen);
    QCOMPARE(m_callerGrid.rows(), 1);
}

void TestFmStoreDisp::storeClickedTwiceAnswersTrueWithNothing() {
    whileOpen([this] {
        clickRow(rowOf("A02"));
        clickRow(rowOf("A02"));
        press(m_picker->cmdOK());
    });
    QVERIFY(select());
    QCOMPARE(m_callerGrid.rows(), 1);
}

QTEST_MAIN(TestFmStoreDisp)
#include "tst_fmStoreDisp.moc"
