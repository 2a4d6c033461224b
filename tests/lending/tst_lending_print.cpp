// Printing from the lending window: the loan sheet and the marked table, into PDF files read
// back as text and as pictures.
#include "LendingFixture.h"

#include "data/Schema.h"
#include "lending/TablePrint.h"
#include "platform/Printing.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cmath>

namespace {

// Both tools are needed, one for the text and one for the picture. Without them only the tests
// that read a PDF back are skipped; the others still run.
bool havePoppler() {
    return !QStandardPaths::findExecutable("pdftotext").isEmpty() &&
           !QStandardPaths::findExecutable("pdftoppm").isEmpty();
}

// With layout the text keeps its place on the page, so cells of one row stay on one line. If the
// tool cannot be started the result is empty, and the callers' checks for expected words fail.
QString pdfText(const QString& pdf, bool layout = true) {
    QProcess p;
    QStringList args;
    if (layout)
        args << "-layout";
    // The "-" as output file sends the text to standard output, where it is read back.
    p.start("pdftotext", args << pdf << "-");
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The words of the first page with their right ends, and the page's width, in points.
struct PageWords {
    double width = 0;
    // A multi-hash, because a word can stand on the page several times and each place has to be
    // checked.
    QMultiHash<QString, double> rightEnds;
};

PageWords firstPageWords(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-bbox", "-f", "1", "-l", "1", pdf, "-"});
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    PageWords out;
    const QRegularExpression page(R"re(<page width="([\d.]+)")re");
    // Without a match the captured text is empty and the width becomes 0, which the caller checks
    // for before it trusts the positions.
    out.width = page.match(html).captured(1).toDouble();
    const QRegularExpression word(
        R"re(<word xMin="[\d.]+" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // There is one entry per word, so a text with a space in it is never found under its full
        // wording.
        out.rightEnds.insert(m.captured(2), m.captured(1).toDouble());
    }
    return out;
}

int pdfPages(const QString& pdf) {
    // pdftotext ends each page with a form feed, so counting these characters counts the pages.
    return int(pdfText(pdf, false).count(QChar('\f')));
}

// The first page as a picture; kept where FOLIVO_SHOTS points, to be looked at.
QImage firstPage(const QString& pdf, const QString& name) {
    QProcess render;
    const QString base = QFileInfo(pdf).absolutePath() + "/" + name;
    // With -singlefile the picture is called base.png without a page number, the name loaded
    // below. 60 dpi is coarse but enough to judge the page's shape and where the ink lies.
    render.start("pdftoppm", {"-r", "60", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, base});
    render.waitForFinished(60000);
    QImage page(base + ".png");
    if (!qEnvironmentVariableIsEmpty("FOLIVO_SHOTS"))
        page.save(qEnvironmentVariable("FOLIVO_SHOTS") + "/" + name + ".png");
    return page;
}

// Share of dark pixels in the page's left and right halves.
std::pair<int, int> inkLeftRight(const QImage& page) {
    // These are pixel counts, not percentages. With an odd width the middle column counts as
    // right: of 5 pixels, 0 and 1 are left and 2 to 4 right.
    int left = 0, right = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                (x < page.width() / 2 ? left : right)++;
    return {left, right};
}

} // namespace

class TestLendingPrint : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        // Done here and not in the tests, because cleanup() also runs after a failed check; a path
        // left set would send the next test's print into the wrong file.
        platform::setPrintToPdfForTests({});
        QVERIFY2(platform::takeAnswer() == std::nullopt, "an answer was left unused");
    }
    void columnShares_data();
    void columnShares();
    void cellsCutAsOnScreen();
    void titleFromTheFileName();
    void loanSheet();
    void cancelledPrintsNothing();
    void threePageTable();
    void hiddenColumnsOnly();
};

void TestLendingPrint::columnShares_data() {
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<lending::Ausrichtung>>("alignments");
    QTest::addColumn<double>("printable");
    QTest::addColumn<QString>("formats");
    using A = lending::Ausrichtung;
    // Ties go to the even number: 25.5 -> 26, 75.5 -> 76; 69.92 -> 70, 203.42 -> 203.
    QTest::newRow("two") << QList<int>{1000, 3000} << QList<A>{A::Zentriert, A::Links} << 287.0 << "^70|203";
    // A column of width 0 keeps its place in the format as 0, so later columns do not move up. The
    // sign in front shows the alignment: ">" for Rechts, "^" for Zentriert, none for Links.
    QTest::newRow("hidden") << QList<int>{1000, 0, 1000} << QList<A>{A::Rechts, A::Links, A::Links} << 190.0
                            << ">86|0|86";
    QTest::newRow("none") << QList<int>{0, 0} << QList<A>{} << 190.0 << "";
    // All 19 columns as the grid sizes them: rounded up one by one they would take 310 mm behind
    // the 10 mm left edge of a 289.94 mm wide area, so they are narrowed together to its 279 mm.
    QTest::newRow("nineteen") << QList<int>{1185, 885, 1140, 615, 975, 945, 645, 1020, 1485, 480,
                                            435,  810, 795,  450, 645, 885, 795, 495,  810}
                              << QList<A>{} << 289.94
                              << "20|16|20|10|17|17|13|17|25|10|8|15|15|8|13|15|15|10|15";
}

