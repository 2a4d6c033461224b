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
// was told to treat as its own.
QString helperProgram(const QString& name);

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
