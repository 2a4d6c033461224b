// What the dialogs of the viewer share: the error box of a failed command, the program font,
// a window's stored place and size, and the captionless banner at their top.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QStyle>

class QCheckBox;
class QDialog;
class QLabel;
class QPushButton;
class QWidget;

namespace platform {
class SettingsStore;
}

namespace dialogs {

// The settings of the viewer, section "Options".
platform::SettingsStore viewerSettings();

// The box of a command that failed: "<number> <description>", stop icon, error colour, titled
// "<window>_<procedure>".
void fehlerMeldung(QWidget* window, const QString& title, int number, const QString& description);

// ProgSchriftName / ProgSchriftSize with the window's defaults; a size that is no number keeps
// the base font's size.
QFont programFont(const QFont& base, const QString& defaultSize);

// A window's place and size as twips under "<prefix>Left", "Top", "Width", "Height" and
// "WindowState" (0 normal, 1 minimised, 2 maximised).
struct StoredPlacement {
    QString prefix;
    int left;
    int top;
    int width;
    int height;
    // A stored size below these is raised to them.
    int minWidth = 120;
    int minHeight = 80;
    // Where the state lives when not under "<prefix>WindowState".
    QString stateKey = {};
    // Applies the stored values; the whole frame kept on a visible screen, the stored values stay.
    void restore(QWidget* window) const;
    // Normal: the state, then size and place; maximised: the state alone; minimised: nothing.
    void save(QWidget* window) const;
    // The stored place in pixels, frame's top-left and inner size.
    QRect place(const platform::SettingsStore& s) const;
    QString windowStateKey() const;
};

// The banner of the dialogs: a strip in the banner colour with the window's picture and its title.
QWidget* makeBanner(QWidget* parent, const QString& title, int widthTwips, int heightTwips, int logoLeftTwips,
                    int titleLeftTwips, int titleWidthTwips);

// A fixed-size dialog as designed: its name, caption and size in twips, the design font.
void designDialog(QDialog* dialog, const QString& name, const QString& title, int widthTwips,
                  int heightTwips);

// A push button with a standard icon and its object name, not taking Enter for itself.
QPushButton* iconButton(QWidget* parent, const QString& caption, const char* name,
                        QStyle::StandardPixmap icon);

// Places a child in twips as designed.
void placeTwips(QWidget* w, int left, int top, int width, int height);

// Where the design font is missing a wider one stands in; a label's text then gets a smaller size
// until it fits the label's designed width.
void fitLabel(QLabel* label);
// The same for a check box's text beside its box.
void fitCheckBox(QCheckBox* box);

} // namespace dialogs
