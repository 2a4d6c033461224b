#pragma once

#include <QString>

namespace data {

// Jet error numbers the windows test for.
namespace JetError {
constexpr int FileNotFound = 3024;    // "Datei '...' nicht gefunden."
constexpr int NoSpace = 3026;         // not enough space on the disk
constexpr int ReadOnly = 3027;        // database or object is read-only
constexpr int InUse = 3045;           // file in use by another program
constexpr int CannotOpen = 3051;      // no permission / cannot open
constexpr int Locked = 3260;          // record locked by another user
constexpr int SyntaxError = 3075;     // syntax error in an expression
constexpr int QueryInput = 3078;      // input table or query not found
constexpr int UnknownField = 3061;    // too few parameters / unknown name
constexpr int NotSelect = 3065;       // record source is not one SELECT
constexpr int NotDatabase = 3343;     // unrecognised database format
constexpr int TableMissing = 3376;    // "Tabelle '...' ist nicht vorhanden."
constexpr int ColumnExists = 3380;    // "Feld '...' ist bereits in Tabelle '...' vorhanden."
constexpr int Corrupt = 3049;         // database damaged
constexpr int Generic = 3146;         // any other engine failure, with its own text
constexpr int NoCurrentRecord = 3021; // no current record
constexpr int OldFormat = 3446;       // earlier format: must be converted first
constexpr int Timeout = 3234;         // a statement ran too long and was interrupted
constexpr int TooLarge = 3035;        // a result read whole outgrew its memory bound
} // namespace JetError

struct DbError {
    int number = 0;
    QString description;
    bool isError() const { return number != 0; }
    // "<number> <description>" as the error boxes show it; empty when no error.
    QString text() const { return number ? QString::number(number) + u' ' + description : QString(); }
};

// The error of the given number in its one German wording, '%1' and '%2' filled in. Generic
// and SyntaxError carry the engine's own message as '%1'.
DbError jetError(int number, const QString& arg1 = {}, const QString& arg2 = {});

} // namespace data
