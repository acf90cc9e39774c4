/*
 * Helpers shared by the tests. RecordingUi records boxes, confirmations, popups and status texts
 * instead of showing them. TempSite builds a scratch folder tree and points the settings folder,
 * the program identity and the log files at it while it lives. The folder wrappers make a folder
 * read-only, full, missing or unable to hold hard links, mostly through mount tools that need the
 * superuser, and they keep a reason to skip when they cannot. TestDatabase makes one SQLite file
 * or PostgreSQL database per instance and runs set-up SQL over raw Qt connections. Free functions
 * write hand-off settings, start program processes and read PDFs with pdftotext and pdfinfo.
 */
#include "common/TestSupport.h"

#include "basADODB/Connection.h"
#include "basADODB/Dialect.h"
#include "basADODB/Schema.h"
#include "basBase/Log.h"
#include "platform/Codepage.h"
#include "platform/ProgramInfo.h"
#include "platform/SettingsStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace krv::test {

// Each box is recorded before it is answered. Ok-only boxes get Ok. Other boxes take the next
// queued answer, or Yes once the queue is empty. For example, with answers {No}, two Yes/No boxes
// get No and then Yes.
BoxAnswer RecordingUi::messageBox(const QString &text, const QString &caption, BoxIcon icon,
                                  BoxButtons buttons) {
    boxes.append({text, caption, icon, buttons});
    if (buttons == BoxButtons::Ok)
        return BoxAnswer::Ok;
    if (answers.empty())
        return BoxAnswer::Yes;
    const BoxAnswer answer = answers.front();
    answers.pop_front();
    return answer;
}

// Records the request and always agrees to it.
bool RecordingUi::confirm(const SureRequest &request) {
    confirms.append(request);
    return true;
}

// The int argument is ignored; only the text is kept.
void RecordingUi::popup(const QString &text, int) {
    popups.append(text);
}

// statusShown is optional; when it is set, it is called after the text is recorded.
void RecordingUi::setStatusText(const QString &text) {
    statuses.append(text);
    if (statusShown)
        statusShown(text);
}

// Creates bin, DAT, LOG, Report and settings under the temporary folder. It keeps the previous
// KRV_SETTINGS_DIR so the destructor can put it back, sets the program identity to bin with
// KRV0402, and sets the log files to a default value. The destructor resets these same three
// things.
TempSite::TempSite() {
    QDir root(m_dir.path());
    for (const char *sub : {"bin", "DAT", "LOG", "Report", "settings"})
        root.mkpath(QLatin1String(sub));
    m_oldSettingsDir = qgetenv("KRV_SETTINGS_DIR");
    qputenv("KRV_SETTINGS_DIR", settings().toUtf8());
    platform::setProgramIdentity(bin(), QStringLiteral("KRV0402"));
    setLogFiles({});
}

TempSite::~TempSite() {
    qputenv("KRV_SETTINGS_DIR", m_oldSettingsDir);
    platform::setProgramIdentity({}, {});
    setLogFiles({});
    // Moves the working directory out of the site's folder to the system temporary folder.
    QDir::setCurrent(QDir::tempPath());
}

