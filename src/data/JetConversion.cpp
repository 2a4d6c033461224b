#include "data/JetConversion.h"

#include "platform/DurableFile.h"

#include <QFile>
#include <QFileInfo>

namespace data {

namespace {
QString besides(const QString& path, const char* suffix) {
    const QFileInfo info(path);
    return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QLatin1String(suffix);
}
} // namespace

QString conversionCopyPath(const QString& path) {
    return besides(path, "_Kopie.mdb");
}

QString conversionTempPath(const QString& path) {
    return besides(path, "_temp.mdb");
}

QString conversionQuestion(const QString& path) {
    return QStringLiteral("Die Datenbank stammt aus einer früheren Version und muss umgewandelt werden. Eine "
                          "Kopie bleibt als %1_Kopie.mdb erhalten. Jetzt umwandeln?")
        .arg(QFileInfo(path).completeBaseName());
}

QString conversionTitle() {
    return QStringLiteral("Datenbank umwandeln");
}

DbError convertJetDatabase(const QString& path, const ImportProgress& progress) {
    const QString copy = conversionCopyPath(path);
    const QString temp = conversionTempPath(path);
    auto failed = [&](const QString& what) { return DbError{JetError::Generic, what}; };
    QFile::remove(temp);
    if (QFileInfo::exists(copy) && !QFile::remove(copy))
        return failed(QStringLiteral("Die alte Kopie '%1' kann nicht ersetzt werden.").arg(copy));
    if (!QFile::copy(path, copy))
        return failed(QStringLiteral("Die Kopie '%1' kann nicht angelegt werden.").arg(copy));
    const ImportResult r = importJetDatabase(path, temp, progress);
    if (!r.ok) {
        QFile::remove(temp);
        return r.error.isError() ? r.error
                                 : failed(QStringLiteral("Die Datenbank kann nicht umgewandelt werden."));
    }
    // The converted file keeps the original's rights (a lending database is the owner's alone).
    QFile::setPermissions(temp, QFile::permissions(path));
    // The original is replaced only now, in one step, so its name never stands empty; its copy
    // stays beside it.
    if (!platform::replaceFile(temp, path)) {
        QFile::remove(temp);
        return failed(
            QStringLiteral("Die umgewandelte Datenbank kann nicht an die Stelle von '%1' treten.").arg(path));
    }
    return {};
}

} // namespace data
