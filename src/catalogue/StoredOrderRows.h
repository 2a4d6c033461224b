// StoredOrderRows: some grid columns of a range of grid rows, read in one statement in the
// table's stored order and handed over with each record's grid row. Whole-table commands so read
// the file front to back instead of seeking every row in the grid's order; a large table is read
// in parts side by side (data::ParallelTableScan) where the caller can keep a result per part.
//
//   StoredOrderRows rows(model, 0, model.rowCount() - 1, {autor});
//   rows.read([&](int row, const StoredCells& r) { names[row] = r.text(0); return true; });
//
// Rows come in no particular order; a record gone from the table since the grid was read is
// not handed over at all.
#pragma once

#include "data/ParallelTableScan.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

struct sqlite3_stmt;

namespace data {
class DataControl;
class GridModel;
} // namespace data

namespace catalogue {

// The cells of the row being handed over.
class StoredCells {
public:
    explicit StoredCells(sqlite3_stmt* row)
        : m_row(row) {}
    // The i-th column's text, as the grid's cellText() gives it, appended as UTF-8 or as a string.
    void appendUtf8(int i, QByteArray& out) const;
    QString text(int i) const;
    // The number the i-th column's text begins with, as vbVal reads it.
    double number(int i) const;
    // The row as the engine holds it: column 0 the rowid, i + 1 the i-th column.
    sqlite3_stmt* statement() const { return m_row; }

private:
    sqlite3_stmt* m_row;
};

class StoredOrderRows {
public:
    // firstRow, lastRow: grid rows, 0-based, without the header; columns: display columns.
    StoredOrderRows(const data::GridModel& model, int firstRow, int lastRow, const QList<int>& columns);
    ~StoredOrderRows();

    // False when the rows cannot be read this way (no base table, a grid row without a record,
    // a read error); the caller then reads through the grid. `take` false stops.
    bool read(const std::function<bool(int row, const StoredCells& cells)>& take);

    // The parts readInParts() reads side by side; below 2 it does not run.
    int parts();
    // The grid rows a part holds.
    int rowsIn(int part) const;
    // Like read(), `take` running on each part's own thread (see data::ParallelTableScan::Take);
    // `poll` on this one now and then with the rows done.
    data::ParallelTableScan::Outcome
    readInParts(const std::function<bool(int part, int row, const StoredCells& cells)>& take,
                const std::function<bool(qint64 done)>& poll);

private:
    data::DataControl* m_control = nullptr;
    QList<int> m_fields;
    int m_firstRow = 0;
    bool m_usable = false;
    data::RowidPlaces m_places; // rowid -> grid row - m_firstRow
    std::unique_ptr<data::ParallelTableScan> m_parts;
};

} // namespace catalogue
