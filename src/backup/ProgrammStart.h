#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace backup {

class RunWindow;

// Window styles of the started tool: 1 normal with focus, 6 minimised without focus.
inline constexpr int FensterNormal = 1;
inline constexpr int FensterMinimiert = 6;

struct Startaufruf {
    QString programm;
    QStringList argumente;
    int fensterstil = FensterNormal;
    QString anzeige; // the line the user was shown for it
    // The log the tool is told to write: a run that did not add to it has failed.
    QString protokoll;
    // That log, opened already; the tool inherits it and the run window closes it.
    int protokollFd = -1;
};

// Starts the program without a shell in a window of its own that shows its output and how it
// ended; the window style decides whether that window opens minimised. Nothing when the program
// cannot be found or run, with a German reason. Every start is also kept in a record for tests.
RunWindow* programmStarten(const Startaufruf& aufruf, QString* fehler = nullptr);

QList<Startaufruf> startProtokoll();
void startProtokollLeeren();

} // namespace backup
