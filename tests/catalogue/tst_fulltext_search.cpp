/*
 * Checks that the full text search finds exactly the rows whose cells show the term. The fast code
 * works on stored UTF-8 bytes, for one term, one memo cell or a whole pass over the table; its
 * results are compared with a slow reference that goes through QString and the grid model. A
 * catalogue of 9000 books is built once and opened by the tests that need many rows, while fixture
 * and viewer are renewed around each test. The remaining tests drive the search box itself, one of
 * them while another process locks the file.
 */
#include "CatalogueFixture.h"

#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/CatalogueSearches.h"
#include "catalogue/FullTextSearch.h"
#include "catalogue/GridRowScan.h"
#include "catalogue/LetterFilter.h"
#include "catalogue/MemoText.h"
#include "catalogue/TermFinder.h"
#include "data/DataControl.h"
#include "data/Database.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/Schema.h"
#include "kit/MsgVemo.h"
#include "platform/TestSeam.h"
#include "richtext/RichTextBox.h"
#include "viewer/SearchColours.h"

#include <QLineEdit>
#include <QProcess>
#include <QTabBar>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Goes through UCS-4 because characters above U+FFFF do not fit one QChar; they become a surrogate
// pair and then four bytes.
QByteArray utf8(char32_t c) {
    return QString::fromUcs4(&c, 1).toUtf8();
}

// The grid rows from `first` on whose cells hold the term, as the grid shows them.
QList<int> rowsByCells(const data::GridModel& model, const QString& term, int first,
                       const QString& without = {}) {
    // Rows count from 1 here, since row 0 of the grid is its header, while the model counts from
    // 0: start row 3001 begins at model row 3000. A row is listed once however many of its cells
    // match.
    QList<int> rows;
    for (int r = first - 1; r < model.rowCount(); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            if (model.fieldName(c) != without &&
                model.data(model.index(r, c)).toString().contains(term, Qt::CaseInsensitive)) {
                rows << r + 1;
                break;
            }
    return rows;
}

} // namespace

class TestFullTextSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogueFixture> fx;
    // Declared after the fixture and so destroyed before it, the same order that cleanup uses.
    std::unique_ptr<ShownViewer> viewer;
    // Holds the large catalogue for the whole run; the fixture's folder would not do, as the
    // fixture is replaced for each test.
    QTemporaryDir shared;
    QString large;

    // Valid once a test has set the viewer; before that the pointer is null.
    catalogue::Buchbox& w() { return *viewer->window; }
    data::FlexGrid& grid() { return w().binding().grid(); }
    // Finds a column by its header text, because a test should not depend on the order of columns.
    // Gives -1 if no header matches.
    int headerColumn(const QString& name) {
        for (int k = 0; k < grid().cols(); ++k)
            if (grid().textMatrix(0, k) == name)
                return k;
        return -1;
    }

    // More books than the search reads near the current row, so the pass over the whole table
    // runs; many share a title, and the marked ones hold the terms in every way a cell can.
    static QString makeLargeCatalogue(const CatalogueFixture& fx, const QString& path) {
        fx.makeCatalogue(path, {});
        data::Database db;
        // One transaction around all inserts spares SQLite a commit for each of the 9000 rows.
        // Failures end the program through qFatal, since QVERIFY leaves with a plain return and
        // this function has to give back a path.
        if (!db.open(path) || !db.beginTransaction())
            qFatal("cannot fill the catalogue");
        for (int i = 0; i < 9000; ++i) {
            // 7919 shares no factor with 9000, so each author number occurs once but in scattered
            // order: book 1 gets 7919, book 2 gets 15838 - 9000 = 6838. Sorting by author
            // therefore differs from the stored order. Two titles out of three are the same, which
            // gives long runs of ties.
            QVariantMap row{{"Autor", QStringLiteral("Autor%1").arg((i * 7919) % 9000, 4, 10, QChar('0'))},
                            {"Titel", i % 3 ? "Gleich" : "Anders"}};
            // Each case applies to 9 of the 9000 books. The hit counts in the tests below are
            // built from this, so adding or changing a case means recounting them.
            switch (i % 1000) {
            case 17:
                row.insert("Verlag", "Müller & Söhne");
                break;
            case 400:
                row.insert("Stichworte", "MÜLLERIN");
                break;
            case 523:
                row.insert("Info", "{\\rtf1\\ansi\\fs20 Gr\\'fc\\'dfe von M\\'fcller}");
                break;
            case 524:
                row.insert("Info", "{\\rtf1 Gr\u00fc\u00dfe von M\u00fcller}");
                break;
            case 525:
                row.insert("Buchtext", "{\\rtf1\\ansi\\uc1 Hallo M\\u252?ller\\par Zauber{\\b berg}\\par}");
                break;
            case 650:
                row.insert("Noten", "Müller");
                break;
            case 777:
                // Replaces the title set above. The literal is split because the letter e after
                // the escape would be read as one more hex digit.
                row.insert("Titel", QString::fromUtf8("Ein \xe2\x84\xaa"
                                                      "elvin-Gleich"));
                break;
            case 901:
                row.insert("Standort", QString::fromUtf8("Stra\xc3\x9f"
                                                         "e der ERSTEN"));
                break;
            }
            if (db.insertRow(data::kBuchTable, row) < 0)
                qFatal("insert failed");
        }
        // A cell whose bytes are no valid UTF-8, as a foreign program may leave one.
        if (sqlite3_exec(db.handle(),
                         "update Buch set User1 = cast(x'4dc3bc6c6c6572ff41' as text) where rowid = 4242",
                         nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("cannot write the damaged cell");
        // The raw update ran on the same connection, so this commit covers it together with the
        // inserts.
        if (!db.commit())
            qFatal("cannot fill the catalogue");
        db.close();
        return path;
    }
    // The tests share this one file, so a change saved through the window would be seen by the
    // tests that follow.
    void openLargeCatalogue() {
        viewer = std::make_unique<ShownViewer>(large);
        viewer->state.windows.setCatalogue(viewer->window.get());
    }

private slots:
    void initTestCase() {
        const CatalogueFixture maker;
        large = makeLargeCatalogue(maker, shared.path() + "/Gross.mdb");
    }
    // Runs before each test and each data row; clearing the recorded messages lets a test count
    // just its own.
    void init() {
        fx = std::make_unique<CatalogueFixture>();
        kit::clearMsgVemoCalls();
    }
    // The window goes first, while the fixture it runs under still exists.
    void cleanup() {
        viewer.reset();
        fx.reset();
    }

    // Every character that compares equal to another, alone and amid other text: the quick test
    // on the bytes never turns away what the comparison accepts.
    void bytesTestNeverMissesAMatch() {
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            // U+D800 to U+DFFF are surrogates, no characters of their own, and have no valid UTF-8
            // form, so the loop jumps over them.
            if (c == 0xD800)
                c = 0xE000;
            // The long s, U+017F, has S as its upper case, so the terms S and xSy are tried
            // against the text axſyz. Forms equal to the character itself are skipped below.
            const QList<char32_t> forms{QChar::toUpper(c), QChar::toLower(c), QChar::toTitleCase(c),
                                        QChar::toCaseFolded(c)};
            for (char32_t f : forms) {
                if (f == c)
                    continue;
                for (const QString& term : {QString::fromUcs4(&f, 1), "x" + QString::fromUcs4(&f, 1) + "y"}) {
                    const catalogue::TermFinder finder(term);
                    const QByteArray text = "ax" + utf8(c) + "yz";
                    // A case mapping need not count as equal in a search, so the expected value
                    // comes from QString's own comparison. Both directions are tested: a wrong hit
                    // fails just like a miss.
                    const bool expected = QString::fromUtf8(text).contains(term, Qt::CaseInsensitive);
                    if (finder.holdsUtf8(text.constData(), text.size()) != expected)
                        QFAIL(
                            qPrintable(QStringLiteral("U+%1 against term %2").arg(uint(c), 4, 16).arg(term)));
                }
            }
        }
    }

    // The table has no column for the expected result; the test works it out from the decoded
    // text, so a row is there to reach a special case and its name does not decide the outcome.
    void bytesTestAgreesWithTheComparison_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("umlaut upper in term") << "MÜLLER" << QByteArray("Herr M\xc3\xbcller");
        QTest::newRow("umlaut upper in text") << "müller" << QByteArray("HERR M\xc3\x9cLLER");
        QTest::newRow("umlaut against plain u") << "muller" << QByteArray("M\xc3\xbcller");
        QTest::newRow("sharp s upper") << QString::fromUtf8("STRA\xe1\xba\x9e"
                                                            "E")
                                       << QByteArray("Stra\xc3\x9f"
                                                     "e");
        // Case folding here turns one character into one character, so the sharp s does not become
        // two letters.
        QTest::newRow("sharp s is not ss") << "strasse"
                                           << QByteArray("Stra\xc3\x9f"
                                                         "e");
        QTest::newRow("kelvin sign") << "kelvin"
                                     << QByteArray("\xe2\x84\xaa"
                                                   "ELVIN");
        QTest::newRow("long s") << "fast" << QByteArray("fa\xc5\xbft");
        // The term takes two bytes, the text that matches it five: three for the Kelvin sign and
        // two for the long s. Neither equal lengths nor a look for the plain letters k and s may
        // decide the matter.
        QTest::newRow("only k and s") << "ks" << QByteArray("\xe2\x84\xaa\xc5\xbf");
        QTest::newRow("final sigma") << QString::fromUtf8("\xce\xa3") << QByteArray("\xcf\x82");
        QTest::newRow("micro sign") << QString::fromUtf8("\xce\xbc") << QByteArray("5 \xc2\xb5m");
        QTest::newRow("dotted capital I") << "i" << QByteArray("\xc4\xb0stanbul");
        QTest::newRow("two blanks") << "  " << QByteArray("a  b");
        QTest::newRow("one blank of two") << "  " << QByteArray("a b");
        QTest::newRow("pattern characters") << "stern*" << QByteArray("STERN*schnuppe");
        // The byte FF is no valid UTF-8 and decodes to the replacement character, so that term is
        // found although its own three bytes do not occur in the text.
        QTest::newRow("damaged bytes") << QString(QChar::ReplacementCharacter)
                                       << QByteArray("M\xff"
                                                     "A");
        // The lone lead byte decodes to a replacement character between m and a, so the two
        // letters are not neighbours.
        QTest::newRow("across damaged bytes") << "ma"
                                              << QByteArray("m\xc3"
                                                            "a");
        // C1 A1 would be the letter a in a two-byte form that UTF-8 forbids. The decoder does not
        // turn it into a, so the term is not there.
        QTest::newRow("overlong letter") << "xay" << QByteArray("x\xc1\xa1y");
        // Two surrogates encoded with three bytes each do not decode to the character they would
        // form in UTF-16.
        QTest::newRow("encoded surrogate")
            << QString::fromUtf8("\xf0\x90\x90\x80") << QByteArray("\xed\xa0\x81\xed\xb0\x80");
        // The length is given because a QByteArray built from a plain literal would end at the
        // zero byte.
        QTest::newRow("zero byte") << QString(QChar(0)) + "x" << QByteArray("a\0X", 3);
        QTest::newRow("term longer than text") << "Zauberberg" << QByteArray("Zauber");
        QTest::newRow("at the very end") << "berg" << QByteArray("ZauberBERG");
        // The match begins at byte 42 of 69, after the 37 filler bytes and the five letters before
        // the r, so it lies deep inside the text. The near miss below differs in its last
        // character alone.
        QTest::newRow("long text, far in")
            << "R-Berg!" << QByteArray(37, 'x') + "Zauber-BERG!" + QByteArray(20, 'y');
        QTest::newRow("long text, near miss")
            << "R-Berg!" << QByteArray(37, 'x') + "Zauber-BERG?" + QByteArray(20, 'y');
        QTest::newRow("long text, at the end") << "berg" << QByteArray(45, '@') + "ZauberBERG";
        // The characters @ and ` differ in the bit 0x20, just as A and a do, but are no case pair.
        // Comparing with that bit masked out would report a hit that does not exist.
        QTest::newRow("long text, case bit in other bytes") << "@a" << QByteArray(40, '`') + "`A";
        // U+10400 and U+10428 are upper and lower case of one letter, each four bytes long.
        QTest::newRow("supplementary letters")
            << QString::fromUtf8("\xf0\x90\x90\x80") << QByteArray("\xf0\x90\x90\xa8");
    }
    void bytesTestAgreesWithTheComparison() {
        QFETCH(QString, term);
        QFETCH(QByteArray, text);
        const catalogue::TermFinder finder(term);
        QCOMPARE(finder.holdsUtf8(text.constData(), text.size()),
                 QString::fromUtf8(text).contains(term, Qt::CaseInsensitive));
    }

    // The rows found in one pass are the rows whose cells hold the term, in the grid's order,
    // whatever the order, filter, start row and range.
    void onePassFindsTheRowsTheCellsHold_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("term");
        const QString byTitle = "select * from Buch order by Titel ASC";
        QTest::newRow("umlaut, own order") << catalogue::CatalogueBinding::kDefaultRecordSource << "MÜLLER";
        // Sorting by title leaves thousands of rows equal. The row numbers come out right only if
        // the pass breaks these ties in the same order as the grid.
        QTest::newRow("umlaut, ties") << byTitle << "müller";
        // This term stands in the stored RTF but not in the text a cell shows, so the bytes alone
        // would suggest rows that must not be reported.
        QTest::newRow("rtf source only") << byTitle << "fs20";
        QTest::newRow("kelvin sign") << "select * from Buch order by Titel DESC"
                                     << "KELVIN";
        QTest::newRow("sharp s") << byTitle
                                 << QString::fromUtf8("stra\xe1\xba\x9e"
                                                      "e");
        QTest::newRow("damaged cell") << byTitle << QString(QChar::ReplacementCharacter) + "a";
        QTest::newRow("filtered") << "select * from Buch where Titel = 'Gleich' order by Autor"
                                  << "müller";
        QTest::newRow("stored order") << "select * from Buch where Titel <> 'Anders'"
                                      << "ERSTEN";
        QTest::newRow("none") << byTitle << "kein-solches-wort";
    }
    void onePassFindsTheRowsTheCellsHold() {
        QFETCH(QString, source);
        QFETCH(QString, term);
        openLargeCatalogue();
        QVERIFY(w().searches().showQuery(source, "test"));
        const data::GridModel& model = w().binding().gridModel();
        // Filtering must still leave a large table: the title Gleich keeps 5994 books, the 6000
        // that get it less the six whose title is replaced.
        QVERIFY(model.rowCount() > 5000);
        QList<int> columns;
        for (int c = 0; c < model.columnCount(); ++c)
            columns << c;
        const catalogue::TermFinder finder(term);
        // Row 3001 starts the pass in the middle of the table; its hits must keep their numbers in
        // the whole grid and not count from the start row.
        for (const int first : {1, 3001}) {
            const QList<int> expected = rowsByCells(model, term, first);
            // One range of 100 rows with both ends included, and one to the last row.
            for (const int last : {first + 99, model.rowCount()}) {
                QList<int> rows;
                QVERIFY(catalogue::gridRowsHolding(w().binding().Data1(), model, columns, first, last, finder,
                                                   &rows));
                // The reference runs from the start row to the end, so it is cut off at the last
                // row of the range before comparing.
                QList<int> within;
                for (int r : expected)
                    if (r <= last)
                        within << r;
                QCOMPARE(rows, within);
            }
        }
    }

    // Through the search box: hit after hit in the grid's order across the whole table, a row
    // holding the term only in a cell that no box shows passed over, then the miss.
    void searchWalksTheLargeTable() {
        openLargeCatalogue();
        w().letters().headerClicked(headerColumn("Titel"));
        // Six kinds of marked books hold the term, 6 × 9 = 54, and the damaged cell adds one.
        // Without the column Noten nine rows drop out, which leaves 46.
        QCOMPARE(rowsByCells(w().binding().gridModel(), "müller", 1).size(), 55);
        const QList<int> cells = rowsByCells(w().binding().gridModel(), "müller", 1, "Noten");
        QCOMPARE(cells.size(), 46);
        QList<int> hits;
        QStringList infos;
        w().txtSuchen->setText("MÜLLER");
        // Goes round once more than there are hits, so the last call must end in the miss. The
        // colour of the search box tells a hit from a miss.
        for (int i = 0; i <= cells.size(); ++i) {
            w().Suchen();
            if (w().txtSuchen->palette().color(QPalette::Base) != viewer::searchFound())
                break;
            hits << grid().row();
            // Empty for hits in other fields; collected to count how often the Info pane held the
            // selection.
            infos << w().RichText->textCursor().selectedText();
        }
        QCOMPARE(hits, cells);
        // Escaped in the RTF or written out, the Info pane shows it and holds the selection.
        QCOMPARE(infos.count(QString::fromUtf8("M\xc3\xbcller")), 18);
        QCOMPARE(w().txtSuchen->palette().color(QPalette::Base), viewer::searchNotFound());
        // After a miss the start row is back at 1, so a further search begins at the top.
        QCOMPARE(w().fullText().SuchZeile, 1);
    }

    // A memo cell shows its RTF as plain text, and the search finds what it shows: escaped
    // letters, words split by formatting, a line break as a blank.
    void searchFindsWhatMemoCellsShow_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<int>("hits");
        QTest::addColumn<QString>("selected"); // in the Buchtext pane after the first hit
        // Found in both Info variants, the escaped and the literal one, nine books each. The
        // selection is left unchecked because the text is not in the Buchtext pane.
        QTest::newRow("hex escape") << QString::fromUtf8("GR\xc3\x9c\xc3\x9f"
                                                         "E VON")
                                    << 18 << "";
        QTest::newRow("unicode escape") << "hallo müller" << 9 << "Hallo Müller";
        QTest::newRow("split by bold") << "zauberberg" << 9 << "Zauberberg";
        QTest::newRow("escape only in the source") << "u252" << 0 << "";
    }
    void searchFindsWhatMemoCellsShow() {
        QFETCH(QString, term);
        QFETCH(int, hits);
        QFETCH(QString, selected);
        openLargeCatalogue();
        w().txtSuchen->setText(term);
        int found = 0;
        // One call beyond the expected hits, so a surplus hit is noticed as well; with no hits
        // expected that is a single call.
        for (int i = 0; i <= hits; ++i) {
            w().Suchen();
            if (w().txtSuchen->palette().color(QPalette::Base) != viewer::searchFound())
                break;
            // Compares the first hit only. The selection shows the pane's own spelling, not the
            // letter case of the term.
            if (found++ == 0 && !selected.isEmpty())
                QCOMPARE(w().rtfBuchtext->textCursor().selectedText(), selected);
        }
        QCOMPARE(found, hits);
        QCOMPARE(rowsByCells(w().binding().gridModel(), term, 1).size(), hits);
    }

    // The bytes of a memo cell give the text the grid shows, the string form's, or none.
    void memoBytesGiveTheShownText_data() {
        // True means the byte reader handles the cell by itself. False means it declines and
        // leaves the output untouched, for text that is no RTF as well as for RTF it does not
        // cover.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("byBytes");
        QTest::newRow("plain text") << QByteArray("Nur Text\tmit Tab") << true;
        QTest::newRow("hex escapes") << QByteArray("{\\rtf1\\ansi Hallo M\\'fcller\\par}") << true;
        // RTF writes these numbers as signed 16-bit values, so -4064 stands for 65536 - 4064 =
        // 61472. The question mark is the substitute for older readers and must be skipped.
        QTest::newRow("unicode escape") << QByteArray("{\\rtf1\\uc1 M\\u252?ller \\u-4064?}") << true;
        // The uc word tells how many substitute characters follow an escape: with 0 the b is text,
        // with 2 both question marks are dropped, giving aüb and cüd. The setting ends with its
        // group.
        QTest::newRow("uc0 and uc2") << QByteArray("{\\rtf1{\\uc0 a\\u252 b}{\\uc2 c\\u252??d}}") << true;
        QTest::newRow("split by groups") << QByteArray("{\\rtf1 Zauber{\\b berg}{\\*\\foo x}}") << true;
        QTest::newRow("font table and colours")
            << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Segoe UI;}}{\\colortbl;\\red255;}"
                          "\\f0\\fs20 Text\\line zwei\\tab drei}")
            << true;
        QTest::newRow("symbols") << QByteArray(
                                        "{\\rtf1 a\\~b\\_c\\{d\\}e\\\\f\\emdash g\\bullet\\ldblquote h}")
                                 << true;
        QTest::newRow("literal utf-8") << QByteArray("{\\rtf1 Gr\xc3\xbc\xc3\x9f"
                                                     "e\r\n weiter}")
                                       << true;
        // Blanks may come before the byte order mark, but as the next row shows, not between the
        // mark and the opening brace.
        QTest::newRow("leading blanks and bom") << QByteArray(" \r\n\xef\xbb\xbf{\\rtf1 x}") << true;
        QTest::newRow("bom then blank is no rtf") << QByteArray("\xef\xbb\xbf {\\rtf1 x}") << false;
        // The number does not fit 32 bits, and the word is far longer than a usual control word;
        // reading either must not spoil the text after it.
        QTest::newRow("long word and number")
            << QByteArray("{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghij x\\fs99999999999 y}") << true;
        QTest::newRow("field needs the full reader")
            << QByteArray("{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt y}}}") << false;
        // Escaped braces do not open or close a group. Counting them would end the skipped group
        // at the wrong place and lose or leak text.
        QTest::newRow("skipped group with braces and a star")
            << QByteArray("{\\rtf1 a{\\*\\foo x\\{y\\}{\\b z}\\'41\\*}\\b c{\\fonttbl{\\f0 A;}}d}") << true;
        QTest::newRow("bad hex in a skipped group") << QByteArray("{\\rtf1 {\\fonttbl\\'zz}x}") << false;
        QTest::newRow("table needs the full reader")
            << QByteArray("{\\rtf1 \\trowd\\cellx1000 a\\cell\\row}") << false;
        // Here the backslash is escaped and trowd is ordinary text, yet the byte reader is still
        // expected to decline.
        QTest::newRow("escaped backslash before a table word")
            << QByteArray("{\\rtf1 a\\\\trowd b}") << false;
        // The substitute character to be skipped is itself two bytes long.
        QTest::newRow("fallback outside ascii") << QByteArray("{\\rtf1\\u252\xc3\xbc}") << false;
        // The two numbers are 0xD83D and 0xDE00, halves of one character above U+FFFF that would
        // have to be joined.
        QTest::newRow("surrogate escape") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << false;
        QTest::newRow("bad hex") << QByteArray("{\\rtf1 a\\'zz b}") << false;
        QTest::newRow("begins outside ascii") << QByteArray("\xc2\xa0{\\rtf1 x}") << false;
    }
    void memoBytesGiveTheShownText() {
        QFETCH(QByteArray, stored);
        QFETCH(bool, byBytes);
        // Text put in beforehand shows that the reader appends on success and leaves nothing half
        // written when it declines.
        QByteArray shown = "vorher:";
        QCOMPARE(catalogue::shownMemoUtf8(stored, &shown), byBytes);
        const QString text = catalogue::shownCellText("Info", QString::fromUtf8(stored));
        QCOMPARE(shown, byBytes ? "vorher:" + text.toUtf8() : QByteArray("vorher:"));
    }

    // Another program holds the catalogue: the search waits as long as any read does, then says so;
    // it does not wait row by row for as long as the other program writes.
    void anotherProgramHoldingTheFileIsTold() {
        // Works on a copy, so the lock and the update of the other process do not touch the shared
        // catalogue. QFile::copy does not overwrite, hence the removal first.
        const QString path = fx->root() + "gehalten.mdb";
        QFile::remove(path);
        QVERIFY(QFile::copy(large, path));
        // The window opens before the lock is taken, so that the search and not the loading runs
        // into it.
        viewer = std::make_unique<ShownViewer>(path);
        viewer->state.windows.setCatalogue(viewer->window.get());
        QProcess writer;
        writer.start(
            QStringLiteral(SQLITE_WRITER),
            {path, "0", "BEGIN EXCLUSIVE; UPDATE Buch SET Titel = Titel WHERE rowid = 1;", "1", "120000"});
        // The writer reports once it has the lock; searching earlier could finish before the file
        // is held.
        QVERIFY(writer.waitForReadyRead(10000));
        QCOMPARE(writer.readLine().trimmed(), QByteArray("held"));
        platform::enqueueAnswer("Ok");
        w().txtSuchen->setText("kein solcher Text");
        w().Suchen();
        // Noted before the writer is killed: if it still runs, the search gave up by itself and
        // did not wait until the file came free.
        const bool stillHeld = writer.state() == QProcess::Running;
        writer.kill();
        writer.waitForFinished();
        QVERIFY(stillHeld);
        const auto calls = kit::msgVemoCalls();
        // One message for the whole search, not one for each row that could not be read.
        QCOMPARE(calls.size(), 1);
        QVERIFY2(calls.first().text.contains("wird bereits von einem anderen Programm verwendet"),
                 qPrintable(calls.first().text));
    }

    // A term only in RTF control words makes rows candidates but never hits.
    void rtfControlWordsAreNoHit() {
        openLargeCatalogue();
        w().txtSuchen->setText("fs20");
        // Nine Info cells have this term in their RTF source, and none of them shows it, so the
        // first call must already report a miss.
        w().Suchen();
        QCOMPARE(w().txtSuchen->palette().color(QPalette::Base), viewer::searchNotFound());
    }
};

QTEST_MAIN(TestFullTextSearch)
#include "tst_fulltext_search.moc"
