#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QHBoxLayout;
class QPushButton;
class QTabWidget;

namespace krv::platform {
class GridView;
}

namespace krv {

class PickerList;

// The frame both picker windows share: a tab panel whose first page holds the list, and a
// bar along the bottom with "確定" and "&X取消". The list fills its page as the window grows.
// A click on the list goes to the list. From the keyboard, Tab reaches the list, the arrows
// move in it, Space marks or unmarks the current row (a group row: all of its rows), Right and
// Left open and close a group row, Enter confirms and Esc cancels. OK confirms the marks as
// they stand, whichever row is current; Cancel, Esc and the close box count as Cancel.
class PickerWindow : public QDialog {
    Q_OBJECT
public:
    // Sizes in twips.
    struct Sizes {
        int formWidth;
        int tabHeight;
        int listWidth;
        int listHeight;
        int barHeight;
    };

    platform::GridView *fgList() const { return m_fgList; }
    QPushButton *cmdOK() const { return m_cmdOK; }
    QPushButton *cmdCancel() const { return m_cmdCancel; }
    // Whether the last opening ended by Cancel.
    bool cancelled() const { return m_cancelled; }

    // Esc and the close box: the same as Cancel.
    void reject() override;

protected:
    // name: what screen readers call the window; listName: what they call its list.
    PickerWindow(const Sizes &sizes, const QString &name, const QString &listName, QWidget *parent);
    bool eventFilter(QObject *watched, QEvent *event) override;

    virtual PickerList &pickerList() = 0;
    // After a click or a key has changed the list's marks.
    virtual void marksChanged() {}

    QFrame *elaSBar() const { return m_elaSBar; }
    // Puts a control of the window's own on the bar, left of the buttons, in the Tab order
    // between the list and "確定".
    void addToBar(QWidget *widget, int widthTwips, int heightTwips);
    int tw(double twips) const;
    // Shows the window modally until OK or Cancel hides it; true when it closed by OK (the
    // marks of the list are then the user's choice). The list is filled by the caller first.
    bool showModal();

private:
    void fgList_Click();
    bool fgList_KeyPress(int key);
    void cmdOK_Click();
    void cmdCancel_Click();

    QTabWidget *m_tabPage = nullptr;
    platform::GridView *m_fgList = nullptr;
    QFrame *m_elaSBar = nullptr;
    QHBoxLayout *m_barLayout = nullptr;
    QWidget *m_lastBarControl = nullptr;
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    bool m_cancelled = false;
};

} // namespace krv
