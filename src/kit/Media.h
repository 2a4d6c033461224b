#pragma once

#include <QString>

class QMediaPlayer;
class QWidget;

namespace kit {

// Opens the media file under alias and plays it from the start. False when the file is missing, is
// no media, or the alias is still open (a failed play leaves the alias open).
bool MultimediaAbspielen(const QString& path, const QString& alias);
// Stops and closes alias; nothing happens for an alias that is not open.
void MultimediaStoppen(const QString& alias);

// The player open under alias, or null; and the window its video shows in (hidden for sound).
QMediaPlayer* multimediaPlayer(const QString& alias);
QWidget* multimediaVideoWindow(const QString& alias);

} // namespace kit
