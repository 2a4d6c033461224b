/*
 * Makes the lending window on demand; its QPointer turns null when the widget is deleted, which
 * hides the stale raw pointer.
 */
#include "viewer/ViewerWindows.h"
#include "viewer/LendingWindow.h"

namespace viewer {

LendingWindow* ViewerWindows::lending() {
    if (!loadedLending() && m_lendingFactory) {
        m_lending = m_lendingFactory();
        m_lendingWidget = m_lending ? m_lending->widget() : nullptr;
    }
    return loadedLending();
}

LendingWindow* ViewerWindows::loadedLending() const {
    return m_lendingWidget ? m_lending : nullptr;
}

} // namespace viewer
