#include "fmStoreDisp/fmStoreDisp.h"

#include "basADODB/Session.h"
#include "basBase/Errors.h"
#include "basBase/FormPlacement.h"
#include "platform/Grid.h"
#include "platform/GridView.h"
#include "platform/WindowPlace.h"

#include <QCheckBox>
#include <QFrame>

namespace krv {
namespace {

constexpr PickerWindow::Sizes kSizes{4560, 6270, 4290, 5565, 555};
constexpr int kCheckWidth = 2400;
constexpr int kCheckHeight = 465;

} // namespace

fmStoreDisp::fmStoreDisp(const Session &session, QWidget *parent)
    : PickerWindow(kSizes, QStringLiteral("選擇分店"), QStringLiteral("分店"), parent),
      m_list(fgList()->grid(), session) {
    setObjectName(QStringLiteral("fmStoreDisp"));
    m_chkSelectStoreAll = new QCheckBox(QStringLiteral("選擇所有的分店"));
    m_chkSelectStoreAll->setObjectName(QStringLiteral("chkSelectStoreAll"));
    addToBar(m_chkSelectStoreAll, kCheckWidth, kCheckHeight);
    connect(m_chkSelectStoreAll, &QCheckBox::clicked, this, &fmStoreDisp::chkSelectStoreAll_Click);
    guarded(QStringLiteral("fmStoreDisp_Form_Load"), ErrWriter::box(m_list.session().ui()),
            [&] { Form_Load(); });
}

void fmStoreDisp::Form_Load() {
    m_list.setupGrid();
    // Beside the window it belongs to (whose store list it fills), once its frame is known.
    platform::placeOnFirstShowing(this, [this] { CornerFormOnOwner(this); });
    m_list.probeStoreRight();
    m_list.probeStoreName();
}

void fmStoreDisp::chkSelectStoreAll_Click() {
    m_list.selectAll(m_chkSelectStoreAll->isChecked());
}

// The box tells the truth about the list: ticked while every store is chosen, clear as soon
// as one is not. (Setting it is no click: the marks stay as the user left them.)
void fmStoreDisp::marksChanged() {
    m_chkSelectStoreAll->setChecked(m_list.everyStoreChosen());
}

bool fmStoreDisp::SelectStore(const QStringList &marked) {
    bool answer = false;
    guarded(QStringLiteral("SelectStore"), ErrWriter::box(m_list.session().ui()), [&] {
        m_list.setMode(StoreList::kMode);
        m_list.setAnswerWord(QString());
        m_list.fill();
        m_list.markStores(marked);
        // The box says whether the list opens with every store marked.
        marksChanged();
        answer = showModal();
    });
    return answer;
}

bool fmStoreDisp::SelectStoreToGrid(platform::Grid &pGrid) {
    bool result = false;
    guarded(QStringLiteral("SelectStoreToGrid"), ErrWriter::box(m_list.session().ui()), [&] {
        QStringList current;
        for (int row = pGrid.fixedRows(); row < pGrid.rows(); ++row)
            current.append(pGrid.textMatrix(row, 0));
        if (!SelectStore(current))
            return;
        pGrid.setRows(pGrid.fixedRows());
        m_list.appendChosenTo(pGrid);
        result = true;
    });
    return result;
}

} // namespace krv
