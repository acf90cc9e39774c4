#include "basADODB/Connection.h"
#include "common/TestSupport.h"
#include "fmMenuDisp/fmMenuDisp.h"
#include "platform/Fonts.h"
#include "platform/Grid.h"
#include "platform/GridItemModel.h"
#include "platform/GridView.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace krv;

class TestFmMenuDisp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void look();
    void typesOpenOnClickAndItemsAreChosen();
    void okConfirmsWhateverRowIsCurrent_data();
    void okConfirmsWhateverRowIsCurrent();
    void itemClickedTwiceAnswersTrueWithNothing();
    void cancelAnswersFalseWhateverWasMarked_data();
    void cancelAnswersFalseWhateverWasMarked();
    void nextOpeningShowsTheConfirmedChoice();
    void keyboardAlone();

private:
    void whileOpen(std::function<void()> action);
    void clickRow(int gridRow);
    void press(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
    int visibleRows() const { return m_picker->fgList()->itemModel().rowCount(); }

    std::unique_ptr<test::TempSite> m_site;
    std::unique_ptr<test::RecordingUi> m_recorder;
    std::unique_ptr<test::TestDatabase> m_db;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<QWidget> m_owner;
    fmMenuDisp *m_picker = nullptr;
    bool m_leftOpen = false;
};

void TestFmMenuDisp::initTestCase() {
    platform::installFontSubstitutions();
    m_site = std::make_unique<test::TempSite>();
    m_recorder = std::make_unique<test::RecordingUi>();
    m_db = std::make_unique<test::TestDatabase>("sqlite", m_site->root());
    m_db->createHeadOffice();
    m_db->exec({"INSERT INTO menutype VALUES (1, '飯類', NULL)",
                "INSERT INTO menutype VALUES (2, '空類', NULL)",
                "INSERT INTO menutype VALUES (3, '湯類', NULL)",
                "INSERT INTO menuitem VALUES (11, '排骨飯', 'C11', 'K1', NULL, NULL, 1)",
                "INSERT INTO menuitem VALUES (12, '雞腿飯', 'C12', 'K1', NULL, NULL, 1)",
                "INSERT INTO menuitem VALUES (31, '貢丸湯', 'C31', 'K2', NULL, NULL, 3)"});
    m_session = std::make_unique<Session>(*m_recorder);
    QVERIFY(ConnectADO(m_db->connectionString(), m_session->connection));
    m_owner = std::make_unique<QWidget>();
}

// Each test meets a picker of its own: a picker remembers the choice confirmed last.
void TestFmMenuDisp::init() {
    m_leftOpen = false;
    delete m_picker;
    m_picker = new fmMenuDisp(*m_session, m_owner.get());
}

void TestFmMenuDisp::cleanupTestCase() {
    m_owner.reset();
    m_session.reset();
}

