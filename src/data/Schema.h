// The two tables of the suite, written once here.
//
//   data::BuchSpalten()          // 37 column names in the standard order
//   data::createCatalogue(db)    // table Buch with every column and the picture Bild
//   data::createCatalogue(db, data::SchemaWidth::Old)  // first eight columns + Bild
//   data::createEmptyDatabase(path, data::Kind::Catalogue, &err)
//
// Text and memo columns are TEXT (so "0012" stays "0012"), the picture is a BLOB.
#pragma once

#include "data/SortKeys.h"

#include <QString>
#include <QStringList>

namespace data {

class Database;
struct DbError;

enum class Kind { Catalogue, Lending };
enum class SchemaWidth { Full, Old };
enum class ColumnType { Text, Memo, Picture };

inline const QString kBuchTable = QStringLiteral("Buch");
inline const QString kAusleihTable = QStringLiteral("Ausleihtabelle");
inline const QString kBildColumn = QStringLiteral("Bild");

const QStringList& BuchSpalten();      // 37 names, standard order
const QStringList& AusleihSpalten();   // 19 names, standard order
const QStringList& RichTextSpalten();  // the columns holding RTF documents
const QStringList& PfadlisteSpalten(); // Bildpfad, eBook, Multimedia

// Type of a column of Buch (Bild included); Text for every column of Ausleihtabelle.
ColumnType buchColumnType(const QString& column);
// Jet type word for the schema update statements ("Text" or "Memo").
QString jetTypeWord(ColumnType type);

// Columns present in the older, narrower tables that the schema update later widens.
QStringList oldBuchColumns();    // Autor .. Bildpfad (the first eight)
QStringList oldAusleihColumns(); // AusleihSpalten without Vorname and ISBN13

bool createCatalogue(Database& db, SchemaWidth width = SchemaWidth::Full);
bool createLending(Database& db, SchemaWidth width = SchemaWidth::Full);
// The indexes and German sort keys that keep counting, sorts and the letter filter of a big
// catalogue fast (part of every new catalogue; the schema update adds them to older ones).
bool ensureCatalogueIndexes(Database& db, const SortKeyProgress& progress = {});
// A new SQLite file holding the one empty table of its kind; fails when the file exists.
bool createEmptyDatabase(const QString& path, Kind kind, DbError* error = nullptr,
                         SchemaWidth width = SchemaWidth::Full);

} // namespace data
