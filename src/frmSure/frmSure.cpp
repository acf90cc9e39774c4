/*
 * Builds and runs a modal yes/no dialog that shows a message, an optional table of records and an
 * OK button with an optional Cancel button. The constructor builds the panels once, and Form_Load
 * empties them. Each SHOWMSG call refills the message and table, hides whichever part is empty,
 * places the buttons, sets the height, centres the form and blocks in exec(). The button slots
 * record the answer in m_answer and hide the dialog, which ends exec(); SHOWMSG then returns that
 * answer. Sizes are given in twips and turned into pixels from the widget's logical DPI.
 */
#include "frmSure/frmSure.h"

#include "basADODB/Connection.h"
#include "basBase/Errors.h"
#include "basBase/FormPlacement.h"
#include "platform/Twips.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace krv {
namespace {

// Sizes in twips.
constexpr int kFormWidth = 6195;
constexpr int kFullHeight = 5910;
// Used only when the table has no rows and the caller asks for the short size.
constexpr int kShortHeight = 4200;
constexpr int kButtonPanelHeight = 795;
constexpr int kButtonWidth = 1875;
constexpr int kButtonHeight = 615;
constexpr int kButtonTop = 90;
constexpr int kListPanelHeight = 1590;
constexpr int kPanelMargin = 90;

QFont mingFont(double points, bool bold) {
    QFont font(QStringLiteral("新細明體"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFrame *panel(const QString &name, QWidget *parent) {
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
    return frame;
}

// Blank means nothing but spaces.
bool isBlank(const QString &text) {
    // An empty text also counts as blank, since all_of over no characters is true, so an empty
    // message hides the message panel.
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u' '; });
}

} // namespace

frmSure::frmSure(UserInterface &sink, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_ui(sink) {
    setObjectName(QStringLiteral("frmSure"));
    // Only the width is fixed here; SHOWMSG sets the height on each call.
    setFixedWidth(tw(kFormWidth));

    auto *vsElastic2 = panel(QStringLiteral("vsElastic2"), this);
    m_ela1 = panel(QStringLiteral("ela1"), vsElastic2);
    m_elaMsg = new QLabel(m_ela1);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_elaMsg->setAlignment(Qt::AlignCenter);
    m_elaMsg->setWordWrap(true);
    m_elaMsg->setTextFormat(Qt::PlainText);
    m_elaMsg->setFont(mingFont(12, false));
    auto *msgLayout = new QVBoxLayout(m_ela1);
    msgLayout->setContentsMargins(tw(60), tw(135), tw(105), tw(210));
    msgLayout->addWidget(m_elaMsg);

    m_elaList = panel(QStringLiteral("elaList"), vsElastic2);
    m_elaList->setFixedHeight(tw(kListPanelHeight));
    m_fgList = new QTableWidget(m_elaList);
    m_fgList->setObjectName(QStringLiteral("fgList"));
    m_fgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fgList->horizontalHeader()->hide();
    auto *listLayout = new QVBoxLayout(m_elaList);
    listLayout->setContentsMargins(tw(kPanelMargin), tw(kPanelMargin), tw(kPanelMargin),
                                   tw(kPanelMargin));
    listLayout->addWidget(m_fgList);

    auto *elasticLayout = new QVBoxLayout(vsElastic2);
    elasticLayout->setContentsMargins(tw(kPanelMargin), tw(kPanelMargin), tw(kPanelMargin),
                                      tw(kPanelMargin));
    elasticLayout->setSpacing(tw(kPanelMargin));
    // Stretch 1 gives the message panel all leftover height, while the list panel keeps its fixed
    // height.
    elasticLayout->addWidget(m_ela1, 1);
    elasticLayout->addWidget(m_elaList);

    // The buttons are placed by hand at each showing.
    m_elaSure = panel(QStringLiteral("elaSure"), this);
    m_elaSure->setFixedHeight(tw(kButtonPanelHeight));
    m_cmdOK = new QPushButton(m_elaSure);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdCancel = new QPushButton(m_elaSure);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    for (QPushButton *button : {m_cmdOK, m_cmdCancel}) {
        button->setFont(mingFont(14.25, true));
        button->setDefault(false);
        // The buttons sit in no layout, so resize sets their size and placeButtons sets their
        // position.
        button->resize(tw(kButtonWidth), tw(kButtonHeight));
    }
    connect(m_cmdOK, &QPushButton::clicked, this, &frmSure::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmSure::cmdCancel_Click);

    auto *formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->setSpacing(0);
    formLayout->addWidget(vsElastic2, 1);
    formLayout->addWidget(m_elaSure);

    // A failure while clearing is reported in an error box on the sink instead of escaping the
    // constructor.
    guarded(QStringLiteral("frmSure_Form_Load"), ErrWriter::box(ui()), [&] { Form_Load(); });
}

void frmSure::Form_Load() {
    m_elaMsg->clear();
    m_fgList->clear();
    // QTableWidget::clear removes items but keeps the table's dimensions, so the row and column
    // counts are reset as well.
    m_fgList->setRowCount(0);
    m_fgList->setColumnCount(0);
    m_elaList->hide();
}

int frmSure::tw(double twips) const {
    return platform::twipsToPixels(twips, logicalDpiX());
}

bool frmSure::SHOWMSG(const QString &pvMsg, const QString &pvTitle, const QString &pvReturn,
                      Recordset *pRST, const QString &pvButtonOKTitle,
                      const QString &pvButtonCancelTitle, bool pbShortSize) {
    // Closing by the close box gives no answer of its own: it counts as Cancel.
    m_answer = false;
    // If the body fails, the error box is shown and the false set above is returned.
    guarded(QStringLiteral("frmSure_ShowMsg"), ErrWriter::box(ui()), [&] {
        ui().processEvents();
        m_elaMsg->setText(pvMsg);
        fillList(pRST);
        m_elaList->setVisible(!listIsEmpty());
        m_ela1->setVisible(!isBlank(pvMsg));
        m_cmdOK->setText(pvButtonOKTitle);
        m_cmdCancel->setText(pvButtonCancelTitle);
        setWindowTitle(pvTitle);
        // Only "N" or "n" hides Cancel; "Y", an empty text or anything else shows both buttons.
        placeButtons(pvReturn.toUpper() != u"N");
        // A recordset with fields but no records still leaves rows, one per field. The list is
        // then hidden, yet the form keeps its full height of 5910 twips.
        const bool shortForm = m_fgList->rowCount() == 0 && pbShortSize;
        setFixedHeight(
            platform::twipsToPixels(shortForm ? kShortHeight : kFullHeight, logicalDpiY()));
        CenterForm(this);
        // Returns once a button slot hides the dialog or the close box closes it.
        exec();
    });
    return m_answer;
}

bool frmSure::SHOWMSG(const SureRequest &request) {
    // A request carries no recordset, so this form never shows the list.
    return SHOWMSG(request.pvMsg, request.pvTitle, request.pvReturn, nullptr,
                   request.pvButtonOKTitle, request.pvButtonCancelTitle, request.pbShortSize);
}

// One row per field, its name in the fixed column, one column per record. A call without
// records empties the list, so an earlier call's records never show under a new message.
void frmSure::fillList(Recordset *pRST) {
    m_fgList->clear();
    m_fgList->setColumnCount(0);
    m_fgList->setRowCount(0);
    if (!pRST)
        return;
    const int fields = pRST->fieldCount();
    m_fgList->setRowCount(fields);
    QStringList names;
    for (int field = 0; field < fields; ++field)
        names.append(pRST->fieldName(field));
    m_fgList->setVerticalHeaderLabels(names);
    // Reads the recordset to its end and leaves its cursor there. Each record appends one column
    // at the right.
    for (; !pRST->eof(); pRST->moveNext()) {
        const int column = m_fgList->columnCount();
        m_fgList->insertColumn(column);
        for (int field = 0; field < fields; ++field)
            m_fgList->setItem(field, column, new QTableWidgetItem(pRST->text(field)));
    }
}

// Field names alone (no record) are nothing to show.
bool frmSure::listIsEmpty() const {
    return m_fgList->rowCount() == 0 || m_fgList->columnCount() == 0;
}

void frmSure::placeButtons(bool withCancel) {
    const int top = tw(kButtonTop);
    m_cmdCancel->setVisible(withCancel);
    if (!withCancel) {
        // A lone OK is centred: (6195 - 1875) / 2 = 2160 twips from the left.
        m_cmdOK->move(tw((kFormWidth - kButtonWidth) / 2.0), top);
        return;
    }
    // Three equal gaps: left of OK, between the buttons, right of Cancel.
    const int okLeft = (kFormWidth - 2 * kButtonWidth) / 3;
    m_cmdOK->move(tw(okLeft), top);
    m_cmdCancel->move(tw(2 * okLeft + kButtonWidth), top);
}

void frmSure::cmdOK_Click() {
    // SHOWMSG reads m_answer after exec returns, so it must be set before hide ends the loop.
    m_answer = true;
    hide();
}

void frmSure::cmdCancel_Click() {
    m_answer = false;
    hide();
}

// Neither button answers Esc: the dialog wants a deliberate choice.
void frmSure::keyPressEvent(QKeyEvent *event) {
    if (event->matches(QKeySequence::Cancel)) {
        // QWidget's handler skips QDialog's own handling, which would otherwise reject the dialog
        // on Esc.
        QWidget::keyPressEvent(event);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace krv