void TestLendingPrint::columnShares() {
    QFETCH(QList<int>, widths);
    QFETCH(QList<lending::Ausrichtung>, alignments);
    QFETCH(double, printable);
    QFETCH(QString, formats);
    // The table starts 10 mm into the printable area.
    const int room = int(std::floor(printable)) - 10;
    const QString got = lending::druckFormate(widths, alignments, lending::druckBasisbreite(printable), room);
    QCOMPARE(got, formats);
    int sum = 0;
    // The alignment sign is cut off before the number is read, so "^70" counts as 70. Empty parts
    // are skipped because front() must not be called on an empty string, which the "none" row
    // would otherwise produce.
    for (const QString& f : got.split('|', Qt::SkipEmptyParts))
        sum += f.mid(f.front().isDigit() ? 0 : 1).toInt();
    QVERIFY2(sum <= room, qPrintable(got));
}

void TestLendingPrint::cellsCutAsOnScreen() {
    // Stands in for the font: every character is 10 wide, so the expected cuts can be counted by
    // hand.
    auto tenEach = [](const QString& s) { return int(s.size()) * 10; };
    // "|" separates the columns in the print format, so it is taken out of the cell's text. The 7
    // characters left are 70 wide and fit into 100.
    QCOMPARE(lending::druckZelle("Roth|Eva", 100, tenEach), QString("RothEva"));
    // The full text would be 160 wide. Seven letters and three dots make exactly 100, so a text
    // that just fills the cell still fits.
    QCOMPARE(lending::druckZelle("Fontane, Theodor", 100, tenEach), QString("Fontane..."));
    // The three dots alone would need 30, more than the 25 there are, so the text is cut without
    // them.
    QCOMPARE(lending::druckZelle("Effi", 25, tenEach), QString("Eff"));
    QCOMPARE(lending::druckZelle("Effi", 0, tenEach), QString());
}

void TestLendingPrint::titleFromTheFileName() {
    // The ending is dropped and the word Ausleihung put in front, unless the file itself has that
    // name, as the next line checks.
    QCOMPARE(lending::druckTitel("Kunden2024.mdb"), QString("Ausleihung Kunden2024"));
    QCOMPARE(lending::druckTitel("Ausleihung.mdb"), QString("Ausleihung"));
}

