// Counting, summing, marking and copying the catalogue table.
#include "CatalogueFixture.h"

#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/TableStatistics.h"
#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "kit/MsgVemo.h"
#include "platform/TestSeam.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QtTest>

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
    void columnSum();
    void countAuthors();
    void markAndExport();
    void exportUpwardMarking();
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
    const QString text = catalogue::Tabellentext(model, grid.markedRange());
    QCOMPARE(text.count("\r\n"), 2);
    QVERIFY(text.startsWith(model.cellText(1, std::min(autor, titel)) + "\t"));
    QVERIFY(text.contains("C"));
}

QTEST_MAIN(TestTableCommands)
#include "tst_table_commands.moc"
