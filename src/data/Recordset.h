// Recordset: the rows of one SELECT, addressed by position, fetched lazily.
//
//   data::Recordset rs(db);
//   if (!rs.open("select * from Buch order by Autor, Titel")) error(rs.lastError().text());
//   rs.recordCount();             // all keys in one pass, no rows fetched
//   rs.setAbsolutePosition(500);  // 0-based; bookmark() is the rowid of the base table
//   rs.value(500, "Titel");       // any row, read in blocks
//
// A single-table query keeps the base table's rowid per record (a key set stepped on demand),
// so records can be written back and found again by bookmark. Other queries (DISTINCT, joins)
// are read-only and read whole.
#pragma once

#include "data/Database.h"
#include "data/RowidList.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3_value;

namespace data {

// A statement's cell as Recordset::text() gives it (Null and pictures as ""), appended as UTF-8,
// damaged bytes as the string shows them. oneLine: backspaces and LFs dropped, TABs and CRs as
// blanks, so a line break is one blank.
void appendCellUtf8(sqlite3_stmt* row, int column, QByteArray& out, bool oneLine = false);
// A text cell's bytes as stored (valid UTF-8 or not), empty for other kinds of value.
QByteArrayView storedText(sqlite3_stmt* row, int column);
QByteArrayView storedText(sqlite3_value* cell);
// Stored text bytes appended as appendCellUtf8() appends a text cell.
void appendTextUtf8(QByteArrayView stored, QByteArray& out, bool oneLine = false);

class Recordset {
public:
    explicit Recordset(Database& db);
    ~Recordset();
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;

    // Opens a record source (Jet dialect); it must be one SELECT (NotSelect otherwise).
    bool open(const QString& recordSource);
    void close();
    bool isOpen() const { return m_open; }
    QString recordSource() const { return m_source; }
    QString baseTable() const { return m_table; } // empty when not a single-table query
    Database& database() const { return m_db; }
    bool isUpdatable() const { return !m_table.isEmpty(); }
    const DbError& lastError() const { return m_error; }

    int recordCount();
    QStringList fieldNames() const { return m_columns; }
    int fieldIndex(const QString& name) const; // case-insensitive, -1 when missing

    // Values of any row; an invalid QVariant for Null, QByteArray for pictures.
    QVariant value(int row, int field);
    QVariant value(int row, const QString& name) { return value(row, fieldIndex(name)); }
    // Display text of a cell: Null -> "", pictures -> "".
    QString text(int row, int field);
    QVariantList rowValues(int row); // every field of one row (pictures included)
    // The display texts of `fields` for each of `rows`, in the order given, read a few thousand
    // rows at a time and only those fields: whole-table commands would otherwise pull every field
    // of every row through the block cache. `take` gets the position in `rows`; false stops,
    // and so does a read error (then false is returned and lastError() is set).
    bool readTexts(const QList<int>& rows, const QList<int>& fields,
                   const std::function<bool(int index, const QStringList& texts)>& take);

    // The texts (as text() gives them) of some fields of every record, in no particular order,
    // read in one statement instead of block by block: for sums and lookups over all records.
    // False when a field is missing or the statement fails.
    bool forEachRecord(const QStringList& fields, const std::function<void(const QStringList&)>& visit);
    // The rowid and some fields (by index) of every record in stored order, one statement, each
    // row as the engine holds it: column 0 the rowid, then the fields, pictures as Null. For
    // whole-table work that reads the file front to back and keeps the engine's UTF-8. False when
    // the recordset has no base table or the statement fails; `visit` false stops (true returned).
    bool forEachStoredRow(const QList<int>& fields, const std::function<bool(sqlite3_stmt* row)>& visit);
    // Records first..last (positions) in the recordset's own order, through the statement its
    // keys came from (a sorted table walks its sort index), each row as forEachStoredRow() gives
    // it. Every row is checked against the keys: false where the statement's rows differ (ties
    // the engine orders otherwise, records deleted or added since), where the order is no
    // statement's (a filter's matches sorted here) or the statement fails; `visit` false stops
    // (true returned).
    bool forEachRowInOrder(int first, int last, const QList<int>& fields,
                           const std::function<bool(int position, sqlite3_stmt* row)>& visit);

