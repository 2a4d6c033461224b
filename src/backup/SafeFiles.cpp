/*
 * Walks to folders and opens, reads, replaces or creates files relative to open directory
 * descriptors rather than by whole paths. A caller first gets a folder descriptor from an absolute
 * path, may step from it into a subfolder, and then hands that descriptor with a plain name to the
 * reading and replacing functions; the log function does its own walk. Type and owner are taken
 * from the descriptor already open, so the object checked is the object used. Descriptors returned
 * to the caller are the caller's to close, and a passed-in dirFd stays open. Failures come back as
 * -1, false or Refused with a German sentence.
 */
#include "backup/SafeFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// Gives a phrase without a full stop, to be set after a colon in a longer sentence. Codes without
// a case get the system's own text in the local encoding.
QString reasonOf(int err) {
    switch (err) {
    case ENOENT:
        return QStringLiteral("nicht vorhanden");
    case EACCES:
    case EPERM:
        return QStringLiteral("keine Berechtigung");
    case ENOTDIR:
        return QStringLiteral("kein Ordner");
    case ELOOP:
        return QStringLiteral("eine Verknüpfung");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("der Datenträger ist voll");
    case EROFS:
        return QStringLiteral("schreibgeschützter Datenträger");
    default:
        return QString::fromLocal8Bit(std::strerror(err));
    }
}

// Only root can have put a link into a folder of root's that no one else may write to.
bool onlyRootWrites(const struct stat& folder) {
    // The mode bits decide along with the owner: a root folder with 0755 passes, one with 0775 or
    // 1777 does not, since group or others could place entries there.
    return folder.st_uid == 0 && !(folder.st_mode & (S_IWGRP | S_IWOTH));
}

// closedir() also closes the descriptor given to fdopendir(), so the listing runs on a duplicate
// and dirFd stays usable for the caller. If the duplicate or the stream cannot be made, the folder
// counts as not empty and is not handed over.
bool folderIsEmpty(int dirFd) {
    const int copy = ::dup(dirFd);
    if (copy < 0)
        return false;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return false;
    }
    bool empty = true;
    while (const dirent* entry = ::readdir(dir)) {
        // Even an empty folder lists "." and "..", so only a further name counts.
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

// write() may take fewer bytes than offered. With 10 bytes and a first result of 4, the next call
// starts at offset 4 and offers 6. An empty array succeeds without a call.
bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 counts as failure too, otherwise the loop could turn forever without
        // progress.
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// A plain name inside a folder: no separator, no way up.
bool plainName(const QString& name) {
    // O_NOFOLLOW guards only the last part of a path, so a name with a separator could still pass
    // through a link in the middle. The functions that take a name depend on this check before
    // their openat().
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/'));
}

} // namespace

