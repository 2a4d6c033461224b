/*
 * Checks that a program can be found and run, records the call and hands it to a new RunWindow
 * that starts it. An open log descriptor is taken over with the call: it is closed here when the
 * check fails, otherwise it passes to the window.
 */
#include "backup/ProgrammStart.h"

#include "backup/RunWindow.h"

#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

namespace backup {

static QList<Startaufruf>& protokoll() {
    static QList<Startaufruf> liste;
    return liste;
}

static bool programmPruefen(const QString& programm, QString* fehler) {
    if (programm.trimmed().isEmpty()) {
        *fehler = QStringLiteral("Bitte geben Sie zuerst das Programm an, mit dem gesichert werden soll.");
        return false;
    }
    // A bare name is looked up in the program folders of PATH; a name with a slash is checked as a
    // file.
    if (!programm.contains(QLatin1Char('/'))) {
        if (!QStandardPaths::findExecutable(programm).isEmpty())
            return true;
        *fehler = QStringLiteral("Das Programm \"%1\" konnte nicht gestartet werden: Es ist auf diesem "
                                 "System nicht installiert oder liegt in keinem Programmordner.")
                      .arg(programm);
        return false;
    }
    const QFileInfo info(programm);
    if (!info.exists()) {
        *fehler = QStringLiteral("Das Programm \"%1\" wurde nicht gefunden.").arg(programm);
        return false;
    }
    if (!info.isFile() || !info.isExecutable()) {
        *fehler = QStringLiteral("Die Datei \"%1\" ist kein ausführbares Programm.").arg(programm);
        return false;
    }
    return true;
}

RunWindow* programmStarten(const Startaufruf& aufruf, QString* fehler) {
    QString grund;
    if (!programmPruefen(aufruf.programm, &grund)) {
        if (aufruf.protokollFd >= 0)
            ::close(aufruf.protokollFd);
        if (fehler)
            *fehler = grund;
        return nullptr;
    }
    // Recorded ahead of the start, so a call that passes the check but then fails to start is in
    // the list too.
    protokoll().append(aufruf);
    // A window of its own, not of the backup window: it stays while the tool runs, also when
    // the backup window was closed right after the start.
    auto* fenster = new RunWindow;
    // The window deletes itself on closing, so a caller must not rely on the returned pointer
    // after that.
    fenster->setAttribute(Qt::WA_DeleteOnClose);
    fenster->starten(aufruf);
    return fenster;
}

QList<Startaufruf> startProtokoll() {
    return protokoll();
}

void startProtokollLeeren() {
    protokoll().clear();
}

} // namespace backup
