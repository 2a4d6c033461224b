#include "backup/AdminNeustart.h"
#include "backup/TreskoModul.h"
#include "backup/ZipForm.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "platform/SuiteVersion.h"
#include "platform/Translations.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    platform::loadGermanTranslations();
    platform::applySuiteVersion();
    QApplication::setApplicationName(QStringLiteral("Tresko"));

    // A copy restarted with administrator rights works on the settings of the user who asked.
    if (!backup::benutzerEinstellungenUebernehmen(QApplication::arguments()))
        return 1;

    // A second start ends at once, without a window or a message.
    platform::SingleInstance instanz(backup::instanzName(platform::programFolder()));
    if (!instanz.tryToBeFirst())
        return 0;

    backup::ZipForm form;
    form.setInstanz(&instanz);
    form.laden();
    return app.exec();
}
