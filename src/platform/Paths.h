#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// Both '/' and '\' separate, so paths stored by the Windows version still split.
QString fileNameOf(const QString& path);
// Keeps the trailing separator; empty when the path has none.
QString folderOf(const QString& path);
// Appends '/' unless the folder already ends with a separator; empty stays empty.
QString withTrailingSlash(const QString& folder);

// A helper program of ours that lies beside the running executable, whatever folder the program
// was told to treat as its own; else the one in the suite's program folder.
QString helperProgram(const QString& name);

// The folder the suite's programs and shipped files were built into. A program copied elsewhere
// (the backup tool into the folder it backs up) finds the suite's files there.
QString suiteProgramFolder();
// A shipped file (the help, say): in the program folder, else in the suite's program folder; the
// program folder's path when neither holds it.
QString shippedFilePath(const QString& name);

// All folders below end with '/'.
QString programFolder();
// Program folder when writable, else the suite's data folder.
QString storageFolder();
// Stand-ins for the Windows system and Windows folders (per user, created on first use).
QString systemFolder();
QString windowsFolder();

// Folders this system's own programs lie in (the search path); tests set their own.
QStringList systemProgramFolders();
void setSystemProgramFolders(const QStringList& folders);

// Overrides for tests; an empty string restores the default.
void setProgramFolder(const QString& folder);
void setStorageFolder(const QString& folder);
void setSystemFolder(const QString& folder);
void setWindowsFolder(const QString& folder);

// Full path of the entry below folder whose name matches case-insensitively, or empty.
// The name may hold subfolders ("html\index.html"); ".." is refused.
QString findFileCaseInsensitive(const QString& folder, const QString& name);

// A name (possibly a whole path) turned into one safe file name: no separators, no leading
// dot, distinct names stay distinct.
QString safeFileName(const QString& name);

} // namespace platform
