// SortKeyWriter: the German sort keys of many rows of Buch made on every core and written on the
// catalogue's own connection (data/SortKeys.h decides which rows need them).
//
//   data::writeSortKeys(db, nullptr, total, progress);   // every row; triggers off, in a transaction
//
// The connection reads the rows' texts in batches, threads make their keys, each with a collator
// of its own, and the connection writes them into the key table: the keys of every row gathered
// and appended in rowid order (some tens of bytes a book), or those of listed rows batch by batch.
// It needs no second connection: it sees its own transaction's changes, and no other program can
// write between the reading and the writing.
#pragma once

#include "data/SortKeys.h"

#include <cstdint>
#include <vector>

namespace data {

class Database;

// Makes and writes both keys of the rows with the rowids `only` lists in ascending order (none:
// every row), and drops the key rows of listed rowids that are no book; the caller holds the
// transaction and has the triggers off. `total` is the number of
// rows expected, for progress(done, total). False, with the connection's error set, when a read or
// a write fails; what was written is then the caller's to undo.
bool writeSortKeys(Database& db, const std::vector<qint64>* only, qint64 total,
                   const SortKeyProgress& progress);

// The key german_sort_key() makes of a UTF-16 text, written into `out` (its size set).
void germanSortKeyInto(const char16_t* text, int length, std::vector<uint8_t>& out);

// Tests choose the threads that make keys; 0 = as many as the machine offers.
void setSortKeyThreadsForTests(int threads);

} // namespace data
