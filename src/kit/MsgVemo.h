#pragma once

#include <QColor>
#include <QList>
#include <QString>

class QWidget;

namespace kit {

// Colours every box of the suite uses unless the caller passes its own.
inline QColor defaultBackColor() {
    return QColor(0xE3, 0xEA, 0xF4);
} // &HF4EAE3
inline QColor defaultForeColor() {
    return QColor(0x00, 0x23, 0x35);
} // &H352300
// Back colour of every notice and warning box (&HC0E0FF).
inline QColor warningBackColor() {
    return QColor(0xFF, 0xE0, 0xC0);
}
// Back colour of every error box (&HC0C0FF).
inline QColor errorBackColor() {
    return QColor(0xFF, 0xC0, 0xC0);
}

// Answers of the seven buttons, by button index.
inline constexpr int kNoDefaultButton = 7;
inline constexpr int kNoDefaultButtonAlt = 6;

// The suite's message box. style = 10 * button set + icon; returns the answer word of the button
// pressed ("Ok", "Ja", "Nein", "Exit", "Ignorieren", "Wiederholen", "Beenden") or "" when the box
// was closed through its frame or ran out of time. A caller window centres the box over itself
// (gap 10); without one the box opens in the middle of the screen. An invalid colour means the default.
QString MsgVemo(QWidget* caller, const QString& text, int style = 0, int defaultButton = 0,
                const QString& title = {}, int timeoutSeconds = 0, const QColor& back = defaultBackColor(),
                const QColor& fore = defaultForeColor());

// The earlier form of the box: button sets 0 to 5 only (a style of 50 or more gives set 5), six
// buttons, 6 for no default button, always centred on the screen.
QString MsgVemoAlt(QWidget* caller, const QString& text, int style = 0, int defaultButton = 0,
                   const QString& title = {}, int timeoutSeconds = 0, const QColor& back = defaultBackColor(),
                   const QColor& fore = defaultForeColor());

// Every box asked for since the last clear, shown or answered through platform::TestSeam, so tests
// can check text, style, title and colours (platform::shownLog() has text and title only).
struct MsgVemoCall {
    QString text;
    int style = 0;
    int defaultButton = 0;
    QString title;
    int timeoutSeconds = 0;
    QColor back;
    QColor fore;
    bool older = false;
    QString answer;
};
QList<MsgVemoCall> msgVemoCalls();
void clearMsgVemoCalls();

// Where callers put an answer they do not need; MsgVemo empties it before every box.
extern QString MsgErgebnis;

} // namespace kit
