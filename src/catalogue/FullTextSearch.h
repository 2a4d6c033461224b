#pragma once

#include <QObject>
#include <QString>

class QColor;

namespace catalogue {

class Buchbox;

// The search box of the main window: from the row after the last hit, the next record whose
// panes or field boxes show the term; the box turns green on a hit and red on a miss, and so
// does the lending window's search box while that window is shown.
class FullTextSearch : public QObject {
    Q_OBJECT
public:
    explicit FullTextSearch(Buchbox& window);

    void Suchen();
    // The box's button, Enter or F3: the search, and the focus back in the box.
    void searchStart();

    QString SuchText;
    int SuchZeile = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setBoxColour(const QColor& colour);
    bool markHits(const QString& term);

    Buchbox& m_window;
};

} // namespace catalogue
