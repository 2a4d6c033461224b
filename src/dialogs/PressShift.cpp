/*
 * Shifts a watched button by 20 twips on a press and puts it back on the release, with the shifted
 * position kept in the shared pair between the two events.
 */
#include "dialogs/PressShift.h"

#include "platform/Twips.h"

#include <QEvent>
#include <QWidget>

namespace dialogs {

PressShift::PressShift(QWidget* button, bool moveBackOnlyWhenStored)
    : QObject(button)
    , m_button(button)
    , m_onlyWhenStored(moveBackOnlyWhenStored) {
    button->installEventFilter(this);
}

bool PressShift::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_button)
        return false;
    const int shift = 20;
    if (event->type() == QEvent::MouseButtonPress) {
        const int left = platform::pixelsToTwipsX(m_button->x()) + shift;
        const int top = platform::pixelsToTwipsY(m_button->y()) + shift;
        m_button->move(platform::twipsToPixelsX(left), platform::twipsToPixelsY(top));
        ButtonPosLinks = left;
        ButtonPosOben = top;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // The pair holds the shifted place: left 300 is stored as 320, and 320 - 20 gives 300
        // again.
        if (!m_onlyWhenStored || ButtonPosLinks != 0)
            m_button->move(platform::twipsToPixelsX(ButtonPosLinks - shift),
                           platform::twipsToPixelsY(ButtonPosOben - shift));
    }
    // The event goes on to the button, which still emits its click.
    return false;
}

} // namespace dialogs