// Opens one part at a time, each relative to the folder opened before it, and holds only the
// current folder open. `rest` is what is still to be walked, `walked` the link-free path to fd;
// both change when a link is followed.
int openFolderNoUserLinks(const QString& path, QString* realPath, QString* error) {
    if (!QDir::isAbsolutePath(path)) {
        *error = QStringLiteral("Der Ordner „%1“ ist nicht mit seinem vollständigen Pfad angegeben.")
                     .arg(shown(path));
        return -1;
    }
    // Empty parts drop out, so "/a//b/" gives a and b. For "/" the list is empty, the loop does
    // not run and the root descriptor itself is returned.
    QStringList rest = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList walked;
    int fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = QStringLiteral("Das Wurzelverzeichnis kann nicht geöffnet werden.");
        return -1;
    }
    // Counts over the whole walk, not per part, so links that point at each other come to an end.
    int links = 0;
    while (!rest.isEmpty()) {
        const QString part = rest.takeFirst();
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            // Only a link's target brings a way up; the parent of an open folder is no link.
            const int up = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            if (up < 0) {
                *error = QStringLiteral("Der Ordner „%1“ kann nicht geöffnet werden.").arg(shown(path));
                return -1;
            }
            fd = up;
            // The parent of the root is the root itself, so with nothing walked there is nothing
            // to take away.
            if (!walked.isEmpty())
                walked.removeLast();
            continue;
        }
        const QByteArray name = QFile::encodeName(part);
        const int next = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next >= 0) {
            ::close(fd);
            fd = next;
            walked << part;
            continue;
        }
        // Saved at once, because the calls and string work that follow may change errno.
        const int err = errno;
        const QString here = QLatin1Char('/') + (walked + QStringList{part}).join(QLatin1Char('/'));
        struct stat link {};
        struct stat folder {};
        // Opening a link with these flags can fail as ELOOP or as ENOTDIR, and a plain file gives
        // ENOTDIR as well. Looking at the entry itself tells the two apart.
        if ((err == ELOOP || err == ENOTDIR) &&
            ::fstatat(fd, name.constData(), &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode)) {
            // What counts is the folder holding the link, which fd still refers to: whoever may
            // write there could have placed the link.
            if (::fstat(fd, &folder) != 0 || !onlyRootWrites(folder)) {
                ::close(fd);
                *error = QStringLiteral("„%1“ ist eine Verknüpfung in einem Ordner, den nicht nur der "
                                        "Administrator ändern kann; ihr wird nicht gefolgt.")
                             .arg(shown(here));
                return -1;
            }
            QByteArray target(PATH_MAX, '\0');
            const ssize_t n = ::readlinkat(fd, name.constData(), target.data(), size_t(target.size()));
            // readlinkat() cuts a long target without an error, so a completely filled buffer is
            // taken as cut off. The fortieth link is still followed, the next one is refused.
            if (n <= 0 || n >= target.size() || ++links > 40) {
                ::close(fd);
                *error = QStringLiteral("Der Verknüpfung „%1“ kann nicht gefolgt werden.").arg(shown(here));
                return -1;
            }
            target.truncate(n);
            const QString to = QFile::decodeName(target);
            // An absolute target starts again at the root. A relative one goes on from fd, which
            // is still the folder the link lies in.
            if (to.startsWith(QLatin1Char('/'))) {
                ::close(fd);
                fd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                walked.clear();
                if (fd < 0) {
                    *error = QStringLiteral("Das Wurzelverzeichnis kann nicht geöffnet werden.");
                    return -1;
                }
            }
            // The target's parts go in front of what is left and pass the same checks. For
            // /var/run/x with run linking to /run, rest is x at the link; it becomes run, x with
            // walked empty, and the walk ends at /run/x.
            rest = to.split(QLatin1Char('/'), Qt::SkipEmptyParts) + rest;
            continue;
        }
        ::close(fd);
        *error =
            QStringLiteral("Der Ordner „%1“ kann nicht geöffnet werden: %2.").arg(shown(here), reasonOf(err));
        return -1;
    }
    if (realPath)
        *realPath = QLatin1Char('/') + walked.join(QLatin1Char('/'));
    return fd;
}

int openUserSubfolder(int dirFd, const QString& name, uid_t uid, gid_t gid, bool create, QString* error) {
    if (!plainName(name)) {
        *error = QStringLiteral("„%1“ ist kein Ordnername.").arg(name);
        errno = EINVAL;
        return -1;
    }
    const QByteArray n = QFile::encodeName(name);
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::openat(dirFd, n.constData(), flags);
    // Stays false when mkdirat() reports EEXIST: someone else was quicker, and that folder must
    // already belong to uid to be accepted.
    bool made = false;
    if (fd < 0 && errno == ENOENT && create) {
        if (::mkdirat(dirFd, n.constData(), 0700) == 0)
            made = true;
        else if (errno != EEXIST) {
            *error =
                QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden: %2.").arg(name, reasonOf(errno));
            return -1;
        }
        fd = ::openat(dirFd, n.constData(), flags);
    }
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            *error = QStringLiteral("Der Ordner „%1“ fehlt.").arg(name);
        else if (err == ELOOP || err == ENOTDIR)
            *error = QStringLiteral("„%1“ ist eine Verknüpfung oder kein Ordner; ihr wird nicht gefolgt.")
                         .arg(name);
        else
            *error =
                QStringLiteral("Der Ordner „%1“ kann nicht geöffnet werden: %2.").arg(name, reasonOf(err));
        // Building the message may have changed errno, and callers tell a missing folder by
        // ENOENT.
        errno = err;
        return -1;
    }
    struct stat st {};
    // The owner is read from the open descriptor, so renaming or swapping the entry afterwards has
    // no effect on the result.
    if (::fstat(fd, &st) == 0 && st.st_uid == uid)
        return fd;
    // What was made here a moment ago is still empty; anything else in its place is not handed over.
    if (made && ::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && folderIsEmpty(fd) &&
        ::fchown(fd, uid, gid) == 0)
        return fd;
    ::close(fd);
    *error =
        QStringLiteral("Der Ordner „%1“ gehört nicht dem Benutzer, der Tresko neu gestartet hat.").arg(name);
    errno = EPERM;
    return -1;
}

