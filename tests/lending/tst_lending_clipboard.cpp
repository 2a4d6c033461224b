// The lending table through the clipboard: what the export writes, what the import takes and
// refuses, and loans carried from one lending database to another.
#include "LendingFixture.h"

#include "data/ParallelTableScan.h"
#include "data/Schema.h"
#include "lending/LoanStore.h"
#include "lending/Tabellentext.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>

namespace {

// Queues the replies for the coming message boxes, first in, first out. "Ok", "Ja", "Ok" carries
// an export or import through its opening box, its yes/no question and its closing report, so the
// list has to be queued before the command runs.
void answer(const QStringList& answers) {
    for (const QString& a : answers)
        platform::enqueueAnswer(a);
}

// Loans that exercise what the text must carry: quotes, braces, backslashes, umlauts, placeholders,
// an open loan and empty values.
QList<QVariantMap> loans(int count) {
    QList<QVariantMap> out;
    for (int i = 0; i < count; ++i) {
        QVariantMap row;
        // Each column gets a value naming itself and its loan, such as "Ort 5", so a swapped
        // column or row shows up. The lines below replace some of them.
        for (const QString& column : data::AusleihSpalten())
            row.insert(column, QStringLiteral("%1 %2").arg(column).arg(i));
        // Loan 13 gets 2024.02.14: month 1 + 13 % 12 and day 1 + 13 % 28. The day never passes 28,
        // so each date exists in its month.
        row["Ausleihung"] = QStringLiteral("2024.%1.%2")
                                .arg(1 + i % 12, 2, 10, QChar('0'))
                                .arg(1 + i % 28, 2, 10, QChar('0'));
        // Every third loan, starting with loan 0, has been returned; a single blank marks the
        // others as open.
        row["Zurueck"] = i % 3 ? QStringLiteral(" ") : QStringLiteral("2024.12.01");
        row["Name"] = QStringLiteral("O'Hara \"Nr. %1\" {\\b} #NAME# Müßig").arg(i);
        row["Fax"] = QStringLiteral(" ");
        // The desk opens on this ISBN, so its grid shows all of these loans from the start.
        row["ISBN"] = kIsbn;
        out << row;
    }
    return out;
}

// A dozen loans, one with RTF in its Info cell and one with a line break in it.
QList<QVariantMap> loansWithInfo() {
    QList<QVariantMap> rows = loans(12);
    rows[1]["Info"] = "{\\rtf1\\ansi Zeile1\\par Zeile2\\tab Ende}";
    rows[2]["Info"] = "kein RTF\r\nmit Umbruch";
    return rows;
}

// The answer word of a default button, as the message box numbers its seven buttons.
QString buttonWord(int index) {
    static const QStringList words{"Ok", "Ja", "Nein", "Exit", "Ignorieren", "Wiederholen", "Beenden"};
    return words.value(index);
}

// Splits at CRLF and drops the empty piece behind the final line end: two lines, each ended by
// CRLF, split into three pieces and yield two. Empty text yields no lines.
QStringList lines(const QString& text) {
    QStringList out = text.split(QStringLiteral("\r\n"));
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

} // namespace

// The window tests go through the menu entries with queued answers and then compare the clipboard,
// the recorded message boxes and the rows in the database, which are read over a connection of
// their own. hundredThousandRows calls the text reader and the store directly.
class TestLendingClipboard : public QObject {
    Q_OBJECT
private slots:
    // The clipboard outlives a test and its fixture, so it is emptied before each one, data rows
    // included; emptyClipboard depends on this.
    void init() { QGuiApplication::clipboard()->clear(); }
    void cleanup() { QVERIFY2(platform::takeAnswer() == std::nullopt, "an answer was left unused"); }
    void roundTripOfAThousandLoans();
    void exportedValues();
    void exportFollowsTheGrid_data();
    void exportFollowsTheGrid();
    void copyWithHeader();
    void questionsStopAtNoOrExit_data();
    void questionsStopAtNoOrExit();
    void badClipboardImportsNothing_data();
    void badClipboardImportsNothing();
    void emptyClipboard();
    void hundredThousandRows();
    void escapeStopsTheWholeImport();
    void countsTheQuery();
    void exportInPartsAsInOneStatement_data();
    void exportInPartsAsInOneStatement();
};

void TestLendingClipboard::roundTripOfAThousandLoans() {
    LendingFixture fx;
    const QList<QVariantMap> given = loans(1000);
    const QString source = fx.makeLending(fx.root() + "A.mdb", given);
    QString text;
    {
        Desk a(fx, source);
        QCOMPARE(a.window->grid().rows(), 1001);
        run(*a.window, "mnuTabelleMarkieren");
        answer({"Ok", "Ja", "Ok"});
        run(*a.window, "mnuTabelleExport");
        QCOMPARE(kit::msgVemoCalls().last().text,
                 QString("1000 markierte Tabellenzeilen in die Zwischenablage exportiert"));
        text = QGuiApplication::clipboard()->text();
    }
    QCOMPARE(lines(text).size(), 1000);
    // Each value is followed by a tab, the last one included, so 19 columns give 19 tabs.
    for (const QString& line : lines(text))
        QVERIFY2(line.endsWith('\t') && line.count('\t') == 19, qPrintable(line));

    const QString target = fx.makeLending(fx.root() + "B.mdb", {});
    Desk b(fx, target);
    kit::clearMsgVemoCalls();
    answer({"Ok", "Ja", "Ok"});
    run(*b.window, "mnuTabelleImport");
    QCOMPARE(kit::msgVemoCalls().last().text, QString("1000 Tabellenzeilen importiert"));
    QCOMPARE(kit::msgVemoCalls().last().title, QString("Tabellenimport beendet"));
    // The window shows all loans afterwards.
    QCOMPARE(b.window->grid().rows(), 1001);
    // A finished import sets this flag; the refused one in badClipboardImportsNothing leaves it
    // false.
    QVERIFY(b.window->DatensatzSpeichernFragen);

    const QStringList all = data::AusleihSpalten();
    // Both sides are sorted before comparing, because the import stores loans in the order of the
    // text, which follows the grid and need not be the stored order of the source.
    QStringList before = LendingFixture::rows(source, all);
    QStringList after = LendingFixture::rows(target, all);
    before.sort();
    after.sort();
    QCOMPARE(after, before);

    // Marked and exported again, the second database gives the same text.
    answer({"Ok", "Ja", "Ok"});
    run(*b.window, "mnuTabelleMarkieren");
    run(*b.window, "mnuTabelleExport");
    QStringList again = lines(QGuiApplication::clipboard()->text());
    QStringList first = lines(text);
    again.sort();
    first.sort();
    QCOMPARE(again, first);
}

void TestLendingClipboard::exportedValues() {
    LendingFixture fx;
    QVariantMap row{{"Name", "Roth\tEva"},
                    {"Ort", "Köln\r\nNord"},
                    {"ISBN", kIsbn},
                    {"Info", "{\\rtf1\\ansi Zeile1\\par Zeile2}"},
                    {"Zurueck", ""}};
    Desk d(fx, {row});
    run(*d.window, "mnuTabelleMarkieren");
    answer({"Ok", "Ja", "Ok"});
    run(*d.window, "mnuTabelleExport");
    const QStringList values = QGuiApplication::clipboard()->text().split('\t');
    // 19 values, each ended by a tab, split into 20 pieces; the last piece is the line end alone.
    QCOMPARE(values.size(), 20);
    QCOMPARE(values.last(), QString("\r\n"));
    const QStringList& order = data::AusleihSpalten();
    // A value must not bring its own tab or line break, or it would be read back as more columns
    // or rows. Each becomes one blank, and CRLF becomes one, not two. RTF is reduced to its text,
    // and an empty value is written as one blank.
    QCOMPARE(values.at(order.indexOf("Name")), QString("Roth Eva"));
    QCOMPARE(values.at(order.indexOf("Ort")), QString("Köln Nord"));
    QCOMPARE(values.at(order.indexOf("Info")), QString("Zeile1 Zeile2"));
    QCOMPARE(values.at(order.indexOf("Zurueck")), QString(" "));
    QCOMPARE(kit::msgVemoCalls().at(0).style, 13);
    QCOMPARE(
        kit::msgVemoCalls().at(1).text,
        QString("Markierte Tabellenzeilen in die Zwischenablage exportieren?\r\n\r\nAbbruch mit Esc-Taste"));

    // One marked cell: one value.
    d.window->grid().setRow(1);
    d.window->grid().setCol(4);
    d.window->grid().setColSel(4);
    answer({"Ok", "Ja", "Ok"});
    run(*d.window, "mnuTabelleExport");
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("Roth Eva\t\r\n"));
    QCOMPARE(kit::msgVemoCalls().last().text,
             QString("1 markierte Tabellenzeilen in die Zwischenablage exportiert"));
}

