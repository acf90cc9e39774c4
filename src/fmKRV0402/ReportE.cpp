#include "fmKRV0402/ReportE.h"

#include "basADODB/Connection.h"
#include "basADODB/Session.h"
#include "basADODB/StreamedRows.h"
#include "basBase/Config.h"
#include "basBase/Dates.h"
#include "basBase/Errors.h"
#include "basBase/Log.h"
#include "fdKRV/fdKRV.h"
#include "fmKRV0402/ReportKinds.h"
#include "frmPrint/ReportDocument.h"
#include "frmPrint/ReportExport.h"
#include "platform/Feedback.h"
#include "platform/Leftovers.h"
#include "platform/OutputFiles.h"
#include "platform/PageRenderer.h"
#include "platform/PrintDocument.h"
#include "platform/ProgramInfo.h"
#include "platform/UserInterface.h"

#include <QDataStream>
#include <QDir>
#include <QFile>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace krv {
namespace {
const ReportKind &kind() {
    return *findReportKind(QLatin1Char('E'));
}
const QString kHeading =
    QStringLiteral("店別|帳單號碼|交易方式|交易時間|菜色類別|菜色名稱|數量|單價|總金額;");
const QString kLayout = QStringLiteral("<1100|<1100|^900|^900|<900|<2200|>800|>800|>1000;");
constexpr int kColumns = ReportEFiles::kColumns;
const QString kStage = QStringLiteral("讀取分店資料");
// Lines between two looks at the feedback.
constexpr long long kLinesPerNotice = 4096;

// "交易方式": 2 delivery, 3 take-away, 1 anything else (dine-in, empty, unknown).
QString serviceCode(const QString &servType) {
    const QString kind = servType.trimmed();
    if (kind == u"外送")
        return QStringLiteral("2");
    if (kind == u"外帶")
        return QStringLiteral("3");
    return QStringLiteral("1");
}

// Steps 4 to 8: title, program identification, heading lines and the column headings; with
// exportLines also the export grid's first lines.
void startDocument(ReportDocument &document, const QString &dateLine, const QString &storeLine,
                   bool exportLines) {
    beginReportDocument(document, kColumns, kind(), exportLines);
    platform::PrintDocument &vsp = document.vsp();
    vsp.setFontSize(12);
    vsp.setTextAlign(platform::kAlignLeft);
    for (const QString &line : {dateLine, storeLine}) {
        vsp.paragraph(line);
        if (exportLines)
            document.AddFGLine(line);
    }
    vsp.setCurrentY(vsp.currentY() + 200);
    vsp.setFontSize(10);
    // Store and check number name every order line.
    vsp.setTableLabelColumns(2);
    vsp.addTable(kLayout, QString(), kHeading, QColor(), QColor(), true);
    if (exportLines)
        document.AddFGLine(kHeading);
}

void printLine(platform::PrintDocument &vsp, const QString &line) {
    vsp.addTable(kLayout, kHeading, line, QColor(), QColor(), true);
}

// The preview's document: pages and export grid.
class DocumentLines : public ReportELines {
public:
    explicit DocumentLines(ReportDocument &document) : m_document(document) {}
    void begin(const QString &dateLine, const QString &storeLine) override {
        startDocument(m_document, dateLine, storeLine, true);
    }
    void addLine(const QString &line) override {
        printLine(m_document.vsp(), line);
        m_document.AddFGLine(line);
    }
    void end() override { m_document.vsp().endDoc(); }
    // The pages laid out are noted as they complete (platform::ComposingFeedback).
    void linesRead(platform::Feedback &, long long) override {}

private:
    ReportDocument &m_document;
};

// ---------------------------------------------------------------------------------------------
// Reading the stores

// Every order line of the live checks of the range, checks by number and lines in their
// order, in the store connection's own dialect. A check without a delete mark (NULL) is a
// live check like one marked "".
SqlText orderLinesStatement(const AdoConnection &store, const QString &dateB,
                            const QString &dateE) {
    SqlText sql;
    sql << "Select c.checkno , c.shiftID , o.ServType , o.TypeNo , o.ItemName , o.Qty , o.price "
        << ", o.Amt from ocheck c inner join orderi o on o.refcheckno = c.checkno "
        << " where (c.delmark <> 'X' or c.delmark is null) "
        << "   and c.opdate >=" << store.quoteDate(dateB)
        << "   and c.opdate <=" << store.quoteDate(dateE) << " order by c.checkno , o.rno ";
    return sql;
}

// What starts each of a store's lines ("<store ID>|"), in both forms the lines are made in.
struct LinePrefix {
    explicit LinePrefix(const QString &storeId)
        : text(storeId + QLatin1Char('|')), utf8(text.toUtf8()) {}
    QString text;
    QByteArray utf8;
};

// The printed line of a row of the result (fields by position, as selected above), from a
// Recordset.
QString orderLine(const LinePrefix &prefix, const Recordset &rs) {
    QString line;
    line.reserve(prefix.text.size() + 96); // room for a usual line: not grown field by field
    line += prefix.text;
    line += rs.text(0);
    line += QLatin1Char('|');
    line += serviceCode(rs.text(2));
    line += QLatin1Char('|');
    line += rs.text(1);
    line += QLatin1Char('|');
    line += rs.text(3);
    line += QLatin1Char('|');
    line += rs.text(4);
    line += QLatin1Char('|');
    line += numberText(rs.number(5));
    line += QLatin1Char('|');
    line += numberText(rs.number(6));
    line += QLatin1Char('|');
    line += numberText(rs.number(7));
    line += QLatin1Char(';');
    return line;
}

// The same line from a streamed row, put together in the server's UTF-8 and decoded once:
// a string per field and a double per figure were most of what a line cost.
QString orderLine(const LinePrefix &prefix, const StreamedRow &row) {
    thread_local QByteArray utf8;
    utf8.resize(0); // keeps its room for the next line
    utf8.append(prefix.utf8);
    row.appendText(utf8, 0);
    utf8.append('|');
    // The service type as the usual two characters needs no string of its own.
    const QByteArrayView service = row.field(2);
    if (service == QByteArrayView("外送"))
        utf8.append('2');
    else if (service == QByteArrayView("外帶"))
        utf8.append('3');
    else
        utf8.append(serviceCode(row.text(2)).toUtf8());
    utf8.append('|');
    row.appendText(utf8, 1);
    utf8.append('|');
    row.appendText(utf8, 3);
    utf8.append('|');
    row.appendText(utf8, 4);
    utf8.append('|');
    row.appendNumberText(utf8, 5);
    utf8.append('|');
    row.appendNumberText(utf8, 6);
    utf8.append('|');
    row.appendNumberText(utf8, 7);
    utf8.append(';');
    return QString::fromUtf8(utf8);
}

struct StoreTask {
    QString storeId;
    QString connectionString;
    QString reason; // why the store's database is not known
};

using LineBatch = std::vector<QString>;

// One store's lines on their way from its reader to the report, a few batches at most.
struct StoreSlot {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<LineBatch> batches;
    bool done = false;
    QString passedOver;
    std::exception_ptr failure;
};

// The stores' readers: worker threads that take the stores in the chosen order, each opening
// the store's database on a connection of its own (a connection serves the thread that made
// it) and passing the lines on in batches. A reader waits while its store's batches are
// waiting to be taken, so that memory holds a few batches per reader whatever the lines.
class StoreReaders {
public:
    StoreReaders(std::vector<StoreTask> tasks, QString dateB, QString dateE, int threads)
        : m_tasks(std::move(tasks)), m_dateB(std::move(dateB)), m_dateE(std::move(dateE)) {
        for (size_t i = 0; i < m_tasks.size(); ++i)
            m_slots.push_back(std::make_unique<StoreSlot>());
        const size_t count = std::min(m_tasks.size(), static_cast<size_t>(std::max(1, threads)));
        for (size_t t = 0; t < count; ++t)
            m_threads.emplace_back([this] { work(); });
    }
    ~StoreReaders() {
        m_stop.store(true);
        for (const auto &slot : m_slots) {
            const std::lock_guard lock(slot->mutex);
            slot->changed.notify_all();
        }
        for (std::thread &thread : m_threads)
            thread.join();
    }
    StoreReaders(const StoreReaders &) = delete;
    StoreReaders &operator=(const StoreReaders &) = delete;

