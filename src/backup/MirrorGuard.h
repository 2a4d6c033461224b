#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class SettingsStore;
}

namespace backup {

// What keeps a mirror from deleting what it did not put there.

// The parameters make rsync delete in the target what the source lacks.
bool deletesInTarget(const QStringList& parameter);

// The log file the parameters name (--log-file=X or --log-file X); empty without one.
QString logFileOf(const QStringList& parameter);
// The parameters with their log file replaced.
QStringList withLogFile(const QStringList& parameter, const QString& logFile);

struct DeletionCount {
    bool started = false;
    bool known = false;
    int files = 0;
    int folders = 0;
    QString error; // why it is not known
};

// What a run of the mirror would delete in the target, from a dry run of the tool itself with the
// same parameters (without its log, which a dry run must not write).
DeletionCount countDeletions(const QString& program, const QStringList& parameter, const QString& source,
                             const QString& target);

// The folder holds anything at all; one that cannot be read counts as holding something.
bool folderHoldsAnything(const QString& folder);

// Source and target folders (links resolved) that a successful mirroring run of this program filled.
bool wasMirrored(const platform::SettingsStore& store, const QString& source, const QString& target);
bool rememberMirror(platform::SettingsStore& store, const QString& source, const QString& target);

// The German question before a mirror into a folder it did not fill.
QString mirrorQuestion(const QString& target, const QString& source, const DeletionCount& count);

} // namespace backup
