/*
 * Builds and drives the main window: a header band, three tabs (department reports, period
 * comparison, result grids), a store panel and a status bar. The window loads once through
 * ensureLoaded, which runs Form_Load and then InitForm to fill the default periods, the department
 * list, the empty store list and the saved options. Each report button runs printReport. It reads
 * the controls into DeptReportInputs, runs the kind against fgList, fgSum and a fresh document,
 * and previews the document when it is composed. The comparison button queries the two periods
 * into fgList and writes a workbook. Pickers, preview and exit go through function members set in
 * the constructor.
 */
#include "fmKRV0402/MainWindow.h"

#include "basADODB/Connection.h"
#include "basADODB/Session.h"
#include "basBase/Config.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "basBase/FormPlacement.h"
#include "basBase/Log.h"
#include "fmKRV0402/DateField.h"
#include "fmKRV0402/DateRules.h"
#include "fmKRV0402/ReportB.h"
#include "fmKRV0402/ReportC.h"
#include "fmKRV0402/ReportD.h"
#include "fmKRV0402/ReportE.h"
#include "fmKRV0402/ReportKinds.h"
#include "fmMenuDisp/fmMenuDisp.h"
#include "fmStoreDisp/fmStoreDisp.h"
#include "frmFgDate/frmFgDate.h"
#include "frmPrint/Printing.h"
#include "frmPrint/ReportDocument.h"
#include "frmPrint/frmPrint.h"
#include "platform/Accessibility.h"
#include "platform/Colors.h"
#include "platform/Feedback.h"
#include "platform/Grid.h"
#include "platform/GridView.h"
#include "platform/ProgramInfo.h"
#include "platform/SettingsStore.h"
#include "platform/StatusPanel.h"
#include "platform/Twips.h"
#include "platform/UserInterface.h"
#include "platform/WindowPlace.h"
#include "platform/WindowProgress.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace krv {
namespace {
// The window's background. The two OLE colours below fill the date fields: light yellow for the
// department and base dates, light green for the comparison dates.
const QColor kWindowPink(0xFF, 0xC0, 0xFF);
const QColor kLightYellow = platform::oleColor(0x00C0FFFF);
const QColor kLightGreen = platform::oleColor(0x00C0FFC0);
// Caption of the store grid's only column, written into row 0 by InitForm.
const QString kStoreHeading = QStringLiteral("店代號");

// Sizes in this file are given in twips, as designed; this turns them into screen pixels.
int tw(double twips) {
    return platform::twipsToPixels(twips);
}

// The window's body font at the given point size; the title in buildHeader uses it at 18 points.
QFont mingFont(double points, bool bold = false) {
    QFont font(QStringLiteral("細明體"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QLabel *label(const QString &name, const QString &caption, QWidget *parent) {
    auto *l = new QLabel(caption, parent);
    l->setObjectName(name);
    return l;
}

// The caption as the button shows it: "&&" is one "&", a single "&" marks the Alt key.
QString shownCaption(const QString &caption) {
    QString shown;
    // For example, "&Z結束" gives "Z結束" and "A&&B" gives "A&B". At each '&' with a character after
    // it, the loop skips to that character and keeps it; a '&' at the very end is kept as it is.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            ++i;
        shown += caption.at(i);
    }
    return shown;
}

// A caption keeps half a line of room to either edge, whatever the style's own margins and
// the font the caption falls back to.
void giveCaptionRoom(QPushButton *b) {
    // The width is the caption's advance, plus one line height (half a line on each side), plus
    // the style's button margin on both sides. It reads the button's current font, so it must run
    // again whenever the font changes.
    const QFontMetrics metrics(b->font());
    b->setMinimumWidth(metrics.horizontalAdvance(shownCaption(b->text())) + metrics.height() +
                       2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b));
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // The font is set before giveCaptionRoom because the width is measured with the button's own
    // font.
    b->setFont(mingFont(12));
    giveCaptionRoom(b);
    return b;
}

void setBackground(QWidget *widget, const QColor &color) {
    // Base is the colour behind typed text, so only the inside of the field changes, not the page
    // around it.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, color);
    widget->setPalette(palette);
}

QGroupBox *frame(const QString &name, const QString &caption, const QColor &captionColor,
                 QWidget *parent) {
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(name);
    // The caption takes the frame's text colour; what the frame holds keeps the page's.
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, captionColor);
    box->setPalette(palette);
    return box;
}

// A control inside a coloured frame keeps the ordinary text colour.
template <class Widget> Widget *inFrame(Widget *widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::WindowText));
    widget->setPalette(palette);
    return widget;
}

} // namespace

