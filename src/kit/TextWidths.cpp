#include "kit/TextWidths.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <cmath>

namespace kit {

namespace {

// A cell's text as the grid decodes its bytes.
QString decoded(QByteArrayView utf8) {
    return QString::fromUtf8(utf8);
}

// Latin-1 characters the pair sums cover: printable, no soft hyphen (which the engine may hide and
// kern across).
bool printableLatin1(int c) {
    return (c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff && c != 0xad);
}

} // namespace

TextWidths::TextWidths(const QFont& font)
    : m_metrics(font)
    , m_exact(font) {
    for (int c = 0; c < 256; ++c)
        m_advance[c] = c < 32 ? -1.0 : m_metrics.horizontalAdvance(QChar(c));
}

int TextWidths::widthAbove(const QString& text, int atLeast) {
    const double bound = upperBound(text);
    if (bound >= 0 && bound <= atLeast)
        return atLeast;
    auto known = m_seen.constFind(text);
    if (known != m_seen.constEnd())
        return *known;
    const int width = m_exact.horizontalAdvance(text);
    if (m_seen.size() < 100000)
        m_seen.insert(text, width);
    return width;
}

int TextWidths::widthAbove(QByteArrayView utf8, int atLeast, int column) {
    const double bound = upperBound(utf8);
    if (bound >= 0 && bound <= atLeast)
        return atLeast;
    if (column >= int(m_seenUtf8.size()))
        m_seenUtf8.resize(size_t(column) + 1);
    // Known by a 64-bit digest of the bytes and their length: no copy of each text is kept
    // or compared, and two texts of a column meeting in both is beyond any real table.
    QHash<QPair<size_t, qsizetype>, int>& seen = m_seenUtf8[size_t(column)];
    const QPair<size_t, qsizetype> key(qHash(utf8, 0x5bd1e995u), utf8.size());
    const auto known = seen.constFind(key);
    if (known != seen.constEnd())
        return *known;
    const int width = m_exact.horizontalAdvance(decoded(utf8));
    if (seen.size() < 100000)
        seen.insert(key, width);
    return width;
}

// Sum of the characters' own advances with room for kerning and rounding; -1 when a character lies
// outside Latin-1 or is a control character.
double TextWidths::upperBound(const QString& text) const {
    double sum = 2.0 + text.size();
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        if (u > 255 || m_advance[u] < 0)
            return -1;
        sum += m_advance[u];
    }
    return sum;
}

double TextWidths::upperBound(QByteArrayView utf8) const {
    double sum = 2.0;
    const auto* p = reinterpret_cast<const uchar*>(utf8.data());
    const qsizetype n = utf8.size();
    for (qsizetype i = 0; i < n; ++i) {
        uint u = p[i];
        if (u >= 0x80) {
            // Latin-1 beyond ASCII takes two bytes, C2 or C3 and a continuation byte.
            if ((u != 0xC2 && u != 0xC3) || i + 1 >= n || (p[i + 1] & 0xC0) != 0x80)
                return -1;
            u = ((u & 0x1F) << 6) | (p[++i] & 0x3F);
        }
        if (m_advance[u] < 0)
            return -1;
        sum += m_advance[u] + 1.0;
    }
    return sum;
}

PairWidths::PairWidths(const QFont& font)
    : m_font(font)
    , m_metrics(font)
    , m_pairs(size_t(256) * 256, kUnknown) {
    m_end.fill(kUnknown);
}

qint64 PairWidths::shaped(const QString& text) const {
    return std::llround(m_metrics.horizontalAdvance(text) * 64);
}

