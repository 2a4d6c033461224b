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
} // namespace dialogs

namespace lending {

// Which of the lending grid's columns are shown, in which order, and whether the lending window
// arranges them at all. Stores the layout keys and AusleihTableNotSort; the lending window
// arranges its grid after the dialog has closed.
class frmAusleihSpaltenAnordnen : public QDialog {
    Q_OBJECT
public:
    explicit frmAusleihSpaltenAnordnen(viewer::ViewerState& state, QWidget* parent = nullptr);

    void RegistryLesen();

    QStringList shownColumns() const;
    QStringList hiddenColumns() const;

    QLabel* lblLogo = nullptr;
    QLabel* imgLogo = nullptr;
    QLabel* lblBez[2] = {nullptr, nullptr};
    dialogs::SortedList* lstSpalten = nullptr;
    QListWidget* lstTabelle = nullptr;
    QPushButton* cmdEinfuegen = nullptr;
    QPushButton* cmdEntfernen = nullptr;
    QPushButton* cmdHochTief[2] = {nullptr, nullptr};
    QCheckBox* chkNotSort = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdStandard = nullptr;
    QPushButton* cmdAlle = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdHilfe = nullptr;

    void cmdAlle_Click();
    void cmdStandard_Click();
    void cmdOK_Click();

private:
    void preset(const QStringList& order, const QString& notice);

    viewer::ViewerState& m_state;
    dialogs::ColumnLists* m_lists = nullptr;
};

} // namespace lending