// Build order matters. buildHeader makes lblHead1, whose text later names the window.
// buildDeptPage runs before buildPeriodPage, which also connects the department date fields.
// nameForScreenReaders and giveAltKeys come last because they reach into every page.
MainWindow::MainWindow(const Session &session, QWidget *parent)
    : QWidget(parent), m_session(session) {
    setObjectName(QStringLiteral("fmKRV0402"));
    setWindowTitle(QStringLiteral("fmKRV0402"));
    // Whatever places a window (a corner, a remembered place, a screen too small), it opens
    // inside the screen's free area.
    platform::keepWindowsOnScreen();
    setFont(mingFont(11.25));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kWindowPink);
    setPalette(palette);
    setAutoFillBackground(true);
    resize(tw(12210), tw(8160));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("elaHead"));
    band->setFixedHeight(tw(495));
    band->setFrameShape(QFrame::Panel);
    band->setFrameShadow(QFrame::Raised);
    buildHeader(band);
    layout->addWidget(band);

    auto *middle = new QHBoxLayout;
    tabPage = new QTabWidget(this);
    tabPage->setObjectName(QStringLiteral("tabPage"));
    // InitForm selects index 0, so the department page must stay the first tab.
    tabPage->addTab(buildDeptPage(), QStringLiteral("部門單品"));
    tabPage->addTab(buildPeriodPage(), QStringLiteral("單品區間"));
    tabPage->addTab(buildResultPage(), QStringLiteral("資料整理"));
    middle->addWidget(tabPage, 1);
    middle->addWidget(buildStorePanel());
    layout->addLayout(middle, 1);
    layout->addWidget(buildStatusBar());
    nameForScreenReaders();
    giveAltKeys();

    // These are defaults. Every caller in this file checks that the member is set before calling
    // it, so clearing one turns its action off.
    endProgram = [] { QCoreApplication::exit(0); };
    // The preview is modal, so the document passed in must stay alive only until the user closes
    // it.
    showReportPreview = [](ReportDocument &report) {
        frmPrint preview(report);
        preview.showModal();
    };
    // The store picker edits the given grid in place, and its answer is passed back.
    selectStores = [this](platform::Grid &stores) {
        return storePicker().SelectStoreToGrid(stores);
    };
    // Items are replaced only when the picker returns true; a cancelled pick leaves them untouched
    // and answers false.
    selectMenuItems = [this](QStringList &items) {
        fmMenuDisp &picker = menuPicker();
        if (!picker.SelectItem())
            return false;
        items = picker.chosenItemNames();
        return true;
    };
    // An invalid start is passed as an empty QVariant, so the calendar opens without a preset
    // date. The picked text is written only when the user confirms.
    pickDate = [this](const QDate &start, QString &picked) {
        frmFgDate &calendar = this->calendar();
        calendar.setDateStyle(m_session.dateStyle());
        if (!calendar.PickDate(start.isValid() ? QVariant(start) : QVariant()))
            return false;
        picked = calendar.DATEPICKED;
        return true;
    };
}

MainWindow::~MainWindow() = default;

// Created on first use with this window as parent, then reused by every later call; menuPicker and
// calendar work the same way.
fmStoreDisp &MainWindow::storePicker() {
    if (!m_storePicker)
        m_storePicker = new fmStoreDisp(m_session, this);
    return *m_storePicker;
}

fmMenuDisp &MainWindow::menuPicker() {
    if (!m_menuPicker)
        m_menuPicker = new fmMenuDisp(m_session, this);
    return *m_menuPicker;
}

frmFgDate &MainWindow::calendar() {
    if (!m_calendar)
        m_calendar = new frmFgDate(this);
    return *m_calendar;
}

// What screen readers call the window and the controls whose captions do not say it: the date
// fields and the grids, which have no text of their own to go by.
void MainWindow::nameForScreenReaders() {
    platform::setAccessibleRole(this, QAccessible::Window);
    // The window takes its name from the title label, so buildHeader must already have run.
    setAccessibleName(lblHead1->text());
    const std::pair<QWidget *, const char16_t *> names[] = {
        {txtDeptDateB, u"統計日期 起"},
        {txtDeptDateE, u"統計日期 迄"},
        {txtDateB, u"基準區間 起"},
        {txtDateE, u"基準區間 迄"},
        {txtDateBB, u"對比區間 起"},
        {txtDateEE, u"對比區間 迄"},
        {fgDept, u"部門"},
        {fgStore, u"分店"},
        {fgList, u"統計結果"},
        {fgSum, u"統計合計"},
        {fgMenuItem, u"基準菜式"},
        {tabPage, u"頁籤"},
    };
    for (const auto &[widget, name] : names)
        widget->setAccessibleName(QString::fromUtf16(name));
}

// Alt and a letter press a button, its caption unchanged: the report buttons by the letter
// their captions end with, the store picker by S and the comparison by M (its menu items).
void MainWindow::giveAltKeys() {
    // A kind whose button is not found gets no key. The key is the letter's code used as a Qt key,
    // which matches for ASCII capitals and digits.
    for (const ReportKind &kind : reportKinds())
        if (auto *b = findChild<QPushButton *>(kind.buttonName))
            b->setShortcut(QKeySequence(Qt::ALT | Qt::Key(kind.letter.unicode())));
    cmdSelectStore->setShortcut(QKeySequence(Qt::ALT | Qt::Key_S));
    cmdEXECMenuItem->setShortcut(QKeySequence(Qt::ALT | Qt::Key_M));
    // Only these two buttons get a tooltip, showing their key in the platform's own notation.
    for (QPushButton *b : {cmdSelectStore, cmdEXECMenuItem})
        b->setToolTip(b->shortcut().toString(QKeySequence::NativeText));
}

