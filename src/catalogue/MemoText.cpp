/*
 * Turns stored memo cells, RTF or plain, into the text a grid cell shows, along one route over
 * QString and one over UTF-8 bytes. The byte route reports false where it can't decide, and the
 * string route then has to be used. Both must drop and replace the same characters, or a cell
 * would read differently depending on the route.
 */
#include "catalogue/MemoText.h"

#include "richtext/PlainText.h"
#include "richtext/RtfPlain.h"
#include "richtext/RtfReader.h"
#include "viewer/FieldBinding.h"

#include <QTextDocument>

#include <algorithm>

namespace catalogue {

QString memoCellText(const QString& cell) {
    QString text = cell;
    if (richtext::looksLikeRtf(cell)) {
        if (richtext::needsFullReader(cell)) {
            QTextDocument doc;
            richtext::readRtf(cell, &doc);
            text = richtext::plainText(&doc);
        } else {
            // Fast enough for a whole table of memos.
            text = richtext::rtfPlainText(cell);
        }
    }
    // One line in one pass: backspaces and line feeds go, tabs and returns become blanks.
    const auto special = [](QChar ch) { return ch == QChar(8) || ch == u'\t' || ch == u'\n' || ch == u'\r'; };
    // Text without such characters is returned as it is; "a\r\nb" goes on and becomes "a b".
    if (std::none_of(text.cbegin(), text.cend(), special))
        return text;
    QString line;
    line.reserve(text.size());
    for (const QChar ch : std::as_const(text)) {
        if (!special(ch))
            line += ch;
        else if (ch == u'\t' || ch == u'\r')
            line += u' ';
    }
    return line;
}

bool shownMemoUtf8(QByteArrayView stored, QByteArray* out) {
    // Negative means undecided, 0 plain text, which is appended with its line breaks kept, and a
    // positive value RTF.
    const int kind = richtext::rtfByTextRule(stored);
    if (kind < 0)
        return false;
    if (kind == 0) {
        *out += stored;
        return true;
    }
    const qsizetype start = out->size();
    if (!richtext::rtfPlainTextUtf8(stored, out))
        return false;
    // One line, in place: backspaces and line feeds go, tabs and returns become blanks.
    char* text = out->data();
    // The write position never passes the read position, so no second buffer is needed. Bytes of
    // multi-byte UTF-8 characters are all above 127 and can't match a control character.
    qsizetype kept = start;
    for (qsizetype i = start; i < out->size(); ++i) {
        const char ch = text[i];
        if (ch == '\t' || ch == '\r')
            text[kept++] = ' ';
        else if (ch != '\b' && ch != '\n')
            text[kept++] = ch;
    }
    out->truncate(kept);
    return true;
}

QString shownCellText(const QString& field, const QString& stored) {
    return isMemoColumn(field) && richtext::looksLikeRtf(stored) ? memoCellText(stored) : stored;
}

bool isMemoColumn(const QString& field) {
    for (const viewer::PaneColumn& p : viewer::buchPaneSpalten()) {
        if (field.compare(QLatin1String(p.column), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace catalogue