void TestLendingClipboard::exportFollowsTheGrid_data() {
    QTest::addColumn<QString>("table"); // the menu entry that filled the grid, "" as opened
    QTest::addColumn<int>("firstRow");
    QTest::addColumn<int>("lastRow"); // 0: the last row
    QTest::addColumn<int>("firstCol");
    QTest::addColumn<int>("lastCol"); // -1: the last column
    QTest::addColumn<bool>("deletedSince");
    QTest::newRow("as opened, ties in the order") << "" << 1 << 0 << 0 << -1 << false;
    QTest::newRow("all loans by name") << "mnuAlleDatenAnzeigen" << 1 << 0 << 0 << -1 << false;
    QTest::newRow("some rows and columns") << "mnuAlleDatenAnzeigen" << 3 << 7 << 2 << 15 << false;
    // The loan leaves the database after the grid was filled; the export must still give the row
    // as the grid shows it.
    QTest::newRow("a loan deleted since") << "" << 1 << 0 << 0 << -1 << true;
}

void TestLendingClipboard::exportFollowsTheGrid() {
    QFETCH(QString, table);
    QFETCH(int, firstRow);
    QFETCH(int, lastRow);
    QFETCH(int, firstCol);
    QFETCH(int, lastCol);
    QFETCH(bool, deletedSince);
    LendingFixture fx;
    QList<QVariantMap> rows = loansWithInfo();
    rows[4]["Name"] = "";
    rows[5].remove("Ort");
    const QString path = fx.makeLending(fx.root() + "Verein.mdb", rows);
    {
        data::Database db;
        QVERIFY(db.open(path));
        // Raw bytes are cast to text inside SQL, so they reach the column without passing through
        // a QString. This has to happen before the desk opens, for the grid to read them.
        QVERIFY(db.execute("update Ausleihtabelle set Ort = cast(x'4bc3284d' as text) where rowid = 7"));
    }
    Desk d(fx, path);
    if (!table.isEmpty())
        run(*d.window, table.toLatin1().constData());
    data::FlexGrid& g = d.window->grid();
    QVERIFY(g.rows() > 10);
    g.setRow(firstRow);
    g.setRowSel(lastRow > 0 ? lastRow : g.rows() - 1);
    g.setCol(firstCol);
    g.setColSel(lastCol >= 0 ? lastCol : g.cols() - 1);
    if (deletedSince) {
        data::Database db;
        QVERIFY(db.open(d.path));
        QVERIFY(db.execute("delete from Ausleihtabelle where rowid = 4"));
    }
    // What the grid shows, cell by cell.
    QString expected;
    const data::MarkedRange r = g.markedRange();
    for (int row = r.firstRow; row <= r.lastRow; ++row) {
        // The expected values are converted with exportWert, so this test settles which rows and
        // columns are exported and in which order; exportedValues checks the conversion against
        // fixed texts.
        for (int c = r.firstCol; c <= r.lastCol; ++c)
            expected += lending::exportWert(g.textMatrix(0, c), g.textMatrix(row, c)) + '\t';
        expected += "\r\n";
    }
    // Makes sure the marked range holds the loan with RTF in Info, so the comparison covers it;
    // the partial range starts at row 3 and is let off.
    QVERIFY(expected.contains("Zeile1 Zeile2 Ende") || r.firstRow > 1);
    answer({"Ok", "Ja", "Ok"});
    run(*d.window, "mnuTabelleExport");
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QCOMPARE(kit::msgVemoCalls().last().text,
             QString("%1 markierte Tabellenzeilen in die Zwischenablage exportiert")
                 .arg(r.lastRow - r.firstRow + 1));
}

