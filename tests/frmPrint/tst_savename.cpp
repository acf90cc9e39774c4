/*
 * Tests two helpers for saving files: withFileExtension, which decides whether a chosen name needs
 * the save type's extension added, and offeredSaveName, which builds the name the save dialog
 * opens with. Both are plain functions checked through data rows, the second against real folders
 * made in a temporary directory.
 */
#include "frmPrint/SaveName.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using krv::offeredSaveName;
using krv::withFileExtension;

class TestSaveName : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A name chosen without an extension of its own gets the type's; one with an extension
    // keeps it.
    void extension_data() {
        // The rows show that an extension that is already there is kept, in any case, even when it
        // differs from the type's; a dot followed by digits, Chinese text, a long word or nothing,
        // or a name that starts with a dot, counts as part of the name, so the extension is
        // appended; a dot in the folder part does not count.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("file");
        QTest::newRow("offered name") << "/r/部門單品統計表"
                                      << ".csv"
                                      << "/r/部門單品統計表.csv";
        QTest::newRow("already there") << "/r/a.xls"
                                       << ".xls"
                                       << "/r/a.xls";
        QTest::newRow("in capitals") << "/r/a.XLSX"
                                     << ".xlsx"
                                     << "/r/a.XLSX";
        QTest::newRow("another extension kept") << "/r/月報.txt"
                                                << ".csv"
                                                << "/r/月報.txt";
        QTest::newRow("the xls of an xlsx save") << "/r/a.xls"
                                                 << ".xlsx"
                                                 << "/r/a.xls";
        QTest::newRow("a date after the dot") << "/r/報表2024.05"
                                              << ".pdf"
                                              << "/r/報表2024.05.pdf";
        QTest::newRow("Chinese after the dot") << "/r/部門.單品"
                                               << ".csv"
                                               << "/r/部門.單品.csv";
        QTest::newRow("a long word after the dot") << "/r/v1.backup"
                                                   << ".csv"
                                                   << "/r/v1.backup.csv";
        QTest::newRow("dot in the folder only") << "/r.d/名單"
                                                << ".csv"
                                                << "/r.d/名單.csv";
        QTest::newRow("ends in a dot") << "/r/名單."
                                       << ".csv"
                                       << "/r/名單..csv";
        QTest::newRow("hidden file") << "/r/.csv"
                                     << ".csv"
                                     << "/r/.csv.csv";
        QTest::newRow("relative") << "名單"
                                  << ".xls"
                                  << "名單.xls";
    }
    void extension() {
        QFETCH(QString, chosen);
        QFETCH(QString, extension);
        QFETCH(QString, file);
        QCOMPARE(withFileExtension(chosen, extension), file);
    }

    // Where the dialog opens: the folder saved into last, else the site's report folder, else
    // the dialog's own (a bare name); a folder counts only while it is there.
    void offered_data() {
        // Each row says which of the folders "last" and "Report" exist, and which folder the
        // offered name should be in; an empty folder means a bare name.
        QTest::addColumn<bool>("lastThere");
        QTest::addColumn<bool>("reportThere");
        QTest::addColumn<QString>("folder");
        QTest::newRow("last folder") << true << true << "last";
        QTest::newRow("last folder gone") << false << true << "Report";
        QTest::newRow("no report folder") << false << false << "";
        QTest::newRow("last folder, no report folder") << true << false << "last";
    }
    void offered() {
        QFETCH(bool, lastThere);
        QFETCH(bool, reportThere);
        QFETCH(QString, folder);
        QTemporaryDir root;
        if (lastThere)
            QVERIFY(QDir(root.path()).mkpath(QStringLiteral("last")));
        if (reportThere)
            QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Report")));
        // The report folder is passed with "bin/.." and a trailing slash, and the last folder
        // without one; the expected results show both come out as plain paths with native
        // separators.
        const QString offered = offeredSaveName(
            QStringLiteral("部門銷售金額統計表"), QStringLiteral(".xls"),
            root.filePath(QStringLiteral("last")), root.path() + QStringLiteral("/bin/../Report/"));
        const QString name = QStringLiteral("部門銷售金額統計表.xls");
        // With neither folder there, only the file name with its extension is offered.
        QCOMPARE(offered, folder.isEmpty() ? name
                                           : QDir::toNativeSeparators(root.path() + u'/' + folder +
                                                                      u'/' + name));
    }
};

QTEST_GUILESS_MAIN(TestSaveName)
#include "tst_savename.moc"
