/*
 * Starts the Qt application with the German translations and suite version loaded before the
 * window is built, centres the window on the primary screen if one exists, then runs the event
 * loop.
 */
#include "cdplayer/frmMain.h"

#include "platform/SuiteVersion.h"
#include "platform/Translations.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    platform::loadGermanTranslations();
    platform::applySuiteVersion();
    QApplication::setApplicationName(QStringLiteral("Rotundo"));
    cdplayer::frmMain window;
    if (const QScreen* screen = QApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
