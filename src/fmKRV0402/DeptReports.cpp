/*
 * Shared pieces of the department reports: the department list and its selection, the date and
 * store checks, the frame a report runs in, the store-matrix work grid, and the start and tables
 * of the report document. A report's work runs inside runReportFrame. That happens only after the
 * dates, and for some kinds the stores, have passed, and only once the host has been told the work
 * begins. Heading lines, matrix rows and the title go both to the printed document and to its
 * export lines through AddFGLine, so the two stay in step.
 */
#include "fmKRV0402/DeptReports.h"

#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "basADODB/Session.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "basBase/Log.h"
#include "basBase/NumberFormat.h"
#include "fmKRV0402/LoadFG.h"
#include "fmKRV0402/ReportKinds.h"
#include "frmPrint/ReportDocument.h"
#include "platform/Colors.h"
#include "platform/Feedback.h"
#include "platform/Grid.h"
#include "platform/ProgramInfo.h"
#include "platform/UserInterface.h"

namespace krv {

const Session &sessionOf(const DeptReportInputs &inputs) {
    // Every helper that needs the session goes through here, so a missing session fails at its
    // first use with error 91.
    if (!inputs.session)
        raiseError(91, QStringLiteral("Object variable or With block variable not set"));
    return *inputs.session;
}

// The grid is set to one fixed caption row and two columns before loading. LoadFG then cuts it to
// that row and appends a row per code, so with no codes only the caption row is left, which
// InitForm reads as no departments.
void loadDepartmentGrid(const Session &session, platform::Grid &grid) {
    grid.setRows(1);
    grid.setFixedRows(1);
    grid.setCols(2);
    grid.setFormatString(QStringLiteral("代碼|部門"));
    LoadFG(session, grid,
           SqlText() << "Select Code ,Dscp from xxCode "
                     << " Where codeType = 'KPTYPE' "
                     << " Order by code ");
}

QList<Department> departmentsOf(const platform::Grid &grid) {
    QList<Department> departments;
    // Fixed rows are skipped. A one-column grid gives departments with empty names, and each
    // department keeps the grid's own selection flag.
    for (int r = grid.fixedRows(); r < grid.rows(); ++r)
        departments.append(
            {grid.cell(r, 0), grid.cols() > 1 ? grid.cell(r, 1) : QString(), grid.isSelected(r)});
    return departments;
}

int fmKRV0402_FindFGCol(UserInterface &ui, const platform::Grid &grid, const QString &key,
                        int row) {
    int found = -1;
    // A failure inside is reported in a box and leaves the answer at −1; the first matching column
    // wins.
    guarded(QStringLiteral("fmKRV0402_FindFGCol"), ErrWriter::box(ui), [&] {
        if (grid.cols() == 0)
            return;
        const QString wanted = key.toUpper();
        for (int c = 0; c < grid.cols(); ++c) {
            if (grid.cell(row, c).toUpper() == wanted) {
                found = c;
                return;
            }
        }
    });
    return found;
}

QString storeHeaderList(const QStringList &stores) {
    QStringList quotedStores;
    for (const QString &store : stores)
        quotedStores << QuotStr(store);
    // Each store passes through QuotStr, the results are joined with commas, then every single
    // quote in the joined text is removed. For example, A01 and A02 give A01,A02, and no stores
    // give an empty string.
    return quotedStores.join(QLatin1Char(',')).remove(QLatin1Char('\''));
}

QList<Department> chosenDepartments(const DeptReportInputs &inputs) {
    QList<Department> chosen;
    // Keeps the order of inputs.departments; with "all" ticked, the selection flags are ignored.
    for (const Department &d : inputs.departments)
        if (inputs.selectAllDepts || d.selected)
            chosen << d;
    return chosen;
}

bool checkReportDates(const DeptReportInputs &inputs, QString &dateB, QString &dateE) {
    const DateStyle style = sessionOf(inputs).dateStyle();
    dateB = DBDateSave(inputs.dateBText, style);
    dateE = DBDateSave(inputs.dateEText, style);
    // Both out-parameters are written before any check, so they hold the storage forms even when
    // false is returned. An empty storage form counts as no date.
    if (dateB.isEmpty() || dateE.isEmpty()) {
        DispElaMsg(sessionOf(inputs).ui(), QStringLiteral("請輸入統計日期"));
        return false;
    }
    // The storage forms compare as dates: both are "YYYY/MM/DD" (or "YYYY-MM-DD").
    if (toDateValue(dateB) > toDateValue(dateE)) {
        DispElaMsg(sessionOf(inputs).ui(), QStringLiteral("統計日期輸入錯誤"));
        return false;
    }
    return true;
}

ReportOutcome runReportFrame(
    const ReportKind &kind, const DeptReportInputs &inputs, platform::Feedback &feedback,
    const ReportHost &host,
    const std::function<ReportOutcome(const QString &dateB, const QString &dateE)> &work) {
    QString dateB;
    QString dateE;
    if (!checkReportDates(inputs, dateB, dateE))
        return ReportOutcome::Stopped;
    // The checks run before the guarded block, so a stopped report never reaches beginWork and
    // never disables the window.
    if (kind.storeCheck == StoreCheck::BeforeWork && !checkReportStores(inputs))
        return ReportOutcome::Stopped;
    // Stays Failed when the guarded work fails before it answers.
    ReportOutcome outcome = ReportOutcome::Failed;
    guarded(kind.failureTag, ErrWriter::box(sessionOf(inputs).ui()), [&] {
        host.beginWork();
        feedback.throwIfCanceled();
        outcome = work(dateB, dateE);
    });
    return outcome;
}

QString layoutStage() {
    return QStringLiteral("排版");
}

bool checkReportStores(const DeptReportInputs &inputs) {
    if (!inputs.stores.isEmpty())
        return true;
    DispElaMsg(sessionOf(inputs).ui(), QStringLiteral("請選擇要統計的分店"));
    return false;
}

QString dateRangeLine(const DeptReportInputs &inputs) {
    return QStringLiteral("統計日期：") + inputs.dateBText + QStringLiteral(" - ") +
           inputs.dateEText;
}

QString storesLine(const QStringList &stores) {
    return QStringLiteral("分店別：") + storeHeaderList(stores);
}

QString measureLine(const DeptReportInputs &inputs) {
    return QStringLiteral("統計方式：") +
           (inputs.byAmount ? QStringLiteral("依銷售金額") : QStringLiteral("依銷售數量"));
}

void resetWorkGrid(platform::Grid &grid) {
    // The rows drop to none before the column count changes, then one row comes back as the fixed
    // caption row.
    grid.setRows(0);
    grid.setCols(1);
    grid.setRows(1);
    grid.setFixedRows(1);
}

namespace {
QString figureText(double figure) {
    return numberText(figure);
}
QString figureText(const std::optional<double> &figure) {
    return figure ? numberText(*figure) : QString();
}

template <typename Figures>
void setFigures(platform::Grid &grid, int row, int firstCol, const Figures &figures, double total) {
    // For example, firstCol 1 with three figures writes columns 1, 2 and 3, and the total goes to
    // column 4, right after the last figure; an absent optional figure leaves its cell empty
    // rather than zero.
    int col = firstCol;
    for (const auto &figure : figures)
        grid.setTextMatrix(row, col++, figureText(figure));
    grid.setTextMatrix(row, col, numberText(total));
}
} // namespace

void setMatrixFigures(platform::Grid &grid, int row, int firstCol,
                      const QList<std::optional<double>> &figures, double total) {
    setFigures(grid, row, firstCol, figures, total);
}

void setMatrixFigures(platform::Grid &grid, int row, int firstCol, const QList<double> &figures,
                      double total) {
    setFigures(grid, row, firstCol, figures, total);
}

QString wholeAmount(const QString &cell) {
    return formatCell(cell, QStringLiteral("#,##0"));
}

QColor captionShade() {
    return platform::oleColor(0x0000FFFF);
}

QString reportLine(const QStringList &cells) {
    // For example, cells A and B give "A|B;", the same separators beginReportDocument sets for the
    // document's tables.
    return cells.join(QLatin1Char('|')) + QLatin1Char(';');
}

QString storeColumnLayout(const QString &leading, const QString &perStore, int stores,
                          const QString &total) {
    // For example, leading "L", perStore "P", two stores and total "T" give "L|P|P|T;", and zero
    // stores give "L|T;".
    QString layout = leading;
    for (int c = 0; c < stores; ++c)
        layout += QLatin1Char('|') + perStore;
    return layout + QLatin1Char('|') + total + QLatin1Char(';');
}

void printMatrixTable(UserInterface &ui, ReportDocument &document, const platform::Grid &grid,
                      const QString &layout, int labelColumns, double fontSize,
                      const std::function<QStringList(int row)> &cellsOfRow) {
    platform::PrintDocument &vsp = document.vsp();
    vsp.setTableLabelColumns(labelColumns);
    QStringList captions;
    for (int c = 0; c < grid.cols(); ++c)
        captions << grid.cell(0, c);
    const QString captionLine = reportLine(captions);
    const QColor shade = captionShade();
    vsp.setFontSize(fontSize);
    vsp.setTextAlign(platform::kAlignCenter);
    // The caption line is printed once as the first body row, with no header and the shade behind
    // it.
    vsp.addTable(layout, QString(), captionLine, QColor(), shade, true);
    document.AddFGLine(captionLine);
    for (int r = 1; r < grid.rows(); ++r) {
        const QString line = reportLine(cellsOfRow(r));
        // Every later row carries the caption line as its shaded header, which is how the captions
        // repeat on new pages; the body row itself has no colour.
        vsp.addTable(layout, captionLine, line, shade, QColor(), true);
        document.AddFGLine(line);
        // Events are processed after each row so the window keeps responding during a long table.
        ui.processEvents();
    }
}

QString reportBodyFont() {
    return QStringLiteral("新細明體");
}

void beginReportDocument(ReportDocument &document, int exportColumns, const ReportKind &kind,
                         bool exportLines) {
    document.ResetPage(exportColumns);
    document.fvHeader = kind.title;
    if (exportLines)
        document.AddFGLine(kind.title);
    document.fvProgID =
        platform::programNumber() + QLatin1Char('(') + kind.letter + QLatin1Char(')');
    platform::PrintDocument &vsp = document.vsp();
    vsp.setFontName(reportBodyFont());
    // The kind picks landscape or portrait from the column count, so a wide matrix can turn the
    // page.
    vsp.setOrientation(kind.landscape(exportColumns) ? platform::kLandscape : platform::kPortrait);
    vsp.setTableSeparators(QStringLiteral("|;"));
    vsp.startDoc();
}

void printHeadingLine(ReportDocument &document, const QString &line) {
    document.vsp().paragraph(line);
    document.AddFGLine(line);
}

} // namespace krv
