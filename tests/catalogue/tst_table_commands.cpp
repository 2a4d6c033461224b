// Counting, summing, marking and copying the catalogue table.
#include "CatalogueFixture.h"

#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/LetterFilter.h"
#include "catalogue/MemoText.h"
#include "catalogue/StoredOrderRows.h"
#include "catalogue/TableStatistics.h"
#include "data/DataControl.h"
#include "data/Database.h"
#include "data/FaultVfs.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/ParallelTableScan.h"
#include "kit/MsgVemo.h"
#include "platform/TestSeam.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <limits>

using catalogue::Buchbox;

namespace {
QVariantMap book(const QString& autor, const QString& titel, QVariantMap more = {}) {
    more.insert("Autor", autor);
    more.insert("Titel", titel);
    return more;
}

// The one box a command showed: its text and title.
QStringList onlyBox() {
    const auto calls = kit::msgVemoCalls();
    if (calls.size() != 1)
        return {QStringLiteral("%1 boxes").arg(calls.size())};
    return {calls.first().text, calls.first().title};
}
} // namespace

class TestTableCommands : public QObject {
    Q_OBJECT
private slots:
    void init();
    void bookSums_data();
    void bookSums();
    void countBooks();
    void countBooksInGridOrder();
    void countBooksCases_data();
    void countBooksCases();
    void columnSum();
    void countAuthors();
    void authorRuns_data();
    void authorRuns();
    void authorRunsKeepTheirFirstBook_data();
    void authorRunsKeepTheirFirstBook();
    void authorCountWithABookGone();
    void markAndExport();
    void exportUpwardMarking();
    void exportFollowsTheGrid_data();
    void exportFollowsTheGrid();
    void exportOfARecordGone();
    void readInPartsAsInOneStatement_data();
    void readInPartsAsInOneStatement();
    void stopWhileReadingInParts();
    void memoCellsAreOneLine_data();
    void memoCellsAreOneLine();
};

void TestTableCommands::init() {
    kit::clearMsgVemoCalls();
    platform::clearShownLog();
}

void TestTableCommands::bookSums_data() {
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<qint64>("sum");
    QTest::newRow("text and empty count nothing") << QStringList{"2", "3 Stück", "", "x"} << qint64(5);
    QTest::newRow("rounded after each addition") << QStringList{"1.5", "1.5"} << qint64(4);
    QTest::newRow("halves to even") << QStringList{"2.5"} << qint64(2);
    QTest::newRow("blanks inside") << QStringList{" 1 2"} << qint64(12);
    QTest::newRow("hexadecimal") << QStringList{"&H10", "1"} << qint64(17);
    QTest::newRow("negative") << QStringList{"-3", "1"} << qint64(-2);
}

void TestTableCommands::bookSums() {
    QFETCH(QStringList, cells);
    QFETCH(qint64, sum);
    QCOMPARE(catalogue::bookSum(cells), sum);
}

void TestTableCommands::countBooks() {
    CatalogueFixture fx;
    ShownViewer viewer(fx.makeCatalogue(
        fx.root() + "b.mdb", {book("A", "1", {{"Anzahl", "2"}}), book("B", "2", {{"Anzahl", "3 Stück"}}),
                              book("C", "3"), book("D", "4", {{"Anzahl", "x"}})}));
    Buchbox& w = *viewer.window;
    platform::enqueueAnswer("Ok");
    w.menuAction("mnuAnzahlBuecher")->trigger();
    QCOMPARE(onlyBox(), QStringList({"4 Zellen addiert, Ergebnis =  5 Bücher.", "Bücher zählen"}));
    QCOMPARE(kit::msgVemoCalls().first().style, 1);

    // Two rows marked: only they count, whichever way they were marked.
    kit::clearMsgVemoCalls();
    data::FlexGrid& grid = w.binding().grid();
    grid.setRow(2);
    grid.setRowSel(1);
    platform::enqueueAnswer("Ok");
    w.menuAction("mnuAnzahlBuecher")->trigger();
    QCOMPARE(onlyBox().value(0), QStringLiteral("2 Zellen addiert, Ergebnis =  5 Bücher."));
}