void MainWindow::buildHeader(QWidget *band) {
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(6, 0, 6, 0);
    // The text here is a placeholder: Form_Load writes today's date and InitForm then replaces it
    // with the business day.
    lblHead0 = label(QStringLiteral("lblHead(0)"), QStringLiteral("KRV0402"), band);
    lblHead1 = label(QStringLiteral("lblHead(1)"), QStringLiteral("區間產品銷售比較表"), band);
    lblHead2 = label(QStringLiteral("lblHead(2)"), QStringLiteral("2000/00/00"), band);
    QFont times(QStringLiteral("Times New Roman"));
    times.setPointSizeF(15.75);
    lblHead0->setFont(times);
    lblHead2->setFont(times);
    lblHead1->setFont(mingFont(18));
    for (QLabel *l : {lblHead0, lblHead1, lblHead2})
        l->setAlignment(Qt::AlignCenter);
    row->addWidget(lblHead0);
    // The title takes the spare width; the two side labels keep their natural size.
    row->addWidget(lblHead1, 1);
    row->addWidget(lblHead2);
}

QWidget *MainWindow::buildStorePanel() {
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("vsElastic2"));
    panel->setFixedWidth(tw(2600));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(2, 2, 2, 2);
    fgStore = new platform::GridView(panel);
    fgStore->setObjectName(QStringLiteral("fgStore"));
    // The one column of store IDs takes the panel's width, under a heading that says so.
    fgStore->horizontalHeader()->setStretchLastSection(true);
    cmdSelectStore = button(QStringLiteral("cmdSelectStore"), QStringLiteral("選擇分店"), panel);
    column->addWidget(fgStore, 1);
    column->addWidget(cmdSelectStore);
    connect(cmdSelectStore, &QPushButton::clicked, this, &MainWindow::cmdSelectStore_Click);
    return panel;
}

QWidget *MainWindow::buildDeptPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("vsElastic1"));
    auto *grid = new QGridLayout(page);
    txtDeptDateB = new DateField(QStringLiteral("txtDeptDateB"), DateField::Rule::Department,
                                 QStringLiteral("txtDeptDateB_Validate"), m_session, page);
    txtDeptDateE = new DateField(QStringLiteral("txtDeptDateE"), DateField::Rule::Department,
                                 QStringLiteral("txtDeptDateE_Validate"), m_session, page);
    for (DateField *f : {txtDeptDateB, txtDeptDateE}) {
        setBackground(f, kLightYellow);
        f->setCalendarKey(true);
    }
    auto *dates = new QHBoxLayout;
    dates->addWidget(label(QStringLiteral("Label5"), QStringLiteral("統計日期"), page));
    dates->addWidget(txtDeptDateB);
    dates->addWidget(txtDeptDateB->calendarButton());
    dates->addWidget(label(QStringLiteral("Label6"), QStringLiteral("-至-"), page));
    dates->addWidget(txtDeptDateE);
    dates->addWidget(txtDeptDateE->calendarButton());
    dates->addStretch(1);
    grid->addLayout(dates, 0, 0, 1, 2);

    auto *buttons = new QVBoxLayout;
    // One button per report kind, in reportKinds order, each named and captioned by its kind; a
    // click prints that kind.
    for (const ReportKind &kind : reportKinds()) {
        QPushButton *b = button(kind.buttonName, kind.caption, page);
        buttons->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, &kind] { printReport(kind); });
    }
    // The four members are looked up by the names the kinds gave their buttons; a name no kind
    // uses leaves its member null.
    cmdPrintRptB = page->findChild<QPushButton *>(QStringLiteral("cmdPrintRptB"));
    cmdPrintRptC = page->findChild<QPushButton *>(QStringLiteral("cmdPrintRptC"));
    cmdPrintD = page->findChild<QPushButton *>(QStringLiteral("cmdPrintD"));
    cmdPrintRptE = page->findChild<QPushButton *>(QStringLiteral("cmdPrintRptE"));
    optByAmt = new QRadioButton(QStringLiteral("統計金額"), page);
    optByAmt->setObjectName(QStringLiteral("optByAmt"));
    optByQty = new QRadioButton(QStringLiteral("統計數量"), page);
    optByQty->setObjectName(QStringLiteral("optByQty"));
    // Amount is the default measure; deptReportInputs reads byAmount from this button.
    optByAmt->setChecked(true);
    buttons->addWidget(optByAmt);
    buttons->addWidget(optByQty);
    buttons->addStretch(1);
    grid->addLayout(buttons, 1, 0);

    auto *Frame1 = frame(QStringLiteral("Frame1"), QStringLiteral("要統計的部門"), Qt::blue, page);
    auto *deptColumn = new QVBoxLayout(Frame1);
    fgDept = new platform::GridView(Frame1);
    fgDept->setObjectName(QStringLiteral("fgDept"));
    deptColumn->addWidget(fgDept);
    chkSelectAllDept = inFrame(new QCheckBox(QStringLiteral("選擇全部的部門"), Frame1));
    chkSelectAllDept->setObjectName(QStringLiteral("chkSelectAllDept"));
    deptColumn->addWidget(chkSelectAllDept);
    grid->addWidget(Frame1, 1, 1);

    // Checked here, but InitForm then sets it from the saved setting.
    chkRptBDispQty0 = new QCheckBox(QStringLiteral("部門單品統計表-銷售數字為零也要出現"), page);
    chkRptBDispQty0->setObjectName(QStringLiteral("chkRptBDispQty0"));
    chkRptBDispQty0->setChecked(true);
    grid->addWidget(chkRptBDispQty0, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    // Connected after the default is set, so building the page saves nothing. When InitForm's
    // saved value differs from the current state, the toggle fires and writes back the value it
    // just read.
    connect(chkRptBDispQty0, &QCheckBox::toggled, this, &MainWindow::chkRptBDispQty0_Click);
    return page;
}

