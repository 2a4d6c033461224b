/*
 * Checks how a recordset appears in a table view: the model turns records into cells, and FlexGrid
 * puts a grid with a header row, a marking and widths in twips on top of the view. The chain is
 * DataControl, GridModel, QTableView, FlexGrid, rebuilt for each test on one catalogue of 5000
 * books. Grid rows count the header as row 0, so model row r is grid row r + 1. The last two tests
 * read rows in bulk from files of their own and compare the result with the cells.
 */
#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/Schema.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using namespace data;

// Tests run in the order declared and share one catalogue, which is not rebuilt in between. The
// test that deletes books therefore comes after those that count on all 5000.
class TestGrid : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void modelShowsRecordset();
    void textMatrixAndHeaderRow();
    void markedRangeNormalised_data();
    void markedRangeNormalised();
    void userClickSetsRowAndCol();
    void colWidthInTwips();
    void colPositionMovesColumn();
    void topRowAndRedraw();
    void refreshResetsModelAndWriteBackUpdatesRow();
    void readRowsGivesTheCellsInGridOrder_data();
    void readRowsGivesTheCellsInGridOrder();
    void shownRowsAsBytesAreTheShownTexts();

private:
    QTemporaryDir m_dir;
    QString m_path;
    // Each of these objects works on the ones declared before it. Members are destroyed in reverse
    // order, so the grid goes first and the control last, before the directory with its file.
    std::unique_ptr<DataControl> m_dc;
    std::unique_ptr<GridModel> m_model;
    std::unique_ptr<QTableView> m_view;
    std::unique_ptr<FlexGrid> m_grid;
};

void TestGrid::initTestCase() {
    m_path = m_dir.filePath("grid.mdb");
    QVERIFY(createEmptyDatabase(m_path, Kind::Catalogue));
    Database db;
    QVERIFY(db.open(m_path));
    // The author numbers are padded to four digits, so sorting by Autor gives the order 1 to 5000.
    // The ISBN is a zero and the number, "01" for the first, which shows whether text is kept as
    // text.
    QVERIFY(db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                       "INSERT INTO Buch (Autor, Titel, ISBN) SELECT 'Autor ' || substr('0000' || i, -4), "
                       "'Titel ' || i, '0' || i FROM n"));
}

