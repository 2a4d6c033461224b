#include "backup/AdminNeustart.h"

#include "kit/MsgVemo.h"
#include "platform/SettingsStore.h"
#include "platform/VbRuntime.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

// The user who asked for the restart. pkexec sets PKEXEC_UID itself; a process without root rights
// gains nothing from a forged value, so only root takes it.
uid_t aufrufenderBenutzer() {
    if (::geteuid() == 0) {
        bool ok = false;
        const uint uid = qEnvironmentVariable("PKEXEC_UID").toUInt(&ok);
        if (ok)
            return uid_t(uid);
    }
    return ::getuid();
}

} // namespace

// Files the elevated copy wrote into the user's folder go back to the user, or the user's own
// next start could no longer save its settings. lchown never follows a link placed there.
void dateienZurueckgeben() {
    const uid_t uid = aufrufenderBenutzer();
    if (::geteuid() != 0 || uid == 0)
        return;
    const struct passwd* konto = ::getpwuid(uid);
    const gid_t gid = konto ? konto->pw_gid : gid_t(-1);
    // Without its trailing separator, so that a link in the folder's place is not followed either.
    const QString ordner = QDir::cleanPath(platform::SettingsStore::folder());
    QStringList pfade{ordner};
    for (const QString& name :
         QDir(ordner).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        pfade << ordner + QLatin1Char('/') + name;
    for (const QString& pfad : pfade) {
        const QByteArray name = QFile::encodeName(pfad);
        struct stat info {};
        if (::lstat(name.constData(), &info) == 0 && info.st_uid == 0)
            (void)::lchown(name.constData(), uid, gid);
    }
}

QString einstellungenArgument() {
    const QString ordner =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // A user who never saved a setting has no such folder yet; the restarted copy needs it.
    QDir().mkpath(ordner);
    return EinstellungenArgument + ordner;
}

bool einstellungenPruefen(const QStringList& argumente, QString* ordner, QString* fehler) {
    ordner->clear();
    QString pfad;
    bool genannt = false;
    for (const QString& argument : argumente.mid(1)) {
        if (!argument.startsWith(EinstellungenArgument))
            continue;
        // Named twice, it would be unclear which one the user's is.
        if (genannt) {
            *fehler = QStringLiteral("Der Ordner der Einstellungen ist mehrfach angegeben.");
            return false;
        }
        genannt = true;
        pfad = argument.mid(EinstellungenArgument.size());
    }
    if (!genannt)
        return true;
    const QString abgelehnt =
        QStringLiteral(
            "Der Ordner der Einstellungen \"%1\" ist kein eigener Ordner des Benutzers, der Tresko "
            "neu gestartet hat. Tresko wird nicht gestartet.")
            .arg(pfad);
    struct stat info {};
    if (!QDir::isAbsolutePath(pfad) || QDir::cleanPath(pfad) != pfad ||
        ::lstat(QFile::encodeName(pfad).constData(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        info.st_uid != aufrufenderBenutzer()) {
        *fehler = abgelehnt;
        return false;
    }
    *ordner = pfad;
    return true;
}

bool benutzerEinstellungenUebernehmen(const QStringList& argumente) {
    QString ordner, fehler;
    if (!einstellungenPruefen(argumente, &ordner, &fehler)) {
        kit::MsgVemo(nullptr, fehler, 4, 0, QStringLiteral("Tresko"), 1, kit::errorBackColor(),
                     kit::defaultForeColor());
        return false;
    }
    if (ordner.isEmpty())
        return true;
    // Every settings file, the path histories included, lies below this folder.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(ordner));
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &dateienZurueckgeben);
    return true;
}

} // namespace backup
