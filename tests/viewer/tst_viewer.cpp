/*
 * Runs the viewer's column layouts, its choice of lending database and its on-demand lending
 * window against real database and settings files in a temporary folder. Before every test
 * function, and before each data row of one, init() points the settings store at a fresh folder,
 * so a row sees just the keys it writes itself. The layout tests write keys first, then build a
 * Grid, then let a ColumnLayout act on it and read headers and widths back. Two tests are
 * table-driven: their _data functions supply the rows which the function of the same name fetches.
 */
#include "../fixtures/FileActivity.h"
#include "data/DataControl.h"
#include "data/Database.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/Schema.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "viewer/ColumnLayout.h"
#include "viewer/DatabaseChoice.h"
#include "viewer/LendingWindow.h"
#include "viewer/ViewerWindows.h"

#include <QDir>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

using Settings = QMap<QString, QString>;

namespace {

// A table's grid as the windows show it, over a real file.
struct Grid {
    // A constructor cannot report failure to the test, so a database that cannot be made or read
    // ends the whole run through qFatal. The refresh comes last, once model, view and grid are
    // connected, so the columns arrive through the same path as in later refreshes.
    explicit Grid(const QString& path, data::Kind kind) {
        data::DbError error;
        if (!data::createEmptyDatabase(path, kind, &error))
            qFatal("%s", qPrintable(error.text()));
        control.setDatabaseName(path);
        control.setRecordSource(kind == data::Kind::Catalogue ? "select * from Buch"
                                                              : "select * from Ausleihtabelle");
        model = new data::GridModel(&control, &view);
        model->setExcludedFields({data::kBildColumn});
        view.setModel(model);
        grid = new data::FlexGrid(&view, model, &view);
        if (!control.refresh())
            qFatal("%s", qPrintable(control.lastError().text()));
    }
    // Reads the header row, row 0, in the grid's current column order. Hidden columns are
    // included, since they stay in the grid with width 0.
    QStringList headers() const {
        QStringList out;
        for (int c = 0; c < grid->cols(); ++c)
            out << grid->textMatrix(0, c);
        return out;
    }
    // Declared before view and so destroyed after it: model and grid get view as their last
    // argument, and the control they work on must still exist while view is torn down.
    data::DataControl control;
    QTableView view;
    data::GridModel* model = nullptr;
    data::FlexGrid* grid = nullptr;
};

// The smallest window the factory can hand out. Visibility comes straight from QWidget, so a new
// instance reports itself as not shown until somebody calls show().
class FakeLending : public QWidget, public viewer::LendingWindow {
public:
    QWidget* widget() override { return this; }
    bool isShownForSearch() const override { return isVisible(); }
    void setSearchColour(const QColor&, bool) override {}
    bool showCover(const QString&) override { return false; }
};

} // namespace

class TestViewer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void arrange_data();
    void arrange();
    void lendingRehidesAtEnd();
    void writeFillsKeysWithoutGaps();
    void layoutIsStoredWithOneWrite();
    void lendingDatabaseChoice_data();
    void lendingDatabaseChoice();
    void lendingWindowMadeOnceOnFirstAsk();

private:
    QTemporaryDir m_dir;
};

void TestViewer::init() {
    QVERIFY(m_dir.isValid());
    const QString settings =
        m_dir.path() + "/settings" + QString::number(QRandomGenerator::global()->generate());
    // The random suffix keeps keys of an earlier row out of this one, because m_dir itself lives
    // as long as the test object. The folder has to be set before the test body reads or writes
    // settings.
    QDir().mkpath(settings);
    platform::SettingsStore::setFolderForTests(settings);
}

