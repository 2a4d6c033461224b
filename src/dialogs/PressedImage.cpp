/*
 * Moves a banner picture while it is pressed, opens a help topic when the release falls on it, and
 * builds the help picture itself. The filter keeps the pressed state in m_down, so that a release
 * is answered with a move only after a press.
 */
#include "dialogs/PressedImage.h"

#include "dialogs/DialogKit.h"
#include "kit/Helpers.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QStyle>

namespace dialogs {

PressedImage::PressedImage(QLabel* image, const QString& helpTopic)
    : QObject(image)
    , m_image(image)
    , m_topic(helpTopic) {
    image->installEventFilter(this);
}

bool PressedImage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_image)
        return false;
    const int shift = platform::twipsToPixelsX(20);
    if (event->type() == QEvent::MouseButtonPress) {
        // A second mouse button pressed while the first is held must not add another shift.
        if (!m_down)
            m_image->move(m_image->x() + shift, m_image->y());
        m_down = true;
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (m_down)
            m_image->move(m_image->x() - shift, m_image->y());
        // Read before m_down is cleared. A press dragged off the picture and released there moves
        // it back but opens no help.
        const bool inside =
            m_down && m_image->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
        m_down = false;
        if (inside && !m_topic.isEmpty())
            kit::HilfeAnzeigen(m_topic, m_image->window());
        return true;
    }
    return false;
}

QLabel* addHelpImage(QWidget* banner, int leftTwips, int topTwips) {
    auto* help = new QLabel(banner);
    help->setObjectName(QStringLiteral("imgLogo1"));
    const int side = platform::twipsToPixelsX(480);
    help->setPixmap(QApplication::style()->standardIcon(QStyle::SP_DialogHelpButton).pixmap(side, side));
    help->setToolTip(QStringLiteral("Hilfe"));
    placeTwips(help, leftTwips, topTwips, 480, 480);
    return help;
}

} // namespace dialogs
