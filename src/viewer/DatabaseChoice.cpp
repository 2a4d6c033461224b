#include "viewer/DatabaseChoice.h"

#include "data/JetConversion.h"
#include "kit/MsgVemo.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/TextFile.h"
#include "platform/VbRuntime.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace viewer {

namespace {

bool isFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// A template larger than this is no empty database.
constexpr qint64 kMaxTemplateBytes = 64 * 1024 * 1024;

// The shipped empty database copied whole to `target`, which did not exist; false with a German
// *failure. A template that is no regular file, or another account's that this one may not read,
// is refused without waiting on it.
bool copyTemplate(const QString& source, const QString& target, QString* failure) {
    QByteArray bytes;
    QString why;
    if (!platform::readFileBytes(source, kMaxTemplateBytes, &bytes, &why)) {
        *failure = QStringLiteral("Die leere Datenbank kann nicht gelesen werden: %1").arg(why);
        return false;
    }
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        *failure = QStringLiteral("Die Datenbank \"%1\" kann nicht aus \"%2\" angelegt werden: %3")
                       .arg(target, source, out.errorString());
        return false;
    }
    return true;
}

// The shipped empty database of the storage folder, brought over from the program folder when
// the storage folder lies elsewhere and lacks it.
QString emptyTemplate(const QString& speicherPfad, const QString& name, QString* failure) {
    QString found = platform::findFileCaseInsensitive(speicherPfad, name);
    if (!found.isEmpty())
        return found;
    const QString shipped = platform::findFileCaseInsensitive(platform::programFolder(), name);
    if (shipped.isEmpty() || !QDir(speicherPfad).exists())
        return {};
    if (!copyTemplate(shipped, speicherPfad + name, failure))
        return {};
    return speicherPfad + name;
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
                               const QString& given, QString* failure) const {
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
        QString why;
        if (QFileInfo::exists(working) || QFileInfo(working).isSymLink()) {
            p = working;
            if (!isFile(working))
                why = QStringLiteral("\"%1\" ist keine Datei.").arg(working);
        } else if (const QString leer = emptyTemplate(speicherPfad, templateName, &why); leer.isEmpty()) {
            p = speicherPfad + templateName;
        } else if (copyTemplate(leer, working, &why)) {
            // The copy will hold the user's own data.
            QFile::setPermissions(working, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            p = working;
        } else {
            p = working;
        }
        if (failure && !why.isEmpty())
            *failure = why;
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
