// Finding loans by any text, and what the grid and the entry fields do under mouse and keys:
// header sort, cut-off cells, book data, links.
#include "LendingFixture.h"

#include "kit/MsgVemo.h"
#include "platform/Shell.h"
#include "viewer/CatalogueWindow.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

// The main window as the lending window meets it: a catalogue of two books.
class Catalogue : public viewer::CatalogueWindow {
public:
    QWidget* widget() override { return &m_widget; }
    viewer::BookSnapshot currentBook() const override { return m_book; }
    // Notes every term, known or not, so a test can check both what was handed over and how often.
    // An unknown term leaves the current book as it was; either number of Effi Briest leads to the
    // same book.
    void suchenNach(const QString& term) override {
        searched << term;
        if (term == "9783123456780" || term == "3-12-345678-9") {
            m_book.Text[0] = "Fontane, Theodor";
            m_book.Text[1] = "Effi Briest";
            m_book.Text[3] = "3-12-345678-9";
            m_book.Text[15] = "9783123456780";
        } else if (term == "3-499-11111-1") {
            m_book.Text[0] = "Kafka, Franz";
            m_book.Text[1] = "Der Process";
            m_book.Text[3] = "3-499-11111-1";
            // Set to a blank explicitly, or the ISBN-13 of a book found earlier would stay beside
            // Kafka's data.
            m_book.Text[15] = " ";
        }
    }
    void TabelleAnordnen() override {}
    void mnuSpalteAutosize() override {}
    void showTips(QWidget*) override { ++tips; }

    QStringList searched;
    int tips = 0;

private:
    QWidget m_widget;
    viewer::BookSnapshot m_book;
};

// The customer number and both lending dates are the same in each loan, so the tests can tell
// loans apart only by name, return date, title and numbers.
QVariantMap loan(const QString& name, const QString& zurueck, const QString& isbn, const QString& isbn13,
                 const QString& titel = "Effi Briest") {
    return {{"KD", "1"},
            {"Name", name},
            {"Zurueck", zurueck},
            {"Rueckgabe", "2024.12.20"},
            {"ISBN", isbn},
            {"ISBN13", isbn13},
            {"Titel", titel},
            {"Autor", "Fontane, Theodor"},
            {"Ausleihung", "2024.11.20"},
            {"Ort", "Bonn"}};
}

// The loans step down in what identifies the book: Muster has both numbers, O'Brien only the ISBN,
// Zeta neither. Of the two Muster loans the returned one is stored first, so a list that shows the
// open one first cannot owe that to the order of storing.
QList<QVariantMap> loans() {
    return {loan("Muster", "2024.12.01", "3-12-345678-9", "9783123456780"),
            loan("Muster", " ", "3-12-345678-9", "9783123456780"),
            loan("O'Brien", " ", "3-499-11111-1", " ", "Der Process"),
            loan("Zeta", "2024.12.03", " ", " ", "Ohne Nummer")};
}

// Replaces the whole text at once, then sends Return to the box itself, as a user ending the entry
// would.
void search(lending::frmAusleihung& w, const QString& text) {
    w.txtSuchen->setFocus();
    w.txtSuchen->setText(text);
    QTest::keyClick(w.txtSuchen, Qt::Key_Return);
}

// Finds the section by its caption, so the tests do not depend on the column order. The click goes
// to the middle of the section, away from the edges where a header is dragged to resize, and to
// the viewport, because that is the widget that receives a header's mouse events.
void clickHeader(lending::frmAusleihung& w, const QString& name) {
    QHeaderView* header = w.MSFlexGrid1->horizontalHeader();
    for (int logical = 0; logical < header->count(); ++logical)
        if (w.MSFlexGrid1->model()->headerData(logical, Qt::Horizontal).toString() == name) {
            const QPoint at(header->sectionViewportPosition(logical) + header->sectionSize(logical) / 2,
                            header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            return;
        }
    // QFAIL returns only from this helper: the test is marked as failed, but its next lines still
    // run.
    QFAIL(qPrintable("no column " + name));
}

} // namespace

class TestLendingSearch : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        QVERIFY2(platform::takeAnswer() == std::nullopt, "an answer was left unused");
        // Turned off here and not at the end of links(), because a failed check leaves the test
        // function early while cleanup still runs.
        platform::setShellRecorderForTests(false);
    }
    void fullText_data();
    void fullText();
    void headerSortAlternates();
    void headerRightButton_data();
    void headerRightButton();
    void doubleClickShowsBook();
    void mouseUpHandsTitleToSearchBox();
    void entryFieldKeys();
    void links_data();
    void links();
    void tipsFromTheMenu();
};