void TestLendingClipboard::copyWithHeader() {
    LendingFixture fx;
    Desk d(fx, {{{"Name", "Roth"}, {"ISBN", kIsbn}, {"Ort", ""}, {"Info", "{\\rtf1 A\\par B}"}}});
    data::FlexGrid& g = d.window->grid();
    const QStringList& order = data::AusleihSpalten();
    g.setRow(1);
    g.setCol(order.indexOf("Name"));
    g.setColSel(order.indexOf("Ort"));
    g.setRowSel(1);
    run(*d.window, "mnuTabelleKopieren");
    QVERIFY(kit::msgVemoCalls().isEmpty());
    // Copying differs from exporting: it puts the column names in a first line, and the empty Ort
    // stays empty instead of becoming a blank. The columns not given above hold the blank that
    // makeLending filled in.
    QCOMPARE(
        QGuiApplication::clipboard()->text(),
        QString("Name\tVorname\tAutor\tTitel\tISBN\tPLZ\tOrt\t\r\nRoth\t \t \t \t%1\t \t\t\r\n").arg(kIsbn));
    // The Info column copies its RTF source, on one line.
    g.setCol(order.indexOf("Info"));
    g.setColSel(order.indexOf("Info"));
    run(*d.window, "mnuTabelleKopieren");
    QCOMPARE(QGuiApplication::clipboard()->text(), QString("Info\t\r\n{\\rtf1 A\\par B}\t\r\n"));
}