// Missing leaves *reason untouched, and *bytes is empty for every result but Read.
UserFileRead readUserFile(int dirFd, const QString& name, uid_t uid, qint64 maxBytes, QByteArray* bytes,
                          mode_t* mode, const QString& shownPath, QString* reason) {
    bytes->clear();
    if (!plainName(name)) {
        *reason = QStringLiteral("„%1“ ist kein Dateiname.").arg(name);
        return UserFileRead::Refused;
    }
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one; the type can only be checked once the descriptor
    // is there.
    const int fd = ::openat(dirFd, QFile::encodeName(name).constData(),
                            O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        if (err == ENOENT)
            return UserFileRead::Missing;
        *reason =
            err == ELOOP
                ? QStringLiteral("„%1“ ist eine Verknüpfung und wird nicht gelesen.").arg(shown(shownPath))
                : QStringLiteral("Die Datei „%1“ kann nicht gelesen werden: %2.")
                      .arg(shown(shownPath), reasonOf(err));
        return UserFileRead::Refused;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *reason =
            QStringLiteral("„%1“ ist keine gewöhnliche Datei und wird nicht gelesen.").arg(shown(shownPath));
        return UserFileRead::Refused;
    }
    if (st.st_uid != uid) {
        ::close(fd);
        *reason =
            QStringLiteral("„%1“ gehört nicht dem Benutzer, der Tresko neu gestartet hat, und wird nicht "
                           "gelesen.")
                .arg(shown(shownPath));
        return UserFileRead::Refused;
    }
    // Set before the content is read, so it may be filled in even when the result is Refused.
    if (mode)
        *mode = st.st_mode & 0777;
    char chunk[65536];
    while (true) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            bytes->clear();
            *reason = QStringLiteral("Fehler beim Lesen der Datei „%1“.").arg(shown(shownPath));
            return UserFileRead::Refused;
        }
        if (n == 0)
            break;
        // Counts the bytes really read, because the file may grow after fstat(). With a limit of
        // 100000, chunks of 65536 and 34464 are accepted, while 65536 and 34465 are refused before
        // the second is appended.
        if (bytes->size() + n > maxBytes) {
            ::close(fd);
            bytes->clear();
            *reason = QStringLiteral("Die Datei „%1“ ist größer als %2 MB und wird nicht gelesen.")
                          .arg(shown(shownPath))
                          .arg(std::max<qint64>(1, maxBytes / (1024 * 1024)));
            return UserFileRead::Refused;
        }
        bytes->append(chunk, n);
    }
    ::close(fd);
    return UserFileRead::Read;
}

