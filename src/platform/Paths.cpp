/*
 * Works out where programs, shipped files and stored data lie, and handles file names in Windows
 * spelling. Most folder functions look first at an override in one mutex-guarded struct and then
 * ask Qt, the environment or the disk. Single folders come back with a trailing slash, so that
 * callers can append a name directly. Asking for a data folder also creates it, and storageFolder
 * writes a probe file to choose.
 */
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace platform {

namespace {

// An empty string means no override. The mutex guards all the other members.
struct Overrides {
    QMutex mutex;
    QString program;
    QString storage;
    QString system;
    QString windows;
    QStringList programs;
    bool programsSet = false;
};

Overrides& overrides() {
    static Overrides o;
    return o;
}

// The pointer to member lets the four folder strings share one locked access. The copy returned
// stays valid after the lock is gone.
QString get(QString Overrides::*member) {
    QMutexLocker lock(&overrides().mutex);
    return overrides().*member;
}

// The slash is added on the way in, so the getters can return an override as it is. An empty value
// lifts the override.
void set(QString Overrides::*member, const QString& value) {
    QMutexLocker lock(&overrides().mutex);
    overrides().*member = value.isEmpty() ? QString() : withTrailingSlash(value);
}

qsizetype lastSeparator(const QString& path) {
    // Gives -1 when there is no separator, so that fileNameOf takes mid(0), the whole name. In
    // "C:\a/b.txt" the later of the two counts and the name is "b.txt".
    return std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
}

QString suiteDataFolder(const QString& sub) {
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    // With base "/data" and sub "system" the result is "/data/Folivo/system/".
    const QString folder = withTrailingSlash(base) + QStringLiteral("Folivo/") + sub;
    QDir().mkpath(folder);
    return withTrailingSlash(folder);
}

bool folderIsWritable(const QString& folder) {
    // Permission bits alone miss read-only mounts; a real file (of a unique name, as other
    // programs of the suite may probe at the same time) tells.
    QTemporaryFile probe(folder + QStringLiteral(".folivo_probe_XXXXXX"));
    // folder must end in a slash, as the file name is appended directly. QTemporaryFile removes
    // the probe when it goes out of scope.
    return probe.open();
}

} // namespace

QString fileNameOf(const QString& path) {
    return path.mid(lastSeparator(path) + 1);
}

QString folderOf(const QString& path) {
    const qsizetype i = lastSeparator(path);
    // The separator stays: "a/b.txt" gives "a/", while "b.txt" gives an empty string.
    return i < 0 ? QString() : path.left(i + 1);
}

QString withTrailingSlash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(u'\\'))
        return folder;
    return folder + u'/';
}

QString helperProgram(const QString& name) {
    // This names the running program with links resolved and needs no QCoreApplication. An
    // override from setProgramFolder has no effect here.
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString beside = QFileInfo(self).absolutePath() + u'/' + name;
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString suite = suiteProgramFolder() + name;
    // When neither place has an executable, the path beside the program is returned, so the caller
    // has to test it, as HelpRequest::read does before it starts the reader.
    return QFileInfo(suite).isExecutable() ? suite : beside;
}

QString suiteProgramFolder() {
#ifdef FOLIVO_SUITE_FOLDER
    return withTrailingSlash(QStringLiteral(FOLIVO_SUITE_FOLDER));
#else
    return {};
#endif
}

QString shippedFilePath(const QString& name) {
    const QString own = programFolder() + name;
    if (QFileInfo::exists(own))
        return own;
    const QString suite = suiteProgramFolder();
    if (!suite.isEmpty() && QFileInfo::exists(suite + name))
        return suite + name;
    // Found in neither place: the caller gets the path in the program folder, which does not exist
    // at this point.
    return own;
}

QString programFolder() {
    const QString o = get(&Overrides::program);
    if (!o.isEmpty())
        return o;
    // applicationDirPath() needs an application object; until there is one, the current folder is
    // used.
    if (QCoreApplication::instance())
        return withTrailingSlash(QCoreApplication::applicationDirPath());
    return withTrailingSlash(QDir::currentPath());
}

