#pragma once

#include <QModelIndex>
#include <QObject>
#include <QString>
#include <array>

class QAction;
class QMenu;

namespace catalogue {

class Buchbox;

// The letter buttons A to Z with their column chooser, the reload, the header sort and the
// grid's own events (pop-up menu, tip of a cut cell, the current book of the current row).
class LetterFilter : public QObject {
    Q_OBJECT
public:
    explicit LetterFilter(Buchbox& window);

    // The column chooser of the letter buttons; entry 0 (Autor) ticked at start.
    QMenu* mnuSpaltenkopf = nullptr;
    std::array<QAction*, 25> mnuSpalte{};
    static const std::array<std::pair<const char*, const char*>, 25>& spalten(); // caption, column

    void ButtonAlpabeth_MouseUp(int index);
    void chkTabelle_Click();
    void MenuAktualisieren_Click();
    // A click on the header of display position k.
    void headerClicked(int k);
    // The current book variables from the grid's current row.
    void rowChange();

    bool sortDescendingNext() const { return m_sortAbsteigend; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString chosenColumn() const;
    // Grid row of the first record whose cell in column c begins with the letter, -1 for none.
    int firstRowStartingWith(QChar upper, int c);
    // Books before the first one that can begin with the letter, counted through the sort key
    // of column c; -1 when the grid is not in that key's order.
    int booksBeforeLetter(QChar upper, int c);
    void updateTip(const QPoint& pos);

    Buchbox& m_window;
    bool m_sortAbsteigend = false;
    QModelIndex m_tipCell;
};

} // namespace catalogue
