// The file of stored SQL statements: one statement a line, Windows-1252 (UTF-8 where a statement
// needs it), CR LF.
#pragma once

#include <QString>
#include <QStringList>

namespace dialogs {

struct StatementFileContent {
    QStringList statements;
    bool ok = true;    // false: not (wholly) read; it must then not be written over
    bool utf8 = false; // the file was written as UTF-8 and was read as such
    QString error;     // German, when !ok
};

// A missing file is an empty, readable list.
StatementFileContent readStatementFile(const QString& path);
// Written whole to a new file that then takes the old one's place; false with a German reason.
bool writeStatementFile(const QString& path, const QStringList& statements, QString* error);
// A bare file name of the setting (the statements stay in the storage folder).
QString statementFileName(const QString& setting);

} // namespace dialogs
