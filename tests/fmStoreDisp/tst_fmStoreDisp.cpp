#include "basADODB/Connection.h"
#include "common/TestSupport.h"
#include "fmStoreDisp/PickerList.h"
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
    void cancelLeavesCallerGridAsItWas_data();
    void cancelLeavesCallerGridAsItWas();
    void okConfirmsMarksWhateverRowIsCurrent_data();
    void okConfirmsMarksWhateverRowIsCurrent();
    void selectAllThenOkWithoutCurrentRow();
    void selectAllBoxFollowsTheMarks();
    void clearedSelectAllConfirmsNoStore();
    void storeClickedTwiceAnswersTrueWithNothing();
    void currentChoiceComesBackMarked();
    void keyboardAlone();
    void listFillsTheWindow();

private:
    // Runs the action once the picker's modal loop is up; whatever the action leaves open is
    // cancelled (and fails the test).
    void whileOpen(std::function<void()> action);
    bool select();
    int rowOf(const QString &storeId) const { return grid().findRow(storeId, -1, 1); }
    int zoneRow(const QString &zone) const;
    void clickRow(int gridRow, int col = 0);
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(QApplication::focusWidget(), k, modifiers);
    }
    void setCallerStores(const QStringList &ids);
    QStringList callerStores() const;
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

void TestFmStoreDisp::setCallerStores(const QStringList &ids) {
    m_callerGrid.setRows(1);
    for (const QString &id : ids)
        m_callerGrid.addItem(id);
}

QStringList TestFmStoreDisp::callerStores() const {
    QStringList ids;
    for (int r = 1; r < m_callerGrid.rows(); ++r)
        ids << m_callerGrid.textMatrix(r, 0);
    return ids;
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

void TestFmStoreDisp::cancelLeavesCallerGridAsItWas_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("cmdCancel") << "cmdCancel";
    QTest::newRow("Alt+X") << "alt-x";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
}

