/*
 * Tests searching, sorting, filtering and file handling in the catalogue window by working it as a
 * user would, with clicks, menu actions and dialogs. A test calls open(), which writes a catalogue
 * into the fixture's folder and shows it in a viewer, and then reads the outcome from the grid,
 * the text fields, the stored settings and the recorded message boxes. Modal dialogs block their
 * caller, so whenShown() or a queued answer has to be set up before the action that opens them.
 * Two sets of books serve the tests: a small one with awkward names and a large one full of ties.
 */
#include "../fixtures/UnusualFiles.h"
#include "CatalogueFixture.h"

#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/CatalogueFiles.h"
#include "catalogue/CatalogueSearches.h"
#include "catalogue/FullTextSearch.h"
#include "catalogue/GridRowScan.h"
#include "catalogue/LetterFilter.h"
#include "data/DataControl.h"
#include "data/Database.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/Schema.h"
#include "dialogs/SuchMultibox.h"
#include "dialogs/Suchbox.h"
#include "dialogs/frmSpaltenAnordnen.h"
#include "kit/MsgVemo.h"
#include "platform/TestSeam.h"
#include "richtext/RichTextBox.h"
#include "viewer/SearchColours.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {

// Runs `act` on the next modal dialog of type T once it is shown.
template <class T> void whenShown(std::function<void(T&)> act) {
    // Must be set up before the dialog is opened: the dialog's own event loop keeps the caller
    // waiting, and this timer runs inside that loop.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped first, because act may let events run and the timer would then fire a second
            // time.
            timer->stop();
            // The timer owns the lambda that is running right now, so it must not be deleted on
            // the spot.
            timer->deleteLater();
            act(*d);
        }
    });
    timer->start();
}

void clickBox(QCheckBox* box) {
    // Aims at the box itself near the left edge. The default target is the middle of the widget,
    // which can lie outside the clickable part when the widget is wider than its label.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

QVariantMap book(const QString& autor, const QString& titel, const QVariantMap& more = {}) {
    // Autor and Titel are inserted last, so they win over the same keys in more.
    QVariantMap m = more;
    m.insert("Autor", autor);
    m.insert("Titel", titel);
    return m;
}

} // namespace

class TestCatalogueSearch : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogueFixture> fx;
    // The viewer works on files in the fixture's folder, so it has to go first; cleanup() keeps
    // that order.
    std::unique_ptr<ShownViewer> viewer;

    catalogue::Buchbox& w() { return *viewer->window; }
    // Row 0 of this grid holds the headers and books start at row 1, so rows() is the number of
    // books plus one. The table model and absolutePosition() count books from 0.
    data::FlexGrid& grid() { return w().binding().grid(); }
    // Returns the column's cells from top to bottom without the header. It looks the column up by
    // its caption, since layouts and queries move columns about.
    QStringList column(const QString& name) {
        QStringList out;
        int c = -1;
        for (int k = 0; k < grid().cols(); ++k)
            if (grid().textMatrix(0, k) == name)
                c = k;
        for (int r = 1; r < grid().rows(); ++r)
            out << grid().textMatrix(r, c);
        return out;
    }
    QStringList headers() {
        QStringList out;
        for (int k = 0; k < grid().cols(); ++k)
            out << grid().textMatrix(0, k);
        return out;
    }
    QAction* action(const char* name) { return w().findChild<QAction*>(name); }
    // Has to run before w() or grid() is used, as those reach through viewer. Settings meant to
    // act at start must be written before this call.
    QString open(const QList<QVariantMap>& rows, const QString& name = "Buch.mdb") {
        const QString path = fx->makeCatalogue(fx->root() + name, rows);
        viewer = std::make_unique<ShownViewer>(path);
        viewer->state.windows.setCatalogue(viewer->window.get());
        return path;
    }
    // Gives "title: text" for each box recorded since the last clear; an empty list means that no
    // message came up.
    QStringList boxes() {
        QStringList out;
        for (const auto& c : kit::msgVemoCalls())
            out << c.title + ": " + c.text;
        return out;
    }
    // Six books covering umlauts, lower case, an apostrophe and a star in the data. "Müller"
    // stands in the RTF of one book and as the author of another, and "kafka" occurs only in a
    // cover path. In German order Ägidius comes first, so that is the book shown after opening.
    const QList<QVariantMap> kBooks = {
        book("Mann", "Zauberberg", {{"ISBN", "3-10-048162-1"}, {"ISBN13", "9783100481626"}}),
        book("müller", "Ärger im Dorf"),
        book("Busch", "Max und Moritz", {{"Info", "{\\rtf1 Ein Bubenstück von Müller}"}}),
        book("Eco", "Der Name der Rose", {{"Bildpfad", "x/kafka.jpg°"}}),
        book("Ägidius", "Arger Tag"),
        book("O'Brien", "Stern*Schnuppe")};

    // More books than the grid reads at once, in an order full of ties (three titles only).
    static QList<QVariantMap> manyBooks() {
        static const char* const names[] = {"Zweig", "Storm", "Arnim",   "Schiller", "Böll",
                                            "Ebner", "storm", "Süskind", "Mann",     "Özdamar"};
        QList<QVariantMap> rows;
        // Stepping by 7 through ten names reaches each name 30 times, and the number behind it
        // varies the author. Of the 300 books 200 are "Gleich", 50 "Ähnlich" and 50 "Anders". For
        // i = 3 the author is "Storm3" and the title "Ähnlich".
        for (int i = 0; i < 300; ++i)
            rows << book(QString::fromUtf8(names[(i * 7) % 10]) + QString::number(i % 13),
                         i % 3 ? "Gleich" : (i % 2 ? "Ähnlich" : "Anders"));
        // Three more books have a null author, which sorting and reading rows must cope with; the
        // total is 303.
        for (int i = 0; i < 3; ++i)
            rows << QVariantMap{{"Autor", QVariant()}, {"Titel", "Gleich"}};
        return rows;
    }
    // Gives -1 if no column has that caption.
    int headerColumn(const QString& name) { return headers().indexOf(name); }

