#include "fmKRV0402/DateField.h"

#include "basADODB/Session.h"
#include "basBase/Errors.h"
#include "basBase/Log.h"
#include "fmKRV0402/DateRules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace krv {
namespace {
const char *const kCausesValidation = "causesValidation";

bool causesValidation(const QWidget *widget) {
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant flag = w->property(kCausesValidation);
        if (flag.isValid() && !flag.toBool())
            return false;
        if (w->isWindow())
            break;
    }
    return true;
}

// Focus leaving a date field for a control that causes validation runs the field's check
// first. Qt moves the focus on a mouse press before anyone sees the press, so a refusal puts
// the focus back and swallows that press: neither the focus change nor a click happens.
class ValidationGuard : public QObject {
public:
    ValidationGuard() {
        connect(qApp, &QApplication::focusChanged, this, &ValidationGuard::onFocusChanged);
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override {
        if (!m_swallowPress || (event->type() != QEvent::MouseButtonPress &&
                                event->type() != QEvent::MouseButtonDblClick))
            return false;
        m_swallowPress = false;
        return true;
    }

private:
    void onFocusChanged(QWidget *old, QWidget *now) {
        auto *field = qobject_cast<DateField *>(old);
        if (!field || !now || m_checking || now->window() != field->window() ||
            !causesValidation(now))
            return;
        m_checking = true;
        const bool accepted = field->validate();
        m_checking = false;
        if (accepted)
            return;
        field->setFocus();
        field->selectAll();
        m_swallowPress = true;
        QTimer::singleShot(0, this, [this] { m_swallowPress = false; });
    }

    bool m_swallowPress = false;
    bool m_checking = false;
};

// A small calendar leaf: a red band with two rings over a grid of days.
QIcon calendarIcon() {
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x40, 0x40, 0x40), 2));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(3, 5, 26, 24), 3, 3);
    painter.fillRect(QRectF(4, 6, 24, 7), QColor(0xC0, 0x20, 0x20));
    painter.drawLine(QPointF(10, 2), QPointF(10, 8));
    painter.drawLine(QPointF(22, 2), QPointF(22, 8));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x40, 0x40, 0x40));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            painter.drawRect(QRectF(7 + col * 5.5, 16 + row * 4.3, 3, 2.6));
    painter.end();
    return QIcon(picture);
}

// One guard per application object, found again by its name: it lives and goes with the
// application, whichever window made it.
void installGuard() {
    const QString name = QStringLiteral("krvDateValidationGuard");
    if (qApp->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *guard = new ValidationGuard;
    guard->setObjectName(name);
    guard->setParent(qApp);
}
} // namespace

DateField::DateField(const QString &name, Rule rule, const QString &validateTag,
                     const Session &session, QWidget *parent)
    : QLineEdit(parent), m_rule(rule), m_validateTag(validateTag), m_session(session) {
    setObjectName(name);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(QStringLiteral("89/12/12"));
    installGuard();

    m_calendarButton = new QToolButton(parent);
    m_calendarButton->setObjectName(QStringLiteral("cmdCal") + name.mid(3));
    m_calendarButton->setIcon(calendarIcon());
    m_calendarButton->setAccessibleName(QStringLiteral("開啟月曆"));
    m_calendarButton->setFocusPolicy(Qt::NoFocus);
    m_calendarButton->setAutoRaise(true);
    connect(m_calendarButton, &QToolButton::clicked, this, &DateField::calendarRequested);
    showCalendarKeys();
}

void DateField::setCalendarKey(bool on) {
    m_calendarKey = on;
    showCalendarKeys();
}

// What opens the calendar is said where the user looks: on the button and on the field.
void DateField::showCalendarKeys() {
    const QString keys = m_calendarKey ? QStringLiteral("F8 或 Alt+↓") : QStringLiteral("Alt+↓");
    m_calendarButton->setToolTip(QStringLiteral("開啟月曆（") + keys + QStringLiteral("）"));
    setToolTip(QStringLiteral("按兩下、") + keys + QStringLiteral(" 開啟月曆"));
}

void DateField::setCausesValidation(QWidget *widget, bool causes) {
    widget->setProperty(kCausesValidation, causes);
}

bool DateField::validate() {
    bool accepted = true;
    guarded(m_validateTag, ErrWriter::box(m_session.ui()), [&] {
        const DateCheck check = m_rule == Rule::Comparison ? comparisonDateCheck(text(), m_session)
                                                           : departmentDateCheck(text(), m_session);
        if (check.text != text())
            setText(check.text);
        if (check.accepted) {
            if (!m_message.isEmpty())
                Q_EMIT messageResolved(std::exchange(m_message, QString()));
            return;
        }
        m_message = check.message;
        DispElaMsg(m_session.ui(), check.message);
        selectAll();
        accepted = false;
    });
    return accepted;
}

void DateField::focusInEvent(QFocusEvent *event) {
    QLineEdit::focusInEvent(event);
    // After the mouse press that gave the focus has placed the cursor.
    QTimer::singleShot(0, this, [this] {
        if (hasFocus())
            selectAll();
    });
}

bool DateField::focusNextPrevChild(bool next) {
    // The focus-change guard checks the field as the focus leaves it.
    return QLineEdit::focusNextPrevChild(next);
}

void DateField::keyPressEvent(QKeyEvent *event) {
    switch (event->key()) {
    case Qt::Key_Down:
        if (event->modifiers() & Qt::AltModifier) {
            Q_EMIT calendarRequested();
            return;
        }
        focusNextPrevChild(true);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        focusNextPrevChild(true);
        return;
    case Qt::Key_Up:
        focusNextPrevChild(false);
        return;
    case Qt::Key_F8:
        if (m_calendarKey)
            Q_EMIT calendarRequested();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

void DateField::mouseDoubleClickEvent(QMouseEvent *event) {
    Q_UNUSED(event);
    Q_EMIT calendarRequested();
}

} // namespace krv
