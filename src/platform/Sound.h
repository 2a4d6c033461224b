#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace platform {

// Plays asynchronously; a missing file beeps. A bare name is looked up in programFolder().
void playSound(const QString& fileOrPath);

// Tells that some other audio output (speech, say) has just closed: the program's exit then waits
// a moment for the sound server's answers, as it does after a sound.
void audioEnded();
// The same, said by itself when this audio object (a media output, say) is destroyed.
void audioEndsWith(QObject* audio);

// Every request, for tests: the resolved path, or "beep:<name>" when the file was missing.
QStringList soundsPlayed();
void clearSoundsPlayed();
// How each sound that was really played ended: its path, or "error:<path>" when it could not play
// (that gives a beep as well).
QStringList soundResults();

} // namespace platform