private slots:
    void init() {
        fx = std::make_unique<CatalogueFixture>();
        // The record of boxes is shared by the tests, so it has to start empty for boxes() to
        // speak for one test.
        kit::clearMsgVemoCalls();
    }
    void cleanup() {
        // Closes the window and its catalogue before the fixture behind them goes.
        viewer.reset();
        fx.reset();
    }

    void columnSearchShowsTheBooksFound() {
        open(kBooks);
        whenShown<dialogs::Suchbox>([](dialogs::Suchbox& d) {
            // This click takes away the tick for all columns, so the next one leaves the search on
            // Titel.
            clickBox(d.chkSpaltennameAlle);
            clickBox(d.chkSpaltenname[2]); // Titel
            d.txtSuchen->setText("n*s");   // the star is a wildcard, as typed
            QTest::mouseClick(d.ButtonOk, Qt::LeftButton);
        });
        action("MenuSuchen")->trigger();
        // "Der Name der Rose" matches because an n is followed later by an s. Taken as a plain
        // character, the star would find only "Stern*Schnuppe".
        QCOMPARE(column("Titel"), (QStringList{"Der Name der Rose", "Stern*Schnuppe"}));
        QCOMPARE(boxes(), QStringList{});
    }

    void multiSearchRefusesAnythingButAQuery() {
        const QString path = open(kBooks);
        whenShown<dialogs::SuchMultibox>([](dialogs::SuchMultibox& d) {
            d.txtSql->setText("delete from Buch");
            QTest::mouseClick(d.ButtonOk, Qt::LeftButton);
        });
        // Answers the message box that reports the refused statement.
        platform::enqueueAnswer("Ok");
        action("mnuMultisuche")->trigger();
        QCOMPARE(boxes().size(), 1);
        // The title names the procedure and the text starts with the error number, so the check
        // does not depend on the rest of the wording.
        QVERIFY2(boxes()[0].startsWith("Buchbox_mnuMultisuche_Click: 3065"), qPrintable(boxes()[0]));
        // Six books and the header row: the refused statement left the shown table alone.
        QCOMPARE(grid().rows(), 7);
        QCOMPARE(w().binding().Data1().recordSource(), catalogue::CatalogueBinding::kDefaultRecordSource);
        // Closes the program's hold on the catalogue, so that the count below comes from the file
        // itself.
        viewer.reset();
        data::Database db;
        QVERIFY(db.open(path));
        QCOMPARE(db.scalar("select count(*) from Buch").toInt(), 6);
    }

    void multiSearchPresetsTheShownAuthor() {
        open(kBooks);
        whenShown<dialogs::SuchMultibox>([](dialogs::SuchMultibox& d) {
            // Ägidius is the first book in German order and so the one shown when the dialog
            // opens.
            QCOMPARE(d.txtSuchen[dialogs::SuchMultibox::kAutorBox]->text(), QString("Ägidius"));
            QTest::mouseClick(d.ButtonOk, Qt::LeftButton);
        });
        action("mnuMultisuche")->trigger();
        QCOMPARE(column("Autor"), QStringList{"Ägidius"});
    }

    void layoutDialogArrangesTheGrid() {
        open(kBooks);
        whenShown<dialogs::frmSpaltenAnordnen>([](dialogs::frmSpaltenAnordnen& d) {
            // Goes back to the default arrangement, which OK then applies to the grid.
            QTest::mouseClick(d.cmdDefault, Qt::LeftButton);
            QTest::mouseClick(d.cmdOK, Qt::LeftButton);
        });
        action("mnuTabelleAnordnen")->trigger();
        QCOMPARE(headers().mid(0, 4), (QStringList{"Anzahl", "Autor", "Titel", "Verlag"}));
        // The default shows the first 23 of the 37 columns with a width in a usable range. The
        // other 14 stay in the grid with width 0, which is how a hidden column is kept.
        for (int k = 0; k < 23; ++k)
            QVERIFY(grid().colWidth(k) > 0 && grid().colWidth(k) <= 10000);
        for (int k = 23; k < 37; ++k)
            QCOMPARE(grid().colWidth(k), 0);
        QCOMPARE(w().SpaltenCaption[0], QString("Anzahl"));
    }

    void strangeStoredLayouts_data() {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("front");
        // A stored entry is a column name followed by 1 for shown or 0 for hidden. A name that is
        // no column must not break the layout.
        QTest::newRow("unknown names") << QStringList{"Foo1", "Titel1"} << QStringList{"Autor", "Titel"};
        // The second Titel1 is dropped, so Verlag moves up behind Autor.
        QTest::newRow("same column twice")
            << QStringList{"Titel1", "Titel1", "Autor1"} << QStringList{"Titel", "Autor", "Verlag"};
        QTest::newRow("all hidden") << QStringList{} << QStringList{"Autor", "Titel"};
    }
    void strangeStoredLayouts() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, front);
        // Written before the window is opened, because the layout is read at start. Places not
        // given by the row are filled with the regular column names: shown in general, hidden when
        // the row gives no names at all.
        for (int n = 0; n < 37; ++n)
            fx->setSetting(QString("TabelleAnordnenCaption%1").arg(n),
                           n < stored.size() ? stored[n]
                                             : data::BuchSpalten()[n] + (stored.isEmpty() ? "0" : "1"));
        open(kBooks);
        QCOMPARE(headers().mid(0, front.size()), front);
        QCOMPARE(grid().rows(), 7);
        QCOMPARE(boxes(), QStringList{});
        if (stored.isEmpty())
            for (int k = 0; k < 37; ++k)
                QCOMPARE(grid().colWidth(k), 0);
    }

    void letterButtons() {
        open(kBooks);
        QCOMPARE(w().chkTabelle->toolTip(),
                 QString(" Für jeden Buchstaben A-Z, eine eigene Tabelle anzeigen "));
        // Table mode: the books whose author begins with the letter, in either case.
        w().chkTabelle->click();
        QCOMPARE(fx->setting("TopRow"), QString("1"));
        // Letter buttons are indexed from A = 0, so M is button 12.
        QTest::mouseClick(w().ButtonAlpabeth['M' - 'A'], Qt::LeftButton);
        QCOMPARE(column("Autor"), (QStringList{"Mann", "müller"}));
        // Row 0 is the header row: picking a letter table leaves the grid's row there.
        QCOMPARE(grid().row(), 0);
        QCOMPARE(w().binding().Data1().recordSource(),
                 QString("select * from Buch where Autor like 'm*' order by Autor, Titel"));
        // The column chooser picks the column.
        w().letters().mnuSpalte[1]->trigger(); // Titel
        QTest::mouseClick(w().ButtonAlpabeth['A' - 'A'], Qt::LeftButton);
        // "Ärger im Dorf" is missing on purpose: the filter takes the plain letter and does not
        // treat Ä as A, unlike the German sort order.
        QCOMPARE(column("Titel"), (QStringList{"Arger Tag"}));
        // Unticking brings the whole table back in German order.
        w().chkTabelle->click();
        QCOMPARE(fx->setting("TopRow"), QString("0"));
        QCOMPARE(column("Autor"), (QStringList{"Ägidius", "Busch", "Eco", "Mann", "müller", "O'Brien"}));
        // Scroll mode keeps the table and the current record.
        const QString shown = w().Text[0]->text();
        QTest::mouseClick(w().ButtonAlpabeth['E' - 'A'], Qt::LeftButton);
        QCOMPARE(grid().rows(), 7);
        QCOMPARE(w().Text[0]->text(), shown);
    }

    void headerClicksSortBothWays() {
        open(kBooks);
        QHeaderView* header = w().MSFlexGrid1->horizontalHeader();
        const int titel = headers().indexOf("Titel");
        // Clicks five pixels inside the section, because a press right on its edge would start to
        // resize a column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(titel) + 5, header->height() / 2));
        // Ä sorts like A, so the next difference decides: the "i" of "Ärger im" comes before the
        // "t" of "Arger Tag".
        QCOMPARE(column("Titel"), (QStringList{"Ärger im Dorf", "Arger Tag", "Der Name der Rose",
                                               "Max und Moritz", "Stern*Schnuppe", "Zauberberg"}));
        // Section 0 is Autor. This second header click sorts descending.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
        QCOMPARE(column("Autor").first(), QString("O'Brien"));
        QCOMPARE(w().binding().Data1().recordSource(), QString("select * from Buch order by Autor DESC"));
    }

    // The right button on a header opens the edit menu; once it is closed the header sorts.
    void headerRightClickShowsTheMenuThenSorts() {
        open(kBooks);
        QHeaderView* header = w().MSFlexGrid1->horizontalHeader();
        const int titel = headers().indexOf("Titel");
        QStringList entries;
        QString sourceWhileOpen;
        // Owned by the test, so it cannot fire after the test's locals are gone.
        QTimer readMenu;
        readMenu.setSingleShot(true);
        readMenu.callOnTimeout([&] {
            // The menu runs its own event loop inside the mouse click below, so this handler works
            // while the click is still under way.
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* a : menu->actions())
                    if (a->isVisible())
                        entries << (a->isSeparator() ? QString("-") : a->text());
                // Read while the menu is open, to prove that the sort waits until it is closed.
                sourceWhileOpen = w().binding().Data1().recordSource();
                // Without this the menu's loop would not end and mouseClick would not return.
                menu->close();
            }
        });
        // Started before the click. With an interval of 0 it fires as soon as the menu's loop
        // begins to handle events.
        readMenu.start(0);
        QTest::mouseClick(header->viewport(), Qt::RightButton, {},
                          QPoint(header->sectionViewportPosition(titel) + 5, header->height() / 2));
        QCOMPARE(entries, (QStringList{"A&ktualisieren", "Anzahl der Bücher e&rmitteln",
                                       "Anzahl der A&utoren ermitteln", "-", "&Tabellenspalte addieren",
                                       "Tabellenspalten an&ordnen...", "Tabellenspaltenbreite &optimieren"}));
        QCOMPARE(sourceWhileOpen, catalogue::CatalogueBinding::kDefaultRecordSource); // no sort yet
        QCOMPARE(w().binding().Data1().recordSource(), QString("select * from Buch order by Titel ASC"));
        QCOMPARE(column("Titel").first(), QString("Ärger im Dorf"));
    }

    // A new table starts at its first book, and the grid shows it: it is not left scrolled to where
    // the old table was, with the fields showing a book the user cannot see.
    void newTableShowsTheBookInTheFields_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("header sort") << "sort";
        QTest::newRow("letter table") << "letter";
        QTest::newRow("author count") << "authors";
    }
    void newTableShowsTheBookInTheFields() {
        QFETCH(QString, how);
        open(manyBooks());
        // Only a window on the screen keeps its scroll position through a new table.
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        QTableView* view = w().MSFlexGrid1;
        grid().setRow(280);
        // Grid row 280 is model row 279, because the model does not count the header.
        view->scrollTo(view->model()->index(279, 0), QAbstractItemView::PositionAtTop);
        // Waits until the view really stands far down; otherwise a new table at the top would
        // prove nothing.
        QTRY_VERIFY(view->rowAt(0) > 200);
        if (how == "sort") {
            QHeaderView* header = view->horizontalHeader();
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(headerColumn("Titel")) + 5, header->height() / 2));
            QVERIFY(w().binding().Data1().recordSource().endsWith("order by Titel ASC"));
        } else if (how == "letter") {
            w().chkTabelle->click();
            QTest::mouseClick(w().ButtonAlpabeth['S' - 'A'], Qt::LeftButton);
            // Four of the ten names begin with S, which makes 120 books and 121 grid rows, so the
            // old row 280 no longer exists.
            QVERIFY(grid().rows() < 280);
        } else {
            // Answers the message box with the number of authors, which would otherwise hold up
            // the test.
            platform::enqueueAnswer("Ok");
            action("mnuAnzahlAutoren")->trigger();
        }
        const int shown = w().binding().Data1().absolutePosition();
        QCOMPARE(shown, 0);
        // The visual rectangle of a row scrolled out of sight lies outside the viewport, so an
        // overlap shows that the first book can be seen.
        const QRect cell = view->visualRect(view->model()->index(shown, 0));
        QVERIFY2(view->viewport()->rect().intersects(cell),
                 qPrintable(QString("row at top %1").arg(view->rowAt(0))));
        // The fields and the visible first row have to show the same book.
        QCOMPARE(w().Text[0]->text(), view->model()->index(shown, headerColumn("Autor")).data().toString());
    }

    void rowScanReadsTheGridsRows_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("onePass");
        QTest::newRow("default order") << catalogue::CatalogueBinding::kDefaultRecordSource << true;
        // 303 books share three titles, so the query leaves most of their order open. The scan has
        // to meet ties in the very order the grid shows them.
        QTest::newRow("ties") << "select * from Buch order by Titel ASC" << true;
        QTest::newRow("ties descending") << "select * from Buch order by Titel DESC" << true;
        QTest::newRow("filtered") << "select * from Buch where Autor like 's*' order by Titel, Autor" << true;
        QTest::newRow("stored order") << "select * from Buch where Titel <> 'Anders'" << true;
        QTest::newRow("some columns") << "select Titel, Autor from Buch order by Titel" << true;
        // DISTINCT rows have no rowid of their own. The rows must still come out right, but not in
        // one pass.
        QTest::newRow("no rowid") << "select distinct Titel, Autor from Buch order by Autor" << false;
    }
    void rowScanReadsTheGridsRows() {
        QFETCH(QString, source);
        QFETCH(bool, onePass);
        open(manyBooks());
        // The query is put into the grid first, as the scan is compared with what the grid then
        // shows.
        QVERIFY(w().searches().showQuery(source, "test"));
        const data::GridModel& model = w().binding().gridModel();
        // Lists the columns in their own order, so a position in this list and a column number are
        // the same below.
        QList<int> columns;
        for (int c = 0; c < model.columnCount(); ++c)
            columns << c;
        // Starts once at the first book and once halfway down, as a search continued from a hit
        // would.
        for (const int first : {1, grid().rows() / 2}) {
            catalogue::GridRowScan scan(w().binding().Data1(), model, columns, first);
            int expected = first;
            while (scan.next()) {
                QCOMPARE(scan.row(), expected);
                for (int c = 0; c < columns.size(); ++c)
                    QCOMPARE(scan.text(c), model.cellText(expected - 1, c));
                ++expected;
            }
            // After the last row expected equals rows(), so no row was left out and none came
            // twice.
            QCOMPARE(expected, grid().rows());
            QCOMPARE(scan.readInOnePass(), onePass);
        }
    }

    void fullTextSearchFollowsTheGridsOrder() {
        open(manyBooks());
        // Sorting by title spreads the matching authors over the table, so hits in author order
        // would be noticed.
        w().letters().headerClicked(headerColumn("Titel"));
        const QStringList authors = column("Autor");
        QList<int> expected;
        for (int r = 0; r < authors.size(); ++r)
            if (authors[r].contains("STORM", Qt::CaseInsensitive))
                expected << r + 1;
        // Two of the names, "Storm" and "storm", give 60 hits; a short list would hardly test the
        // order.
        QVERIFY(expected.size() > 20);
        QList<int> hits;
        w().txtSuchen->setText("STORM");
        // Makes one call more than there are hits: 60 calls find a book and the 61st has to report
        // the end. A surplus hit would be recorded too and make the lists differ.
        for (int i = 0; i <= expected.size(); ++i) {
            w().Suchen();
            // The colour of the search box is how Suchen() reports its result.
            if (w().txtSuchen->palette().color(QPalette::Base) != viewer::searchFound())
                break;
            hits << grid().row();
        }
        QCOMPARE(hits, expected);
        QCOMPARE(w().txtSuchen->palette().color(QPalette::Base), viewer::searchNotFound());
    }

    void letterScrollShowsTheFirstBookOfTheLetter_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QChar>("letter");
        // S covers Storm, storm, Schiller and Süskind, so the first hit depends on the order of
        // the table and not on one name.
        QTest::newRow("own order") << catalogue::CatalogueBinding::kDefaultRecordSource << QChar('S');
        QTest::newRow("ties") << "select * from Buch order by Titel ASC" << QChar('S');
        QTest::newRow("ties, last letter") << "select * from Buch order by Titel DESC" << QChar('Z');
        // No author begins with Q, so the view must stay where it is.
        QTest::newRow("no such author") << "select * from Buch order by Titel ASC" << QChar('Q');
        QTest::newRow("own order, filtered")
            << "select * from Buch where Titel = 'Gleich' or Titel = 'Anders' order by Autor, Titel"
            << QChar('S');
        QTest::newRow("own order, descending") << "select * from Buch order by Autor DESC" << QChar('M');
    }
    void letterScrollShowsTheFirstBookOfTheLetter() {
        QFETCH(QString, source);
        QFETCH(QChar, letter);
        open(manyBooks());
        QVERIFY(!w().chkTabelle->isChecked());
        QVERIFY(w().searches().showQuery(source, "test"));
        const QStringList authors = column("Autor");
        // Taken before the click, as the expected result when no author has the letter.
        int expected = grid().topRow();
        for (int r = 0; r < authors.size(); ++r)
            if (authors[r].startsWith(letter, Qt::CaseInsensitive)) {
                expected = r + 1;
                break;
            }
        // A row near the end cannot be scrolled to the top of the view, so the comparison with
        // topRow() would not hold there.
        QVERIFY(expected < 250);
        QTest::mouseClick(w().ButtonAlpabeth[letter.unicode() - 'A'], Qt::LeftButton);
        QCOMPARE(grid().topRow(), expected);
        // Scroll mode moves within the table as it is and puts no new query in its place.
        QCOMPARE(w().binding().Data1().recordSource(), source);
    }

    void rowChangeSetsTheCurrentBook() {
        open(kBooks);
        // indexOf() counts books from 0, the grid from 1 because of its header row.
        const int r = column("Autor").indexOf("Mann") + 1;
        grid().setRow(r);
        // A change of row carries the book into the state shared by the windows as well as into
        // the text fields.
        QCOMPARE(viewer->state.BuchAutor, QString("Mann"));
        QCOMPARE(viewer->state.BuchTitel, QString("Zauberberg"));
        QCOMPARE(viewer->state.BuchISBN13, QString("9783100481626"));
        QCOMPARE(w().Text[1]->text(), QString("Zauberberg"));
    }

    void fullTextSearch() {
        open(kBooks);
        QLineEdit* box = w().txtSuchen;
        // Runs one search and names its result by the colour of the box. Repeating a term goes on
        // from the last hit.
        auto search = [&](const QString& term) {
            box->setText(term);
            w().Suchen();
            const QColor c = box->palette().color(QPalette::Base);
            return c == viewer::searchFound() ? "green" : c == viewer::searchNotFound() ? "red" : "neutral";
        };
        // Busch comes before müller in the table, and the word stands in his Info text. The search
        // opens that tab and marks the word, ignoring case.
        QCOMPARE(search("MÜLLER"), "green");
        QCOMPARE(w().Text[0]->text(), QString("Busch")); // in the Info pane
        QCOMPARE(w().tabTexteBar->currentIndex(), 1);
        QCOMPARE(w().RichText->textCursor().selectedText(), QString("Müller"));
        QCOMPARE(search("MÜLLER"), "green");
        QCOMPARE(w().Text[0]->text(), QString("müller"));
        // Past the last hit the search reports not found once; the next call begins again from the
        // top and finds Busch.
        QCOMPARE(search("MÜLLER"), "red");
        QCOMPARE(search("MÜLLER"), "green");
        QCOMPARE(w().Text[0]->text(), QString("Busch"));
        QCOMPARE(search("kafka"), "red"); // only in a cover path
        // A blank term is no search at all, so the box shows neither result.
        QCOMPARE(search(" "), "neutral");
        // Here the star is an ordinary character and part of the marked text, unlike in the column
        // search, where it is a wildcard.
        QCOMPARE(search("stern*"), "green");
        QCOMPARE(w().Text[1]->selectedText(), QString("Stern*"));
    }

    void openingCatalogues() {
        const QString first = open(kBooks);
        const QString second = fx->makeCatalogue(fx->root() + "Zwei.mdb", {book("Kafka", "Das Schloss")});
        // Stands in for the choice in the file dialog, so it has to be queued before the menu
        // entry is triggered.
        platform::enqueueAnswer(second);
        w().mnuOeffnen->trigger();
        QCOMPARE(column("Autor"), QStringList{"Kafka"});
        QCOMPARE(fx->setting("BuchPfad"), second);
        QCOMPARE(fx->setting("Ordnerpfad0"), second);
        QCOMPARE(w().staBar[1]->text(), second);
        // The recent entry opens the first one again and takes the top place.
        platform::enqueueAnswer(first);
        w().mnuOeffnen->trigger();
        QCOMPARE(w().files().recentList().mid(0, 2), (QStringList{first, second}));
        // Entry 1 is the second catalogue at this point; opening it swaps the two, which leaves
        // the first one in entry 1 for the next step.
        w().mnuOrdner[1]->trigger();
        QCOMPARE(column("Autor"), QStringList{"Kafka"});
        QCOMPARE(w().files().recentList().mid(0, 2), (QStringList{second, first}));
        // A recent file that is gone: "Ja" removes its entry.
        QFile::remove(first);
        platform::enqueueAnswer("Ja");
        w().mnuOrdner[1]->trigger();
        QVERIFY(!w().mnuOrdner[1]->isVisible());
        QCOMPARE(fx->setting("Ordnerpfad1", "<none>"), QString());
        QCOMPARE(column("Autor"), QStringList{"Kafka"});
    }

    // Whatever is chosen, the open catalogue stays as it was and a German message says why.
    void badFilesLeaveTheCatalogue_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        // These are the beginnings of the expected boxes, title and error number. For this row no
        // file is created, so the chosen path leads nowhere.
        QTest::newRow("missing") << "missing"
                                 << "Buchbox_mnuOeffnen_Click: 3024";
        QTest::newRow("folder") << "folder"
                                << "Buchbox_mnuOeffnen_Click: 3024";
        QTest::newRow("FIFO") << "fifo"
                              << "Buchbox_mnuOeffnen_Click: 3024";
        QTest::newRow("link to /dev/zero") << "zero"
                                           << "Buchbox_mnuOeffnen_Click: 3024";
        QTest::newRow("no database") << "text"
                                     << "Buchbox_mnuOeffnen_Click: 3343";
        QTest::newRow("no table Buch") << "lending"
                                       << "Buchbox_mnuOeffnen_Click: 3376";
        QTest::newRow("earlier format, not converted") << "jet"
                                                       << "Datenbank umwandeln: ";
    }
    void badFilesLeaveTheCatalogue() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString path = open(kBooks);
        QString chosen = fx->root() + "anders.mdb";
        if (kind == "folder") {
            chosen = fx->root() + "ordner.mdb";
            QDir().mkpath(chosen);
        } else if (kind == "text") {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("keine Datenbank, nur Text\r\n");
        } else if (kind == "fifo" || kind == "zero") {
            // Opening a FIFO that has no writer can block, and /dev/zero never comes to an end, so
            // such a path has to be refused without reading it like a normal file.
            QVERIFY(makeSpecialFile(kind, chosen));
        } else if (kind == "lending") {
            // A proper database of another kind: it opens, but the table Buch is not there.
            QVERIFY(data::createEmptyDatabase(chosen, data::Kind::Lending));
        } else if (kind == "jet") {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The length 20 is given because the text contains zero bytes, where a plain C string
            // would stop.
            f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2000, '\0'));
        }
        platform::enqueueAnswer(chosen);
        // Answers are used in the order they were queued: first the path for the file dialog, then
        // the button of the message box. "Nein" declines the conversion.
        platform::enqueueAnswer(kind == "jet" ? "Nein" : "Ok");
        w().mnuOeffnen->trigger();
        QCOMPARE(boxes().size(), 1);
        QVERIFY2(boxes()[0].startsWith(message), qPrintable(boxes()[0]));
        // The failed choice must leave the connection, the rows and the stored paths as they were.
        QCOMPARE(w().binding().Data1().databaseName(), path);
        QCOMPARE(grid().rows(), 7);
        QCOMPARE(fx->setting("BuchPfad"), QString()); // not written by a failed open
        QCOMPARE(w().files().recentList()[0], QString());
    }

    void saveAsAndNew() {
        const QString path = open(kBooks);
        // Onto the open file or a folder: refused.
        for (const QString& target : {path, fx->root()}) {
            // Clears the box of the pass before, so that the comparison sees one message per
            // target.
            kit::clearMsgVemoCalls();
            platform::enqueueAnswer(target);
            platform::enqueueAnswer("Ok");
            w().files().mnuSpeichernUnter->trigger();
            QCOMPARE(boxes(), QStringList{"Sicherheitshinweis: Die Datenbank existiert schon und kann nicht "
                                          "überschrieben werden."});
            QCOMPARE(w().binding().Data1().databaseName(), path);
        }
        const QString copy = fx->root() + "Kopie.mdb";
        platform::enqueueAnswer(copy);
        w().files().mnuSpeichernUnter->trigger();
        // Saving under a new name also switches the window to the copy, with the same six books.
        QCOMPARE(w().binding().Data1().databaseName(), copy);
        QCOMPARE(grid().rows(), 7);
        QCOMPARE(fx->setting("BuchPfad"), copy);

        kit::clearMsgVemoCalls();
        // The empty database that new catalogues are made from is placed in the storage folder
        // under a name in different case, so it must be found without regard to case.
        QFile::copy(QString(FOLIVO_BIN_DIR) + "/Buch_Leer.mdb", fx->storage() + "buch_leer.MDB");
        const QString fresh = fx->root() + "Neu.mdb";
        platform::enqueueAnswer(fresh);
        w().files().mnuNeueDatenbank->trigger();
        QCOMPARE(boxes(), QStringList{});
        QCOMPARE(w().binding().Data1().databaseName(), fresh);
        // The header row alone: the new catalogue has no books.
        QCOMPARE(grid().rows(), 1);
    }

    void readOnlyCatalogueOpens() {
        open(kBooks);
        const QString ro = fx->makeCatalogue(fx->root() + "nurlesen.mdb", {book("Kafka", "Der Process")});
        // Takes away the right to write. Opening must neither fail nor show a message because of
        // that.
        QFile::setPermissions(ro, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        platform::enqueueAnswer(ro);
        w().mnuOeffnen->trigger();
        QCOMPARE(column("Autor"), QStringList{"Kafka"});
        QCOMPARE(boxes(), QStringList{});
    }
};

// These tests need real widgets, so this creates a GUI application, unlike the guiless main of the
// logic tests.
QTEST_MAIN(TestCatalogueSearch)
#include "tst_catalogue_search.moc"
