#pragma once

#include "basADODB/Session.h"
#include "platform/UserInterface.h"

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

namespace krv::test {

// Records everything the program tells the user and answers from a script (default: the
// default button). Whatever should tell it is handed it, as the program hands its sink: a
// session, document or dialog when it is made, a function as its argument.
class RecordingUi : public UserInterface {
public:
    struct Box {
        QString text;
        QString caption;
        BoxIcon icon;
        BoxButtons buttons;
    };
    BoxAnswer messageBox(const QString &text, const QString &caption, BoxIcon icon,
                         BoxButtons buttons) override;
    bool confirm(const SureRequest &request) override;
    void popup(const QString &text, int seconds) override;
    void setStatusText(const QString &text) override;
    void setStatusFlood(int percent) override { floods.append(percent); }
    void beep() override { ++beeps; }
    // Levels as the windowed program counts them: false takes one away, never below none.
    void setBusy(bool busy) override {
        busyLevels = std::max(0, busyLevels + (busy ? 1 : -1));
        busyNow = busyLevels > 0;
    }
    void processEvents() override { ++eventPasses; }
    void holdStatus(int milliseconds) override { holds.append(milliseconds); }
    // The files the program asks the desktop to open go to opener when one is set (nothing is
    // started); without one, the desktop opens them as in the program.
    bool openFile(const QString &path, QString *reason) override {
        return opener ? opener(path) : UserInterface::openFile(path, reason);
    }

    QList<Box> boxes;
    QList<SureRequest> confirms;
    QStringList popups;
    QStringList statuses;
    QList<int> floods;
    QList<int> holds; // status-line pauses, in milliseconds (not waited)
    int beeps = 0;
    int eventPasses = 0;
    int busyLevels = 0;
    bool busyNow = false;
    std::deque<BoxAnswer> answers; // for Yes/No boxes, taken in order
    // Where the status texts also go (a window's status line), as the program wires them.
    std::function<void(const QString &)> statusShown;
    std::function<bool(const QString &path)> opener;
};

// A program site in a temporary folder: bin/ (the program folder), DAT/, LOG/, Report/ and
// a settings folder of its own. The log files are unset; the program number is KRV0402.
class TempSite {
public:
    TempSite();
    ~TempSite();
    QString root() const { return m_dir.path(); }
    QString bin() const { return m_dir.path() + QStringLiteral("/bin"); }
    QString dat() const { return m_dir.path() + QStringLiteral("/DAT"); }
    QString log() const { return m_dir.path() + QStringLiteral("/LOG"); }
    QString report() const { return m_dir.path() + QStringLiteral("/Report"); }
    QString settings() const { return m_dir.path() + QStringLiteral("/settings"); }
    // Writes DAT/YGPARAM.INI in the legacy code page ("key=value" lines of section PARAM).
    void writeIni(const QStringList &paramLines) const;
    // Reads a legacy-code-page file of the site as text ("" when missing).
    QString readAnsi(const QString &path) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldSettingsDir;
};

// Makes a folder and its files read-only for as long as it lives, for root too: file modes
// for other users, a read-only bind mount for root. ok() is false (with the reason in why())
// when that cannot be done here; the test then skips.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(const QString &path);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;
    bool ok() const { return m_why.isEmpty(); }
    QString why() const { return m_why; }

private:
    QString m_path;
    QString m_why;
    bool m_mounted = false;
};

// Catches what the process itself writes on standard error (file descriptor 2, so also what
// C libraries print) from construction until text() is first asked for.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    QString text();

private:
    void restore();
    QTemporaryDir m_dir;
    int m_saved = -1;
    QString m_text;
};

// A folder where writing fails, for the tests of output that must not be lost. The folder is
// made at construction, with its files (put()); break() then brings the fault:
// - Missing: the folder goes away;
// - ReadOnly: nothing can be created, changed or removed in it;
// - Full: a small file system with no room left (existing files stay readable).
// Full, and ReadOnly for the superuser (whom permissions do not bind), need a small tmpfs mounted
// for the test; without the right to mount, usable() is false and skipReason() says why.
class FaultyFolder {
public:
    enum class Fault { Missing, ReadOnly, Full };
    FaultyFolder(const QString &path, Fault fault);
    ~FaultyFolder();
    FaultyFolder(const FaultyFolder &) = delete;
    FaultyFolder &operator=(const FaultyFolder &) = delete;

    bool usable() const { return m_skipReason.isEmpty(); }
    QString skipReason() const { return m_skipReason; }
    QString path() const { return m_path; }
    QString file(const QString &name) const { return m_path + QLatin1Char('/') + name; }
    // A file there before the fault.
    void put(const QString &name, const QByteArray &bytes) const;
    bool breakIt();
    // Every file of the folder with a hash of its content ("" when the folder is missing).
    QString contents() const;

    static Fault faultNamed(const QString &name);

private:
    QString m_path;
    Fault m_fault;
    bool m_mounted = false;
    QString m_skipReason;
};

