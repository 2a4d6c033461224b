// Widths of cell texts from their character pairs: the same pixels as shaping every text, in the
// fonts at hand, for the texts a catalogue holds and the ones that trip a shortcut.
#include "kit/TextWidths.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QtTest>

namespace {

// Texts where a sum of pairs could go wrong: kerning, ligatures of two and three letters,
// umlauts, blanks at either end, characters outside Latin-1, controls and damaged bytes.
const QList<QByteArray> kTexts = {
    "Titel des Buches 17099",
    "AVAVAVAV Tee Ty Yo LT",
    "offiziell fl\xC3\xBC"
    "chtig Schifffahrt Auffassung",
    "fi",
    "ffi",
    "M\xC3\xBCller-L\xC3\xBC"
    "denscheidt \xC3\x84\xC3\x96\xC3\x9C\xC3\x9F",
    "  einger\xC3\xBC"
    "ckt und mit Blanks am Ende  ",
    "\xC2\xAB"
    "Zitat\xC2\xBB \xC2\xBD \xC2\xBC \xC2\xA0gesch\xC3\xBCtzt",
    "Dvo\xC5\x99\xC3\xA1k \xE2\x82\xAC 12,50",
    "Zeile eins\tZeile zwei",
    "weich\xC2\xAD"
    "getrennt",
    "\xC3(\xC3(kaputt\xFF",
    "3-012345-X",
    "W",
    "",
};

// Two texts of the same letters, the second one pixel wider in the font.
QList<QByteArray> onePixelApart(const QFont& font) {
    const QFontMetrics exact(font);
    const QByteArray base("B\xC3\xBC"
                          "cherei ");
    const QByteArray letters("ailmrtvwxyAEHJKLTVWY.,-0");
    for (const char a : letters)
        for (const char b : letters)
            for (const char c : letters) {
                const QByteArray narrow = base + a + b, wide = base + a + c;
                if (exact.horizontalAdvance(QString::fromUtf8(wide)) ==
                    exact.horizontalAdvance(QString::fromUtf8(narrow)) + 1)
                    return {narrow, wide};
            }
    return {};
}

QStringList fontsAtHand() {
    QStringList families = {QGuiApplication::font().family()};
    for (const char* f :
         {"DejaVu Sans", "DejaVu Serif", "Liberation Sans", "Liberation Serif", "Nimbus Roman"})
        if (QFontDatabase::hasFamily(QString::fromLatin1(f)))
            families << QString::fromLatin1(f);
    return families;
}

} // namespace

class TestTextWidths : public QObject {
    Q_OBJECT
private slots:
    // A sum is either the shaped width to the 64th of a pixel or left to shaping.
    void pairSumsAreTheShapedWidth_data() {
        QTest::addColumn<QFont>("font");
        for (const QString& family : fontsAtHand())
            for (int size : {8, 9, 12}) {
                QFont font(family);
                font.setPointSize(size);
                QTest::addRow("%s %d", qPrintable(family), size) << font;
            }
    }
    void pairSumsAreTheShapedWidth() {
        QFETCH(QFont, font);
        kit::PairWidths pairs(font);
        for (const QByteArray& utf8 : kTexts) {
            const qint64 sum = pairs.width(utf8);
            if (sum != kit::PairWidths::kShape)
                QCOMPARE(sum, pairs.shaped(QString::fromUtf8(utf8)));
        }
        // Texts the sums must not claim: outside Latin-1, controls, soft hyphens, damaged bytes.
        for (const char* shaped : {"Dvo\xC5\x99\xC3\xA1k", "Zeile\tzwei",
                                   "weich\xC2\xAD"
                                   "getrennt",
                                   "\xC3("})
            QCOMPARE(pairs.width(QByteArrayView(shaped)), kit::PairWidths::kShape);
        QCOMPARE(pairs.width(QByteArrayView("")), 0);
    }

    // A column's widest cell as QFontMetrics measures it, the header counting, whichever cell is
    // longest in bytes and however often the narrower ones come.
    void widestCellOfEachColumn_data() {
        QTest::addColumn<QList<QByteArray>>("cells");
        QTest::newRow("umlauts wider than longer ASCII") << QList<QByteArray>{
            "iiiiiiiiiiiiiiiiiiiiiiiiiiiiii", "\xC3\x84\xC3\x96\xC3\x9C\xC3\x84\xC3\x96\xC3\x9C"
                                              " W\xC3\xA4\xC3\x9Fm\xC3\xBCller"};
        QTest::newRow("widest not the longest in bytes")
            << QList<QByteArray>{"lililililililililililili.,;:", "WWWWWWWWWW", "Berlin"};
        QTest::newRow("long memo line") << QList<QByteArray>{
            QByteArray(900, 'i'), QByteArray("Ein langer Vermerk ") + QByteArray(300, 'm')};
        QTest::newRow("ligatures and kerning")
            << QList<QByteArray>{"Schifffahrtsoffizier", "AVAVAVAVAVAV", "Auffassung", "Tee Ty Yo"};
        QTest::newRow("outside Latin-1 widest")
            << QList<QByteArray>{"Dvo\xC5\x99\xC3\xA1k \xE2\x82\xAC\xE2\x82\xAC", "Dvorak"};
        QTest::newRow("ties") << QList<QByteArray>{"3-012345-X", "3-543210-X", "3-999999-X", "3-111111-X"};
        QTest::newRow("header widest") << QList<QByteArray>{"a", "b"};
        // Filled in for each font: a text one pixel wider than the widest before it.
        QTest::newRow("one pixel wider later") << QList<QByteArray>{};
    }
    void widestCellOfEachColumn() {
        QFETCH(QList<QByteArray>, cells);
        const bool closeCall = cells.isEmpty();
        for (const QString& family : fontsAtHand()) {
            QFont font(family);
            font.setPointSize(9);
            const QFontMetrics exact(font);
            if (closeCall)
                cells = onePixelApart(font);
            QVERIFY2(!cells.isEmpty(), qPrintable(family));
            // Two columns: the cells, and the same cells in the opposite order of rows.
            const int header = exact.horizontalAdvance(QStringLiteral("Spalte"));
            kit::WidestCells widest(font, {header, header});
            // The first rows are shaped whatever their sums say; the cells come after them.
            for (int r = 0; r < 10; ++r) {
                const QByteArrayView row[2] = {"a", "a"};
                widest.add(row, 2);
            }
            int expected = header;
            for (int round = 0; round < 50; ++round)
                for (qsizetype r = 0; r < cells.size(); ++r) {
                    const QByteArrayView row[2] = {cells[r], cells[cells.size() - 1 - r]};
                    widest.add(row, 2);
                    expected = qMax(expected, exact.horizontalAdvance(QString::fromUtf8(cells[r])));
                }
            QVERIFY2(widest.trusted(), qPrintable(family));
            QCOMPARE(widest.widths(), QList<int>({expected, expected}));
        }
    }
};

QTEST_MAIN(TestTextWidths)
#include "tst_textwidths.moc"