    // The next batch of store i's lines; false when it has no more. A failure of the store's
    // reading is raised here; a cancel seen while waiting raises Canceled. While it waits, the
    // feedback hears the same count now and then: a progress window stays drawn and its Cancel
    // answers while a store's statement runs.
    bool next(size_t i, LineBatch &batch, platform::Feedback &feedback) {
        StoreSlot &slot = *m_slots[i];
        std::unique_lock lock(slot.mutex);
        while (slot.batches.empty() && !slot.done) {
            slot.changed.wait_for(lock, std::chrono::milliseconds(50));
            if (slot.batches.empty() && !slot.done) {
                lock.unlock();
                feedback.setDone(feedback.progress().done);
                feedback.throwIfCanceled();
                lock.lock();
            }
        }
        if (!slot.batches.empty()) {
            batch = std::move(slot.batches.front());
            slot.batches.pop_front();
            slot.changed.notify_all();
            return true;
        }
        if (slot.failure)
            std::rethrow_exception(slot.failure);
        return false;
    }
    QString passedOver(size_t i) const { return m_slots[i]->passedOver; }

private:
    static constexpr size_t kBatchLines = 512;
    static constexpr size_t kWaitingBatches = 8;

    void work() {
        for (;;) {
            const size_t i = m_next.fetch_add(1);
            if (i >= m_tasks.size() || m_stop.load())
                return;
            StoreSlot &slot = *m_slots[i];
            QString passedOver;
            std::exception_ptr failure;
            try {
                passedOver = readStore(m_tasks[i], slot);
            } catch (...) {
                failure = std::current_exception();
            }
            const std::lock_guard lock(slot.mutex);
            slot.passedOver = passedOver;
            slot.failure = failure;
            slot.done = true;
            slot.changed.notify_all();
        }
    }

