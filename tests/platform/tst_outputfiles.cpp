/*
 * Checks OutputFiles, which writes a set of output files (from open, write or openNew) into
 * temporaries and puts them in place together at commit, or leaves every target as it was. Each
 * case runs in a fresh temporary folder made by init and reached through path. The cases cover
 * refusals before anything is written, cancelling, full disks and folders without hard links, and
 * links, devices, FIFOs, sockets and descriptors as targets. They also cover kept owners and
 * modes, taking a free name, and removing what ended runs left behind. The helpers read back
 * contents, file types, the modes of open descriptors and run marks from lstat and /proc.
 */
#include "common/TestSupport.h"
#include "platform/Leftovers.h"
#include "platform/OutputFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

using krv::platform::OutputFiles;
using krv::test::FaultyFolder;
using krv::test::LinklessFolder;

namespace {
QByteArray contentOf(const QString &path) {
    QFile file(path);
    // A file that cannot be opened reads as "<missing>", so a comparison shows the absence and not
    // an empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    // A failed check here records the failure and returns from this helper only.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

QStringList entries(const QString &folder) {
    // Hidden is included so that dot-named temporaries and backups would show in the comparisons.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// What a name is, as lstat sees it.
QString typeOf(const QString &path) {
    struct stat st {};
    // lstat does not follow links, so a link is reported as a link and not as the file it points
    // to.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    if (S_ISLNK(st.st_mode))
        return QStringLiteral("link");
    if (S_ISCHR(st.st_mode))
        return QStringLiteral("character device");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("fifo");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("socket");
    return S_ISREG(st.st_mode) ? QStringLiteral("file") : QStringLiteral("other");
}

// Everything a descriptor holds now, without waiting.
QByteArray readWaiting(int fd) {
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        // Meant only for descriptors opened O_NONBLOCK: read returns -1 when nothing is waiting
        // and 0 at the end, and either ends the loop. A blocking descriptor would wait here.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return bytes;
        bytes.append(buffer, n);
    }
}

// The modes of the files this process holds open in folder (the temporaries, named or not).
QList<uint> modesOfOpenFilesIn(const QString &folder) {
    QList<uint> modes;
    // The trailing '/' keeps a sibling folder with the same leading name from matching.
    const QByteArray prefix = QFile::encodeName(folder) + '/';
    for (const QString &fd :
         QDir(QStringLiteral("/proc/self/fd"))
             .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // Each entry of /proc/self/fd is a link to what the descriptor has open. startsWith rather
        // than equality also catches a temporary with no name, whose link text still begins with
        // the folder path.
        const QByteArray link = "/proc/self/fd/" + QFile::encodeName(fd);
        char target[4096];
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        if (length <= 0 || !QByteArray(target, length).startsWith(prefix))
            continue;
        struct stat st {};
        // stat through the fd link gives the open file's own mode, even when it has no name.
        if (::stat(link.constData(), &st) == 0 && S_ISREG(st.st_mode))
            modes << (st.st_mode & 07777);
    }
    return modes;
}

// The mark of a process that has ended: one started and waited for.
QString markOfAnEndedProcess() {
    QProcess process;
    process.start(QStringLiteral("/bin/true"));
    process.waitForFinished();
    // Keeps the first two '-' fields of this run's mark, puts in the pid of a process that has
    // been waited for, and adds "12345" as the last field.
    return krv::platform::runMark().section(u'-', 0, 1) + u'-' +
           QString::number(process.processId()) + QStringLiteral("-12345");
}

// The mark of process 1, which runs as long as the system does.
QString markOfTheFirstProcess() {
    QFile stat(QStringLiteral("/proc/1/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The fields are taken after the last ')', so a command name holding spaces or ')' cannot
    // shift them. Index 19 from there is the start time in /proc/<pid>/stat.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // If /proc/1/stat cannot be read, the empty return makes a name with "--", which the leftovers
    // case skips.
    return krv::platform::runMark().section(u'-', 0, 1) + QStringLiteral("-1-") +
           QString::fromLatin1(fields.value(19));
}
} // namespace

class TestOutputFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // init runs before each case, and before each data row. Replacing the pointer deletes the
    // previous folder with everything in it.
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Nothing is in place before the commit; then every output is, and nothing else is left.
    void commitPutsEveryOutputInPlace() {
        writeFile(path("a.csv"), "earlier a");
        // ReadOther is given so the check after the commit can show the replacement kept it.
        QFile::setPermissions(path("a.csv"), QFile::ReadOwner | QFile::WriteOwner |
                                                 QFile::ReadGroup | QFile::ReadOther);
        {
            OutputFiles outputs;
            QIODevice *a = outputs.open(path("a.csv"));
            QVERIFY(a);
            // The device takes the bytes at once, although nothing is in place yet.
            QCOMPARE(a->write("new "), 4);
            QCOMPARE(a->write("a"), 1);
            QVERIFY(outputs.write(path("b.pdf"), "new b"));
            // Before the commit the old a.csv is untouched and b.pdf does not exist.
            QCOMPARE(contentOf(path("a.csv")), QByteArray("earlier a"));
            QVERIFY(!QFile::exists(path("b.pdf")));
            QVERIFY(outputs.commit());
            QVERIFY(outputs.commit()); // a second commit changes nothing
        }
        // The set has been destroyed here, after its commit, so destroying it did not undo the
        // commit.
        QCOMPARE(contentOf(path("a.csv")), QByteArray("new a"));
        QCOMPARE(contentOf(path("b.pdf")), QByteArray("new b"));
        // Exactly the two targets remain: no temporary or backup is left.
        QCOMPARE(entries(m_dir->path()), (QStringList{"a.csv", "b.pdf"}));
        // the replaced file keeps who may read it
        QCOMPARE(QFile::permissions(path("a.csv")) & QFile::ReadOther, QFile::ReadOther);
    }

    // A link stays a link: the file it points to gets the new content.
    void linkFollowed() {
        writeFile(path("real.csv"), "earlier");
        QVERIFY(QFile::link(path("real.csv"), path("link.csv")));
        OutputFiles outputs;
        // Writing by the link's name, not the file's.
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
            // Only the two cancel rows check before leaving the block; for "scope" the set is
            // simply destroyed uncommitted.
            if (how != u"scope") {
                if (how == u"cancel")
                    outputs.cancel();
                // Nothing in place before the commit (the temporaries may have no name).
                QCOMPARE(contentOf(path("a.csv")), QByteArray("earlier a"));
                QVERIFY(!QFile::exists(path("b.xls")));
            }
            if (how == u"cancel-midway") {
                outputs.cancel();
                // After cancel, a device already handed out refuses writes with -1.
                QCOMPARE(a->write("more"), -1);
            }
            if (how != u"scope") {
                QVERIFY(outputs.isCancelled());
                // A cancelled set refuses both commit and any further open.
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
        // An empty name counts as a path not found. A folder, or a name already in the set (a.csv,
        // written just before), counts as permission denied.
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
        // open fails at once on the bad target, not later at the commit.
        QVERIFY(!outputs.open(full));
        QVERIFY(outputs.failed());
        QCOMPARE(outputs.error().number, number);
        QCOMPARE(outputs.failedTarget(), full);
        // The description names the target in native separators.
        QVERIFY(outputs.error().description.endsWith(QDir::toNativeSeparators(full)));
        QVERIFY(!outputs.commit());
        // One refused target spoils the whole set: even a.csv, which was fine, is never written.
        QVERIFY(!QFile::exists(path("a.csv")));
    }

    // A write that fails on a full disk fails the commit even when the writer did not look;
    // the earlier file stays.
    void fullDiskFailsTheCommit_data() {
        QTest::addColumn<int>("size");
        // A small write can sit in a buffer and fail only when flushed at the commit; a large one
        // fails on writing. The result of write is not checked in either case.
        QTest::newRow("small write, failing at the flush") << 100;
        QTest::newRow("large write, failing at once") << 200000;
    }
    void fullDiskFailsTheCommit() {
        QFETCH(int, size);
        FaultyFolder full(path("full"), FaultyFolder::Fault::Full);
        if (!full.usable())
            QSKIP(qPrintable(full.skipReason()));
        full.put(QStringLiteral("r.csv"), "earlier");
        // breakIt makes the folder full after the earlier r.csv was put in it.
        QVERIFY(full.breakIt());
        const QString before = full.contents();
        OutputFiles outputs;
        QVERIFY(outputs.write(path("elsewhere.csv"), "fine"));
        QIODevice *device = outputs.open(full.file(QStringLiteral("r.csv")));
        QVERIFY(device);
        device->write(QByteArray(size, 'x'));
        QVERIFY(!outputs.commit());
        // The description must also carry the system's "No space left" text after its own leading
        // message.
        QCOMPARE(outputs.error().number, 57);
        QVERIFY2(outputs.error().description.contains(QStringLiteral("No space left")),
                 qPrintable(outputs.error().description));
        QVERIFY2(outputs.error().description.startsWith(QStringLiteral("磁碟空間不足")),
                 qPrintable(outputs.error().description));
        QCOMPARE(outputs.failedTarget(), full.file(QStringLiteral("r.csv")));
        QCOMPARE(full.contents(), before);
        // The other target in the set, which could have been written, is not placed either.
        QVERIFY(!QFile::exists(path("elsewhere.csv")));
    }

    // A target that cannot be put in place after others were: those are put back.
    void failedRenameRollsBack() {
        writeFile(path("a.csv"), "earlier a");
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("gone")));
        OutputFiles outputs;
        QVERIFY(outputs.write(path("a.csv"), "new a"));
        // b.csv opens while "gone" still exists. Removing the folder then makes only its placing
        // fail at the commit.
        QVERIFY(outputs.write(path("gone/b.csv"), "new b"));
        QVERIFY(QDir(path("gone")).removeRecursively());
        QVERIFY(!outputs.commit());
        QCOMPARE(outputs.failedTarget(), path("gone/b.csv"));
        // a.csv ends with its earlier content and no backup beside it.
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
        // Creating with NewOnly succeeds only while the name is absent. Any success means the
        // target's name was free for a moment during a replacement.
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
        // The loop stops at the first name taken. All 300 commits must succeed, and the last
        // content must win.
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

    // Whatever the target is, it stays what it was: a file gets the new content by one rename,
    // links stay links and their final file gets it, a device, FIFO, socket or descriptor gets
    // the bytes written into it, at the commit and not before. Nothing is left beside them.
    void targetsOfEveryKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("typeAfter");
        for (const auto &[kind, type] :
             std::initializer_list<std::pair<const char *, const char *>>{
                 {"new file", "file"},
                 {"existing file", "file"},
                 {"chain of links", "link"},
                 {"link to a file not there yet", "link"},
                 {"character device", "character device"},
                 {"FIFO with a reader", "fifo"},
                 {"pipe by its descriptor", "missing"},
                 {"socket", "socket"}})
            QTest::newRow(kind) << QString::fromLatin1(kind) << QString::fromLatin1(type);
    }
    void targetsOfEveryKind() {
        QFETCH(QString, kind);
        QFETCH(QString, typeAfter);
        const QByteArray bytes = "店別,金額\r\nA01,1234\r\n";
        QString target = path("r.csv");
        // For the link kinds, the bytes land in real/r.csv and not under the name opened.
        QString finalFile = target; // where the bytes end up, for the regular kinds
        // Set only for targets whose bytes go to a reader rather than a file; it collects them
        // after the commit.
        std::function<QByteArray()> received;
        int readEnd = -1;
        int listener = -1;
        // The guard closes the test's descriptors on every way out of the case, a skip or a failed
        // check included.
        const auto closeAll = qScopeGuard([&] {
            if (readEnd >= 0)
                ::close(readEnd);
            if (listener >= 0)
                ::close(listener);
        });
        if (kind == u"existing file") {
            writeFile(target, "earlier");
        } else if (kind == u"chain of links" || kind == u"link to a file not there yet") {
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("real")));
            finalFile = path("real/r.csv");
            if (kind == u"chain of links")
                writeFile(finalFile, "earlier");
            // Link targets are relative to the link's folder: r.csv points to link1, and link1
            // points to real/r.csv.
            QVERIFY(QFile::link(QStringLiteral("real/r.csv"), path("link1")));
            QVERIFY(QFile::link(QStringLiteral("link1"), target));
        } else if (kind == u"character device") {
            if (::mknod(QFile::encodeName(target).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("a device node (a second /dev/null) is made by the superuser only");
        } else if (kind == u"FIFO with a reader") {
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
            // The read end is opened first and non-blocking, so the open does not wait for a
            // writer and a writer's open later finds a reader.
            readEnd = ::open(QFile::encodeName(target).constData(), O_RDONLY | O_NONBLOCK);
            QVERIFY(readEnd >= 0);
            received = [&] { return readWaiting(readEnd); };
        } else if (kind == u"pipe by its descriptor") {
            int ends[2];
            // Non-blocking so that readWaiting returns. The target names the write end through
            // /dev/fd.
            QCOMPARE(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
            readEnd = ends[0];
            target = QStringLiteral("/dev/fd/") + QString::number(ends[1]);
            // ends is local to this branch, so the write end is captured by value; it is closed
            // before reading.
            received = [&, writeEnd = ends[1]] {
                ::close(writeEnd);
                return readWaiting(readEnd);
            };
        } else if (kind == u"socket") {
            listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(target);
            // sun_path must also hold a terminating zero. address{} zeroed it, so copying the name
            // alone suffices.
            QVERIFY(static_cast<size_t>(name.size()) < sizeof address.sun_path);
            std::copy(name.begin(), name.end(), address.sun_path);
            QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
            QCOMPARE(::listen(listener, 1), 0);
            // accept takes the connection OutputFiles made. By then the set has been destroyed, so
            // readWaiting ends at its close.
            received = [&] {
                const int peer = ::accept(listener, nullptr, nullptr);
                const QByteArray got = readWaiting(peer);
                ::close(peer);
                return got;
            };
        }
        // System is included so FIFOs, sockets and device nodes are listed too.
        const auto everything = [&] {
            return QDir(m_dir->path())
                .entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        };
        const QStringList before = everything();
        {
            OutputFiles outputs;
            QIODevice *device = outputs.open(target);
            QVERIFY2(device, qPrintable(outputs.error().description));
            QCOMPARE(device->write(bytes), bytes.size());
            // The FIFO's reader gets nothing before the commit.
            if (readEnd >= 0 && kind != u"pipe by its descriptor") // nothing before the commit
                QCOMPARE(readWaiting(readEnd), QByteArray());
            QVERIFY2(outputs.commit(), qPrintable(outputs.error().description));
        }
        if (kind != u"pipe by its descriptor")
            QCOMPARE(typeOf(target), typeAfter);
        if (received)
            QCOMPARE(received(), bytes);
        else if (kind != u"character device")
            QCOMPARE(contentOf(finalFile), bytes);
        if (kind == u"chain of links")
            QCOMPARE(typeOf(path("link1")), QStringLiteral("link"));
        QStringList after = everything();
        // r.csv is removed from both lists because it may be new. Everything else must be
        // unchanged, so no temporary is left.
        after.removeAll(QStringLiteral("r.csv"));
        QStringList expected = before;
        expected.removeAll(QStringLiteral("r.csv"));
        QCOMPARE(after, expected);
        // real holds just r.csv for the link kinds. For the others, real does not exist and lists
        // nothing.
        QCOMPARE(entries(path("real")), QFileInfo(finalFile).dir() == QDir(path("real"))
                                            ? QStringList{"r.csv"}
                                            : QStringList());
    }

    // A file with another name (a hard link) is not parted from it: refused before anything is
    // written, with the reason, both names keep the earlier content.
    void hardLinkedTargetRefused() {
        writeFile(path("r.csv"), "earlier");
        // r.csv now has two names, so its link count is 2.
        QVERIFY(::link(QFile::encodeName(path("r.csv")).constData(),
                       QFile::encodeName(path("other name.csv")).constData()) == 0);
        OutputFiles outputs;
        QVERIFY(outputs.write(path("fine.csv"), "fine"));
        QVERIFY(!outputs.open(path("r.csv")));
        QCOMPARE(outputs.error().number, krv::errnum::kPermissionDenied);
        QVERIFY2(outputs.error().description.contains(QStringLiteral("硬連結")),
                 qPrintable(outputs.error().description));
        // The description ends with the refused path.
        QVERIFY(outputs.error().description.endsWith(path("r.csv")));
        QVERIFY(!outputs.commit());
        QCOMPARE(contentOf(path("r.csv")), QByteArray("earlier"));
        QCOMPARE(contentOf(path("other name.csv")), QByteArray("earlier"));
        // Both names remain with the earlier content, and there is no temporary and no fine.csv.
        QCOMPARE(entries(m_dir->path()), (QStringList{"other name.csv", "r.csv"}));
    }

    void linkLoopRefused() {
        // a points to b and b points to a, so the target never resolves. open fails, and both stay
        // links rather than becoming files.
        QVERIFY(QFile::link(QStringLiteral("b"), path("a")));
        QVERIFY(QFile::link(QStringLiteral("a"), path("b")));
        OutputFiles outputs;
        QVERIFY(!outputs.open(path("a")));
        QCOMPARE(typeOf(path("a")), QStringLiteral("link"));
        QCOMPARE(typeOf(path("b")), QStringLiteral("link"));
    }

    // The temporaries are private while written, whatever the umask; the finished file gets
    // the mode a new file gets, a replaced file keeps its own.
    void temporariesArePrivate_data() {
        QTest::addColumn<uint>("mask");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<uint>("modeAfter");
        // A new file gets 0666 without the umask bits: 022 gives 0644, 027 gives 0640 and 0 gives
        // 0666. A replaced file keeps its own mode whatever the umask.
        QTest::newRow("new, umask 022") << 022u << false << 0644u;
        QTest::newRow("new, umask 027") << 027u << false << 0640u;
        QTest::newRow("new, umask 0") << 0u << false << 0666u;
        QTest::newRow("replacing a 0600 file, umask 0") << 0u << true << 0600u;
        QTest::newRow("replacing a 0640 file, umask 022") << 022u << true << 0640u;
    }
    void temporariesArePrivate() {
        QFETCH(uint, mask);
        QFETCH(bool, existing);
        QFETCH(uint, modeAfter);
        const QString target = path("sales.csv");
        if (existing) {
            writeFile(target, "earlier");
            // The existing file is given the mode it must keep.
            QCOMPARE(::chmod(QFile::encodeName(target).constData(), modeAfter), 0);
        }
        const mode_t before = ::umask(mask);
        // The guard puts the umask back even when a check fails.
        const auto restore = qScopeGuard([&] { ::umask(before); });
        OutputFiles outputs;
        QIODevice *device = outputs.open(target);
        QVERIFY(device);
        device->write(QByteArray(200000, 'x')); // on the disk, not only in memory
        // The temporaries are found through open descriptors because they may have no name.
        const QList<uint> modes = modesOfOpenFilesIn(m_dir->path());
        QVERIFY(!modes.isEmpty());
        for (const uint mode : modes)
            QVERIFY2((mode & 077) == 0, qPrintable(QString::number(mode, 8)));
        // Any other named entry, such as a backup, must not be readable by group or others either.
        for (const QString &name : entries(m_dir->path())) {
            if (name != u"sales.csv")
                QCOMPARE(QFileInfo(path(name)).permissions() &
                             (QFile::ReadGroup | QFile::ReadOther),
                         QFileDevice::Permissions());
        }
        QVERIFY(outputs.commit());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        QCOMPARE(uint(st.st_mode & 07777), modeAfter);
    }

    // A replaced file keeps its owner and group (the superuser may set them; others keep the
    // group where they belong to it), and its mode.
    void replacedFileKeepsOwnerGroupAndMode_data() {
        QTest::addColumn<uint>("owner");
        QTest::addColumn<uint>("group");
        QTest::addColumn<uint>("mode");
        QTest::newRow("another user's 0640 file") << 1234u << 2345u << 0640u;
        QTest::newRow("another user's 0600 file") << 1234u << 1234u << 0600u;
        QTest::newRow("group-writable 0664 file") << 0u << 2345u << 0664u;
    }
    void replacedFileKeepsOwnerGroupAndMode() {
        QFETCH(uint, owner);
        QFETCH(uint, group);
        QFETCH(uint, mode);
        // Giving a file another owner takes the superuser, so the case is skipped otherwise.
        if (::geteuid() != 0)
            QSKIP("files of other users are made by the superuser only");
        const QByteArray target = QFile::encodeName(path("r.csv"));
        writeFile(path("r.csv"), "earlier");
        // Owner and group are set to ids other than the running user's, so keeping them needs a
        // deliberate chown.
        QCOMPARE(::chown(target.constData(), owner, group), 0);
        QCOMPARE(::chmod(target.constData(), mode), 0);
        OutputFiles outputs;
        QVERIFY(outputs.write(path("r.csv"), "new"));
        QVERIFY(outputs.commit());
        struct stat st {};
        QCOMPARE(::stat(target.constData(), &st), 0);
        QCOMPARE(uint(st.st_uid), owner);
        QCOMPARE(uint(st.st_gid), group);
        QCOMPARE(uint(st.st_mode & 07777), mode);
        QCOMPARE(contentOf(path("r.csv")), QByteArray("new"));
    }

    // A user who replaces another user's file cannot give it back: the file keeps its group (the
    // user's own) and mode, and the run says that the owner changed.
    void ownerThatCannotBeKeptIsSaid() {
        if (::geteuid() != 0)
            QSKIP("acting as another user needs the superuser");
        // Others may enter and list the test folder, so user 1234 can reach shared.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner |
                                                         QFile::ExeOwner | QFile::ReadOther |
                                                         QFile::ExeOther));
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("shared")));
        const QByteArray shared = QFile::encodeName(path("shared"));
        // shared is writable by all, so user 1234 can create a temporary and rename in it.
        QCOMPARE(::chmod(shared.constData(), 0777), 0);
        const QByteArray target = QFile::encodeName(path("shared/r.csv"));
        writeFile(path("shared/r.csv"), "earlier");
        // The file belongs to user 4321 with group 1234, which user 1234 cannot hand back.
        QCOMPARE(::chown(target.constData(), 4321, 1234), 0);
        QCOMPARE(::chmod(target.constData(), 0664), 0);
        // The warning must name the owner that could not be kept, as owner:group.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                               "無法保留檔案的擁有者 \\(4321:1234\\)")));
        bool committed = false;
        // The group goes first: once the effective uid is no longer 0, setegid(1234) would be
        // refused. It is restored in the reverse order.
        QCOMPARE(::setegid(1234), 0);
        QCOMPARE(::seteuid(1234), 0);
        {
            OutputFiles outputs;
            committed = outputs.write(path("shared/r.csv"), "new") && outputs.commit();
        }
        QCOMPARE(::seteuid(0), 0);
        QCOMPARE(::setegid(0), 0);
        QVERIFY(committed);
        struct stat st {};
        QCOMPARE(::stat(target.constData(), &st), 0);
        // The owner becomes the acting user 1234. Group 1234 and mode 0664 are kept.
        QCOMPARE(uint(st.st_uid), 1234u);
        QCOMPARE(uint(st.st_gid), 1234u);
        QCOMPARE(uint(st.st_mode & 07777), 0664u);
        QCOMPARE(contentOf(path("shared/r.csv")), QByteArray("new"));
    }

    // Any name the file system takes works: the temporary's name does not grow with the
    // target's.
    void longestNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("existing");
        for (const int length : {240, 241, 250, 255}) {
            // length - 4 letters plus ".csv" gives exactly length bytes. At 255 there is no room
            // for any suffix to the name.
            const QString name = QString(length - 4, u'r') + QStringLiteral(".csv");
            QTest::addRow("%d bytes, new", length) << name << false;
            QTest::addRow("%d bytes, replacing", length) << name << true;
        }
        // 85 characters of three bytes each
        QTest::newRow("255 bytes of Chinese") << QString(85, QChar(0x5831)) << true;
    }
    void longestNames() {
        QFETCH(QString, name);
        QFETCH(bool, existing);
        // 255 bytes is the usual limit for one name; 85 three-byte characters make exactly 255.
        QVERIFY(QFile::encodeName(name).size() <= 255);
        if (existing)
            writeFile(path(name), "earlier");
        OutputFiles outputs;
        QVERIFY(outputs.write(path("other.csv"), "other"));
        // other.csv is written first, so the long name is one target among several in the set.
        QVERIFY2(outputs.write(path(name), "new"), qPrintable(outputs.error().description));
        QVERIFY2(outputs.commit(), qPrintable(outputs.error().description));
        QCOMPARE(contentOf(path(name)), QByteArray("new"));
        QCOMPARE(entries(m_dir->path()), (QStringList{"other.csv", name}));
    }

    // A file that must not replace another takes the next free name, also when its name was
    // taken while it was written; nothing empty ever shows under a name.
    void freeNameTakenWithoutReplacing_data() {
        QTest::addColumn<QString>("taken");
        QTest::addColumn<QString>("placed");
        QTest::addColumn<bool>("moreNames");
        QTest::newRow("free") << ""
                              << "book.xls" << true;
        QTest::newRow("taken before") << "before"
                                      << "book_01.xls" << true;
        QTest::newRow("taken while written") << "meanwhile"
                                             << "book_01.xls" << true;
        QTest::newRow("taken by a link to nowhere") << "dangling"
                                                    << "book_01.xls" << true;
        QTest::newRow("taken, no further name") << "before"
                                                << "" << false;
    }
    void freeNameTakenWithoutReplacing() {
        QFETCH(QString, taken);
        QFETCH(QString, placed);
        QFETCH(bool, moreNames);
        if (taken == u"before")
            writeFile(path("book.xls"), "another run's");
        if (taken == u"dangling")
            QVERIFY(QFile::link(QStringLiteral("nowhere"), path("book.xls")));
        int given = 0;
        OutputFiles outputs;
        // openNew's second argument gives the next name to try, and nullopt means none are left.
        // Here it gives book_01.xls, book_02.xls and so on, zero-padded to two digits.
        QIODevice *device = outputs.openNew(path("book.xls"), [&]() -> std::optional<QString> {
            if (!moreNames)
                return std::nullopt;
            return path(QStringLiteral("book_%1.xls").arg(++given, 2, 10, QLatin1Char('0')));
        });
        QVERIFY(device);
        QCOMPARE(device->write("this run's"), 10);
        // The name is taken only after openNew, so the free-name check has to happen again at the
        // commit.
        if (taken == u"meanwhile")
            writeFile(path("book.xls"), "another run's");
        // The commit fails only when no free name is left.
        QCOMPARE(outputs.commit(), !placed.isEmpty());
        if (taken == u"before" || taken == u"meanwhile")
            QCOMPARE(contentOf(path("book.xls")), QByteArray("another run's"));
        if (taken == u"dangling")
            QCOMPARE(typeOf(path("book.xls")), QStringLiteral("link"));
        if (placed.isEmpty()) {
            // placedPath is empty when nothing was placed, and book.xls stays the other run's.
            QCOMPARE(outputs.placedPath(path("book.xls")), QString());
            QCOMPARE(entries(m_dir->path()), QStringList{"book.xls"});
            return;
        }
        QCOMPARE(outputs.placedPath(path("book.xls")), path(placed));
        QCOMPARE(contentOf(path(placed)), QByteArray("this run's"));
        QStringList expected{placed};
        if (!taken.isEmpty() && taken != u"dangling")
            expected << QStringLiteral("book.xls");
        expected.sort();
        QStringList files = entries(m_dir->path());
        // A dangling link's name is removed whether or not it is listed. In the other cases,
        // removing an empty string changes nothing.
        files.removeAll(taken == u"dangling" ? QStringLiteral("book.xls") : QString());
        QCOMPARE(files, expected);
    }

    // What killed runs left (marked with their process) goes with the next set that writes into
    // the folder; what a live run or this one is writing stays, and so does anything unmarked.
    void leftoversOfEndedRunsRemoved_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<bool>("removed");
        const QString ended = markOfAnEndedProcess();
        const QString ours = krv::platform::runMark();
        const QString first = markOfTheFirstProcess();
        // Keeps field 0, puts in another value for field 1 and keeps the rest.
        const QString otherBoot = ours.section(u'-', 0, 0) + QStringLiteral("-0badb007-") +
                                  ours.section(u'-', 2); // this pid, another boot
        // Keeps the first three fields and makes the last one "1".
        const QString sameNumber = ours.section(u'-', 0, 2) + QStringLiteral("-1"); // another start
        // Only field 0 differs from the ended run's mark.
        const QString otherMachine =
            QStringLiteral("0ddba11a-") + ended.section(u'-', 1); // a share's other writer
        QTest::newRow("temporary of an ended run")
            << ".krv-" + ended + "-abc123.tmp" << false << true;
        QTest::newRow("backup of an ended run") << ".krv-" + ended + "-abc123.old" << false << true;
        QTest::newRow("from before the boot")
            << ".krv-" + otherBoot + "-abc123.tmp" << false << true;
        QTest::newRow("this number, another start")
            << ".krv-" + sameNumber + "-abc123.tmp" << false << true;
        QTest::newRow("of another machine")
            << ".krv-" + otherMachine + "-abc123.tmp" << false << false;
        QTest::newRow("of a running process") << ".krv-" + first + "-abc123.tmp" << false << false;
        QTest::newRow("of this run") << ".krv-" + ours + "-abc123.tmp" << false << false;
        QTest::newRow("unmarked") << "r.csv.krv-1a2b3c.tmp" << false << false;
        QTest::newRow("a folder so named") << ".krv-" + ended + "-abc123.tmp" << true << false;
        QTest::newRow("scratch folder of an ended run")
            << "krv-xlsx-" + ended + "-Ab12Cd" << true << true;
        QTest::newRow("scratch folder of this run")
            << "krv-xlsx-" + ours + "-Ab12Cd" << true << false;
    }
    void leftoversOfEndedRunsRemoved() {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(bool, removed);
        // A mark that could not be built leaves an empty field, seen as "--".
        if (name.contains(QStringLiteral("--")))
            QSKIP("no process table to read here");
        if (folder) {
            // A folder is filled so that removing it is not trivial. A folder with a temporary's
            // name must stay, while an ended run's scratch folder must go.
            QVERIFY(QDir(m_dir->path()).mkdir(name));
            writeFile(path(name + "/book.xlsx"), "rows");
        } else {
            writeFile(path(name), QByteArray(1000, 'x'));
        }
        // Scratch folders are found under TMPDIR, so the sweep happens in scratchFolderTemplate
        // with TMPDIR pointed at the test folder.
        if (name.startsWith(u"krv-")) {
            // scratch folders live in the temporary folder
            const QByteArray before = qgetenv("TMPDIR");
            qputenv("TMPDIR", QFile::encodeName(m_dir->path()));
            const auto restore = qScopeGuard([&] { qputenv("TMPDIR", before); });
            krv::platform::scratchFolderTemplate(QStringLiteral("xlsx"));
        } else {
            // Any set that commits into the folder sweeps the leftovers there.
            OutputFiles outputs;
            QVERIFY(outputs.write(path("r.csv"), "new"));
            QVERIFY(outputs.commit());
        }
        // Removed names must be gone; every other name must remain.
        QCOMPARE(QFileInfo::exists(path(name)), !removed);
    }

    // On a file system without hard links (vfat, exFAT, some shares) the target is still
    // replaced by one rename: its name never shows no file, also while other outputs of the set
    // are put in place, and a failure on the way puts the earlier file back.
    void withoutHardLinksTheTargetIsNeverAbsent() {
        LinklessFolder folder(path("linkless"));
        if (!folder.usable())
            QSKIP(qPrintable(folder.skipReason()));
        const QString target = folder.file(QStringLiteral("r.csv"));
        writeFile(target, "earlier");
        std::atomic<bool> done = false;
        std::atomic<int> absent = 0;
        // Counts every moment the target's name shows no file while the sets commit.
        std::thread watcher([&] {
            while (!done)
                if (!QFileInfo::exists(target))
                    ++absent;
        });
        int commits = 0;
        for (int i = 0; i < 40; ++i) {
            OutputFiles outputs;
            // Each set also holds other.csv, so the target must stay present while a second output
            // is put in place.
            if (outputs.write(target, "run " + QByteArray::number(i)) &&
                outputs.write(folder.file(QStringLiteral("other.csv")), "other") &&
                outputs.commit())
                ++commits;
        }
        done = true;
        watcher.join();
        QCOMPARE(absent.load(), 0);
        QCOMPARE(commits, 40);
        QCOMPARE(contentOf(target), QByteArray("run 39"));
        QCOMPARE(entries(folder.path()), (QStringList{"other.csv", "r.csv"}));

        // A later output that cannot be put in place (a folder took its name meanwhile): the
        // earlier file comes back.
        OutputFiles outputs;
        QVERIFY(outputs.write(target, "not this"));
        QVERIFY(outputs.write(folder.file(QStringLiteral("b.csv")), "b"));
        // A folder takes b.csv's name after the write, so only the commit fails to place it.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("b.csv")));
        QVERIFY(!outputs.commit());
        // The folder is removed so that only the two files remain for the comparison.
        QVERIFY(QDir(folder.path()).rmdir(QStringLiteral("b.csv")));
        QCOMPARE(contentOf(target), QByteArray("run 39"));
        QCOMPARE(entries(folder.path()), (QStringList{"other.csv", "r.csv"}));

        // A free name is taken without replacing there too.
        OutputFiles numbered;
        // r.csv exists, so the numbered name is used and the target is untouched.
        QIODevice *device = numbered.openNew(target, [&] {
            return std::optional<QString>(folder.file(QStringLiteral("r_01.csv")));
        });
        QVERIFY(device && device->write("numbered") == 8);
        QVERIFY(numbered.commit());
        QCOMPARE(contentOf(target), QByteArray("run 39"));
        QCOMPARE(contentOf(folder.file(QStringLiteral("r_01.csv"))), QByteArray("numbered"));
    }

private:
    // Names resolve inside the current case's folder, which init replaces for each case.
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
