// German order of texts, as ORDER BY with the DEUTSCH collation and the sort keys see it.
#include "data/JetSql.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cstring>

namespace data {

namespace {

// Fast path for the characters a catalogue mostly holds; the order of the others comes from
// QCollator itself, and any string with something else goes through QCollator whole.
struct GermanTable {
    std::array<quint16, 256> primary{};  // 0 = not handled here
    std::array<quint8, 256> secondary{}; // diaeresis
    std::array<bool, 256> plain{};       // ASCII the table orders on its own, no accent to weigh
    quint16 sRank = 0;
    bool ready = false;
};

QCollator& collator() {
    thread_local QCollator c = [] {
        QCollator col(QLocale(QLocale::German, QLocale::Germany));
        col.setCaseSensitivity(Qt::CaseInsensitive);
        return col;
    }();
    return c;
}

// Sorts the characters as the collator does and hands each its rank from 1; equal ones share it.
template <typename Assign> void rankInCollatorOrder(QList<char16_t>& chars, Assign assign) {
    QCollator& col = collator();
    auto compare = [&](char16_t a, char16_t b) { return col.compare(QString(QChar(a)), QString(QChar(b))); };
    std::stable_sort(chars.begin(), chars.end(), [&](char16_t a, char16_t b) { return compare(a, b) < 0; });
    int rank = 0;
    for (int i = 0; i < chars.size(); ++i) {
        if (i == 0 || compare(chars[i - 1], chars[i]) != 0)
            ++rank;
        assign(chars[i], rank);
    }
}

GermanTable buildGermanTable() {
    GermanTable table;
    {
        QList<char16_t> chars;
        for (char16_t c = 0x20; c < 0x7f; ++c)
            chars.append(c);
        rankInCollatorOrder(chars, [&](char16_t c, int rank) { table.primary[c] = quint16(rank); });
        // Accented Latin-1 letters sort with their base letter; the accents among themselves in
        // the collator's own order (a secondary difference, case ignored).
        QHash<char16_t, QList<char16_t>> variants;
        for (char16_t u = 0xc0; u <= 0xff; ++u) {
            const QString d = QChar(u).decomposition();
            if (d.isEmpty() || !QChar(u).isLetter())
                continue;
            const char16_t b = QChar(d[0]).toLower().unicode();
            if (b < u'a' || b > u'z')
                continue;
            variants[b].append(QChar(u).toLower().unicode());
        }
        for (auto it = variants.begin(); it != variants.end(); ++it) {
            QList<char16_t> v = it.value();
            std::sort(v.begin(), v.end());
            v.erase(std::unique(v.begin(), v.end()), v.end());
            rankInCollatorOrder(v, [&](char16_t letter, int sec) {
                for (char16_t c : {letter, QChar(letter).toUpper().unicode()}) {
                    if (c > 0xff)
                        continue;
                    table.primary[c] = table.primary[it.key()];
                    table.secondary[c] = quint8(sec);
                }
            });
        }
        table.sRank = table.primary['s'];
        table.primary[0xdf] = table.sRank; // ß expands to s s
        for (int c = 0; c < 0x80; ++c)
            table.plain[c] = table.primary[c] != 0;
        table.ready = true;
    }
    return table;
}

// Built once; a compare only reads it.
const GermanTable& germanTable() {
    static const GermanTable table = buildGermanTable();
    return table;
}

} // namespace

namespace {
// Next Latin-1 character of UTF-8 text: -1 at the end, -2 outside Latin-1.
inline int nextLatin1(const char* s, int len, int& i) {
    if (i >= len)
        return -1;
    const uchar c = uchar(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    if ((c & 0xe0) == 0xc0 && i + 1 < len) {
        const int cp = ((c & 0x1f) << 6) | (uchar(s[i + 1]) & 0x3f);
        if (cp > 0xff) // Latin Extended and beyond: the table does not reach there
            return -2;
        i += 2;
        return cp;
    }
    return -2;
}
} // namespace

// Walks both texts once and stops at the first difference of letters; accents decide only
// when the letters are all equal. Anything the table does not know goes to the collator.
int germanCompareUtf8(const char* a, int lenA, const char* b, int lenB) {
    const GermanTable& t = germanTable();
    // A sort compares many texts that are equal or begin alike ("Weber 12", "Weber 1203"): the
    // same plain letters and digits in front decide nothing at any level, so the walk starts
    // behind them; equal texts are equal whatever they hold.
    int same = 0;
    const int shorter = qMin(lenA, lenB);
    while (same < shorter && a[same] == b[same] && t.plain[uchar(a[same])])
        ++same;
    if (lenA == lenB && std::memcmp(a + same, b + same, size_t(lenA - same)) == 0)
        return 0;
    int ia = same, ib = same;
    int secondary = 0;
    while (true) {
        const int ca = nextLatin1(a, lenA, ia);
        const int cb = nextLatin1(b, lenB, ib);
        if (ca == -2 || cb == -2 || ca == 0xdf || cb == 0xdf)
            break;
        const quint16 wa = ca < 0 ? 0 : t.primary[ca];
        const quint16 wb = cb < 0 ? 0 : t.primary[cb];
        if ((ca >= 0 && wa == 0) || (cb >= 0 && wb == 0))
            break;
        if (wa != wb)
            return wa < wb ? -1 : 1;
        if (wa == 0)
            return secondary;
        if (!secondary && t.secondary[ca] != t.secondary[cb])
            secondary = t.secondary[ca] < t.secondary[cb] ? -1 : 1;
    }
    const int r = collator().compare(QString::fromUtf8(a, lenA), QString::fromUtf8(b, lenB));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int germanCompare(const QString& a, const QString& b) {
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return germanCompareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

} // namespace data
