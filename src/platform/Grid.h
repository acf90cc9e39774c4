#pragma once

#include "platform/CsvText.h"
#include "platform/Feedback.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringView>

#include "platform/TextPool.h"

#include <functional>
#include <span>
#include <vector>

namespace krv::platform {

enum class CellAlign { General, Left, Center, Right };

// Sort orders of the grid's sort operation (the numbers the suite passes).
namespace gridsort {
inline constexpr int kNone = 0;
inline constexpr int kGenericAscending = 1;
inline constexpr int kGenericDescending = 2;
inline constexpr int kNumericAscending = 3;
inline constexpr int kNumericDescending = 4;
inline constexpr int kStringNoCaseAscending = 5;
inline constexpr int kStringNoCaseDescending = 6;
inline constexpr int kStringAscending = 7;
inline constexpr int kStringDescending = 8;
} // namespace gridsort

// The grid of every list and table of the program: a matrix of text cells counted from 0 with
// fixed (heading) rows and columns, per-row data, selection, outline and per-cell background
// colours. It is a plain model: reports and pickers fill it without any window, and a view
// shows it through GridItemModel, which follows the notifications below.
//
// Row and column arguments out of range raise a KrvError, as the control does.
// One row of a grid's CSV text (toCsv) appended to text: the cells of columns 0 to columns - 1
// (a missing cell is empty), quoted where needed, CR LF after it. For writers that stream rows
// one at a time.
void appendCsvRow(QString &text, const QStringList &cells, int columns);
void appendCsvRow(QString &text, std::span<const QStringView> cells, int columns);

class Grid : public QObject {
    Q_OBJECT
public:
    explicit Grid(QObject *parent = nullptr);
    ~Grid() override;

    // Size. Setting the rows to the fixed-row count removes every data row; 0 empties.
    int rows() const { return m_rowCount; }
    void setRows(int rows);
    int cols() const { return m_colCount; }
    void setCols(int cols);
    int fixedRows() const { return m_fixedRows; }
    void setFixedRows(int fixedRows);
    int fixedCols() const { return m_fixedCols; }
    void setFixedCols(int fixedCols);

    // Layout string: the captions of row 0 separated by "|", each optionally led by "<", "^"
    // or ">" (left, centred, right), which becomes the column's alignment. The grid takes as
    // many columns as there are captions and keeps at least one (fixed) row.
    void setFormatString(const QString &layout);
    QString formatString() const { return m_formatString; }
    CellAlign colAlignment(int col) const;
    void setColAlignment(int col, CellAlign align);

    // Cells.
    QString textMatrix(int row, int col) const { return cell(row, col); }
    const QString &cell(int row, int col) const;
    void setTextMatrix(int row, int col, const QString &text);

    // Current cell and selection range.
    int row() const { return m_row; }
    void setRow(int row);
    int col() const { return m_col; }
    void setCol(int col);
    QString text() const;
    void setText(const QString &text);
    int rowSel() const { return m_rowSel; }
    int colSel() const { return m_colSel; }
    // Current cell (row1, col1) and the other corner of the selected range.
    void select(int row1, int col1, int row2 = -1, int col2 = -1);
    // Orders the rows of the selected range by the selected columns (gridsort orders).
    void sort(int order);

    // Appends one row (or inserts it before index) with its cells split at the column
    // separator; cells beyond the column count are dropped.
    void addItem(QStringView item, int index = -1);
    void removeItem(int row);
    void setSeparators(QChar columnSeparator, QChar rowEnd);
    QChar columnSeparator() const { return m_colSeparator; }
    QChar rowEnd() const { return m_rowEnd; }

    // Empties every cell's text and colour; rows, columns and row values stay.
    void clear();

    // Widths and heights in twips. autoSize fits columns first..last (last −1: first only) to
    // the widest text they hold.
    int colWidth(int col) const;
    void setColWidth(int col, int twips);
    int rowHeight(int row) const;
    void setRowHeight(int row, int twips);
    void autoSize(int firstCol, int lastCol = -1);
    // The font that autoSize measures with (and views show).
    QString fontName() const { return m_fontName; }
    double fontSize() const { return m_fontSize; }
    void setFont(const QString &name, double pointSize);

