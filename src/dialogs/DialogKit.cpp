/*
 * Gives the viewer's dialogs their common look and keeps window places and the program font in the
 * viewer's settings. Sizes are held in twips and turned into pixels where a widget is laid out.
 * StoredPlacement reads its values in place, which restore uses to position a window and save uses
 * to tell whether the window was moved since. The fitting functions measure a widget's present
 * width, so they belong after its placing.
 */
#include "dialogs/DialogKit.h"
#include "kit/Gradient.h"

#include "kit/MsgVemo.h"
#include "kit/Placement.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QWidget>

namespace dialogs {

platform::SettingsStore viewerSettings() {
    return platform::SettingsStore(QStringLiteral("FolivoView"));
}

// A failed command may still have its wait cursor set; one override is taken back before the box
// opens, so callers need not do it. Qt ignores the call when none is set.
void fehlerMeldung(QWidget* window, const QString& title, int number, const QString& description) {
    QApplication::restoreOverrideCursor();
    kit::MsgVemo(window, QString::number(number) + QLatin1Char(' ') + description, 4, 0, title, 0,
                 kit::errorBackColor(), kit::defaultForeColor());
}

QFont programFont(const QFont& base, const QString& defaultSize) {
    const platform::SettingsStore settings = viewerSettings();
    QFont font = base;
    font.setFamily(settings.read(QStringLiteral("ProgSchriftName"), QStringLiteral("Segoe UI")));
    bool ok = false;
    const double size = settings.read(QStringLiteral("ProgSchriftSize"), defaultSize).trimmed().toDouble(&ok);
    if (ok && size > 0 && size < 200)
        font.setPointSizeF(size);
    return font;
}

namespace {

// The default goes through the same text conversion as a stored value; the cast drops any
// fraction.
int readInt(const platform::SettingsStore& s, const QString& key, int def) {
    return int(platform::vbVal(s.read(key, QString::number(def))));
}

} // namespace

// The stored numbers are twips but minWidth and minHeight are pixels, so they are compared after
// the conversion. At 15 twips to the pixel a width of 1500 gives 100 pixels and is raised to 120.
QRect StoredPlacement::place(const platform::SettingsStore& s) const {
    QRect r(platform::twipsToPixelsX(readInt(s, prefix + QStringLiteral("Left"), left)),
            platform::twipsToPixelsY(readInt(s, prefix + QStringLiteral("Top"), top)),
            platform::twipsToPixelsX(readInt(s, prefix + QStringLiteral("Width"), width)),
            platform::twipsToPixelsY(readInt(s, prefix + QStringLiteral("Height"), height)));
    r.setWidth(qMax(r.width(), minWidth));
    r.setHeight(qMax(r.height(), minHeight));
    return r;
}

// A stateKey is the complete key; the prefix is not put before it.
QString StoredPlacement::windowStateKey() const {
    return stateKey.isEmpty() ? prefix + QStringLiteral("WindowState") : stateKey;
}

void StoredPlacement::restore(QWidget* window) const {
    const platform::SettingsStore s = viewerSettings();
    const int state = readInt(s, windowStateKey(), 0);
    // The place is set before the state, so a maximised window has its normal size to go back to.
    kit::placeWindow(window, place(s));
    if (state == 2)
        window->setWindowState(Qt::WindowMaximized);
    else if (state == 1)
        window->setWindowState(Qt::WindowMinimized);
}

void StoredPlacement::save(QWidget* window) const {
    platform::SettingsStore s = viewerSettings();
    if (window->isMinimized())
        return;
    // Only the state is written, because the present size is that of the screen and would
    // overwrite the normal place.
    if (window->isMaximized()) {
        s.write(windowStateKey(), QStringLiteral("2"));
        return;
    }
    s.write(windowStateKey(), QStringLiteral("0"));
    // A place the user left alone goes back as read, even where it was brought onto the screen.
    const bool unchanged = kit::isAtPlace(window, place(s));
    // Writing the stored text back avoids drift through rounding: at 15 twips to the pixel, 1000
    // twips are 66 or 67 pixels, which would return as 990 or 1005. For a key not stored yet this
    // writes the default.
    auto keep = [&](const QString& key, int def, int twips) {
        const QString name = prefix + key;
        s.write(name, unchanged ? s.read(name, QString::number(def)) : QString::number(twips));
    };
    keep(QStringLiteral("Height"), height, platform::pixelsToTwipsY(window->height()));
    keep(QStringLiteral("Width"), width, platform::pixelsToTwipsX(window->width()));
    keep(QStringLiteral("Left"), left, platform::pixelsToTwipsX(window->x()));
    keep(QStringLiteral("Top"), top, platform::pixelsToTwipsY(window->y()));
}

void designDialog(QDialog* dialog, const QString& name, const QString& title, int widthTwips,
                  int heightTwips) {
    dialog->setObjectName(name);
    dialog->setWindowTitle(title);
    // This replaces the whole set of flags, and Qt hides a visible window when they change, so
    // call it before the dialog is shown.
    dialog->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint |
                           Qt::WindowTitleHint);
    dialog->setFixedSize(platform::twipsToPixelsX(widthTwips), platform::twipsToPixelsY(heightTwips));
    QFont design(QStringLiteral("Segoe UI"));
    design.setPointSize(9);
    dialog->setFont(design);
}