// Export and import stop at "Exit" or "Nein"; their yes/no question offers "Nein" by default.
void TestLendingClipboard::questionsStopAtNoOrExit_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("defaults");
    for (const char* command : {"mnuTabelleExport", "mnuTabelleImport"}) {
        // The list of defaults also fixes how many boxes appear: one when the first is left with
        // "Exit", two when the question is answered "Nein", with no report after either.
        QTest::addRow("%s Exit", command) << command << QStringList{"Exit"} << QStringList{"Ok"};
        QTest::addRow("%s Nein", command)
            << command << QStringList{"Ok", "Nein"} << QStringList{"Ok", "Nein"};
    }
}

void TestLendingClipboard::questionsStopAtNoOrExit() {
    QFETCH(QString, command);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, defaults);
    LendingFixture fx;
    Desk d(fx, loans(2));
    const QStringList before = LendingFixture::rows(d.path, data::AusleihSpalten());
    // A valid line of 3 + 16 = 19 values, so an import that ran on would add a loan and an export
    // that ran on would overwrite the text.
    QGuiApplication::clipboard()->setText(
        QString("2024.01.02\t \t2024.02.01\t" + QString("x\t").repeated(16)) + "\r\n");
    const QString clipboard = QGuiApplication::clipboard()->text();
    run(*d.window, "mnuTabelleMarkieren");
    answer(answers);
    run(*d.window, qPrintable(command));
    QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    QCOMPARE(LendingFixture::rows(d.path, data::AusleihSpalten()), before);
    QStringList asked;
    for (const kit::MsgVemoCall& box : kit::msgVemoCalls())
        asked << buttonWord(box.defaultButton);
    QCOMPARE(asked, defaults);
}

void TestLendingClipboard::badClipboardImportsNothing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    // One acceptable line: a date, a blank, a date and 16 fillers, 19 values in all. Put in front
    // of a bad line, it shows that the good lines are not imported either.
    const QString good = QString("2024.01.02\t \t2024.02.01\t" + QString("x\t").repeated(16)) + "\r\n";
    QTest::newRow("18 Werte") << good + QString("a\t").repeated(18) + "\r\n"
                              << "Zeile 2 enthält 18 statt 19 Werte";
    QTest::newRow("20 Werte") << QString("a\t").repeated(20) + "\r\n" + good
                              << "Zeile 1 enthält 20 statt 19 Werte";
    QTest::newRow("TAB im Wert") << good + good + good.left(20) + "\t" + good.mid(20)
                                 << "Zeile 3 enthält 20 statt 19 Werte";
    QTest::newRow("Binärdaten") << QString::fromLatin1(QByteArray("\x01\x02\xff\xfe\x00\x7f", 6)).repeated(19)
                                << "Zeile 1 enthält";
    // The count of 19 is right here, so only the control character can cause the refusal.
    QTest::newRow("Steuerzeichen") << good + QString("a\x01\t").repeated(19)
                                   << "Zeile 2 enthält Steuerzeichen";
    QTest::newRow("keine Tabelle") << QString("Lieber Herr Roth,\nbitte bringen Sie das Buch zurück.")
                                   << "Zeile 1 enthält 1 statt 19 Werte";
}