void TestGrid::init() {
    // Taken down from the grid inward, because assigning a new control first would leave the old
    // model pointing at one that is gone. The old control itself is replaced further down.
    m_grid.reset();
    m_view.reset();
    m_model.reset();
    m_dc = std::make_unique<DataControl>();
    m_dc->setDatabaseName(m_path);
    m_dc->setRecordSource("select * from Buch order by Autor");
    QVERIFY(m_dc->refresh());
    m_model = std::make_unique<GridModel>(m_dc.get());
    m_model->setExcludedFields({kBildColumn});
    m_view = std::make_unique<QTableView>();
    m_view->resize(800, 400);
    m_grid = std::make_unique<FlexGrid>(m_view.get(), m_model.get());
    m_view->show();
    // Clicks and cell rectangles need a window that is really shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestGrid::modelShowsRecordset() {
    QCOMPARE(m_model->rowCount(), 5000);
    QCOMPARE(m_model->columnCount(), 37);
    QCOMPARE(m_model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Autor"));
    QCOMPARE(m_model->index(0, 0).data().toString(), QStringLiteral("Autor 0001"));
    QCOMPARE(m_model->index(0, 3).data().toString(), QStringLiteral("01")); // text stays text
    QCOMPARE(m_model->index(4999, 1).data().toString(), QStringLiteral("Titel 5000"));
    QCOMPARE(m_model->index(0, 2).data().toString(), QString()); // Null shows empty
    QVERIFY(m_dc->recordset()->cachedBytes() < 2'000'000);
    // a memo of megabytes shows as one line in its cell and in its tip
    QVERIFY(
        m_dc->execute("update Buch set Buchtext = ? where Autor = 'Autor 0002'", {QString(3'000'000, u'x')}));
    const QModelIndex memo = m_model->index(1, m_model->columnOfField("Buchtext"));
    QCOMPARE(memo.data(Qt::DisplayRole).toString().size(), 1000);
    QCOMPARE(memo.data(Qt::ToolTipRole).toString().size(), 1000);
    // Puts the shared file back as it was for the tests that follow.
    QVERIFY(m_dc->execute("update Buch set Buchtext = null"));
}

void TestGrid::textMatrixAndHeaderRow() {
    // 5000 books and the header row. Row 0 of textMatrix() gives the column titles, and a title
    // set in the grid also reaches the header of the view.
    QCOMPARE(m_grid->rows(), 5001);
    QCOMPARE(m_grid->cols(), 37);
    QCOMPARE(m_grid->textMatrix(0, 1), QStringLiteral("Titel"));
    QCOMPARE(m_grid->textMatrix(1, 0), QStringLiteral("Autor 0001"));
    QCOMPARE(m_grid->textMatrix(5000, 0), QStringLiteral("Autor 5000"));
    m_grid->setHeaderText(1, QStringLiteral("Buchtitel"));
    QCOMPARE(m_grid->textMatrix(0, 1), QStringLiteral("Buchtitel"));
    QCOMPARE(m_view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Buchtitel"));
}

// The points hold a column and a row. All three cases span the same block, columns 1 to 3 and rows
// 2 to 4, so the test can expect fixed numbers.
void TestGrid::markedRangeNormalised_data() {
    QTest::addColumn<QPoint>("start");
    QTest::addColumn<QPoint>("end");
    QTest::newRow("downward right") << QPoint(1, 2) << QPoint(3, 4);
    QTest::newRow("upward left") << QPoint(3, 4) << QPoint(1, 2);
    QTest::newRow("upward right") << QPoint(1, 4) << QPoint(3, 2);
}

// A marking made upward or leftward counts min..max, whichever way the user dragged.
void TestGrid::markedRangeNormalised() {
    QFETCH(QPoint, start); // x = col, y = row
    QFETCH(QPoint, end);
    m_grid->setRow(start.y());
    m_grid->setCol(start.x());
    m_grid->setRowSel(end.y());
    m_grid->setColSel(end.x());
    // row() and rowSel() keep the two ends as they were set; only markedRange() sorts them. The
    // view has to show the same block, 3 * 3 = 9 cells.
    QCOMPARE(m_grid->row(), start.y());
    QCOMPARE(m_grid->rowSel(), end.y());
    const MarkedRange r = m_grid->markedRange();
    QCOMPARE(r.firstRow, 2);
    QCOMPARE(r.lastRow, 4);
    QCOMPARE(r.firstCol, 1);
    QCOMPARE(r.lastCol, 3);
    QCOMPARE(m_view->selectionModel()->selectedIndexes().size(), 9);
}

void TestGrid::userClickSetsRowAndCol() {
    QSignalSpy changed(m_grid.get(), &FlexGrid::rowColChange);
    // Model row 2 is the third book and so grid row 3.
    const QRect cell = m_view->visualRect(m_model->index(2, 1));
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(m_grid->row(), 3);
    QCOMPARE(m_grid->col(), 1);
    QVERIFY(changed.count() >= 1);
    const QRect other = m_view->visualRect(m_model->index(0, 3));
    // A click with Shift keeps the first cell as the anchor and extends the marking upward to grid
    // row 1 and column 3.
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, Qt::ShiftModifier, other.center());
    const MarkedRange r = m_grid->markedRange();
    QCOMPARE(r.firstRow, 1);
    QCOMPARE(r.lastRow, 3);
    QCOMPARE(r.firstCol, 1);
    QCOMPARE(r.lastCol, 3);
}

void TestGrid::colWidthInTwips() {
    QCOMPARE(m_grid->colWidth(0), platform::pixelsToTwipsX(platform::twipsToPixelsX(1000)));
    // At 96 dpi a pixel is 15 twips, so 1507 lies between 100 and 101 pixels. Computed back from
    // the view, the width would come out changed; the grid has to remember the value it was given.
    m_grid->setColWidth(2, 1507); // not a whole pixel: read back as stored
    QCOMPARE(m_grid->colWidth(2), 1507);
    QCOMPARE(m_view->columnWidth(2), platform::twipsToPixelsX(1507));
    m_grid->setColWidth(3, 0);
    QVERIFY(m_view->isColumnHidden(3));
    QCOMPARE(m_grid->colWidth(3), 0);
    // Once the width on screen no longer comes from setColWidth(), the remembered twips must give
    // way to the real width.
    m_view->setColumnWidth(2, 200); // the user drags the border
    QCOMPARE(m_grid->colWidth(2), platform::pixelsToTwipsX(200));
}

void TestGrid::colPositionMovesColumn() {
    m_grid->setColWidth(1, 2000);
    m_grid->setTopRow(40);
    m_grid->setRow(50);
    m_grid->setCol(2);
    m_grid->setRowSel(45);
    // Created after the cell and the marking are set, so it counts only signals caused by moving
    // the column.
    QSignalSpy moved(m_grid.get(), &FlexGrid::rowColChange);
    m_grid->setColPosition(1, 0);
    // the current cell, the marking and the rows in view stay
    QCOMPARE(moved.count(), 0);
    QCOMPARE(m_grid->row(), 50);
    QCOMPARE(m_grid->rowSel(), 45);
    // The current cell keeps its place in the grid. Swapping the first two columns leaves Verlag
    // at column 2.
    QCOMPARE(m_grid->col(), 2);
    QCOMPARE(m_view->currentIndex().row(), 49);
    QCOMPARE(m_grid->topRow(), 40);
    m_grid->setRow(1);
    m_grid->setCol(0);
    QCOMPARE(m_grid->textMatrix(0, 0), QStringLiteral("Titel"));
    QCOMPARE(m_grid->textMatrix(1, 0), QStringLiteral("Titel 1"));
    QCOMPARE(m_grid->textMatrix(1, 1), QStringLiteral("Autor 0001"));
    QCOMPARE(m_grid->colWidth(0), 2000); // the width moves with its column
    QCOMPARE(m_model->columnOrder().mid(0, 3), (QStringList{"Titel", "Autor", "Verlag"}));
    m_dc->refresh(); // the same fields keep the user's order
    QCOMPARE(m_grid->textMatrix(0, 0), QStringLiteral("Titel"));
}

void TestGrid::topRowAndRedraw() {
    QCOMPARE(m_grid->topRow(), 1);
    m_grid->setTopRow(100);
    QCOMPARE(m_grid->topRow(), 100);
    m_grid->setRedraw(false);
    QVERIFY(!m_view->updatesEnabled());
    m_grid->setRedraw(true);
    QVERIFY(m_view->updatesEnabled());
}

void TestGrid::refreshResetsModelAndWriteBackUpdatesRow() {
    QSignalSpy reset(m_model.get(), &QAbstractItemModel::modelReset);
    m_dc->setRecordSource("select * from Buch where Autor like '*1' order by Autor desc");
    QVERIFY(m_dc->refresh());
    QCOMPARE(reset.count(), 1);
    // 500 of the 5000 authors end in 1, and the header makes 501. In descending order Autor 4991
    // comes first.
    QCOMPARE(m_grid->rows(), 501);
    QCOMPARE(m_grid->textMatrix(1, 0), QStringLiteral("Autor 4991"));
    QSignalSpy changed(m_model.get(), &QAbstractItemModel::dataChanged);
    m_dc->setField("Titel", QStringLiteral("neu"));
    QVERIFY(m_dc->moveNext());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_grid->textMatrix(1, 1), QStringLiteral("neu"));
    // A statement run through the control shows at once; deleted rows leave with the next refresh.
    changed.clear();
    QVERIFY(m_dc->execute("update Buch set Verlag = 'V' where Autor like '*1'"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_grid->textMatrix(3, 2), QStringLiteral("V"));
    QVERIFY(m_dc->execute("delete from Buch where Autor like '*91'"));
    QVERIFY(m_dc->refresh());
    // Of the 500 authors, 50 end in 91, from 0091 to 4991, so 501 - 50 = 451 rows remain. Autor
    // 4981 moves up to the first place.
    QCOMPARE(m_grid->rows(), 451);
    QCOMPARE(m_grid->textMatrix(450, 0), QStringLiteral("Autor 0001"));
    QCOMPARE(m_grid->textMatrix(1, 0), QStringLiteral("Autor 4981"));
}

void TestGrid::readRowsGivesTheCellsInGridOrder_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("stopAfter"); // -1: read to the end
    QTest::addColumn<bool>("subset");
    // More rows than one read takes, in an order far from the table's own.
    QTest::newRow("whole table, descending")
        << "select * from Buch order by Titel desc" << 0 << 19999 << -1 << false;
    // A range that neither starts at the first row nor ends at the last: 18500 - 777 + 1 = 17724
    // rows.
    QTest::newRow("middle range") << "select * from Buch order by Titel" << 777 << 18500 << -1 << false;
    QTest::newRow("stopped") << "select * from Buch order by Autor" << 0 << 19999 << 16500 << false;
    // `last` lies far behind the end here and in the rows below; reading has to stop at the last
    // row there is.
    QTest::newRow("filtered") << "select * from Buch where Titel like '*7*' order by Titel" << 0 << 99999
                              << -1 << false;
    QTest::newRow("no order") << "select * from Buch where Titel like '*7*'" << 0 << 99999 << -1 << false;
    QTest::newRow("row subset") << "select * from Buch order by Autor" << 0 << 99999 << -1 << true;
    // Grouped records belong to no single row of the table, so there is no rowid to read them by.
    QTest::newRow("no rowid") << "select Autor, Titel, count(*) as n from Buch group by Autor, Titel" << 0
                              << 99999 << -1 << false;
}

