#pragma once

#include <QString>

#include <functional>

namespace krv {

// Caption of every message box that names none.
inline const QString kAppTitle = QStringLiteral("銷售統計表");

enum class BoxIcon { None, Information, Warning, Critical };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

// The arguments of the confirmation dialog frmSure.SHOWMSG (no caller passes a recordset).
struct SureRequest {
    QString pvMsg;
    QString pvTitle;
    QString pvReturn = QStringLiteral("N");
    QString pvButtonOKTitle = QStringLiteral("確定");
    QString pvButtonCancelTitle = QStringLiteral("取消");
    bool pbShortSize = false;
};

// Everything the program tells the user or asks of the user passes through this interface:
// the windowed program shows boxes and dialogs, the command line writes "KRV0402: <text>"
// lines to standard error and takes default answers, and tests record and answer.
class UserInterface {
public:
    virtual ~UserInterface() = default;

    // A message box; an empty caption means the application title.
    virtual BoxAnswer messageBox(const QString &text, const QString &caption, BoxIcon icon,
                                 BoxButtons buttons) = 0;
    // frmSure: true for OK, false for Cancel.
    virtual bool confirm(const SureRequest &request) = 0;
    // frmMsg: the timed popup; returns when it has closed.
    virtual void popup(const QString &text, int seconds) = 0;
    // The main window's status line elaMsg: caption and flood bar (0 to 100).
    virtual void setStatusText(const QString &text) = 0;
    virtual void setStatusFlood(int percent) = 0;
    virtual void beep() = 0;
    // The hourglass pointer: true adds a level, false takes one away (none left: the normal
    // arrow). Callers keep them balanced around their work, best through BusyPointer.
    virtual void setBusy(bool busy) = 0;
    // Lets pending window events run once.
    virtual void processEvents() = 0;
    // Keeps the status line as it stands for a moment, the thread blocked (no window event
    // runs), so that the full bar can be seen.
    virtual void holdStatus(int milliseconds);
    // Asks the desktop to open the file with its application, as the shell's "Open" verb does;
    // false, with the reason when one is asked for, when nothing opened it. Tests record here
    // instead of starting an application.
    virtual bool openFile(const QString &path, QString *reason);
};

// The hourglass for as long as it lives: it belongs to a piece of work, not to a window that
// follows the work (a preview, a message box).
class BusyPointer {
public:
    explicit BusyPointer(UserInterface &ui) : m_ui(ui) { m_ui.setBusy(true); }
    ~BusyPointer() { m_ui.setBusy(false); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    UserInterface &m_ui;
};

// The command line's answerer: every text becomes one line "<program>: <text>" on standard
// error (line breaks inside become " / "), questions take their default button.
class ConsoleUserInterface : public UserInterface {
public:
    BoxAnswer messageBox(const QString &text, const QString &caption, BoxIcon icon,
                         BoxButtons buttons) override;
    bool confirm(const SureRequest &request) override;
    void popup(const QString &text, int seconds) override;
    void setStatusText(const QString &text) override;
    void setStatusFlood(int) override {}
    void beep() override {}
    void setBusy(bool) override {}
    void processEvents() override {}
    // Nobody watches a status bar here: no pause.
    void holdStatus(int) override {}

    static QString oneLine(const QString &text);
    // One line "<program>: <text>" on standard error, in UTF-8.
    static void report(const QString &text);
    // A line without its end stands on standard error (a progress line): closeLine takes it
    // away before the next message is written. Empty: none.
    static void setOpenLine(std::function<void()> closeLine);
    // Takes such a line away now (before other output), if there is one.
    static void closeOpenLine();
};

} // namespace krv
