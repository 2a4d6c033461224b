#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace kit {

enum class Position { Center, Right, Left, Below, Above };

// "right", "left", "below", "above" in any case; every other word centres.
Position positionFromText(const QString& word);

// Moves window beside or centred over reference, inside the work area of the reference's screen.
// The size, the stacking order and the visibility stay; the window is not activated.
void FormPlatzieren(QWidget* window, QWidget* reference, Position pos, int gapPixels);
void FormPlatzieren(QWidget* window, QWidget* reference, const QString& position, int gapPixels);

// Places a top-level window by a stored place: place's top-left is where the frame's top-left goes,
// its size the inner size. The whole frame is kept on a visible screen, and checked once more when
// the window first shows with its real frame.
void placeWindow(QWidget* window, const QRect& place);

// True while window stands where placeWindow(window, place) leaves it, on screen as it is now: the
// user has neither moved nor resized it, so the values place came from may be written back as read.
bool isAtPlace(const QWidget* window, const QRect& place);

// The work area (the screen without its panels) of the screen showing most of rect, else the
// primary screen's.
QRect workAreaFor(const QRect& rect);

// rect moved, and cut down where it is larger, so that it lies wholly inside area.
QRect keptInside(QRect rect, const QRect& area);

// The arithmetic of FormPlatzieren: where a window of size lands next to ref within workArea.
QPoint placePoint(const QRect& ref, const QSize& size, Position pos, int gapPixels, const QRect& workArea);

} // namespace kit