void TestLendingPrint::loanSheet() {
    if (!havePoppler())
        QSKIP("pdftotext/pdftoppm (poppler-utils) are not installed");
    LendingFixture fx;
    Desk d(fx);
    d.window->setKunde(0, "2024.12.15");
    d.window->setKunde(1, " ");
    d.window->setKunde(2, "2025.01.14");
    d.window->setKunde(3, "0042");
    d.window->setKunde(5, "Herr");
    d.window->setKunde(6, "");
    // The braces, the backslash and the #NAME# look like formatting code and a placeholder. They
    // have to come out on the sheet letter for letter.
    d.window->setKunde(7, "Müller {\\b} #NAME#");
    d.window->setKunde(8, "50667");
    d.window->setKunde(9, "Köln");
    d.window->setKunde(10, "Hauptstraße 1");
    const QString pdf = fx.root() + "leihschein.pdf";
    platform::setPrintToPdfForTests(pdf);
    // Answers the print dialog. No message box may appear, as the empty list of calls shows.
    platform::enqueueAnswer("Ok");
    run(*d.window, "mnuDrucken");
    QVERIFY(kit::msgVemoCalls().isEmpty());
    const QString text = pdfText(pdf);
    // Title, author and ISBN were not set above; they come from the book the desk shows. Postcode
    // and town are two fields but must stand together as "50667 Köln".
    for (const char* part : {"Ausliehung:", "2024.12.15", "Rückgabe:", "2025.01.14", "Effi Briest",
                             "Fontane, Theodor", "978-3-12-345678-0", "Herr", "Müller {\\b} #NAME#",
                             "Kunden-Nr.:", "0042", "50667 Köln", "Hauptstraße 1", "Info:"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(part + ("\n" + text)));
    QCOMPARE(pdfPages(pdf), 1);
    const QImage page = firstPage(pdf, "leihschein");
    QVERIFY(!page.isNull());
    QVERIFY(page.height() > page.width()); // portrait
    // Labels and values on the left part of the page, as a sheet.
    const auto [left, right] = inkLeftRight(page);
    QVERIFY(left > 0);
    QVERIFY(left > right);
}

void TestLendingPrint::cancelledPrintsNothing() {
    LendingFixture fx;
    Desk d(fx);
    const QString pdf = fx.root() + "nichts.pdf";
    platform::setPrintToPdfForTests(pdf);
    // Each of the two dialogs takes one such answer. cleanup() would report one left over, so both
    // commands really have to ask before they stop.
    platform::enqueueAnswer("");
    run(*d.window, "mnuDrucken");
    platform::enqueueAnswer("");
    run(*d.window, "mnuTabelleDrucken");
    QVERIFY(!QFileInfo::exists(pdf));
    QVERIFY(kit::msgVemoCalls().isEmpty());
}

// 300 loans marked whole: every row printed, over several pages, in landscape.
void TestLendingPrint::threePageTable() {
    if (!havePoppler())
        QSKIP("pdftotext/pdftoppm (poppler-utils) are not installed");
    LendingFixture fx;
    QList<QVariantMap> rows;
    // The three digits make every name unique and keep one from being part of another, as Leser1
    // would be of Leser10. Row 7 carries a "|" in its title to test the separator inside a real
    // table.
    for (int i = 0; i < 300; ++i)
        rows << QVariantMap{{"Name", QString("Leser%1").arg(i, 3, 10, QChar('0'))},
                            {"KD", QString::number(1000 + i)},
                            {"ISBN", kIsbn},
                            {"Titel", i == 7 ? "Effi|Briest" : "Effi Briest"},
                            {"Ausleihung", "2024.12.01"}};
    Desk d(fx, rows);
    // 300 loans and the header row.
    QCOMPARE(d.window->grid().rows(), 301);
    run(*d.window, "mnuTabelleMarkieren");
    const QString pdf = fx.root() + "tabelle.pdf";
    platform::setPrintToPdfForTests(pdf);
    // The first "Ok" confirms the print dialog, the second closes the message that the range was
    // sent.
    platform::enqueueAnswer("Ok");
    platform::enqueueAnswer("Ok");
    run(*d.window, "mnuTabelleDrucken");
    QCOMPARE(kit::msgVemoCalls().last().text,
             QString("Der markierte Bereich wurde an den Drucker »%1« gesendet.").arg(pdf));
    const QString text = pdfText(pdf);
    QVERIFY(text.startsWith("Ausleihung Verein"));
    QCOMPARE(text.count("Ausleihung Verein"), 1); // title on the first page only
    for (int i = 0; i < 300; ++i)
        QVERIFY2(text.contains(QString("Leser%1").arg(i, 3, 10, QChar('0'))), qPrintable(QString::number(i)));
    // Only row 7 can produce this word: its "|" is removed without leaving a space, while the
    // other titles keep theirs.
    QVERIFY(text.contains("EffiBriest"));
    // Every column's header is printed whole and inside the page.
    const PageWords words = firstPageWords(pdf);
    QVERIFY(words.width > 0);
    for (int c = 0; c < d.window->grid().cols(); ++c) {
        const QString header = d.window->grid().textMatrix(0, c);
        // The header is looked up as a whole word, so one that was cut short and ended in dots
        // would not be found.
        QVERIFY2(words.rightEnds.contains(header), qPrintable(header + " is not on the page"));
        // Every place where the word stands is checked, not just the one in the header line.
        for (double right : words.rightEnds.values(header))
            QVERIFY2(right <= words.width, qPrintable(header + " runs off the page"));
    }
    QVERIFY(pdfPages(pdf) >= 3);
    const QImage page = firstPage(pdf, "tabelle");
    QVERIFY(!page.isNull());
    QVERIFY(page.width() > page.height()); // landscape
}

void TestLendingPrint::hiddenColumnsOnly() {
    LendingFixture fx;
    Desk d(fx, {{{"Name", "Roth"}, {"ISBN", kIsbn}}});
    data::FlexGrid& g = d.window->grid();
    // Width 0 hides the column. The current cell is then placed in it, so the range to print holds
    // no visible column.
    g.setColWidth(0, 0);
    g.setRow(1);
    g.setCol(0);
    const QString pdf = fx.root() + "leer.pdf";
    platform::setPrintToPdfForTests(pdf);
    // The print dialog is still confirmed; the second "Ok" closes the message that comes instead
    // of a printout.
    platform::enqueueAnswer("Ok");
    platform::enqueueAnswer("Ok");
    run(*d.window, "mnuTabelleDrucken");
    QCOMPARE(kit::msgVemoCalls().last().title, QString("frmAusleihung_mnuTabelleDrucken_Click"));
    QCOMPARE(kit::msgVemoCalls().last().style, 4);
    // The command has to stop before the printer is opened, so not even an empty PDF may be left
    // behind.
    QVERIFY(!QFileInfo::exists(pdf));
}

QTEST_MAIN(TestLendingPrint)
#include "tst_lending_print.moc"