void TestTableCommands::countBooksInGridOrder() {
    // Stored C, B, A but shown A, B, C: the total is rounded after each addition, so only the
    // grid's order gives 1 -> 2 (1.5) -> 2 (2.5); the stored order would give 0, 0, 1.
    CatalogueFixture fx;
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "o.mdb", {book("C", "3", {{"Anzahl", "0.5"}}),
                                                              book("B", "2", {{"Anzahl", "0.5"}}),
                                                              book("A", "1", {{"Anzahl", "1"}})}));
    platform::enqueueAnswer("Ok");
    viewer.window->menuAction("mnuAnzahlBuecher")->trigger();
    QCOMPARE(onlyBox().value(0), QStringLiteral("3 Zellen addiert, Ergebnis =  2 Bücher."));
}

void TestTableCommands::countBooksCases_data() {
    QTest::addColumn<QStringList>("anzahl"); // in the grid's order; stored the other way round
    QTest::addColumn<int>("firstRow");       // 0: no rows marked
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<QString>("otherProgram");
    QTest::addColumn<QString>("shown");
    const QString whole = QStringLiteral("%1 Zellen addiert, Ergebnis = %2 Bücher.");
    QTest::newRow("whole, text and empty")
        << QStringList{"2", "3 Stück", "", "x", "2.0"} << 0 << 0 << "" << whole.arg(5).arg(" 7");
    QTest::newRow("halves in the grid's order")
        << QStringList{"1", "2.5"} << 0 << 0 << "" << whole.arg(2).arg(" 4");
    QTest::newRow("fractions after whole ones")
        << QStringList{"3", "0.4", "0.4", "0.4"} << 0 << 0 << "" << whole.arg(4).arg(" 3");
    QTest::newRow("negative") << QStringList{"-3", "1"} << 0 << 0 << "" << whole.arg(2).arg("-2");
    QTest::newRow("hexadecimal, blanks, exponent")
        << QStringList{"&H10", " 1 2", "1E3"} << 0 << 0 << "" << whole.arg(3).arg(" 1028");
    QTest::newRow("marked part") << QStringList{"1", "2", "4", "8"} << 2 << 3 << "" << whole.arg(2).arg(" 6");
    QTest::newRow("marked part with a half")
        << QStringList{"1", "0.5", "4", "8"} << 1 << 3 << "" << whole.arg(3).arg(" 6");
    QTest::newRow("deleted since") << QStringList{"1", "2", "4"} << 0 << 0 << "delete"
                                   << whole.arg(3).arg(" 5");
    QTest::newRow("added since") << QStringList{"1", "2"} << 0 << 0 << "add" << whole.arg(2).arg(" 3");
    // Books another program gave the lowest and highest rowids the engine allows.
    QTest::newRow("rowids at the ends") << QStringList{"1"} << 0 << 0 << "ends" << whole.arg(4).arg(" 8");
}

void TestTableCommands::countBooksCases() {
    QFETCH(QStringList, anzahl);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(QString, otherProgram);
    QFETCH(QString, shown);
    CatalogueFixture fx;
    QList<QVariantMap> books;
    for (int i = int(anzahl.size()) - 1; i >= 0; --i)
        books << book(QString(QChar('A' + i)), QString::number(i), {{"Anzahl", anzahl[i]}});
    const QString file = fx.makeCatalogue(fx.root() + "n.mdb", books);
    if (otherProgram == "ends") {
        data::Database other;
        QVERIFY(other.open(file));
        const QList<qint64> ends{std::numeric_limits<qint64>::min(), -9000000000000000000,
                                 std::numeric_limits<qint64>::max()};
        for (int i = 0; i < ends.size(); ++i)
            QVERIFY(other.execute("insert into Buch (rowid, Autor, Anzahl) values (?, 'Z', ?)",
                                  {ends[i], QString::number(1 << i)}));
    }
    ShownViewer viewer(file);
    Buchbox& w = *viewer.window;
    if (firstRow > 0) {
        w.binding().grid().setRow(firstRow);
        w.binding().grid().setRowSel(lastRow);
    }
    if (otherProgram == "delete" || otherProgram == "add") {
        data::Database other;
        QVERIFY(other.open(file));
        QVERIFY(otherProgram == "delete"
                    ? other.execute("delete from Buch where Autor = 'B'")
                    : other.execute("insert into Buch (Autor, Anzahl) values ('AA', '100')"));
    }
    platform::enqueueAnswer("Ok");
    w.menuAction("mnuAnzahlBuecher")->trigger();
    QCOMPARE(onlyBox().value(0), shown);
}

