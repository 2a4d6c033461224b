#pragma once

#include "viewer/BookSnapshot.h"

#include <QString>

class QWidget;

namespace viewer {

// What the dialogs and the lending window need of the catalogue's main window.
class CatalogueWindow {
public:
    virtual ~CatalogueWindow() = default;

    // The window itself, as owner and placement reference of dialogs.
    virtual QWidget* widget() = 0;

    // The current book, as the window shows it now.
    virtual BookSnapshot currentBook() const = 0;

    // Puts the term into the main search box and runs the full-text search, as a user would.
    virtual void suchenNach(const QString& term) = 0;

    // The grid's column arrangement and the content widths of its columns.
    virtual void TabelleAnordnen() = 0;
    virtual void mnuSpalteAutosize() = 0;

    // The tip of the day, shown modally over `owner` as the tips command does.
    virtual void showTips(QWidget* owner) = 0;
};

} // namespace viewer
