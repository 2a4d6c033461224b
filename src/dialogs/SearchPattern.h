// How the search dialogs put a typed term into the statement they hand back.
#pragma once

#include <QString>

namespace dialogs {

// The literal of a like condition that finds the term anywhere in a value: '*term*' with every
// apostrophe doubled. The engine's wildcards in the term (* ? # [list]) stay wildcards, as users
// type them on purpose.
QString containsLiteral(const QString& term);

// Leading and trailing blanks removed; tabs and line breaks stay, as the old Trim kept them.
QString trimBlanks(const QString& text);

} // namespace dialogs
