#pragma once

#include <QDialog>
#include <array>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace dialogs {

class SortedList;

// Default of the web address box: the catalogue program's product page, a setting.
QString produktSeite();

// The columns, row count, heading and web address of the catalogue's HTML table; everything
// lives in the settings and is written by OK only.
class frmWebTabelle : public QDialog {
    Q_OBJECT
public:
    explicit frmWebTabelle(QWidget* parent = nullptr);

    void RegistryLesen();

    void cmdEinfuegen_Click();
    void cmdEntfernen_Click();
    void cmdHochTief_Click(int index);
    void cmdOK_Click();
    void cmdExit_Click();
    void cmdHilfe_Click();

    SortedList* lstSpalten = nullptr;
    QListWidget* lstTabelle = nullptr;
    QPushButton* cmdEinfuegen = nullptr;
    QPushButton* cmdEntfernen = nullptr;
    std::array<QPushButton*, 2> cmdHochTief{};
    QLineEdit* txtTabellenzeilen = nullptr;
    QLineEdit* txtTabellenUeberschrift = nullptr;
    QLineEdit* txtURL = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdExit = nullptr;
    QPushButton* cmdHilfe = nullptr;

private:
    void selectIn(QListWidget* list, int row);
    void lstTabelle_Click();
    void lstSpalten_Click();
};

} // namespace dialogs