void TestTableCommands::columnSum() {
    CatalogueFixture fx;
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "s.mdb", {book("A", "1", {{"Preis", "12,50 EUR"}}),
                                                              book("B", "2", {{"Preis", "7,50"}}),
                                                              book("C", "3", {{"Preis", "1.234,00"}})}));
    Buchbox& w = *viewer.window;
    data::FlexGrid& grid = w.binding().grid();
    const int preis = w.binding().gridModel().columnOfField("Preis");
    QVERIFY(preis >= 0);
    grid.setRow(1);
    grid.setCol(preis);
    platform::enqueueAnswer("Ok");
    w.menuAction("mnuSpalteAddieren")->trigger();
    QCOMPARE(onlyBox(), QStringList({"3 Zellen addiert, Ergebnis = 1254,00", "Spalte addieren"}));
}

void TestTableCommands::countAuthors() {
    CatalogueFixture fx;
    ShownViewer viewer(
        fx.makeCatalogue(fx.root() + "a.mdb", {book("Busch", "Max"), book("Busch", "Moritz"),
                                               book("Fontane", "Effi"), book("busch", "klein")}));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    platform::enqueueAnswer("Ok");
    w.menuAction("mnuAnzahlAutoren")->trigger();
    QCOMPARE(onlyBox(),
             QStringList({"Es befinden sich 3 Autoren in der Datenbank.", "Anzahl der Autoren ermitteln"}));
    QCOMPARE(w.staBar[2]->text(), QStringLiteral("Datensätze: 3"));
    QCOMPARE(w.binding().Data1().recordSource(), QStringLiteral("select * from Buch order by Autor"));
    data::GridModel& model = w.binding().gridModel();
    QCOMPARE(model.rowCount(), 3);
    // Each row left shows its own book when chosen.
    const int autor = model.columnOfField("Autor");
    const int titel = model.columnOfField("Titel");
    for (int r = 1; r <= 3; ++r) {
        w.binding().grid().setRow(r);
        QCOMPARE(w.Text[0]->text(), model.cellText(r - 1, autor));
        QCOMPARE(w.Text[1]->text(), model.cellText(r - 1, titel));
    }
    // A reload shows every book again.
    w.binding().Data1().refresh();
    QCOMPARE(model.rowCount(), 4);
}

void TestTableCommands::authorRuns_data() {
    // Authors in the order they are stored; a null entry is a book without author.
    QTest::addColumn<QVariantList>("authors");
    QTest::addColumn<int>("count");
    QTest::newRow("one author") << QVariantList{"Fontane", "Fontane"} << 1;
    QTest::newRow("other case between equal names") << QVariantList{"Busch", "busch", "Busch", "Raabe"} << 4;
    QTest::newRow("umlaut spellings") << QVariantList{"Müller", "Mueller", "Muller", "Müller"} << 3;
    QTest::newRow("sharp s") << QVariantList{"Strauß", "Strauss", "Strauß"} << 2;
    QTest::newRow("no author, empty and blank") << QVariantList{QVariant(), "", " ", "A", QVariant()} << 3;
    QTest::newRow("names differing by a trailing blank") << QVariantList{"Kafka", "Kafka ", "Kafka"} << 2;
}

void TestTableCommands::authorRuns() {
    QFETCH(QVariantList, authors);
    QFETCH(int, count);
    CatalogueFixture fx;
    QList<QVariantMap> books;
    for (int i = 0; i < authors.size(); ++i)
        books << QVariantMap{{"Autor", authors[i]}, {"Titel", QString::number(i)}};
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "r.mdb", books));
    Buchbox& w = *viewer.window;
    platform::enqueueAnswer("Ok");
    w.menuAction("mnuAnzahlAutoren")->trigger();
    QCOMPARE(onlyBox().value(0), QStringLiteral("Es befinden sich %1 Autoren in der Datenbank.").arg(count));
    // The rows left are the first of each run of the sorted table, and no two neighbours agree.
    const data::GridModel& model = w.binding().gridModel();
    const int autor = model.columnOfField("Autor");
    QCOMPARE(model.rowCount(), count);
    for (int r = 1; r < count; ++r)
        QVERIFY2(model.cellText(r, autor) != model.cellText(r - 1, autor),
                 qPrintable(model.cellText(r, autor)));
}