void TestGrid::readRowsGivesTheCellsInGridOrder() {
    QFETCH(QString, source);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, stopAfter);
    QFETCH(bool, subset);
    const QString path = m_dir.filePath("gross.mdb");
    // Built by the first data row and used again by the others, which only read it.
    if (!QFile::exists(path)) {
        QVERIFY(createEmptyDatabase(path, Kind::Catalogue));
        Database db;
        QVERIFY(db.open(path));
        QVERIFY(db.execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                           "INSERT INTO Buch (Autor, Titel, Anzahl, Bild) SELECT 'A' || (i % 97), 'T' || i, "
                           "CASE WHEN i % 5 = 0 THEN NULL ELSE i % 3 END, x'FFD8' FROM n"));
    }
    DataControl dc;
    dc.setDatabaseName(path);
    dc.setRecordSource(source);
    QVERIFY(dc.refresh());
    GridModel model(&dc);
    // Grid row 0 is now row 19999 of the list, row 1 is row 3 and so on: five rows in an order
    // that is not sorted.
    if (subset)
        model.setRowSubset({19999, 3, 12000, 0, 7});
    // The -1 stands for no column; its text has to match what cellText() gives for -1.
    const QList<int> columns{model.columnOfField("Titel"), model.columnOfField("Anzahl"),
                             model.columnOfField("Bild"), -1};
    QList<int> rows;
    QList<QStringList> texts;
    const bool complete = model.readRows(first, last, columns, [&](int row, const QStringList& t) {
        // Returning false ends the read. The test comes before the row is recorded, so exactly
        // stopAfter rows are kept; with -1 the size never matches and everything is read.
        if (rows.size() == stopAfter)
            return false;
        rows << row;
        texts << t;
        return true;
    });
    QCOMPARE(complete, stopAfter < 0);
    const int end = stopAfter < 0 ? std::min(last, model.rowCount() - 1) + 1 : first + stopAfter;
    QCOMPARE(rows.size(), end - first);
    // Keeps a read that delivers next to nothing from passing; the subset, the smallest case, has
    // five rows.
    QVERIFY(rows.size() > 4);
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i], first + i);
        // The cells are the yardstick, not fixed texts. Autor has only 97 different values, so the
        // order among equal authors is left open as long as both ways agree.
        QStringList expected;
        for (int c : columns)
            expected << model.cellText(rows[i], c);
        QCOMPARE(texts[i], expected);
    }
}