QWidget *MainWindow::buildPeriodPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("elapage(0)"));
    auto *column = new QVBoxLayout(page);
    // Builds one period frame with its two date fields and returns the frame's rows layout so the
    // caller can add rows under the dates. begin and end are references to the member pointers,
    // which are set here.
    auto periodFrame = [&](const QString &name, const QString &caption, const QColor &color,
                           DateField *&begin, DateField *&end, const QString &beginName,
                           const QString &endName, const QString &beginTag, const QString &endTag,
                           const QColor &background, const QString &l1, const QString &l2) {
        QGroupBox *box = frame(name, caption, color, page);
        box->setFont(mingFont(12));
        auto *rows = new QVBoxLayout(box);
        auto *row = new QHBoxLayout;
        rows->addLayout(row);
        begin = new DateField(beginName, DateField::Rule::Comparison, beginTag, m_session, box);
        end = new DateField(endName, DateField::Rule::Comparison, endTag, m_session, box);
        for (DateField *f : {begin, end}) {
            setBackground(f, background);
            f->setCalendarKey(true);
            f->setFont(mingFont(11.25));
        }
        row->addWidget(inFrame(label(l1, QStringLiteral("統計日期"), box)));
        row->addWidget(begin);
        row->addWidget(begin->calendarButton());
        row->addWidget(inFrame(label(l2, QStringLiteral("-至-"), box)));
        row->addWidget(end);
        row->addWidget(end->calendarButton());
        row->addStretch(1);
        column->addWidget(box);
        return rows;
    };
    periodFrame(QStringLiteral("FrameDateBE1"), QStringLiteral("基準區間"), Qt::blue, txtDateB,
                txtDateE, QStringLiteral("txtDateB"), QStringLiteral("txtDateE"),
                QStringLiteral("txtDateB_Validate"), QStringLiteral("fmKRV0402_txtDateE_Validate"),
                kLightYellow, QStringLiteral("Label3"), QStringLiteral("Label4"));
    QVBoxLayout *comparisonRows = periodFrame(
        QStringLiteral("FrameDateBE2"), QStringLiteral("對比區間"), Qt::magenta, txtDateBB,
        txtDateEE, QStringLiteral("txtDateBB"), QStringLiteral("txtDateEE"),
        QStringLiteral("txtDateBB_Validate"), QStringLiteral("fmKRV0402_txtDateEE_Validate"),
        kLightGreen, QStringLiteral("Label1"), QStringLiteral("Label2"));
    // The row of period rules goes into the comparison frame, the parent of txtDateEE.
    comparisonRows->addLayout(buildPeriodChoice(txtDateEE->parentWidget()));

    auto *options = new QHBoxLayout;
    optQty = new QRadioButton(QStringLiteral("統計數量"), page);
    optQty->setObjectName(QStringLiteral("optQty"));
    optAmt = new QRadioButton(QStringLiteral("統計金額"), page);
    optAmt->setObjectName(QStringLiteral("optAmt"));
    // Amount is also the default on this page; comparisonInputs reads byQuantity from optQty.
    optAmt->setChecked(true);
    options->addWidget(optQty);
    options->addWidget(optAmt);
    options->addStretch(1);
    column->addLayout(options);
    cmdEXECMenuItem =
        button(QStringLiteral("cmdEXECMenuItem"), QStringLiteral("期間單品銷售比較表"), page);
    column->addWidget(cmdEXECMenuItem, 0, Qt::AlignLeft);
    chkAutoSave = new QCheckBox(QStringLiteral("不要保留每一次產生的檔案"), page);
    chkAutoSave->setObjectName(QStringLiteral("chkAutoSave"));
    // Checked here, then replaced by the saved setting in InitForm; the handler connected below
    // saves every later change.
    chkAutoSave->setChecked(true);
    column->addWidget(chkAutoSave);
    // Left empty here; InitForm writes its text from chkAutoSave's caption.
    Label7 = label(QStringLiteral("Label7"), QString(), page);
    QPalette red = Label7->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label7->setPalette(red);
    column->addWidget(Label7);
    FrameMenuItem1 =
        frame(QStringLiteral("FrameMenuItem1"), QStringLiteral("基準菜式"), Qt::black, page);
    auto *menuColumn = new QVBoxLayout(FrameMenuItem1);
    fgMenuItem = new platform::GridView(FrameMenuItem1);
    fgMenuItem->setObjectName(QStringLiteral("fgMenuItem"));
    menuColumn->addWidget(fgMenuItem);
    FrameMenuItem1->hide();
    column->addStretch(1);

    connect(cmdEXECMenuItem, &QPushButton::clicked, this, &MainWindow::cmdEXECMenuItem_Click);
    connect(chkAutoSave, &QCheckBox::toggled, this, &MainWindow::chkAutoSave_Click);
    // All six date fields, the department ones included, are connected here, so buildDeptPage must
    // already have created them.
    for (DateField *f : {txtDateB, txtDateE, txtDateBB, txtDateEE, txtDeptDateB, txtDeptDateE}) {
        connect(f, &DateField::calendarRequested, this, [this, f] { openCalendar(f); });
        // When a field's own message is resolved, the status line is cleared only if it still
        // shows that message.
        connect(f, &DateField::messageResolved, this, &MainWindow::clearStatusIfShowing);
    }
    return page;
}

