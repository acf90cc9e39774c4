#include "fmMenuDisp/fmMenuDisp.h"

#include "basADODB/Session.h"
#include "basBase/Errors.h"
#include "platform/GridView.h"

#include <QFrame>
#include <QLabel>

namespace krv {
namespace {

constexpr PickerWindow::Sizes kSizes{8145, 6240, 7755, 5535, 555};
constexpr int kMsgLeft = 90;
constexpr int kMsgWidth = 6000;
constexpr int kMsgHeight = 420;

} // namespace

fmMenuDisp::fmMenuDisp(const Session &session, QWidget *parent)
    : PickerWindow(kSizes, parent), m_list(fgList()->grid(), session) {
    setObjectName(QStringLiteral("fmMenuDisp"));
    setWindowTitle(QStringLiteral("Menu"));
    m_elaMsg = new QLabel(elaSBar());
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_elaMsg->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_elaMsg->setGeometry(tw(kMsgLeft), tw((kSizes.barHeight - kMsgHeight) / 2.0), tw(kMsgWidth),
                          tw(kMsgHeight));
    guarded(QStringLiteral("fmMenuDisp_Form_Load"), ErrWriter::box(m_list.session().ui()),
            [&] { Form_Load(); });
}

// The window stays where the windowing system puts it.
void fmMenuDisp::Form_Load() {
    m_list.setupGrid();
}

bool fmMenuDisp::SelectItem() {
    bool answer = false;
    guarded(QStringLiteral("SelectItem"), ErrWriter::box(m_list.session().ui()), [&] {
        m_list.setMode(MenuList::kMode);
        m_list.setAnswerWord(QString());
        m_list.fill();
        answer = showModal();
    });
    return answer;
}

} // namespace krv
