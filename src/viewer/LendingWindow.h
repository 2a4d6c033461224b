#pragma once

#include <QColor>
#include <QString>

class QWidget;

namespace viewer {

// What the catalogue's main window needs of the lending window.
class LendingWindow {
public:
    virtual ~LendingWindow() = default;

    virtual QWidget* widget() = 0;

    // Loaded and visible: the only state the main window's search acts on.
    virtual bool isShownForSearch() const = 0;

    // The main window's search colours the lending search box; selectAll marks its whole text.
    virtual void setSearchColour(const QColor& colour, bool selectAll) = 0;

    // Empties the cover and shows the picture file in it; false when the file is no picture.
    virtual bool showCover(const QString& file) = 0;
};

} // namespace viewer