// One click fills the comparison's four fields from the base period; the fields stay as
// editable as ever.
QHBoxLayout *MainWindow::buildPeriodChoice(QWidget *box) {
    struct Shown {
        PeriodRule rule;
        const char *name;
        const char16_t *tip;
    };
    // One entry per period rule: the button's object name and the rule's explanation, which
    // becomes the tooltip after the rule's caption.
    static constexpr Shown kShown[] = {
        {PeriodRule::PreviousPeriod, "cmdCmpPreviousPeriod",
         u"基準區間從1日起：上個月的同幾日（整月對整月）；其他：緊接在前、天數相同的區間"},
        {PeriodRule::PreviousYear, "cmdCmpPreviousYear", u"去年的同一日期（2月29日為2月28日）"},
        {PeriodRule::PreviousYearWeekday, "cmdCmpPreviousYearWeekday",
         u"364天前：每一天對上去年星期相同的一天"},
    };
    auto *row = new QHBoxLayout;
    row->addWidget(
        inFrame(label(QStringLiteral("lblCmpRule"), QStringLiteral("依基準區間："), box)));
    for (const Shown &shown : kShown) {
        const QString caption = periodRuleCaption(shown.rule);
        QPushButton *b = button(QLatin1String(shown.name), caption, box);
        // The smaller font changes the caption's width, so the room is measured again.
        b->setFont(mingFont(11.25));
        giveCaptionRoom(b);
        b->setToolTip(QStringLiteral("對比區間改為") + caption + QStringLiteral("：") +
                      QString::fromUtf16(shown.tip));
        b->setAccessibleName(QStringLiteral("對比區間：") + caption);
        row->addWidget(b);
        // Recorded so that periodButton can find the button of a rule.
        m_periodButtons.append({shown.rule, b});
        connect(b, &QPushButton::clicked, this,
                [this, rule = shown.rule] { fillComparisonPeriod(rule); });
    }
    row->addStretch(1);
    return row;
}

// The first button recorded for the rule, or null when the rule has none.
QPushButton *MainWindow::periodButton(PeriodRule rule) const {
    for (const auto &[buttonRule, b] : m_periodButtons)
        if (buttonRule == rule)
            return b;
    return nullptr;
}

void MainWindow::fillComparisonPeriod(PeriodRule rule) {
    clearStatus();
    const ComparisonDates dates =
        comparisonDatesFor(rule, txtDateB->text(), txtDateE->text(), m_session);
    // On failure the message goes to the status line and no field changes. The field at fault gets
    // focus with its text selected: the base end when badField is BaseTo, the base start for any
    // other value.
    if (!dates.filled) {
        DispElaMsg(m_session.ui(), dates.message);
        DateField *field = dates.badField == ComparisonDates::Field::BaseTo ? txtDateE : txtDateB;
        field->setFocus();
        field->selectAll();
        return;
    }
    // On success all four fields are rewritten, the base ones too, with the texts
    // comparisonDatesFor returned.
    txtDateB->setText(dates.baseFrom);
    txtDateE->setText(dates.baseTo);
    txtDateBB->setText(dates.cmpFrom);
    txtDateEE->setText(dates.cmpTo);
}

