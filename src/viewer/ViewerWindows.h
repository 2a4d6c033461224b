#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

namespace viewer {

class CatalogueWindow;
class LendingWindow;

// How the viewer's windows find each other. The program fills it; a window that is made on
// first use (the lending window) is made by the factory the program sets.
class ViewerWindows {
public:
    void setCatalogue(CatalogueWindow* window) { m_catalogue = window; }
    CatalogueWindow* catalogue() const { return m_catalogue; }

    void setLendingFactory(std::function<LendingWindow*()> factory) { m_lendingFactory = std::move(factory); }
    // Makes (and so loads, hidden) the lending window on the first ask; null when none can be made.
    LendingWindow* lending();
    // The lending window when it is loaded, without loading it.
    LendingWindow* loadedLending() const;

private:
    CatalogueWindow* m_catalogue = nullptr;
    LendingWindow* m_lending = nullptr;
    QPointer<QWidget> m_lendingWidget; // a closed and deleted lending window is made anew
    std::function<LendingWindow*()> m_lendingFactory;
};

} // namespace viewer