    // The statement forEachStoredRow() runs, narrowed to the rowids between the parameters ?1 and
    // ?2: for reading parts of the same file on connections of their own. Empty where there is none.
    QString storedRowsBetween(const QList<int>& fields) const;
    // Every row of the base table between ?1 and ?2 in stored order, as storedRowsBetween() gives
    // them, with one more column: 1 where the row is a record of the recordset. Empty where the
    // record source is not one table with a filter.
    QString tableRowsBetween(const QList<int>& fields) const;

    // False when the row exists but could not be read (a damaged page, a failing disk), with
    // lastError() saying why: its values are then unknown, not empty. A row that cannot be read
    // is marked alone; the rows read with it keep their values.
    bool isRowReadable(int row);
    // Called the first time a row of this recordset is found unreadable, with why.
    void setUnreadableRowNotice(std::function<void(const DbError&)> notice) {
        m_onUnreadable = std::move(notice);
    }

    // The base table's rowid of a row (bookmark), none when it has none. Any value SQLite allows,
    // negative ones too.
    std::optional<qint64> rowid(int row);
    // Position of a rowid in the current order, -1 when not in the recordset.
    int findRowid(qint64 rowid);

    // Drops cached rows so the next read sees the file again (after a write-back).
    void invalidateRow(int row);
    void invalidateAll();

    // Memory held by the cached blocks in bytes (for the benchmark).
    qint64 cachedBytes() const;

    // The rowid of every record in order, once recordCount() has read them all; else null.
    const RowidList* allKeys() const { return m_keysComplete && !m_materialised ? &m_keys : nullptr; }
    // FROM .. of the statement whose rows gave the keys in record order, empty when none did.
    QString orderedFrom() const { return m_orderedRest; }
    // Whether nothing was written to the file, by this connection or another, since the keys
    // began to be read: the records are then still the ones the keys name, in that order.
    bool unchangedSinceKeys();

private:
    struct Block;
    bool ensureKeys(int upToRow);
    void readMatchesInKeyOrder();
    void dropKeyQuery();
    // The select list of forEachStoredRow(): the rowid (named so where given), then the fields.
    QString rowidAndFields(const QList<int>& fields, const QString& rowidName = {}) const;
    bool stepRows(const QString& fromAndRest, const QList<int>& fields,
                  const std::function<bool(sqlite3_stmt*)>& visit);
    Block* blockFor(int row);
    bool loadAllRows();

    Database& m_db;
    bool m_open = false;
    QString m_source;
    QString m_translated;
    QString m_table;
    QString m_selectList;
    QString m_rest;            // FROM .. of the key query as translated, order included
    QString m_orderedRest;     // FROM .. of the statement giving the keys in record order, if one does
    bool m_blobsApart = false; // pictures read one at a time, not in blocks
    QStringList m_columns;
    QList<bool> m_blobColumn;
    DbError m_error;
    int m_count = -1;

    // key set: rowids in record order, filled by stepping m_keyQuery on demand
    RowidList m_keys;
    std::unique_ptr<Query> m_keyQuery;
    int m_readerId = 0; // registered with the database while m_keyQuery runs
    bool m_keysComplete = false;
    QPair<qint64, qint64> m_keysStamp{-1, -1}; // Database::changeStamp() before the keys were read
    bool m_orderKeysAfter = false;             // read whole, then put in rowid order
    // a filter ordered by sort keys: its matches, then put in key order (see readMatchesInKeyOrder)
    QString m_walkSql;
    QList<bool> m_descending;
    // the ordering columns as fields, where a large table's matches may be read in parts
    QList<int> m_matchFields;

    // materialised rows for queries without rowid
    std::vector<QVariantList> m_allRows;
    bool m_materialised = false;

    std::function<void(const DbError&)> m_onUnreadable;
    bool m_toldUnreadable = false;

    // cached blocks of rows (LRU by use counter)
    QHash<int, std::shared_ptr<Block>> m_blocks;
    qint64 m_cachedBytes = 0;
    quint64 m_useCounter = 0;
};

} // namespace data
