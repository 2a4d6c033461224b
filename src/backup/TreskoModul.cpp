#include "backup/TreskoModul.h"

#include "backup/UserFolder.h"

#include "platform/CommonDialogs.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace backup {

QString ProgrammOrdnerNameAus(const QString& programmOrdner) {
    QString ordner = programmOrdner;
    while (ordner.endsWith(QLatin1Char('/')) || ordner.endsWith(QLatin1Char('\\')))
        ordner.chop(1);
    const QString name = platform::fileNameOf(ordner);
    return name.isEmpty() ? QStringLiteral("Tresko") : name;
}

QString instanzName(const QString& programmOrdner) {
    // Copies in folders of the same name share one settings file, so they are one program.
    const QString datei = platform::SettingsStore(ProgrammOrdnerNameAus(programmOrdner)).fileName();
    // The copy restarted as root works on a private copy of the user's file and must not look
    // through links there: the user's file by the path its folder was opened by.
    QString ort;
    if (UserFolder::isOpen()) {
        ort = UserFolder::shown(datei);
    } else {
        const QString echt = QFileInfo(datei).canonicalFilePath();
        ort = echt.isEmpty() ? datei : echt;
    }
    return QStringLiteral("Tresko_") +
           QString::fromLatin1(
               QCryptographicHash::hash(QDir::cleanPath(ort).toUtf8(), QCryptographicHash::Sha1)
                   .toHex()
                   .left(16));
}

namespace {

// A folder a copy may be proposed into: it does not exist yet, or it is an empty folder.
bool neuOderLeer(const QString& ordner) {
    const QFileInfo info(ordner);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (!info.isDir() || info.isSymLink())
        return false;
    QDir dir(ordner);
    // A folder that cannot be read may hold anything.
    if (!dir.isReadable())
        return false;
    return dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

QString zielVorschlag(const QString& quellOrdner, const QString& archivName) {
    const QString quelle = QDir::cleanPath(QFileInfo(quellOrdner).absoluteFilePath());
    const QStringList kandidaten = {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                    QDir::homePath()};
    for (const QString& kandidat : kandidaten) {
        const QFileInfo info(kandidat);
        if (kandidat.isEmpty() || !info.isDir() || !info.isWritable())
            continue;
        const QString ordner = QDir::cleanPath(info.absoluteFilePath());
        // The copy of the folder lands in the folder's own name there: never the source itself, and
        // never a folder that holds files of the user's already, which a mirror would delete.
        const QString kopie = ordner + QLatin1Char('/') + archivName;
        if (ordner == quelle || ordner.startsWith(quelle + QLatin1Char('/')) || kopie == quelle ||
            !neuOderLeer(kopie))
            continue;
        return ordner + QLatin1Char('/');
    }
    // A folder of its own in the home folder, which the copy tools make when they start.
    const QString sicherungen = QDir::homePath() + QStringLiteral("/Sicherungen");
    if (QFileInfo(QDir::homePath()).isWritable() && sicherungen != quelle &&
        !quelle.startsWith(sicherungen + u'/') && neuOderLeer(sicherungen + QLatin1Char('/') + archivName))
        return sicherungen + QLatin1Char('/');
    return {};
}

QString SystemPfad() {
    QString ordner = platform::systemFolder();
    while (ordner.endsWith(QLatin1Char('/')))
        ordner.chop(1);
    return ordner + QLatin1Char('/');
}

std::optional<QString> OrdnerWaehlen(QWidget* parent, const QString& beschriftung, const QString& start) {
    const QString ordner = platform::existingFolder(parent, beschriftung, start);
    if (ordner.isEmpty())
        return std::nullopt;
    return platform::withTrailingSlash(ordner);
}

// Up to this count an entry key that is missing stands for an empty entry; a longer list
// (which the earlier version could not restore at all) ends at its first missing key, so a
// huge count in a damaged file cannot flood the box with empty entries.
static constexpr qint64 GrenzeLueckenloserListen = 255;

QStringList listeLesen(const platform::SettingsStore& store, const QString& anzahlKey, bool leereAuslassen) {
    QStringList liste;
    bool ok = false;
    const qint64 anzahl = store.read(anzahlKey).trimmed().toLongLong(&ok);
    if (!ok || anzahl < 0)
        return liste;
    // A value that no entry can hold tells a missing key from an empty one.
    const QString fehlt(QChar(0xFFFF));
    for (qint64 i = 0; i <= anzahl; ++i) {
        QString eintrag = store.read(anzahlKey + QString::number(i), fehlt);
        if (eintrag == fehlt) {
            if (anzahl > GrenzeLueckenloserListen)
                break;
            eintrag.clear();
        }
        if (leereAuslassen && (eintrag.isEmpty() || eintrag == QLatin1String(" ")))
            continue;
        liste.append(eintrag);
    }
    return liste;
}

bool listeSchreiben(platform::SettingsStore& store, const QString& anzahlKey, const QStringList& eintraege) {
    // The whole list in one write of the file, not one per entry.
    platform::SettingsStore::Batch batch;
    bool ok = store.write(anzahlKey, QString::number(eintraege.size() - 1));
    for (qsizetype i = 0; i < eintraege.size(); ++i)
        ok = store.write(anzahlKey + QString::number(i), eintraege.at(i)) && ok;
    return batch.commit() && ok;
}

} // namespace backup
