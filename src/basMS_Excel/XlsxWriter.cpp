// The workbook model as an .xlsx file through libxlsxwriter: one cell format per style of the
// model, the cells row by row, merges, widths, and the charts.

#include "basMS_Excel/XlsxWriter.h"

#include "basMS_Excel/CellAddress.h"
#include "basMS_Excel/Workbook.h"
#include "basMS_Excel/XlsxBook.h"

#include <QIODevice>

#include <algorithm>
#include <optional>
#include <variant>
#include <vector>

namespace krv::xls {
namespace {
// The library's own chart size, which its scale factors refer to.
constexpr double kChartWidth = 480.0;
// Chart sizes of the model are divided by these values to get the library's scale factors; for
// example, a width of 960 gives x_scale 2.0.
constexpr double kChartHeight = 288.0;

// The stored line styles of both formats are numbered alike.
static_assert(static_cast<int>(LineStyle::Medium) == LXW_BORDER_MEDIUM);
// borderOf casts a LineStyle straight to the library's border number, so these asserts stop the
// build if the two numberings ever diverge.
static_assert(static_cast<int>(LineStyle::Double) == LXW_BORDER_DOUBLE);
static_assert(static_cast<int>(LineStyle::SlantDashDot) == LXW_BORDER_SLANT_DASH_DOT);

std::uint8_t borderOf(const Border &border) {
    return static_cast<std::uint8_t>(border.style);
}

// A black palette entry would be RGB 0. Mapping it to LXW_COLOR_BLACK keeps it black rather than
// unset.
lxw_color_t rgbOf(int colorIndex) {
    const quint32 rgb = paletteRgb(colorIndex);
    // 0 is "no colour" to the library.
    return rgb == 0 ? lxw_color_t{LXW_COLOR_BLACK} : lxw_color_t{rgb};
}

std::uint8_t horizontalOf(HAlign align) {
    switch (align) {
    case HAlign::General:
        return LXW_ALIGN_NONE;
    case HAlign::Left:
        return LXW_ALIGN_LEFT;
    case HAlign::Center:
        return LXW_ALIGN_CENTER;
    case HAlign::Right:
        return LXW_ALIGN_RIGHT;
    case HAlign::Fill:
        return LXW_ALIGN_FILL;
    case HAlign::Justify:
        return LXW_ALIGN_JUSTIFY;
    case HAlign::CenterAcross:
        return LXW_ALIGN_CENTER_ACROSS;
    case HAlign::Distributed:
        return LXW_ALIGN_DISTRIBUTED;
    }
    // Reached only for a value outside the enumerators; it falls back to no horizontal alignment.
    return LXW_ALIGN_NONE;
}

std::uint8_t verticalOf(VAlign align) {
    switch (align) {
    case VAlign::Top:
        return LXW_ALIGN_VERTICAL_TOP;
    case VAlign::Center:
        return LXW_ALIGN_VERTICAL_CENTER;
    case VAlign::Bottom:
        return LXW_ALIGN_VERTICAL_BOTTOM;
    case VAlign::Justify:
        return LXW_ALIGN_VERTICAL_JUSTIFY;
    case VAlign::Distributed:
        return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    }
    // Reached only for a value outside the enumerators; it falls back to bottom alignment.
    return LXW_ALIGN_VERTICAL_BOTTOM;
}

// The stored rotation (1..90 up, 91..180 down, 255 stacked) as the library's angle.
int angleOf(int rotation) {
    // Worked values: 45 stays 45, 255 becomes 270, and 135 becomes -45 through the next branch.
    if (rotation == 255)
        return 270;
    if (rotation > 90 && rotation <= 180)
        return 90 - rotation;
    // Anything else is clamped; for example, 200 becomes 90 and -5 becomes 0.
    return std::clamp(rotation, 0, 90);
}

// Any UTF-16 code unit above 0xFF counts, so a font name with CJK characters gets the charset set
// below.
bool hasWideCharacters(const QString &text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
}

void describeFont(lxw_format *format, const Font &font) {
    format_set_font_name(format, font.name.toUtf8().constData());
    if (hasWideCharacters(font.name))
        format_set_font_charset(format, 136); // Big5, as the classic file says
    format_set_font_size(format, font.size);
    if (font.bold)
        format_set_bold(format);
    if (font.italic)
        format_set_italic(format);
    if (font.underline)
        format_set_underline(format, LXW_UNDERLINE_SINGLE);
    // Font colour is set only for a palette index; otherwise the library's default font colour
    // stays.
    if (isPaletteIndex(font.color))
        format_set_font_color(format, rgbOf(font.color));
}

// The table binds each edge to its library setters so that one loop treats all four edges alike.
void describeBorders(lxw_format *format, const CellStyle &s) {
    const struct {
        const Border &border;
        void (*setStyle)(lxw_format *, std::uint8_t);
        void (*setColor)(lxw_format *, lxw_color_t);
    } edges[] = {{s.left, format_set_left, format_set_left_color},
                 {s.right, format_set_right, format_set_right_color},
                 {s.top, format_set_top, format_set_top_color},
                 {s.bottom, format_set_bottom, format_set_bottom_color}};
    for (const auto &edge : edges) {
        // An edge without a line keeps the library's default, which is no border.
        if (edge.border.style == LineStyle::None)
            continue;
        edge.setStyle(format, borderOf(edge.border));
        if (isPaletteIndex(edge.border.color))
            edge.setColor(format, rgbOf(edge.border.color));
    }
    // One diagonal line style for both directions; the down line's style wins.
    const bool down = s.diagonalDown.style != LineStyle::None;
    const bool up = s.diagonalUp.style != LineStyle::None;
    if (down || up) {
        // For example, when both diagonals are drawn, the type is UP_DOWN and both take the down
        // line's style and colour.
        const Border &line = down ? s.diagonalDown : s.diagonalUp;
        format_set_diag_type(format, down && up ? LXW_DIAGONAL_BORDER_UP_DOWN
                                     : down     ? LXW_DIAGONAL_BORDER_DOWN
                                                : LXW_DIAGONAL_BORDER_UP);
        format_set_diag_border(format, borderOf(line));
        if (isPaletteIndex(line.color))
            format_set_diag_color(format, rgbOf(line.color));
    }
}

void describe(lxw_format *format, const CellStyle &s) {
    describeFont(format, s.font);
    // General is the library's default number format, so it is not written.
    if (s.numberFormat != u"General")
        format_set_num_format(format, s.numberFormat.toUtf8().constData());
    if (s.hAlign != HAlign::General)
        format_set_align(format, horizontalOf(s.hAlign));
    // Vertical alignment is always set, so bottom alignment is stated explicitly too, unlike the
    // horizontal General case above.
    format_set_align(format, verticalOf(s.vAlign));
    if (s.wrap)
        format_set_text_wrap(format);
    if (s.rotation != 0)
        format_set_rotation(format, static_cast<std::int16_t>(angleOf(s.rotation)));
    // Indent levels above 15 are cut; for example, 20 becomes 15.
    if (s.indent > 0)
        format_set_indent(format, static_cast<std::uint8_t>(std::clamp(s.indent, 0, 15)));
    if (s.shrinkToFit)
        format_set_shrink(format);
    describeBorders(format, s);
    // Only solid fills with a palette colour are carried over; other patterns leave the cell
    // unfilled.
    if (s.fill == Fill::Solid && isPaletteIndex(s.fillColor)) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_bg_color(format, rgbOf(s.fillColor));
    }
}

// The library's cell formats of the model's styles, made when first used.
class Formats {
public:
    // One slot per model style, each null until first used, so styles no cell uses never become
    // library formats.
    Formats(lxw_workbook *book, const Workbook &model)
        : m_book(book), m_model(model), m_formats(static_cast<size_t>(model.styleCount())) {}
    lxw_format *of(std::uint32_t style) {
        // at() throws std::out_of_range for a style index at or past the model's styleCount.
        lxw_format *&format = m_formats.at(style);
        // A failed workbook_add_format leaves the slot null and returns null, so callers report it
        // and a later call would try again.
        if (!format) {
            format = workbook_add_format(m_book);
            if (format)
                describe(format, m_model.style(style));
        }
        return format;
    }

private:
    lxw_workbook *m_book;
    const Workbook &m_model;
    std::vector<lxw_format *> m_formats;
};

// A chart with its ranges read.
struct PlacedChart {
    // A series with its values line parsed. nameCell is set only when the model gave a name cell,
    // and nameText is kept either way.
    struct Series {
        CellRange values;
        std::optional<CellRef> nameCell;
        QString nameText;
    };
    // Points into the caller's chart list, which must outlive the placed charts.
    const ColumnChart *chart = nullptr;
    CellRange categories;
    QList<Series> series;
    // Parsed only for charts drawn beside a block; charts on their own sheet leave it default.
    CellRange beside;
};

// The index is shown one-based; for example, index 0 appears as "Chart 1:".
XlsResult chartFailure(qsizetype index, const QString &why) {
    const QString description =
        QStringLiteral("Chart %1: ").arg(index + 1) + why + QStringLiteral(", nothing written");
    return {XlsResult::Status::Failed, QStringLiteral("圖表設定有誤, 無法存檔: ") + why,
            ErrInfo{errnum::kGeneral, description}};
}

// True for a single row or a single column; for example, B2:B10 qualifies and B2:C10 does not.
bool isLine(const CellRange &range) {
    return range.firstRow == range.lastRow || range.firstColumn == range.lastColumn;
}

// The charts' ranges, or the first chart that cannot be drawn.
std::variant<QList<PlacedChart>, XlsResult> placeCharts(const Workbook &book,
                                                        const QList<ColumnChart> &charts) {
    QList<PlacedChart> placed;
    for (qsizetype i = 0; i < charts.size(); ++i) {
        const ColumnChart &chart = charts.at(i);
        // Checks run chart by chart and the first bad chart is answered. saveWorkbookXlsx calls
        // this before the book exists, so nothing is written then.
        if (chart.sheet < 0 || chart.sheet >= book.sheetCount())
            return chartFailure(i, QStringLiteral("no sheet %1").arg(chart.sheet));
        if (chart.series.isEmpty())
            return chartFailure(i, QStringLiteral("no series"));
        if (chart.width <= 0 || chart.height <= 0)
            return chartFailure(i, QStringLiteral("no size"));
        // A range counts only when it parses and is a single row or column.
        const auto line = [](const QString &text) -> std::optional<CellRange> {
            const auto range = parseRange(text);
            return range && isLine(*range) ? range : std::nullopt;
        };
        PlacedChart p;
        p.chart = &chart;
        const auto categories = line(chart.categories);
        if (!categories)
            return chartFailure(i, QStringLiteral("categories '%1' are no row or column of cells")
                                       .arg(chart.categories));
        p.categories = *categories;
        // The beside block is required only when the chart has no sheet of its own.
        if (chart.ownSheet.isEmpty()) {
            const auto beside = parseRange(chart.beside);
            if (!beside)
                return chartFailure(i, QStringLiteral("unreadable block '%1'").arg(chart.beside));
            p.beside = *beside;
        }
        for (const ChartSeries &s : chart.series) {
            PlacedChart::Series ps;
            const auto values = line(s.values);
            if (!values)
                return chartFailure(
                    i, QStringLiteral("values '%1' are no row or column of cells").arg(s.values));
            ps.values = *values;
            if (!s.nameCell.isEmpty()) {
                // Kept one-based, as addChart subtracts 1 from row and column.
                ps.nameCell = parseCellAddress(s.nameCell);
                if (!ps.nameCell)
                    return chartFailure(
                        i, QStringLiteral("unreadable name cell '%1'").arg(s.nameCell));
            }
            ps.nameText = s.nameText;
            p.series.append(ps);
        }
        placed.append(p);
    }
    return placed;
}

// A category axis of many stores keeps every store's label, slanted to leave room.
constexpr int kSlantedCategories = 24;

std::optional<XlsResult> addChart(lxw_workbook *book, const QByteArray &sheetName,
                                  const PlacedChart &placed, lxw_chart *&made) {
    // These library calls return null without an error code, so each such refusal is reported as a
    // memory failure.
    const auto failed = [](const QString &what) {
        return xlsxLibraryFailure(LXW_ERROR_MEMORY_MALLOC_FAILED, what);
    };
    lxw_chart *chart = workbook_add_chart(book, LXW_CHART_COLUMN); // clustered by default
    if (!chart)
        return failed(QStringLiteral("Cannot add a chart"));
    const char *name = sheetName.constData();
    const CellRange &cat = placed.categories;
    for (const PlacedChart::Series &s : placed.series) {
        // Created without ranges; the category and value ranges are set next, on the chart's data
        // sheet named by sheetName.
        lxw_chart_series *series = chart_add_series(chart, nullptr, nullptr);
        if (!series)
            return failed(QStringLiteral("Cannot add a chart series"));
        // Every series shares the chart's category range.
        chart_series_set_categories(series, name, cat.firstRow, cat.firstColumn, cat.lastRow,
                                    cat.lastColumn);
        const CellRange &v = s.values;
        chart_series_set_values(series, name, v.firstRow, v.firstColumn, v.lastRow, v.lastColumn);
        // A name cell wins over a name text. Its one-based address becomes the library's
        // zero-based row and column.
        if (s.nameCell)
            chart_series_set_name_range(series, name, s.nameCell->row - 1, s.nameCell->column - 1);
        else if (!s.nameText.isEmpty())
            chart_series_set_name(series, s.nameText.toUtf8().constData());
    }
    if (!placed.chart->title.isEmpty())
        chart_title_set_name(chart, placed.chart->title.toUtf8().constData());
    // Counts the cells along the category line; for example, rows 1 to 29 of one column give 29,
    // which is above 24, so the labels are slanted.
    const int categories =
        std::max(cat.lastRow - cat.firstRow, cat.lastColumn - cat.firstColumn) + 1;
    // An interval of 1 keeps every category label instead of letting the axis skip some.
    chart_axis_set_interval_unit(chart->x_axis, 1);
    if (categories > kSlantedCategories) {
        lxw_chart_font font{};
        font.rotation = -45;
        chart_axis_set_num_font(chart->x_axis, &font);
    }
    if (!placed.chart->valueFormat.isEmpty())
        chart_axis_set_num_format(chart->y_axis, placed.chart->valueFormat.toUtf8().constData());
    chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
    // made is set only on success, so callers place a chart only when no failure came back.
    made = chart;
    return std::nullopt;
}

// The chart beside its block on the block's sheet.
std::optional<XlsResult> placeBeside(lxw_worksheet *sheet, lxw_chart *chart,
                                     const PlacedChart &placed) {
    // Zero-initialised, so every option not set below keeps the library's default.
    lxw_chart_options options{};
    options.x_scale = placed.chart->width / kChartWidth;
    options.y_scale = placed.chart->height / kChartHeight;
    // The chart is anchored at the block's first row, two columns right of its last column,
    // leaving one empty column. For example, a block ending at column index 4 puts the chart at
    // column index 6.
    const lxw_error error = worksheet_insert_chart_opt(
        sheet, placed.beside.firstRow, placed.beside.lastColumn + 2, chart, &options);
    if (error != LXW_NO_ERROR)
        return xlsxLibraryFailure(error, QStringLiteral("Cannot place a chart"));
    return std::nullopt;
}

// The chart on a chart sheet of its own, printed on one landscape page.
std::optional<XlsResult> placeOnOwnSheet(lxw_workbook *book, lxw_chart *chart,
                                         const PlacedChart &placed) {
    lxw_chartsheet *sheet =
        workbook_add_chartsheet(book, placed.chart->ownSheet.toUtf8().constData());
    // A null chart sheet is reported with the name-in-use code.
    if (!sheet)
        return xlsxLibraryFailure(LXW_ERROR_SHEETNAME_ALREADY_USED,
                                  QStringLiteral("Cannot add the chart sheet ") +
                                      placed.chart->ownSheet);
    chartsheet_set_landscape(sheet);
    chartsheet_set_paper(sheet, 9); // A4
    const lxw_error error = chartsheet_set_chart(sheet, chart);
    if (error != LXW_NO_ERROR)
        return xlsxLibraryFailure(error, QStringLiteral("Cannot place a chart"));
    return std::nullopt;
}

// The sheet's print settings, when it has its own.
std::optional<XlsResult> setUpPage(lxw_worksheet *target, const PageSetup &setup) {
    // A sheet with default print settings keeps the library's own settings untouched.
    if (setup.isDefault())
        return std::nullopt;
    if (setup.landscape)
        worksheet_set_landscape(target);
    else
        worksheet_set_portrait(target);
    // The paper size is clamped to the byte the library takes; for example, 300 becomes 255.
    worksheet_set_paper(target, static_cast<std::uint8_t>(std::clamp(setup.paperSize, 0, 255)));
    // Fitting to pages and a print scale exclude each other, so only one is set.
    if (setup.fitToPages)
        worksheet_fit_to_pages(target, static_cast<std::uint16_t>(setup.fitWidth),
                               static_cast<std::uint16_t>(setup.fitHeight));
    else
        worksheet_set_print_scale(target, static_cast<std::uint16_t>(setup.scale));
    if (setup.acrossThenDown)
        worksheet_print_across(target);
    if (!setup.rowBreaks.empty()) {
        // The library takes the rows as a list ended by 0 (no break goes above the first row).
        std::vector<lxw_row_t> breaks(setup.rowBreaks.begin(), setup.rowBreaks.end());
        // For example, breaks above rows 20 and 40 are passed as 20, 40, 0.
        breaks.push_back(0);
        if (const lxw_error error = worksheet_set_h_pagebreaks(target, breaks.data());
            error != LXW_NO_ERROR)
            return xlsxLibraryFailure(error, QStringLiteral("Cannot set the page breaks"));
    }
    const PageSetup::Margins &m = setup.margins;
    worksheet_set_margins(target, m.left, m.right, m.top, m.bottom);
    lxw_error error = LXW_NO_ERROR;
    // Columns are tried only when the rows succeeded, and one message covers a failure of either.
    if (setup.repeatRows)
        error = worksheet_repeat_rows(target, static_cast<lxw_row_t>(setup.repeatRows->first),
                                      static_cast<lxw_row_t>(setup.repeatRows->last));
    if (error == LXW_NO_ERROR && setup.repeatColumns)
        error = worksheet_repeat_columns(target, static_cast<lxw_col_t>(setup.repeatColumns->first),
                                         static_cast<lxw_col_t>(setup.repeatColumns->last));
    if (error != LXW_NO_ERROR)
        return xlsxLibraryFailure(error, QStringLiteral("Cannot set the print titles"));
    lxw_header_footer_options header{};
    header.margin = m.header;
    // Header and footer text are cut to 255 characters, and the footer is tried only when the
    // header succeeded.
    error = worksheet_set_header_opt(target, setup.header.left(255).toUtf8().constData(), &header);
    lxw_header_footer_options footer{};
    footer.margin = m.footer;
    if (error == LXW_NO_ERROR)
        error =
            worksheet_set_footer_opt(target, setup.footer.left(255).toUtf8().constData(), &footer);
    if (error != LXW_NO_ERROR)
        return xlsxLibraryFailure(error, QStringLiteral("Cannot set the header or footer"));
    return std::nullopt;
}

std::optional<XlsResult> writeCells(lxw_worksheet *target, const Workbook &book,
                                    const Worksheet &sheet, Formats &formats) {
    for (int r = 0; r < sheet.rowCount(); ++r) {
        const std::vector<Cell> &cells = sheet.rowCells(r);
        for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
            const Cell &cell = cells[static_cast<size_t>(c)];
            // Only empty cells with the default style are skipped. An empty cell with a style is
            // written as a blank so its formatting survives.
            if (cell.kind == Cell::Kind::Empty && cell.style == 0)
                continue;
            // A format is fetched for style 0 as well, so the model's default style is applied to
            // written cells.
            lxw_format *format = formats.of(cell.style);
            if (!format)
                return xlsxLibraryFailure(LXW_ERROR_MEMORY_MALLOC_FAILED,
                                          QStringLiteral("Cannot make a cell format"));
            lxw_error error = LXW_NO_ERROR;
            switch (cell.kind) {
            case Cell::Kind::Text:
                // cell.text is an index into the model's strings, read through book.string.
                error = worksheet_write_string(target, r, c,
                                               book.string(cell.text).toUtf8().constData(), format);
                break;
            case Cell::Kind::Number:
                error = worksheet_write_number(target, r, c, cell.number, format);
                break;
            case Cell::Kind::Empty:
                error = worksheet_write_blank(target, r, c, format);
                break;
            }
            if (error != LXW_NO_ERROR)
                return xlsxLibraryFailure(error, QStringLiteral("Cannot write the cell ") +
                                                     xlsxCellName(r, c));
        }
    }
    return std::nullopt;
}