// A folder on a small file system without hard links and without nameless files, as vfat and
// some network shares are: an exFAT image mounted through FUSE (exfat-fuse) on a loop device.
// It needs the superuser, a free loop device and /dev/fuse; otherwise usable() is false and
// skipReason() says why.
class LinklessFolder {
public:
    explicit LinklessFolder(const QString &path);
    ~LinklessFolder();
    LinklessFolder(const LinklessFolder &) = delete;
    LinklessFolder &operator=(const LinklessFolder &) = delete;
    bool usable() const { return m_skipReason.isEmpty(); }
    QString skipReason() const { return m_skipReason; }
    QString path() const { return m_path; }
    QString file(const QString &name) const { return m_path + QLatin1Char('/') + name; }

private:
    QString m_path;
    QString m_image;
    QString m_loop;
    bool m_mounted = false;
    QString m_skipReason;
};

// A database for one test on one backend: a SQLite file, or a fresh PostgreSQL database
// reached through QPSQL or through ODBC. Dropped when it goes.
class TestDatabase {
public:
    TestDatabase(const QString &backend, const QString &folder);
    ~TestDatabase();
    // The ADO-style connection string the program would be handed for this database.
    QString connectionString() const { return m_connectionString; }
    QString backend() const { return m_backend; }
    bool isPostgres() const { return m_backend != QLatin1String("sqlite"); }
    // Runs statements one by one; fails the test (with the database's message) on an error.
    void exec(const QStringList &statements) const;
    void exec(const QString &statement) const { exec(QStringList{statement}); }
    // Creates the tables of the head office / store / main-menu database.
    void createHeadOffice() const;
    void createStore() const;
    void createMenu() const;

private:
    QString m_backend;
    QString m_connectionString;
    QString m_pgName;
};

// The backends configured for this run: "sqlite" always; "qpsql" and "odbc-pg" when a
// PostgreSQL test server is given (KRV_TEST_PG_HOST/PORT/USER, started by scripts/test).
QStringList configuredBackends();
bool postgresConfigured();

// Opens the session's main connection on the database, as start-up does; a failure fails the
// test with the database's message.
void openMainConnection(Session &session, const QString &connectionString);

// A head office database with the given rows on one backend, in a site of its own, and a fresh
// session whose main connection is open on it and whose messages to the user are recorded. The
// session (and its connection) goes first.
struct HeadOfficeSite {
    HeadOfficeSite(const QString &backend, const QStringList &rows);
    ~HeadOfficeSite();
    HeadOfficeSite(const HeadOfficeSite &) = delete;
    HeadOfficeSite &operator=(const HeadOfficeSite &) = delete;
    TempSite site;
    RecordingUi recorder;
    TestDatabase db;
    Session session{recorder};
};

// Writes a SQLite message catalogue with the given (id, text) pairs.
void writeCatalogue(const QString &path, const QList<QPair<QString, QString>> &messages);

// What the suite's main menu hands over before it starts the program: the application id
// "KRV" with its connection string and database password (as stored), ...
void handOverConnection(const QString &connectionString, const QString &storedPassword = {});
// ... and the signed-in user with the main-menu database.
void handOverUser(const TestDatabase &menu, const QString &user = QStringLiteral("U01"),
                  const QString &group = QStringLiteral("G1"));

// A program run to its end in a site, as an operator or a scheduler starts it: the program
// folder and settings store of the site (or those given), drawing offscreen.
struct ProgramRun {
    int status = -1; // -1 when it crashed or did not end
    QString out;
    QString err;
};
struct ProgramPlace {
    QString programDir;  // default: the site's bin/
    QString settingsDir; // default: the site's settings folder
    // Under AddressSanitizer, leave the leak check to the in-process tests: this compiler's
    // LeakSanitizer crashes at exit ("Tracer caught signal 11") reading the dynamic TLS of the
    // image-format plugins that a report's logo loads.
    bool withoutLeakCheck = false;
};
std::unique_ptr<QProcess> startProgram(const TempSite &site, const QString &program,
                                       const QStringList &arguments,
                                       const ProgramPlace &place = {});
ProgramRun runProgram(const TempSite &site, const QString &program, const QStringList &arguments,
                      const ProgramPlace &place = {});

// What a tool writes on standard output (a note in angle brackets when it does not end in time).
QString toolOutput(const QString &program, const QStringList &arguments);
// The text of a PDF's pages first..last (all when 0) as pdftotext lays it out.
QString pdfText(const QString &file, int first = 0, int last = 0);
// The number of pages pdfinfo counts (-1 when it cannot read the file).
int pdfPageCount(const QString &file);
// A PDF's text without its print times, which are the clock's.
QString withoutPrintTimes(QString text);

// Every text of up to `longest` characters drawn from the alphabet, the empty one first: for
// checking a hand-written scanner against the pattern it stands for.
QStringList everyText(const QString &alphabet, int longest);

} // namespace krv::test

// QFETCH-friendly helper: one data row per configured backend.
#define KRV_ADD_BACKEND_ROWS()                                                                     \
    do {                                                                                           \
        QTest::addColumn<QString>("backend");                                                      \
        for (const QString &b : krv::test::configuredBackends())                                   \
            QTest::newRow(qPrintable(b)) << b;                                                     \
    } while (false)