// Cancel keeps the choice made before, however the marks were changed meanwhile (where the
// older picker emptied the caller's list first).
void TestFmStoreDisp::cancelLeavesCallerGridAsItWas() {
    QFETCH(QString, how);
    setCallerStores({"B02", "A01"});
    whileOpen([this, how] {
        clickRow(rowOf("A02"));
        clickRow(rowOf("B02"));
        QCOMPARE(m_picker->list().chosenStoreIDs(), (QStringList{"A02", "A01"}));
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
    QCOMPARE(callerStores(), (QStringList{"B02", "A01"}));
}

void TestFmStoreDisp::okConfirmsMarksWhateverRowIsCurrent_data() {
    QTest::addColumn<QString>("current"); // "none", a zone or a store
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("byEnter");
    for (const bool byEnter : {false, true}) {
        const char *how = byEnter ? ", Enter" : ", OK";
        QTest::newRow(qPrintable(QString("no row, box clear") + how)) << "none" << false << byEnter;
        QTest::newRow(qPrintable(QString("no row, box ticked") + how)) << "none" << true << byEnter;
        QTest::newRow(qPrintable(QString("zone row") + how)) << "A" << false << byEnter;
        QTest::newRow(qPrintable(QString("zone row, box ticked") + how)) << "B" << true << byEnter;
        QTest::newRow(qPrintable(QString("store row") + how)) << "A01" << false << byEnter;
    }
}

// OK and Enter confirm the marks as they stand, whichever row was clicked last: a zone row
// (which only folds and unfolds) used to make them do nothing at all.
void TestFmStoreDisp::okConfirmsMarksWhateverRowIsCurrent() {
    QFETCH(QString, current);
    QFETCH(bool, ticked);
    QFETCH(bool, byEnter);
    setCallerStores({"B01"});
    QStringList expected{"B01"};
    whileOpen([&] {
        if (ticked) {
            QTest::mouseClick(m_picker->chkSelectStoreAll(), Qt::LeftButton);
            expected = QStringList{"A02", "A01", "B01", "B02"};
        }
        if (current.size() == 1) {
            clickRow(zoneRow(current)); // folds it
            clickRow(zoneRow(current)); // opens it again
        } else if (current != "none") {
            clickRow(rowOf(current));
            expected.prepend(current);
        }
        if (byEnter)
            key(Qt::Key_Return);
        else
            press(m_picker->cmdOK());
        QVERIFY(!m_picker->isVisible());
    });
    QVERIFY(select());
    QCOMPARE(callerStores(), expected);
}

void TestFmStoreDisp::selectAllThenOkWithoutCurrentRow() {
    setCallerStores({});
    whileOpen([this] {
        QTest::mouseClick(m_picker->chkSelectStoreAll(), Qt::LeftButton);
        QVERIFY(m_picker->chkSelectStoreAll()->isChecked());
        press(m_picker->cmdOK());
    });
    QVERIFY(select());
    QCOMPARE(callerStores(), (QStringList{"A02", "A01", "B01", "B02"}));
    // The next opening shows every store marked, and the box says so.
    whileOpen([this] {
        QVERIFY(m_picker->chkSelectStoreAll()->isChecked());
        QCOMPARE(m_picker->list().chosenStoreIDs(), (QStringList{"A02", "A01", "B01", "B02"}));
        press(m_picker->cmdCancel());
    });
    QVERIFY(!m_picker->SelectStoreToGrid(m_callerGrid));
    QVERIFY(!m_leftOpen);
    QCOMPARE(callerStores().size(), 4);
}

// "選擇所有的分店" is ticked exactly while every store is marked, whichever way they got so.
void TestFmStoreDisp::selectAllBoxFollowsTheMarks() {
    QCheckBox *box = m_picker->chkSelectStoreAll();
    setCallerStores({});
    whileOpen([&] {
        QVERIFY(!box->isChecked());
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
        QVERIFY(box->isChecked()); // the choice of all stores comes back
        for (const char *store : {"A01", "A02", "B01", "B02"}) {
            clickRow(rowOf(store));
            QVERIFY(!box->isChecked());
        }
        for (const char *store : {"A01", "A02", "B01"}) {
            clickRow(rowOf(store));
            QVERIFY(!box->isChecked());
        }
        clickRow(rowOf("B02"));
        QVERIFY(box->isChecked()); // marked one by one
        press(m_picker->cmdOK());
    });
    QVERIFY(select());
    QCOMPARE(m_callerGrid.rows(), 5);
}

// Clearing the box unmarks every store; OK then confirms that no store is chosen.
void TestFmStoreDisp::clearedSelectAllConfirmsNoStore() {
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
        press(m_picker->cmdOK());
    });
    QVERIFY(select());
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

// Reopened, the picker shows the caller's stores marked (their zones open) and confirms them
// unchanged; a store the list no longer shows goes.
void TestFmStoreDisp::currentChoiceComesBackMarked() {
    setCallerStores({"B02", "GONE", "A01"});
    whileOpen([this] {
        QCOMPARE(m_picker->list().chosenStoreIDs(), (QStringList{"A01", "B02"}));
        QCOMPARE(grid().cellBackColor(rowOf("B02"), 1), PickerList::chosenColor());
        QVERIFY(!m_picker->chkSelectStoreAll()->isChecked());
        QVERIFY(!grid().isRowHidden(rowOf("B02")));
        press(m_picker->cmdOK());
    });
    QVERIFY(select());
    QCOMPARE(callerStores(), (QStringList{"A01", "B02"}));
}

// The whole picker by keys: the list has the focus first, Tab goes round the list, the box
// and the buttons, arrows move, Space marks a store or a whole zone, Left and Right fold and
// unfold a zone, Enter confirms.
void TestFmStoreDisp::keyboardAlone() {
    setCallerStores({});
    QStringList focusRound;
    whileOpen([&] {
        platform::GridView *list = m_picker->fgList();
        QCOMPARE(QApplication::focusWidget(), list);
        for (int i = 0; i < 4; ++i) {
            key(Qt::Key_Tab);
            focusRound << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(QApplication::focusWidget(), list);
        // The first row (zone A) is current once the list has the focus.
        QCOMPARE(grid().row(), zoneRow("A"));
        key(Qt::Key_Down); // A02
        key(Qt::Key_Down); // A01
        key(Qt::Key_Space);
        QCOMPARE(m_picker->list().chosenStoreIDs(), QStringList{"A01"});
        key(Qt::Key_Space);
        QVERIFY(m_picker->list().chosenStoreIDs().isEmpty());
        key(Qt::Key_Space);
        key(Qt::Key_Down); // zone B
        QCOMPARE(grid().row(), zoneRow("B"));
        key(Qt::Key_Left);
        QVERIFY(grid().isCollapsed(zoneRow("B")));
        QCOMPARE(grid().row(), zoneRow("B")); // folding keeps the place
        key(Qt::Key_Space);                   // marks the folded zone's stores
        QCOMPARE(m_picker->list().chosenStoreIDs(), (QStringList{"A01", "B01", "B02"}));
        key(Qt::Key_Right);
        QVERIFY(!grid().isCollapsed(zoneRow("B")));
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        QCOMPARE(grid().row(), zoneRow("A"));
        key(Qt::Key_Space); // zone A had one of two marked: now both
        QVERIFY(m_picker->chkSelectStoreAll()->isChecked());
        key(Qt::Key_Space);
        QVERIFY(!m_picker->chkSelectStoreAll()->isChecked());
        QVERIFY(m_picker->isVisible()); // no key but Enter and Esc closes
        key(Qt::Key_Enter);
        QVERIFY(!m_picker->isVisible());
    });
    QVERIFY(select());
    QCOMPARE(focusRound, (QStringList{"chkSelectStoreAll", "cmdOK", "cmdCancel", "fgList"}));
    QCOMPARE(callerStores(), (QStringList{"B01", "B02"}));
}

// The list takes the room of its page: at the window's first size as much as it ever had, and
// more when the window grows; the last column takes the width the others leave.
void TestFmStoreDisp::listFillsTheWindow() {
    const auto px = [this](int twips) {
        return platform::twipsToPixels(twips, m_picker->logicalDpiX());
    };
    whileOpen([&] {
        platform::GridView *list = m_picker->fgList();
        QVERIFY(list->width() >= px(4290));
        QVERIFY(list->height() >= px(5565) - 2);
        const QSize before = list->size();
        m_picker->resize(m_picker->size() + QSize(120, 80));
        QTRY_COMPARE(list->size(), before + QSize(120, 80));
        const QHeaderView *header = list->horizontalHeader();
        QCOMPARE(header->sectionPosition(header->count() - 1) +
                     header->sectionSize(header->count() - 1),
                 list->viewport()->width());
        m_picker->resize(m_picker->size() - QSize(120, 80));
        press(m_picker->cmdCancel());
    });
    QVERIFY(!m_picker->SelectStore());
    QVERIFY(!m_leftOpen);
}

QTEST_MAIN(TestFmStoreDisp)
#include "tst_fmStoreDisp.moc"