int PairWidths::glyphCount(const QString& text) const {
    QTextLayout layout(text, m_font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        glyphs += int(run.glyphIndexes().size());
    return glyphs;
}

qint32 PairWidths::learnEnd(int c) {
    qint32& e = m_end[size_t(c)];
    if (e == kUnknown) {
        const QString alone{QChar(char16_t(c))};
        e = printableLatin1(c) && glyphCount(alone) == 1 ? qint32(2 * shaped(alone)) : kNotCovered;
    }
    return e;
}

qint32 PairWidths::learnPair(int a, int b) {
    qint32& e = m_pairs[size_t(a) * 256 + size_t(b)];
    if (e != kUnknown)
        return e;
    const qint32 endA = learnEnd(a);
    const qint32 endB = learnEnd(b);
    if (endA == kNotCovered || endB == kNotCovered) {
        e = kNotCovered;
        return e;
    }
    const QString pair = QString(QChar(char16_t(a))) + QChar(char16_t(b));
    const qint64 adds = shaped(pair) - endB / 2;
    e = qint32(2 * adds) | (glyphCount(pair) != 2 ? 1 : 0);
    return e;
}

qint64 PairWidths::width(QByteArrayView utf8) {
    const auto* p = reinterpret_cast<const uchar*>(utf8.data());
    const qsizetype n = utf8.size();
    // The next character, -1 where the bytes are no Latin-1 text.
    qsizetype i = 0;
    const auto next = [&]() -> int {
        const int c = p[i++];
        if (c < 0x80)
            return c;
        // Latin-1 beyond ASCII takes two bytes, C2 or C3 and a continuation byte.
        if ((c != 0xC2 && c != 0xC3) || i >= n || (p[i] & 0xC0) != 0x80)
            return -1;
        return ((c & 0x1F) << 6) | (p[i++] & 0x3F);
    };
    if (n == 0)
        return 0;
    int previous = next();
    if (previous < 0)
        return kShape;
    // The entries as they are (twice the widths, plus the joined marks), one add a character.
    qint64 sum = 0;
    qint32 marks = 0;
    int pairs = 0;
    while (i < n) {
        const int c = next();
        if (c < 0)
            return kShape;
        qint32 e = m_pairs[size_t(previous) * 256 + size_t(c)];
        if (e <= kNotCovered) {
            e = learnPair(previous, c);
            if (e == kNotCovered)
                return kShape;
        }
        sum += e;
        marks |= e;
        ++pairs;
        previous = c;
    }
    qint32 e = m_end[size_t(previous)];
    if (e == kUnknown)
        e = learnEnd(previous);
    if (e == kNotCovered)
        return kShape;
    if (marks & 1) {
        // Two joined characters are measured as a pair; with a third beside them, only shaping tells.
        if (pairs > 1)
            return kShape;
        sum -= 1;
    }
    return (sum + e) / 2;
}

namespace {
// Every cell of the first rows is shaped too, so a font that shapes in ways the pairs do not tell
// shows itself before its columns are fitted.
constexpr int kRowsChecked = 8;
} // namespace

WidestCells::WidestCells(const QFont& font, const QList<int>& atLeast)
    : m_pairs(font)
    , m_shaped(font)
    , m_exact(font)
    , m_widest(atLeast) {}

void WidestCells::add(const QByteArrayView* cells, int count) {
    if (!m_trusted)
        return;
    const bool check = m_rowsChecked < kRowsChecked;
    m_rowsChecked += check ? 1 : 0;
    const int columns = qMin(count, int(m_widest.size()));
    for (int c = 0; c < columns; ++c) {
        int& widest = m_widest[c];
        const qint64 sum = m_pairs.width(cells[c]);
        if (sum == PairWidths::kShape) {
            widest = qMax(widest, m_shaped.widthAbove(cells[c], widest, c));
            continue;
        }
        // Rounded as the engine rounds a width to whole pixels.
        if (!check && (sum + 32) >> 6 <= widest)
            continue;
        const QString text = decoded(cells[c]);
        if (m_pairs.shaped(text) != sum) {
            m_trusted = false;
            return;
        }
        widest = qMax(widest, m_exact.horizontalAdvance(text));
    }
}

} // namespace kit
