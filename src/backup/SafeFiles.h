#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace backup {

// File work of the copy restarted with administrator rights in folders a user controls: no link
// placed there is followed, and nothing that is not the user's own is read or handed over. Every
// function works on descriptors, so a link swapped in after a check changes nothing.

// A folder by its absolute path, as an O_DIRECTORY descriptor. A link on the way is followed only
// where no one but root can have placed it (in a folder of root's that no one else may write to).
// -1 with a German reason; *realPath gets the path walked, links resolved.
int openFolderNoUserLinks(const QString& path, QString* realPath, QString* error);

// The subfolder `name` of dirFd when it is no link and belongs to uid. With `create`, a missing one
// is made and given to uid. -1 with a German reason; errno is ENOENT when it is missing and not made.
int openUserSubfolder(int dirFd, const QString& name, uid_t uid, gid_t gid, bool create, QString* error);

enum class UserFileRead { Read, Missing, Refused };

// The bytes of `name` in dirFd when it is a regular file of uid's, not a link, of at most maxBytes.
// shownPath names the file in the German *reason of a refusal.
UserFileRead readUserFile(int dirFd, const QString& name, uid_t uid, qint64 maxBytes, QByteArray* bytes,
                          mode_t* mode, const QString& shownPath, QString* reason);

// A new file of uid's with these bytes put in the place of `name` in dirFd in one step, after every
// byte reached the disk; whatever lay there, a link included, is replaced and never followed.
bool replaceUserFile(int dirFd, const QString& name, const QByteArray& bytes, uid_t uid, gid_t gid,
                     mode_t mode, const QString& shownPath, QString* error);

// A log file to append to, for a tool run as root on behalf of uid. Made for uid when missing (in a
// folder of root's it stays root's); an existing one is taken only when it is uid's own, or root's
// in a folder of root's. -1 with a German reason.
int openUserLog(const QString& path, uid_t uid, gid_t gid, QString* error);

} // namespace backup