QWidget *MainWindow::buildResultPage() {
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("elapage(1)"));
    auto *column = new QVBoxLayout(page);
    fgList = new platform::GridView(page);
    fgList->setObjectName(QStringLiteral("fgList"));
    fgSum = new platform::GridView(page);
    // printReport hands fgList and fgSum to each report kind, and the comparison fills fgList.
    fgSum->setObjectName(QStringLiteral("fgSum"));
    // Each takes half the page, 8910 x 2475 twips or more in the window as designed; neither
    // insists on that size, so that the window still fits a small screen at a large scale.
    for (platform::GridView *view : {fgList, fgSum})
        column->addWidget(view, 1);
    return page;
}

QWidget *MainWindow::buildStatusBar() {
    auto *bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("elaSBar"));
    // Taller when a message needs more than one line: a message is shown whole.
    bar->setMinimumHeight(tw(555));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    elaMsg = new platform::StatusPanel(bar);
    elaMsg->setObjectName(QStringLiteral("elaMsg"));
    lblStatus = label(QStringLiteral("lblStatus"), QStringLiteral("連線狀態"), bar);
    QFont underlined = lblStatus->font();
    underlined.setUnderline(true);
    lblStatus->setFont(underlined);
    // The single '&' lets Alt+Z press the button; shownCaption drops it when the width is
    // measured.
    cmdExit = button(QStringLiteral("cmdExit"), QStringLiteral("&Z結束"), bar);
    row->addWidget(elaMsg, 1);
    row->addWidget(lblStatus);
    row->addWidget(cmdExit);
    // Leaving a date field for the exit button or the status bar runs no check.
    DateField::setCausesValidation(bar, false);
    connect(cmdExit, &QPushButton::clicked, this, &MainWindow::cmdExit_Click);
    connect(elaMsg, &platform::StatusPanel::clicked, this, &MainWindow::elaMsg_Click);
    return bar;
}

// m_loaded is set before Form_Load runs, so any later call returns at once, including one made
// while Form_Load is still running, and a failed Form_Load is not run again.
void MainWindow::ensureLoaded() {
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

void MainWindow::Form_Load() {
    guarded(QStringLiteral("Form_Load"), ErrWriter::box(m_session.ui()), [&] {
        const QString programFile = platform::programFilePath();
        // The program file's date goes into the tooltip only when the file exists.
        if (IsFileExist(programFile))
            lblHead0->setToolTip(
                QStringLiteral("檔案日期:") +
                ReportDocument::generalDateTime(QFileInfo(programFile).lastModified()));
        lblHead1->setToolTip(QStringLiteral("V") + platform::versionText());
        lblHead2->setText(DBDateDisp(QDate::currentDate(), m_session.dateStyle()));
        lblStatus->setText(m_session.userID);
        // Without a connection the status label gets no tooltip.
        if (m_session.connection)
            lblStatus->setToolTip(m_session.connection->property(QStringLiteral("Data Source")));
        lblStatus->setAccessibleName(QStringLiteral("連線狀態 ") + m_session.userID);
        setStatusText(QStringLiteral("V.") + platform::versionText());
        // The window is shown and painted before InitForm, which loads the department list from
        // the database.
        show();
        QApplication::processEvents();
        InitForm();
    });
}

void MainWindow::ClearForm(QWidget *form) {
    // Only line edits whose names start with txt or cbo are cleared; an error on one edit is
    // ignored and the loop goes on.
    const auto edits = form->findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        const QString name = edit->objectName();
        if (name.startsWith(QLatin1String("txt")) || name.startsWith(QLatin1String("cbo")))
            ignoringErrors([&] { edit->clear(); });
    }
}

void MainWindow::InitForm() {
    guarded(QStringLiteral("InitForm"), ErrWriter::box(m_session.ui()), [&] {
        ClearForm(this);
        tabPage->setCurrentIndex(0);
        lblHead2->setText(QStringLiteral("營業日:") + m_session.yesterday);
        // Both periods start from the same default taken from today's date. The department dates
        // then copy the text the base fields now hold.
        const ReportPeriod period = defaultReportPeriod(QDate::currentDate());
        const QString first = DBDateDisp(period.first, m_session.dateStyle());
        const QString last = DBDateDisp(period.last, m_session.dateStyle());
        txtDateB->setText(first);
        txtDateBB->setText(first);
        txtDateE->setText(last);
        txtDateEE->setText(last);
        txtDeptDateB->setText(txtDateB->text());
        txtDeptDateE->setText(txtDateE->text());

        platform::Grid &dept = fgDept->grid();
        loadDepartmentGrid(m_session, dept);
        dept.autoSize(0, 1);
        fgDept->setMultiRowListSelection(true);
        // Only the caption row left means the query found no department, and the buttons of
        // Reports B and C are disabled.
        if (dept.rows() == 1) {
            cmdPrintRptC->setEnabled(false);
            cmdPrintRptB->setEnabled(false);
        }
        platform::Grid &stores = fgStore->grid();
        // The store list starts empty under its caption; stores are added only through the picker.
        stores.setRows(1);
        stores.setCols(1);
        stores.setFixedRows(1);
        stores.setTextMatrix(0, 0, kStoreHeading);
        fgStore->setMultiRowListSelection(true);

        // The saved text defaults to "0", and the box is checked only when its leading number is
        // 1.
        chkAutoSave->setChecked(leadingNumber(platform::GetProgramSetting(
                                    QStringLiteral("chkAutoSave"), QStringLiteral("0"))) == 1);
        Label7->setText(QStringLiteral("如果選擇[") + chkAutoSave->text() + QStringLiteral("]，") +
                        QStringLiteral("\r\n") +
                        QStringLiteral("則每天只會保留一份相同的Excel檔案"));
        // Checked only for the exact text "Y"; any other value unchecks it.
        chkRptBDispQty0->setChecked(
            platform::GetProgramSetting(QStringLiteral("chkRptBDispQty0")) == u"Y");
        tabPage->setCurrentIndex(0);
        // Centred only after all its content is loaded.
        CenterForm(this);
    });
}