// Writes DAT/YGPARAM.INI as a [PARAM] section with CRLF line ends, encoded with toAnsi. For
// example, {"A=1","B=2"} gives "[PARAM]\r\nA=1\r\nB=2\r\n".
void TempSite::writeIni(const QStringList &paramLines) const {
    QFile file(dat() + QStringLiteral("/YGPARAM.INI"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(platform::toAnsi(QStringLiteral("[PARAM]\r\n") +
                                paramLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
}

// Returns an empty string when the file is missing or cannot be opened.
QString TempSite::readAnsi(const QString &path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return platform::fromAnsi(file.readAll());
}

namespace {
// Waits up to 30 s with stdout and stderr merged, and stores the trimmed output when asked. It
// succeeds only when the process finished, exited normally and returned code 0, so a program that
// cannot start counts as a failure.
bool runTool(const QString &program, const QStringList &arguments, QString *output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(30000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Applies only to the plain files directly inside path and to the folder itself. The read set
// gives read and execute to everyone; writable adds write for the owner only.
void setModes(const QString &path, bool writable) {
    const QFileDevice::Permissions read = QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                          QFileDevice::ReadOther | QFileDevice::ExeOwner |
                                          QFileDevice::ExeGroup | QFileDevice::ExeOther;
    const QFileDevice::Permissions write = QFileDevice::WriteOwner;
    for (const QFileInfo &entry : QDir(path).entryInfoList(QDir::Files))
        QFile::setPermissions(entry.filePath(), writable ? (read | write) : read);
    QFile::setPermissions(path, writable ? (read | write) : read);
}
bool isSuperuser() {
#ifdef Q_OS_UNIX
    return geteuid() == 0;
#else
    return false;
#endif
}
} // namespace

// The superuser is not stopped by permission bits, so only a non-root run uses setModes. As root,
// the folder is bind-mounted over itself and then remounted read-only. m_mounted is set after the
// first mount, so the destructor unmounts even when the remount fails. m_why holds the reason for
// any failure.
ReadOnlyFolder::ReadOnlyFolder(const QString &path) : m_path(path) {
#ifdef Q_OS_UNIX
    if (::geteuid() != 0) {
        setModes(m_path, false);
        return;
    }
    QString output;
    if (!runTool(QStringLiteral("mount"), {QStringLiteral("--bind"), m_path, m_path}, &output)) {
        m_why = QStringLiteral("cannot bind-mount a folder read-only as root here: ") + output;
        return;
    }
    m_mounted = true;
    if (!runTool(QStringLiteral("mount"),
                 {QStringLiteral("-o"), QStringLiteral("remount,bind,ro"), m_path}, &output))
        m_why = QStringLiteral("cannot remount a folder read-only as root here: ") + output;
#else
    m_why = QStringLiteral("read-only folders are made on Unix only");
#endif
}

// Undoes whichever route the constructor took: it unmounts the bind mount, or gives the owner
// write permission back.
ReadOnlyFolder::~ReadOnlyFolder() {
#ifdef Q_OS_UNIX
    if (m_mounted)
        runTool(QStringLiteral("umount"), {m_path});
    else if (::geteuid() != 0)
        setModes(m_path, true);
#endif
}

// stderr is flushed first so text buffered earlier does not land in the file. fd 2 is saved with
// dup and then pointed at the capture file, and the extra descriptor is closed.
StderrCapture::StderrCapture() {
    std::fflush(stderr);
    const QByteArray file = QFile::encodeName(m_dir.filePath(QStringLiteral("stderr")));
    const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        qFatal("cannot catch standard error");
    m_saved = ::dup(2);
    ::dup2(fd, 2);
    ::close(fd);
}

StderrCapture::~StderrCapture() {
    restore();
}

// After the first call, m_saved is -1, so later calls return early. The stream is flushed before
// fd 2 is put back, and the whole file is read into m_text as UTF-8.
void StderrCapture::restore() {
    if (m_saved < 0)
        return;
    std::fflush(stderr);
    ::dup2(m_saved, 2);
    ::close(m_saved);
    m_saved = -1;
    QFile file(m_dir.filePath(QStringLiteral("stderr")));
    if (file.open(QIODevice::ReadOnly))
        m_text = QString::fromUtf8(file.readAll());
}

// The first call ends the capture; later calls return the same text.
QString StderrCapture::text() {
    restore();
    return m_text;
}

// Any name other than "missing" or "read-only" maps to Full, including an empty name.
FaultyFolder::Fault FaultyFolder::faultNamed(const QString &name) {
    if (name == u"missing")
        return Fault::Missing;
    if (name == u"read-only")
        return Fault::ReadOnly;
    return Fault::Full;
}

// Full always mounts a 256 KiB tmpfs. ReadOnly mounts one only as the superuser, whom permission
// bits do not stop. Missing only creates the folder. mode=0777 lets a non-owner write into the
// mount. When mounting fails, m_skipReason holds the reason.
FaultyFolder::FaultyFolder(const QString &path, Fault fault) : m_path(path), m_fault(fault) {
    QDir().mkpath(m_path);
    const bool needsMount = fault == Fault::Full || (fault == Fault::ReadOnly && isSuperuser());
    if (!needsMount)
        return;
    QString error;
    // Big enough for a few small files, small enough to fill at once.
    m_mounted = runTool(QStringLiteral("mount"),
                        {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                         QStringLiteral("size=256k,mode=0777"), QStringLiteral("tmpfs"), m_path},
                        &error);
    if (!m_mounted)
        m_skipReason = QStringLiteral("a small file system cannot be mounted here (it needs the "
                                      "superuser): ") +
                       error.trimmed();
}

// The -l option detaches the mount even while files in it are still open. An unmounted read-only
// folder gets owner read, write and execute back so it can be removed.
FaultyFolder::~FaultyFolder() {
    if (m_mounted)
        runTool(QStringLiteral("umount"), {QStringLiteral("-l"), m_path});
    else if (m_fault == Fault::ReadOnly)
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Fails the current test with Qt's error text if the file cannot be opened, or if fewer bytes are
// written than given.
void FaultyFolder::put(const QString &name, const QByteArray &bytes) const {
    QFile f(file(name));
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(f.errorString()));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Missing deletes the folder tree. ReadOnly remounts read-only or drops the write bits. Full
// writes 4096-byte chunks without buffering until a write falls short. On the 256 KiB tmpfs that
// takes at most 64 chunks (256 × 1024 / 4096), and fewer when files are already there.
bool FaultyFolder::breakIt() {
    switch (m_fault) {
    case Fault::Missing:
        return QDir(m_path).removeRecursively();
    case Fault::ReadOnly:
        if (m_mounted)
            return runTool(QStringLiteral("mount"),
                           {QStringLiteral("-o"), QStringLiteral("remount,ro"), m_path});
        return QFile::setPermissions(m_path, QFile::ReadOwner | QFile::ExeOwner);
    case Fault::Full: {
        QFile filler(file(QStringLiteral("filler")));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray chunk(4096, 'x');
        while (filler.write(chunk) == chunk.size()) {
        }
        return true;
    }
    }
    return false;
}

// Gives one "name sha1hex" line per file, hidden and system files included. A file that cannot be
// opened is hashed as the bytes "?".
QString FaultyFolder::contents() const {
    QStringList lines;
    const QDir dir(m_path);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        QFile f(dir.filePath(name));
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?");
        lines << name + QLatin1Char(' ') +
                     QString::fromLatin1(
                         QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
    }
    return lines.join(QLatin1Char('\n'));
}

// exFAT has no hard links. The steps are: make an 8 MiB image next to the folder, format it,
// attach it to the free loop device that losetup prints, and mount it through FUSE. The first
// failing step sets m_skipReason and stops, and the destructor undoes only the steps that were
// reached.
LinklessFolder::LinklessFolder(const QString &path) : m_path(path), m_image(path + ".img") {
    QDir().mkpath(m_path);
    if (!isSuperuser()) {
        m_skipReason =
            QStringLiteral("a file system without hard links is mounted by the superuser "
                           "only");
        return;
    }
    QString output;
    QFile image(m_image);
    if (!image.open(QIODevice::WriteOnly) || !image.resize(8 * 1024 * 1024)) {
        m_skipReason = QStringLiteral("cannot make the image ") + m_image;
        return;
    }
    image.close();
    if (!runTool(QStringLiteral("mkfs.exfat"), {m_image}, &output)) {
        m_skipReason = QStringLiteral("mkfs.exfat (exfatprogs) failed: ") + output;
        return;
    }
    if (!runTool(QStringLiteral("losetup"),
                 {QStringLiteral("-f"), QStringLiteral("--show"), m_image}, &output)) {
        m_skipReason = QStringLiteral("no loop device here: ") + output;
        return;
    }
    m_loop = output.trimmed();
    if (!runTool(QStringLiteral("mount.exfat-fuse"), {m_loop, m_path}, &output)) {
        m_skipReason =
            QStringLiteral("cannot mount exFAT through FUSE (exfat-fuse) here: ") + output;
        return;
    }
    m_mounted = true;
}

// Unmounts only if the mount succeeded and detaches only if a loop device was attached; the image
// file is always removed.
LinklessFolder::~LinklessFolder() {
    if (m_mounted)
        runTool(QStringLiteral("umount"), {m_path});
    if (!m_loop.isEmpty())
        runTool(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loop});
    QFile::remove(m_image);
}

// The PostgreSQL backends are on only when KRV_TEST_PG_HOST is set and not empty.
bool postgresConfigured() {
    return !qEnvironmentVariableIsEmpty("KRV_TEST_PG_HOST");
}

// sqlite is always listed; qpsql and odbc-pg are added together.
QStringList configuredBackends() {
    QStringList backends{QStringLiteral("sqlite")};
    if (postgresConfigured())
        backends << QStringLiteral("qpsql") << QStringLiteral("odbc-pg");
    return backends;
}

namespace {
QString pgHost() {
    return qEnvironmentVariable("KRV_TEST_PG_HOST");
}
QString pgPort() {
    return qEnvironmentVariable("KRV_TEST_PG_PORT", QStringLiteral("5432"));
}
QString pgUser() {
    return qEnvironmentVariable("KRV_TEST_PG_USER", QStringLiteral("postgres"));
}

// Runs statements on a raw Qt connection (set-up only; the program's own class is under test).
bool runRaw(const QString &driver, const QString &database, const QStringList &statements,
            QString *error) {
    // Each call uses a fresh UUID-based connection name, so it never clashes with a connection
    // already registered with Qt. The QSqlDatabase handle lives in the inner scope so that it is
    // gone before removeDatabase. Execution stops at the first failing statement, and error then
    // holds that statement and the driver message. error must not be null.
    const QString name =
        QStringLiteral("krv-test-setup-") + QUuid::createUuid().toString(QUuid::Id128);
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        if (driver == u"QPSQL") {
            db.setHostName(pgHost());
            db.setPort(pgPort().toInt());
            db.setUserName(pgUser());
        }
        db.setDatabaseName(database);
        if (!db.open()) {
            *error = db.lastError().text();
            ok = false;
        } else {
            QSqlQuery q(db);
            for (const QString &statement : statements) {
                if (!q.exec(statement)) {
                    *error = statement + QStringLiteral("\n  -> ") + q.lastError().text();
                    ok = false;
                    break;
                }
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}
} // namespace

// For sqlite, the file is db-<8 hex chars>.sqlite in folder, and setting user_version makes the
// file exist. Every other backend name creates a PostgreSQL database named krv_t_ plus 12 hex
// chars. qpsql gets a Provider=PostgreSQL string; any other name gets the ODBC string. qFatal
// aborts the whole test run on failure.
TestDatabase::TestDatabase(const QString &backend, const QString &folder) : m_backend(backend) {
    if (backend == u"sqlite") {
        const QString file = folder + QStringLiteral("/db-") +
                             QUuid::createUuid().toString(QUuid::Id128).left(8) +
                             QStringLiteral(".sqlite");
        QString error;
        if (!runRaw(QStringLiteral("QSQLITE"), file, {QStringLiteral("PRAGMA user_version = 1")},
                    &error))
            qFatal("cannot create %s: %s", qPrintable(file), qPrintable(error));
        m_connectionString = QStringLiteral("Provider=SQLite;Data Source=") + file;
        return;
    }
    m_pgName = QStringLiteral("krv_t_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    QString error;
    if (!runRaw(QStringLiteral("QPSQL"), QStringLiteral("postgres"),
                {QStringLiteral("CREATE DATABASE ") + m_pgName}, &error))
        qFatal("cannot create database: %s", qPrintable(error));
    if (backend == u"qpsql") {
        m_connectionString =
            QStringLiteral("Provider=PostgreSQL;Host=%1;Port=%2;Database=%3;User ID=%4")
                .arg(pgHost(), pgPort(), m_pgName, pgUser());
    } else {
        m_connectionString =
            QStringLiteral("Provider=MSDASQL.1;Driver={PostgreSQL Unicode};Server=%1;Port=%2;"
                           "Database=%3;UID=%4")
                .arg(pgHost(), pgPort(), m_pgName, pgUser());
    }
}

// Only a PostgreSQL database is dropped, with FORCE, and errors are ignored; a SQLite file is left
// in its folder.
TestDatabase::~TestDatabase() {
    if (m_pgName.isEmpty())
        return;
    QString error;
    runRaw(
        QStringLiteral("QPSQL"), QStringLiteral("postgres"),
        {QStringLiteral("DROP DATABASE IF EXISTS ") + m_pgName + QStringLiteral(" WITH (FORCE)")},
        &error);
}

// SQLite statements run against the file named after "Data Source=", and PostgreSQL statements
// against m_pgName. On failure, QFAIL marks the test failed with the backend name and the error,
// then returns from this helper only.
void TestDatabase::exec(const QStringList &statements) const {
    QString error;
    const bool ok = m_pgName.isEmpty()
                        ? runRaw(QStringLiteral("QSQLITE"),
                                 m_connectionString.section(QStringLiteral("Data Source="), 1),
                                 statements, &error)
                        : runRaw(QStringLiteral("QPSQL"), m_pgName, statements, &error);
    if (!ok)
        QFAIL(qPrintable(QStringLiteral("[%1] %2").arg(m_backend, error)));
}

// Each create function runs its schema in the PostgreSQL or SQLite dialect, chosen by isPostgres.
void TestDatabase::createHeadOffice() const {
    exec(headOfficeSchema(isPostgres() ? SchemaDialect::PostgreSQL : SchemaDialect::SQLite));
}

void TestDatabase::createStore() const {
    exec(storeSchema(isPostgres() ? SchemaDialect::PostgreSQL : SchemaDialect::SQLite));
}

void TestDatabase::createMenu() const {
    exec(menuSchema(isPostgres() ? SchemaDialect::PostgreSQL : SchemaDialect::SQLite));
}

// Fails the test with the connection's last error when ConnectADO reports failure.
void openMainConnection(Session &session, const QString &connectionString) {
    QVERIFY2(ConnectADO(connectionString, session.connection),
             qPrintable(session.connection->lastError()));
}

// Builds the database in the site's root, creates the head-office schema, inserts the given rows
// and then opens the session's main connection to it.
HeadOfficeSite::HeadOfficeSite(const QString &backend, const QStringList &rows)
    : db(backend, site.root()) {
    db.createHeadOffice();
    db.exec(rows);
    openMainConnection(session, db.connectionString());
}

HeadOfficeSite::~HeadOfficeSite() = default;

// The file is removed first, so the catalogue is rebuilt from its schema every time. Single quotes
// in a text are doubled, so O'K is stored as 'O''K'; ids are inserted as given.
void writeCatalogue(const QString &path, const QList<QPair<QString, QString>> &messages) {
    QStringList statements = catalogueSchema();
    for (const auto &[id, text] : messages) {
        QString t = text;
        statements << QStringLiteral("INSERT INTO Msg VALUES ('%1', '%2')")
                          .arg(id, t.replace(QLatin1Char('\''), QStringLiteral("''")));
    }
    QFile::remove(path);
    QString error;
    if (!runRaw(QStringLiteral("QSQLITE"), path, statements, &error))
        qFatal("cannot write catalogue: %s", qPrintable(error));
}

// The APID setting KRV under SYS/YG names the key under which YG_KIT's ADOCntStr and DBPWD are
// stored.
void handOverConnection(const QString &connectionString, const QString &storedPassword) {
    platform::SaveSetting("SYS", "YG", "APID", "KRV");
    platform::SaveSetting("YG_KIT", "ADOCntStr", "KRV", connectionString);
    platform::SaveSetting("YG_KIT", "DBPWD", "KRV", storedPassword);
}

// Stores the menu connection string, the group and the user under SYS/YG.
void handOverUser(const TestDatabase &menu, const QString &user, const QString &group) {
    platform::SaveSetting("SYS", "YG", "YGMENUCNTSTR", menu.connectionString());
    platform::SaveSetting("SYS", "YG", "GrpID", group);
    platform::SaveSetting("SYS", "YG", "UserID", user);
}

// The program and settings folders default to the site's folders, and Qt uses the offscreen
// platform. detect_leaks=0 is appended only when ASAN_OPTIONS is already set. The process runs in
// the site's root, and the caller owns it.
std::unique_ptr<QProcess> startProgram(const TempSite &site, const QString &program,
                                       const QStringList &arguments, const ProgramPlace &place) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KRV_PROGRAM_DIR", place.programDir.isEmpty() ? site.bin() : place.programDir);
    env.insert("KRV_SETTINGS_DIR",
               place.settingsDir.isEmpty() ? site.settings() : place.settingsDir);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    if (place.withoutLeakCheck && env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(site.root());
    process->start(program, arguments);
    return process;
}

// Waits up to 120 s. A process that did not exit normally reports -1. stdout and stderr are
// returned separately as UTF-8.
ProgramRun runProgram(const TempSite &site, const QString &program, const QStringList &arguments,
                      const ProgramPlace &place) {
    const std::unique_ptr<QProcess> process = startProgram(site, program, arguments, place);
    process->waitForFinished(120000);
    return {process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
            QString::fromUtf8(process->readAllStandardOutput()),
            QString::fromUtf8(process->readAllStandardError())};
}

// Returns a marker text when the tool does not finish within 60 s; otherwise only stdout is
// returned.
QString toolOutput(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return QStringLiteral("<%1 did not finish>").arg(program);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// -f and -l are passed only for positive page numbers, so 0 means from the first page or to the
// last. "-" sends the text to stdout. The result is empty on timeout.
QString pdfText(const QString &file, int first, int last) {
    QStringList arguments{QStringLiteral("-layout")};
    if (first > 0)
        arguments << QStringLiteral("-f") << QString::number(first);
    if (last > 0)
        arguments << QStringLiteral("-l") << QString::number(last);
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), arguments << file << QStringLiteral("-"));
    if (!pdftotext.waitForFinished(60000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// Returns -1 when pdfinfo's output has no Pages line, for example when the tool fails or is
// missing.
int pdfPageCount(const QString &file) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(toolOutput(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Deletes each 列印時間: label together with the rest of its line; the newline itself stays.
QString withoutPrintTimes(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("列印時間: [^\\n]*")));
}

// Lists every string over alphabet, from the empty string up to longest characters, shorter ones
// first. For alphabet "ab" and longest 2 the result is "", a, b, aa, ab, ba, bb, which is 1+2+4 =
// 7 texts. Repeated letters give repeated texts, and longest 0 gives only the empty string.
QStringList everyText(const QString &alphabet, int longest) {
    QStringList texts{QString()};
    qsizetype shorter = 0; // where the texts one character shorter begin
    for (int length = 1; length <= longest; ++length) {
        const qsizetype end = texts.size();
        for (qsizetype i = shorter; i < end; ++i)
            for (const QChar ch : alphabet)
                texts << texts.at(i) + ch;
        shorter = end;
    }
    return texts;
}

} // namespace krv::test
