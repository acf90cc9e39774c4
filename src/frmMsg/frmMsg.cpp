/*
 * Shows a timed, frameless, modal message. SHOWMSG builds a popup on the stack: its constructor
 * lays out the frame, the read-only text box, the logo and the customer-name label and fills them
 * from the letterhead, then showMsg starts the tick timer and runs exec. Each tick beeps and
 * brings the popup to the front until the tick count reaches the seconds asked for; then unload
 * stops the timer and ends exec. The event filter ends it sooner on a key that types text or on a
 * mouse release over the frame or the text area.
 */
#include "frmMsg/frmMsg.h"

#include "basBase/Config.h"
#include "basBase/Errors.h"
#include "platform/Twips.h"
#include "platform/UserInterface.h"

#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace krv {
namespace {

// Shared by every popup; showMsg reads it when it starts the timer, so a change affects only
// popups shown afterwards.
int g_tickMilliseconds = 1000;
constexpr long long kOverflow = 6; // the runtime's number for a value out of range
constexpr int kNameRightMargin = 150;

// The popup's colours.
const QColor kDarkBlue(0, 0, 192);
const QColor kLightYellow(255, 255, 192);
const QColor kDarkRed(192, 0, 0);
const QColor kLightCyan(128, 255, 255);

void paintBackground(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

void paintText(QWidget *widget, const QColor &colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QFont fontOf(const QString &family, double points, bool bold) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A label shows its whole text: it grows to the text as far as maxWidth allows, and a text
// longer than that gets a smaller font.
void showWhole(QLabel *label, int maxWidth) {
    constexpr double kSmallestPoints = 6.0;
    QFont font = label->font();
    auto textWidth = [&] { return QFontMetrics(font).horizontalAdvance(label->text()) + 4; };
    while (textWidth() > maxWidth && font.pointSizeF() > kSmallestPoints)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    label->setFont(font);
    label->resize(std::clamp(textWidth(), label->width(), maxWidth), label->height());
}

// The seconds argument is kept as a 16-bit count, as the tick counter is.
qint16 secondsToStay(int pvSeconds) {
    // Anything outside -32768..32767 raises the overflow error before the timer starts, so no
    // popup is shown.
    if (pvSeconds < std::numeric_limits<qint16>::min() ||
        pvSeconds > std::numeric_limits<qint16>::max())
        raiseError(kOverflow, QStringLiteral("Overflow"));
    return static_cast<qint16>(pvSeconds);
}

} // namespace

void frmMsg::setTickInterval(int milliseconds) {
    g_tickMilliseconds = milliseconds;
}

int frmMsg::tickInterval() {
    return g_tickMilliseconds;
}

void frmMsg::SHOWMSG(UserInterface &ui, const QString &pvMsg, int pvSeconds,
                     const Letterhead &letterhead) {
    guarded(QStringLiteral("frmMsg_ShowMsg"), ErrWriter::box(ui), [&] {
        // A fresh popup for each call, destroyed when the call returns.
        frmMsg form(ui, letterhead);
        form.showMsg(pvMsg, pvSeconds);
    });
}

frmMsg::frmMsg(UserInterface &ui, const Letterhead &letterhead, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_ui(ui), m_letterhead(letterhead) {
    setObjectName(QStringLiteral("frmMsg"));
    setFixedSize(tw(7065), tw(4320));
    paintBackground(this, kDarkBlue);

    m_frame1 = new QFrame(this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    m_frame1->setGeometry(tw(60), tw(60), tw(6960), tw(4110));
    paintBackground(m_frame1, kDarkBlue);

    m_txtMsg = new QPlainTextEdit(m_frame1);
    m_txtMsg->setObjectName(QStringLiteral("txtMsg"));
    m_txtMsg->setReadOnly(true);
    m_txtMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_txtMsg->setGeometry(tw(780), tw(600), tw(5445), tw(3195));
    m_txtMsg->setFont(fontOf(QStringLiteral("Times New Roman"), 15.75, true));
    QPalette textPalette = m_txtMsg->palette();
    textPalette.setColor(QPalette::Base, kLightYellow);
    textPalette.setColor(QPalette::Text, kDarkRed);
    m_txtMsg->setPalette(textPalette);

    auto *imgLogo = new QLabel(m_frame1);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(tw(180), tw(750), tw(615), tw(585));
    imgLogo->setScaledContents(true);
    // With no logo file the logo label stays blank.
    if (IsFileExist(m_letterhead.logoFile))
        imgLogo->setPixmap(QPixmap(m_letterhead.logoFile));

    auto *lblCustName = new QLabel(m_frame1);
    lblCustName->setObjectName(QStringLiteral("lblCustName"));
    lblCustName->setGeometry(tw(150), tw(210), tw(2625), tw(375));
    lblCustName->setFont(fontOf(QStringLiteral("Arial"), 14.25, false));
    paintText(lblCustName, kLightCyan);

    auto *lblMsg = new QLabel(m_frame1);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->move(tw(5670), tw(150));
    lblMsg->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblMsg->setFont(fontOf(QStringLiteral("Times New Roman"), 18, true));
    paintText(lblMsg, kLightCyan);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    connect(m_timer1, &QTimer::timeout, this, &frmMsg::Timer1_Timer);

    // Every key reaches the popup before its controls; the text box takes its clicks on its
    // viewport.
    installEventFilter(this);
    m_txtMsg->installEventFilter(this);
    m_txtMsg->viewport()->installEventFilter(this);
    m_frame1->installEventFilter(this);
    m_txtMsg->setFocus();

    // Runs inside the constructor, so the labels are filled before showMsg shows the popup.
    Form_Load();
}

void frmMsg::Form_Load() {
    // The labels are looked up by the object names set in the constructor, so those names must
    // stay the same.
    auto *lblCustName = findChild<QLabel *>(QStringLiteral("lblCustName"));
    lblCustName->setText(m_letterhead.custName);
    // The name may grow only up to the frame's right edge less a 150-twip margin.
    showWhole(lblCustName, m_frame1->width() - lblCustName->x() - tw(kNameRightMargin));
    // The program carries no file description in its version information.
    auto *lblMsg = findChild<QLabel *>(QStringLiteral("lblMsg"));
    lblMsg->clear();
    lblMsg->adjustSize();
    m_txtMsg->clear();
}

int frmMsg::tw(double twips) const {
    return platform::twipsToPixels(twips, logicalDpiX());
}

void frmMsg::showMsg(const QString &pvMsg, int pvSeconds) {
    // Range-checked first: on overflow nothing below runs.
    m_seconds = secondsToStay(pvSeconds);
    m_ticks = 0;
    // The timer starts before exec, so the first tick comes one interval after the popup opens.
    m_timer1->start(g_tickMilliseconds);
    m_txtMsg->setPlainText(pvMsg);
    setEnabled(true);
    exec();
}

void frmMsg::Timer1_Timer() {
    guarded(QStringLiteral("frmMsg_Timer1_Timer"), ErrWriter::box(m_ui), [&] {
        ++m_ticks;
        // With 3 seconds, ticks 1 and 2 beep and tick 3 closes the popup; 0 or a negative count
        // closes it on the first tick, without a beep.
        if (m_ticks < m_seconds) {
            m_ui.beep();
            setEnabled(true);
            // A failure to bring the window to the front is ignored so that ticking goes on.
            ignoringErrors([&] { activateWindow(); });
        } else {
            unload();
        }
    });
}

void frmMsg::unload() {
    // The timer is stopped before exec ends, so no tick reaches a closing popup.
    m_timer1->stop();
    done(QDialog::Accepted);
}

bool frmMsg::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        // Only keys that type a character close the popup; Shift, arrows and other keys without
        // text pass on.
        if (!static_cast<QKeyEvent *>(event)->text().isEmpty()) {
            unload();
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Only the frame and the text area's viewport close the popup on a click; the event is
        // swallowed so the text box does not act on it.
        if (watched == m_frame1 || watched == m_txtMsg->viewport()) {
            unload();
            return true;
        }
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace krv
