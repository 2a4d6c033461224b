// German sort keys kept beside the text of the catalogue, so sorts and the letter filter run
// through a binary index instead of comparing every pair of rows with the German collation.
//
//   data::germanSortKey("Äpfel") < data::germanSortKey("Apfelbaum")  // bytewise, as the collation
//   data::ensureSortKeys(db, progress);   // adds or refreshes the keys of Buch (one transaction)
//   if (data::sortKeysReady(db)) sql = data::keyedKeyQuery(sql);   // for a key query on Buch
//
// Buch carries one key column per keyed text column (SortAutor beside Autor ...), indexed. Triggers
// in plain SQL clear a row's keys when any program inserts it or changes Autor or Titel (or writes
// keys itself); this program makes the missing ones, found through a partial index, when it opens
// the catalogue writable and before it sorts by them. Keys are only used when they were made by the
// collation this program runs with (its version is kept in the file's user_version); a read-only
// catalogue without them, or with keys missing, sorts on the slower path through the collation.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace data {

class Database;

// Binary-comparable key of a text in German order (case-insensitive, umlauts beside their base
// letter): memcmp order of two keys equals germanCompare of the texts.
QByteArray germanSortKey(const QString& text);

// Registers german_sort_key(text) -> blob (deterministic; Null stays Null).
void registerSortKeyFunction(sqlite3* db);
// The key german_sort_key() makes of a statement's cell, so the one a key column holds for that
// value; none for Null.
std::optional<QByteArray> germanSortKeyOf(sqlite3_stmt* row, int column);

// Keyed columns of Buch and the name of each one's key column.
const QStringList& sortKeyedColumns();
QString sortKeyColumn(const QString& column); // empty when the column has no key
bool isSortKeyColumn(const QString& name);

// Whether the open database holds current keys for every row of Buch; missing ones are made first
// where the file may be written.
bool sortKeysReady(Database& db);
// Whether a writable catalogue lacks keys (or rows' keys) that ensureSortKeys would add.
bool sortKeysMissing(Database& db);

// Adds the key columns, triggers and indexes to Buch, or redoes keys made by another collation
// version or under the triggers of an earlier release, or makes the rows' missing keys, in one
// transaction (inside the caller's when one is open). Nothing else changes.
// progress(done, total) is called now and then while rows are keyed.
using SortKeyProgress = std::function<void(qint64 done, qint64 total)>;
bool ensureSortKeys(Database& db, const SortKeyProgress& progress = {});

// A progress display for keying a catalogue that a program opens writable; set by the programs.
void setSortKeyProgressHandler(SortKeyProgress handler);
const SortKeyProgress& sortKeyProgressHandler();

// Rewrites the FROM part of a key query on Buch (translated dialect: "FROM Buch [WHERE ..]
// [ORDER BY ..]") to sort the whole table by the keys through their index; a filtered query stays
// as it is. Same rows; rows the collation holds equal may come in another order.
QString keyedKeyQuery(const QString& fromAndRest);

// Where a statement's trailing ORDER BY begins (depth 0, outside literals and names), -1 for none.
int orderByAt(const QString& sql);

// A filtered key query on Buch ordered only by keyed columns, split for sorting its matches
// here: the filter without its order, the whole table's key walk in that order, and the order.
// Rows equal in every term come by rowid, ascending or descending as the first term.
struct KeyedFilter {
    QString filter;         // "FROM Buch WHERE .."
    QString walk;           // "FROM Buch ORDER BY SortAutor .."
    QStringList columns;    // the ordering columns, "Autor" ...
    QList<bool> descending; // per column
    // " ORDER BY <first column>" when a term of the filter tests that column alone: read in the
    // order of an index on it, the filter passes over most rows without fetching them.
    QString readOrder;
};
// False when the query is not of that shape (no filter, another order, grouping ...).
bool keyedFilter(const QString& fromAndRest, KeyedFilter* out);

// True when the engine reads the rows of a query in the order of an index, without sorting them.
bool readsInIndexOrder(Database& db, const QString& sql);
// True when the engine reads every row of `table` for a query and nothing else: no index, no sort.
bool readsWholeTable(Database& db, const QString& sql, const QString& table);

} // namespace data
