#pragma once

#include <QObject>

namespace catalogue {

class Buchbox;
struct MainLayout;

// Puts the controls where the arrangement with or without the mini-cover strip wants them,
// and fits the grid, panes and lists to the window on every resize.
class WindowArrangement : public QObject {
    Q_OBJECT
public:
    explicit WindowArrangement(Buchbox& window);

    void ProgAnordnen();
    void resizeHandling();

private:
    // The command buttons' places and picture size, which follow the window's height in the column.
    void placeButtons(const MainLayout& l);
    int navigatorHeight() const; // twips

    Buchbox& m_window;
};

} // namespace catalogue
