/*
 * Shows the windowed program's messages with QMessageBox, or hands confirmations, popups and
 * status updates to the callbacks that windows set in the public function members. An unset status
 * callback drops the update; an unset dialog callback falls back to a plain message box. setBusy
 * counts the wait cursors it has pushed, so a release never pops a cursor it did not push.
 */
#include "platform/WidgetUserInterface.h"

#include <QApplication>
#include <QMessageBox>

namespace krv::platform {

BoxAnswer WidgetUserInterface::messageBox(const QString &text, const QString &caption, BoxIcon icon,
                                          BoxButtons buttons) {
    QMessageBox box;
    box.setWindowTitle(caption.isEmpty() ? kAppTitle : caption);
    box.setText(text);
    switch (icon) {
    case BoxIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case BoxIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case BoxIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case BoxIcon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    }
    if (buttons == BoxButtons::YesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
    } else {
        box.setStandardButtons(QMessageBox::Ok);
    }
    // A box must be readable even while a report shows the hourglass.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    if (buttons == BoxButtons::YesNo)
        return answer == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
    return BoxAnswer::Ok;
}

bool WidgetUserInterface::confirm(const SureRequest &request) {
    if (sureDialog)
        return sureDialog(request);
    QMessageBox box(QMessageBox::NoIcon, request.pvTitle, request.pvMsg);
    box.addButton(request.pvButtonOKTitle, QMessageBox::AcceptRole);
    // The default "N", in any case, gives a single OK button; any other value adds Cancel.
    if (request.pvReturn.toUpper() != u"N")
        box.addButton(request.pvButtonCancelTitle, QMessageBox::RejectRole);
    return box.exec() == 0;
}

void WidgetUserInterface::popup(const QString &text, int seconds) {
    if (popupDialog) {
        popupDialog(text, seconds);
        return;
    }
    // The seconds are not used here: the box stays until the user closes it.
    QMessageBox::information(nullptr, kAppTitle, text);
}

void WidgetUserInterface::setStatusText(const QString &text) {
    if (statusText)
        statusText(text);
}

void WidgetUserInterface::setStatusFlood(int percent) {
    if (statusFlood)
        statusFlood(percent);
}

void WidgetUserInterface::beep() {
    QApplication::beep();
}

void WidgetUserInterface::setBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_busyDepth;
        return;
    }
    // One level back: a piece of work ending inside another leaves the outer one's hourglass.
    if (m_busyDepth > 0) {
        QApplication::restoreOverrideCursor();
        --m_busyDepth;
    }
}

void WidgetUserInterface::processEvents() {
    QApplication::processEvents();
}

} // namespace krv::platform