    // False when the report has stopped.
    bool hand(StoreSlot &slot, LineBatch &batch) {
        std::unique_lock lock(slot.mutex);
        slot.changed.wait(lock,
                          [&] { return slot.batches.size() < kWaitingBatches || m_stop.load(); });
        if (m_stop.load())
            return false;
        slot.batches.push_back(std::move(batch));
        slot.changed.notify_all();
        batch = LineBatch();
        batch.reserve(kBatchLines);
        return true;
    }

    // The store's lines into its slot; the reason when it is passed over.
    QString readStore(const StoreTask &task, StoreSlot &slot) {
        if (!task.reason.isEmpty())
            return task.reason;
        std::unique_ptr<AdoConnection> store;
        if (!ConnectADO(task.connectionString, store))
            return QStringLiteral("連接") + task.storeId + QStringLiteral("資料庫失敗");
        const LinePrefix prefix(task.storeId);
        LineBatch batch;
        batch.reserve(kBatchLines);
        bool stopped = false;
        const auto add = [&](const auto &row) {
            batch.push_back(orderLine(prefix, row));
            stopped = batch.size() == kBatchLines && !hand(slot, batch);
            return !stopped;
        };
        const SqlText sql = orderLinesStatement(*store, m_dateB, m_dateE);
        // On PostgreSQL the rows come as one text stream, without the driver's result per row;
        // elsewhere forward-only, which streams them too. A cursor fetched in pieces leaves
        // the server idle while each piece is worked, and was slower on the whole.
        if (!streamRows(*store, sql, add)) {
            for (Recordset rs = store->query(sql); !rs.eof() && add(rs); rs.moveNext()) {
            }
        }
        if (!stopped && !batch.empty())
            hand(slot, batch);
        return {};
    }