void TestLendingSearch::fullText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("handed");
    QTest::addColumn<QString>("book");
    // The columns after the text are the names in grid order, the term the catalogue is asked for,
    // and the title shown afterwards; an empty title means the catalogue finds no book.
    QTest::newRow("two loans, open first") << "Muster" << QStringList{"Muster", "Muster"} << "9783123456780"
                                           << "Effi Briest";
    QTest::newRow("apostrophe, ISBN when no ISBN-13")
        << "O'Brien" << QStringList{"O'Brien"} << "3-499-11111-1"
        << "Der Process";
    // The question mark stands for one character, so Zeta is found. Its loan has no number of
    // either kind, and the typed text is handed on unchanged.
    QTest::newRow("pattern sign") << "Z?ta" << QStringList{"Zeta"} << "Z?ta"
                                  << "";
    QTest::newRow("no hit hands the text") << "Niemand" << QStringList{} << "Niemand"
                                           << "";
    // Blanks alone count as empty. Open loans come before returned ones, which is why O'Brien
    // stands between the two Muster loans.
    QTest::newRow("empty box: every loan")
        << "  " << QStringList{"Muster", "O'Brien", "Muster", "Zeta"} << "9783123456780"
        << "Effi Briest";
}

void TestLendingSearch::fullText() {
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QFETCH(QString, handed);
    QFETCH(QString, book);
    LendingFixture fx;
    // Declared before the desk and so destroyed after it: the desk's state keeps a pointer to this
    // catalogue.
    Catalogue main;
    Desk desk(fx, loans());
    lending::frmAusleihung& w = *desk.window;
    desk.state.windows.setCatalogue(&main);
    search(w, text);
    QCOMPARE(desk.column("Name"), names);
    // Comparing the whole list also proves that the catalogue is asked exactly once for each
    // search.
    QCOMPARE(main.searched, QStringList{handed});
    QVERIFY(desk.state.SuchSql.startsWith("select * from Ausleihtabelle where [Ausleihung] like "));
    QCOMPARE(w.staBar[2]->text(), QString("Datensätze: %1").arg(names.size()));
    if (!book.isEmpty()) {
        QCOMPARE(w.kunde(17), book);
        QCOMPARE(desk.state.BuchTitel, book);
    } else {
        QCOMPARE(w.kunde(17), QString("Effi Briest")); // the book being lent stays
    }
    // Filling the fields from a hit must not take the focus away, so the next search can be typed
    // at once.
    QCOMPARE(QApplication::focusWidget(), w.txtSuchen);
}

void TestLendingSearch::headerSortAlternates() {
    LendingFixture fx;
    Desk desk(fx, loans());
    lending::frmAusleihung& w = *desk.window;
    // F5 loads the whole table, which gives the header clicks four loans to sort.
    QTest::keyClick(&w, Qt::Key_F5);
    clickHeader(w, "Name");
    QCOMPARE(desk.column("Name"), (QStringList{"Muster", "Muster", "O'Brien", "Zeta"}));
    clickHeader(w, "Name");
    QCOMPARE(desk.column("Name"), (QStringList{"Zeta", "O'Brien", "Muster", "Muster"}));
    // One direction for all columns: the next column sorts ascending again after a descending one.
    clickHeader(w, "Titel");
    // Only the first title is compared: ascending brings Der Process to the top, descending Ohne
    // Nummer.
    QCOMPARE(desk.column("Titel").first(), QString("Der Process"));
    clickHeader(w, "Titel");
    QCOMPARE(desk.column("Titel").first(), QString("Ohne Nummer"));

    // A grid of one loan is not sorted.
    search(w, "Zeta");
    clickHeader(w, "Name");
    QCOMPARE(desk.column("Name"), QStringList{"Zeta"});
    // One row looks the same sorted or not, so the record source has to show that the query is
    // still that of the search.
    QVERIFY(w.Data1().recordSource().contains("like"));
}

void TestLendingSearch::headerRightButton_data() {
    QTest::addColumn<bool>("marked");
    QTest::newRow("a whole column marked") << true;
    QTest::newRow("nothing marked") << false;
}

