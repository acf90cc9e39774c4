/*
 * Tests Report E, the item detail list, which runReportE builds from a head office database and
 * one database per store for a date range. Each test builds a Fixture: a head office and three
 * store databases on one or two backends, four registered stores (one of which has no database),
 * checks and check lines, and inputs for May 2024. The report then runs into either the
 * ReportDocument preview or the ReportEFiles writers. The tests compare grid lines, page counts,
 * passed-over stores, progress and written files. Grid rows are compared as cells joined by "|",
 * and PDFs by their pdftotext text.
 */
#include "../basMS_Excel/XlsxProbe.h"
#include "basADODB/Connection.h"
#include "basADODB/ConnectionString.h"
#include "basADODB/Dialect.h"
#include "basBase/Config.h"
#include "basMS_Excel/XlsxExport.h"
#include "common/TestSupport.h"
#include "fmKRV0402/ReportE.h"
#include "frmPrint/ReportDocument.h"
#include "frmPrint/ReportExport.h"
#include "platform/Feedback.h"
#include "platform/Fonts.h"
#include "platform/Grid.h"
#include "platform/OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace krv;

namespace {
// The heading row's nine captions joined by "|", as exportLines renders a grid row.
const QString kHeading =
    QStringLiteral("店別|帳單號碼|交易方式|交易時間|菜色類別|菜色名稱|數量|單價|總金額");

const QStringList kExpectedLines = {
    "單品明細表",
    "統計日期：2024/05/01 - 2024/05/31",
    "分店別：A01,N01,B02,O'K",
    kHeading,
    "A01|0001|2|1|R1|滷肉飯|1|35|35",
    "A01|0001|3|1|T1|紅茶|2|25|50",
    "A01|0003'A|1|2|R1|雞肉飯|1.5|40|60",
    "A01|0003'A|1|2||湯|1|0|0",
    "A01|0003'A|1|2|S1|小菜|1|0|0",
    "O'K|7|2|1|N1|牛肉麵|1|30|30",
};

// The text of a PDF through pdftotext, without the print time (it is the clock's).
QString pdfText(const QString &path) {
    QStringList lines = test::pdfText(path).split('\n');
    // Every line holding the print-time label is removed, so two PDFs made at different moments
    // compare equal.
    lines.removeIf([](const QString &line) { return line.contains(QStringLiteral("列印時間")); });
    return lines.join('\n');
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    // An unreadable file yields empty bytes, so a comparison against expected bytes fails instead
    // of throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// One line per grid row, with the cells joined by "|".
QStringList exportLines(const platform::Grid &grid) {
    QStringList lines;
    for (int r = 0; r < grid.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < grid.cols(); ++c)
            cells << grid.cell(r, c);
        // Only trailing empty cells are dropped, so a title row becomes its text alone, while an
        // inner empty cell stays, as in "A01|0003'A|1|2||湯|1|0|0".
        while (!cells.isEmpty() && cells.last().isEmpty())
            cells.removeLast();
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

// The name by which the store system's template reaches a test database: its file or its
// database name stands where the template holds "[DBNAME]".
QString databaseName(const test::TestDatabase &db) {
    // PostgreSQL connection strings name the database under "Database". Otherwise the "Data
    // Source" value, the SQLite file path, is used.
    return ConnectionString(db.connectionString())
        .value(db.isPostgres() ? QStringLiteral("Database") : QStringLiteral("Data Source"));
}

// Head office and store databases on one backend. Stores: A01 with checks, B02 with a check
// outside the range only, O'K with one check, N01 whose database does not exist.
// The stores may be on another backend than the head office.
struct Fixture {
    // An empty storeBackend puts the stores on the head office's backend. Members initialize in
    // declaration order, and site is declared first, so site.root() is ready for every database
    // constructed here.
    explicit Fixture(const QString &backend, const QString &storeBackend = {})
        : hq(backend, site.root()), a01(storeOr(backend, storeBackend), site.root()),
          b02(storeOr(backend, storeBackend), site.root()),
          ok(storeOr(backend, storeBackend), site.root()) {
        InitGlobal(session);
        hq.createHeadOffice();
        if (hq.isPostgres()) // company numbers here are whole database names
            hq.exec("ALTER TABLE store ALTER COLUMN CompNo TYPE varchar(200)");
        // CompNo holds each store's database name, which the report substitutes into the template.
        addStore(QStringLiteral("A01"), databaseName(a01));
        addStore(QStringLiteral("B02"), databaseName(b02));
        // addStore pastes the id into an SQL literal as given, so the quote is doubled here and
        // the stored id is O'K.
        addStore(QStringLiteral("O''K"), databaseName(ok));
        // N01 points at a database that is never created, so connecting to it fails and the store
        // is passed over.
        addStore(QStringLiteral("N01"), QStringLiteral("krv_nowhere"));
        QString storeTemplate = a01.connectionString();
        // The template is A01's connection string with its database name replaced by "[DBNAME]".
        // B02 and O'K are on the same backend, so substituting their CompNo reaches them too.
        storeTemplate.replace(databaseName(a01), QStringLiteral("[DBNAME]"));
        hq.exec(
            QStringLiteral("INSERT INTO yg_apsys VALUES ('AP01', '%1', '')").arg(storeTemplate));

        // Only three store databases are created, and N01 deliberately gets none.
        for (const test::TestDatabase *db : {&a01, &b02, &ok})
            db->createStore();
        a01.exec({
            // In the range: a live check, a deleted one, one without a delete mark at all, and
            // one whose number holds a quote; outside it, one on each side.
            "INSERT INTO ocheck VALUES ('0001', '1', 85, '', '2024-05-01 00:00:00')",
            "INSERT INTO ocheck VALUES ('0002', '2', 50, 'X', '2024-05-02 00:00:00')",
            "INSERT INTO ocheck VALUES ('0003''A', '2', 60, NULL, '2024-05-31 00:00:00')",
            "INSERT INTO ocheck VALUES ('0000', '1', 10, '', '2024-04-30 00:00:00')",
            "INSERT INTO ocheck VALUES ('0009', '1', 10, '', '2024-06-01 00:00:00')",
            "INSERT INTO orderi VALUES ('0001', 2, '紅茶', 'T1', 2, 25, 50, '外帶')",
            "INSERT INTO orderi VALUES ('0001', 1, '滷肉飯', 'R1', 1, 35, 35, '外送')",
            "INSERT INTO orderi VALUES ('0002', 1, '刪除的', 'R1', 1, 50, 50, '內用')",
            "INSERT INTO orderi VALUES ('0003''A', 1, '雞肉飯', 'R1', 1.5, 40, 60, '內用')",
            "INSERT INTO orderi VALUES ('0003''A', 2, '湯', NULL, 1, 0, 0, NULL)",
            "INSERT INTO orderi VALUES ('0003''A', 3, '小菜', 'S1', 1, 0, 0, '')",
            "INSERT INTO orderi VALUES ('0000', 1, '前一天', 'R1', 1, 10, 10, '內用')",
            "INSERT INTO orderi VALUES ('0009', 1, '後一天', 'R1', 1, 10, 10, '內用')",
        });
        // B02 is reachable but holds only a check dated June 2. It yields no lines and is not
        // passed over.
        b02.exec({"INSERT INTO ocheck VALUES ('0001', '1', 20, '', '2024-06-02 00:00:00')",
                  "INSERT INTO orderi VALUES ('0001', 1, '紅茶', 'T1', 1, 20, 20, '')"});
        ok.exec({"INSERT INTO ocheck VALUES ('7', '1', 30, '', '2024-05-15 00:00:00')",
                 "INSERT INTO orderi VALUES ('7', 1, '牛肉麵', 'N1', 1, 30, 30, '外送')",
                 // The same number in another store's database is another check.
                 "INSERT INTO orderi VALUES ('0001', 1, '別家的', 'X1', 9, 9, 81, '')"});

        // The report reads the store list and template through this main connection to the head
        // office.
        test::openMainConnection(session, hq.connectionString());
        inputs.session = &session;
        inputs.dateBText = QStringLiteral("2024/05/01");
        inputs.dateEText = QStringLiteral("2024/05/31");
        // The store order here is the order of the report's lines and of its "分店別" caption.
        inputs.stores = QStringList{"A01", "N01", "B02", "O'K"};
    }
    static QString storeOr(const QString &backend, const QString &storeBackend) {
        return storeBackend.isEmpty() ? backend : storeBackend;
    }
    // quotedId goes into the literal unescaped, so callers double any quote.
    void addStore(const QString &quotedId, const QString &compNo) const {
        hq.exec(
            QStringLiteral("INSERT INTO store VALUES ('%1', '01', 1, '%2')").arg(quotedId, compNo));
    }
    ReportOutcome run() {
        // The ReportHost callback counts how often the report announces it has begun. The
        // full-report test expects exactly one.
        return runReportE(inputs, document, platform::noFeedback(),
                          ReportHost{[this] { ++begun; }});
    }
    test::TempSite site;
    test::RecordingUi recorder;
    test::TestDatabase hq;
    test::TestDatabase a01;
    test::TestDatabase b02;
    test::TestDatabase ok;
    // recorder is declared before session and document, so it already exists when they are
    // constructed with it.
    Session session{recorder};
    DeptReportInputs inputs;
    ReportDocument document{recorder};
    int begun = 0;
};
} // namespace

class TestReportE : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { platform::installFontSubstitutions(); }

    void everyLineOfEveryCheck_data() { KRV_ADD_BACKEND_ROWS(); }
    // Runs the whole preview on every configured backend and checks the grid, the document's
    // header fields and the page.
    void everyLineOfEveryCheck() {
        QFETCH(QString, backend);
        Fixture f(backend);
        QCOMPARE(f.run(), ReportOutcome::Composed);
        QCOMPARE(f.begun, 1);
        QCOMPARE(exportLines(f.document.fgList()), (QStringList{
                                                       "單品明細表",
                                                       "統計日期：2024/05/01 - 2024/05/31",
                                                       "分店別：A01,N01,B02,O'K",
                                                       kHeading,
                                                       "A01|0001|2|1|R1|滷肉飯|1|35|35",
                                                       "A01|0001|3|1|T1|紅茶|2|25|50",
                                                       "A01|0003'A|1|2|R1|雞肉飯|1.5|40|60",
                                                       "A01|0003'A|1|2||湯|1|0|0",
                                                       "A01|0003'A|1|2|S1|小菜|1|0|0",
                                                       "O'K|7|2|1|N1|牛肉麵|1|30|30",
                                                   }));
        QCOMPARE(f.document.fgList().cols(), 9);
        QCOMPARE(f.document.fvHeader, QStringLiteral("單品明細表"));
        QCOMPARE(f.document.fvProgID, QStringLiteral("KRV0402(E)"));
        // Nine columns print in portrait (0) on one page.
        QCOMPARE(f.document.vsp().orientation(), 0);
        QCOMPARE(f.document.vsp().pageCount(), 1);
        // The unreachable store is passed over without a word.
        QCOMPARE(f.recorder.statuses, QStringList{QStringLiteral("開始列印...")});
        QVERIFY(f.recorder.boxes.isEmpty());
        // Nothing lets window events run while the stores are read.
        QCOMPARE(f.recorder.eventPasses, 1); // the status line's own
    }

    void noCheckInAnyStore() {
        // B02 has nothing in range, N01 has no database and Z99 is not in the store table. The
        // report still composes, with only its four header lines on one page.
        Fixture f(QStringLiteral("sqlite"));
        f.inputs.stores = QStringList{"B02", "N01", "Z99"};
        QCOMPARE(f.run(), ReportOutcome::Composed);
        QCOMPARE(exportLines(f.document.fgList()),
                 (QStringList{"單品明細表", "統計日期：2024/05/01 - 2024/05/31",
                              "分店別：B02,N01,Z99", kHeading}));
        QCOMPARE(f.document.vsp().pageCount(), 1);
    }

    // On A5 paper the nine columns do not fit: they print in three bands, and store and check
    // number name every line on each of them. Read back from the PDF.
    void narrowPaperRepeatsStoreAndCheck() {
        Fixture f(QStringLiteral("sqlite"));
        f.document.vsp().setPaperSize(QSize(8391, 11906));
        QCOMPARE(f.run(), ReportOutcome::Composed);
        // Three bands of six lines, one below the other on the one page.
        QCOMPARE(f.document.vsp().pageCount(), 1);
        const QString path = f.site.root() + QStringLiteral("/e.pdf");
        const krv::Outcome saved = f.document.savePdf(path);
        QVERIFY2(saved.ok(), qPrintable(saved.message()));
        // The columns printed in each of the three bands besides store and check number (columns 0
        // and 1): 2–4, then 5, then 6–8.
        const QList<QList<int>> bands = {{2, 3, 4}, {5}, {6, 7, 8}};
        const QStringList heading = kHeading.split(QLatin1Char('|'));
        // Dropping the four header lines leaves the six detail lines.
        const QStringList lines = exportLines(f.document.fgList()).mid(4);
        QCOMPARE(lines.size(), 6);
        // Only page 1 is read, since the whole report fits on one page.
        const QString page = test::pdfText(path, 1, 1);
        QVERIFY2(page.contains(QStringLiteral("頁次:1/1")), qPrintable(page));
        for (int b = 0; b < 3; ++b) {
            // The line's cells of this band, beside its store and check number.
            auto pattern = [&](const QStringList &cells) {
                // The store and check number, then this band's non-empty cells, separated by
                // whitespace and anchored to a whole text line. Empty cells are skipped because
                // they leave no text in the PDF.
                QStringList parts{QRegularExpression::escape(cells[0]),
                                  QRegularExpression::escape(cells[1])};
                for (const int c : bands[b])
                    if (!cells[c].isEmpty())
                        parts << QRegularExpression::escape(cells[c]);
                return QRegularExpression(QStringLiteral("(^|\\n)\\s*") +
                                          parts.join(QStringLiteral("\\s+")) +
                                          QStringLiteral("\\s*(\\n|$)"));
            };
            // The heading is repeated in each band just like the detail lines.
            QVERIFY2(pattern(heading).match(page).hasMatch(), qPrintable(page));
            for (const QString &line : lines)
                QVERIFY2(pattern(line.split(QLatin1Char('|'))).match(page).hasMatch(),
                         qPrintable(line + QStringLiteral("\n") + page));
        }
    }

    // A store's dates are quoted in the store's own dialect, whatever the head office is:
    // ISO text on SQLite, which a date quoted for PostgreSQL would not match.
    void mixedSites_data() {
        QTest::addColumn<QString>("office");
        QTest::addColumn<QString>("stores");
        // Mixing backends needs a PostgreSQL server, so the whole test is skipped without one.
        if (!test::postgresConfigured())
            QSKIP("no PostgreSQL test server");
        QTest::newRow("office on PostgreSQL, stores on SQLite") << "qpsql"
                                                                << "sqlite";
        QTest::newRow("office on SQLite, stores on PostgreSQL") << "sqlite"
                                                                << "qpsql";
    }
    void mixedSites() {
        QFETCH(QString, office);
        QFETCH(QString, stores);
        Fixture f(office, stores);
        // The report appends every store it leaves out to this vector. Here that is only N01, on
        // either mix.
        std::vector<PassedOverStore> passedOver;
        platform::Feedback feedback;
        QCOMPARE(runReportE(f.inputs, f.document, feedback, {}, &passedOver),
                 ReportOutcome::Composed);
        QCOMPARE(exportLines(f.document.fgList()), kExpectedLines);
        QCOMPARE(passedOver.size(), size_t(1));
        QCOMPARE(passedOver[0].storeId, QStringLiteral("N01"));
    }

    // However many stores are read at once, the lines come in the chosen order.
    void storesReadSideBySide_data() {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("readers");
        // An empty readers value leaves StoreReaders unset, which the check below expects to mean
        // 4.
        for (const QString &b : test::configuredBackends())
            for (const char *readers : {"1", "2", "", "16"})
                QTest::newRow(qPrintable(b + QStringLiteral(" readers ") + readers))
                    << b << QString::fromLatin1(readers);
    }
    void storesReadSideBySide() {
        QFETCH(QString, backend);
        QFETCH(QString, readers);
        Fixture f(backend);
        f.site.writeIni({QStringLiteral("StoreReaders=") + readers});
        QCOMPARE(storeReaderCount(f.session), readers.isEmpty() ? 4 : readers.toInt());
        // Stores twice over, so that several readers are at work and finish out of order.
        f.inputs.stores = QStringList{"O'K", "A01", "N01", "B02", "A01", "O'K"};
        platform::Feedback feedback;
        QCOMPARE(runReportE(f.inputs, f.document, feedback), ReportOutcome::Composed);
        const QStringList a01 = kExpectedLines.mid(4, 5);
        const QStringList ok = kExpectedLines.mid(9, 1);
        // O'K and A01 each appear twice in the chosen order, while N01 and B02 add nothing: O'K,
        // A01, A01, O'K.
        QCOMPARE(exportLines(f.document.fgList()).mid(4), ok + a01 + a01 + ok);
        // Progress counts each chosen store, including the two that add no lines: 6 of 6.
        QCOMPARE(feedback.progress().done, 6);
        QCOMPARE(feedback.progress().total, 6);
    }

    // Each store left out is named with its reason, in the chosen order; the user hears of
    // them on the status line and in one message box.
    void passedOverStoresNamed() {
        Fixture f(QStringLiteral("sqlite"));
        f.inputs.stores = QStringList{"Z99", "A01", "N01"};
        std::vector<PassedOverStore> passedOver;
        QCOMPARE(runReportE(f.inputs, f.document, platform::noFeedback(), {}, &passedOver),
                 ReportOutcome::Composed);
        // Four header lines plus A01's five.
        QCOMPARE(exportLines(f.document.fgList()).size(), 4 + 5);
        QCOMPARE(passedOver.size(), size_t(2));
        QCOMPARE(passedOver[0].storeId, QStringLiteral("Z99"));
        // A store missing from the store table gets this reason. A store whose database cannot be
        // opened gets the connection failure, which names the store.
        QCOMPARE(passedOver[0].reason, QStringLiteral("該分店未建檔"));
        QCOMPARE(passedOver[1].storeId, QStringLiteral("N01"));
        QCOMPARE(passedOver[1].reason, QStringLiteral("連接N01資料庫失敗"));
        // Statuses are cleared so that only what tellPassedOverStores reports is compared.
        f.recorder.statuses.clear();
        tellPassedOverStores(f.recorder, passedOver);
        const QStringList named = {QStringLiteral("略過分店Z99：該分店未建檔"),
                                   QStringLiteral("略過分店N01：連接N01資料庫失敗")};
        QCOMPARE(f.recorder.statuses, named);
        QCOMPARE(f.recorder.boxes.size(), 1);
        for (const QString &text : named)
            QVERIFY2(f.recorder.boxes.first().text.contains(text),
                     qPrintable(f.recorder.boxes.first().text));
    }

    // A head office that stops answering is no store passed over: the report fails and no
    // file is written.
    void lostHeadOfficeFails_data() { KRV_ADD_BACKEND_ROWS(); }
    void lostHeadOfficeFails() {
        QFETCH(QString, backend);
        Fixture f(backend);
        if (f.hq.isPostgres()) {
            // On PostgreSQL the main connection's own server process is terminated through a
            // second connection, so the report's next query on main fails. SQLite just closes the
            // connection.
            Recordset rs = f.session.main().query(SqlText("select pg_backend_pid()"));
            f.hq.exec(QStringLiteral("select pg_terminate_backend(%1)").arg(rs.text(0)));
        } else {
            f.session.main().close();
        }
        const QString target = f.site.root() + QStringLiteral("/e.csv");
        {
            // The block ends before the file check, so outputs is destroyed without a commit.
            platform::OutputFiles outputs;
            ReportEFiles files(outputs, f.recorder);
            files.addWriter(csvLineWriter(outputs, target, ReportEFiles::kColumns));
            std::vector<PassedOverStore> passedOver;
            QCOMPARE(runReportE(f.inputs, files, platform::noFeedback(), {}, &passedOver),
                     ReportOutcome::Failed);
            QVERIFY(passedOver.empty());
        }
        // No commit was made, so no file reached the target path.
        QVERIFY(!QFile::exists(target));
        // The failure is reported in exactly one box, starting with Report E's tag.
        QCOMPARE(f.recorder.boxes.size(), 1);
        QVERIFY(f.recorder.boxes.first().text.startsWith(
            QStringLiteral("處理程序: (fmKRV0402_cmdPrintRptE_Click)")));
    }

    // Straight into files, the report writes what the preview's exports write: the same CSV
    // and XLS bytes, and a PDF with the same text, page counts included.
    void streamedFilesMatchThePreview_data() { KRV_ADD_BACKEND_ROWS(); }
    void streamedFilesMatchThePreview() {
        QFETCH(QString, backend);
        Fixture f(backend);
        QStringList many;
        // Adds 140 lines to check 0001, with line numbers 3 to 142, categories T0 to T6, price 1.5
        // and amount i×1.5. Each name holds a comma, so the CSV's handling of it must match in
        // both paths. For i=140 the amount is 210.
        for (int i = 1; i <= 140; ++i)
            many << QStringLiteral("INSERT INTO orderi VALUES ('0001', %1, '加點%1, 第%1項', "
                                   "'T%2', %1, 1.5, %3, '外帶')")
                        .arg(i + 2)
                        .arg(i % 7)
                        .arg(i * 1.5);
        f.a01.exec(many);
        QCOMPARE(f.run(), ReportOutcome::Composed);
        const int pages = f.document.vsp().pageCount();
        // At least three pages, so page labels past the first are compared too.
        QVERIFY(pages >= 3);
        const QString dir = f.site.root() + QStringLiteral("/out/");
        QVERIFY(QDir().mkpath(dir));
        const krv::Outcome saved = f.document.savePdf(dir + "preview.pdf");
        QVERIFY2(saved.ok(), qPrintable(saved.message()));
        QByteArray workbook;
        // The preview's XLS bytes are kept in memory, because the streamed writer below writes to
        // the same path.
        QVERIFY(reportWorkbook(f.document.fgList(), dir + "e.xls", workbook).ok());

        platform::OutputFiles outputs;
        ReportEFiles files(outputs, f.recorder);
        files.addWriter(csvLineWriter(outputs, dir + "e.csv", ReportEFiles::kColumns));
        files.addWriter(xlsLineWriter(outputs, dir + "e.xls", ReportEFiles::kColumns));
        files.addWriter(xlsxLineWriter(outputs, dir + "e.xlsx", ReportEFiles::kColumns));
        files.setPdf(dir + "e.pdf");
        std::vector<PassedOverStore> passedOver;
        QCOMPARE(runReportE(f.inputs, files, platform::noFeedback(), {}, &passedOver),
                 ReportOutcome::Composed);
        // The streamed files are finished and then committed. Only the commit puts them on disk.
        QVERIFY(files.finish(platform::noFeedback(), f.recorder));
        QVERIFY2(outputs.commit(), qPrintable(outputs.error().description));

        QCOMPARE(fileBytes(dir + "e.csv"), f.document.fgList().toCsv());
        QCOMPARE(fileBytes(dir + "e.xls"), workbook);
        // The preview's grid is saved as XLSX, so the streamed workbook can be compared by digest.
        QVERIFY(Save2XLSX(exportRowsOf(f.document.fgList()), dir + "preview.xlsx").ok());
        const test::XlsxDigest streamedBook = test::digestXlsx(dir + "e.xlsx");
        const test::XlsxDigest previewBook = test::digestXlsx(dir + "preview.xlsx");
        QCOMPARE(streamedBook.rowCount, f.document.fgList().rows() + 1);
        QCOMPARE(streamedBook.sha256, previewBook.sha256);
        const QString streamed = pdfText(dir + "e.pdf");
        QCOMPARE(streamed, pdfText(dir + "preview.pdf"));
        // The first and last page labels carry the same total page count as the preview.
        QVERIFY(streamed.contains(QStringLiteral("頁次:1/%1").arg(pages)));
        QVERIFY(streamed.contains(QStringLiteral("頁次:%1/%1").arg(pages)));
        QVERIFY(streamed.contains(QStringLiteral("加點140, 第140項")));
    }

    // A cancel while the stores are read stops the readers and writes no file.
    void cancelWritesNothing_data() { KRV_ADD_BACKEND_ROWS(); }
    void cancelWritesNothing() {
        QFETCH(QString, backend);
        Fixture f(backend);
        const QString dir = f.site.root() + QStringLiteral("/out");
        QVERIFY(QDir().mkpath(dir));
        // The progress callback cancels as soon as one store is done.
        platform::Feedback feedback(
            [&feedback](const platform::Feedback::Progress &progress) {
                if (progress.done >= 1)
                    feedback.cancel();
            },
            0);
        bool canceled = false;
        {
            platform::OutputFiles outputs;
            ReportEFiles files(outputs, f.recorder);
            files.addWriter(csvLineWriter(outputs, dir + "/e.csv", ReportEFiles::kColumns));
            files.setPdf(dir + "/e.pdf");
            try {
                // A cancel surfaces as a thrown platform::Canceled, not as an outcome.
                runReportE(f.inputs, files, feedback);
            } catch (const platform::Canceled &) {
                canceled = true;
            }
        }
        QVERIFY(canceled);
        // Progress stops at 1, so no further store was counted after the cancel.
        QCOMPARE(feedback.progress().done, 1);
        // Hidden files are listed as well, so no file of any kind may remain in the folder.
        QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(TestReportE)
#include "tst_reporte.moc"
