#pragma once

#include <QString>

namespace platform {

// Per-application INI file under the user's config folder; every key lives in group "Options".
// A file is read once and then served from memory as long as no other program changes it; every
// change is written at once, or, inside a Batch, once at the Batch's end.
class SettingsStore {
public:
    // Changes made while a Batch lives (in any store of this process) are written together when
    // the outermost one ends or commits, one write per file.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        // Writes what waits now; false with *error set (German) when a file could not be written or
        // a change made while the batch was open was refused.
        bool commit(QString* error = nullptr);

    private:
        bool m_open = true;
    };

    // An application name that is a path is encoded into a safe file name.
    explicit SettingsStore(const QString& applicationName);

    // A missing, unreadable or corrupt file yields the default.
    QString read(const QString& key, const QString& defaultValue = {}) const;
    // False when the file cannot be written; lastError() then holds a German message.
    bool write(const QString& key, const QString& value);
    void remove(const QString& key);

    QString fileName() const;
    QString lastError() const;

    // Empty string restores the default folder.
    static void setFolderForTests(const QString& dir);
    static QString folder();

private:
    QString writeValue(const QString& key, const QString& value);
    QString removeValue(const QString& key);

    QString m_fileName;
    QString m_lastError;
};

} // namespace platform
