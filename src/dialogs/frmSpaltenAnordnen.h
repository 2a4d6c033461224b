#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace viewer {
struct ViewerState;
}

namespace dialogs {

class ColumnLists;
class SortedList;

// The column layout of the catalogue grid: which columns it shows, in which order, and whether
// the main window arranges them at all. OK stores the layout keys and TableNotSort; the main
// window applies them after the dialog has closed.
class frmSpaltenAnordnen : public QDialog {
    Q_OBJECT
public:
    explicit frmSpaltenAnordnen(viewer::ViewerState& state, QWidget* parent = nullptr);

    void RegistryLesen();

    QStringList shownColumns() const;
    QStringList hiddenColumns() const;

    QLabel* lblLogo = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* lblBez[2] = {nullptr, nullptr};
    SortedList* lstSpalten = nullptr;
    QListWidget* lstTabelle = nullptr;
    QPushButton* cmdEinfuegen = nullptr;
    QPushButton* cmdEntfernen = nullptr;
    QPushButton* cmdHochTief[2] = {nullptr, nullptr};
    QCheckBox* chkNotSort = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdDefault = nullptr;
    QPushButton* cmdStandard = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdHilfe = nullptr;

    void cmdEinfuegen_Click();
    void cmdEntfernen_Click();
    void cmdHochTief_Click(int index);
    void cmdStandard_Click();
    void cmdDefault_Click();
    void cmdOK_Click();

private:
    void load();

    viewer::ViewerState& m_state;
    ColumnLists* m_lists = nullptr;
};

} // namespace dialogs