    // First row from startRow (−1: the first data row) whose cell in col equals text, or −1.
    int findRow(const QString &text, int startRow = -1, int col = 0) const;

    // Per row: a text mark ("X" for group rows, "I" for selectable ones), the selected flag,
    // the outline-node flag and the node's collapsed state.
    QString rowData(int row) const;
    void setRowData(int row, const QString &data);
    bool isSelected(int row) const;
    void setSelected(int row, bool selected);
    int selectedCount() const;
    bool isSubtotal(int row) const;
    void setIsSubtotal(int row, bool node);
    bool isCollapsed(int row) const;
    void setCollapsed(int row, bool collapsed);
    // Level 0 collapses every node, 1 (or more) opens every node.
    void outline(int level);
    // True for a row below a collapsed node and above the next node.
    bool isRowHidden(int row) const;

    // Background colours: invalid means the grid's own background.
    QColor cellBackColor(int row, int col) const;
    void setCellBackColor(int row1, int col1, int row2, int col2, const QColor &color);
    QColor backColor() const { return m_backColor; }
    void setBackColor(const QColor &color);

    // While drawing is suspended no notification goes out; switching it back on resets views.
    bool redraw() const { return m_redraw; }
    void setRedraw(bool on);

    // Comma-separated text of every row and column: fields quoted as RFC 4180 wants (a cell
    // holding a comma, a quote or a line break), CR LF after each row, in the encoding (UTF-8
    // with byte-order mark unless asked otherwise). saveCsv replaces an existing file only once
    // the new one is written in full; a failure raises a KrvError (CsvUnmappable for a text the
    // encoding cannot hold) and leaves the earlier file as it was. Both count the rows done in
    // the feedback and stop with Canceled when it is cancelled (nothing is then written).
    QByteArray toCsv(Feedback &feedback = noFeedback(),
                     CsvEncoding encoding = CsvEncoding::Utf8) const;
    void saveCsv(const QString &fileName, Feedback &feedback = noFeedback(),
                 CsvEncoding encoding = CsvEncoding::Utf8) const;

Q_SIGNALS:
    // Notifications for views (none while drawing is suspended).
    void aboutToReset();
    void resetDone();
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void cellsChanged(int row1, int col1, int row2, int col2);
    void outlineChanged();
    // Events: a change of the current cell (old row, old column, new row, new column).
    void currentCellChanged(int oldRow, int oldCol, int newRow, int newCol);

private:
    struct RowInfo {
        QString data;
        int height = -1;
        bool selected = false;
        bool node = false;
        bool collapsed = false;
    };

    void checkRow(int row) const;
    void checkCol(int col) const;
    qsizetype index(int row, int col) const {
        return static_cast<qsizetype>(row) * m_colCount + col;
    }
    void resizeStorage(int rows, int cols);
    void setCurrent(int row, int col);
    void notifyReset(const std::function<void()> &change);
    void notifyCells(int row1, int col1, int row2, int col2);
    void ensureColors();
    int textWidthTwips(const QString &text) const;

    std::vector<QString> m_cells; // row-major, m_colCount per row
    TextPool m_texts;             // the texts addItem fills in
    std::vector<QRgb> m_colors;   // empty until a colour is set; 0 = none
    std::vector<RowInfo> m_rowInfo;
    std::vector<CellAlign> m_colAlign;
    std::vector<int> m_colWidth; // twips, −1 = default
    int m_rowCount = 0;
    int m_colCount = 0;
    int m_fixedRows = 0;
    int m_fixedCols = 0;
    int m_row = -1;
    int m_col = -1;
    int m_rowSel = -1;
    int m_colSel = -1;
    QChar m_colSeparator = QLatin1Char('\t');
    QChar m_rowEnd = QLatin1Char('\r');
    QString m_formatString;
    QString m_fontName = QStringLiteral("新細明體");
    double m_fontSize = 9.0;
    QColor m_backColor = Qt::white;
    bool m_redraw = true;
    bool m_pendingReset = false;
};

} // namespace krv::platform
