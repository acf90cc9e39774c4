#pragma once

#include "basADODB/Session.h"
#include "frmPrint/ReportCharts.h"
#include "platform/Grid.h"
#include "platform/Outcome.h"
#include "platform/PrintDocument.h"

#include <QDateTime>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

namespace krv {

// What a department report composes: the print document `vsp` with its page header and
// footer, the export grid `fgList` with one row per report line, and the two values the
// pages carry. It needs no window: the preview window shows and prints it, the command line
// writes it to PDF and CSV.
class ReportDocument : public QObject {
    Q_OBJECT
public:
    // Its failures (and the preview's messages) are told on the sink of the run.
    explicit ReportDocument(UserInterface &ui, QObject *parent = nullptr);
    // The pages carry the letterhead's customer name (top and foot of every page) and logo.
    ReportDocument(Letterhead letterhead, UserInterface &ui, QObject *parent = nullptr);
    ~ReportDocument() override;

    platform::PrintDocument &vsp() { return m_vsp; }
    const platform::PrintDocument &vsp() const { return m_vsp; }
    platform::Grid &fgList() { return m_fgList; }
    const platform::Grid &fgList() const { return m_fgList; }

    // Report title (every page, and the default export file name) and program
    // identification (every page footer).
    QString fvHeader;
    QString fvProgID;

    // The set-up of a fresh preview: the letterhead's logo file when that is an existing file
    // (the built-in picture otherwise, or when the file cannot be read), then the default
    // page set-up. Done once by the constructor.
    void load();
    // Default page set-up again, the export grid emptied to pvFGCols columns.
    void ResetPage(int pvFGCols);
    // One report line (cells split at the document's column separator, a trailing row end
    // dropped) appended to the export grid.
    void AddFGLine(const QString &pvLine);
    // True once a report has reset the page: the export buttons apply.
    bool exportReady() const { return m_exportReady; }

    // The charts of the report's figures, offered to be put after its pages (drawn in the
    // report's body font). ResetPage takes them away: a report without charts offers none.
    void setCharts(std::vector<charts::ColumnChart> charts, const QString &fontName);
    bool hasCharts() const { return !m_charts.empty(); }
    bool chartsAppended() const { return m_chartsAppended; }
    // Puts the chart pages after the report's pages, once: the ended document goes on with
    // them and is ended again, so that every page is stamped anew and "頁次:n/N" counts them.
    // False when that failed (reported with a message box); true otherwise, also when there
    // is nothing to chart or the pages are there already.
    bool appendCharts();
    // The first chart page, 0 while there is none.
    int firstChartPage() const { return m_firstChartPage; }

    const Letterhead &letterhead() const { return m_letterhead; }
    // Where the document and its preview tell the user: the sink it was made with.
    UserInterface &ui() const { return m_ui; }
    QImage logo() const { return m_logo; }
    void setLogo(const QImage &picture) { m_logo = picture; }
    static QImage builtInLogo();
    // Size in twips at which a picture is drawn (its own size).
    static QSize pictureTwips(const QImage &picture);

    // For a document too long to keep: every page, as soon as composing has completed it, is
    // stamped as page n of `pages`, handed to the sink and dropped from the document. Without a
    // sink the pages are dropped unstamped: a first pass that only counts them. The end of the
    // document stamps nothing more. Set before composing starts.
    void streamPages(int pages, std::function<void(int page)> sink);

    // "fvHeader", else the program number + "報表輸出".
    QString defaultExportName() const;
    // The pages as a PDF file; a failure with the reason. Cancelled (Canceled raised), it
    // leaves an earlier file of that name as it was, as a failure does.
    Outcome savePdf(const QString &fileName,
                    platform::Feedback &feedback = platform::noFeedback()) const;
    // The export grid as comma-separated text in csvEncoding; raises a KrvError on failure,
    // platform::CsvUnmappable for a text that encoding cannot hold (nothing written then).
    void saveCsv(const QString &fileName,
                 platform::Feedback &feedback = platform::noFeedback()) const {
        m_fgList.saveCsv(fileName, feedback, csvEncoding);
    }
    // How "存檔CSV" writes: the setting CsvEncoding of the run (UTF-8 with a mark unless set).
    platform::CsvEncoding csvEncoding = platform::CsvEncoding::Utf8;

    // The clock of the print time (tests fix it).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    // The system's general date-and-time text.
    static QString generalDateTime(const QDateTime &when);

Q_SIGNALS:
    void pageReset();
    // The charts on offer or their pages changed.
    void chartsChanged();

private:
    void applyDefaultPageSetup(bool atReset);
    void dropCharts();
    void vsp_EndDoc();
    void stampPage(int page, int pages, const QString &printTime);

    platform::PrintDocument m_vsp;
    platform::Grid m_fgList;
    Letterhead m_letterhead;
    UserInterface &m_ui;
    QImage m_logo;
    bool m_exportReady = false;
    std::vector<charts::ColumnChart> m_charts;
    QString m_chartFont;
    bool m_chartsAppended = false;
    int m_firstChartPage = 0;
    bool m_streaming = false;
    int m_streamed = 0;
};

} // namespace krv
