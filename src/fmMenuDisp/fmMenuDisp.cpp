/*
 * Builds the menu item picker window around a MenuList on its own grid, adds a sunken message
 * label to the bar and sets up the grid during construction. SelectItem refills the list and marks
 * again the rows whose type-and-item key was confirmed before. It then shows the window modally,
 * and on OK replaces the confirmed keys with those of the chosen rows.
 */
#include "fmMenuDisp/fmMenuDisp.h"

#include "basADODB/Session.h"
#include "basBase/Errors.h"
#include "platform/Grid.h"
#include "platform/GridView.h"

#include <QFrame>
#include <QLabel>

namespace krv {
namespace {

constexpr PickerWindow::Sizes kSizes{8145, 6240, 7755, 5535, 555};
constexpr int kMsgWidth = 6000;
constexpr int kMsgHeight = 420;

} // namespace

fmMenuDisp::fmMenuDisp(const Session &session, QWidget *parent)
    : PickerWindow(kSizes, QStringLiteral("選擇單品"), QStringLiteral("單品"), parent),
      m_list(fgList()->grid(), session) {
    setObjectName(QStringLiteral("fmMenuDisp"));
    setWindowTitle(QStringLiteral("Menu"));
    m_elaMsg = new QLabel;
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_elaMsg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    addToBar(m_elaMsg, kMsgWidth, kMsgHeight);
    guarded(QStringLiteral("fmMenuDisp_Form_Load"), ErrWriter::box(m_list.session().ui()),
            [&] { Form_Load(); });
}

// The window stays where the windowing system puts it.
void fmMenuDisp::Form_Load() {
    m_list.setupGrid();
}

// An item is known again by its type and its item number.
QString fmMenuDisp::itemKey(int row) const {
    const platform::Grid &grid = m_list.grid();
    return grid.cell(row, 0) + QLatin1Char('\t') + grid.cell(row, 1);
}

bool fmMenuDisp::SelectItem() {
    bool answer = false;
    guarded(QStringLiteral("SelectItem"), ErrWriter::box(m_list.session().ui()), [&] {
        m_list.setMode(MenuList::kMode);
        m_list.setAnswerWord(QString());
        m_list.fill();
        const auto keyOf = [this](int row) { return itemKey(row); };
        // The keys come from the same itemKey used when storing them after OK, so a row is marked
        // again only when its type and item number in columns 0 and 1 match.
        m_list.markRows(m_confirmed, keyOf);
        answer = showModal();
        if (!answer)
            return;
        // The confirmed keys are replaced only on OK, in the order chosenRows gives the rows.
        m_confirmed.clear();
        for (const int row : m_list.chosenRows())
            m_confirmed.append(keyOf(row));
    });
    return answer;
}

} // namespace krv
