/*
 * Checks the parts of the catalogue that work on plain values: the rating display, the cover path
 * list, the start file from the command line, stored numbers and the layout of the main window.
 * The first four mostly run from tables, where a _data slot lists inputs with expected results and
 * the slot of the same name runs once per row. The layout tests call computeLayout directly and
 * compare rectangles. No window is created, so the program runs without a GUI application.
 */
#include "catalogue/Bewertung.h"
#include "catalogue/BuchStart.h"
#include "catalogue/MainLayout.h"
#include "catalogue/Pfadliste.h"
#include "catalogue/WindowSettings.h"

#include <QtTest>

using namespace catalogue;

class TestCatalogueLogic : public QObject {
    Q_OBJECT
private slots:
    void rating_data();
    void rating();
    void pathList_data();
    void pathList();
    void pathListRebuild();
    void commandLine_data();
    void commandLine();
    void storedNumbers_data();
    void storedNumbers();
    void layoutArrangements();
    void layoutFollowsWidth();
};

void TestCatalogueLogic::rating_data() {
    QTest::addColumn<QString>("noten");
    QTest::addColumn<QString>("stimmen");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("votes");
    QTest::addColumn<QString>("grade");
    QTest::addColumn<int>("bar");
    // The grade is the sum divided by the votes: 7 / 3 = 2.33, shown with one decimal and the
    // locale's decimal sign.
    QTest::newRow("7/3") << "7"
                         << "3"
                         << "de_DE"
                         << "Bewertungen 3"
                         << "Note 2,3" << 77;
    QTest::newRow("best") << "3"
                          << "3"
                          << "de_DE"
                          << "Bewertungen 3"
                          << "Note 1,0" << 100;
    QTest::newRow("best, period locale") << "3"
                                         << "3"
                                         << "en_US"
                                         << "Bewertungen 3"
                                         << "Note 1.0" << 100;
    QTest::newRow("none") << ""
                          << ""
                          << "de_DE"
                          << "Bewertungen 0"
                          << "Note" << 0;
    // Without votes there is nothing to divide by, so the grade stays a bare label and the bar is
    // empty, whatever the sum is.
    QTest::newRow("no votes") << "7"
                              << ""
                              << "de_DE"
                              << "Bewertungen 0"
                              << "Note" << 0;
    // 30 / 2 = 15 is shown as it is, but the bar stops at 0.
    QTest::newRow("above ten") << "30"
                               << "2"
                               << "de_DE"
                               << "Bewertungen 2"
                               << "Note 15,0" << 0;
    // -4 / 2 = -2 lies below the best grade, so it is shown as 1,0 with a full bar.
    QTest::newRow("negative") << "-4"
                              << "2"
                              << "de_DE"
                              << "Bewertungen 2"
                              << "Note 1,0" << 100;
    // Text that is not a number counts as no votes, not as an error.
    QTest::newRow("words") << "sieben"
                           << "drei"
                           << "de_DE"
                           << "Bewertungen 0"
                           << "Note" << 0;
}

void TestCatalogueLogic::rating() {
    QFETCH(QString, noten);
    QFETCH(QString, stimmen);
    QFETCH(QString, locale);
    const BewertungAnzeige a = bewertungAnzeige(noten, stimmen, QLocale(locale));
    QTEST(a.stimmen, "votes");
    QTEST(a.note, "grade");
    QTEST(a.balken, "bar");
}

void TestCatalogueLogic::pathList_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("entries");
    // The degree sign ends an entry rather than separating two, so "a°b" holds one entry and the
    // unfinished "b" is dropped.
    const QString g(QChar(0x00B0));
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("blank") << " " << QStringList{};
    QTest::newRow("no degree sign") << "/x/a.jpg" << QStringList{};
    QTest::newRow("two") << ("/x/a.jpg" + g + "C:\\b.jpg" + g) << QStringList{"/x/a.jpg", "C:\\b.jpg"};
    QTest::newRow("trailing piece dropped") << ("a" + g + "b") << QStringList{"a"};
    QTest::newRow("padded") << ("  a" + g + "  ") << QStringList{"a"};
    // An empty entry in front keeps its place, so the positions of later entries do not shift.
    QTest::newRow("empty piece kept") << (g + "a" + g) << QStringList{"", "a"};
}

void TestCatalogueLogic::pathList() {
    QFETCH(QString, value);
    QTEST(pfadlisteEintraege(value), "entries");
}

void TestCatalogueLogic::pathListRebuild() {
    const QString g(QChar(0x00B0));
    QCOMPARE(pfadlisteAus({"p", "q"}), "p" + g + "q" + g);
    // An empty list becomes one blank, not an empty string; the "blank" row above shows that it
    // reads back as no entries.
    QCOMPARE(pfadlisteAus({}), QStringLiteral(" "));
}

void TestCatalogueLogic::commandLine_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("path");
    QTest::newRow("none") << QStringList{"FolivoView"} << "";
    QTest::newRow("quoted with blanks") << QStringList{"FolivoView", "/a b/Buch 1.mdb"} << "/a b/Buch 1.mdb";
    // A quoted path that arrives split at its blank is joined again and loses its quotes. The
    // first argument is the program itself and is skipped.
    QTest::newRow("split words") << QStringList{"FolivoView", "\"/a", "b/x.mdb\""} << "/a b/x.mdb";
}

