#pragma once

#include "platform/UserInterface.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QTableWidget;

namespace krv {

class Recordset;

// The confirmation dialog: a message, an optional list of records, an OK button and an
// optional Cancel button. One instance serves every call; it is hidden, never destroyed,
// between calls.
class frmSure : public QDialog {
    Q_OBJECT
public:
    // Its own failures told on the sink given.
    explicit frmSure(UserInterface &ui, QWidget *parent = nullptr);

    // Modal. True when OK was pressed; false for Cancel, for the close box and after a
    // failure. pvReturn "N" (any case) shows OK alone. pRST, when given, is read to its end
    // and listed field by field, one column per record.
    bool SHOWMSG(const QString &pvMsg, const QString &pvTitle = QString(),
                 const QString &pvReturn = QStringLiteral("N"), Recordset *pRST = nullptr,
                 const QString &pvButtonOKTitle = QStringLiteral("確定"),
                 const QString &pvButtonCancelTitle = QStringLiteral("取消"),
                 bool pbShortSize = false);
    bool SHOWMSG(const SureRequest &request);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    UserInterface &ui() const { return m_ui; }
    void Form_Load();
    void fillList(Recordset *pRST);
    bool listIsEmpty() const;
    void placeButtons(bool withCancel);
    void cmdOK_Click();
    void cmdCancel_Click();
    int tw(double twips) const;

    QFrame *m_elaSure = nullptr;
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QFrame *m_elaList = nullptr;
    QTableWidget *m_fgList = nullptr;
    QFrame *m_ela1 = nullptr;
    QLabel *m_elaMsg = nullptr;
    bool m_answer = false;
    UserInterface &m_ui;
};

} // namespace krv