void TestTableCommands::authorRunsKeepTheirFirstBook_data() {
    // Books as stored, "Autor|Titel" ('~' alone: no author); among names the collation holds
    // equal, the titles set the order.
    QTest::addColumn<QStringList>("books");
    QTest::addColumn<bool>("authorIndex");
    QTest::newRow("other case, in turn")
        << QStringList{"Busch|d", "busch|b", "BUSCH|c", "Busch|a", "Raabe|e", "busch|f", "Busch|g"} << true;
    QTest::newRow("composed and decomposed umlaut")
        << QStringList{"Müller|b", QStringLiteral("Mu\u0308ller|a"), "Müller|c", "Muller|d", "MÜLLER|e"}
        << true;
    QTest::newRow("no author, empty and blank")
        << QStringList{"~|c", "|a", " |b", "~|d", "|e", "A|f"} << true;
    QStringList few, many;
    for (int i = 0; i < 60; ++i)
        few << QStringLiteral("%1|%2").arg(i % 3 ? "Storm" : "storm").arg(i, 2, 10, QChar('0'));
    QTest::newRow("few names over many books") << few << true;
    // More names than the author index is asked about one by one: every row is read.
    for (int i = 0; i < 2400; ++i)
        many << QStringLiteral("%1 %2|%3").arg(i % 5 ? "Name" : "name").arg(i / 2).arg(i);
    QTest::newRow("many names") << many << true;
    // Read in the order stored, a name comes back after others.
    QTest::newRow("without the author index")
        << QStringList{"Fontane|a", "Raabe|b", "Fontane|c", "Raabe|d", "fontane|e", "Fontane|f"} << false;
}

// The rows left are the first of each run of equal names in the table sorted by author.
void TestTableCommands::authorRunsKeepTheirFirstBook() {
    QFETCH(QStringList, books);
    QFETCH(bool, authorIndex);
    CatalogueFixture fx;
    QList<QVariantMap> rows;
    for (const QString& b : books) {
        const QString autor = b.section('|', 0, 0);
        rows << QVariantMap{{"Autor", autor == "~" ? QVariant() : QVariant(autor)},
                            {"Titel", b.section('|', 1)}};
    }
    const QString file = fx.makeCatalogue(fx.root() + "k.mdb", rows);
    if (!authorIndex) {
        data::Database db;
        QVERIFY(db.open(file) && db.execute("drop index BuchAutorTitel"));
    }
    ShownViewer viewer(file);
    Buchbox& w = *viewer.window;
    data::GridModel& model = w.binding().gridModel();
    const int autor = model.columnOfField("Autor");
    const int titel = model.columnOfField("Titel");
    w.binding().Data1().setRecordSource("select * from Buch order by Autor");
    QVERIFY(w.binding().Data1().refresh());
    QStringList firsts;
    for (int r = 0; r < model.rowCount(); ++r)
        if (r == 0 || model.cellText(r, autor) != model.cellText(r - 1, autor))
            firsts << model.cellText(r, autor) + '|' + model.cellText(r, titel);

    platform::enqueueAnswer("Ok");
    w.menuAction("mnuAnzahlAutoren")->trigger();
    QStringList left;
    for (int r = 0; r < model.rowCount(); ++r)
        left << model.cellText(r, autor) + '|' + model.cellText(r, titel);
    QCOMPARE(left, firsts);
    QCOMPARE(onlyBox().value(0),
             QStringLiteral("Es befinden sich %1 Autoren in der Datenbank.").arg(firsts.size()));
    QCOMPARE(w.staBar[2]->text(), QStringLiteral("Datensätze: %1").arg(firsts.size()));
}

// A book deleted by another program after the sorted table was read: its row holds no author
// any more and counts as one of its own; the other books' rows stay.
void TestTableCommands::authorCountWithABookGone() {
    CatalogueFixture fx;
    const QString file = fx.makeCatalogue(fx.root() + "d.mdb", {book("Fontane", "a"), book("Fontane", "b"),
                                                                book("Fontane", "c"), book("Raabe", "d")});
    ShownViewer viewer(file);
    Buchbox& w = *viewer.window;
    data::Database other;
    QVERIFY(other.open(file));
    const auto deleting = connect(&w.binding().Data1(), &data::DataControl::refreshed,
                                  [&] { QVERIFY(other.execute("delete from Buch where Titel = 'b'")); });
    platform::enqueueAnswer("Ok");
    w.menuAction("mnuAnzahlAutoren")->trigger();
    disconnect(deleting);
    QCOMPARE(onlyBox().value(0), QStringLiteral("Es befinden sich 4 Autoren in der Datenbank."));
    const data::GridModel& model = w.binding().gridModel();
    const int titel = model.columnOfField("Titel");
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.cellText(0, titel), QStringLiteral("a"));
    QCOMPARE(model.cellText(2, titel), QStringLiteral("c"));
    QCOMPARE(model.cellText(3, titel), QStringLiteral("d"));
}

