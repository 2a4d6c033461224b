#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace backup {

// How the copy restarted with administrator rights learns where the user's settings live:
// pkexec hands it a clean environment whose home and configuration folder are root's.
inline const QString EinstellungenArgument = QStringLiteral("--einstellungen=");

// The argument for the restarted copy: the user's configuration folder.
QString einstellungenArgument();

// The configuration folder the arguments name, when it may be used: an absolute path to an
// existing folder, not a link, owned by the user who asked for the restart (pkexec's PKEXEC_UID
// when running as root, else the user running). Empty without the argument; false with a German
// reason when the folder named may not be used.
bool einstellungenPruefen(const QStringList& argumente, QString* ordner, QString* fehler);

// The user who asked for the restart: pkexec's PKEXEC_UID when running as root, else the user running.
uid_t aufrufenderBenutzer();

// For the program's start: takes the user's settings over when the arguments name them, so the
// restarted copy works on the user's own files, without following anything the user placed in
// that folder (see UserFolder). False, after a German message, when it must not start.
bool benutzerEinstellungenUebernehmen(const QStringList& argumente);

} // namespace backup