std::optional<XlsResult> writeSheet(lxw_worksheet *target, const Workbook &book,
                                    const Worksheet &sheet, Formats &formats) {
    if (const auto failed = setUpPage(target, sheet.pageSetup()))
        return failed;
    for (const auto &[column, width] : sheet.columnWidths()) {
        // Model widths are in the classic units and are converted with kXlsxWidthPerClassicWidth.
        const lxw_error error = worksheet_set_column(target, column, column,
                                                     width * kXlsxWidthPerClassicWidth, nullptr);
        if (error != LXW_NO_ERROR)
            return xlsxLibraryFailure(error, QStringLiteral("Cannot set a column width"));
    }
    // Merging first: the library fills the range with blanks, the cells then overwrite them.
    for (const CellRange &m : sheet.merges()) {
        // The merged range takes the top-left cell's style, or style 0 when that cell does not
        // exist.
        const Cell *topLeft = sheet.cell(m.firstRow, m.firstColumn);
        lxw_format *format = formats.of(topLeft ? topLeft->style : 0);
        if (!format)
            return xlsxLibraryFailure(LXW_ERROR_MEMORY_MALLOC_FAILED,
                                      QStringLiteral("Cannot make a cell format"));
        // The merge gets an empty string; writeCells afterwards writes the top-left cell's real
        // value over it.
        const lxw_error error = worksheet_merge_range(target, m.firstRow, m.firstColumn, m.lastRow,
                                                      m.lastColumn, "", format);
        if (error != LXW_NO_ERROR)
            return xlsxLibraryFailure(error, QStringLiteral("Cannot merge ") + rangeAddress(m));
    }
    // Cells are written last, so they overwrite the blanks that the merges filled in.
    return writeCells(target, book, sheet, formats);
}
} // namespace

