// GridRowScan: the grid's rows in its order, a few of its columns each, read in one statement
// over the record source instead of block by block through the grid.
//
//   GridRowScan scan(binding.Data1(), binding.gridModel(), {c1, c2}, startRow);
//   while (scan.next())
//       if (scan.text(0).startsWith(letter)) return scan.row();   // grid row, 1 = first record
//
// Each row read is checked against the grid's own record at that place; where they part (a
// statement the recordset reads another way, ties the collation holds equal), the rest comes
// from the grid itself, so the rows and their order are always the grid's.
#pragma once

#include "data/JetErrors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace data {
class DataControl;
class GridModel;
class Query;
} // namespace data

namespace catalogue {

class TermFinder;

class GridRowScan {
public:
    // columns: display columns of the model; firstRow: grid row to start at (1 = first record).
    GridRowScan(data::DataControl& control, const data::GridModel& model, const QList<int>& columns,
                int firstRow);
    ~GridRowScan();
    GridRowScan(const GridRowScan&) = delete;
    GridRowScan& operator=(const GridRowScan&) = delete;

    bool next();
    int row() const { return m_row; }
    // Text of the i-th requested column as the grid shows it (Null and pictures as "", a memo's
    // RTF as its plain text).
    QString text(int i) const { return m_texts.value(i); }
    // Whether the rows came from the one statement (for the benchmark and tests).
    bool readInOnePass() const { return m_onePassRows > 0 && !m_fellBack; }
    // Why next() ended before the last row: another program holding the file longer than a read
    // waits, or a read running past the time limit. Reading on would wait as long again per row.
    const data::DbError& error() const { return m_error; }

private:
    bool openStatement();
    bool nextFromStatement();
    bool nextFromModel();

    data::DataControl& m_control;
    const data::GridModel& m_model;
    QList<int> m_columns;
    QStringList m_fields;
    int m_row;  // grid row of the current row, 1-based
    int m_next; // grid row to read next
    int m_rows; // rows of the grid without the header
    std::unique_ptr<data::Query> m_query;
    int m_position = -1; // record position of the last row read by the statement
    bool m_fellBack = false;
    int m_onePassRows = 0;
    data::DbError m_error;
    QStringList m_texts;
};

// The grid rows firstRow..lastRow (1 = first record) with a cell in `columns` that holds the
// term as the grid shows it, in grid order: the cells read in one statement in stored order, tested
// on their bytes (a memo's on those of its plain text), and the rows put in the grid's order through the
// recordset's keys. False when the grid cannot be read so (a query without rowids or with a select list of
// its own); the caller then reads the rows with GridRowScan, unless *error says another program holds the
// file (or a read ran past the time limit): then the rows could not be read in any way just now.
bool gridRowsHolding(data::DataControl& control, const data::GridModel& model, const QList<int>& columns,
                     int firstRow, int lastRow, const TermFinder& finder, QList<int>* rows,
                     data::DbError* error = nullptr);
// Whether a read error passes when the other program is done (and no other way of reading helps).
bool isWaitingError(const data::DbError& error);

} // namespace catalogue
