#include "platform/SettingsStore.h"

#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

#include <memory>
#include <sys/stat.h>
#include <unordered_map>

namespace platform {

namespace {

const QString kGroup = QStringLiteral("Options");

QMutex& folderMutex() {
    static QMutex m;
    return m;
}

QString& folderOverride() {
    static QString folder;
    return folder;
}

// QSettings reads what it can of any file and would overwrite the rest on the next write,
// so a file that is not INI text is recognised here first and left alone.
// A FIFO, a device behind a link or a file of that size is no settings file either.
bool looksLikeIni(const QString& fileName) {
    constexpr qint64 kMaxSettingsBytes = 64 * 1024 * 1024;
    QByteArray bytes;
    if (!readFileBytes(fileName, kMaxSettingsBytes, &bytes))
        return false;
    if (bytes.startsWith("\xEF\xBB\xBF")) // saved by an editor that marks UTF-8
        bytes.remove(0, 3);
    if (bytes.contains('\0'))
        return false;
    for (QByteArray line : bytes.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        if (line.startsWith('[') && line.endsWith(']'))
            continue;
        if (line.contains('='))
            continue;
        return false;
    }
    return true;
}

// The owner's missing write bit counts also for a user whom permissions do not bind: the file was
// marked read-only on purpose.
bool isReadOnly(const QFileInfo& info) {
    return info.exists() && (!info.isWritable() || !(info.permissions() & QFileDevice::WriteOwner));
}

QString describe(const QString& fileName, const QString& reason) {
    return QStringLiteral("Die Einstellungen konnten nicht gespeichert werden.\n%1\nDatei: %2")
        .arg(reason, QDir::toNativeSeparators(fileName));
}

// What tells that another program has changed the file since it was read.
struct Stamp {
    bool exists = false;
    qint64 size = 0;
    qint64 seconds = 0;
    qint64 nanoseconds = 0;
    quint64 inode = 0;
    quint64 device = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QString& fileName) {
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0)
        return {};
    return {true,
            qint64(st.st_size),
            qint64(st.st_mtim.tv_sec),
            qint64(st.st_mtim.tv_nsec),
            quint64(st.st_ino),
            quint64(st.st_dev)};
}

// One file as this process knows it: parsed once, read again only when it changed on disc.
struct CachedFile {
    std::unique_ptr<QSettings> settings;
    Stamp stamp;
    bool known = false; // stamp and ini describe the file as it was last looked at
    bool ini = true;    // false: not INI text, left alone
    bool dirty = false; // changes waiting for the end of a batch
};

// QSettings writes its file at the next pass of the event loop after a change. We write when a
// change or a batch ends, so a batch that lets events through (a start) stays one write.
class NoDeferredWrite : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::UpdateRequest; }
};

QMutex& cacheMutex() {
    static QMutex m;
    return m;
}

std::unordered_map<QString, CachedFile>& cache() {
    static std::unordered_map<QString, CachedFile> files;
    return files;
}

int& batchDepth() {
    static int depth = 0;
    return depth;
}

// The caller holds the cache mutex.
CachedFile& cachedFile(const QString& fileName) {
    CachedFile& file = cache()[fileName];
    // Waiting changes are newer than the disc; within a batch the file is taken as read.
    if (file.settings && (file.dirty || batchDepth() > 0))
        return file;
    const Stamp now = stampOf(fileName);
    if (file.known && now == file.stamp)
        return file;
    file.known = true;
    file.stamp = now;
    file.ini = !now.exists || looksLikeIni(fileName);
    // QSettings would read it too, and wait on a FIFO as long as it has no writer.
    if (!file.ini)
        return file;
    if (!file.settings) {
        file.settings = std::make_unique<QSettings>(fileName, QSettings::IniFormat);
        file.settings->installEventFilter(new NoDeferredWrite(file.settings.get()));
    } else
        file.settings->sync(); // another program changed it: read it again
    return file;
}

// Writes the file's changes; the caller holds the cache mutex. An empty string when all went well;
// otherwise the changes stay waiting for the next write.
QString flush(const QString& fileName, CachedFile& file, const QString& key = {}, const QString& value = {}) {
    QSettings& settings = *file.settings;
    const Stamp before = file.stamp;
    settings.sync();
    file.stamp = stampOf(fileName);
    // QSettings reports a format error for a file that began with a byte-order mark even though it
    // wrote it well; what counts is whether the file was written and holds the value now.
    const bool written =
        settings.status() == QSettings::NoError ||
        (settings.status() == QSettings::FormatError && file.stamp.exists && !(file.stamp == before) &&
         (key.isEmpty() || QSettings(fileName, QSettings::IniFormat).value(key) == value));
    file.dirty = !written;
    if (written)
        return {};
    return describe(fileName, settings.status() == QSettings::AccessError
                                  ? QStringLiteral("Kein Schreibzugriff auf die Datei.")
                                  : QStringLiteral("Die Datei hat ein ungültiges Format."));
}

