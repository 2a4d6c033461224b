#include "richtext/RtfPlain.h"

#include "platform/AnsiText.h"
#include "richtext/RtfParser.h"
#include "richtext/RtfReader.h"

#include <QVarLengthArray>

#include <array>
#include <charconv>
#include <cstring>

namespace richtext {

namespace {

// Destinations whose text is not part of the document's text.
const QLatin1String kSkipped[] = {QLatin1String("fonttbl"),
                                  QLatin1String("colortbl"),
                                  QLatin1String("stylesheet"),
                                  QLatin1String("info"),
                                  QLatin1String("pict"),
                                  QLatin1String("object"),
                                  QLatin1String("header"),
                                  QLatin1String("footer"),
                                  QLatin1String("headerl"),
                                  QLatin1String("headerr"),
                                  QLatin1String("footerl"),
                                  QLatin1String("footerr"),
                                  QLatin1String("listtable"),
                                  QLatin1String("listoverridetable"),
                                  QLatin1String("xmlnstbl"),
                                  QLatin1String("rsidtbl"),
                                  QLatin1String("generator"),
                                  QLatin1String("themedata"),
                                  QLatin1String("colorschememapping"),
                                  QLatin1String("latentstyles"),
                                  QLatin1String("datastore"),
                                  QLatin1String("pnseclvl"),
                                  QLatin1String("fldinst"),
                                  QLatin1String("shpinst"),
                                  QLatin1String("nonshppict"),
                                  QLatin1String("bkmkstart"),
                                  QLatin1String("bkmkend")};

// Compares whole words with regard to case, so \header matches but \headery does not. The length
// is tested first because nearly all words differ there.
bool skippedDestination(QStringView word) {
    for (const QLatin1String& s : kSkipped) {
        if (word.size() == s.size() && word == s)
            return true;
    }
    return false;
}

// The same test for the byte scan, on the same table, so the two forms cannot disagree about a
// destination.
bool skippedDestination(QLatin1String word) {
    for (const QLatin1String& s : kSkipped) {
        if (word.size() == s.size() && word == s)
            return true;
    }
    return false;
}

void appendUtf8(char32_t c, QByteArray* out) {
    if (c < 0x80) {
        out->append(char(c));
    } else if (c < 0x800) {
        out->append(char(0xC0 | (c >> 6)));
        out->append(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->append(char(0xE0 | (c >> 12)));
        out->append(char(0x80 | ((c >> 6) & 0x3F)));
        out->append(char(0x80 | (c & 0x3F)));
    } else {
        out->append(char(0xF0 | (c >> 18)));
        out->append(char(0x80 | ((c >> 12) & 0x3F)));
        out->append(char(0x80 | ((c >> 6) & 0x3F)));
        out->append(char(0x80 | (c & 0x3F)));
    }
}

// The character each \'xx byte stands for, as the string form reads it.
const std::array<char16_t, 256>& ansiCharacters() {
    // Built on first use and then shared, so that \'xx costs a lookup instead of a conversion.
    // Every byte is converted alone and the first UTF-16 unit kept, exactly as rtfPlainText() does
    // for each escape.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[size_t(b)] = platform::fromAnsi(QByteArray(1, char(b))).at(0).unicode();
        return t;
    }();
    return table;
}

// Covers ASCII only, while the string form asks QChar::isLetter(), which also accepts letters such
// as é. The byte scan therefore gives up when a byte from 0x80 on stands where a letter or digit
// could follow.
bool asciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool asciiDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    // The cast keeps bytes from 0x80 on from arriving as negative numbers. Callers take a negative
    // result as no hex digit.
    return detail::hexValue(uchar(c));
}

} // namespace

bool needsFullReader(const QString& rtf) {
    // A plain search for the characters: it also finds longer words that begin this way, and an
    // escaped backslash followed by "field". fullReaderWordAt() has to reproduce both.
    return rtf.contains(QLatin1String("\\trowd")) || rtf.contains(QLatin1String("\\field"));
}