    std::vector<StoreTask> m_tasks;
    QString m_dateB;
    QString m_dateE;
    std::vector<std::unique_ptr<StoreSlot>> m_slots;
    std::atomic<size_t> m_next{0};
    std::atomic_bool m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace

void ReportELines::linesRead(platform::Feedback &feedback, long long lines) {
    feedback.setNote(QStringLiteral("已讀 %1 筆").arg(lines));
}

int storeReaderCount(const Session &session) {
    bool ok = false;
    const int value =
        ReadINI(session.iniFile, QStringLiteral("PARAM"), QStringLiteral("StoreReaders"))
            .toInt(&ok);
    return ok && value >= 1 ? std::min(value, 16) : 4;
}

ReportOutcome runReportE(const DeptReportInputs &inputs, ReportELines &lines,
                         platform::Feedback &feedback, const ReportHost &host,
                         std::vector<PassedOverStore> *passedOver) {
    const auto work = [&](const QString &dateB, const QString &dateE) {
        const Session &session = sessionOf(inputs);
        // The header names the stores as chosen, unquoted.
        const QString storeText = inputs.stores.join(QLatin1Char(','));
        DispElaMsg(session.ui(), QStringLiteral("開始列印..."));
        lines.begin(QStringLiteral("統計日期：") + inputs.dateBText + QStringLiteral(" - ") +
                        inputs.dateEText,
                    QStringLiteral("分店別：") + storeText);
        // Where each store's database is, looked up on the head office before any store is
        // read: a head office that cannot answer fails the report.
        std::vector<StoreTask> tasks;
        const std::vector<StoreDatabase> databases = findStoreDatabases(session, inputs.stores);
        for (qsizetype i = 0; i < inputs.stores.size(); ++i)
            tasks.push_back(
                {inputs.stores.at(i), databases.at(i).connectionString, databases.at(i).reason});
        const auto stores = static_cast<long long>(tasks.size());
        feedback.setStage(kStage, stores, QStringLiteral("家分店"));
        // No pending window events run from here to the preview: the window stays as it was.
        StoreReaders readers(tasks, dateB, dateE, storeReaderCount(session));
        long long count = 0;
        LineBatch batch;
        for (size_t i = 0; i < tasks.size(); ++i) {
            feedback.throwIfCanceled();
            while (readers.next(i, batch, feedback)) {
                for (const QString &line : batch) {
                    lines.addLine(line);
                    if (++count % kLinesPerNotice == 0) {
                        feedback.throwIfCanceled();
                        feedback.setDone(static_cast<long long>(i));
                        lines.linesRead(feedback, count);
                    }
                }
            }
            const QString reason = readers.passedOver(i);
            if (!reason.isEmpty() && passedOver)
                passedOver->push_back({tasks[i].storeId, reason});
            // Every store done is shown, however fast the next store's lines follow.
            feedback.setDoneNow(static_cast<long long>(i) + 1);
        }
        lines.end();
        return ReportOutcome::Composed;
    };
    return runReportFrame(kind(), inputs, feedback, host, work);
}

ReportOutcome runReportE(const DeptReportInputs &inputs, ReportDocument &document,
                         platform::Feedback &feedback, const ReportHost &host,
                         std::vector<PassedOverStore> *passedOver) {
    DocumentLines lines(document);
    const platform::ComposingFeedback composing(document.vsp(), feedback);
    return runReportE(inputs, lines, feedback, host, passedOver);
}

QString passedOverText(const PassedOverStore &store) {
    return QStringLiteral("略過分店") + store.storeId + QStringLiteral("：") + store.reason;
}

void tellPassedOverStores(UserInterface &ui, const std::vector<PassedOverStore> &stores) {
    if (stores.empty())
        return;
    QStringList texts;
    for (const PassedOverStore &store : stores) {
        DispElaMsg(ui, passedOverText(store));
        texts << passedOverText(store);
    }
    ui.messageBox(QStringLiteral("下列分店無法讀取，未列入報表：\r\n") +
                      texts.join(QStringLiteral("\r\n")),
                  {}, BoxIcon::Warning, BoxButtons::Ok);
}

// ---------------------------------------------------------------------------------------------
// Straight into files

struct ReportEFiles::State {
    State(platform::OutputFiles &files, UserInterface &sink, Letterhead head)
        : outputs(files), ui(sink), letterhead(std::move(head)) {}
    platform::OutputFiles &outputs;
    UserInterface &ui;
    Letterhead letterhead;
    std::vector<std::unique_ptr<ExportLineWriter>> writers;
    QString pdfTarget;
    QString dateLine;
    QString storeLine;
    // The PDF's first pass: the pages laid out and counted, not kept; the lines spooled.
    std::unique_ptr<ReportDocument> counting;
    int pages = 0;
    std::unique_ptr<QFile> spool; // nameless: nothing is left behind when the run is killed
    std::unique_ptr<QDataStream> spooled;