// The right button on a header pops up the edit menu; once it is closed, a whole marked column
// is sorted, as the header's left click sorts it. The header itself does not react.
void TestLendingSearch::headerRightButton() {
    QFETCH(bool, marked);
    LendingFixture fx;
    Desk desk(fx, loans());
    lending::frmAusleihung& w = *desk.window;
    QTest::keyClick(&w, Qt::Key_F5);
    const QString refreshed = w.Data1().recordSource();
    data::FlexGrid& grid = w.grid();
    // Row 0 of the grid holds the captions, so the column number is looked up there.
    int name = -1;
    for (int c = 0; c < grid.cols(); ++c)
        if (grid.textMatrix(0, c) == "Name")
            name = c;
    if (marked) {
        // As a drag down the column from its first row to its last marks it.
        grid.setCol(name);
        grid.setRow(1);
        // With four loans the mark runs from row 1 to row 4; the heading row is not part of it.
        grid.setRowSel(grid.rows() - 1);
    }
    QMenu* popped = nullptr;
    QString sourceWhileOpen;
    // Bound to the window, so a menu that never opens leaves no timer behind.
    QTimer::singleShot(0, &w, [&] {
        popped = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        sourceWhileOpen = w.Data1().recordSource();
        if (popped)
            popped->close();
    });
    QHeaderView* header = w.MSFlexGrid1->horizontalHeader();
    // The click lands on Titel while Name is the marked column, so the result shows that the sort
    // follows the mark and not the header under the mouse.
    int titel = -1;
    for (int c = 0; c < grid.cols(); ++c)
        if (grid.textMatrix(0, c) == "Titel")
            titel = c;
    QTest::mouseClick(header->viewport(), Qt::RightButton, {},
                      QPoint(header->sectionViewportPosition(titel) + 5, header->height() / 2));
    QCOMPARE(popped, w.mnuBearbeiten);
    // Still the old query while the menu was open: the sort waits until it is closed.
    QCOMPARE(sourceWhileOpen, refreshed);
    if (marked) {
        QCOMPARE(w.Data1().recordSource(), QString("select * from Ausleihtabelle order by Name ASC"));
        QCOMPARE(desk.column("Name"), (QStringList{"Muster", "Muster", "O'Brien", "Zeta"}));
    } else {
        QCOMPARE(w.Data1().recordSource(), refreshed);
        // Without a mark the right click leaves the grid on its first loan, with no range
        // selected.
        QCOMPARE(grid.row(), 1);
        QCOMPARE(grid.rowSel(), 1);
    }
}

void TestLendingSearch::doubleClickShowsBook() {
    LendingFixture fx;
    Desk desk(fx, loans());
    lending::frmAusleihung& w = *desk.window;
    QTest::keyClick(&w, Qt::Key_F5);
    const int row = desk.gridRowOf("Name", "O'Brien");
    QTableView* view = w.MSFlexGrid1;
    // The grid counts its heading row and the view's model does not, so grid row 1 is model row 0.
    const QPoint at = view->visualRect(view->model()->index(row - 1, 0)).center();
    // A double click begins with a click, which moves to the row.
    desk.clickGridRow(row);
    // Queued before the double click, because the box takes its answer while the click is still
    // being handled.
    platform::enqueueAnswer("Ok");
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    const kit::MsgVemoCall box = kit::msgVemoCalls().last();
    QCOMPARE(box.title, QString("Buchdaten (O'Brien)"));
    // The text ends in two blanks: one follows the colon, the other is the blank stored as this
    // loan's ISBN-13.
    QCOMPARE(box.text,
             QString("Autor: Fontane, Theodor\r\nTitel: Der Process\r\nISBN: 3-499-11111-1\r\nISBN13:  "));
    QCOMPARE(box.style, 1);
}