void TestLendingClipboard::badClipboardImportsNothing() {
    QFETCH(QString, text);
    QFETCH(QString, message);
    LendingFixture fx;
    Desk d(fx, loans(1));
    const QStringList before = LendingFixture::rows(d.path, data::AusleihSpalten());
    QGuiApplication::clipboard()->setText(text);
    answer({"Ok", "Ja", "Ok"});
    run(*d.window, "mnuTabelleImport");
    const kit::MsgVemoCall box = kit::msgVemoCalls().last();
    QVERIFY2(box.text.startsWith(message), qPrintable(box.text));
    QVERIFY(box.text.endsWith("Es wurde nichts importiert."));
    QCOMPARE(box.style, 4);
    QCOMPARE(LendingFixture::rows(d.path, data::AusleihSpalten()), before);
    QVERIFY(!d.window->DatensatzSpeichernFragen);
}

void TestLendingClipboard::emptyClipboard() {
    LendingFixture fx;
    Desk d(fx, loans(3));
    answer({"Ok", "Ja", "Ok"});
    run(*d.window, "mnuTabelleImport");
    // An empty clipboard is not an error: the import runs to its end and reports 0.
    QCOMPARE(kit::msgVemoCalls().last().text, QString("0 Tabellenzeilen importiert"));
    QCOMPARE(d.window->grid().rows(), 4);
    QCOMPARE(LendingFixture::rows(d.path, {"Name"}).size(), 3);
}

// A clipboard of 100,000 loans is read and stored whole (the window part is the same as above).
void TestLendingClipboard::hundredThousandRows() {
    LendingFixture fx;
    QString text;
    // The loan's number goes into the fourth column, KD: 3 + 1 + 15 = 19 values.
    for (int i = 0; i < 100000; ++i)
        text += QString("2024.01.02\t \t2024.02.01\t%1\t").arg(i) + QString("x\t").repeated(15) + "\r\n";
    const lending::TabellentextImport read = lending::readTabellentext(text);
    QVERIFY(read.error.isEmpty());
    QCOMPARE(read.loans.size(), 100000);
    const QString path = fx.makeLending(fx.root() + "gross.mdb", {});
    data::Database db;
    QVERIFY(db.open(path));
    lending::LoanStore store(db);
    QVERIFY(store.appendLoans(read.loans, {}));
    db.close();
    const QStringList kd = LendingFixture::rows(path, {"KD", "Zurueck", "Ausleihung"});
    QCOMPARE(kd.size(), 100000);
    // Rows come back in stored order, so this is the last line of the text, stored last. The blank
    // between the bars is the open Zurueck.
    QCOMPARE(kd.last(), QString("99999| |2024.01.02"));
}

