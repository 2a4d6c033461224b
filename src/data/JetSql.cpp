/*
 * Rewrites SQL of the Jet dialect for SQLite, matches text against Jet LIKE patterns and examines
 * the shape of SELECT statements. The rewriting is a single pass from left to right that copies
 * literals, names and words and carries a little state for parenthesis depth and the open ORDER BY
 * list. A LIKE pattern is compiled once into tokens behind an opaque handle, matched against UTF-8
 * text as often as needed, then freed by the caller. The statement checks first blank out
 * literals, then search the masked text, whose positions still fit the original.
 */
#include "data/JetSql.h"

#include "data/Database.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <array>

namespace data {

namespace {

bool isWordChar(QChar c) {
    // Letters of any script count, so a name such as "Größe" stays one word. Digits count too, so
    // numbers pass through the word branch of translateJetSql.
    return c.isLetterOrNumber() || c == u'_';
}

// Reads the word starting at pos and leaves its end in *end, which must not be null. If no word
// character stands at pos, the result is empty and *end equals pos.
QString upperWord(const QString& s, int pos, int* end) {
    int e = pos;
    while (e < s.size() && isWordChar(s[e]))
        ++e;
    *end = e;
    return s.mid(pos, e - pos).toUpper();
}

// Jet #date# literals are month/day/year (the US form), optionally with a time.
QString dateLiteral(const QString& body, bool* ok) {
    // The whole body has to match, blanks around it aside. Seconds and AM/PM are optional, but a
    // time needs at least hour and minutes.
    static const QRegularExpression re(
        QStringLiteral(
            R"(^\s*(\d{1,4})[/\-.](\d{1,2})[/\-.](\d{1,4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*(AM|PM)?)?\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(body);
    *ok = false;
    if (!m.hasMatch())
        return {};
    int y, mo, d;
    // Only a first part of exactly four digits selects year-month-day. Everything else is read
    // month first, so 3/5/2024 is the 5th of March.
    if (m.captured(1).size() == 4) { // ISO yyyy-mm-dd
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
    } else {
        mo = m.captured(1).toInt();
        d = m.captured(2).toInt();
        y = m.captured(3).toInt();
        // Two-digit years pivot at 30: 29 becomes 2029 and 30 becomes 1930. A year of three or
        // four digits is taken as written.
        if (m.captured(3).size() <= 2)
            y += y < 30 ? 2000 : 1900;
    }
    // Month and day are not swapped to rescue a date: 13/5/2024 has month 13, is invalid and
    // leaves *ok false.
    const QDate date(y, mo, d);
    if (!date.isValid())
        return {};
    QString out = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (!m.captured(4).isEmpty()) {
        // Converts the 12-hour clock: 1 PM gives 13, 12 PM stays 12 and 12 AM gives 0. Without AM
        // or PM the hour stands as written.
        int h = m.captured(4).toInt();
        const QString ampm = m.captured(7).toUpper();
        if (ampm == u"PM" && h < 12)
            h += 12;
        if (ampm == u"AM" && h == 12)
            h = 0;
        // The hour is padded and missing seconds become 00, so 9:05 gives " 09:05:00" and such
        // texts sort in order of time.
        out += QStringLiteral(" %1:%2:%3")
                   .arg(h, 2, 10, QChar(u'0'))
                   .arg(m.captured(5))
                   .arg(m.captured(6).isEmpty() ? QStringLiteral("00") : m.captured(6));
    }
    *ok = true;
    return out;
}

const QHash<QString, QString>& jetTypes() {
    // The keys are upper case because they are looked up with the result of upperWord. Date types
    // map to TEXT, which fits the date text that dateLiteral produces.
    static const QHash<QString, QString> types{
        {"TEXT", "TEXT"},      {"MEMO", "TEXT"},        {"LONGTEXT", "TEXT"},   {"CHAR", "TEXT"},
        {"VARCHAR", "TEXT"},   {"STRING", "TEXT"},      {"NOTE", "TEXT"},       {"HYPERLINK", "TEXT"},
        {"LONG", "INTEGER"},   {"INTEGER", "INTEGER"},  {"INT", "INTEGER"},     {"SHORT", "INTEGER"},
        {"BYTE", "INTEGER"},   {"SMALLINT", "INTEGER"}, {"COUNTER", "INTEGER"}, {"AUTOINCREMENT", "INTEGER"},
        {"YESNO", "INTEGER"},  {"BIT", "INTEGER"},      {"LOGICAL", "INTEGER"}, {"SINGLE", "REAL"},
        {"DOUBLE", "REAL"},    {"FLOAT", "REAL"},       {"CURRENCY", "REAL"},   {"MONEY", "REAL"},
        {"DECIMAL", "REAL"},   {"NUMERIC", "REAL"},     {"DATETIME", "TEXT"},   {"DATE", "TEXT"},
        {"TIME", "TEXT"},      {"OLEOBJECT", "BLOB"},   {"LONGBINARY", "BLOB"}, {"BINARY", "BLOB"},
        {"VARBINARY", "BLOB"}, {"IMAGE", "BLOB"},       {"GENERAL", "BLOB"},
    };
    return types;
}

} // namespace

QString translateJetSql(const QString& in) {
    QString s = in.trimmed();
    // Trims again after each semicolon, so an ending like "; ;" goes completely.
    while (s.endsWith(u';'))
        s = s.left(s.size() - 1).trimmed();

    int firstEnd = 0;
    const QString firstWord = upperWord(s, 0, &firstEnd);
    // Type names are replaced only in statements starting with CREATE or ALTER. In a SELECT, a
    // column called Date or Text must keep its name.
    const bool ddl = firstWord == u"CREATE" || firstWord == u"ALTER";

    QString out;
    out.reserve(s.size() + 32);
    // ORDER BY handling per parenthesis depth
    int depth = 0;
    int orderDepth = -1; // depth at which an ORDER BY list is open
    bool termHasCollate = false;
    bool termHasContent = false;
    // Ends the current ORDER BY term and gives it the German collation unless it is empty or names
    // one itself. With K for that collation, "ORDER BY Name, Ort DESC" becomes "ORDER BY Name
    // COLLATE K, Ort COLLATE K DESC". Call it before depth changes, because it compares depth with
    // orderDepth.
    auto closeTerm = [&] {
        if (orderDepth == depth && termHasContent && !termHasCollate) {
            while (out.endsWith(u' '))
                out.chop(1);
            out += QStringLiteral(" COLLATE ") + QLatin1String(kGermanCollation);
        }
        termHasCollate = false;
        termHasContent = false;
    };
    // The last word seen outside quotes and brackets. Blanks and punctuation do not reset it, so
    // ORDER and BY are recognised with any spacing between them.
    QString prevWord;

    for (int i = 0; i < s.size();) {
        const QChar c = s[i];
        // Two quotes in a row belong to the literal and do not end it. An unclosed literal takes
        // the rest of the text, and i then lies past the end, which stops the loop.
        if (c == u'\'') { // literal copied as is
            int j = i + 1;
            while (j < s.size()) {
                if (s[j] == u'\'') {
                    if (j + 1 < s.size() && s[j + 1] == u'\'') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += s.mid(i, j + 1 - i);
            i = j + 1;
            termHasContent = true;
            continue;
        }
        // SQLite reads double quotes as a name first, so the text has to be requoted. "O'Neil"
        // becomes 'O''Neil', and a doubled "" inside becomes one quote character.
        if (c == u'"') { // Jet string in double quotes -> SQL literal
            QString body;
            int j = i + 1;
            while (j < s.size()) {
                if (s[j] == u'"') {
                    if (j + 1 < s.size() && s[j + 1] == u'"') {
                        body += u'"';
                        j += 2;
                        continue;
                    }
                    break;
                }
                body += s[j++];
            }
            out += quoteSql(body);
            i = j + 1;
            termHasContent = true;
            continue;
        }
        // [Art-Nr] becomes "Art-Nr". The name bypasses the word branch, so a bracketed column
        // called Date or True is not replaced. Without a closing bracket the rest of the text is
        // the name.
        if (c == u'[') { // bracketed name -> quoted identifier
            const int j = s.indexOf(u']', i + 1);
            const QString name = j < 0 ? s.mid(i + 1) : s.mid(i + 1, j - i - 1);
            out += u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
            i = j < 0 ? s.size() : j + 1;
            termHasContent = true;
            continue;
        }
        // Only a pair of # around a valid date is replaced: #3/5/2024# becomes '2024-03-05'.
        // Otherwise just this one # is copied, and the text after it is still translated.
        if (c == u'#') {
            const int j = s.indexOf(u'#', i + 1);
            if (j > i) {
                bool ok = false;
                const QString d = dateLiteral(s.mid(i + 1, j - i - 1), &ok);
                if (ok) {
                    out += quoteSql(d);
                    i = j + 1;
                    termHasContent = true;
                    continue;
                }
            }
            out += c;
            ++i;
            continue;
        }
        if (c == u'&') {
            out += QStringLiteral("||");
            ++i;
            continue;
        }
        if (c == u'(') {
            ++depth;
            out += c;
            ++i;
            continue;
        }
        // A list opened inside these parentheses ends with them, so its last term is closed while
        // depth still has the inner value. The finished parenthesis then counts as content of a
        // term outside, as in ORDER BY Len(Name).
        if (c == u')') {
            if (orderDepth == depth) {
                closeTerm();
                orderDepth = -1;
            }
            --depth;
            out += c;
            ++i;
            termHasContent = true;
            continue;
        }
        // Only commas at the depth of the list separate its terms. The comma in Left(Name, 3) lies
        // one level deeper and is copied as it is.
        if (c == u',' && orderDepth == depth) {
            closeTerm();
            out += c;
            ++i;
            continue;
        }
        if (isWordChar(c) && !(i > 0 && isWordChar(s[i - 1]))) {
            int end = 0;
            const QString word = upperWord(s, i, &end);
            const QString original = s.mid(i, end - i);
            i = end;
            // GROUP BY does not open a list, since the word before BY must be ORDER. The flags are
            // cleared because text before the list may have set them.
            if (word == u"BY" && prevWord == u"ORDER") {
                orderDepth = depth;
                termHasCollate = termHasContent = false;
                out += original;
                prevWord = word;
                continue;
            }
            if (orderDepth == depth) {
                // SQLite wants COLLATE ahead of the direction, so the term is closed before the
                // word is written. closeTerm may have removed the blank, hence the new one.
                if (word == u"ASC" || word == u"DESC") {
                    closeTerm();
                    out += u' ' + original;
                    termHasContent = false;
                    termHasCollate = true; // nothing more to add for this term
                    prevWord = word;
                    continue;
                }
                if (word == u"COLLATE")
                    termHasCollate = true;
                // These words end the list without a comma or parenthesis. Left open, it would
                // attach a collation to the LIMIT number or to the next SELECT.
                if (word == u"LIMIT" || word == u"UNION" || word == u"OFFSET") {
                    closeTerm();
                    orderDepth = -1;
                    out += u' ';
                }
            }
            // Looks past blanks for an opening parenthesis to tell the function from the join:
            // Left(Name, 3) becomes jet_Left(Name, 3), while LEFT JOIN stays. The spelling of a
            // word not replaced is kept.
            int next = i;
            while (next < s.size() && s[next].isSpace())
                ++next;
            const bool call = next < s.size() && s[next] == u'(';
            if (call && (word == u"LEFT" || word == u"RIGHT"))
                out += QStringLiteral("jet_") + original; // LEFT is a join keyword in SQLite
            else if (word == u"TRUE")
                out += u'1';
            else if (word == u"FALSE")
                out += u'0';
            else if (word == u"DISTINCTROW")
                out += QStringLiteral("DISTINCT");
            else if (ddl && prevWord != u"TABLE" && prevWord != u"COLUMN" && prevWord != u"ADD" &&
                     jetTypes().contains(word))
                out += jetTypes().value(word);
            else
                out += original;
            if (orderDepth == depth && !termHasCollate)
                termHasContent = true;
            prevWord = word;
            continue;
        }
        // Operators and other signs make a term non-empty, but blanks do not; otherwise a
        // collation could be written where no expression stands.
        if (!c.isSpace() && orderDepth == depth && !termHasCollate)
            termHasContent = true;
        out += c;
        ++i;
    }
    // A list that runs to the end of the statement has nothing after it to close its last term.
    if (orderDepth == depth)
        closeTerm();
    return out;
}

QString quoteSql(const QString& value) {
    // Expects raw text: O'Neil gives 'O''Neil', and text already quoted would be quoted a second
    // time.
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

// ---------------------------------------------------------------- LIKE

namespace {

// One element of a pattern. ch is used by Literal alone, negated and ranges by Set; both hold
// folded characters, so the text has to be folded before comparing.
struct Token {
    enum Kind { Literal, Any, Digit, Star, Set } kind = Literal;
    char32_t ch = 0;
    bool negated = false;
    QList<QPair<char32_t, char32_t>> ranges;
};

// Case folding of the characters a catalogue mostly holds, looked up instead of asked for.
struct FoldTable {
    std::array<char32_t, 256> latin1{};
    FoldTable() {
        for (char32_t c = 0; c < 256; ++c)
            latin1[c] = QChar::toCaseFolded(c);
    }
};

inline char32_t fold(char32_t c) {
    static const FoldTable table;
    return c < 256 ? table.latin1[c] : QChar::toCaseFolded(c);
}

// The pattern by code points, each folded once.
QList<Token> compile(const QString& pattern) {
    // Working on code points lets ? match a character outside the 16-bit range as one, not as two
    // halves.
    const QList<uint> cps = pattern.toUcs4();
    const qsizetype n = cps.size();
    auto indexOf = [&](char32_t c, qsizetype from) {
        for (qsizetype i = from; i < n; ++i)
            if (cps[i] == c)
                return i;
        return qsizetype(-1);
    };
    QList<Token> tokens;
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = cps[i];
        Token t;
        // Neighbouring stars become one token. compileLikeForEngine relies on this: it expects a
        // star only at the ends of its quick shapes, so "**text*" still counts as one.
        if (c == U'*') {
            if (!tokens.isEmpty() && tokens.last().kind == Token::Star)
                continue;
            t.kind = Token::Star;
        } else if (c == U'?') {
            t.kind = Token::Any;
        } else if (c == U'#') {
            t.kind = Token::Digit;
        } else if (c == U'[') {
            // A [ without a closing ] is an ordinary character. Inside brackets *, ? and # lose
            // their meaning, so [*] matches a star.
            const qsizetype close = indexOf(U']', i + 1 + (i + 1 < n && cps[i + 1] == U'!'));
            if (close < 0) {
                t.ch = fold(c);
            } else {
                t.kind = Token::Set;
                qsizetype j = i + 1;
                if (j < close && cps[j] == U'!') {
                    t.negated = true;
                    ++j;
                }
                // [a-cx] gives the ranges a to c and x to x, and a reversed [c-a] is put in order.
                // A minus sign at either end of the set, as in [a-], stands for itself.
                while (j < close) {
                    const char32_t a = fold(cps[j]);
                    if (j + 2 < close && cps[j + 1] == U'-') {
                        const char32_t b = fold(cps[j + 2]);
                        t.ranges.append({std::min(a, b), std::max(a, b)});
                        j += 3;
                    } else {
                        t.ranges.append({a, a});
                        ++j;
                    }
                }
                i = close;
            }
        } else {
            t.ch = fold(c);
        }
        tokens.append(t);
    }
    return tokens;
}

// c must already be folded. Stars are consumed by likeMatch itself and never match a single
// character here.
inline bool matchOne(const Token& t, char32_t c) {
    switch (t.kind) {
    case Token::Literal:
        return t.ch == c;
    case Token::Any:
        return true;
    case Token::Digit:
        return c >= U'0' && c <= U'9';
    case Token::Set: {
        bool in = false;
        for (const auto& r : t.ranges)
            if (c >= r.first && c <= r.second) {
                in = true;
                break;
            }
        return in != t.negated;
    }
    case Token::Star:
        break;
    }
    return false;
}

// One code point of UTF-8 text at i and its length; a broken sequence counts as one character.
inline char32_t decodeUtf8(const uchar* s, qsizetype n, qsizetype i, int* len) {
    const uchar c = s[i];
    if (c < 0x80) {
        *len = 1;
        return c;
    }
    // The lead byte tells how many bytes follow; -1 marks a byte that cannot start a sequence. A
    // sequence reaching past n is treated as broken, so nothing behind the text is read.
    const int follow = (c & 0xe0) == 0xc0 ? 1 : (c & 0xf0) == 0xe0 ? 2 : (c & 0xf8) == 0xf0 ? 3 : -1;
    if (follow < 0 || i + follow >= n) {
        *len = 1;
        return 0xfffd;
    }
    // Keeps the payload bits of the lead byte: 0x1f, 0x0f or 0x07 for one, two or three following
    // bytes. For ä (C3 A4) this gives 3, then 3 << 6 | 0x24 = 0xE4.
    char32_t cp = c & (0x3f >> follow);
    for (int k = 1; k <= follow; ++k) {
        const uchar f = s[i + k];
        if ((f & 0xc0) != 0x80) {
            *len = 1;
            return 0xfffd;
        }
        cp = (cp << 6) | (f & 0x3f);
    }
    *len = follow + 1;
    return cp;
}

// Backtracking on the last star only; the text's characters are folded as they are read.
template <class Decode> bool likeMatch(const QList<Token>& tokens, qsizetype n, Decode decode) {
    qsizetype ti = 0, vi = 0;
    // The token index of the last star and the text position up to which it has swallowed. With
    // "*ab" on "aab", b fails at the second a, the star takes one character more, and the retry
    // from position 1 matches.
    qsizetype starTi = -1, starVi = 0;
    const qsizetype tn = tokens.size();
    int len = 1;
    while (vi < n) {
        if (ti < tn && tokens[ti].kind == Token::Star) {
            starTi = ti++;
            starVi = vi;
            continue;
        }
        const char32_t c = decode(vi, &len);
        if (ti < tn && matchOne(tokens[ti], fold(c))) {
            ++ti;
            vi += len;
            continue;
        }
        // Reached on a mismatch and also when the tokens run out before the text. Without a star
        // there is nothing to extend; otherwise the star takes one more whole character, which is
        // why decode is asked for its length.
        if (starTi < 0)
            return false;
        ti = starTi + 1;
        decode(starVi, &len);
        starVi += len;
        vi = starVi;
    }
    // Stars left over at the end match empty text; any other token left over means the text was
    // too short.
    while (ti < tn && tokens[ti].kind == Token::Star)
        ++ti;
    return ti == tn;
}

} // namespace

// The void* is a CompiledLike owned by the caller. It may serve many matches and has to go back to
// freeLikeForEngine once.
void* compileLikeForEngine(const QString& pattern);
void freeLikeForEngine(void* p);
bool matchLikeForEngine(void* compiled, const char* v, qsizetype n);

bool jetLike(const QString& pattern, const QString& value) {
    // The engine's own way, so both give one answer.
    void* compiled = compileLikeForEngine(pattern);
    const QByteArray utf8 = value.toUtf8();
    const bool match = matchLikeForEngine(compiled, utf8.constData(), utf8.size());
    freeLikeForEngine(compiled);
    return match;
}

// Compiled pattern kept by the SQLite function between rows. The searches' usual shapes, "*text*"
// and "text*" with text in ASCII, are matched on the bytes; a text holding a character that might
// fold to ASCII (beyond Latin-1) and is not matched so goes the general way too.
struct CompiledLike {
    // Kept for the quick shapes too, because matchLikeForEngine falls back on them when the byte
    // search cannot decide.
    QList<Token> tokens;
    enum Shape { General, Contains, Prefix } shape = General;
    QByteArray needle; // folded
    // General patterns: their longest run of ASCII letters, which a matching text must hold
    QByteArray run;
};

namespace {

struct AsciiFold {
    std::array<uchar, 256> lower{};
    // In UTF-8 the lead bytes C2 and C3 cover U+0080 to U+00FF, so C4 is the first beyond. The
    // loop below lowers the limit if a Latin-1 character folds to ASCII, which would make those
    // bytes undecidable as well.
    uchar generalFrom = 0xc4; // lead bytes from here on start characters beyond Latin-1
    AsciiFold() {
        for (int c = 0; c < 256; ++c)
            lower[size_t(c)] = c < 0x80 ? uchar(QChar::toCaseFolded(char32_t(c))) : uchar(c);
        for (char32_t c = 0x80; c < 0x100; ++c)
            if (QChar::toCaseFolded(c) < 0x80)
                generalFrom = 0xc2;
    }
};

const AsciiFold& asciiFold() {
    static const AsciiFold table;
    return table;
}

bool startsWithFolded(const uchar* s, qsizetype n, const QByteArray& needle) {
    const auto& lower = asciiFold().lower;
    if (n < needle.size())
        return false;
    for (qsizetype i = 0; i < needle.size(); ++i)
        if (lower[s[i]] != uchar(needle[i]))
            return false;
    return true;
}

// The needle must be folded and not empty, since w[0] is read at once; the callers see to both.
// Bytes of a multi-byte character are all 0x80 or above, so an ASCII needle cannot match inside
// one.
bool containsFolded(const uchar* s, qsizetype n, const QByteArray& needle) {
    const auto& lower = asciiFold().lower;
    const qsizetype m = needle.size();
    const auto* w = reinterpret_cast<const uchar*>(needle.constData());
    for (qsizetype i = 0; i + m <= n; ++i) {
        if (lower[s[i]] != w[0])
            continue;
        qsizetype k = 1;
        while (k < m && lower[s[i + k]] == w[k])
            ++k;
        if (k == m)
            return true;
    }
    return false;
}

// True only means that the bytes cannot rule out a match. The Kelvin sign U+212A, for instance,
// folds to k.
bool mayFoldToAscii(const uchar* s, qsizetype n) {
    const uchar from = asciiFold().generalFrom;
    for (qsizetype i = 0; i < n; ++i)
        if (s[i] >= from)
            return true;
    return false;
}

} // namespace

void* compileLikeForEngine(const QString& pattern) {
    auto* c = new CompiledLike{compile(pattern), CompiledLike::General, {}, {}};
    const QList<Token>& t = c->tokens;
    const qsizetype n = t.size();
    // "*haus*" becomes Contains and "haus*" Prefix, both with the needle "haus". "*haus" has no
    // star at its end and stays General, as does a lone "*". value(0) yields a Literal for an
    // empty pattern, where first() would not be allowed.
    const bool starAtEnd = n >= 2 && t.last().kind == Token::Star;
    const bool starAtStart = t.value(0).kind == Token::Star;
    const qsizetype from = starAtStart ? 1 : 0;
    // Requires at least one token between the stars, which keeps the needle from being empty.
    bool ascii = starAtEnd && n - 1 > from;
    for (qsizetype i = from; ascii && i < n - 1; ++i)
        ascii = t[i].kind == Token::Literal && t[i].ch < 0x80;
    if (ascii) {
        c->shape = starAtStart ? CompiledLike::Contains : CompiledLike::Prefix;
        for (qsizetype i = from; i < n - 1; ++i)
            c->needle += char(t[i].ch);
        return c;
    }
    // "*m?ller*" has the runs "m" and "ller", and the longer is kept; on a tie the earlier one
    // stays. Digits, blanks and other ASCII signs count as well, as long as they are literal.
    QByteArray run;
    for (const Token& k : t) {
        if (k.kind == Token::Literal && k.ch < 0x80) {
            run += char(k.ch);
            continue;
        }
        if (run.size() > c->run.size())
            c->run = run;
        run.clear();
    }
    // A pattern ending in a literal, such as "*haus", has no later token to record its last run.
    if (run.size() > c->run.size())
        c->run = run;
    return c;
}
void freeLikeForEngine(void* p) {
    delete static_cast<CompiledLike*>(p);
}
bool matchLikeForEngine(void* compiled, const char* v, qsizetype n) {
    const auto* s = reinterpret_cast<const uchar*>(v);
    const auto* c = static_cast<CompiledLike*>(compiled);
    // A byte hit settles the match. A miss settles it only if no byte may belong to a character
    // folding to ASCII; otherwise the tokens decide. For General patterns a missing run can only
    // reject, and finding it proves nothing yet.
    if (c->shape != CompiledLike::General) {
        if (c->shape == CompiledLike::Contains ? containsFolded(s, n, c->needle)
                                               : startsWithFolded(s, n, c->needle))
            return true;
        if (!mayFoldToAscii(s, n))
            return false;
    } else if (!c->run.isEmpty() && !containsFolded(s, n, c->run) && !mayFoldToAscii(s, n)) {
        return false;
    }
    return likeMatch(c->tokens, n, [&](qsizetype i, int* len) { return decodeUtf8(s, n, i, len); });
}

// ---------------------------------------------------------------- statement shape

namespace {

// Text with literals, quoted names and brackets blanked, so keywords can be searched safely.
QString maskLiterals(const QString& s, bool keepQuotedNames = false) {
    // Blanks replace characters one for one, so an index found in the mask is valid in s. A
    // doubled quote closes and at once reopens the literal, which leaves all of it blank. An
    // unclosed quote blanks the rest.
    QString out = s;
    QChar quote;
    for (int i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (quote.isNull()) {
            if (c == u'\'' || ((c == u'"' || c == u'[') && !keepQuotedNames)) {
                quote = c == u'[' ? QChar(u']') : c;
                out[i] = u' ';
            }
        } else {
            if (c == quote)
                quote = QChar();
            out[i] = u' ';
        }
    }
    return out;
}

} // namespace

bool isSingleSelect(const QString& sql, DbError* error) {
    QString s = sql.trimmed();
    while (s.endsWith(u';'))
        s = s.left(s.size() - 1).trimmed();
    // A semicolon or a word like "delete" inside a literal or a quoted name must not cause a
    // refusal, so only the mask is searched below.
    const QString masked = maskLiterals(s);
    static const QRegularExpression selectStart(QStringLiteral(R"(^\(*\s*select\b)"),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression action(
        QStringLiteral(
            // replace(...) is the text function; the word alone starts a statement
            R"(\b(into|insert|update|delete|drop|create|alter|attach|detach|pragma|vacuum)\b)"
            R"(|\breplace\b(?!\s*\())"),
        QRegularExpression::CaseInsensitiveOption);
    QString message;
    // The order decides the message: empty text would also fail the SELECT test, and a second
    // statement is reported as such before its action words are looked at. error may be null.
    if (s.isEmpty())
        message = QStringLiteral("Die Datenquelle ist leer.");
    else if (masked.contains(u';'))
        message = QStringLiteral("Die Datenquelle darf nur eine einzige SELECT-Anweisung enthalten.");
    else if (!selectStart.match(masked).hasMatch() || action.match(masked).hasMatch())
        message = QStringLiteral("Die Datenquelle muss eine SELECT-Anweisung sein; Aktionsabfragen werden "
                                 "mit \"Execute\" ausgeführt.");
    if (message.isEmpty())
        return true;
    if (error) {
        error->number = JetError::NotSelect;
        error->description = message;
    }
    return false;
}

// Cuts the statement at its main FROM: "SELECT DISTINCT Ort FROM Kunden" gives "Ort", "FROM
// Kunden" and distinct = true. Each output may be null, and on false none is written.
bool splitSelect(const QString& sql, QString* selectList, QString* fromAndRest, bool* distinct) {
    const QString masked = maskLiterals(sql);
    static const QRegularExpression head(
        QStringLiteral(R"(^\s*select\s+(distinct\s+|distinctrow\s+|all\s+)?)"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = head.match(masked);
    if (!m.hasMatch())
        return false;
    // the first FROM at depth 0
    int depth = 0;
    // Depth skips the FROM of a subselect in parentheses, and the neighbour checks keep a name
    // such as FromDate from counting.
    for (int i = int(m.capturedEnd()); i < masked.size(); ++i) {
        const QChar c = masked[i];
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && (c == u'f' || c == u'F') &&
                 masked.mid(i, 4).compare(u"from", Qt::CaseInsensitive) == 0 &&
                 (i == 0 || !isWordChar(masked[i - 1])) &&
                 (i + 4 >= masked.size() || !isWordChar(masked[i + 4]))) {
            if (selectList)
                *selectList = sql.mid(m.capturedEnd(), i - m.capturedEnd()).trimmed();
            if (fromAndRest)
                *fromAndRest = sql.mid(i);
            if (distinct)
                *distinct = !m.captured(1).trimmed().isEmpty() &&
                            !m.captured(1).trimmed().compare(u"all", Qt::CaseInsensitive) == 0;
            return true;
        }
    }
    return false;
}

// Names the table when the rows are plain rows of that one table, and is empty otherwise. DISTINCT
// is refused because one result row may then stand for several table rows.
QString singleTableOf(const QString& sql) {
    QString list, rest;
    bool distinct = false;
    if (!splitSelect(sql, &list, &rest, &distinct) || distinct)
        return {};
    // Double-quoted names stay visible so the table name can be read. A name in square brackets
    // does not fit the pattern; translateJetSql turns it into the quoted form.
    const QString masked = maskLiterals(rest, true);
    // \1 demands a closing quote exactly when there was an opening one. Only WHERE or ORDER BY may
    // follow the name, so an alias, a comma or a second table gives an empty result.
    static const QRegularExpression shape(
        QStringLiteral(
            R"(^from\s+("?)([A-Za-z_\x{00C0}-\x{024F}][\w\x{00C0}-\x{024F}]*)\1\s*(where\b.*|order\s+by\b.*)?$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = shape.match(masked.trimmed());
    if (!m.hasMatch())
        return {};
    // The shape above accepts anything after WHERE or ORDER BY, so a GROUP BY, UNION or LIMIT
    // further on has to be caught separately.
    static const QRegularExpression complex(QStringLiteral(R"(\b(group\s+by|having|union|join|limit)\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    if (complex.match(masked).hasMatch())
        return {};
    // An aggregate condenses many rows into one. The parenthesis is required, so a column merely
    // called Total does not count, and text in literals is masked.
    static const QRegularExpression aggregate(
        QStringLiteral(R"(\b(count|sum|avg|min|max|group_concat|total)\s*\()"),
        QRegularExpression::CaseInsensitiveOption);
    if (aggregate.match(maskLiterals(list)).hasMatch())
        return {};
    return m.captured(2);
}

} // namespace data
