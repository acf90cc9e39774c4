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
    void init() { m_leftOpen = false; }
    void look();
    void typesOpenOnClickAndItemsAreChosen();
    void okOnTypeRowKeepsWindowOpen();
    void itemClickedTwiceAnswersTrueWithNothing();
    void cancelAnswersFalseWhateverWasMarked_data();
    void cancelAnswersFalseWhateverWasMarked();
    void nextOpeningForgetsMarks();

private:
    void whileOpen(std::function<void()> action);
    void clickRow(int gridRow);
    void press(QPushButton *button) { QTest::mouseClick(button, Qt::LeftButton); }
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
    QCOMPARE(m_picker->fgList()->size(), QSize(px(7755), px(5535)));
    QCOMPARE(m_picker->listGrid().formatString(), QStringLiteral("No|Menu類別|品項名稱|"));
    // Every heading fits its column at the font the heading is drawn with.
    whileOpen([this] {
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
        press(m_picker->cmdOK()); // the current row is a type row: stays open
        QVERIFY(m_picker->isVisible());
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

void TestFmMenuDisp::okOnTypeRowKeepsWindowOpen() {
    whileOpen([this] {
        press(m_picker->cmdOK()); // no current row
        QVERIFY(m_picker->isVisible());
        clickRow(4);
        press(m_picker->cmdOK()); // an empty type
        QVERIFY(m_picker->isVisible());
        press(m_picker->cmdCancel());
    });
    QVERIFY(!m_picker->SelectItem());
    QVERIFY(!m_leftOpen);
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

void TestFmMenuDisp::nextOpeningForgetsMarks() {
    whileOpen([this] {
        clickRow(1);
        clickRow(2);
        press(m_picker->cmdOK());
    });
    QVERIFY(m_picker->SelectItem());
    QCOMPARE(m_picker->chosenItemNames(), QStringList{"排骨飯"});
    whileOpen([this] {
        QCOMPARE(visibleRows(), 3);
        QVERIFY(m_picker->chosenItemNames().isEmpty());
        press(m_picker->cmdCancel());
    });
    QVERIFY(!m_picker->SelectItem());
    QVERIFY(!m_leftOpen);
}

QTEST_MAIN(TestFmMenuDisp)
#include "tst_fmMenuDisp.moc"
