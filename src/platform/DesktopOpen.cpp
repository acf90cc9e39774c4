#include "platform/DesktopOpen.h"

#include <QFileInfo>

#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
#include <QDesktopServices>
#include <QUrl>
#else
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryFile>
#endif

namespace krv::platform {

#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)

DesktopOpenResult openWithDesktop(const QString &path) {
    if (QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return {true, {}};
    return {false, QStringLiteral("系統沒有開啟這種檔案的程式")};
}

#else

namespace {
// How long xdg-open has to refuse. A refusal comes at once; an application that opens the
// file may keep xdg-open waiting for as long as the file is shown.
constexpr int kRefusalMilliseconds = 2000;

QString lastLine(const QByteArray &output) {
    const QStringList lines =
        QString::fromLocal8Bit(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty())
            return line;
    }
    return {};
}
} // namespace

// The desktop's own opener, xdg-open, run so that its answer can be read: its exit status,
// and what it wrote to standard error (into a file, so that an application that outlives
// this program never writes into a closed pipe).
DesktopOpenResult openWithDesktop(const QString &path) {
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return {false, QStringLiteral("找不到 xdg-open (沒有桌面的開啟程式)")};
    QTemporaryFile errors;
    if (!errors.open())
        return {false, errors.errorString()};
    auto *process = new QProcess;
    process->setWorkingDirectory(QFileInfo(path).absolutePath());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(errors.fileName());
    process->start(opener, {path});
    if (!process->waitForStarted()) {
        const QString reason = process->errorString();
        delete process;
        return {false, reason};
    }
    if (!process->waitForFinished(kRefusalMilliseconds)) {
        // The application runs and shows the file. It is left running when this program
        // ends: the process object goes when the application does, never before.
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return {true, {}};
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    const int code = process->exitCode();
    delete process;
    if (opened)
        return {true, {}};
    QString reason = lastLine(errors.readAll());
    if (reason.isEmpty())
        reason = QStringLiteral("xdg-open 結束碼 %1").arg(code);
    return {false, reason};
}

#endif

} // namespace krv::platform