void TestTableCommands::markAndExport() {
    CatalogueFixture fx;
    const QString info = QStringLiteral("{\\rtf1\\ansi Erste\\par Zweite\\tab Spalte}");
    ShownViewer viewer(
        fx.makeCatalogue(fx.root() + "e.mdb", {book("A", "T1", {{"Info", info}, {"Preis", "1"}}),
                                               book("B", "T2", {{"Info", "plain\r\ntext"}})}));
    Buchbox& w = *viewer.window;
    data::FlexGrid& grid = w.binding().grid();
    data::GridModel& model = w.binding().gridModel();

    w.menuAction("mnuAllesMarkieren")->trigger();
    int shown = 0;
    for (int c = 0; c < grid.cols(); ++c)
        shown += grid.colWidth(c) >= 1 ? 1 : 0;
    const data::MarkedRange all = grid.markedRange();
    QCOMPARE(all.firstRow, 1);
    QCOMPARE(all.lastRow, 2);
    QCOMPARE(all.firstCol, 0);
    QCOMPARE(all.lastCol, shown - 1);

    // Three columns, Info among them.
    const int c = model.columnOfField("Info");
    QVERIFY(c >= 1 && c + 1 < grid.cols());
    grid.setRow(1);
    grid.setCol(c - 1);
    grid.setRowSel(2);
    grid.setColSel(c + 1);
    platform::enqueueAnswer("Ok");
    w.menuAction("mnuTabelleExport")->trigger();
    QCOMPARE(onlyBox(), QStringList({"Tabelle in die Zwischenablage kopiert!", "Tabelle exportieren"}));
    const QString expected = model.cellText(0, c - 1) + "\tErste Zweite Spalte\t" + model.cellText(0, c + 1) +
                             "\t\r\n" + model.cellText(1, c - 1) + "\tplain text\t" +
                             model.cellText(1, c + 1) + "\t\r\n";
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

void TestTableCommands::exportUpwardMarking() {
    CatalogueFixture fx;
    ShownViewer viewer(
        fx.makeCatalogue(fx.root() + "u.mdb", {book("A", "a"), book("B", "b"), book("C", "c")}));
    Buchbox& w = *viewer.window;
    data::FlexGrid& grid = w.binding().grid();
    const data::GridModel& model = w.binding().gridModel();
    const int autor = model.columnOfField("Autor");
    const int titel = model.columnOfField("Titel");
    QVERIFY(autor >= 0 && titel >= 0);
    // Marked from the third row up to the second and from the right to the left.
    grid.setRow(3);
    grid.setCol(std::max(autor, titel));
    grid.setRowSel(2);
    grid.setColSel(std::min(autor, titel));
    const QString text = QString::fromUtf8(catalogue::Tabellentext(model, grid.markedRange()));
    QCOMPARE(text.count("\r\n"), 2);
    QVERIFY(text.startsWith(model.cellText(1, std::min(autor, titel)) + "\t"));
    QVERIFY(text.contains("C"));
}

namespace {
// The export as the grid shows each cell, read cell by cell: what the command gave before it read
// the file front to back.
QString cellByCell(const data::GridModel& model, const data::MarkedRange& range) {
    QString text;
    for (int r = range.firstRow; r <= range.lastRow; ++r) {
        for (int c = range.firstCol; c <= range.lastCol; ++c) {
            const QString header = model.headerData(c, Qt::Horizontal).toString();
            const QString cell = model.cellText(r - 1, c);
            text += (header == "Info" || header == "Buchtext" ? catalogue::memoCellText(cell) : cell) + '\t';
        }
        text += "\r\n";
    }
    return text;
}

// Stored out of the grid's order, with the cells an export can stumble over.
QList<QVariantMap> exportBooks() {
    return {
        book("Ohm", "Zeile\r\nzwei",
             {{"Info", "{\\rtf1\\ansi Erste\\par Zweite\\tab Spalte}"}, {"Verlag", "Tab\there"}}),
        book("Äbi", "Umlaute öß", {{"Buchtext", "plain\r\ntext\x08"}, {"Preis", QVariant()}}),
        book("Bauer", QString(), {{"Info", "kein RTF\tmit Tab"}, {"Stichworte", "{\\rtf1 roh}"}}),
        book("", "ohne Autor", {{"Anzahl", "3"}}),
        book("Bauer", "Zweiter Band", {{"Buchtext", "{\\rtf1\\ansi Band\\par zwei}"}, {"Anzahl", "2.5"}})};
}

// Cells the engine holds otherwise than a typed text: damaged UTF-8 and numbers.
void storeOddCells(const QString& file) {
    data::Database db;
    QVERIFY(db.open(file));
    QVERIFY(db.execute("update Buch set Verlag = cast(x'4bc3284d' as text), Info = cast(x'ff0a41' as text) "
                       "where rowid = 3"));
    QVERIFY(db.execute("update Buch set Seiten = 12, Preis = 0.1 where rowid = 1"));
}
} // namespace

void TestTableCommands::exportFollowsTheGrid_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<QString>("hidden");
    QTest::addColumn<QString>("table"); // how the grid got its rows
    QTest::newRow("whole rows") << ""
                                << "" << 1 << 5 << ""
                                << "";
    QTest::newRow("middle rows, Info to Buchtext") << "Info"
                                                   << "Buchtext" << 2 << 3 << ""
                                                   << "";
    QTest::newRow("one row") << "Autor"
                             << "Titel" << 3 << 3 << ""
                             << "";
    QTest::newRow("last rows only") << ""
                                    << "" << 4 << 5 << ""
                                    << "";
    QTest::newRow("hidden column inside") << ""
                                          << "" << 1 << 5 << "Verlag"
                                          << "";
    QTest::newRow("sorted by a header click") << ""
                                              << "" << 1 << 5 << ""
                                              << "Titel";
    QTest::newRow("sorted by a column with ties") << ""
                                                  << "" << 1 << 5 << ""
                                                  << "Verlag";
    QTest::newRow("letter table") << ""
                                  << "" << 1 << 2 << ""
                                  << "letter";
    QTest::newRow("author count") << ""
                                  << "" << 1 << 4 << ""
                                  << "authors";
    QTest::newRow("a book added since") << ""
                                        << "" << 1 << 5 << ""
                                        << "added";
}

