#pragma once

#include <QString>

namespace lending {

// A value as a text literal of a statement that is handed on as text: quotes doubled.
QString sqlText(const QString& value);

// A customer's own text matched as it stands: pattern signs in a name or number are no patterns.
QString literalLikePattern(const QString& value);

} // namespace lending
