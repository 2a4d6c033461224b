#include "dialogs/SearchPattern.h"

namespace dialogs {

QString containsLiteral(const QString& term, const QString& keepWildcards) {
    QString out;
    out.reserve(term.size() + 8);
    out += QLatin1String("'*");
    for (const QChar c : term) {
        if (c == QLatin1Char('\'')) {
            out += QLatin1String("''");
        } else if ((c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('#') ||
                    c == QLatin1Char('[')) &&
                   !keepWildcards.contains(c)) {
            // A one-character set matches exactly that character.
            out += QLatin1Char('[');
            out += c;
            out += QLatin1Char(']');
        } else {
            out += c;
        }
    }
    out += QLatin1String("*'");
    return out;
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
