#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace backup {

// The user's settings folder as the copy restarted with administrator rights uses it. That copy
// never opens a file there by its path: it takes the named files in once, through a descriptor of
// the folder checked when it was opened, into private copies in a folder only root may enter, works
// on those, and puts every change back as a new file of the user's in the same way. What the user
// placed there (links at any level, files of others, devices) is neither followed nor handed over.
class UserFolder {
public:
    // Opens "Folivo" below the user's configuration folder and takes the named files in. False with
    // a German reason when the folder may not be used.
    static bool open(const QString& configFolder, uid_t uid, gid_t gid, const QStringList& names,
                     QString* error);
    static bool isOpen();

    // The configuration folder to work in instead of the user's; its "Folivo" holds the copies.
    static QString privateConfigFolder();
    // Why the file whose private copy has this path was not taken in (German); empty when it was.
    static QString refusal(const QString& privatePath);
    // The text with the private copies' folder named as the user's.
    static QString shown(const QString& text);
    static uid_t uid();
    static gid_t gid();
    // The home folder of the user, from the system's account data.
    static QString userHome();

    // Puts every changed copy back into the user's folder; false with a German reason when one
    // could not be put back. Runs by itself whenever a copy changes.
    static bool writeBack(QString* error = nullptr);
    // Writes back what is left and removes the private copies.
    static void close();
};

} // namespace backup