// Writes a temporary file in the same folder and renames it over `name`. Until the rename succeeds
// the old file stays as it was, and a failed attempt removes the temporary one. Only the
// permission bits of `mode` are applied.
bool replaceUserFile(int dirFd, const QString& name, const QByteArray& bytes, uid_t uid, gid_t gid,
                     mode_t mode, const QString& shownPath, QString* error) {
    const QString failed =
        QStringLiteral("Die Datei „%1“ konnte nicht gespeichert werden").arg(shown(shownPath));
    if (!plainName(name)) {
        *error = failed + QLatin1Char('.');
        return false;
    }
    QByteArray temp;
    int fd = -1;
    // The name is a dot, the real name and eight hex digits, such as ".a.txt.0f3c9a21". O_EXCL
    // makes a taken name fail with EEXIST, the one error worth another try. Mode 0600 keeps others
    // out until owner and mode are set.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = QFile::encodeName(QStringLiteral(".%1.%2").arg(name).arg(
            QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        fd = ::openat(dirFd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        *error = failed + QStringLiteral(": %1.").arg(reasonOf(errno));
        return false;
    }
    // The new file is the user's before it holds anything.
    const bool given = (::fchown(fd, uid, gid) == 0 || (uid == ::geteuid() && gid == gid_t(-1))) &&
                       ::fchmod(fd, mode & 0777) == 0;
    // The chain stops at the first failing step, so errno belongs to that step. The fsync() comes
    // before the rename so that the name does not point to content that has not reached the disk.
    const bool written = given && writeAll(fd, bytes) && ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    if (!written || ::renameat(dirFd, temp.constData(), dirFd, QFile::encodeName(name).constData()) != 0) {
        // A failed rename has its reason in errno, an earlier failure in err; it is picked before
        // unlinkat() can overwrite errno.
        const int why = written ? errno : err;
        ::unlinkat(dirFd, temp.constData(), 0);
        *error = failed + QStringLiteral(": %1.").arg(reasonOf(why));
        return false;
    }
    ::fsync(dirFd);
    return true;
}

int openUserLog(const QString& path, uid_t uid, gid_t gid, QString* error) {
    const QString absolute =
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    // "/home/u/x.log" is cut at 7 into /home/u and x.log. "/x.log" is cut at 0, where the folder
    // part would be empty, so "/" is used. For "/" the name is empty and refused.
    const qsizetype cut = absolute.lastIndexOf(QLatin1Char('/'));
    const QString name = absolute.mid(cut + 1);
    const QString refused =
        QStringLiteral("Das Protokoll „%1“ kann nicht geschrieben werden: ").arg(shown(absolute));
    if (!plainName(name)) {
        *error = refused + QStringLiteral("Es ist keine Datei angegeben.");
        return -1;
    }
    QString why;
    const int dir = openFolderNoUserLinks(cut <= 0 ? QStringLiteral("/") : absolute.left(cut), nullptr, &why);
    if (dir < 0) {
        *error = refused + why;
        return -1;
    }
    struct stat folder {};
    if (::fstat(dir, &folder) != 0) {
        ::close(dir);
        *error = refused + reasonOf(errno) + QLatin1Char('.');
        return -1;
    }
    const QByteArray n = QFile::encodeName(name);
    // O_EXCL separates a file made by this call from one that was there before: only the former
    // may be given to uid, the latter must pass the checks on type and owner.
    int fd = ::openat(dir, n.constData(),
                      O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    if (fd >= 0) {
        // Made just now: the user's, unless it lies in a folder of root's.
        if (!onlyRootWrites(folder) && ::fchown(fd, uid, gid) != 0) {
            const int err = errno;
            ::close(fd);
            ::unlinkat(dir, n.constData(), 0);
            ::close(dir);
            *error = refused + reasonOf(err) + QLatin1Char('.');
            return -1;
        }
        ::close(dir);
        return fd;
    }
    if (errno == EEXIST)
        fd = ::openat(dir, n.constData(),
                      O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    // Holds the error of the second open if there was one, otherwise that of the first, and is
    // saved before close().
    const int err = errno;
    ::close(dir);
    if (fd < 0) {
        *error = refused + (err == ELOOP ? QStringLiteral("Es ist eine Verknüpfung; ihr wird nicht gefolgt.")
                                         : reasonOf(err) + QLatin1Char('.'));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = refused + QStringLiteral("Es ist keine gewöhnliche Datei.");
        return -1;
    }
    // A file of root's in a folder others can write to may be a hard link to one that belongs
    // elsewhere, so it is taken only where root alone can have put it.
    if (st.st_uid != uid && !(st.st_uid == 0 && onlyRootWrites(folder))) {
        ::close(fd);
        *error = refused +
                 QStringLiteral(
                     "Die Datei gehört nicht Ihnen (vielleicht stammt sie von einem früheren Lauf als "
                     "Administrator). Bitte löschen oder benennen Sie sie um; Tresko legt dann ein neues "
                     "Protokoll an.");
        return -1;
    }
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
    // O_NONBLOCK served only the opening and is cleared again. F_SETFL replaces the status flags
    // together, so O_APPEND has to be named again or writes would no longer go to the end.
    return fd;
}

} // namespace backup