void TestCatalogueLogic::commandLine() {
    QFETCH(QStringList, args);
    QTEST(startDateiAus(args), "path");
}

void TestCatalogueLogic::storedNumbers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << "15300" << true << 15300;
    QTest::newRow("negative") << "-120" << true << -120;
    QTest::newRow("word") << "breit" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    // Far outside the range of int, so it is refused rather than cut down to some other number.
    QTest::newRow("huge") << "1e30" << false << 0;
}

void TestCatalogueLogic::storedNumbers() {
    QFETCH(QString, text);
    // Starts at 0, the value expected in the refused rows.
    int value = 0;
    QTEST(storedInt(text, &value), "ok");
    QTEST(value, "value");
}

void TestCatalogueLogic::layoutArrangements() {
    // The arguments are width, height, whether the buttons form a strip along the top, and a
    // height kept free at the bottom, as the grid height 12000 - 7125 - 315 in the next test
    // shows.
    const MainLayout strip = computeLayout(16000, 9000, true, 315);
    // Buttons end where the next begins and above the record frames.
    QCOMPARE(strip.button[3], QRect(1050 + 2940, 0, 975, 540));
    // QRect::right() is left + width - 1, so rectangles that merely touch still pass a strict
    // comparison.
    QVERIFY(strip.button[9].right() < strip.tabTexte.left());
    QCOMPARE(strip.grid.top(), 7125);
    QCOMPARE(strip.letter[0].top(), 6720);
    QCOMPARE(strip.chkTabelleTop, 6720); // on the letter row, below the frames
    QCOMPARE(strip.tabTexte.height(), 6700);
    QVERIFY(strip.letter[0].right() < strip.letter[1].left());
    QCOMPARE(strip.framesTop, 555);
    QVERIFY(strip.buttonShown[9]);
    QVERIFY(!strip.buttonCaptions);
    QCOMPARE(strip.letter[25].left(), 12870);

    // A window tall enough holds the column as designed.
    const MainLayout tall = computeLayout(16000, 14000, false, 315);
    // Places are 1200 apart from 600 on: button 3 is at 600 + 3 * 1200 = 4200. Button 10 takes the
    // tenth place, because button 9 is not shown in the column.
    QCOMPARE(tall.button[3], QRect(0, 4200, 1005, 795));
    QCOMPARE(tall.button[10], QRect(0, 600 + 1200 * 9, 1005, 795));
    // A lower one packs it closer, so the quit button still ends above the navigator.
    const MainLayout column = computeLayout(16000, 9000, false, 315);
    // Leaves out 9, which is hidden here, so the neighbour above button 10 is button 8.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10}) {
        QVERIFY(column.button[i].bottom() < 9000 - 315 - design::kNavigatorHeight);
        if (i > 0)
            QVERIFY(column.button[i == 10 ? 8 : i - 1].bottom() < column.button[i].top());
    }
    QCOMPARE(column.grid.top(), 6575);
    QCOMPARE(column.letter[0].top(), 6170);
    QCOMPARE(column.txtSuchen.top(), 6170);
    QCOMPARE(column.chkTabelleTop, 6170);
    QVERIFY(column.tabTexte.bottom() < column.txtSuchen.top()); // the tab strip ends above the row
    QCOMPARE(column.framesTop, 0);
    QVERIFY(!column.buttonShown[9]);
    QVERIFY(column.buttonCaptions);

    // Switching back gives the same places again.
    const MainLayout again = computeLayout(16000, 9000, true, 315);
    // The result depends on the arguments alone; a column computed in between must leave no trace.
    QCOMPARE(again.button, strip.button);
    QCOMPARE(again.grid, strip.grid);
    QCOMPARE(again.letter, strip.letter);
}

void TestCatalogueLogic::layoutFollowsWidth() {
    const MainLayout l = computeLayout(20000, 12000, true, 315);
    QCOMPARE(l.grid.width(), 18850);
    QCOMPARE(l.grid.height(), 12000 - 7125 - 315);
    QCOMPARE(l.tabTexte.width(), 6560);
    QCOMPARE(l.pane.width(), 6520);
    QCOMPARE(l.pane.height(), 6700 - 430);
    // The search box leaves room for the scanner icon at the row's end.
    QCOMPARE(l.txtSuchen.width(), 6560 - 375 - 60);
    QCOMPARE(l.scanIcon, QRect(13425 + 6125 + 45, 6720, 375, 375));
    QCOMPARE(l.coverListWidth, 20000 - 10275 - 160);
    // Integer division: 10100 / 1300 gives 7 as the last cover index.
    QCOMPARE(l.coverLetzterIndex, (12000 - 1900) / 1300);
    // A tiny window gives no negative sizes.
    const MainLayout tiny = computeLayout(500, 500, false, 315);
    QCOMPARE(tiny.grid.width(), 0);
    QCOMPARE(tiny.grid.height(), 0);
    // An index of -1 lies before the first cover, so none has room.
    QCOMPARE(tiny.coverLetzterIndex, -1);
}

QTEST_GUILESS_MAIN(TestCatalogueLogic)
#include "tst_catalogue_logic.moc"
