#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QLabel;

namespace viewer {
struct ViewerState;
}

namespace dialogs {

class SortedList;

// The stored SQL statements: the user picks or types one and hands it back in SqlAnweisung,
// with SqlAlsRecordSource telling whether the opener shows it (true) or executes it (false).
// The statements live in the storage folder under the name the setting SQLfilename gives.
class SQLform : public QDialog {
    Q_OBJECT
public:
    explicit SQLform(viewer::ViewerState& state, QWidget* parent = nullptr);

    void RegistryLesen();
    void HorizontalerScrollbalken();
    void Laden();
    bool Speichern();

    QString statementPath() const;

    QLineEdit* TextSQL = nullptr;
    SortedList* ListSQL = nullptr;
    QRadioButton* optSql[2] = {nullptr, nullptr};
    QPushButton* CommandOK = nullptr;
    QPushButton* CommandUebernehmen = nullptr;
    QPushButton* CommandLoeschen = nullptr;
    QPushButton* CommandExit = nullptr;
    QLabel* imgHilfe = nullptr;
    QStatusBar* staBar = nullptr;

    void CommandOK_Click();
    void CommandUebernehmen_Click();
    void CommandLoeschen_Click();
    void CommandExit_Click();
    void ListSQL_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void removeSelected();

    viewer::ViewerState& m_state;
    QString m_fileName;
    bool m_loadedWhole = true; // a file not wholly read is never written over
    bool m_leaving = false;
};

} // namespace dialogs
