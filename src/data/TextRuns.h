// TextRuns: where one column's text changes down a recordset sorted by that column's German sort
// key, told from the column's few distinct values instead of every record's.
//
//   const std::optional<std::vector<int>> starts = data::keyedTextRunStarts(rs, rs.fieldIndex("Autor"));
//   if (!starts) readEveryRecord();   // the answer cannot be had cheaply
#pragma once

#include <optional>
#include <vector>

namespace data {

class Recordset;

// The positions (0-based, ascending) where a run of records with the same text in `field` (as the
// engine's cell appended by appendCellUtf8() gives it, compared exactly) begins, for a recordset
// of the whole table ordered by that field's sort key alone, after recordCount(). None where
// this cannot be told from the indexes: another order, a column without an index, many distinct
// values (reading every record then costs less) or a file written since the keys were read.
std::optional<std::vector<int>> keyedTextRunStarts(Recordset& rs, int field);

} // namespace data