QString rtfPlainText(const QString& rtf) {
    // Text that is not RTF is returned unchanged, so callers may pass either kind.
    if (!looksLikeRtf(rtf))
        return rtf;
    QString out;
    out.reserve(rtf.size() / 2);
    struct Group {
        bool skip = false;
        int uc = 1;
    };
    QVarLengthArray<Group, 32> groups;
    // A base group below all braces keeps groups.last() valid for text before the first brace and
    // after surplus closing ones.
    groups.append(Group{});
    int pendingSkip = 0; // fallback characters after a \u
    bool starred = false;
    const int n = int(rtf.size());
    int i = 0;
    auto put = [&](QChar c) {
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!groups.last().skip)
            out += c;
    };
    while (i < n) {
        const QChar c = rtf.at(i);
        if (c == QLatin1Char('{')) {
            groups.append(groups.last());
            // A star counts only for a word in its own group.
            starred = false;
            ++i;
            continue;
        }
        if (c == QLatin1Char('}')) {
            if (groups.size() > 1)
                groups.removeLast();
            // Fallback characters do not reach past the end of their group; without this, text
            // after the brace could be lost.
            pendingSkip = 0;
            ++i;
            continue;
        }
        // Line breaks in the file only wrap the RTF source. They are neither text nor fallback
        // characters.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            ++i;
            continue;
        }
        if (c != QLatin1Char('\\')) {
            put(c);
            ++i;
            continue;
        }
        // A control word or symbol.
        ++i;
        if (i >= n)
            break;
        const QChar s = rtf.at(i);
        if (!s.isLetter()) {
            ++i;
            switch (s.unicode()) {
            case '\\':
            case '{':
            case '}':
                put(s);
                break;
            case '~':
                put(QChar(0x00A0));
                break;
            case '_':
                put(QChar(0x2011));
                break;
            case '*':
                starred = true;
                break;
            case '\'': {
                // The position moves on by two even if the digits are malformed. At the end of the
                // text a single remaining digit still counts as a value.
                const QString hex = rtf.mid(i, 2);
                i += 2;
                bool ok = false;
                const int byte = hex.toInt(&ok, 16);
                if (ok)
                    put(platform::fromAnsi(QByteArray(1, char(byte))).at(0));
                break;
            }
            case '\r':
            case '\n':
                // A backslash before a line break means a new paragraph. In a \r\n pair it takes
                // the \r, and the \n is then dropped as a plain source line break, so one break
                // results.
                if (!groups.last().skip && pendingSkip == 0)
                    out += QLatin1String("\r\n");
                break;
            default:
                break;
            }
            continue;
        }
        const int start = i;
        // A word ends after 32 letters at the latest; what follows is read as text.
        while (i < n && rtf.at(i).isLetter() && i - start < 32)
            ++i;
        const QStringView word = QStringView(rtf).mid(start, i - start);
        bool hasParam = false;
        int param = 0;
        const int numStart = i;
        if (i < n && (rtf.at(i) == QLatin1Char('-') || rtf.at(i).isDigit())) {
            ++i;
            while (i < n && rtf.at(i).isDigit() && i - numStart < 11)
                ++i;
            param = QStringView(rtf).mid(numStart, i - numStart).toInt(&hasParam);
        }
        if (i < n && rtf.at(i) == QLatin1Char(' '))
            ++i; // the delimiter belongs to the word
        // The rest of the group is skipped, and groups opened inside inherit that. After a star
        // this holds for every word, known or not, as a plain-text reader needs none of the
        // optional destinations.
        if (starred || skippedDestination(word)) {
            groups.last().skip = true;
            starred = false;
            continue;
        }
        if (groups.last().skip)
            continue;
        // These words write to the output directly rather than through put(), so they neither
        // count as fallback characters nor are swallowed as such.
        if (word == QLatin1String("par") || word == QLatin1String("line") || word == QLatin1String("sect") ||
            word == QLatin1String("page")) {
            out += QLatin1String("\r\n");
        } else if (word == QLatin1String("tab") || word == QLatin1String("cell")) {
            out += QLatin1Char('\t');
        } else if (word == QLatin1String("row")) {
            out += QLatin1String("\r\n");
        } else if (word == QLatin1String("uc") && hasParam) {
            groups.last().uc = std::max(0, param);
        } else if (word == QLatin1String("u") && hasParam) {
            out += QChar(char16_t(param < 0 ? param + 65536 : param));
            pendingSkip = groups.last().uc;
        } else if (word == QLatin1String("emdash")) {
            out += QChar(0x2014);
        } else if (word == QLatin1String("endash")) {
            out += QChar(0x2013);
        } else if (word == QLatin1String("bullet")) {
            out += QChar(0x2022);
        } else if (word == QLatin1String("lquote")) {
            out += QChar(0x2018);
        } else if (word == QLatin1String("rquote")) {
            out += QChar(0x2019);
        } else if (word == QLatin1String("ldblquote")) {
            out += QChar(0x201C);
        } else if (word == QLatin1String("rdblquote")) {
            out += QChar(0x201D);
        }
    }
    // A closing paragraph mark ends the text; it is no empty line of its own.
    if (out.endsWith(QLatin1String("\r\n")))
        out.chop(2);
    return out;
}

