#include "catalogue/BuchStart.h"
#include "catalogue/Buchbox.h"
#include "catalogue/ViewerState.h"

#include "kit/MsgVemo.h"
#include "platform/SingleInstance.h"
#include "platform/Translations.h"
#include "platform/VbRuntime.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    platform::loadGermanTranslations();
    QApplication::setApplicationName(QStringLiteral("FolivoView"));
    QApplication::setQuitOnLastWindowClosed(false);

    platform::SingleInstance instance(QStringLiteral("FolivoView"));
    if (!instance.tryToBeFirst()) {
        QCoreApplication::processEvents();
        kit::MsgVemo(nullptr, QStringLiteral("Folivo-View läuft bereits!"), 3, 0, QStringLiteral("Hinweis"),
                     0, platform::vbColor(0xC0E0FF), platform::vbColor(0x352300));
        return 0;
    }

    catalogue::ViewerState state;
    state.StartDatei = catalogue::startDateiAus(QCoreApplication::arguments());
    catalogue::Buchbox window(state);
    QObject::connect(&instance, &platform::SingleInstance::activationRequested, &window, [&window] {
        if (window.windowState() & Qt::WindowMinimized)
            window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.activateWindow();
    });
    window.FormLoad();
    window.show();
    const int rc = app.exec();
    instance.release();
    return rc;
}
