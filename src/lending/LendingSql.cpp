/*
 * Prepares values for SQL text: quoted literals and LIKE patterns.
 */
#include "lending/LendingSql.h"

namespace lending {

QString sqlText(const QString& value) {
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

QString literalLikePattern(const QString& value) {
    QString out;
    for (const QChar c : value) {
        // Inside brackets a sign stands for itself: "A*1" becomes "A[*]1".
        if (c == u'*' || c == u'?' || c == u'#' || c == u'[')
            out += u'[' + QString(c) + u']';
        else
            out += c;
    }
    return out;
}

} // namespace lending