void TestLendingSearch::mouseUpHandsTitleToSearchBox() {
    LendingFixture fx;
    Desk desk(fx, loans());
    lending::frmAusleihung& w = *desk.window;
    QTest::keyClick(&w, Qt::Key_F5);
    QCOMPARE(w.kunde(0), QString("2024.12.15"));
    desk.clickGridRow(desk.gridRowOf("Name", "Zeta"));
    QCOMPARE(w.txtSuchen->text(), QString("Ohne Nummer"));
    // Compared with the application's own palette, so the check for an ordinary background holds
    // under any colour scheme.
    QCOMPARE(w.txtKunde[0]->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    // The customer list has no title: the box keeps its text.
    QAction* list = w.findChild<QAction*>("mnuKundenliste");
    // The customer list replaces the loans in the grid, so row 1 is now a customer.
    list->trigger();
    desk.clickGridRow(1);
    QCOMPARE(w.txtSuchen->text(), QString("Ohne Nummer"));
}

void TestLendingSearch::entryFieldKeys() {
    LendingFixture fx;
    Desk desk(fx, loans());
    lending::frmAusleihung& w = *desk.window;
    // Typed key by key, the apostrophe is dropped; tests that need one in a field use paste
    // instead.
    desk.type(7, "O'Bri");
    QCOMPARE(w.kunde(7), QString("OBri"));
    // Enter in a field searches its column.
    desk.type(9, "bon");
    QTest::keyClick(w.txtKunde[9], Qt::Key_Return);
    // All four loans have Bonn as their Ort, and bon matches inside it whatever the case.
    QCOMPARE(w.grid().rows() - 1, 4);
    QVERIFY(w.Data1().recordSource().contains("Ort like '*bon*'"));
    // Enter in Info neither searches nor breaks the line.
    const QString before = w.Data1().recordSource();
    // Field 14 takes several lines, where Return would normally start a new one.
    desk.type(14, "Zeile");
    QTest::keyClick(w.txtKunde[14], Qt::Key_Return);
    QCOMPARE(w.kunde(14), QString("Zeile"));
    QCOMPARE(w.Data1().recordSource(), before);
    // A field holding one blank is selected whole, so typing replaces it.
    w.setKunde(12, " ");
    // The focus goes elsewhere first, so that field 12 really receives it anew on the next line.
    w.txtKunde[13]->setFocus();
    w.txtKunde[12]->setFocus();
    // Lets pending events run before the selection is read.
    QCoreApplication::processEvents();
    QCOMPARE(static_cast<QLineEdit*>(w.txtKunde[12])->selectedText(), QString(" "));
    QCOMPARE(w.AktivesFeld, 12);
}

void TestLendingSearch::links_data() {
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("prompt");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("opened");
    // The answer is what the input box returns, and the address opened comes from it, not from the
    // marked text. The blanks around the marked address must not lead to another prompt.
    QTest::newRow("bare address") << " www.example.org "
                                  << "Diesen Link ausführen?"
                                  << "http://www.example.org"
                                  << "open http://www.example.org";
    QTest::newRow("secure address keeps its scheme") << "https://example.org/a"
                                                     << "Diesen Link ausführen?"
                                                     << "https://example.org/a"
                                                     << "open https://example.org/a";
    // The scheme reaches the shell in lower case, although it was entered in capitals.
    QTest::newRow("upper case scheme") << "HTTP://example.org"
                                       << "Diesen Link ausführen?"
                                       << "HTTP://example.org"
                                       << "open http://example.org";
    // The at sign makes it a mail address: the prompt changes and mailto: is put in front.
    QTest::newRow("mail") << "a@b.de"
                          << "Eine eMail an diese Adresse senden?"
                          << "a@b.de"
                          << "open mailto:a@b.de";
    // An empty answer stands for a cancelled box, and nothing is opened.
    QTest::newRow("cancelled") << "example.org"
                               << "Diesen Link ausführen?"
                               << ""
                               << "";
    // The marked text is harmless here; it is the address entered in the box that is refused,
    // because of its scheme.
    QTest::newRow("a file is not opened") << "x"
                                          << "Diesen Link ausführen?"
                                          << "file:///etc/passwd"
                                          << "";
}

void TestLendingSearch::links() {
    QFETCH(QString, marked);
    QFETCH(QString, prompt);
    QFETCH(QString, answer);
    QFETCH(QString, opened);
    LendingFixture fx;
    Desk desk(fx);
    lending::frmAusleihung& w = *desk.window;
    // With the recorder on, calls to the shell are listed for the checks below.
    platform::setShellRecorderForTests(true);
    platform::clearShellCalls();
    desk.type(13, marked);
    static_cast<QLineEdit*>(w.txtKunde[13])->selectAll();
    // Cleared after the window is built, so that the first entry is the input box.
    platform::clearShownLog();
    platform::enqueueAnswer(answer);
    // A refusal shows a second box, which needs its own answer. It is queued after the address
    // because the answers are taken in that order.
    const bool refused = answer.startsWith("file:");
    if (refused)
        platform::enqueueAnswer("Ok");
    QTest::keyClick(&w, Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(platform::shownLog().first(), (QStringList{"InputVemo", "Linkausführung", prompt}));
    // A cancelled or refused link must leave the list empty, and an accepted one is opened exactly
    // once.
    QCOMPARE(platform::shellCalls(), opened.isEmpty() ? QStringList{} : QStringList{opened});
    if (refused)
        QCOMPARE(kit::msgVemoCalls().last().title, QString("frmAusleihung_mnuWebLink_Click"));
}

void TestLendingSearch::tipsFromTheMenu() {
    LendingFixture fx;
    Catalogue main;
    Desk desk(fx);
    desk.state.windows.setCatalogue(&main);
    // The action is found by its object name, so renaming it in the window breaks this test.
    desk.window->findChild<QAction*>("mnuTipTrick")->trigger();
    QCOMPARE(main.tips, 1);
    QVERIFY(desk.state.TippsVomMenue);
}

// Supplies the main function with the QApplication that the widgets need. The .moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestLendingSearch)
#include "tst_lending_search.moc"
