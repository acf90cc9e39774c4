#include "fmKRV0402/MainWindow.h"

#include "basBase/Globals.h"
#include "platform/Twips.h"
#include "platform/UserInterface.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace krv {

MainWindow::MainWindow(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("fmKRV0402"));
    setWindowTitle(QStringLiteral("fmKRV0402"));
    resize(platform::twipsToPixels(12210), platform::twipsToPixels(8160));
    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    auto *bar = new QHBoxLayout;
    m_elaMsg = new QLabel(this);
    m_elaMsg->setObjectName(QStringLiteral("elaMsg"));
    m_cmdExit = new QPushButton(QStringLiteral("&Z結束"), this);
    m_cmdExit->setObjectName(QStringLiteral("cmdExit"));
    bar->addWidget(m_elaMsg, 1);
    bar->addWidget(m_cmdExit);
    layout->addLayout(bar);
    connect(m_cmdExit, &QPushButton::clicked, this, &MainWindow::cmdExit_Click);
}

void MainWindow::setStatusText(const QString &text) {
    m_elaMsg->setText(text);
}

QString MainWindow::statusText() const {
    return m_elaMsg->text();
}

void MainWindow::clearStatus() {
    m_elaMsg->clear();
}

void MainWindow::cmdExit_Click() {
    clearStatus();
    if (ui().messageBox(QStringLiteral("確定要離開嗎?"), kAppTitle, BoxIcon::Information,
                        BoxButtons::YesNo) == BoxAnswer::Yes)
        QCoreApplication::exit(0);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    clearStatus();
    if (!m_cmdExit->isEnabled()) {
        event->accept();
        return;
    }
    cmdExit_Click();
    event->ignore();
}

} // namespace krv
