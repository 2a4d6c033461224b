// German sort keys kept beside the text of the catalogue, so sorts and the letter filter run
// through a binary index instead of comparing every pair of rows with the German collation.
//
//   data::germanSortKey("Äpfel") < data::germanSortKey("Apfelbaum")  // bytewise, as the collation
//   data::ensureSortKeys(db, progress);   // adds or refreshes the keys of Buch (one transaction)
//   if (data::sortKeysReady(db)) sql = data::keyedKeyQuery(sql);   // for a key query on Buch
//
// The keys live in a narrow table of their own, BuchSchluessel (BuchZeile = the book's rowid,
// SchluesselAutor, SchluesselTitel), indexed: keying a large catalogue writes a few small rows
// per book instead of rewriting every book with its cover. Triggers in plain SQL mark a book's keys
// as to be made (Neu) when any program inserts it or changes Autor, Titel or its rowid, drop them
// with the book, and mark keys written, moved or deleted by anyone but this program; this program
// makes the marked ones, found through a partial index, when it opens the catalogue writable and
// before it sorts by them. Keys are only used when they were made by the collation this program
// runs with (its version is kept in the file's user_version); a read-only catalogue without them,
// or with keys marked, sorts on the slower path through the collation. Catalogues of an earlier
// release kept the keys in Buch's own columns SortAutor and SortTitel; those stay, unused and
// hidden, since dropping them would rewrite every book.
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

// Keyed columns of Buch and the name of each one's column in the key table.
const QStringList& sortKeyedColumns();
QString sortKeyColumn(const QString& column); // empty when the column has no key
// The key table and its column holding the book's rowid.
const QString& sortKeyTable();
const QString& sortKeyRowColumn();
// Buch's key columns of an earlier release (SortAutor ...): the data layer's, never the user's.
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
// [ORDER BY ..]") to sort the whole table by the keys through their index (the key table joined
// to Buch); a filtered query stays as it is. Same rows; rows the collation holds equal may come in
// another order.
QString keyedKeyQuery(const QString& fromAndRest);

// The terms of the order of a query keyedKeyQuery made, when it walks the key table: each term's
// keyed column ("Autor"; empty for a term of another column) and direction.
struct KeyTerm {
    QString column;
    bool descending = false;
};
std::optional<QList<KeyTerm>> keyTermsOf(const QString& keyedFromAndRest);
// "SELECT BuchZeile FROM BuchSchluessel ORDER BY .." giving the rowids in the order of `terms`
// from the key index alone; empty when a term is not keyed.
QString keyRowidsInOrder(const QList<KeyTerm>& terms);
// The rowids of a key query on Buch ("FROM Buch [ORDER BY ..]", unfiltered) from the key table
// alone, which holds a row for every book while the keys are ready: in key order where the query
// orders by keys only, in no particular order where it has none. Empty for any other query.
QString keyedRowids(const QString& fromAndRest);

// Where a statement's trailing ORDER BY begins (depth 0, outside literals and names), -1 for none.
int orderByAt(const QString& sql);

// A filtered key query on Buch ordered only by keyed columns, split for sorting its matches
// here: the filter without its order, the whole table's key walk in that order, and the order.
// Rows equal in every term come by rowid, ascending or descending as the first term.
struct KeyedFilter {
    QString filter;         // "FROM Buch WHERE .."
    QString walk;           // "SELECT BuchZeile FROM BuchSchluessel ORDER BY SchluesselAutor .."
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
