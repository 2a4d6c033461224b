#pragma once

#include <QString>
#include <QStringList>

namespace mediacheck {

// Folders where Qt Multimedia looks for its backend plugins, each with a trailing '/'.
QStringList pluginOrdner();
// Tests name one folder of their own; an empty string restores the default.
void setPluginOrdnerForTests(const QString& ordner);

// What the box says when the backend is missing: what the programs lack here and the Debian
// package that brings it.
inline const QString FehltText =
    QStringLiteral("Auf Ihrem System ist die Medienwiedergabe von Qt Multimedia nicht installiert!\r\n\r\n"
                   "Sie kommt mit dem Debian-Paket \"libqt6multimedia6\".");
inline const QString FehltTitel = QStringLiteral("Quandel");

// True when one of the folders holds a backend plugin, the library the media player needs.
bool MediaPlayerVorhanden();

// The start procedure: says so when the library is missing, then unloads every window.
void Main();

} // namespace mediacheck
