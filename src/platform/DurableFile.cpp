#include "platform/DurableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool syncPath(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int err = errno;
    ::close(fd);
    errno = err;
    return ok;
}

// No writer of ours puts a file where something other than a regular file stands: renaming over a
// link would cut a link the user made, and writing through one reaches whatever it points to.
enum class Target { Missing, Regular, Other, Unknown };

Target targetKind(const QByteArray& name, struct stat* st) {
    if (::lstat(name.constData(), st) != 0)
        return errno == ENOENT ? Target::Missing : Target::Unknown;
    if (S_ISLNK(st->st_mode))
        return Target::Other;
    return S_ISREG(st->st_mode) ? Target::Regular : Target::Other;
}

QString notReplaced(const struct stat& st) {
    return S_ISLNK(st.st_mode)
               ? QStringLiteral("An ihrer Stelle steht eine Verknüpfung; sie wird nicht ersetzt.")
               : QStringLiteral("An ihrer Stelle steht keine gewöhnliche Datei; sie wird nicht ersetzt.");
}

// A new file beside the target, made only where no file of its name exists.
int createBeside(const QString& path, QByteArray* tempName) {
    const QFileInfo info(path);
    const QByteArray stem = QFile::encodeName(info.absolutePath() + u'/' + u'.' + info.fileName());
    for (int attempt = 0; attempt < 100; ++attempt) {
        *tempName = stem + ".neu-" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd =
            ::open(tempName->constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const size_t chunk = size_t(std::min<qsizetype>(bytes.size() - done, 1 << 20));
        const ssize_t n = ::write(fd, bytes.constData() + done, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

bool syncFile(const QString& path) {
    return syncPath(path, 0);
}

bool syncFolderOf(const QString& path) {
    return syncPath(QFileInfo(path).absolutePath(), O_DIRECTORY);
}

bool replaceFile(const QString& from, const QString& to) {
    struct stat st {};
    const QByteArray target = QFile::encodeName(to);
    if (const Target kind = targetKind(target, &st); kind == Target::Other || kind == Target::Unknown) {
        if (kind == Target::Other)
            errno = EEXIST;
        return false;
    }
    if (!syncFile(from))
        return false;
    if (std::rename(QFile::encodeName(from).constData(), target.constData()) != 0)
        return false;
    syncFolderOf(to);
    return true;
}

QString writeFailureReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("Der Datenträger ist voll.");
    case EFBIG:
        return QStringLiteral("Die Datei ist größer, als hier erlaubt ist.");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt.");
    case EACCES:
    case EPERM:
        return QStringLiteral("Kein Schreibzugriff auf die Datei oder ihren Ordner.");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("Der Ordner der Datei fehlt.");
    case EIO:
        return QStringLiteral("Beim Schreiben auf den Datenträger ist ein Fehler aufgetreten.");
    default:
        return QStringLiteral("Die Datei konnte nicht geschrieben werden (Fehler %1).").arg(error);
    }
}

bool writeFileReplacing(const QString& path, const QByteArray& bytes, QString* reason) {
    const QByteArray target = QFile::encodeName(path);
    QString localReason;
    QString& why = reason ? *reason : localReason;
    why.clear();
    struct stat old {};
    const Target kind = targetKind(target, &old);
    if (kind == Target::Other) {
        why = notReplaced(old);
        return false;
    }
    if (kind == Target::Unknown) {
        why = writeFailureReason(errno);
        return false;
    }
    // The owner's missing write bit counts also for root: the file was made read-only on purpose.
    if (kind == Target::Regular && (!(old.st_mode & S_IWUSR) || ::access(target.constData(), W_OK) != 0)) {
        why = QStringLiteral("Die Datei ist schreibgeschützt.");
        return false;
    }
    QByteArray temp;
    const int fd = createBeside(path, &temp);
    if (fd < 0) {
        why = writeFailureReason(errno);
        return false;
    }
    // The new file takes the old one's rights and, for a writer running as root, its owner.
    bool ok = true;
    if (kind == Target::Regular) {
        ok = ::fchmod(fd, old.st_mode & 07777) == 0;
        if (ok && ::geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0))
            ok = ::fchown(fd, old.st_uid, old.st_gid) == 0;
    }
    // The size is asked of the disk: a write that was cut short shows there, whatever was reported.
    struct stat written {};
    ok = ok && writeAll(fd, bytes) && ::fsync(fd) == 0 && ::fstat(fd, &written) == 0;
    int err = errno;
    if (ok && written.st_size != bytes.size()) {
        ok = false;
        err = 0;
    }
    if (::close(fd) != 0 && ok && errno != EINTR) {
        ok = false;
        err = errno;
    }
    // Something may have been put in the target's place meanwhile.
    if (ok) {
        struct stat now {};
        if (targetKind(target, &now) == Target::Other) {
            ::unlink(temp.constData());
            why = notReplaced(now);
            return false;
        }
        ok = std::rename(temp.constData(), target.constData()) == 0;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        why = err == 0 ? QStringLiteral("Die Datei wurde nicht vollständig geschrieben.")
                       : writeFailureReason(err);
        return false;
    }
    syncFolderOf(path);
    return true;
}

} // namespace platform
