#include "dialogs/SearchPattern.h"

#include "data/JetSql.h"

namespace dialogs {

QString containsLiteral(const QString& term) {
    // The engine takes a "[" without its "]" as itself, so no typed term makes the statement fail.
    return data::quoteSql(u'*' + term + u'*');
}

QString trimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

} // namespace dialogs