// Writes every file with waiting changes; the caller holds the cache mutex.
QString flushAll() {
    QString error;
    for (auto& [fileName, file] : cache()) {
        if (!file.dirty)
            continue;
        const QString failed = flush(fileName, file);
        if (error.isEmpty())
            error = failed;
    }
    return error;
}

QString storedText(const QVariant& value) {
    // A hand-edited "a, b" comes back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

} // namespace

SettingsStore::Batch::Batch() {
    QMutexLocker lock(&cacheMutex());
    ++batchDepth();
}

SettingsStore::Batch::~Batch() {
    commit();
}

bool SettingsStore::Batch::commit(QString* error) {
    QMutexLocker lock(&cacheMutex());
    if (m_open) {
        m_open = false;
        --batchDepth();
    }
    if (batchDepth() > 0)
        return true;
    const QString failed = flushAll();
    if (error)
        *error = failed;
    return failed.isEmpty();
}

SettingsStore::SettingsStore(const QString& applicationName)
    : m_fileName(folder() + safeFileName(applicationName) + QStringLiteral(".ini")) {}

void SettingsStore::setFolderForTests(const QString& dir) {
    QMutexLocker lock(&folderMutex());
    folderOverride() = dir.isEmpty() ? QString() : withTrailingSlash(dir);
}

QString SettingsStore::folder() {
    {
        QMutexLocker lock(&folderMutex());
        if (!folderOverride().isEmpty())
            return folderOverride();
    }
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.config");
    return withTrailingSlash(base) + QStringLiteral("Folivo/");
}

QString SettingsStore::read(const QString& key, const QString& defaultValue) const {
    QMutexLocker lock(&cacheMutex());
    CachedFile& file = cachedFile(m_fileName);
    if (!file.stamp.exists && !file.dirty)
        return defaultValue;
    if (!file.ini || file.settings->status() == QSettings::AccessError)
        return defaultValue;
    const QVariant value = file.settings->value(kGroup + u'/' + key);
    return value.isValid() ? storedText(value) : defaultValue;
}

bool SettingsStore::write(const QString& key, const QString& value) {
    m_lastError.clear();
    const QFileInfo info(m_fileName);
    if (!QDir().mkpath(info.absolutePath())) {
        m_lastError = describe(m_fileName, QStringLiteral("Der Ordner kann nicht angelegt werden."));
        return false;
    }
    if (isReadOnly(info)) {
        m_lastError = describe(m_fileName, QStringLiteral("Die Datei ist schreibgeschützt."));
        return false;
    }
    QMutexLocker lock(&cacheMutex());
    CachedFile& file = cachedFile(m_fileName);
    if (!file.ini) {
        m_lastError =
            describe(m_fileName, QStringLiteral("Die Datei ist beschädigt oder keine Einstellungsdatei; "
                                                "sie wurde nicht verändert."));
        return false;
    }
    QSettings& settings = *file.settings;
    const QString fullKey = kGroup + u'/' + key;
    // A value that is stored already costs no write.
    if (!file.dirty && file.stamp.exists && settings.contains(fullKey) &&
        storedText(settings.value(fullKey)) == value)
        return true;
    settings.setValue(fullKey, value);
    file.dirty = true;
    if (batchDepth() > 0)
        return true;
    m_lastError = flush(m_fileName, file, fullKey, value);
    return m_lastError.isEmpty();
}

void SettingsStore::remove(const QString& key) {
    m_lastError.clear();
    const QFileInfo info(m_fileName);
    if (!info.exists())
        return;
    if (isReadOnly(info)) {
        m_lastError = describe(m_fileName, QStringLiteral("Die Datei kann nicht geändert werden."));
        return;
    }
    QMutexLocker lock(&cacheMutex());
    CachedFile& file = cachedFile(m_fileName);
    const QString fullKey = kGroup + u'/' + key;
    if (!file.ini) {
        m_lastError = describe(m_fileName, QStringLiteral("Die Datei kann nicht geändert werden."));
        return;
    }
    if (!file.settings->contains(fullKey))
        return;
    file.settings->remove(fullKey);
    file.dirty = true;
    if (batchDepth() > 0)
        return;
    if (!flush(m_fileName, file).isEmpty())
        m_lastError = describe(m_fileName, QStringLiteral("Kein Schreibzugriff auf die Datei."));
}

QString SettingsStore::fileName() const {
    return m_fileName;
}

QString SettingsStore::lastError() const {
    return m_lastError;
}

} // namespace platform
