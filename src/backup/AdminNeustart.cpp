#include "backup/AdminNeustart.h"

#include "backup/TreskoModul.h"
#include "backup/UserFolder.h"

#include "kit/MsgVemo.h"
#include "platform/Paths.h"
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

// pkexec sets PKEXEC_UID itself; a process without root rights gains nothing from a forged value, so
// only root takes it.
uid_t aufrufenderBenutzer() {
    if (::geteuid() == 0) {
        bool ok = false;
        const uint uid = qEnvironmentVariable("PKEXEC_UID").toUInt(&ok);
        if (ok)
            return uid_t(uid);
    }
    return ::getuid();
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
    const auto melden = [](const QString& text) {
        kit::MsgVemo(nullptr, text, 4, 0, QStringLiteral("Tresko"), 1, kit::errorBackColor(),
                     kit::defaultForeColor());
    };
    if (!einstellungenPruefen(argumente, &ordner, &fehler)) {
        melden(fehler);
        return false;
    }
    if (ordner.isEmpty())
        return true;
    const uid_t uid = aufrufenderBenutzer();
    const struct passwd* konto = ::getpwuid(uid);
    const gid_t gid = konto ? konto->pw_gid : gid_t(-1);
    // The files this program keeps there: its settings and the two path histories.
    const QString einstellungen =
        platform::safeFileName(ProgrammOrdnerNameAus(platform::programFolder())) + QStringLiteral(".ini");
    if (!UserFolder::open(ordner, uid, gid,
                          {einstellungen, QStringLiteral("Quellpfad.dat"), QStringLiteral("Zielpfad.dat")},
                          &fehler)) {
        melden(fehler + QStringLiteral(" Tresko wird nicht gestartet."));
        return false;
    }
    // Every settings file, the path histories included, lies below this folder now.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(UserFolder::privateConfigFolder()));
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { UserFolder::close(); });
    const QString nichtGelesen = UserFolder::refusal(platform::SettingsStore::folder() + einstellungen);
    if (!nichtGelesen.isEmpty())
        kit::MsgVemo(nullptr,
                     QStringLiteral("Die Einstellungen werden nicht gelesen und nicht gespeichert:\n%1")
                         .arg(nichtGelesen),
                     3, 0, QStringLiteral("Tresko"), 1, kit::warningBackColor(), kit::defaultForeColor());
    return true;
}

} // namespace backup
