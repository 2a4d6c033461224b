// StoredOrderRows: some grid columns of a range of grid rows, read in one statement in the
// table's stored order and handed over with each record's grid row. Whole-table commands so read
// the file front to back instead of seeking every row in the grid's order.
//
//   StoredOrderRows rows(model, 0, model.rowCount() - 1, {autor});
//   rows.read([&](int row, const StoredOrderRows& r) { names[row] = r.utf8(0); return true; });
//
// Rows come in no particular order; a record gone from the table since the grid was read is
// not handed over at all.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <vector>

struct sqlite3_stmt;

namespace data {
class DataControl;
class GridModel;
} // namespace data

namespace catalogue {

class StoredOrderRows {
public:
    // firstRow, lastRow: grid rows, 0-based, without the header; columns: display columns.
    StoredOrderRows(const data::GridModel& model, int firstRow, int lastRow, const QList<int>& columns);

    // False when the rows cannot be read this way (no base table, a grid row without a record,
    // a read error); the caller then reads through the grid. `take` false stops.
    bool read(const std::function<bool(int row, const StoredOrderRows& cells)>& take);

    // The i-th column's text of the row being handed over, as the grid's cellText() gives it,
    // appended as UTF-8 or as a string.
    void appendUtf8(int i, QByteArray& out) const;
    QString text(int i) const;
    // The number the i-th column's text begins with, as vbVal reads it.
    double number(int i) const;
    // The row being handed over as the engine holds it: column 0 the rowid, i + 1 the i-th column.
    sqlite3_stmt* statement() const { return m_row; }

private:
    int rowOf(qint64 rowid) const;

    data::DataControl* m_control = nullptr;
    QList<int> m_fields;
    bool m_usable = false;
    // rowid -> grid row: dense by rowid where the rowids allow it, else sorted pairs
    qint64 m_minId = 0;
    std::vector<int> m_dense;
    std::vector<std::pair<qint64, int>> m_sparse;
    sqlite3_stmt* m_row = nullptr;
};

} // namespace catalogue