void TestTableCommands::exportFollowsTheGrid() {
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(QString, hidden);
    QFETCH(QString, table);
    CatalogueFixture fx;
    const QString file = fx.makeCatalogue(fx.root() + "g.mdb", exportBooks());
    storeOddCells(file);
    ShownViewer viewer(file);
    Buchbox& w = *viewer.window;
    data::FlexGrid& grid = w.binding().grid();
    const data::GridModel& model = w.binding().gridModel();
    if (table == "letter") {
        w.chkTabelle->click();
        QTest::mouseClick(w.ButtonAlpabeth['B' - 'A'], Qt::LeftButton);
        QCOMPARE(model.rowCount(), 2);
    } else if (table == "authors") {
        platform::enqueueAnswer("Ok");
        w.menuAction("mnuAnzahlAutoren")->trigger();
        QCOMPARE(model.rowCount(), 4);
        kit::clearMsgVemoCalls();
    } else if (table == "added") {
        data::Database other;
        QVERIFY(other.open(file));
        QVERIFY(other.execute("insert into Buch (Autor, Titel) values ('Bauer', 'Neu')"));
    } else if (!table.isEmpty()) {
        const int k = model.columnOfField(table);
        w.letters().headerClicked(k);
        w.letters().headerClicked(k); // the second click sorts the other way
        QVERIFY(w.binding().Data1().recordSource().contains("order by " + table));
    }
    if (!hidden.isEmpty())
        grid.setColWidth(model.columnOfField(hidden), 0);
    int a = from.isEmpty() ? 0 : model.columnOfField(from);
    int b = to.isEmpty() ? model.columnCount() - 1 : model.columnOfField(to);
    QVERIFY(a >= 0 && b >= 0);
    grid.setRow(firstRow);
    grid.setRowSel(lastRow);
    grid.setCol(std::min(a, b));
    grid.setColSel(std::max(a, b));
    const data::MarkedRange range = grid.markedRange();
    const QString expected = cellByCell(model, range);
    QCOMPARE(expected.count("\t\r\n"), lastRow - firstRow + 1);
    QCOMPARE(QString::fromUtf8(catalogue::Tabellentext(model, range)), expected);

    platform::enqueueAnswer("Ok");
    w.menuAction("mnuTabelleExport")->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
}

