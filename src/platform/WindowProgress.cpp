#include "platform/WindowProgress.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace krv::platform {
namespace {
int &delayMs() {
    static int delay = 500;
    return delay;
}

// The bar counts in int; long counts are scaled down to fit.
int scaled(long long value, long long total) {
    if (total <= std::numeric_limits<int>::max())
        return static_cast<int>(value);
    return static_cast<int>(value / (total / std::numeric_limits<int>::max() + 1));
}

// The progress window: closing it is cancelling.
class ProgressDialog : public QDialog {
public:
    explicit ProgressDialog(Feedback &feedback) : m_feedback(feedback) {}
    void reject() override { m_feedback.cancel(); }

private:
    Feedback &m_feedback;
};
} // namespace

int WindowProgress::showDelay() {
    return delayMs();
}

void WindowProgress::setShowDelay(int milliseconds) {
    delayMs() = milliseconds;
}

WindowProgress::WindowProgress(QWidget *over) : m_feedback({}, 50), m_over(over) {
    m_running.start();
    m_feedback.setListener([this](const Feedback::Progress &progress) { heard(progress); });
}

WindowProgress::~WindowProgress() {
    delete m_window;
}

void WindowProgress::heard(const Feedback::Progress &progress) {
    if (!m_window && m_running.elapsed() >= delayMs())
        build();
    if (m_window)
        show(progress);
    // Before the window is there, nothing the user does may start other work within this one;
    // afterwards the window is modal, and its Cancel is all that takes input.
    QApplication::processEvents(m_window ? QEventLoop::AllEvents
                                         : QEventLoop::ExcludeUserInputEvents);
}

void WindowProgress::build() {
    auto *dialog = new ProgressDialog(m_feedback);
    m_window = dialog;
    dialog->setObjectName(QStringLiteral("frmProgress"));
    dialog->setWindowTitle(QStringLiteral("處理中"));
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Modal over every window: the main window is disabled, a preview may be modal itself.
    dialog->setWindowModality(Qt::ApplicationModal);
    auto *column = new QVBoxLayout(dialog);
    m_step = new QLabel(dialog);
    m_step->setObjectName(QStringLiteral("lblStep"));
    m_step->setMinimumWidth(m_step->fontMetrics().averageCharWidth() * 48);
    m_bar = new QProgressBar(dialog);
    m_bar->setObjectName(QStringLiteral("barProgress"));
    m_bar->setTextVisible(false);
    m_bar->setAccessibleName(QStringLiteral("進度"));
    m_cancel = new QPushButton(QStringLiteral("取消"), dialog);
    m_cancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cancel->setAutoDefault(false);
    QObject::connect(m_cancel, &QPushButton::clicked, dialog, [this] {
        m_feedback.cancel();
        m_cancel->setEnabled(false);
        m_cancel->setText(QStringLiteral("取消中..."));
    });
    column->addWidget(m_step);
    column->addWidget(m_bar);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    column->addLayout(buttons);
    dialog->adjustSize();
    QWidget *over = m_over ? m_over->window() : QApplication::activeWindow();
    if (over)
        dialog->move(over->geometry().center() - dialog->rect().center());
    dialog->show();
}

void WindowProgress::show(const Feedback::Progress &progress) {
    m_step->setText(progress.text());
    if (progress.total > 0) {
        m_bar->setRange(0, scaled(progress.total, progress.total));
        m_bar->setValue(scaled(std::min(progress.done, progress.total), progress.total));
    } else {
        // A count without an end: the bar only says that work goes on.
        m_bar->setRange(0, 0);
    }
}

} // namespace krv::platform
