#pragma once

#include <QString>
#include <QStringList>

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

// Run as root for another user: gives what lies in the settings folder and belongs to root back to
// that user, so the user's own next start can still save its settings.
void dateienZurueckgeben();

// For the program's start: takes the user's settings over when the arguments name them, so the
// restarted copy works on the user's own files. False, after a German message, when it must not
// start.
bool benutzerEinstellungenUebernehmen(const QStringList& argumente);

} // namespace backup
