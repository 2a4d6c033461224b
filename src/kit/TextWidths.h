// Widths of cell texts in one font, for fitting a table's columns to their widest cells.
//
//   kit::WidestCells widest(grid->font(), headerWidths);
//   model.forEachShownRowUtf8([&](const QByteArrayView* cells, int n) { widest.add(cells, n); });
//   if (widest.trusted()) use(widest.widths());   // else measure with TextWidths
#pragma once

#include <QByteArrayView>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <array>
#include <vector>

namespace kit {

// Measures the texts of one font. Shaping a text is what makes a large table slow, so a text is
// shaped only when it may beat the widest so far: an upper bound from single-character advances
// rules many texts out, and a text met before (dates, places, names) is not shaped twice.
class TextWidths {
public:
    explicit TextWidths(const QFont& font);

    // The width in pixels when it exceeds atLeast, else any value not above atLeast.
    int widthAbove(const QString& text, int atLeast);
    // The same for a text given as UTF-8 in column `column`; only a text not measured before is
    // decoded. Each column keeps its own texts: a few thousand, at hand in the cache.
    int widthAbove(QByteArrayView utf8, int atLeast, int column);

private:
    double upperBound(const QString& text) const;
    double upperBound(QByteArrayView utf8) const;

    QFontMetricsF m_metrics;
    QFontMetrics m_exact;
    double m_advance[256];
    QHash<QString, int> m_seen;
    std::vector<QHash<QPair<size_t, qsizetype>, int>> m_seenUtf8;
};

// Widths of Latin-1 texts in one font from what each pair of neighbouring characters adds, in
// 64ths of a pixel, the unit in which the text engine adds up advances. In a shaped line a glyph's
// advance depends on that glyph and the next (kerning) only, so a text is as wide as the sum of
// width("ab") - width("b") over its neighbours "ab", plus the width of its last character: a few
// hundred pairs shaped once stand for a hundred thousand texts. Where the font joins characters into
// one glyph ("fi", "ffi") a third character may change the outcome, so such texts are shaped.
class PairWidths {
public:
    explicit PairWidths(const QFont& font);

    static constexpr qint64 kShape = -1;
    // The width of UTF-8 text, or kShape where only shaping the text tells (characters outside
    // Latin-1 or without a glyph of their own, damaged bytes, joined characters).
    qint64 width(QByteArrayView utf8);
    // The width of text as shaped whole.
    qint64 shaped(const QString& text) const;

private:
    static constexpr qint32 kUnknown = INT32_MIN;
    static constexpr qint32 kNotCovered = INT32_MIN + 1;
    qint32 learnEnd(int c);
    qint32 learnPair(int a, int b);
    int glyphCount(const QString& text) const;

    QFont m_font;
    QFontMetricsF m_metrics;
    // What a character adds before another (twice the width, plus 1 where the two make fewer or
    // more glyphs than two): [a * 256 + b]; and alone at the end of a text: m_end[a].
    std::vector<qint32> m_pairs;
    std::array<qint32, 256> m_end;
};

// The widest cell of each column in pixels, as QFontMetrics::horizontalAdvance() measures it, for
// rows handed over as UTF-8. A cell is shaped only where its pair sum beats the column's widest so
// far; each text shaped checks the sum, and so do the first rows' cells whatever their width.
class WidestCells {
public:
    // Starts each column at its width in `atLeast` (its header).
    WidestCells(const QFont& font, const QList<int>& atLeast);

    void add(const QByteArrayView* cells, int count);
    // False once a text shaped did not come out as its pairs said: the font shapes in ways the
    // pairs do not tell, and every text must be measured the slow way.
    bool trusted() const { return m_trusted; }
    const QList<int>& widths() const { return m_widest; }

private:
    PairWidths m_pairs;
    TextWidths m_shaped;
    QFontMetrics m_exact;
    QList<int> m_widest;
    int m_rowsChecked = 0;
    bool m_trusted = true;
};

} // namespace kit
