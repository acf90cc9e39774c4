#pragma once

#include "fmKRV0402/DeptReports.h"
#include "frmPrint/ReportDocument.h"

#include <QString>

#include <memory>
#include <vector>

namespace krv {

namespace platform {
class Feedback;
class OutputFiles;
} // namespace platform
class ExportLineWriter;
class UserInterface;

// A chosen store whose order lines are missing from Report E, and why: its database is not
// known ("該分店未建檔", "未定義分店系統別") or cannot be reached ("連接A01資料庫失敗").
struct PassedOverStore {
    QString storeId;
    QString reason;
};

// Where Report E's lines go as the stores are read: the heading lines first, then every
// order line, its cells joined with "|" and ended with ";", the stores in the chosen order.
class ReportELines {
public:
    virtual ~ReportELines() = default;
    virtual void begin(const QString &dateLine, const QString &storeLine) = 0;
    virtual void addLine(const QString &line) = 0;
    virtual void end() = 0;
    // How far the reading has come beside the stores done, every few thousand lines: the
    // lines so far in the feedback's note, unless the lines' own work notes something better.
    virtual void linesRead(platform::Feedback &feedback, long long lines);
};

// Report E, "單品明細表": every order line of every check of the date range, store by store,
// read from each store's own database with one ordered statement, several stores at once
// (the setting StoreReaders of [PARAM], 4 unless set; 1 reads them one after another), each
// on its own connection in its own dialect. A store whose database cannot be reached is
// passed over and added to passedOver; a failure of the head office fails the report.
// Progress goes to the feedback ("讀取分店資料": stores done of those chosen, and linesRead);
// a cancel there raises platform::Canceled once the readers have stopped.
ReportOutcome runReportE(const DeptReportInputs &inputs, ReportELines &lines,
                         platform::Feedback &feedback, const ReportHost &host = {},
                         std::vector<PassedOverStore> *passedOver = nullptr);
// The same, composed into the document of the preview; the note counts the pages laid out.
ReportOutcome runReportE(const DeptReportInputs &inputs, ReportDocument &document,
                         platform::Feedback &feedback, const ReportHost &host = {},
                         std::vector<PassedOverStore> *passedOver = nullptr);

// Report E straight into files, the lines written as they are read: the export lines into
// the writers (CSV, XLS, XLSX, ...), and the pages into a PDF. The pages carry "頁次:n/N":
// the lines are laid out once to count the pages while they are spooled compactly to a
// temporary file, and laid out again from there at the end, each page written and dropped as
// soon as it is complete. Memory does not grow with the lines.
class ReportEFiles : public ReportELines {
public:
    // The PDF's pages carry the letterhead; the documents that lay them out tell their failures
    // on the sink.
    ReportEFiles(platform::OutputFiles &outputs, UserInterface &ui, Letterhead letterhead = {});
    ~ReportEFiles() override;

    void addWriter(std::unique_ptr<ExportLineWriter> writer);
    void setPdf(const QString &target);

    void begin(const QString &dateLine, const QString &storeLine) override;
    void addLine(const QString &line) override;
    void end() override;
    // Completes every output into the set; false when one failed (the user has been told on
    // the sink). The PDF's pages are counted on the feedback ("寫入 PDF"); a cancel there raises
    // Canceled.
    bool finish(platform::Feedback &feedback, UserInterface &ui);

    // The columns of the export lines.
    static constexpr int kColumns = 9;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The number of stores read at once (the setting of the session's configuration file).
int storeReaderCount(const Session &session);

// "略過分店A01：連接A01資料庫失敗": a passed-over store as the status line names it.
QString passedOverText(const PassedOverStore &store);
// Tells the user which stores are missing from the report: each on the status line, then
// all of them in one message box. Nothing when none is.
void tellPassedOverStores(UserInterface &ui, const std::vector<PassedOverStore> &stores);

} // namespace krv
