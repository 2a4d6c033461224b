#pragma once

#include <QDialog>
#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace viewer {
struct ViewerState;
}

namespace dialogs {

// The multi-term search: one term per column of table Buch, or a whole statement; OK hands back
// in SuchSql a statement that finds the books in which every filled-in column holds its term,
// sorted by author, and keeps the terms for the next opening.
class SuchMultibox : public QDialog {
    Q_OBJECT
public:
    static const std::array<const char*, 33>& spalten();
    static constexpr int kAutorBox = 3;

    explicit SuchMultibox(viewer::ViewerState& state, QWidget* parent = nullptr);

    void RegistryLesen();
    void SQLcode();

    QLabel* imgLogo[2] = {nullptr, nullptr};
    QLabel* lblLogo = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QLineEdit*, 33> txtSuchen{};
    std::array<QLabel*, 33> lblBez{};
    QLabel* lblZusatz = nullptr;
    QPushButton* cmdSql = nullptr;
    QLineEdit* txtSql = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* cmdNeu = nullptr;
    QPushButton* ButtonAbbrechen = nullptr;

    void ButtonOk_Click();
    void cmdSql_Click();
    void ButtonAbbrechen_Click();
    void cmdNeu_Click();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString currentAuthor() const;

    viewer::ViewerState& m_state;
    bool m_showOnly = false;
    bool m_activated = false;
};

} // namespace dialogs
