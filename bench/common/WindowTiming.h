#pragma once
// Timing shared by the benchmarks that drive a window and set the sqlite3 shell beside it.
#include <QString>
#include <functional>
#include <vector>

namespace bench {

double median(std::vector<double> v);

// The statement as the plain shell can run it: SQLite's LIKE wildcards, no German collation.
QString shellForm(const QString& jet);

// Median "real" time of three runs of the sqlite3 shell for the statement, rows written to
// nowhere; -1 when the shell is absent. `jet` is translated with shellForm() unless told not to.
double shellMs(const QString& db, const QString& jet, bool translate = true);

// Rows the shell finds for the statement (translated as for shellMs), -1 when it cannot say.
qint64 shellRows(const QString& db, const QString& jet, bool translate = true);

// Median over runs of one step as the user sees it: the command and the events it leaves.
double windowMs(int runs, const std::function<void()>& prepare, const std::function<void()>& step);

} // namespace bench