    void toWriters(const QString &line) {
        if (writers.empty())
            return;
        for (const auto &writer : writers)
            writer->addLine(line, QLatin1Char('|'), QLatin1Char(';'), kColumns);
    }
};

ReportEFiles::ReportEFiles(platform::OutputFiles &outputs, UserInterface &ui, Letterhead letterhead)
    : m_state(std::make_unique<State>(outputs, ui, std::move(letterhead))) {}

ReportEFiles::~ReportEFiles() = default;

void ReportEFiles::addWriter(std::unique_ptr<ExportLineWriter> writer) {
    m_state->writers.push_back(std::move(writer));
}

void ReportEFiles::setPdf(const QString &target) {
    m_state->pdfTarget = target;
}

void ReportEFiles::begin(const QString &dateLine, const QString &storeLine) {
    State &s = *m_state;
    s.dateLine = dateLine;
    s.storeLine = storeLine;
    for (const QString &line : {kind().title, dateLine, storeLine, kHeading})
        s.toWriters(line);
    if (s.pdfTarget.isEmpty())
        return;
    QString why;
    s.spool = platform::openNamelessFile(QDir::tempPath(), &why);
    if (!s.spool)
        raiseError(errnum::kPathNotFound, QStringLiteral("Temporary file cannot be created in ") +
                                              QDir::toNativeSeparators(QDir::tempPath()) +
                                              QStringLiteral(": ") + why);
    s.spooled = std::make_unique<QDataStream>(s.spool.get());
    s.counting = std::make_unique<ReportDocument>(s.letterhead, s.ui);
    s.counting->streamPages(0, {});
    startDocument(*s.counting, dateLine, storeLine, false);
}

void ReportEFiles::addLine(const QString &line) {
    State &s = *m_state;
    s.toWriters(line);
    if (!s.counting)
        return;
    printLine(s.counting->vsp(), line);
    *s.spooled << line;
}

void ReportEFiles::end() {
    State &s = *m_state;
    if (!s.counting)
        return;
    s.counting->vsp().endDoc();
    s.pages = s.counting->vsp().pageCount();
    s.counting.reset();
    if (s.spooled->status() != QDataStream::Ok || !s.spool->flush())
        raiseError(errnum::kGeneral, QStringLiteral("Temporary file cannot be written in ") +
                                         QDir::toNativeSeparators(QDir::tempPath()));
}

bool ReportEFiles::finish(platform::Feedback &feedback, UserInterface &ui) {
    State &s = *m_state;
    for (const auto &writer : s.writers)
        if (!writer->finish(ui))
            return false;
    if (s.pdfTarget.isEmpty())
        return true;
    QIODevice *device = s.outputs.open(s.pdfTarget);
    if (!device)
        return true; // the set tells why
    ReportDocument document(s.letterhead, ui);
    platform::PdfPageWriter pdf(document.vsp(), *device, kind().title);
    startWriting(feedback, ReportFile::Pdf, s.pages);
    document.streamPages(s.pages, [&](int page) {
        pdf.add(page);
        feedback.setDone(page);
        feedback.throwIfCanceled();
    });
    startDocument(document, s.dateLine, s.storeLine, false);
    s.spool->seek(0);
    s.spooled->resetStatus();
    QString line;
    while (!s.spooled->atEnd()) {
        *s.spooled >> line;
        printLine(document.vsp(), line);
    }
    document.vsp().endDoc();
    const Outcome finished = pdf.finish();
    if (!finished) {
        s.outputs.cancel();
        ui.messageBox(finished.message() + QStringLiteral(": ") + s.pdfTarget, {}, BoxIcon::Warning,
                      BoxButtons::Ok);
        return false;
    }
    return true;
}

} // namespace krv