void MainWindow::setStatusText(const QString &text) {
    elaMsg->setCaption(text);
}

void MainWindow::setStatusFlood(int percent) {
    elaMsg->setFloodPercent(percent);
}

QString MainWindow::statusText() const {
    return elaMsg->caption();
}

// A field's message goes once the field is right; a message written since stays.
void MainWindow::clearStatusIfShowing(const QString &message) {
    if (statusText() == message)
        setStatusText(QString());
}

void MainWindow::elaMsg_Click() {
    setStatusText(QString());
}

void MainWindow::chkAutoSave_Click() {
    guarded(QStringLiteral("fmKRV0402_chkAutoSave_Click"), ErrWriter::box(m_session.ui()), [&] {
        platform::SaveProgramSetting(QStringLiteral("chkAutoSave"), chkAutoSave->isChecked()
                                                                        ? QStringLiteral("1")
                                                                        : QStringLiteral("0"));
        QApplication::processEvents();
    });
}

void MainWindow::chkRptBDispQty0_Click() {
    platform::SaveProgramSetting(QStringLiteral("chkRptBDispQty0"), chkRptBDispQty0->isChecked()
                                                                        ? QStringLiteral("Y")
                                                                        : QStringLiteral("N"));
}

void MainWindow::clearStatus() {
    setStatusText(QString());
}

void MainWindow::cmdSelectStore_Click() {
    clearStatus();
    guarded(QStringLiteral("fmKRV0402_cmdSelectStore_Click"), ErrWriter::box(m_session.ui()), [&] {
        // The picker opens on the stores chosen now; cancelled, it leaves them as they are.
        if (selectStores)
            selectStores(fgStore->grid());
    });
}

// The calendar opens at the field's date.
void MainWindow::openCalendar(DateField *field) {
    // Text that does not parse gives an invalid date, which opens the calendar with no preset. The
    // field changes only when a date was picked.
    const QDate start = dateInField(field->text(), m_session.dateStyle()).value_or(QDate());
    QString picked;
    if (pickDate && pickDate(start, picked))
        field->setText(picked);
}

DeptReportInputs MainWindow::deptReportInputs() const {
    DeptReportInputs inputs;
    inputs.dateBText = txtDeptDateB->text();
    inputs.dateEText = txtDeptDateE->text();
    const platform::Grid &stores = fgStore->grid();
    // Row 0 is the store caption, so stores start at row 1 and keep the grid's order.
    for (int r = 1; r < stores.rows(); ++r)
        inputs.stores << stores.cell(r, 0);
    inputs.departments = departmentsOf(fgDept->grid());
    inputs.selectAllDepts = chkSelectAllDept->isChecked();
    inputs.byAmount = optByAmt->isChecked();
    inputs.zeroItems = chkRptBDispQty0->isChecked();
    // The inputs point at this window's session, so they must not outlive the window.
    inputs.session = &m_session;
    return inputs;
}

void MainWindow::runDeptReport(
    ReportDocument &document,
    const std::function<ReportOutcome(const DeptReportInputs &, platform::Feedback &,
                                      const ReportHost &)> &report) {
    // Stays Failed unless the report answers otherwise.
    ReportOutcome outcome = ReportOutcome::Failed;
    {
        std::optional<BusyPointer> busy;
        // The report calls beginWork only after its checks pass; only then does the hourglass
        // appear and the window become disabled.
        const ReportHost host{[this, &busy] {
            busy.emplace(m_session.ui());
            setEnabled(false);
        }};
        // The progress window goes with the work; the hourglass too, before the preview.
        platform::WindowProgress progress(this);
        try {
            outcome = report(deptReportInputs(), progress.feedback(), host);
        } catch (const platform::Canceled &) {
            outcome = ReportOutcome::Stopped;
            busy.reset();
            DispElaMsg(m_session.ui(), platform::canceledMessage());
        }
    }
    // The inner block has closed, so the progress window and hourglass are gone before the preview
    // opens. Only a composed document is previewed and announced.
    if (outcome == ReportOutcome::Composed) {
        if (showReportPreview)
            showReportPreview(document);
        DispElaMsg(m_session.ui(), QStringLiteral("列印完成!!"));
    }
    // Re-enabled on every outcome, undoing beginWork; nothing changes when the report stopped
    // before beginWork.
    setEnabled(true);
}

