#pragma once

#include "data/Database.h"

#include <QString>
#include <functional>
#include <memory>

namespace dbtools {

using data::DbError;

// Numbers of file errors as the earlier runtime gave them.
namespace FileError {
constexpr int FileNotFound = 53;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
} // namespace FileError

// Tests stop the program at named points (every log line, every chunk of a copy, the
// engine's progress) to see what a cut-off run leaves behind.
void setStepHookForTests(std::function<void(const QString& point)> hook);
void reachStep(const QString& point);

DbError errorFromErrno(int err, const QString& path);

// "1,50 MB": bytes / 1024 / 1024, two decimals, the system's decimal separator.
QString sizeText(qint64 bytes);
DbError fileSize(const QString& path, qint64* size);
DbError removeFile(const QString& path);
// Refuses a file that is marked read-only (also for a user whom rights do not bind) or that cannot
// be replaced in its folder: such a file is left as it is.
DbError checkReplaceable(const QString& path);
// Flushes from to disc and renames it over to in one step, so to is always whole.
DbError replaceFile(const QString& from, const QString& to);
// Other processes that hold the file open.
QList<qint64> processesHolding(const QString& path);

// Sole use of one database file for the length of a command: no other process may hold it,
// and the engine's exclusive lock keeps newcomers out until release().
class ExclusiveDatabase {
public:
    ExclusiveDatabase();
    ~ExclusiveDatabase();
    ExclusiveDatabase(const ExclusiveDatabase&) = delete;
    ExclusiveDatabase& operator=(const ExclusiveDatabase&) = delete;

    DbError acquire(const QString& path);
    void release();
    bool isJet() const { return m_jet; }
    QString path() const { return m_path; }
    // Open connection holding the lock (none for a file of the earlier format).
    data::Database* database() { return m_db.get(); }

    // Byte copy of the file, placed under target only once complete and on disc.
    DbError copyTo(const QString& target);
    // The engine's compaction (a file of the earlier format is converted) into target, which
    // is then checked against the source and flushed to disc; on failure target is removed.
    DbError compactTo(const QString& target);

private:
    DbError verifyCopy(const QString& target);

    QString m_path;
    bool m_jet = false;
    std::unique_ptr<data::Database> m_db;
    int m_fd = -1; // closed only after m_db: closing any descriptor of the file drops its locks
};

} // namespace dbtools
