#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace krv {

// fmKRV0402: the program's main window.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);

    // The status line elaMsg.
    void setStatusText(const QString &text);
    QString statusText() const;
    void clearStatus();
    // The exit button's logic: ask, and on Yes end the program.
    void cmdExit_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *m_elaMsg = nullptr;
    QPushButton *m_cmdExit = nullptr;
};

} // namespace krv