void TestFmMenuDisp::whileOpen(std::function<void()> action) {
    QTimer::singleShot(0, m_picker, [this, action] {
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

void TestFmMenuDisp::clickRow(int gridRow) {
    platform::GridView *view = m_picker->fgList();
    const QModelIndex index = view->itemModel().index(view->itemModel().modelRow(gridRow), 1);
    QVERIFY(index.isValid());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

void TestFmMenuDisp::look() {
    QCOMPARE(m_picker->windowTitle(), QStringLiteral("Menu"));
    const auto px = [this](int twips) {
        return platform::twipsToPixels(twips, m_picker->logicalDpiX());
    };
    QCOMPARE(m_picker->size(), QSize(px(8145), px(6795)));
    QCOMPARE(m_picker->listGrid().formatString(), QStringLiteral("No|Menu類別/品號|品項名稱|部門"));
    // Every heading fits its column at the font the heading is drawn with.
    whileOpen([&] {
        // The list takes its page (as much room as it ever had), and more as the window grows;
        // the last column takes the width the others leave.
        platform::GridView *list = m_picker->fgList();
        QVERIFY(list->width() >= px(7755));
        QVERIFY(list->height() >= px(5535) - 2);
        const QSize before = list->size();
        m_picker->resize(m_picker->size() + QSize(200, 100));
        QTRY_COMPARE(list->size(), before + QSize(200, 100));
        const QHeaderView *last = list->horizontalHeader();
        QCOMPARE(last->sectionPosition(3) + last->sectionSize(3), list->viewport()->width());
        const QHeaderView *header = m_picker->fgList()->horizontalHeader();
        const QAbstractItemModel *model = header->model();
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin);
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString text = model->headerData(c, Qt::Horizontal).toString();
            const QVariant font = model->headerData(c, Qt::Horizontal, Qt::FontRole);
            const QFontMetrics metrics(font.isValid() ? font.value<QFont>() : header->font());
            const int needed = metrics.horizontalAdvance(text) + margins;
            QVERIFY2(header->sectionSize(c) >= needed, qPrintable(QStringLiteral("%1: %2 < %3")
                                                                      .arg(text)
                                                                      .arg(header->sectionSize(c))
                                                                      .arg(needed)));
        }
        press(m_picker->cmdCancel());
    });
    QVERIFY(!m_picker->SelectItem());
}

void TestFmMenuDisp::typesOpenOnClickAndItemsAreChosen() {
    whileOpen([this] {
        QCOMPARE(visibleRows(), 3); // the type rows alone
        clickRow(1);
        QCOMPARE(visibleRows(), 5);
        clickRow(5); // 湯類
        QCOMPARE(visibleRows(), 6);
        clickRow(6); // 貢丸湯
        clickRow(3); // 雞腿飯
        clickRow(1);
        QCOMPARE(visibleRows(), 4);
        clickRow(6);
        clickRow(6);
        press(m_picker->cmdOK());
    });
    QVERIFY(m_picker->SelectItem());
    QVERIFY(!m_leftOpen);
    QCOMPARE(m_picker->chosenItemNames(), (QStringList{"雞腿飯", "貢丸湯"}));
    // The caller may also walk the list itself.
    const platform::Grid &list = m_picker->listGrid();
    QVERIFY(list.isSelected(3) && list.rowData(3) == "I");
    QCOMPARE(list.textMatrix(3, 2), QStringLiteral("雞腿飯"));
}

void TestFmMenuDisp::okConfirmsWhateverRowIsCurrent_data() {
    QTest::addColumn<int>("row"); // the row clicked last; 0: none
    QTest::addColumn<bool>("byEnter");
    QTest::newRow("no row, OK") << 0 << false;
    QTest::newRow("no row, Enter") << 0 << true;
    QTest::newRow("open type, OK") << 1 << false;
    QTest::newRow("empty type, Enter") << 4 << true;
}

// OK and Enter confirm the marks as they stand whichever row is current: they used to do
// nothing on a type row. With nothing marked the caller finds no item and says so.
void TestFmMenuDisp::okConfirmsWhateverRowIsCurrent() {
    QFETCH(int, row);
    QFETCH(bool, byEnter);
    whileOpen([&] {
        if (row > 0)
            clickRow(row);
        if (byEnter)
            key(Qt::Key_Return);
        else
            press(m_picker->cmdOK());
        QVERIFY(!m_picker->isVisible());
    });
    QVERIFY(m_picker->SelectItem());
    QVERIFY(!m_leftOpen);
    QVERIFY(m_picker->chosenItemNames().isEmpty());
}

void TestFmMenuDisp::itemClickedTwiceAnswersTrueWithNothing() {
    whileOpen([this] {
        clickRow(1);
        clickRow(2);
        clickRow(2);
        press(m_picker->cmdOK());
    });
    QVERIFY(m_picker->SelectItem());
    QVERIFY(!m_leftOpen);
    QVERIFY(m_picker->chosenItemNames().isEmpty());
}

void TestFmMenuDisp::cancelAnswersFalseWhateverWasMarked_data() {
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("cmdCancel") << false;
    QTest::newRow("Esc") << true;
}

void TestFmMenuDisp::cancelAnswersFalseWhateverWasMarked() {
    QFETCH(bool, byEsc);
    whileOpen([this, byEsc] {
        clickRow(1);
        clickRow(2);
        if (byEsc)
            QTest::keyClick(m_picker, Qt::Key_Escape);
        else
            press(m_picker->cmdCancel());
    });
    QVERIFY(!m_picker->SelectItem());
    QVERIFY(!m_leftOpen);
}

// The next opening shows the items confirmed last, their types open; a cancelled opening
// changes nothing of that.
void TestFmMenuDisp::nextOpeningShowsTheConfirmedChoice() {
    whileOpen([this] {
        clickRow(1);
        clickRow(2);
        press(m_picker->cmdOK());
    });
    QVERIFY(m_picker->SelectItem());
    QCOMPARE(m_picker->chosenItemNames(), QStringList{"排骨飯"});
    whileOpen([this] {
        QCOMPARE(visibleRows(), 5); // 飯類 open, the other types closed
        QCOMPARE(m_picker->chosenItemNames(), QStringList{"排骨飯"});
        clickRow(3);
        clickRow(2);
        press(m_picker->cmdCancel());
    });
    QVERIFY(!m_picker->SelectItem());
    whileOpen([this] {
        QCOMPARE(m_picker->chosenItemNames(), QStringList{"排骨飯"});
        press(m_picker->cmdOK());
    });
    QVERIFY(m_picker->SelectItem());
    QCOMPARE(m_picker->chosenItemNames(), QStringList{"排骨飯"});
    QVERIFY(!m_leftOpen);
}

// By keys alone: the list has the focus, Right opens a type and Left closes it, the arrows
// move, Space marks an item or a whole type, Tab goes on to the buttons, Enter confirms.
void TestFmMenuDisp::keyboardAlone() {
    QStringList focusRound;
    whileOpen([&] {
        QCOMPARE(QApplication::focusWidget(), m_picker->fgList());
        platform::Grid &grid = m_picker->listGrid();
        QCOMPARE(grid.row(), 1); // 飯類
        key(Qt::Key_Right);
        QCOMPARE(visibleRows(), 5);
        key(Qt::Key_Down);
        key(Qt::Key_Down);
        key(Qt::Key_Space); // 雞腿飯
        key(Qt::Key_Down);  // 空類
        key(Qt::Key_Space); // nothing beneath it
        key(Qt::Key_Down);  // 湯類, closed
        key(Qt::Key_Space); // marks 貢丸湯 unseen
        QCOMPARE(m_picker->chosenItemNames(), (QStringList{"雞腿飯", "貢丸湯"}));
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        key(Qt::Key_Up);
        QCOMPARE(grid.row(), 1);
        key(Qt::Key_Left);
        QCOMPARE(visibleRows(), 3);
        for (int i = 0; i < 3; ++i) {
            key(Qt::Key_Tab);
            focusRound << QApplication::focusWidget()->objectName();
        }
        key(Qt::Key_Return);
        QVERIFY(!m_picker->isVisible());
    });
    QVERIFY(m_picker->SelectItem());
    QVERIFY(!m_leftOpen);
    QCOMPARE(focusRound, (QStringList{"cmdOK", "cmdCancel", "fgList"}));
    QCOMPARE(m_picker->chosenItemNames(), (QStringList{"雞腿飯", "貢丸湯"}));
}

QTEST_MAIN(TestFmMenuDisp)
#include "tst_fmMenuDisp.moc"
