#pragma once

#include <QString>

namespace catalogue {

// Why table Buch of the catalogue at path cannot be shown whole, in German; empty when it can, or
// when the file cannot be looked at here (opening it then reports its own error). A table the
// window binds without showing every value would have its panes look empty and, once typed into,
// write over what they never showed.
QString buchTableProblem(const QString& path);

} // namespace catalogue