void TestViewer::arrange_data() {
    QTest::addColumn<Settings>("stored");
    QTest::addColumn<QStringList>("front"); // headers expected at positions 0..
    QTest::addColumn<QList<int>>("widths"); // expected widths of those positions, -1: not checked
    const QStringList all = data::BuchSpalten();

    QTest::newRow("nothing stored: standard order, all shown")
        << Settings{} << all.mid(0, 5) << QList<int>{-1, -1, -1, -1, -1};
    // Widths belong to positions, not to column names. Position 0 takes 2400, position 1 has a
    // stored 0 but is a shown column and so gets 1000, and position 2 stays at 0 despite the
    // stored 3000, because ISBN0 marks it hidden.
    QTest::newRow("shown first, hidden behind, stored widths")
        << Settings{{"TabelleAnordnenCaption0", "Titel1"},
                    {"TabelleAnordnenCaption1", "Autor1"},
                    {"TabelleAnordnenCaption2", "ISBN0"},
                    {"Spaltenbreite0", "2400"},
                    {"Spaltenbreite1", "0"},
                    {"Spaltenbreite2", "3000"}}
        << QStringList{"Titel", "Autor", "ISBN"} << QList<int>{2400, 1000, 0};
    // With no digit at the end, the entry counts as a plain column name. Verlag moves to position
    // 0, and position 1 still gets its standard column Titel, so Autor is the one pushed back.
    QTest::newRow("entry without flag names its column whole")
        << Settings{{"TabelleAnordnenCaption0", "Verlag"}} << QStringList{"Verlag", "Titel"}
        << QList<int>{-1, -1};
    // The standard order starts Autor, Titel. The first entry brings Titel to the front; the
    // second must not pull it back to position 1, so Autor stays there.
    QTest::newRow("same column twice: the later position keeps its column")
        << Settings{{"TabelleAnordnenCaption0", "Titel1"}, {"TabelleAnordnenCaption1", "Titel1"}}
        << QStringList{"Titel", "Autor", "Verlag"} << QList<int>{-1, -1, -1};
    QTest::newRow("unknown column leaves the position's column")
        << Settings{{"TabelleAnordnenCaption0", "Quatsch1"}, {"TabelleAnordnenCaption1", "Autor1"}}
        << QStringList{"Autor", "Titel"} << QList<int>{-1, -1};
    // Neither value is a usable width: "breit" leaves position 0 alone, whose width is not
    // compared here, while the negative "-40" ends up as 1000, just like a stored 0.
    QTest::newRow("width that is no number keeps the column's width")
        << Settings{{"Spaltenbreite0", "breit"}, {"Spaltenbreite1", "-40"}} << QStringList{"Autor", "Titel"}
        << QList<int>{-1, 1000};
}

void TestViewer::arrange() {
    QFETCH(Settings, stored);
    QFETCH(QStringList, front);
    QFETCH(QList<int>, widths);
    platform::SettingsStore settings("FolivoView");
    for (auto it = stored.begin(); it != stored.end(); ++it)
        settings.write(it.key(), it.value());
    // This function runs once per data row, so each run needs its own database file name.
    Grid g(m_dir.filePath(QString("b%1.mdb").arg(QRandomGenerator::global()->generate())),
           data::Kind::Catalogue);
    const QStringList before = g.headers();
    auto layout = viewer::ColumnLayout::catalogue(settings);
    // As the window does: the stored widths when the grid first has columns, then arrangements.
    layout.applyWidths(*g.grid);
    layout.arrange(*g.grid);
    const QStringList after = g.headers();
    QCOMPARE(after.mid(0, front.size()), front);
    for (int k = 0; k < widths.size(); ++k)
        if (widths[k] >= 0)
            QCOMPARE(g.grid->colWidth(k), widths[k]);
    // Nothing is lost: the same columns, only moved.
    QStringList a = after, b = before;
    // Sorting both lists takes the order out of the comparison, so a lost, doubled or renamed
    // column still fails.
    a.sort();
    b.sort();
    QCOMPARE(a, b);
    // Every position's width is stored, and a second arrangement keeps what the first made.
    for (int n = 0; n < g.grid->cols(); ++n)
        QVERIFY(!settings.read(QStringLiteral("Spaltenbreite%1").arg(n)).isEmpty());
    // These widths are the reference for two later checks: arranging again and reloading the
    // records must both leave them as they are.
    QList<int> first;
    for (int c = 0; c < g.grid->cols(); ++c)
        first << g.grid->colWidth(c);
    layout.arrange(*g.grid);
    QCOMPARE(g.headers(), after);
    for (int c = 0; c < g.grid->cols(); ++c)
        QCOMPARE(g.grid->colWidth(c), first[c]);
    // A new recordset keeps the order and the widths.
    QVERIFY(g.control.refresh());
    QCOMPARE(g.headers(), after);
    for (int c = 0; c < g.grid->cols(); ++c)
        QCOMPARE(g.grid->colWidth(c), first[c]);
}

