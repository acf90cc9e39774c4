#include "common/TestSupport.h"
#include "platform/OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

using krv::platform::OutputFiles;
using krv::test::FaultyFolder;

namespace {
QByteArray contentOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList entries(const QString &folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}
} // namespace

class TestOutputFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Nothing is in place before the commit; then every output is, and nothing else is left.
    void commitPutsEveryOutputInPlace() {
        writeFile(path("a.csv"), "earlier a");
        QFile::setPermissions(path("a.csv"), QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ReadGroup | QFile::ReadOther);
        {
            OutputFiles outputs;
            QIODevice *a = outputs.open(path("a.csv"));
            QVERIFY(a);
            QCOMPARE(a->write("new "), 4);
            QCOMPARE(a->write("a"), 1);
            QVERIFY(outputs.write(path("b.pdf"), "new b"));
            QCOMPARE(contentOf(path("a.csv")), QByteArray("earlier a"));
            QVERIFY(!QFile::exists(path("b.pdf")));
            QVERIFY(outputs.commit());
            QVERIFY(outputs.commit()); // a second commit changes nothing
        }
        QCOMPARE(contentOf(path("a.csv")), QByteArray("new a"));
        QCOMPARE(contentOf(path("b.pdf")), QByteArray("new b"));
        QCOMPARE(entries(m_dir->path()), (QStringList{"a.csv", "b.pdf"}));
        // the replaced file keeps who may read it
        QCOMPARE(QFile::permissions(path("a.csv")) & QFile::ReadOther, QFile::ReadOther);
    }

    // A link stays a link: the file it points to gets the new content.
    void linkFollowed() {
        writeFile(path("real.csv"), "earlier");
        QVERIFY(QFile::link(path("real.csv"), path("link.csv")));
        OutputFiles outputs;
        QVERIFY(outputs.write(path("link.csv"), "new"));
        QVERIFY(outputs.commit());
        QVERIFY(QFileInfo(path("link.csv")).isSymLink());
        QCOMPARE(contentOf(path("real.csv")), QByteArray("new"));
    }

    // Given up or gone out of scope: every target as it was, no temporary file left.
    void uncommittedSetsChangeNothing_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("out of scope") << "scope";
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("cancelled while writing") << "cancel-midway";
    }
    void uncommittedSetsChangeNothing() {
        QFETCH(QString, how);
        writeFile(path("a.csv"), "earlier a");
        {
            OutputFiles outputs;
            QIODevice *a = outputs.open(path("a.csv"));
            QVERIFY(outputs.write(path("b.xls"), "new b"));
            QVERIFY(a && a->write("new a") == 5);
            if (how != u"scope") {
                if (how == u"cancel")
                    outputs.cancel();
                // Nothing in place before the commit (the temporaries may have no name).
                QCOMPARE(contentOf(path("a.csv")), QByteArray("earlier a"));
                QVERIFY(!QFile::exists(path("b.xls")));
            }
            if (how == u"cancel-midway") {
                outputs.cancel();
                QCOMPARE(a->write("more"), -1);
            }
            if (how != u"scope") {
                QVERIFY(outputs.isCancelled());
                QVERIFY(!outputs.commit());
                QVERIFY(!outputs.open(path("c.csv")));
            }
        }
        QCOMPARE(contentOf(path("a.csv")), QByteArray("earlier a"));
        QCOMPARE(entries(m_dir->path()), QStringList{"a.csv"});
    }

    // A target that cannot be written fails the set at once, before anything is written.
    void unwritableTargets_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<long long>("number");
        QTest::newRow("missing folder") << "no/such/x.csv" << krv::errnum::kPathNotFound;
        QTest::newRow("target is a folder") << "folder" << krv::errnum::kPermissionDenied;
        QTest::newRow("no name") << "" << krv::errnum::kPathNotFound;
        QTest::newRow("twice in the set") << "a.csv" << krv::errnum::kPermissionDenied;
    }
    void unwritableTargets() {
        QFETCH(QString, target);
        QFETCH(long long, number);
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder")));
        const QString full = target.isEmpty() ? QString() : path(target);
        OutputFiles outputs;
        QVERIFY(outputs.write(path("a.csv"), "a"));
        QVERIFY(!outputs.failed());
        QVERIFY(!outputs.open(full));
        QVERIFY(outputs.failed());
        QCOMPARE(outputs.error().number, number);
        QCOMPARE(outputs.failedTarget(), full);
        QVERIFY(outputs.error().description.endsWith(QDir::toNativeSeparators(full)));
        QVERIFY(!outputs.commit());
        QVERIFY(!QFile::exists(path("a.csv")));
    }

    // A write that fails on a full disk fails the commit even when the writer did not look;
    // the earlier file stays.
    void fullDiskFailsTheCommit_data() {
        QTest::addColumn<int>("size");
        QTest::newRow("small write, failing at the flush") << 100;
        QTest::newRow("large write, failing at once") << 200000;
    }
    void fullDiskFailsTheCommit() {
        QFETCH(int, size);
        FaultyFolder full(path("full"), FaultyFolder::Fault::Full);
        if (!full.usable())
            QSKIP(qPrintable(full.skipReason()));
        full.put(QStringLiteral("r.csv"), "earlier");
        QVERIFY(full.breakIt());
        const QString before = full.contents();
        OutputFiles outputs;
        QVERIFY(outputs.write(path("elsewhere.csv"), "fine"));
        QIODevice *device = outputs.open(full.file(QStringLiteral("r.csv")));
        QVERIFY(device);
        device->write(QByteArray(size, 'x'));
        QVERIFY(!outputs.commit());
        QCOMPARE(outputs.error().number, 57);
        QVERIFY2(outputs.error().description.contains(QStringLiteral("No space left")),
                 qPrintable(outputs.error().description));
        QCOMPARE(outputs.failedTarget(), full.file(QStringLiteral("r.csv")));
        QCOMPARE(full.contents(), before);
        QVERIFY(!QFile::exists(path("elsewhere.csv")));
    }

    // A target that cannot be put in place after others were: those are put back.
    void failedRenameRollsBack() {
        writeFile(path("a.csv"), "earlier a");
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("gone")));
        OutputFiles outputs;
        QVERIFY(outputs.write(path("a.csv"), "new a"));
        QVERIFY(outputs.write(path("gone/b.csv"), "new b"));
        QVERIFY(QDir(path("gone")).removeRecursively());
        QVERIFY(!outputs.commit());
        QCOMPARE(outputs.failedTarget(), path("gone/b.csv"));
        QCOMPARE(contentOf(path("a.csv")), QByteArray("earlier a"));
        QCOMPARE(entries(m_dir->path()), QStringList{"a.csv"});
    }

    // Replacing a file keeps its name taken throughout: a program that creates files only
    // under free names (parallel comparison runs claiming numbered workbooks) never gets the
    // name of a file being replaced.
    void replacedTargetsNameNeverFree() {
#if !defined(Q_OS_UNIX)
        QSKIP("the target is replaced in one step only where the system has hard links");
#endif
        const QString target = path("workbook.xls");
        writeFile(target, "claimed");
        std::atomic<bool> done = false;
        std::atomic<int> taken = 0;
        std::thread claimer([&] {
            while (!done) {
                QFile claim(target);
                if (claim.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                    ++taken;
                    claim.close();
                }
            }
        });
        int commits = 0;
        for (int i = 0; i < 300 && taken == 0; ++i) {
            OutputFiles outputs;
            const QByteArray bytes = "workbook " + QByteArray::number(i);
            if (outputs.write(target, bytes) && outputs.commit())
                ++commits;
        }
        done = true;
        claimer.join();
        QCOMPARE(taken.load(), 0);
        QCOMPARE(commits, 300);
        QCOMPARE(contentOf(target), QByteArray("workbook 299"));
        QCOMPARE(entries(m_dir->path()), QStringList{"workbook.xls"});
    }

private:
    QString path(const char *name) const {
        return m_dir->filePath(QLatin1String(name));
    }
    QString path(const QString &name) const {
        return m_dir->filePath(name);
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

QTEST_GUILESS_MAIN(TestOutputFiles)
#include "tst_outputfiles.moc"
