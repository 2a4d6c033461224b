#include "platform/SettingsStore.h"

#include "platform/DurableFile.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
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

// INI text as QSettings writes it and reads it back: a section per group, keys and values escaped
// the same way, so that files of earlier versions and hand edits read the same.
void appendKey(const QString& key, QByteArray& out) {
    static const char hex[] = "0123456789ABCDEF";
    for (const QChar c : key) {
        const char16_t ch = c.unicode();
        if (ch == u'/') {
            out += '\\';
        } else if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9') ||
                   ch == u'_' || ch == u'-' || ch == u'.') {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += hex[ch / 16];
            out += hex[ch % 16];
        } else {
            out += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(ch >> shift) & 0xF];
        }
    }
}

bool isHexDigit(char16_t ch) {
    return (ch >= u'0' && ch <= u'9') || (ch >= u'a' && ch <= u'f') || (ch >= u'A' && ch <= u'F');
}

void appendString(const QString& text, QByteArray& out, bool utf8 = true) {
    const qsizetype start = out.size();
    bool quote = false;
    bool escapeHexDigit = false;
    for (const QChar c : text) {
        const char16_t ch = c.unicode();
        if (ch == u';' || ch == u',' || ch == u'=')
            quote = true;
        if (escapeHexDigit && isHexDigit(ch)) {
            out += "\\x" + QByteArray::number(uint(ch), 16);
            continue;
        }
        escapeHexDigit = false;
        switch (ch) {
        case u'\0':
            out += "\\0";
            escapeHexDigit = true;
            break;
        case u'\a':
            out += "\\a";
            break;
        case u'\b':
            out += "\\b";
            break;
        case u'\f':
            out += "\\f";
            break;
        case u'\n':
            out += "\\n";
            break;
        case u'\r':
            out += "\\r";
            break;
        case u'\t':
            out += "\\t";
            break;
        case u'\v':
            out += "\\v";
            break;
        case u'"':
        case u'\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1F || (ch >= 0x7F && !utf8)) {
                out += "\\x" + QByteArray::number(uint(ch), 16);
                escapeHexDigit = true;
            } else if (utf8) {
                out += QString(c).toUtf8();
            } else {
                out += char(ch);
            }
        }
    }
    if (quote || (out.size() > start && (out.at(start) == ' ' || out.back() == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// A value starting with '@' would be read as a typed one.
QString plainText(const QString& text) {
    return text.startsWith(u'@') ? u'@' + text : text;
}

void appendValue(const QVariant& value, QByteArray& out) {
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        out += "@Invalid()";
        break;
    case QMetaType::QStringList: {
        const QStringList items = value.toStringList();
        if (items.isEmpty())
            out += "@Invalid()";
        for (qsizetype i = 0; i < items.size(); ++i) {
            if (i > 0)
                out += ", ";
            appendString(plainText(items.at(i)), out);
        }
        break;
    }
    case QMetaType::QByteArray:
        appendString(QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + u')', out,
                     false);
        break;
    default:
        appendString(plainText(value.toString()), out);
    }
}

QByteArray iniText(const QMap<QString, QVariant>& values) {
    // Keys without a group belong to [General]; a group of that name is written escaped.
    QMap<QString, QList<QPair<QString, QVariant>>> sections;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const qsizetype slash = it.key().indexOf(u'/');
        const QString section = slash < 0 ? QString() : it.key().left(slash);
        sections[section].append({slash < 0 ? it.key() : it.key().mid(slash + 1), it.value()});
    }
    QByteArray out;
    for (auto it = sections.cbegin(); it != sections.cend(); ++it) {
        if (!out.isEmpty())
            out += '\n';
        out += '[';
        if (it.key().isEmpty())
            out += "General";
        else if (it.key().compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
            out += "%General";
        else
            appendKey(it.key(), out);
        out += "]\n";
        for (const auto& [key, value] : it.value()) {
            appendKey(key, out);
            out += '=';
            appendValue(value, out);
            out += '\n';
        }
    }
    return out;
}

// One file as this process knows it: parsed once, read again only when it changed on disc.
// QSettings only parses; it is never asked to write, for its file writer can report a cut-short
// write as done. The file is written by writeFileReplacing.
struct CachedFile {
    QMap<QString, QVariant> values;
    Stamp stamp;
    bool known = false;   // stamp and ini describe the file as it was last looked at
    bool loaded = false;  // values hold the file (or nothing, for a missing file)
    bool ini = true;      // false: not INI text, left alone
    bool readable = true; // false: the file could not be read
    bool dirty = false;   // changes waiting for a write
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

// The first change refused while a batch was open; the batch's end reports it.
QString& batchFailure() {
    static QString error;
    return error;
}

void noteBatchFailure(const QString& error) {
    if (error.isEmpty())
        return;
    QMutexLocker lock(&cacheMutex());
    if (batchDepth() > 0 && batchFailure().isEmpty())
        batchFailure() = error;
}

void load(const QString& fileName, CachedFile& file) {
    const QSettings settings(fileName, QSettings::IniFormat);
    file.values.clear();
    for (const QString& key : settings.allKeys())
        file.values.insert(key, settings.value(key));
    file.readable = settings.status() != QSettings::AccessError;
    file.loaded = true;
}

// The caller holds the cache mutex.
CachedFile& cachedFile(const QString& fileName) {
    CachedFile& file = cache()[fileName];
    // Waiting changes are newer than the disc; within a batch the file is taken as read.
    if (file.loaded && (file.dirty || batchDepth() > 0))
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
    load(fileName, file); // another program may have changed it: read it again
    return file;
}

// Writes the file's changes; the caller holds the cache mutex. An empty string when all went well;
// otherwise the changes stay waiting for the next write and the file on disc stays as it was.
QString flush(const QString& fileName, CachedFile& file) {
    QString reason;
    if (!writeFileReplacing(fileName, iniText(file.values), &reason))
        return describe(fileName, reason);
    file.stamp = stampOf(fileName);
    file.dirty = false;
    return {};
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
    QString failed = flushAll();
    if (failed.isEmpty())
        failed = batchFailure();
    batchFailure().clear();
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
    if (!file.ini || !file.readable)
        return defaultValue;
    const QVariant value = file.values.value(kGroup + u'/' + key);
    return value.isValid() ? storedText(value) : defaultValue;
}

bool SettingsStore::write(const QString& key, const QString& value) {
    m_lastError = writeValue(key, value);
    noteBatchFailure(m_lastError);
    return m_lastError.isEmpty();
}

void SettingsStore::remove(const QString& key) {
    m_lastError = removeValue(key);
    noteBatchFailure(m_lastError);
}

QString SettingsStore::writeValue(const QString& key, const QString& value) {
    const QFileInfo info(m_fileName);
    if (!QDir().mkpath(info.absolutePath()))
        return describe(m_fileName, QStringLiteral("Der Ordner kann nicht angelegt werden."));
    if (isReadOnly(info))
        return describe(m_fileName, QStringLiteral("Die Datei ist schreibgeschützt."));
    QMutexLocker lock(&cacheMutex());
    CachedFile& file = cachedFile(m_fileName);
    if (!file.ini)
        return describe(m_fileName, QStringLiteral("Die Datei ist beschädigt oder keine Einstellungsdatei; "
                                                   "sie wurde nicht verändert."));
    const QString fullKey = kGroup + u'/' + key;
    // A value that is stored already costs no write.
    if (!file.dirty && file.stamp.exists && file.values.contains(fullKey) &&
        storedText(file.values.value(fullKey)) == value)
        return {};
    file.values.insert(fullKey, value);
    file.dirty = true;
    if (batchDepth() > 0)
        return {};
    return flush(m_fileName, file);
}

QString SettingsStore::removeValue(const QString& key) {
    const QFileInfo info(m_fileName);
    if (!info.exists())
        return {};
    if (isReadOnly(info))
        return describe(m_fileName, QStringLiteral("Die Datei kann nicht geändert werden."));
    QMutexLocker lock(&cacheMutex());
    CachedFile& file = cachedFile(m_fileName);
    const QString fullKey = kGroup + u'/' + key;
    if (!file.ini)
        return describe(m_fileName, QStringLiteral("Die Datei kann nicht geändert werden."));
    if (!file.values.contains(fullKey))
        return {};
    file.values.remove(fullKey);
    file.dirty = true;
    if (batchDepth() > 0)
        return {};
    return flush(m_fileName, file);
}

QString SettingsStore::fileName() const {
    return m_fileName;
}

QString SettingsStore::lastError() const {
    return m_lastError;
}

} // namespace platform