QString storageFolder() {
    const QString o = get(&Overrides::storage);
    if (!o.isEmpty())
        return o;
    const QString program = programFolder();
    // Probed on each call without an override, so the answer can change if the folder's
    // permissions change while the program runs.
    if (folderIsWritable(program))
        return program;
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        return suiteDataFolder(QStringLiteral("data"));
    QDir().mkpath(data);
    return withTrailingSlash(data);
}

QString systemFolder() {
    const QString o = get(&Overrides::system);
    return o.isEmpty() ? suiteDataFolder(QStringLiteral("system")) : o;
}

QString windowsFolder() {
    const QString o = get(&Overrides::windows);
    return o.isEmpty() ? suiteDataFolder(QStringLiteral("windows")) : o;
}

QStringList systemProgramFolders() {
    {
        // The inner block releases the lock before PATH is read.
        QMutexLocker lock(&overrides().mutex);
        if (overrides().programsSet)
            return overrides().programs;
    }
    return qEnvironmentVariable("PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts);
}

void setSystemProgramFolders(const QStringList& folders) {
    QMutexLocker lock(&overrides().mutex);
    overrides().programs = folders;
    // An empty list lifts the override and PATH counts again.
    overrides().programsSet = !folders.isEmpty();
}

void setProgramFolder(const QString& folder) {
    set(&Overrides::program, folder);
}

void setStorageFolder(const QString& folder) {
    set(&Overrides::storage, folder);
}

void setSystemFolder(const QString& folder) {
    set(&Overrides::system, folder);
}

void setWindowsFolder(const QString& folder) {
    set(&Overrides::windows, folder);
}

QString findFileCaseInsensitive(const QString& folder, const QString& name) {
    if (folder.isEmpty() || name.isEmpty())
        return {};
    const QStringList parts = QString(name).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    // A part ".." is refused, so the name cannot climb out of folder.
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")))
        return {};
    QString current = withTrailingSlash(folder);
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        if (part == QStringLiteral("."))
            continue;
        const bool last = i == parts.size() - 1;
        QString found;
        // The exact spelling wins. Otherwise the folder is listed and the first entry that differs
        // only in case is taken: "Help\Index.CHM" in "/d" finds "/d/help/index.chm". The result
        // thus carries the spelling on disk, which the next part needs.
        if (QFileInfo::exists(current + part)) {
            found = part;
        } else {
            const QStringList entries = QDir(current).entryList(QDir::AllEntries | QDir::Hidden |
                                                                QDir::System | QDir::NoDotAndDotDot);
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    found = entry;
                    break;
                }
            }
        }
        if (found.isEmpty())
            return {};
        current += found;
        if (!last)
            current += u'/';
    }
    return current;
}

QString safeFileName(const QString& name) {
    QString out;
    const QByteArray utf8 = name.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8.at(i));
        // Bytes outside this set become "%" and two hex digits: "a/b" gives "a%2Fb" and "ü" gives
        // "%C3%BC". "%" itself is escaped, so different short names stay different. A dot in first
        // place is escaped too, so the result cannot be ".", ".." or a hidden file.
        const bool plain = (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                           b == '-' || b == '_' || b == ' ' || (b == '.' && i > 0);
        if (plain)
            out.append(QChar(b));
        else
            out.append(QStringLiteral("%%1").arg(b, 2, 16, QLatin1Char('0')).toUpper());
    }
    // An escape has two digits after its "%", so a lone "%" cannot come from another name.
    if (out.isEmpty())
        out = QStringLiteral("%");
    // File systems limit a name to 255 bytes; a long path keeps its start and a hash of the whole.
    constexpr qsizetype kMax = 180;
    // out is pure ASCII here, so its size is also its length in bytes. 163 characters, "~" and 16
    // hash digits make exactly 180, and long names with the same start still differ by their hash.
    if (out.size() > kMax) {
        const QByteArray hash = QCryptographicHash::hash(utf8, QCryptographicHash::Sha1).toHex().left(16);
        out = out.left(kMax - 17) + u'~' + QString::fromLatin1(hash);
    }
    return out;
}

} // namespace platform
