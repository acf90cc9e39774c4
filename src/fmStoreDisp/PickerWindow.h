#pragma once

#include <QDialog>
#include <QString>

class QFrame;
class QPushButton;
class QTabWidget;

namespace krv::platform {
class GridView;
}

namespace krv {

class PickerList;

// The frame both picker windows share: a tab panel whose first page holds the list, and a
// bar along the bottom with "確定" and "&X取消". A click on the list goes to the list; OK
// closes when the list says so; Cancel, Esc and the close box count as Cancel.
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
    PickerWindow(const Sizes &sizes, QWidget *parent);

    virtual PickerList &pickerList() = 0;
    // The select-all box, for the windows that have one.
    virtual bool selectAllTicked() const { return false; }
    // After a click has changed the list's marks.
    virtual void marksChanged() {}

    QFrame *elaSBar() const { return m_elaSBar; }
    int tw(double twips) const;
    // Shows the window modally until OK or Cancel hides it; true when it closed other than
    // by Cancel and the list's answer word is "Y". The list is filled by the caller first.
    bool showModal();

private:
    void fgList_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    QTabWidget *m_tabPage = nullptr;
    platform::GridView *m_fgList = nullptr;
    QFrame *m_elaSBar = nullptr;
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    bool m_cancelled = false;
};

} // namespace krv
