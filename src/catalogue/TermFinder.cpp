#include "catalogue/TermFinder.h"

#include <QChar>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace catalogue {

namespace {

// Code points whose case folding is another code point, as (folded, code point), by folded.
const std::vector<std::pair<char32_t, char32_t>>& foldedElsewhere() {
    static const std::vector<std::pair<char32_t, char32_t>> table = [] {
        std::vector<std::pair<char32_t, char32_t>> t;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c == 0xD800)
                c = 0xE000;
            const char32_t f = QChar::toCaseFolded(c);
            if (f != c)
                t.emplace_back(f, c);
        }
        std::sort(t.begin(), t.end());
        return t;
    }();
    return table;
}

QByteArray utf8Of(char32_t c) {
    return QString::fromUcs4(&c, 1).toUtf8();
}

std::uint8_t asciiLower(std::uint8_t b) {
    return b >= 'A' && b <= 'Z' ? std::uint8_t(b + ('a' - 'A')) : b;
}

} // namespace

QList<char32_t> TermFinder::caseVariants(char32_t c) {
    const char32_t folded = QChar::toCaseFolded(c);
    QList<char32_t> out{c};
    if (folded != c && QChar::toCaseFolded(folded) == folded)
        out << folded;
    const auto& table = foldedElsewhere();
    for (auto it = std::lower_bound(table.begin(), table.end(), std::pair<char32_t, char32_t>(folded, 0));
         it != table.end() && it->first == folded; ++it)
        if (!out.contains(it->second))
            out << it->second;
    return out;
}

TermFinder::TermFinder(const QString& term)
    : m_term(term) {
    // The term by code points, each with the characters that compare equal to it.
    QList<QList<char32_t>> variants;
    for (qsizetype i = 0; i < term.size(); ++i) {
        const QChar c = term[i];
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < term.size() && term[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(c, term[++i]);
        else if (c.isSurrogate() || code == QChar::ReplacementCharacter)
            m_passAll = true; // damaged bytes turn into this character on the way to a string
        variants << caseVariants(code);
    }
    if (m_passAll || variants.isEmpty()) {
        m_passAll = true;
        return;
    }
    // The longest run of characters that match ASCII bytes only; ASCII bytes never occur inside
    // a longer UTF-8 sequence, so the run is found in the bytes as it is in the text.
    qsizetype bestStart = 0, bestLength = 0;
    for (qsizetype i = 0; i < variants.size();) {
        const auto ascii = [](const QList<char32_t>& v) {
            return std::all_of(v.begin(), v.end(), [](char32_t x) { return x < 0x80; });
        };
        qsizetype j = i;
        while (j < variants.size() && ascii(variants[j]))
            ++j;
        if (j - i > bestLength) {
            bestStart = i;
            bestLength = j - i;
        }
        i = j + 1;
    }
    if (bestLength > 0) {
        for (qsizetype i = bestStart; i < bestStart + bestLength; ++i)
            m_run += char(asciiLower(std::uint8_t(variants[i].first())));
        return;
    }
    // No such run: one character, the one with the fewest forms, in any of its forms.
    const auto fewest = std::min_element(variants.begin(), variants.end(),
                                         [](const auto& a, const auto& b) { return a.size() < b.size(); });
    for (char32_t c : *fewest)
        m_variants << utf8Of(c);
}

bool TermFinder::runAt(const std::uint8_t* at) const {
    const auto* run = reinterpret_cast<const std::uint8_t*>(m_run.constData());
    for (qsizetype j = 0; j < m_run.size(); ++j)
        if (asciiLower(at[j]) != run[j])
            return false;
    return true;
}

// Positions whose first and last byte fit are looked for sixteen at a time; a letter matches
// both its cases by setting the lower-case bit before comparing.
bool TermFinder::findAsciiRun(const std::uint8_t* text, qsizetype size) const {
    const qsizetype m = m_run.size();
    const auto first = std::uint8_t(m_run.front());
    const auto last = std::uint8_t(m_run.back());
    const auto caseBit = [](std::uint8_t b) { return std::uint8_t(b >= 'a' && b <= 'z' ? 0x20 : 0); };
    qsizetype i = 0;
#ifdef __SSE2__
    const __m128i firstWant = _mm_set1_epi8(char(first));
    const __m128i firstBit = _mm_set1_epi8(char(caseBit(first)));
    const __m128i lastWant = _mm_set1_epi8(char(last));
    const __m128i lastBit = _mm_set1_epi8(char(caseBit(last)));
    for (; i + m - 1 + 16 <= size; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + m - 1));
        const __m128i hit = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(a, firstBit), firstWant),
                                          _mm_cmpeq_epi8(_mm_or_si128(b, lastBit), lastWant));
        for (unsigned mask = unsigned(_mm_movemask_epi8(hit)); mask; mask &= mask - 1)
            if (runAt(text + i + __builtin_ctz(mask)))
                return true;
    }
#endif
    for (; i + m <= size; ++i)
        if ((text[i] | caseBit(first)) == first && (text[i + m - 1] | caseBit(last)) == last &&
            runAt(text + i))
            return true;
    return false;
}

bool TermFinder::mayHold(const char* utf8, qsizetype size) const {
    if (m_passAll)
        return true;
    if (!m_run.isEmpty())
        return findAsciiRun(reinterpret_cast<const std::uint8_t*>(utf8), size);
    for (const QByteArray& v : m_variants)
        if (memmem(utf8, std::size_t(size), v.constData(), std::size_t(v.size())))
            return true;
    return false;
}

} // namespace catalogue