QPushButton* iconButton(QWidget* parent, const QString& caption, const char* name,
                        QStyle::StandardPixmap icon) {
    auto* b = new QPushButton(parent->style()->standardIcon(icon), caption, parent);
    b->setObjectName(QString::fromUtf8(name));
    b->setAutoDefault(false);
    return b;
}

void placeTwips(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(platform::twipsToPixelsX(left), platform::twipsToPixelsY(top),
                   platform::twipsToPixelsX(width), platform::twipsToPixelsY(height));
}

namespace {

// Smaller sizes of the widget's font until text fits into room pixels, down to 6 points.
void shrinkToFit(QWidget* w, const QString& text, int room) {
    QFont f = w->font();
    // The size is tested before each half-point step, so 9 points go down to 6 at the lowest, and
    // a very long text may still be too wide there. A font sized in pixels reports -1 points and
    // is left alone.
    while (QFontMetrics(f).horizontalAdvance(text) > room && f.pointSizeF() > 6)
        f.setPointSizeF(f.pointSizeF() - 0.5);
    w->setFont(f);
}

} // namespace

void fitLabel(QLabel* label) {
    shrinkToFit(label, label->text(), label->width());
}

void fitCheckBox(QCheckBox* box) {
    const QStyle* style = box->style();
    // The box and the gap beside it take up part of the width, so only the rest is free for the
    // text.
    const int indicator = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                          style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box);
    shrinkToFit(box, box->text(), box->width() - indicator);
}

QWidget* makeBanner(QWidget* parent, const QString& title, int widthTwips, int heightTwips, int logoLeftTwips,
                    int titleLeftTwips, int titleWidthTwips) {
    auto* banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("fraLogo"));
    // Without this a child widget would not paint the palette's window colour behind itself.
    banner->setAutoFillBackground(true);
    QPalette pal = banner->palette();
    pal.setColor(QPalette::Window, kit::gradientBottomColor());
    banner->setPalette(pal);
    placeTwips(banner, 0, 0, widthTwips, heightTwips);

    auto* logo = new QLabel(banner);
    logo->setObjectName(QStringLiteral("imgLogo"));
    const int side = platform::twipsToPixelsX(720);
    logo->setPixmap(
        QApplication::style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(side, side));
    placeTwips(logo, logoLeftTwips, 75, 720, 720);

    auto* label = new QLabel(title, banner);
    label->setObjectName(QStringLiteral("lblLogo"));
    QFont f(QStringLiteral("Segoe UI"));
    f.setPointSize(18);
    label->setFont(f);
    QPalette lp = label->palette();
    lp.setColor(QPalette::WindowText, kit::defaultForeColor());
    label->setPalette(lp);
    // The label first takes the size its text needs in the new font. The minimum width set below
    // can then only widen it, so a longer title is not cut to the designed width.
    label->adjustSize();
    label->move(platform::twipsToPixelsX(titleLeftTwips), platform::twipsToPixelsY(150));
    label->setMinimumWidth(platform::twipsToPixelsX(titleWidthTwips));
    return banner;
}

} // namespace dialogs
