#include "viewer/DatabaseChoice.h"

#include "data/JetConversion.h"
#include "kit/MsgVemo.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/VbRuntime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace viewer {

namespace {

bool isFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The shipped empty database of the storage folder, brought over from the program folder when
// the storage folder lies elsewhere and lacks it.
QString emptyTemplate(const QString& speicherPfad, const QString& name) {
    QString found = platform::findFileCaseInsensitive(speicherPfad, name);
    if (!found.isEmpty())
        return found;
    const QString shipped = platform::findFileCaseInsensitive(platform::programFolder(), name);
    if (!shipped.isEmpty() && QDir(speicherPfad).exists() && QFile::copy(shipped, speicherPfad + name))
        return speicherPfad + name;
    return {};
}

} // namespace

DatabaseChoice DatabaseChoice::catalogue() {
    return {QStringLiteral("BuchPfad"), QStringLiteral("PfadErststart.txt"), QStringLiteral("Buch.mdb"),
            QStringLiteral("Buch_Leer.mdb")};
}

DatabaseChoice DatabaseChoice::lending() {
    return {QStringLiteral("KorbanetPfad"), QStringLiteral("PfadErststartAusleih.txt"),
            QStringLiteral("Ausleihung.mdb"), QStringLiteral("Ausleihung_leer.mdb")};
}

QString DatabaseChoice::choose(platform::SettingsStore& settings, const QString& speicherPfad,
                               const QString& given) const {
    QString p = !given.isEmpty() ? given : settings.read(settingKey);
    // A relative path from the command line would leave the database folder empty, so covers
    // and the created folders would follow the working folder instead.
    if (isFile(p))
        return QFileInfo(p).absoluteFilePath();
    p.clear();

    const QString firstStart = speicherPfad + firstStartFile;
    if (isFile(firstStart)) {
        const QString line = platform::readAnsiLines(firstStart).value(0);
        if (isFile(line))
            p = QFileInfo(line).absoluteFilePath();
    }
    if (p.isEmpty()) {
        // The shipped template stays untouched: the first start works on a copy of it.
        const QString working = speicherPfad + workingName;
        const QString leer = emptyTemplate(speicherPfad, templateName);
        if (isFile(working))
            p = working;
        else if (!leer.isEmpty() && QFile::copy(leer, working))
            p = working;
        else
            p = leer.isEmpty() ? speicherPfad + templateName : leer;
    }
    settings.write(settingKey, p);
    return p;
}

bool convertIfOld(QWidget* owner, const QString& path) {
    if (!data::isJetDatabase(path))
        return true;
    if (kit::MsgVemo(owner, data::conversionQuestion(path), 22, 0, data::conversionTitle()) !=
        QLatin1String("Ja"))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const data::DbError error = data::convertJetDatabase(
        path, [](qint64, qint64) { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    QApplication::restoreOverrideCursor();
    if (error.isError()) {
        kit::MsgVemo(owner, error.text(), 4, 0, data::conversionTitle(), 0, kit::errorBackColor(),
                     kit::defaultForeColor());
        return false;
    }
    return true;
}

} // namespace viewer
