#include "fmStoreDisp/PickerWindow.h"

#include "fmStoreDisp/PickerList.h"
#include "platform/Grid.h"
#include "platform/GridItemModel.h"
#include "platform/GridView.h"
#include "platform/Twips.h"
#include "platform/WindowPlace.h"

#include <QFrame>
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace krv {
namespace {

constexpr int kButtonWidth = 960;
constexpr int kButtonHeight = 465;
constexpr int kButtonGap = 30;
constexpr int kBarMargin = 75;
// Room in the first column for the open/closed mark of a group row.
constexpr int kMarkTwips = 240;
constexpr int kHeadingHeight = 300;

} // namespace

PickerWindow::PickerWindow(const Sizes &sizes, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setModal(true);
    setFixedSize(tw(sizes.formWidth), tw(sizes.tabHeight + sizes.barHeight));

    // The second page is never used: the tabs themselves are not shown.
    m_tabPage = new QTabWidget(this);
    m_tabPage->setObjectName(QStringLiteral("tabPage"));
    m_tabPage->setGeometry(0, 0, tw(sizes.formWidth), tw(sizes.tabHeight));
    m_tabPage->tabBar()->hide();
    auto *page0 = new QFrame;
    page0->setObjectName(QStringLiteral("elaPage0"));
    auto *page1 = new QFrame;
    page1->setObjectName(QStringLiteral("elaPage1"));
    m_tabPage->addTab(page0, QString());
    m_tabPage->addTab(page1, QString());

    m_fgList = new platform::GridView(page0);
    m_fgList->setObjectName(QStringLiteral("fgList"));
    m_fgList->setFixedSize(tw(sizes.listWidth), tw(sizes.listHeight));
    // The heading row takes no height of its own from the grid's view.
    m_fgList->horizontalHeader()->setMinimumHeight(tw(kHeadingHeight));
    auto *pageLayout = new QVBoxLayout(page0);
    pageLayout->addWidget(m_fgList, 0, Qt::AlignCenter);

    m_elaSBar = new QFrame(this);
    m_elaSBar->setObjectName(QStringLiteral("elaSBar"));
    m_elaSBar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_elaSBar->setGeometry(0, tw(sizes.tabHeight), tw(sizes.formWidth), tw(sizes.barHeight));

    const int buttonTop = tw((sizes.barHeight - kButtonHeight) / 2.0);
    const int cancelLeft = sizes.formWidth - kBarMargin - kButtonWidth;
    m_cmdOK = new QPushButton(QStringLiteral("確定"), m_elaSBar);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setGeometry(tw(cancelLeft - kButtonGap - kButtonWidth), buttonTop, tw(kButtonWidth),
                         tw(kButtonHeight));
    m_cmdCancel = new QPushButton(QStringLiteral("&X取消"), m_elaSBar);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setGeometry(tw(cancelLeft), buttonTop, tw(kButtonWidth), tw(kButtonHeight));
    // Enter confirms wherever the focus is (the list passes it on); Esc cancels.
    m_cmdOK->setDefault(true);

    platform::keepPlaceBetweenShowings(this);

    connect(m_fgList, &platform::GridView::gridClicked, this, &PickerWindow::fgList_Click);
    connect(m_cmdOK, &QPushButton::clicked, this, &PickerWindow::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &PickerWindow::cmdCancel_Click);
}

int PickerWindow::tw(double twips) const {
    return platform::twipsToPixels(twips, logicalDpiX());
}

bool PickerWindow::showModal() {
    m_cancelled = false;
    // The caller may have disabled its window, this one's parent, before asking: a picker
    // that inherited that would take no input at all.
    setEnabled(true);
    // The chosen rows carry their own colour, which no selection highlight may cover: the
    // current cell only shows its focus frame.
    m_fgList->setHighlight(false);
    m_fgList->setSelectionMode(QAbstractItemView::NoSelection);
    platform::Grid &grid = m_fgList->grid();
    if (grid.cols() > 0)
        grid.setColWidth(0, grid.colWidth(0) + kMarkTwips);
    // The list opens with no current row: the first focus goes to OK, not to the list (a
    // list taking the focus would make its first row current).
    m_cmdOK->setFocus();
    exec();
    return !m_cancelled && pickerList().answerWord() == u"Y";
}

void PickerWindow::fgList_Click() {
    pickerList().click();
    marksChanged();
}

void PickerWindow::cmdOK_Click() {
    if (pickerList().okCloses(selectAllTicked()))
        hide();
}

void PickerWindow::cmdCancel_Click() {
    m_cancelled = true;
    hide();
}

// Esc and the close box leave the picker as Cancel does.
void PickerWindow::reject() {
    m_cancelled = true;
    QDialog::reject();
}

} // namespace krv