// Tells from the beginning of a cell how it is to be read: 1 for RTF, 0 for plain text, -1 when
// the bytes do not settle it and the string form has to decide.
int rtfByTextRule(QByteArrayView utf8) {
    qsizetype i = 0;
    while (i < utf8.size() && (utf8[i] == ' ' || (utf8[i] >= '\t' && utf8[i] <= '\r')))
        ++i;
    const QByteArrayView rest = utf8.sliced(i);
    // Has to come before the test for bytes from 0x80 on, since a byte order mark begins with 0xEF
    // and would otherwise end in -1 even right before "{\rtf".
    if (rest.startsWith("{\\rtf") || rest.startsWith("\xEF\xBB\xBF{\\rtf"))
        return 1;
    // Whitespace outside ASCII, which the string form trims too.
    if (!rest.isEmpty() &&
        (static_cast<unsigned char>(rest[0]) >= 0x80 || (rest[0] >= 0x1C && rest[0] <= 0x1F)))
        return -1;
    return 0;
}

// Step for step the reading of rtfPlainText(), over bytes. Where a step would read a character
// outside ASCII in a way the bytes cannot follow, it gives up and the string form is used.
namespace {

// Whether "\\trowd" or "\\field" begins at the backslash before `at`: needsFullReader() of the
// string form, found where the scan meets every backslash.
bool fullReaderWordAt(const char* p, qsizetype at, qsizetype n) {
    // The length is compared first, so memcmp() does not read past the end. Only five letters are
    // compared and longer words match as well, as with the search in needsFullReader().
    const auto is = [&](const char* word) { return n - at >= 5 && std::memcmp(p + at, word, 5) == 0; };
    return at < n && (p[at] == 't' || p[at] == 'f') && (is("trowd") || is("field"));
}

// Inside a destination that is skipped only its end counts, and what makes the string form read
// the cell otherwise: the index of its closing brace (n when there is none), -1 to give up.
// `starred` ends as the step-for-step reading would leave it.
qsizetype endOfSkippedGroup(const char* p, qsizetype i, qsizetype n, bool& starred) {
    // Counts the groups opened inside the skipped one. The closing brace that ends the skipped
    // group itself is not consumed: its index is returned, and the caller's loop reads it and
    // drops the group.
    int depth = 0;
    while (i < n) {
        const char c = p[i];
        if (c == '{') {
            ++depth;
            starred = false;
            ++i;
            continue;
        }
        if (c == '}') {
            if (depth == 0)
                return i;
            --depth;
            ++i;
            continue;
        }
        // Plain bytes are passed over whatever their value, since nothing here is written; only
        // bytes right after a backslash, word or number can change how the string form reads on.
        if (c != '\\') {
            ++i;
            continue;
        }
        ++i;
        // The string form searches the whole cell, skipped groups included, so such a word counts
        // even here.
        if (fullReaderWordAt(p, i, n))
            return -1;
        if (i >= n)
            return n;
        const char s = p[i];
        if (static_cast<unsigned char>(s) >= 0x80)
            return -1;
        if (!asciiLetter(s)) {
            ++i;
            // In an escaped backslash the second one can also begin the searched word: the source
            // \\field contains \field.
            if (s == '\\' && fullReaderWordAt(p, i, n))
                return -1;
            if (s == '*')
                starred = true;
            if (s == '\'') {
                // After a malformed escape the string form moves on by two UTF-16 units, which may
                // swallow a brace or be a different number of bytes.
                if (i + 2 > n || hexValue(p[i]) < 0 || hexValue(p[i + 1]) < 0)
                    return -1;
                i += 2;
            }
            continue;
        }
        const qsizetype start = i;
        while (i < n && asciiLetter(p[i]) && i - start < 32)
            ++i;
        if (i < n && static_cast<unsigned char>(p[i]) >= 0x80)
            return -1;
        if (i < n && (p[i] == '-' || asciiDigit(p[i]))) {
            // The number is stepped over with the same limit of 11 characters as in the string
            // form; its value does not matter in a skipped group.
            const qsizetype numStart = i++;
            while (i < n && asciiDigit(p[i]) && i - numStart < 11)
                ++i;
            if (i < n && static_cast<unsigned char>(p[i]) >= 0x80)
                return -1;
        }
        // A word uses up the star. The space after it needs no step of its own, as it is passed
        // over like any other byte.
        starred = false;
    }
    return n;
}

// The text of RTF appended to `out`; false where the string form must read it (also where it
// needs the full reader).
bool appendRtfText(QByteArrayView rtf, QByteArray& out) {
    // The same state as in rtfPlainText(), inherited by copying in the same way. The base group
    // appended below is not removed by surplus braces.
    struct Group {
        bool skip = false;
        int uc = 1;
    };
    QVarLengthArray<Group, 32> groups;
    groups.append(Group{});
    int pendingSkip = 0;
    bool starred = false;
    const char* p = rtf.data();
    const qsizetype n = rtf.size();
    qsizetype i = 0;
    // One character (in UTF-16 units, as the string form counts them) of the text.
    auto putChar = [&](char32_t c) {
        // The fallback count goes down before the skip flag is looked at, in the same order as in
        // the string form.
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (!groups.last().skip)
            appendUtf8(c, &out);
    };
    while (i < n) {
        const char c = p[i];
        if (c == '{') {
            groups.append(groups.last());
            starred = false;
            ++i;
            continue;
        }
        if (c == '}') {
            if (groups.size() > 1)
                groups.removeLast();
            pendingSkip = 0;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            // With no fallback pending, the bytes up to the next brace, backslash or line break
            // are copied undecoded. That cannot split a character, because the bytes of a
            // multi-byte UTF-8 character are all 0x80 or higher and do not look like one of these.
            if (pendingSkip == 0) {
                // A run of text, whole characters of any length, in one step.
                qsizetype j = i + 1;
                while (j < n && p[j] != '{' && p[j] != '}' && p[j] != '\\' && p[j] != '\r' && p[j] != '\n')
                    ++j;
                if (!groups.last().skip)
                    out.append(p + i, j - i);
                i = j;
                continue;
            }
            // Reached only while fallback characters are still to be skipped, which must be
            // counted off one by one.
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x80) {
                putChar(b);
                ++i;
                continue;
            }
            // A character of several bytes: copied whole, or skipped whole as one unit.
            const qsizetype len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
            if (pendingSkip > 0)
                return false;
            if (!groups.last().skip)
                out.append(p + i, qMin(len, n - i));
            i += len;
            continue;
        }
        ++i;
        if (fullReaderWordAt(p, i, n))
            return false;
        if (i >= n)
            break;
        const char s = p[i];
        // The string form might take this character for a letter and begin a control word with it.
        if (static_cast<unsigned char>(s) >= 0x80)
            return false;
        if (!asciiLetter(s)) {
            ++i;
            switch (s) {
            case '\\':
                if (fullReaderWordAt(p, i, n))
                    return false;
                putChar(char32_t(s));
                break;
            case '{':
            case '}':
                putChar(char32_t(s));
                break;
            case '~':
                putChar(0x00A0);
                break;
            case '_':
                putChar(0x2011);
                break;
            case '*':
                starred = true;
                break;
            case '\'': {
                // Fewer than two bytes left, or something other than hex digits, goes to the
                // string form, whose conversion is more lenient.
                if (i + 2 > n)
                    return false;
                const int hi = hexValue(p[i]);
                const int lo = hexValue(p[i + 1]);
                if (hi < 0 || lo < 0)
                    return false;
                i += 2;
                // Two digits make the index into the table: \'97 gives 9 * 16 + 7 = 151.
                putChar(ansiCharacters()[size_t(hi * 16 + lo)]);
                break;
            }
            case '\r':
            case '\n':
                if (!groups.last().skip && pendingSkip == 0)
                    out += "\r\n";
                break;
            default:
                break;
            }
            continue;
        }
        const qsizetype start = i;
        while (i < n && asciiLetter(p[i]) && i - start < 32)
            ++i;
        if (i < n && static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
        const QByteArrayView word(p + start, i - start);
        bool hasParam = false;
        int param = 0;
        const qsizetype numStart = i;
        if (i < n && (p[i] == '-' || asciiDigit(p[i]))) {
            ++i;
            while (i < n && asciiDigit(p[i]) && i - numStart < 11)
                ++i;
            if (i < n && static_cast<unsigned char>(p[i]) >= 0x80)
                return false;
            const auto [end, ec] = std::from_chars(p + numStart, p + i, param);
            // Valid only if the whole run was converted. An overflow or a minus sign alone counts
            // as no number, as with toInt() in the string form.
            hasParam = ec == std::errc() && end == p + i;
            if (!hasParam)
                param = 0;
        }
        if (i < n && p[i] == ' ')
            ++i;
        // Every skipped destination's name has four letters or more.
        if (starred || (word.size() >= 4 && skippedDestination(QLatin1String(word.data(), word.size())))) {
            groups.last().skip = true;
            starred = false;
            // Jumps to the end of the group in one go. That needs no pending fallback characters,
            // which would have to be counted off, and a real group: the base group is not ended by
            // a closing brace, so it has to be read step by step.
            if (pendingSkip == 0 && groups.size() > 1) {
                const qsizetype end = endOfSkippedGroup(p, i, n, starred);
                if (end < 0)
                    return false;
                // Points at the closing brace, so the loop above handles it as usual; if there is
                // none, it equals n and the scan ends.
                i = end;
            }
            continue;
        }
        // The longest words handled below, ldblquote and rdblquote, have nine letters. A longer
        // one added there needs this limit raised too.
        if (groups.last().skip || word.size() < 1 || word.size() > 9)
            continue;
        if (word == "par" || word == "line" || word == "sect" || word == "page" || word == "row") {
            out += "\r\n";
        } else if (word == "tab" || word == "cell") {
            out += '\t';
        } else if (word == "uc" && hasParam) {
            groups.last().uc = std::max(0, param);
        } else if (word == "u" && hasParam) {
            const char16_t unit = char16_t(param < 0 ? param + 65536 : param);
            // A half of a pair has no UTF-8 form of its own, and the string form joins the halves,
            // so the cell is left to it.
            if (QChar::isSurrogate(unit))
                return false;
            appendUtf8(unit, &out);
            pendingSkip = groups.last().uc;
        } else if (word == "emdash") {
            appendUtf8(0x2014, &out);
        } else if (word == "endash") {
            appendUtf8(0x2013, &out);
        } else if (word == "bullet") {
            appendUtf8(0x2022, &out);
        } else if (word == "lquote") {
            appendUtf8(0x2018, &out);
        } else if (word == "rquote") {
            appendUtf8(0x2019, &out);
        } else if (word == "ldblquote") {
            appendUtf8(0x201C, &out);
        } else if (word == "rdblquote") {
            appendUtf8(0x201D, &out);
        }
    }
    return true;
}

} // namespace

// Appends to what the buffer already holds. On false its content is as before the call and the
// caller has to use rtfPlainText() or the full reader; on true the text is complete, also when the
// cell was no RTF and was copied unchanged.
bool rtfPlainTextUtf8(QByteArrayView rtf, QByteArray* result) {
    const int kind = rtfByTextRule(rtf);
    if (kind < 0)
        return false;
    if (kind == 0) {
        *result += rtf;
        return true;
    }
    // Straight into the caller's buffer: a scan over a table makes no string per cell.
    const qsizetype start = result->size();
    if (!appendRtfText(rtf, *result)) {
        // The scan may have written part of the text before it gave up, and this takes it away
        // again.
        result->truncate(start);
        return false;
    }
    // The length test makes sure that the line break came from this cell. If the cell gave no text
    // and the buffer already ended in \r\n, that earlier break would be cut off.
    if (result->size() - start >= 2 && result->endsWith("\r\n"))
        result->chop(2);
    return true;
}

} // namespace richtext
