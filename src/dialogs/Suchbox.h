#pragma once

#include <QDialog>
#include <QStringList>
#include <array>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace viewer {
struct ViewerState;
}

namespace dialogs {

// The column search: the user picks columns of table Buch and types one text; OK hands back in
// SuchSql a statement that finds the books in which any chosen column holds the text, sorted by
// the columns in the order they were ticked (by author and title when all are searched).
class Suchbox : public QDialog {
    Q_OBJECT
public:
    struct Spalte {
        const char* column;
        const char* caption;
    };
    static const std::array<Spalte, 25>& spalten();

    explicit Suchbox(viewer::ViewerState& state, QWidget* parent = nullptr);

    void RegistryLesen();

    // The ticked columns in the order the user ticked them.
    const QStringList& sortOrder() const { return m_order; }

    QLabel* imgLogo[2] = {nullptr, nullptr};
    QLabel* lblLogo = nullptr;
    QGroupBox* Frame1 = nullptr;
    QCheckBox* chkSpaltennameAlle = nullptr;
    std::array<QCheckBox*, 25> chkSpaltenname{};
    QLabel* Label1 = nullptr;
    QLineEdit* txtSuchen = nullptr;
    QCheckBox* chkErsetzen = nullptr;
    QLineEdit* txtErsetzen = nullptr;
    QPushButton* ButtonOk = nullptr;
    QPushButton* ButtonAbbrechen = nullptr;

    void ButtonOk_Click();
    void ButtonAbbrechen_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void chkSpaltennameAlle_Click();
    void chkSpaltenname_Click(int index);
    void chkErsetzen_Click();
    void lockReplacement(bool locked);

    viewer::ViewerState& m_state;
    QStringList m_order;
};

} // namespace dialogs