void TestTableCommands::exportOfARecordGone() {
    // A book deleted by another program after the grid was read keeps its row, with empty cells.
    CatalogueFixture fx;
    const QString file =
        fx.makeCatalogue(fx.root() + "d.mdb", {book("A", "1"), book("B", "2"), book("C", "3")});
    ShownViewer viewer(file);
    Buchbox& w = *viewer.window;
    data::FlexGrid& grid = w.binding().grid();
    const data::GridModel& model = w.binding().gridModel();
    const int autor = model.columnOfField("Autor");
    const int titel = model.columnOfField("Titel");
    grid.setRow(1);
    grid.setRowSel(3);
    grid.setCol(std::min(autor, titel));
    grid.setColSel(std::max(autor, titel));
    const int columns = std::abs(titel - autor) + 1;
    {
        data::Database other;
        QVERIFY(other.open(file));
        QVERIFY(other.execute("delete from Buch where Autor = 'B'"));
    }
    const QString text = QString::fromUtf8(catalogue::Tabellentext(model, grid.markedRange()));
    const QStringList lines = text.split("\r\n");
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith(autor < titel ? "A\t" : "1\t"));
    QCOMPARE(lines[1], QString(columns, '\t'));
    QVERIFY(lines[2].contains("C\t"));
}

namespace {
// Thousands of books stored out of the grid's order, with gaps in the rowids, RTF and plain memo
// cells, counts as digits and as text.
QString partsCatalogue(const CatalogueFixture& fx) {
    const QString file = fx.makeCatalogue(fx.root() + "p.mdb", {book("Zuerst", "0")});
    data::Database db;
    if (!db.open(file) ||
        !db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 14000) "
            "INSERT INTO Buch (Autor, Titel, Anzahl, Info, Buchtext, Verlag) SELECT "
            "'Autor ' || (i * 7919 % 613), 'Band ' || (14000 - i), "
            "CASE i % 5 WHEN 0 THEN NULL WHEN 1 THEN '2 Stück' ELSE i % 4 END, "
            "CASE i % 3 WHEN 0 THEN '{\\rtf1\\ansi Zeile ' || i || '\\par zwei\\tab '' \\u246?}' "
            "WHEN 1 THEN 'schlicht' || char(13, 10) || 'zwei' END, "
            "CASE WHEN i % 11 = 0 THEN 'Text mit' || char(9) || 'Tab' END, 'Verlag ' || (i % 17) FROM n") ||
        !db.execute("DELETE FROM Buch WHERE rowid % 13 = 4 OR rowid BETWEEN 6000 AND 6300"))
        qFatal("cannot fill %s: %s", qPrintable(file), qPrintable(db.lastError().text()));
    return file;
}

struct ReadFault {
    explicit ReadFault(qint64 from) { data::detail::setReadFailFrom(from); }
    ~ReadFault() { data::detail::setReadFailFrom(-1); }
};
} // namespace

void TestTableCommands::readInPartsAsInOneStatement_data() {
    QTest::addColumn<QString>("table"); // how the grid got its rows, or what happened since
    QTest::addColumn<int>("firstRow");  // marked rows, 0: all
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<bool>("inParts"); // whether the rows can be read in parts at all
    QTest::newRow("whole table") << "" << 0 << 0 << true;
    QTest::newRow("marked rows") << "" << 1500 << 9000 << true;
    QTest::newRow("sorted by a header click") << "Titel" << 0 << 0 << true;
    QTest::newRow("author count") << "authors" << 0 << 0 << false;
    QTest::newRow("a count with a fraction") << "fraction" << 0 << 0 << true;
    QTest::newRow("books deleted since") << "deleted" << 0 << 0 << true;
    QTest::newRow("a memo with a table") << "table memo" << 0 << 0 << true;
    QTest::newRow("a part cannot read") << "fault" << 0 << 0 << true;
}

