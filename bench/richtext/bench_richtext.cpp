// Reading and writing RTF on generated documents: a formatted book text of about 1 MB and a
// 50 KB page with a picture. Prints the median of several runs beside the time QTextDocument
// takes for the same content as HTML, its own fastest import. "fonts" reads font tables of
// 10k to 80k distinct names instead, once with the body using every font, to show the time per
// name stays flat.
//
//   build/bin/bench_richtext [runs]
//   build/bin/bench_richtext fonts [runs]
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextDocument>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Words with and without umlauts, so the reader meets both plain text and escapes. Each must fit
// Latin-1, because bookRtf converts with toLatin1, which cannot represent other characters.
const char* const kWords[] = {"Der",   "Zauberberg", "erzählt", "von",    "Hans",   "Castorp", "der",
                              "Größe", "Straße",     "über",    "Fußweg", "Bücher", "Kapitel", "Ärger",
                              "und",   "Öl",         "für",     "12,50",  "Davos",  "Winter",  "Schnee"};

// Adds whole chapters of a heading and twelve paragraphs until the target is reached, so the
// result runs over by up to one chapter. The fixed seed produces the same text in each run.
QByteArray bookRtf(int targetBytes) {
    QRandomGenerator rng(42);
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss "
        "Arial;}}{\\colortbl;\\red192\\green0\\blue0;\\red0\\green0\\blue160;}\n";
    int chapter = 0;
    while (rtf.size() < targetBytes) {
        rtf +=
            "\\pard\\qc\\sb240\\sa120\\f1\\fs32\\b Kapitel " + QByteArray::number(++chapter) + "\\b0\\par\n";
        for (int p = 0; p < 12; ++p) {
            // The left indent cycles through 0, 360 and 720 twips, so neighbouring paragraphs
            // differ in format.
            rtf += "\\pard\\fi360\\li" + QByteArray::number(p % 3 * 360) + "\\sa120\\f0\\fs24 ";
            const int words = 60 + int(rng.bounded(60));
            for (int w = 0; w < words; ++w) {
                QByteArray word = QString::fromUtf8(kWords[rng.bounded(int(std::size(kWords)))]).toLatin1();
                QByteArray escaped;
                // Bytes from 0x80 up become a hex escape, which keeps the file plain ASCII: "ü" is
                // 0xFC and turns into \'fc. Such values always have two hex digits, as the escape
                // requires.
                for (char c : word)
                    escaped += uchar(c) >= 0x80 ? "\\'" + QByteArray::number(uchar(c), 16) : QByteArray(1, c);
                // Four of twenty values give special treatment, about 5% of the words each: bold,
                // italic, coloured, or followed by a euro sign as a Unicode escape with "?" as
                // fallback. The braces end the format after the word.
                const int style = int(rng.bounded(20));
                if (style == 0)
                    rtf += "{\\b " + escaped + "}";
                else if (style == 1)
                    rtf += "{\\i " + escaped + "}";
                else if (style == 2)
                    rtf += "{\\cf1 " + escaped + "}";
                else if (style == 3)
                    rtf += escaped + " \\u8364?";
                else
                    rtf += escaped;
                rtf += ' ';
            }
            rtf += "\\par\n";
        }
    }
    return rtf + "}";
}

