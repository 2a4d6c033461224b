/*
 * Lets a plain widget behave as a push button through an event filter: a press moves it by an
 * offset, the release moves it back and may emit clicked().
 */
#include "catalogue/ImageButton.h"

#include "platform/Twips.h"

#include <QMouseEvent>
#include <QWidget>

namespace catalogue {

ImageButton::ImageButton(QWidget* picture, int offsetTwips)
    : QObject(picture)
    , m_picture(picture)
    , m_offsetTwips(offsetTwips) {
    picture->installEventFilter(this);
    picture->setCursor(Qt::PointingHandCursor);
}

bool ImageButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_picture)
        return false;
    const QPoint shift(platform::twipsToPixelsX(m_offsetTwips), platform::twipsToPixelsY(m_offsetTwips));
    if (event->type() == QEvent::MouseButtonPress) {
        // A second button pressed while the first is held must not shift the picture again. The
        // first release of either lifts it and clears m_down, so the later one neither moves it
        // nor counts as a click.
        if (!m_down) {
            m_down = true;
            m_picture->move(m_picture->pos() + shift);
        }
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool wasDown = m_down;
        if (m_down) {
            m_down = false;
            m_picture->move(m_picture->pos() - shift);
        }
        // The position is relative to where the picture stood while pressed.
        if (wasDown && mouse->button() == Qt::LeftButton &&
            m_picture->rect().contains(mouse->position().toPoint()))
            emit clicked();
        return true;
    }
    return false;
}

} // namespace catalogue