void TestTableCommands::readInPartsAsInOneStatement() {
    QFETCH(QString, table);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(bool, inParts);
    data::ParallelTableScan::setThreadsForTests(1);
    const auto reset = qScopeGuard([] { data::ParallelTableScan::setThreadsForTests(0); });
    CatalogueFixture fx;
    const QString file = partsCatalogue(fx);
    ShownViewer viewer(file);
    Buchbox& w = *viewer.window;
    data::FlexGrid& grid = w.binding().grid();
    const data::GridModel& model = w.binding().gridModel();
    if (table == "authors") {
        platform::enqueueAnswer("Ok");
        w.menuAction("mnuAnzahlAutoren")->trigger();
        QCOMPARE(model.rowCount(), 613 + 1);
        kit::clearMsgVemoCalls();
    } else if (table == "Titel") {
        w.letters().headerClicked(model.columnOfField(table));
    } else if (!table.isEmpty() && table != "fault") {
        data::Database other;
        QVERIFY(other.open(file));
        QVERIFY(table == "fraction"  ? other.execute("update Buch set Anzahl = '2.5' where rowid = 9000")
                : table == "deleted" ? other.execute("delete from Buch where rowid % 10 = 1")
                                     : other.execute("update Buch set Info = '{\\rtf1 {\\trowd\\cellx900 "
                                                     "A\\cell\\row}}' where rowid = 7000"));
    }
    if (firstRow > 0) {
        grid.setRow(firstRow);
        grid.setRowSel(lastRow);
    }
    data::MarkedRange all = grid.markedRange();
    all.firstRow = std::max(1, firstRow);
    all.lastRow = firstRow > 0 ? lastRow : model.rowCount();
    all.firstCol = 0;
    all.lastCol = model.columnCount() - 1;
    QCOMPARE(catalogue::StoredOrderRows(model, all.firstRow - 1, all.lastRow - 1, {0}).parts(), 0);

    auto results = [&] {
        kit::clearMsgVemoCalls();
        platform::enqueueAnswer("Ok");
        w.menuAction("mnuAnzahlBuecher")->trigger();
        return std::make_pair(onlyBox().value(0), catalogue::Tabellentext(model, all));
    };
    const auto inOne = results();
    QVERIFY(inOne.first.contains(" Zellen addiert"));
    QVERIFY(inOne.second.count("\r\n") == all.lastRow - all.firstRow + 1);
    data::ParallelTableScan::setThreadsForTests(4);
    QCOMPARE(catalogue::StoredOrderRows(model, all.firstRow - 1, all.lastRow - 1, {0}).parts() >= 2, inParts);
    std::optional<ReadFault> fault;
    if (table == "fault") {
        // The pages the one statement reads stay in its connection's memory; new connections
        // must read the file, and the parts reading its end fail.
        QVERIFY(w.binding().Data1().database()->execute("PRAGMA cache_size = -200000"));
        results();
        fault.emplace(QFileInfo(file).size() * 9 / 10);
    }
    const auto inParts4 = results();
    QCOMPARE(inParts4.first, inOne.first);
    QCOMPARE(inParts4.second.size(), inOne.second.size());
    QVERIFY(inParts4.second == inOne.second);
}

void TestTableCommands::stopWhileReadingInParts() {
    CatalogueFixture fx;
    ShownViewer viewer(partsCatalogue(fx));
    Buchbox& w = *viewer.window;
    const data::GridModel& model = w.binding().gridModel();
    data::ParallelTableScan::setThreadsForTests(4);
    const auto reset = qScopeGuard([] { data::ParallelTableScan::setThreadsForTests(0); });
    const data::MarkedRange all{1, model.rowCount(), 0, model.columnCount() - 1};
    int asked = 0;
    QVERIFY(catalogue::Tabellentext(model, all, [&](int, int) { return ++asked < 1; }).isEmpty());
    QCOMPARE(asked, 1);
    // Read again without a stop: the whole text.
    QCOMPARE(catalogue::Tabellentext(model, all).count("\r\n"), model.rowCount());
}

QTEST_MAIN(TestTableCommands)
void TestTableCommands::memoCellsAreOneLine_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Ein Buch"
                           << "Ein Buch";
    QTest::newRow("lines and tabs") << "a\r\nb\tc\n\bd\re"
                                    << "a b cd e";
    QTest::newRow("only breaks") << "\r\n\r\n"
                                 << "  ";
    QTest::newRow("rtf")
        << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\info{\\title T}}\\f0 Erste\\par Zweite\\tab Dritte}"
        << "Erste Zweite Dritte";
    QTest::newRow("rtf destinations") << "{\\rtf1{\\colortbl;\\red0;}{\\*\\generator W;}{\\header Kopf}Text}"
                                      << "Text";
}

void TestTableCommands::memoCellsAreOneLine() {
    QFETCH(QString, cell);
    QFETCH(QString, shown);
    QCOMPARE(catalogue::memoCellText(cell), shown);
}

#include "tst_table_commands.moc"