void TestViewer::lendingRehidesAtEnd() {
    platform::SettingsStore settings("FolivoView");
    settings.write("AusleihTabelleAnordnenCaption0", "Name1");
    settings.write("AusleihTabelleAnordnenCaption1", "KD0");
    Grid g(m_dir.filePath("a.mdb"), data::Kind::Lending);
    // The lending layout keeps its own keys with the prefix Ausleih. Here arrange() runs without
    // applyWidths() before it, and must by itself give KD width 0 at position 1 and store the
    // widths.
    viewer::ColumnLayout::lending(settings).arrange(*g.grid, true);
    QCOMPARE(g.headers().mid(0, 2), (QStringList{"Name", "KD"}));
    QCOMPARE(g.grid->colWidth(1), 0);
    QVERIFY(!settings.read("AusleihSpaltenbreite0").isEmpty());
}

void TestViewer::writeFillsKeysWithoutGaps() {
    platform::SettingsStore settings("FolivoView");
    auto layout = viewer::ColumnLayout::catalogue(settings);
    // Shown names come first with flag 1, hidden ones follow with flag 0, numbered straight
    // through: positions 0 to 2 are taken, and position 3, named in neither list, reads as ISBN1.
    layout.write({"Titel", "Autor"}, {"Bild"});
    QCOMPARE(layout.entries().mid(0, 4), (QStringList{"Titel1", "Autor1", "Bild0", "ISBN1"}));
}

void TestViewer::layoutIsStoredWithOneWrite() {
    // Beside many other keys every write rewrites the whole file: one per column made a first
    // start slow in proportion to columns times keys.
    platform::SettingsStore settings("FolivoView");
    {
        // The batch gathers the 2000 writes and ends with this block, so they are finished before
        // the file is watched below.
        platform::SettingsStore::Batch batch;
        for (int i = 0; i < 2000; ++i)
            settings.write(QStringLiteral("Fremd%1").arg(i), QStringLiteral("Wert %1").arg(i));
    }
    Grid g(m_dir.filePath("w.mdb"), data::Kind::Catalogue);
    auto layout = viewer::ColumnLayout::catalogue(settings);
    // Each column gets a different width, for example 1245 for column 3, so a width stored under
    // the wrong position would show.
    for (int c = 0; c < g.grid->cols(); ++c)
        g.grid->setColWidth(c, 1200 + 15 * c);
    // Watching starts after the grid is built and its widths are set, so the count covers just the
    // layout calls that follow. It runs on: 1 after storeWidths(), 2 after write().
    FileActivity activity(settings.fileName());
    QVERIFY(activity.watching());
    layout.storeWidths(*g.grid);
    QCOMPARE(activity.writes(), 1);
    QCOMPARE(settings.read(QStringLiteral("Spaltenbreite%1").arg(g.grid->cols() - 1)),
             QString::number(g.grid->colWidth(g.grid->cols() - 1)));
    layout.write(data::BuchSpalten().mid(0, 10), data::BuchSpalten().mid(10));
    QCOMPARE(activity.writes(), 2);
    // The last of the foreign keys must survive, as storing the layout rewrites the file that
    // holds them too.
    QCOMPARE(settings.read("Fremd1999"), QStringLiteral("Wert 1999"));
}

