#include "basBase/Log.h"

#include "basBase/Secrets.h"
#include "platform/Codepage.h"
#include "platform/SystemInfo.h"
#include "platform/UserInterface.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QRecursiveMutex>

#include <cmath>

namespace krv {
namespace {
const QString kCrLf = QStringLiteral("\r\n");

QMutex &logFilesMutex() {
    static QMutex mutex;
    return mutex;
}

LogFiles &currentLogFiles() {
    static LogFiles files;
    return files;
}

// Opens the file for appending raw bytes (created when missing) and writes them.
bool appendBytes(const QString &path, const QByteArray &bytes) {
    if (path.isEmpty())
        return false;
    // Store readers write from threads of their own: one record at a time.
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return false;
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    return written;
}

void writeRecord(const QString &tag, const ErrInfo &error) {
    appendBytes(logFiles().err,
                platform::toAnsi(errorRecord(tag, error, QDateTime::currentDateTime())));
}
} // namespace

void setLogFiles(const LogFiles &files) {
    const QMutexLocker lock(&logFilesMutex());
    currentLogFiles() = files;
}

LogFiles logFiles() {
    const QMutexLocker lock(&logFilesMutex());
    return currentLogFiles();
}

ErrInfo errorOf(const std::exception &e) {
    if (const auto *own = dynamic_cast<const KrvError *>(&e))
        return own->info();
    return ErrInfo{errnum::kGeneral, QString::fromLocal8Bit(e.what())};
}

QString errorReportText(const QString &tag, const ErrInfo &error) {
    const QString number =
        (error.number >= 0 ? QStringLiteral(" ") : QString()) + QString::number(error.number);
    return QStringLiteral("處理程序: (") + maskPasswords(tag) + QStringLiteral(")") + kCrLf +
           QStringLiteral("執行錯誤, 代碼: ") + number + kCrLf + QStringLiteral("訊息: ") + kCrLf +
           QStringLiteral("     ") + maskPasswords(error.description) + kCrLf + kCrLf;
}

QString errorRecord(const QString &tag, const ErrInfo &error, const QDateTime &when) {
    return QStringLiteral("**記錄時間 - ") + when.toString(QStringLiteral("yy/MM/dd, HH:mm:ss")) +
           QStringLiteral(" ") + kCrLf + errorReportText(tag, error);
}

void WriteLog(const QString &text, const QString &path) {
    const QString target = path.isEmpty() ? logFiles().log : path;
    const QString line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
        QStringLiteral(" => ") + maskPasswords(text) + kCrLf;
    if (!appendBytes(target, platform::toAnsi(line)))
        WriteErrLogSilent(
            QStringLiteral("WriteLog"),
            ErrInfo{errnum::kPathNotFound, QStringLiteral("Path not found: ") + target});
}

namespace {
void qtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    if (type == QtDebugMsg)
        return;
    // Qt's own form of the message: the category first when there is one ("qt.qpa.xcb: ...").
    const QString text = qFormatLogMessage(type, context, message);
    // Messages come from any thread, and writing the log must not feed the handler again.
    static QRecursiveMutex mutex;
    static bool inside = false;
    const QMutexLocker lock(&mutex);
    if (inside)
        return;
    inside = true;
    ConsoleUserInterface::report(text);
    WriteLog(text);
    inside = false;
}
} // namespace

void routeQtMessages() {
    qInstallMessageHandler(&qtMessage);
}

void WriteErrLog(UserInterface &ui, const QString &tag, const ErrInfo &error) {
    // Every step goes on whatever happened to the one before.
    ignoringErrors([&] { ui.beep(); });
    ignoringErrors([&] { writeRecord(tag, error); });
    // The box shows the normal arrow; the hourglass of the failed work ends with that work.
    ignoringErrors([&] {
        ui.messageBox(errorReportText(tag, error), kAppTitle, BoxIcon::Warning, BoxButtons::Ok);
    });
}

void WriteErrLogSilent(const QString &tag, const ErrInfo &error) {
    ignoringErrors([&] { writeRecord(tag, error); });
}

void DispElaMsg(UserInterface &ui, const QString &message, int beeps) {
    guarded(QStringLiteral("DispElaMsg"), ErrWriter::box(ui), [&] {
        ui.setStatusText(message);
        ui.setStatusFlood(100);
        ui.processEvents();
        for (int i = 0; i < beeps; ++i)
            ui.beep();
        ui.holdStatus(200);
        ui.setStatusFlood(0);
    });
}

void Wait(double seconds) {
    platform::sleepMilliseconds(static_cast<int>(std::trunc(seconds * 1000.0)));
}

} // namespace krv