void MainWindow::printReport(const ReportKind &kind) {
    clearStatus();
    // Each run composes a document of its own, on the printer's paper, for the preview to show.
    ReportDocument document(m_session.letterhead(), m_session.ui());
    // The export encoding comes from the session.
    document.csvEncoding = m_session.csvEncoding;
    usePrinterPaper(document.vsp());
    runDeptReport(document,
                  [this, &kind, &document](const DeptReportInputs &inputs,
                                           platform::Feedback &feedback, const ReportHost &host) {
                      // passedOver, the last member, starts empty and collects the stores the
                      // report passed over; they are reported once the run ends, whatever its
                      // outcome.
                      ReportTargets targets{fgList->grid(), fgSum->grid(), document, {}};
                      const ReportOutcome outcome = kind.run(inputs, targets, feedback, host);
                      tellPassedOverStores(m_session.ui(), targets.passedOver);
                      return outcome;
                  });
}

ComparisonInputs MainWindow::comparisonInputs() const {
    ComparisonInputs inputs;
    inputs.dateB = txtDateB->text();
    inputs.dateE = txtDateE->text();
    inputs.dateBB = txtDateBB->text();
    inputs.dateEE = txtDateEE->text();
    // Quantity mode follows optQty; optAmt is only its other choice.
    inputs.byQuantity = optQty->isChecked();
    const platform::Grid &stores = fgStore->grid();
    for (int r = 1; r < stores.rows(); ++r)
        inputs.stores << stores.cell(r, 0);
    return inputs;
}

void MainWindow::cmdEXECMenuItem_Click() {
    clearStatus();
    // The item picker has closed before any reading starts; from there on the progress window
    // shows how far the comparison and its workbook are, and can stop them.
    std::optional<platform::WindowProgress> progress(std::in_place, this);
    try {
        runComparison(*progress);
    } catch (const platform::Canceled &) {
        progress.reset();
        DispElaMsg(m_session.ui(), platform::canceledMessage());
    }
    progress.reset();
    // runComparison disables the window; it is re-enabled here however the comparison ended.
    setEnabled(true);
}

void MainWindow::runComparison(platform::WindowProgress &progress) {
    // The progress window restarts as soon as the item picker closes, picked or not, so it
    // measures only the reading that follows.
    const ItemPicker pickThenShowProgress = [&](QStringList &items) {
        const bool picked = selectMenuItems && selectMenuItems(items);
        progress.restart();
        return picked;
    };
    guarded(QStringLiteral("fmKRV0402_cmdEXECMenuItem_Click"), ErrWriter::box(m_session.ui()), [&] {
        // The window is disabled before the checks; a failed check returns with it still disabled
        // until cmdEXECMenuItem_Click re-enables it.
        setEnabled(false);
        if (!checkComparisonBaseDate(m_session, txtDateB->text()))
            return;
        // fmKRV0402_QryData calls the picker and fills fgList; a false answer ends the run without
        // a workbook.
        if (!fmKRV0402_QryData(m_session, comparisonInputs(), pickThenShowProgress, fgList->grid(),
                               progress.feedback()))
            return;
        ComparisonWorkbookOptions options;
        options.format = configuredWorkbookFormat(m_session);
        options.dateB = txtDateB->text();
        // oneFile follows chkAutoSave, the choice Label7 explains as keeping one identical file
        // per day.
        options.oneFile = chkAutoSave->isChecked();
        std::optional<BusyPointer> busy;
        ComparisonWorkbookHost host;
        // The workbook writer brackets its work with these. At the start the hourglass shows and
        // the window is disabled; at the end the pointer returns, and the window is enabled and
        // raised.
        host.beginWork = [this, &busy] {
            busy.emplace(m_session.ui());
            setEnabled(false);
        };
        host.endWork = [this, &busy] {
            busy.reset();
            setEnabled(true);
            raise();
        };
        QString saved;
        fmKRV0301_PrintToExcel(m_session, fgList->grid(), options, saved, host,
                               progress.feedback());
    });
}

void MainWindow::cmdExit_Click() {
    setStatusText(QString());
    // endProgram runs only on Yes, and only when it is set.
    if (m_session.ui().messageBox(QStringLiteral("確定要離開嗎?"), kAppTitle, BoxIcon::Information,
                                  BoxButtons::YesNo) == BoxAnswer::Yes &&
        endProgram)
        endProgram();
}

void MainWindow::closeEvent(QCloseEvent *event) {
    setStatusText(QString());
    // During a report or a comparison the whole window is disabled, which disables cmdExit too; a
    // close then goes through without asking.
    if (!cmdExit->isEnabled()) {
        event->accept();
        return;
    }
    // Otherwise the event is ignored and the exit question decides; on Yes, endProgram ends the
    // application instead.
    cmdExit_Click();
    event->ignore();
}

} // namespace krv
