/*
 * Builds and drives the modal calendar dialog. The constructor lays out the arrow buttons,
 * heading, date label, exit button and a heading-plus-six-row grid in twips converted at the
 * screen's DPI, then loads once to draw today's month. DoCalendar fills the grid from a
 * CalendarMonth, keeps the month tag, sizes the rows to the week rows in use and makes the date's
 * day current; the arrows call it again through stepMonths, starting from the date on the label.
 * PickDate runs the dialog with exec; a click or Enter on a day builds the "YYYY/MM/DD" tag and
 * hides the window, and PickDate turns that tag into DATEPICKED. Exit, Esc and the close box only
 * hide the window; the close box also clears m_loaded, so the next PickDate redraws the current
 * month.
 */
#include "frmFgDate/frmFgDate.h"

#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "frmFgDate/CalendarMonth.h"
#include "platform/Colors.h"
#include "platform/Grid.h"
#include "platform/GridItemModel.h"
#include "platform/GridView.h"
#include "platform/Twips.h"
#include "platform/UserInterface.h"
#include "platform/WindowPlace.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

namespace krv {
namespace {

// Sizes and places in twips.
constexpr int kFormWidth = 7050;
constexpr int kFormHeight = 5145;
constexpr int kPictureWidth = 600;
constexpr int kPictureHeight = 570;
constexpr int kTopMargin = 75;
constexpr int kPrevLeft = 120;
constexpr int kHeadingLeft = 780;
constexpr int kHeadingWidth = 3360;
constexpr int kNextLeft = 4200;
constexpr int kRightLeft = 4980;
constexpr int kRightWidth = 1950;
constexpr int kDateHeight = 330;
constexpr int kExitTop = 450;
constexpr int kExitHeight = 375;
constexpr int kGridTop = 900;
constexpr int kGridWidth = kFormWidth;
// The grid fills the window below the top strip: 5145 - 900 = 4245 twips.
constexpr int kGridHeight = kFormHeight - kGridTop;
constexpr int kHeaderRowHeight = 450;
constexpr int kWeekRows = 6;
// fgCal_KeyDown maps both Return and keypad Enter to this code before testing it.
constexpr int kEnterKeyCode = 13;

// One '|'-separated heading per column, Sunday first, in the column order CalendarMonth uses;
// DoCalendar sets it again after each clear.
const QString kHeading = QStringLiteral("^週日|^週一|^週二|^週三|^週四|^週五|^週六");

enum class Direction { Back, Forward };

// A yellow arrow on the blue of the window.
QPixmap arrowPicture(Direction direction, const QSize &size) {
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath arrow;
    // The back arrow's tip is at 15% of the width, its head's base at 55% and its shaft ends at
    // 85%; the forward arrow mirrors it.
    if (direction == Direction::Back) {
        arrow.moveTo(w * 0.15, h * 0.5);
        arrow.lineTo(w * 0.55, h * 0.15);
        arrow.lineTo(w * 0.55, h * 0.35);
        arrow.lineTo(w * 0.85, h * 0.35);
        arrow.lineTo(w * 0.85, h * 0.65);
        arrow.lineTo(w * 0.55, h * 0.65);
        arrow.lineTo(w * 0.55, h * 0.85);
    } else {
        arrow.moveTo(w * 0.85, h * 0.5);
        arrow.lineTo(w * 0.45, h * 0.15);
        arrow.lineTo(w * 0.45, h * 0.35);
        arrow.lineTo(w * 0.15, h * 0.35);
        arrow.lineTo(w * 0.15, h * 0.65);
        arrow.lineTo(w * 0.45, h * 0.65);
        arrow.lineTo(w * 0.45, h * 0.85);
    }
    arrow.closeSubpath();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(platform::oleColor(0x0000FFFF));
    painter.drawPath(arrow);
    return picture;
}

QFont namedFont(const QString &name, double points, bool bold = false) {
    QFont f(name);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

frmFgDate::frmFgDate(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmFgDate"));
    setWindowTitle(QStringLiteral("選取日期"));
    setModal(true);
    setFixedSize(tw(kFormWidth), tw(kFormHeight));
    QPalette windowColours = palette();
    windowColours.setColor(QPalette::Window, platform::oleColor(0x00FF0000));
    setPalette(windowColours);
    setAutoFillBackground(true);

    const QSize pictureSize(tw(kPictureWidth), tw(kPictureHeight));
    // Builds one arrow button in the top strip at the given left position in twips; NoFocus means
    // a click on an arrow leaves keyboard focus on the grid.
    auto pictureButton = [&](const char *name, const QString &caption, Direction direction,
                             int left) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        // A picture says nothing to a screen reader: the button is named by what it does.
        button->setAccessibleName(caption);
        button->setToolTip(caption);
        button->setGeometry(tw(left), tw(kTopMargin), pictureSize.width(), pictureSize.height());
        button->setIcon(QIcon(arrowPicture(direction, pictureSize)));
        button->setIconSize(pictureSize);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        return button;
    };
    m_imgPrev = pictureButton("imgPrev", QStringLiteral("上個月"), Direction::Back, kPrevLeft);
    m_imgNext = pictureButton("imgNext", QStringLiteral("下個月"), Direction::Forward, kNextLeft);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setGeometry(tw(kHeadingLeft), tw(kTopMargin), tw(kHeadingWidth), tw(kPictureHeight));
    m_label1->setAlignment(Qt::AlignCenter);
    m_label1->setFont(namedFont(QStringLiteral("Tahoma"), 18, true));
    m_label1->setStyleSheet(QStringLiteral("color: #FFFF00; background-color: #0000FF;"));

    m_lblDate = new QLabel(this);
    m_lblDate->setObjectName(QStringLiteral("lblDate"));
    m_lblDate->setGeometry(tw(kRightLeft), tw(kTopMargin), tw(kRightWidth), tw(kDateHeight));
    m_lblDate->setAlignment(Qt::AlignCenter);
    m_lblDate->setFont(namedFont(QStringLiteral("Tahoma"), 12));
    m_lblDate->setStyleSheet(QStringLiteral("color: #FF00FF; background-color: #80FFFF;"));

    m_cmdExit = new QPushButton(QStringLiteral("離開"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    m_cmdExit->setGeometry(tw(kRightLeft), tw(kExitTop), tw(kRightWidth), tw(kExitHeight));
    // Enter belongs to the grid (it picks the current day), never to this button.
    m_cmdExit->setAutoDefault(false);

    m_fgCal = new platform::GridView(this);
    m_fgCal->setObjectName(QStringLiteral("fgCal"));
    m_fgCal->setGeometry(0, tw(kGridTop), tw(kGridWidth), tw(kGridHeight));
    m_fgCal->setFrameShape(QFrame::NoFrame);
    // Single cells are selected, since each cell is one day.
    m_fgCal->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_fgCal->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_fgCal->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The grid never scrolls: a sixth row of a five-row month stays below the visible part.
    m_fgCal->setAutoScroll(false);
    m_fgCal->horizontalHeader()->setSectionsClickable(false);
    m_fgCal->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_fgCal->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_fgCal->setFont(namedFont(QStringLiteral("Times New Roman"), 15.75));

    platform::keepPlaceBetweenShowings(this);

    connect(m_imgPrev, &QToolButton::clicked, this, &frmFgDate::imgPrev_Click);
    connect(m_imgNext, &QToolButton::clicked, this, &frmFgDate::imgNext_Click);
    connect(m_cmdExit, &QPushButton::clicked, this, &frmFgDate::cmdExit_Click);
    connect(m_fgCal, &platform::GridView::gridClicked, this, &frmFgDate::fgCal_Click);
    connect(m_fgCal, &platform::GridView::gridKeyDown, this, &frmFgDate::fgCal_KeyDown);

    // One fixed heading row above six week rows and no fixed columns, so every column holds days.
    platform::Grid &grid = m_fgCal->grid();
    grid.setFont(QStringLiteral("Times New Roman"), 15.75);
    grid.setFormatString(kHeading);
    grid.setRows(1 + kWeekRows);
    grid.setFixedRows(1);
    grid.setFixedCols(0);
    grid.setRowHeight(0, kHeaderRowHeight);

    // Draws today's month and sets m_loaded, so the first PickDate does not load again.
    ensureLoaded();
}

// Converts twips to pixels at the horizontal logical DPI; this one factor serves both axes.
int frmFgDate::tw(double twips) const {
    return platform::twipsToPixels(twips, logicalDpiX());
}

void frmFgDate::setDateStyle(const DateStyle &style) {
    // Only the calendar and separator change what is drawn; any other change is just stored for
    // the next drawing.
    const bool redraw =
        style.calendar != m_dateStyle.calendar || style.separator != m_dateStyle.separator;
    m_dateStyle = style;
    // A heading drawn before the site's style was known (the window's load draws today's
    // month) must not show another calendar than the site's date fields.
    if (redraw && m_loaded && m_lblDateValue.isValid())
        DoCalendar(m_lblDateValue);
}

void frmFgDate::Form_Load() {
    DoCalendar(QDate::currentDate());
}

// A window closed by its close box is loaded afresh at its next use.
void frmFgDate::ensureLoaded() {
    if (m_loaded)
        return;
    m_loaded = true;
    m_tag.clear();
    Form_Load();
}

bool frmFgDate::PickDate(const QVariant &startDate) {
    bool picked = false;
    guarded(QStringLiteral("frmFgDate_PickDate"), ErrWriter::box(ui()), [&] {
        ensureLoaded();
        // Cleared before showing, so a window left by exit, Esc or the close box leaves the tag
        // empty and PickDate answers false.
        m_tag.clear();
        // Without a start date the month left on screen stays; a value that is not a date shows
        // today.
        if (startDate.isValid()) {
            const auto date = toDateValue(startDate);
            DoCalendar(date ? date->date() : QDate::currentDate());
        }
        m_fgCal->setFocus();
        exec();
        // An empty tag means the window was left without picking a day.
        if (m_tag.isEmpty())
            return;
        const auto pickedDate = toDateValue(m_tag);
        if (!pickedDate)
            raiseError(13, QStringLiteral("Type mismatch"));
        // The picked date is stored in the display form of the current date style.
        DATEPICKED = DBDateDisp(pickedDate->date(), m_dateStyle);
        picked = true;
    });
    return picked;
}

void frmFgDate::DoCalendar(const QDate &date) {
    guarded(QStringLiteral("DoCalendar"), ErrWriter::box(ui()), [&] {
        const int day = date.day();
        // Called first, so m_lblDateValue already holds the new date when stepMonths or
        // setDateStyle reads it back.
        showLblDate(date);
        const CalendarMonth month = calendarMonth(date, m_dateStyle.calendar);
        platform::Grid &grid = m_fgCal->grid();
        grid.clear();
        grid.setFormatString(kHeading);
        m_gridTag = month.tag;
        // For a month whose day 1 is a Wednesday (column 3), day 1 goes to row 1 column 3 and day
        // 5 to row 1 + (3 + 4) / 7 = 2, column 0.
        for (int d = 1; d <= month.length; ++d)
            grid.setTextMatrix(month.rowOf(d), month.columnOf(d), QString::number(d));
        m_label1->setText(month.heading);
        // The days are read as the month they belong to.
        m_fgCal->setAccessibleName(month.heading);
        // Rows are sized before the day is selected, so a sixth row is laid out before it can
        // become current.
        sizeGrid(month.weekRows);
        grid.select(month.rowOf(day), month.columnOf(day));
        showCurrentCell();
    });
}

// Rows 1 to 6 share the height below the heading row by the week rows in use (row 6 lies
// below the visible part when only five are used); the columns share the width.
void frmFgDate::sizeGrid(int weekRows) {
    platform::Grid &grid = m_fgCal->grid();
    const int headerHeight = grid.rowHeight(0);
    // With the 450-twip heading, a five-row month gives (4245 - 450) / 5 = 759 twips per row and a
    // six-row month 3795 / 6 = 632, rounded down.
    const int rowHeight = (kGridHeight - headerHeight) / weekRows;
    // All six rows get the height, so in a five-row month row 6 lies wholly below the visible
    // part.
    for (int row = 1; row <= kWeekRows; ++row)
        grid.setRowHeight(row, rowHeight);
    for (int col = 0; col < grid.cols(); ++col)
        grid.setColWidth(col, kGridWidth / grid.cols());
    // The view takes the column widths from the grid; the row heights are set here.
    m_fgCal->horizontalHeader()->setFixedHeight(tw(headerHeight));
    // The view's rows are addressed through the model's row mapping and sized in pixels.
    for (int row = 1; row <= kWeekRows; ++row)
        m_fgCal->setRowHeight(m_fgCal->itemModel().modelRow(row), tw(grid.rowHeight(row)));
}

// The view's current cell follows the grid's, so that arrows start from the chosen day.
void frmFgDate::showCurrentCell() {
    const platform::Grid &grid = m_fgCal->grid();
    const int modelRow = m_fgCal->itemModel().modelRow(grid.row());
    // A grid row with no model row leaves the view's current cell unchanged.
    if (modelRow >= 0)
        m_fgCal->setCurrentIndex(m_fgCal->itemModel().index(modelRow, grid.col()));
    // The heading and first week row are always brought back into view.
    m_fgCal->scrollToTop();
}

void frmFgDate::fgCal_Click() {
    guarded(QStringLiteral("fgCal_Click"), ErrWriter::box(ui()), [&] { pickCurrentCell(); });
}

void frmFgDate::fgCal_KeyDown(int key) {
    const int code = key == Qt::Key_Return || key == Qt::Key_Enter ? kEnterKeyCode : key;
    // Enter on the heading row does nothing; on a week row it is handled the same way as a click.
    if (code == kEnterKeyCode && m_fgCal->grid().row() > 0)
        fgCal_Click();
}

void frmFgDate::pickCurrentCell() {
    const platform::Grid &grid = m_fgCal->grid();
    // The heading row and the empty cells before day 1 or after the last day pick nothing.
    if (grid.row() < 1)
        return;
    const QString text = grid.text();
    if (text.isEmpty())
        return;
    // With the grid tag "2000/12" and a cell reading "5", the tag becomes "2000/12/05".
    m_tag =
        m_gridTag + QLatin1Char('/') +
        QStringLiteral("%1").arg(static_cast<int>(leadingNumber(text)), 2, 10, QLatin1Char('0'));
    const auto picked = toDateValue(m_tag);
    if (!picked)
        raiseError(13, QStringLiteral("Type mismatch"));
    showLblDate(picked->date());
    // Hiding the dialog ends the exec in PickDate, which then reads the tag.
    hide();
}

void frmFgDate::imgNext_Click() {
    guarded(QStringLiteral("imgNext_Click"), ErrWriter::box(ui()), [&] { stepMonths(1); });
}

void frmFgDate::imgPrev_Click() {
    guarded(QStringLiteral("imgPrev_Click"), ErrWriter::box(ui()), [&] { stepMonths(-1); });
}

void frmFgDate::stepMonths(int months) {
    // The label date is set by the first DoCalendar, which the constructor runs; stepping before
    // that is a type-mismatch error.
    if (!m_lblDateValue.isValid())
        raiseError(13, QStringLiteral("Type mismatch"));
    // Steps from the date on the label, so its day carries over to the new month and is clamped to
    // that month's length.
    DoCalendar(addMonthsClamped(m_lblDateValue, months));
}

// The date the calendar stands on, in the display form the month heading also follows (a
// Republic of China year beside a Republic of China heading).
void frmFgDate::showLblDate(const QDate &date) {
    // Kept as a QDate for the arrows and redraws; the label shows only the display text.
    m_lblDateValue = date;
    m_lblDate->setText(DBDateDisp(date, m_dateStyle));
}

void frmFgDate::cmdExit_Click() {
    // Hiding ends PickDate's exec with whatever tag is set, which is empty unless a day was
    // picked.
    hide();
}

// Esc is the exit button.
void frmFgDate::reject() {
    // Replaces QDialog's reject, so Esc takes the same path as the exit button and leaves the
    // loaded state intact.
    cmdExit_Click();
}

void frmFgDate::closeEvent(QCloseEvent *event) {
    // Marks the window unloaded, so the next PickDate reloads it through ensureLoaded and starts
    // from today's month.
    m_loaded = false;
    cmdExit_Click();
    event->accept();
}

} // namespace krv