void TestViewer::lendingDatabaseChoice_data() {
    QTest::addColumn<QString>("stored");     // "file", "missing", ""
    QTest::addColumn<QString>("firstStart"); // "file", "missing", ""
    QTest::addColumn<QString>("opened");     // "stored", "first", "work"
    QTest::addColumn<bool>("written");
    // Both paths lead to existing files here, which shows that the stored one wins; the setting
    // already holds it and must stay unchanged.
    QTest::newRow("stored path") << "file"
                                 << "file"
                                 << "stored" << false;
    QTest::newRow("missing stored path, first-start file") << "missing"
                                                           << "file"
                                                           << "first" << true;
    QTest::newRow("first-start file names nothing") << ""
                                                    << "missing"
                                                    << "work" << true;
    QTest::newRow("nothing known") << ""
                                   << ""
                                   << "work" << true;
}

void TestViewer::lendingDatabaseChoice() {
    QFETCH(QString, stored);
    QFETCH(QString, firstStart);
    QFETCH(QString, opened);
    QFETCH(bool, written);
    // The trailing slash matters, as file names are appended directly to this folder below.
    const QString speicher =
        m_dir.path() + "/speicher" + QString::number(QRandomGenerator::global()->generate()) + '/';
    QDir().mkpath(speicher);
    platform::setProgramFolder(speicher);
    const QString mine = speicher + "mine.mdb", first = speicher + "erst.mdb";
    // Ausleihung.mdb is deliberately not among these files. In the "work" rows the isFile() check
    // can therefore pass only if choose() has created it.
    for (const QString& p : {mine, first, speicher + "Ausleihung_leer.mdb"})
        QVERIFY(data::createEmptyDatabase(p, data::Kind::Lending));
    platform::SettingsStore settings("FolivoView");
    if (!stored.isEmpty())
        settings.write("KorbanetPfad", stored == "file" ? mine : speicher + "weg.mdb");
    if (!firstStart.isEmpty())
        platform::writeAnsiLines(speicher + "PfadErststartAusleih.txt",
                                 {firstStart == "file" ? first : speicher + "nichts.mdb"});
    // Taken after the row's own write, so the later comparison shows whether choose() changed the
    // setting. In the second row it goes from weg.mdb to erst.mdb.
    const QString before = settings.read("KorbanetPfad");
    const QString p = viewer::DatabaseChoice::lending().choose(settings, speicher);
    const QString expected = opened == "stored"  ? mine
                             : opened == "first" ? first
                                                 : speicher + "Ausleihung.mdb";
    QCOMPARE(p, expected);
    QVERIFY(QFileInfo(p).isFile());
    QCOMPARE(settings.read("KorbanetPfad") != before, written);
    platform::setProgramFolder({});
}

void TestViewer::lendingWindowMadeOnceOnFirstAsk() {
    viewer::ViewerWindows windows;
    int made = 0;
    windows.setLendingFactory([&made]() -> viewer::LendingWindow* {
        ++made;
        return new FakeLending;
    });
    // loadedLending() only looks and must not call the factory. The counter proves it: were a
    // window made here or after the deletion, made would not be 1 and later 2.
    QVERIFY(!windows.loadedLending());
    viewer::LendingWindow* first = windows.lending();
    QVERIFY(first);
    QVERIFY(!first->isShownForSearch());
    QCOMPARE(windows.lending(), first);
    QCOMPARE(made, 1);
    // Deleting through widget() uses QWidget's virtual destructor. ViewerWindows must notice that
    // the window is gone, report none, and make a new one at the next request.
    delete first->widget();
    QVERIFY(!windows.loadedLending());
    viewer::LendingWindow* second = windows.lending();
    QCOMPARE(made, 2);
    delete second->widget();
}

// Supplies main() with the application object that the widgets need. The moc file is included
// afterwards because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestViewer)
#include "tst_viewer.moc"
