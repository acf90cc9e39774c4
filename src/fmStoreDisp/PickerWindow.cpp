#include "fmStoreDisp/PickerWindow.h"

#include "fmStoreDisp/PickerList.h"
#include "platform/Grid.h"
#include "platform/GridItemModel.h"
#include "platform/GridView.h"
#include "platform/Twips.h"
#include "platform/WindowPlace.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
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

PickerWindow::PickerWindow(const Sizes &sizes, const QString &name, const QString &listName,
                           QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setModal(true);
    setAccessibleName(name);
    resize(tw(sizes.formWidth), tw(sizes.tabHeight + sizes.barHeight));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The second page is never used: the tabs themselves are not shown. Nor does the panel
    // take the focus: Tab would stop at its hidden tabs and never reach the list.
    m_tabPage = new QTabWidget(this);
    m_tabPage->setObjectName(QStringLiteral("tabPage"));
    m_tabPage->tabBar()->hide();
    m_tabPage->setFocusPolicy(Qt::NoFocus);
    auto *page0 = new QFrame;
    page0->setObjectName(QStringLiteral("elaPage0"));
    auto *page1 = new QFrame;
    page1->setObjectName(QStringLiteral("elaPage1"));
    m_tabPage->addTab(page0, QString());
    m_tabPage->addTab(page1, QString());
    column->addWidget(m_tabPage, 1);

    m_fgList = new platform::GridView(page0);
    m_fgList->setObjectName(QStringLiteral("fgList"));
    m_fgList->setAccessibleName(listName);
    m_fgList->setMinimumSize(tw(sizes.listWidth) / 2, tw(sizes.listHeight) / 2);
    // The heading row takes no height of its own from the grid's view.
    m_fgList->horizontalHeader()->setMinimumHeight(tw(kHeadingHeight));
    // The columns fill the list's width: the last one takes what the others leave.
    m_fgList->horizontalHeader()->setStretchLastSection(true);
    // The page keeps the margins the list had in it; the list takes the rest.
    auto *pageLayout = new QVBoxLayout(page0);
    const int sideMargin = std::max(0, tw((sizes.formWidth - sizes.listWidth) / 2.0) - 4);
    pageLayout->setContentsMargins(sideMargin, sideMargin, sideMargin, sideMargin);
    pageLayout->addWidget(m_fgList);
    // Marks are check states for screen readers; each row says whether it is marked.
    m_fgList->itemModel().setCheckableRows(true);
    m_fgList->installEventFilter(this);

    m_elaSBar = new QFrame(this);
    m_elaSBar->setObjectName(QStringLiteral("elaSBar"));
    m_elaSBar->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_elaSBar->setFixedHeight(tw(sizes.barHeight));
    column->addWidget(m_elaSBar);
    m_barLayout = new QHBoxLayout(m_elaSBar);
    m_barLayout->setContentsMargins(tw(kBarMargin), 0, tw(kBarMargin), 0);
    m_barLayout->setSpacing(tw(kButtonGap));
    m_barLayout->addStretch(1);

    m_cmdOK = new QPushButton(QStringLiteral("確定"), m_elaSBar);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel = new QPushButton(QStringLiteral("&X取消"), m_elaSBar);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *button : {m_cmdOK, m_cmdCancel}) {
        button->setFixedSize(tw(kButtonWidth), tw(kButtonHeight));
        m_barLayout->addWidget(button);
    }
    // Enter confirms wherever the focus is (the list passes it on); Esc cancels.
    m_cmdOK->setDefault(true);
    // The Tab order: the list, the window's own controls, "確定", "&X取消".
    m_lastBarControl = m_fgList;
    setTabOrder(m_fgList, m_cmdOK);
    setTabOrder(m_cmdOK, m_cmdCancel);

    platform::keepPlaceBetweenShowings(this);

    connect(m_fgList, &platform::GridView::gridClicked, this, &PickerWindow::fgList_Click);
    connect(m_cmdOK, &QPushButton::clicked, this, &PickerWindow::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &PickerWindow::cmdCancel_Click);
}

int PickerWindow::tw(double twips) const {
    return platform::twipsToPixels(twips, logicalDpiX());
}

void PickerWindow::addToBar(QWidget *widget, int widthTwips, int heightTwips) {
    widget->setParent(m_elaSBar);
    widget->setFixedSize(tw(widthTwips), tw(heightTwips));
    m_barLayout->insertWidget(m_barLayout->indexOf(m_cmdOK) - 1, widget);
    setTabOrder(m_lastBarControl, widget);
    setTabOrder(widget, m_cmdOK);
    m_lastBarControl = widget;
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
    // The list takes the first focus: the arrows and Space work at once.
    m_fgList->setFocus();
    exec();
    return !m_cancelled;
}

void PickerWindow::fgList_Click() {
    pickerList().click();
    marksChanged();
}

bool PickerWindow::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_fgList && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
            return fgList_KeyPress(key->key());
    }
    return QDialog::eventFilter(watched, event);
}

// Space marks; Right and Left (or + and −) open and close the group row they stand on.
bool PickerWindow::fgList_KeyPress(int key) {
    platform::Grid &grid = m_fgList->grid();
    const int row = grid.row();
    switch (key) {
    case Qt::Key_Space:
        pickerList().toggleCurrent();
        marksChanged();
        return true;
    case Qt::Key_Right:
    case Qt::Key_Plus:
    case Qt::Key_Left:
    case Qt::Key_Minus: {
        if (row < grid.fixedRows() || !pickerList().isGroupRow(row))
            return false;
        grid.setCollapsed(row, key == Qt::Key_Left || key == Qt::Key_Minus);
        return true;
    }
    default:
        return false;
    }
}

void PickerWindow::cmdOK_Click() {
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