// Draws a striped image and embeds it as PNG in hex digits, then adds paragraphs up to 50 KB. The
// goal size is in twips, 15 to the pixel at 96 dpi: 160 x 15 = 2400 and 120 x 15 = 1800.
QByteArray pictureRtf() {
    QImage img(160, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (int i = 0; i < 120; i += 4)
        p.fillRect(0, i, 160, 2, QColor::fromHsv(i * 3, 200, 220));
    for (int i = 0; i < 160; i += 7)
        p.fillRect(i, 0, 2, 120, QColor::fromHsv(i * 2, 120, 120));
    // The painter must let go of the image before it is saved.
    p.end();
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Umschlag: {\\pict\\pngblip\\picw160\\pich120"
        "\\picwgoal2400\\pichgoal1800\n" +
        png.toHex() + "}\\par\n";
    while (rtf.size() < 50 * 1024)
        rtf += "Ein Absatz mit {\\b fetter} und {\\i kursiver} Schrift, Umlaute \\'e4\\'f6\\'fc\\'df.\\par\n";
    return rtf + "}";
}

// Returns the element at half the count after sorting: index 7 of 15 runs, and for an even count
// the upper of the two middle ones. It needs at least one run, which main ensures.
double medianMs(int runs, const std::function<void()>& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Reads the text once to get the document that the writing and HTML measurements start from. Both
// import loops build a new QTextDocument per run, so its creation and destruction weigh on both
// sides of the ratio.
void report(const char* name, const QByteArray& rtf, int runs) {
    QTextDocument doc;
    richtext::readRtf(rtf, &doc);
    const QByteArray written = richtext::writeRtf(&doc);
    const QString html = doc.toHtml();
    const double read = medianMs(runs, [&] {
        QTextDocument d;
        richtext::readRtf(rtf, &d);
    });
    const double write = medianMs(runs, [&] { (void)richtext::writeRtf(&doc); });
    const double htmlLoad = medianMs(runs, [&] {
        QTextDocument d;
        d.setHtml(html);
    });
    std::printf("%s: input %lld bytes, %d paragraphs\n", name, qlonglong(rtf.size()), doc.blockCount());
    std::printf("  read  median %8.2f ms\n", read);
    std::printf("  write median %8.2f ms (output %lld bytes)\n", write, qlonglong(written.size()));
    std::printf("  HTML  median %8.2f ms (setHtml of the same document, %lld characters)  read/HTML %.2f\n",
                htmlLoad, qlonglong(html.size()), read / htmlLoad);
}

// Declares the given number of fonts. With used set, the body also switches to each one for a
// single "x"; the space after the number only ends the control word and is not text.
QByteArray fontTableRtf(int names, bool used) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl";
    for (int i = 0; i < names; ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\fnil Schrift " + QByteArray::number(i) + ";}";
    rtf += "}\n";
    if (used)
        for (int i = 0; i < names; ++i)
            rtf += "\\f" + QByteArray::number(i) + " x";
    return rtf + "\\par}";
}

// The counts double from step to step. If the cost is linear, the time doubles while the time per
// name stays level; quadratic work would double the latter too. For example, 80 ms for 40000 names
// is 2.00 us each.
void reportFonts(int runs) {
    for (const bool used : {false, true}) {
        for (const int names : {10000, 20000, 40000, 80000}) {
            const QByteArray rtf = fontTableRtf(names, used);
            const double read = medianMs(runs, [&] {
                QTextDocument d;
                richtext::readRtf(rtf, &d);
            });
            // Laid out as a pane shows it: every family used is looked up among the system's fonts.
            const double shown = medianMs(runs, [&] {
                QTextDocument d;
                richtext::readRtf(rtf, &d);
                // A text width alone shows no cost; asking for the size makes the document lay
                // itself out.
                d.setTextWidth(600);
                (void)d.size();
            });
            std::printf("fonts %s %6d names, %8lld bytes: read median %9.2f ms, %6.2f us per name; "
                        "read and laid out %9.2f ms, %6.2f us per name\n",
                        used ? "used  " : "listed", names, qlonglong(rtf.size()), read, read * 1000 / names,
                        shown, shown * 1000 / names);
            std::fflush(stdout);
        }
    }
}

} // namespace

// Run counts are raised to at least 1, also when atoi returns 0 for text that is no number,
// because medianMs cannot work on an empty list. The defaults are 3 runs for the font tables and
// 15 for the documents.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "fonts") == 0) {
        reportFonts(argc > 2 ? std::max(1, atoi(argv[2])) : 3);
        return 0;
    }
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 15;
    report("book 1 MB", bookRtf(1024 * 1024), runs);
    report("page 50 KB with picture", pictureRtf(), runs);
    return 0;
}