XlsResult saveWorkbookXlsx(const Workbook &book, const QString &path,
                           const QList<ColumnChart> &charts) {
    // Charts are checked before the target, so a bad chart leaves even an unwritable target
    // untouched.
    auto placement = placeCharts(book, charts);
    if (const auto *refusal = std::get_if<XlsResult>(&placement))
        return *refusal;
    const auto &placed = std::get<QList<PlacedChart>>(placement);
    if (const auto refusal = xlsxTargetRefusal(path))
        return *refusal;

    // false means not constant-memory, so the whole workbook stays in memory and cells and merges
    // may be written in any order.
    XlsxBook out(path, false);
    if (!out.isOpen())
        return xlsxLibraryFailure(LXW_ERROR_MEMORY_MALLOC_FAILED,
                                  QStringLiteral("Cannot start the workbook ") + path);
    // One Formats is shared by all sheets, so a style used on several sheets becomes a single
    // library format.
    Formats formats(out.get(), book);
    std::vector<lxw_worksheet *> sheets;
    // sheets grows in step with the model's sheet index, which placeBeside later uses through
    // chart.sheet.
    for (int s = 0; s < book.sheetCount(); ++s) {
        XlsResult failure;
        lxw_worksheet *sheet = out.addSheet(book.sheet(s).name(), failure);
        // Returning here destroys the book without close, so no file is written; the same holds
        // for every early return below.
        if (!sheet)
            return failure;
        if (const auto failed = writeSheet(sheet, book, book.sheet(s), formats))
            return *failed;
        sheets.push_back(sheet);
    }
    // Charts are added only after all worksheets exist, so any chart sheets are created after the
    // worksheets.
    for (const PlacedChart &p : placed) {
        // The name is held as UTF-8 in a QByteArray that lives until addChart returns, since
        // addChart reads it through a char pointer.
        const QByteArray sheetName = book.sheet(p.chart->sheet).name().toUtf8();
        lxw_chart *chart = nullptr;
        auto failed = addChart(out.get(), sheetName, p, chart);
        // A chart is placed only when addChart succeeded and set chart.
        if (!failed)
            failed = p.chart->ownSheet.isEmpty()
                         ? placeBeside(sheets.at(static_cast<size_t>(p.chart->sheet)), chart, p)
                         : placeOnOwnSheet(out.get(), chart, p);
        if (failed)
            return *failed;
    }
    return out.close();
}

XlsResult writeWorkbookXlsx(const Workbook &book, platform::OutputFiles &outputs,
                            const QString &target, const QList<ColumnChart> &charts,
                            const std::function<std::optional<QString>()> &nextName) {
    // With nextName, the set is asked through openNew with that callback; otherwise the target is
    // opened directly.
    QIODevice *device = nextName ? outputs.openNew(target, nextName) : outputs.open(target);
    if (!device)
        return outputFailure(outputs);
    // The workbook is saved into a private temporary file first, which is removed when scratch
    // goes out of scope.
    const XlsxScratch scratch;
    XlsResult result = scratch.isValid() ? saveWorkbookXlsx(book, scratch.path(), charts)
                                         : xlsxLibraryFailure(LXW_ERROR_CREATING_TMPFILE,
                                                              QStringLiteral("Cannot start the "
                                                                             "workbook ") +
                                                                  target);
    if (result.ok())
        result = scratch.copyInto(*device);
    if (result.ok())
        return result;
    device->close(); // the set's commit now fails
    // The set's own failure is preferred over the save's result when the set has failed.
    return outputs.failed() ? outputFailure(outputs) : result;
}

} // namespace krv::xls