void TestGrid::shownRowsAsBytesAreTheShownTexts() {
    const QString path = m_dir.filePath("zellen.mdb");
    QVERIFY(createEmptyDatabase(path, Kind::Catalogue));
    {
        Database db;
        QVERIFY(db.open(path));
        // Numbers stored as numbers, a picture in a text field, damaged bytes, a memo past what a
        // cell shows, umlauts in a memo just short of it, and nothing at all.
        QVERIFY(
            db.execute("CREATE TABLE Werte (Autor TEXT, Titel TEXT, Preis REAL, Anzahl INTEGER, Info TEXT, "
                       "Stichworte TEXT, Bild BLOB)"));
        // 1500 zero bytes give 3000 hex digits, and replacing each "00" leaves 1500 umlauts, more
        // than a cell shows. The 700 in the next row take 1400 bytes but only 700 characters, so a
        // cut that counted bytes would shorten them wrongly.
        QVERIFY(db.execute(
            "INSERT INTO Werte (Autor, Titel, Preis, Anzahl, Info, Stichworte) VALUES "
            "('Müller', 'Faust', 1e20, 3, 'kurz', NULL), "
            "('Böll', CAST(x'C328FF' AS TEXT), 0.1, -7, replace(hex(zeroblob(1500)), '00', 'ü'), ''), "
            "('Fontane', x'FFD8FFE0', 12.5, 0, replace(hex(zeroblob(700)), '00', 'ä'), 'x'), "
            "(NULL, 'Effi Briest', NULL, NULL, NULL, NULL)"));
        // Enough rows that the bytes come from one statement rather than by the keys.
        QVERIFY(db.execute(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
            "INSERT INTO Werte (Autor, Titel, Preis, Anzahl) SELECT 'A' || i, 'T' || i, i / 4.0, i "
            "FROM n"));
    }
    DataControl dc;
    dc.setDatabaseName(path);
    dc.setRecordSource("select * from Werte order by Titel");
    QVERIFY(dc.refresh());
    GridModel model(&dc);
    model.setExcludedFields({kBildColumn});
    QStringList texts, fromBytes;
    QVERIFY(model.forEachShownRow([&](const QStringList& t) { texts << t.join(u'|'); }));
    // The cells arrive as views on UTF-8 bytes and are turned into strings inside the callback, so
    // no view is kept after it returns.
    QVERIFY(model.forEachShownRowUtf8([&](const QByteArrayView* cells, int count) {
        QStringList t;
        for (int i = 0; i < count; ++i)
            t << QString::fromUtf8(cells[i]);
        fromBytes << t.join(u'|');
    }));
    // Sorted because the two ways of reading need not deliver the rows in the same order.
    texts.sort();
    fromBytes.sort();
    QCOMPARE(fromBytes, texts);
    for (const QString& t : texts)
        qDebug() << t.left(60) << t.right(60);
    QVERIFY(texts.join(u'\n').contains(QStringLiteral("1e+20")));
    // The long memo ends after exactly 1000 umlauts, followed at once by the separator of the next
    // cell.
    QVERIFY(texts.join(u'\n').contains(QString(1000, QChar(0xfc)) + u'|'));

    // Where the grid's texts are not the stored ones, the bytes are not offered.
    model.setRowSubset({4002, 0});
    QVERIFY(!model.forEachShownRowUtf8([](const QByteArrayView*, int) { QFAIL("a row of a subset"); }));
    model.reload();
    model.setDisplayText([](const QString&, const QString& text) { return text.toUpper(); });
    QVERIFY(!model.forEachShownRowUtf8([](const QByteArrayView*, int) { QFAIL("a converted row"); }));
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestGrid)
#include "tst_grid.moc"
