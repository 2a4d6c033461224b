#include "backup/UserFolder.h"

#include "backup/SafeFiles.h"
#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <memory>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace backup {

namespace {

const QString FolderName = QStringLiteral("Folivo");
// Settings files and histories are small; this is far past anything the program writes.
constexpr qint64 MaxBytes = 64 * 1024 * 1024;

struct Copy {
    QString name;
    QByteArray lastKnown; // what the user's file holds as far as we know
    mode_t mode = 0600;
    QString refusal; // not taken in, so never put back
};

struct State {
    int configFd = -1;
    int folderFd = -1; // the user's "Folivo", once it exists
    QString userFolder;
    uid_t uid = 0;
    gid_t gid = 0;
    std::unique_ptr<QTemporaryDir> privateDir;
    QList<Copy> copies;
    QFileSystemWatcher* watcher = nullptr;
    QTimer* timer = nullptr;
};

State*& state() {
    static State* s = nullptr;
    return s;
}

QString privateFolderOf(const State& s) {
    return s.privateDir->path() + QLatin1Char('/') + FolderName;
}

void closeState(State* s) {
    if (s->folderFd >= 0)
        ::close(s->folderFd);
    if (s->configFd >= 0)
        ::close(s->configFd);
    delete s->watcher;
    delete s->timer;
    delete s;
}

void watch(State& s) {
    // A copy is replaced as a whole when it is saved: the folder tells, and a file changed in place.
    const QString folder = privateFolderOf(s);
    QStringList paths{folder};
    for (const Copy& copy : s.copies) {
        if (QFile::exists(folder + QLatin1Char('/') + copy.name))
            paths << folder + QLatin1Char('/') + copy.name;
    }
    const QStringList watched = s.watcher->files() + s.watcher->directories();
    for (const QString& path : paths) {
        if (!watched.contains(path) && !s.watcher->addPath(path) && !s.timer->isActive())
            s.timer->start(); // no notifications to be had: look now and then instead
    }
}

} // namespace

bool UserFolder::open(const QString& configFolder, uid_t uid, gid_t gid, const QStringList& names,
                      QString* error) {
    close();
    auto s = std::make_unique<State>();
    s->uid = uid;
    s->gid = gid;
    QString realConfig, why;
    s->configFd = openFolderNoUserLinks(configFolder, &realConfig, &why);
    if (s->configFd < 0) {
        *error = QStringLiteral("Der Ordner der Einstellungen kann nicht verwendet werden: %1").arg(why);
        return false;
    }
    struct stat st {};
    if (::fstat(s->configFd, &st) != 0 || st.st_uid != uid) {
        ::close(s->configFd);
        *error = QStringLiteral("Der Ordner der Einstellungen „%1“ gehört nicht dem Benutzer, der Tresko neu "
                                "gestartet hat.")
                     .arg(QDir::toNativeSeparators(configFolder));
        return false;
    }
    s->userFolder = QDir::cleanPath(realConfig + QLatin1Char('/') + FolderName);
    s->folderFd = openUserSubfolder(s->configFd, FolderName, uid, gid, false, &why);
    if (s->folderFd < 0 && errno != ENOENT) {
        ::close(s->configFd);
        *error = QStringLiteral("Der Ordner der Einstellungen „%1“ kann nicht verwendet werden: %2")
                     .arg(QDir::toNativeSeparators(s->userFolder), why);
        return false;
    }
    // Only root may enter it: what lies there is root's own work.
    s->privateDir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/Tresko-XXXXXX"));
    if (!s->privateDir->isValid() || !QDir(s->privateDir->path()).mkdir(FolderName)) {
        closeState(s.release());
        *error = QStringLiteral("Tresko kann keinen Arbeitsordner für die Einstellungen anlegen.");
        return false;
    }
    const QString privateFolder = privateFolderOf(*s);
    for (const QString& name : names) {
        Copy copy;
        copy.name = name;
        QByteArray bytes;
        mode_t mode = 0600;
        const UserFileRead read = s->folderFd < 0
                                      ? UserFileRead::Missing
                                      : readUserFile(s->folderFd, name, uid, MaxBytes, &bytes, &mode,
                                                     s->userFolder + QLatin1Char('/') + name, &copy.refusal);
        if (read == UserFileRead::Read) {
            QFile file(privateFolder + QLatin1Char('/') + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
                closeState(s.release());
                *error = QStringLiteral("Tresko kann die Einstellungen nicht übernehmen.");
                return false;
            }
            copy.lastKnown = bytes;
            copy.mode = mode;
        }
        s->copies.append(copy);
    }
    s->watcher = new QFileSystemWatcher;
    s->timer = new QTimer;
    s->timer->setInterval(500);
    QObject::connect(s->watcher, &QFileSystemWatcher::directoryChanged, [] { writeBack(); });
    QObject::connect(s->watcher, &QFileSystemWatcher::fileChanged, [] { writeBack(); });
    QObject::connect(s->timer, &QTimer::timeout, [] { writeBack(); });
    state() = s.release();
    watch(*state());
    return true;
}

bool UserFolder::isOpen() {
    return state() != nullptr;
}

QString UserFolder::privateConfigFolder() {
    return state() ? state()->privateDir->path() : QString();
}

QString UserFolder::refusal(const QString& privatePath) {
    const State* s = state();
    if (!s)
        return {};
    const QString path = QDir::cleanPath(privatePath);
    for (const Copy& copy : s->copies) {
        if (path == privateFolderOf(*s) + QLatin1Char('/') + copy.name)
            return copy.refusal;
    }
    return {};
}

QString UserFolder::shown(const QString& text) {
    const State* s = state();
    if (!s)
        return text;
    QString result = text;
    result.replace(QDir::toNativeSeparators(privateFolderOf(*s)), QDir::toNativeSeparators(s->userFolder));
    return result;
}

uid_t UserFolder::uid() {
    return state() ? state()->uid : ::getuid();
}

gid_t UserFolder::gid() {
    return state() ? state()->gid : ::getgid();
}

QString UserFolder::userHome() {
    if (!state())
        return {};
    const struct passwd* account = ::getpwuid(state()->uid);
    return account && account->pw_dir ? QFile::decodeName(account->pw_dir) : QString();
}

bool UserFolder::writeBack(QString* error) {
    State* s = state();
    if (!s)
        return true;
    QString first;
    const QString privateFolder = privateFolderOf(*s);
    for (Copy& copy : s->copies) {
        if (!copy.refusal.isEmpty())
            continue;
        QByteArray bytes;
        // A copy the program removed or could not write leaves the user's file as it is.
        if (!platform::readFileBytes(privateFolder + QLatin1Char('/') + copy.name, MaxBytes, &bytes))
            continue;
        if (bytes == copy.lastKnown)
            continue;
        QString why;
        if (s->folderFd < 0)
            s->folderFd = openUserSubfolder(s->configFd, FolderName, s->uid, s->gid, true, &why);
        if (s->folderFd >= 0 && replaceUserFile(s->folderFd, copy.name, bytes, s->uid, s->gid, copy.mode,
                                                s->userFolder + QLatin1Char('/') + copy.name, &why))
            copy.lastKnown = bytes;
        else if (first.isEmpty())
            first = why;
    }
    watch(*s);
    if (!first.isEmpty())
        qWarning("%s", qPrintable(first));
    if (error)
        *error = first;
    return first.isEmpty();
}

void UserFolder::close() {
    if (!state())
        return;
    writeBack();
    State* s = state();
    state() = nullptr;
    closeState(s);
}

} // namespace backup
