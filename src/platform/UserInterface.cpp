/*
 * Supplies the default holdStatus and openFile of UserInterface, and the console answerer, which
 * turns each message into one UTF-8 line on standard error that starts with the program number. A
 * process-wide slot holds the action that erases an unfinished progress line; report empties the
 * slot and runs that action before writing, so a message never lands in the middle of a progress
 * line.
 */
#include "platform/UserInterface.h"

#include "platform/DesktopOpen.h"
#include "platform/ProgramInfo.h"
#include "platform/SystemInfo.h"

#include <cstdio>
#include <utility>

namespace krv {
namespace {
std::function<void()> &openLine() {
    // A function-local static, made on first use and shared by every console answerer.
    static std::function<void()> close;
    return close;
}
} // namespace

void UserInterface::holdStatus(int milliseconds) {
    platform::sleepMilliseconds(milliseconds);
}

bool UserInterface::openFile(const QString &path, QString *reason) {
    const platform::DesktopOpenResult opened = platform::openWithDesktop(path);
    if (reason)
        *reason = opened.reason;
    return opened.opened;
}

QString ConsoleUserInterface::oneLine(const QString &text) {
    QString line = text;
    // "\r\n" is replaced first, so that it becomes one " / " rather than two.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
    line.replace(QLatin1Char('\r'), QStringLiteral(" / "));
    line.replace(QLatin1Char('\n'), QStringLiteral(" / "));
    return line;
}

void ConsoleUserInterface::setOpenLine(std::function<void()> closeLine) {
    openLine() = std::move(closeLine);
}

void ConsoleUserInterface::closeOpenLine() {
    // The slot is emptied before the call, so a close action that itself reports finds no open
    // line and does not run twice.
    if (const std::function<void()> close = std::exchange(openLine(), {}))
        close();
}

void ConsoleUserInterface::report(const QString &text) {
    closeOpenLine();
    const QByteArray line =
        (platform::programNumber() + QStringLiteral(": ") + oneLine(text) + QLatin1Char('\n'))
            .toUtf8();
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

BoxAnswer ConsoleUserInterface::messageBox(const QString &text, const QString &, BoxIcon,
                                           BoxButtons buttons) {
    report(text);
    // The default button: Yes for a Yes/No question, Ok otherwise.
    return buttons == BoxButtons::YesNo ? BoxAnswer::Yes : BoxAnswer::Ok;
}

bool ConsoleUserInterface::confirm(const SureRequest &request) {
    report(request.pvMsg);
    // Every confirmation counts as OK.
    return true;
}

void ConsoleUserInterface::popup(const QString &text, int) {
    report(text);
}

void ConsoleUserInterface::setStatusText(const QString &text) {
    // A blank or whitespace-only status, such as one that clears the line, writes nothing.
    if (!text.trimmed().isEmpty())
        report(text);
}

} // namespace krv