void TestLendingClipboard::escapeStopsTheWholeImport() {
    LendingFixture fx;
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QString("2024.01.02\t \t2024.02.01\t%1\t").arg(i) + QString("x\t").repeated(15) + "\r\n";
    Desk d(fx, loans(1));
    QGuiApplication::clipboard()->setText(text);
    // Esc waits in the queue until the import looks at its keys.
    QCoreApplication::postEvent(d.window->MSFlexGrid1,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    answer({"Ok", "Ja", "Ok"});
    run(*d.window, "mnuTabelleImport");
    QCOMPARE(kit::msgVemoCalls().last().text,
             QString("Der Import wurde abgebrochen. Es wurde nichts importiert."));
    // Only the loan from before is left: a stopped import keeps none of the 2000, not even a part.
    QCOMPARE(LendingFixture::rows(d.path, {"KD"}).size(), 1);
    // The stop must not outlast the import: ExportAbbruch left true would end the next export
    // before its first row.
    QVERIFY(!d.window->ExportAbbruch);
    QVERIFY(!d.state.AusleihTabelleNichtSortieren);
}

void TestLendingClipboard::countsTheQuery() {
    LendingFixture fx;
    Desk d(fx, loans(7));
    answer({"Ok"});
    run(*d.window, "mnuTabellenEintraegeZaehlen");
    QCOMPARE(kit::msgVemoCalls().last().text, QString("Es befinden sich 7 Einträge in der Tabelle"));
    QCOMPARE(kit::msgVemoCalls().last().title, QString("Anzahl der Tabelleneinträge ermitteln"));
}

QTEST_MAIN(TestLendingClipboard)
#include "tst_lending_clipboard.moc"

void TestLendingClipboard::exportInPartsAsInOneStatement_data() {
    QTest::addColumn<QString>("since"); // what another program did after the grid was read
    QTest::addColumn<int>("stopAt");    // -1: no stop
    QTest::newRow("every loan") << "" << -1;
    QTest::newRow("a loan returned since") << "delete" << -1;
    QTest::newRow("stopped at once") << "" << 0;
}

void TestLendingClipboard::exportInPartsAsInOneStatement() {
    QFETCH(QString, since);
    QFETCH(int, stopAt);
    // Thousands of loans with gaps in the rowids and RTF in some Info cells, exported with one
    // thread and with several: the same text and the same count.
    LendingFixture fx;
    const QString path = fx.makeLending(fx.root() + "Gross.mdb", loansWithInfo());
    {
        data::Database db;
        QVERIFY(db.open(path));
        const QString columns = db.columns(data::kAusleihTable).join(',');
        // Each pass doubles the table: 12 loans become 12 * 512 = 6144 in nine passes.
        for (int i = 0; i < 9; ++i)
            QVERIFY(db.execute(
                QString("insert into Ausleihtabelle (%1) select %1 from Ausleihtabelle").arg(columns)));
        // The rowid makes each name unique, so loans exported twice or in the wrong order change
        // the text.
        QVERIFY(db.execute("update Ausleihtabelle set Name = Name || ' ' || rowid"));
        // 683 of the rowids 1 to 6144 leave the remainder 2, so 5461 loans remain, above the 5000
        // checked below.
        QVERIFY(db.execute("delete from Ausleihtabelle where rowid % 9 = 2"));
    }
    Desk d(fx, path);
    const int shown = d.window->grid().rows() - 1;
    QVERIFY(shown > 5000);
    if (since == "delete") {
        data::Database db;
        QVERIFY(db.open(path));
        // 4000 % 9 is 4, so this loan survived the deletion above and is in the grid.
        QVERIFY(db.execute("delete from Ausleihtabelle where rowid = 4000"));
    }
    auto exported = [&](int threads) {
        data::ParallelTableScan::setThreadsForTests(threads);
        // Both runs start with an empty clipboard and an empty log, so the second cannot pass on
        // what the first left behind.
        QGuiApplication::clipboard()->clear();
        kit::clearMsgVemoCalls();
        run(*d.window, "mnuTabelleMarkieren");
        answer({"Ok", "Ja", "Ok"});
        if (stopAt >= 0)
            d.window->ExportAbbruch = true; // as Esc pressed before the first row
        run(*d.window, "mnuTabelleExport");
        // The thread count is a static setting that outlives this call, so it is put back to 0
        // before returning.
        data::ParallelTableScan::setThreadsForTests(0);
        return QStringList{QGuiApplication::clipboard()->text(), kit::msgVemoCalls().last().text};
    };
    const QStringList inOne = exported(1);
    const QStringList inParts = exported(4);
    QCOMPARE(inParts.value(1), inOne.value(1));
    QVERIFY(inParts.value(0) == inOne.value(0));
    // The loan deleted since still counts: the export gives as many lines as the grid showed when
    // it was filled. A stopped run is only compared between the two thread counts.
    if (stopAt < 0)
        QCOMPARE(lines(inOne.value(0)).size(), shown);
}
