/*
 * Clicks through Suchbox and checks the select statement it leaves in state.SuchSql. Most tests
 * compare the text of that statement; one runs it against a small catalogue of titles and compares
 * the books found. The path is the same each time: open() empties SuchSql and shows the box, the
 * columns are ticked, the text is entered and a button closes the box. An empty SuchSql afterwards
 * means that no search is wanted. Tick order matters, because it decides the sort order of the
 * statement.
 */
#include "DialogTestKit.h"
#include "SearchFixture.h"
#include "dialogs/Suchbox.h"
#include "platform/Help.h"
#include "platform/VbRuntime.h"
#include "viewer/ViewerState.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using dialogs::Suchbox;

namespace {

// Clicks near the left edge at half height, where a check box has its indicator. A check box
// ignores clicks beyond its label, so the middle of a wide one could miss.
void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
}

// Turns a column name into the index shared by spalten() and chkSpaltenname. An unknown name gives
// -1, which clickColumns() would use as an index, so tests must pass existing names.
int indexOf(const QString& column) {
    for (int i = 0; i < 25; ++i)
        if (QString::fromUtf8(Suchbox::spalten()[i].column) == column)
            return i;
    return -1;
}

} // namespace

class TestSuchbox : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogHome> home;
    std::unique_ptr<BoxWatch> watch;
    // Outlives the box, so SuchSql can be read after the box has closed.
    viewer::ViewerState state;

    std::unique_ptr<Suchbox> open() {
        // Emptied first, so a statement found later can only come from this box.
        state.SuchSql.clear();
        auto box = std::make_unique<Suchbox>(state);
        box->show();
        return box;
    }
    // Unticks "Alle", then ticks (or unticks) the named boxes in this order, as a user clicks them.
    static void clickColumns(Suchbox& box, const QStringList& columns) {
        // Has to come first: while "Alle" is ticked, clicks on the single columns have no effect.
        // Unticking it leaves all columns unticked.
        click(box.chkSpaltennameAlle);
        for (const QString& c : columns)
            click(box.chkSpaltenname[indexOf(c)]);
    }

private slots:
    void init() {
        home = std::make_unique<DialogHome>();
        watch = std::make_unique<BoxWatch>();
        state = {};
    }
    void cleanup() {
        QVERIFY2(watch->unexpected().isEmpty(), qPrintable(watch->unexpected().join("\n")));
        watch.reset();
        home.reset();
    }

    void opensWithAllColumnsGreyed() {
        auto box = open();
        QCOMPARE(box->windowTitle(), QString("Suchtabelle erstellen"));
        QVERIFY(box->chkSpaltennameAlle->isChecked());
        // Partially checked is the grey look: the column takes part through "Alle", not by its own
        // tick.
        for (QCheckBox* c : box->chkSpaltenname)
            QCOMPARE(c->checkState(), Qt::PartiallyChecked);
        QCOMPARE(box->chkSpaltenname[7]->text(), QString("Gekauft am"));
        QCOMPARE(box->chkSpaltenname[11]->text(), QString("Inventar-Nr."));
        QVERIFY(box->txtErsetzen->isReadOnly());
        QVERIFY(!box->chkErsetzen->isChecked());
        // A greyed box stays greyed when clicked while "Alle" is ticked.
        click(box->chkSpaltenname[2]);
        QCOMPARE(box->chkSpaltenname[2]->checkState(), Qt::PartiallyChecked);
        // With "Alle" ticked no column has a place in the sort order, and the statement falls back
        // to Autor, Titel.
        QVERIFY(box->sortOrder().isEmpty());
    }

    void statementOnOk_data() {
        QTest::addColumn<QStringList>("clicks"); // empty: "Alle" stays ticked
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sql");
        // Built from spalten(), so the expected text follows the column table: one condition per
        // column in index order, joined by "or".
        QStringList all;
        for (const auto& s : Suchbox::spalten())
            all << QString::fromUtf8(s.column) + " like '*x*'";
        QTest::newRow("all columns") << QStringList{} << "x"
                                     << "select * from Buch where " + all.join(" or ") +
                                            " order by Autor, Titel";
        // Titel is clicked first and leads the "order by" part, while the conditions follow the
        // column index with Autor first. The blanks around Rose are trimmed.
        QTest::newRow("tick order sorts, index order filters")
            << QStringList{"Titel", "Autor"} << " Rose "
            << "select * from Buch where Autor like '*Rose*' or Titel like '*Rose*' order by Titel, Autor";
        // The second click on ISBN unticks it. Taking it out of the sort list must not damage
        // ISBN13, which begins with the same letters.
        QTest::newRow("unticked name leaves the list")
            << QStringList{"ISBN13", "ISBN", "ISBN"} << "97"
            << "select * from Buch where ISBN13 like '*97*' order by ISBN13";
        // Verlag is ticked, unticked and ticked again, so it loses its first place and sorts
        // behind Titel. The blank inside "a b" stays, as only the ends are trimmed.
        QTest::newRow("ticked again goes to the end")
            << QStringList{"Verlag", "Titel", "Verlag", "Verlag"} << "a b"
            << "select * from Buch where Titel like '*a b*' or Verlag like '*a b*' order by Titel, Verlag";
        // The text sits between apostrophes in the SQL, so one inside it is doubled. A single one
        // would end the literal early.
        QTest::newRow("apostrophe doubled")
            << QStringList{"Autor"} << "O'Brien"
            << "select * from Buch where Autor like '*O''Brien*' order by Autor";
        QTest::newRow("wildcards as typed")
            << QStringList{"Titel"} << "a*b?c#d[e]%_"
            << "select * from Buch where Titel like '*a*b?c#d[e]%_*' order by Titel";
        // An empty text is still a search: the pattern shrinks to two stars, which match any
        // title.
        QTest::newRow("empty text") << QStringList{"Titel"} << ""
                                    << "select * from Buch where Titel like '**' order by Titel";
    }
    void statementOnOk() {
        QFETCH(QStringList, clicks);
        QFETCH(QString, typed);
        QFETCH(QString, sql);
        auto box = open();
        if (!clicks.isEmpty())
            clickColumns(*box, clicks);
        box->txtSuchen->setText(typed); // pasted: the apostrophe key itself types nothing
        QTest::mouseClick(box->ButtonOk, Qt::LeftButton);
        QCOMPARE(state.SuchSql, sql);
        QVERIFY(!box->isVisible());
    }

    // Both rows end with an empty SuchSql and a closed box. OK without a ticked column counts as
    // no search, and leaving by ButtonAbbrechen drops what was chosen.
    void leavingWithoutSearch_data() {
        QTest::addColumn<bool>("exit");
        QTest::newRow("no column ticked") << false;
        QTest::newRow("exit after choosing") << true;
    }
    void leavingWithoutSearch() {
        QFETCH(bool, exit);
        auto box = open();
        click(box->chkSpaltennameAlle);
        if (exit) {
            click(box->chkSpaltenname[1]);
            box->txtSuchen->setText("x");
        }
        QTest::mouseClick(exit ? box->ButtonAbbrechen : box->ButtonOk, Qt::LeftButton);
        QCOMPARE(state.SuchSql, QString());
        QVERIFY(!box->isVisible());
    }

    void apostropheKeyTypesNothing() {
        auto box = open();
        box->txtSuchen->setFocus();
        // keyClicks() sends real key events, so the key filter of the field sees them. setText()
        // passes it by, which is how other tests get an apostrophe in.
        QTest::keyClicks(box->txtSuchen, "O'Brien");
        QCOMPARE(box->txtSuchen->text(), QString("OBrien"));
    }

    void replaceOption() {
        auto box = open();
        // Queued first, because ticking the replace option while "Alle" is ticked raises a note.
        platform::enqueueAnswer("Ok");
        click(box->chkErsetzen);
        const auto calls = kit::msgVemoCalls();
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].text, QString("Bitte wählen Sie die Spalte(n) aus, in der Sie ersetzen wollen."));
        QCOMPARE(calls[0].title, QString("Hinweis"));
        QCOMPARE(calls[0].style, 3);
        QCOMPARE(calls[0].back, platform::vbColor(0xC0E0FF));
        // The note leaves a clean start for choosing columns: "Alle", every column and the replace
        // option itself are unticked, and the replacement field stays locked.
        QVERIFY(!box->chkSpaltennameAlle->isChecked());
        QVERIFY(!box->chkErsetzen->isChecked());
        for (QCheckBox* c : box->chkSpaltenname)
            QCOMPARE(c->checkState(), Qt::Unchecked);
        QVERIFY(box->txtErsetzen->isReadOnly());

        // With columns to choose from, the replacement box opens; it takes no part in the search.
        click(box->chkSpaltenname[2]);
        click(box->chkErsetzen);
        QVERIFY(!box->txtErsetzen->isReadOnly());
        box->txtErsetzen->setText("y");
        box->txtSuchen->setText("x");
        QTest::mouseClick(box->ButtonOk, Qt::LeftButton);
        QCOMPARE(state.SuchSql, QString("select * from Buch where Titel like '*x*' order by Titel"));
        // Still one call: the second click on the replace option, now with Titel ticked, raised no
        // further note.
        QCOMPARE(kit::msgVemoCalls().size(), 1);
    }

    // The engine's wildcards work as typed; everything else, an unclosed "[" too, finds itself.
    void findsExactlyTheBooksHoldingTheText_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("apostrophe") << "'" << QStringList{"O'Brien"};
        // The star stands for any run of characters, so a*b also finds axb and a_b. aXb shows that
        // case is ignored.
        QTest::newRow("star") << "a*b" << QStringList{"a*b", "axb", "aXb", "a_b"};
        // "?" needs exactly one character after "age": the question mark in one title, the n in
        // the other.
        QTest::newRow("question mark") << "age?" << QStringList{"Frage?", "Fragen"};
        // "#" stands for a digit, so "11 Hit" matches while "#1 Hit" does not.
        QTest::newRow("hash is a digit") << "#1" << QStringList{"11 Hit"};
        QTest::newRow("set") << "a[x_]b" << QStringList{"axb", "aXb", "a_b"};
        QTest::newRow("negated set") << "[!0-9]lammer" << QStringList{"[Klammer]", "Klammer"};
        QTest::newRow("unclosed bracket") << "[Kl" << QStringList{"[Klammer]"};
        // In standard SQL "%" is a wildcard and would bring in "1000" as well. Here it matches
        // only itself, and so does the underscore in the next row.
        QTest::newRow("percent") << "0%" << QStringList{"100%"};
        QTest::newRow("underscore") << "a_b" << QStringList{"a_b"};
        QTest::newRow("umlaut any case") << "ÄRGER" << QStringList{"Ärger", "ärger"};
        // The doubled apostrophe keeps the whole input inside the literal, so it is searched for
        // as text and finds nothing.
        QTest::newRow("quote and statement end") << "'; delete from Buch; --" << QStringList{};
        QTest::newRow("5000 characters") << QString(5000, 'x') << QStringList{};
        // The blanks are trimmed to an empty text, and the resulting pattern matches all 15
        // titles.
        QTest::newRow("only blanks: every title")
            << "     "
            << QStringList{"#1 Hit", "100%",  "11 Hit", "1000",   "a*b",     "a_b",       "aXb",    "axb",
                           "Ärger",  "ärger", "Frage?", "Fragen", "Klammer", "[Klammer]", "O'Brien"};
    }
    void findsExactlyTheBooksHoldingTheText() {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        SearchCatalogue cat(home->root() + "Buch.mdb");
        for (const char* t : {"O'Brien", "a*b", "axb", "aXb", "Frage?", "Fragen", "#1 Hit", "11 Hit",
                              "[Klammer]", "Klammer", "100%", "1000", "a_b", "Ärger", "ärger"})
            cat.add("A", QString::fromUtf8(t));
        auto box = open();
        // Only Titel is searched, so the author "A" given to every book cannot cause a hit.
        clickColumns(*box, {"Titel"});
        box->txtSuchen->setText(typed);
        QTest::mouseClick(box->ButtonOk, Qt::LeftButton);
        QStringList got = cat.titles(state.SuchSql);
        QStringList want = found;
        // Both lists are sorted the same way, since the test is about which titles are found, not
        // their order.
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        QCOMPARE(got, want);
        // The table still holds all 15 books, so no part of the typed text ran as a statement.
        QCOMPARE(cat.db().scalar("select count(*) from Buch").toInt(), 15);
    }

    void helpPicture() {
        // Help calls are recorded from here on and can be counted below. The recorder is switched
        // off again at the end so that other tests do not run with it.
        platform::setHelpRecorderForTests(true);
        auto box = open();
        const QPoint before = box->imgLogo[1]->pos();
        // Press and release are sent separately because the shifted position exists only while the
        // button is held.
        QTest::mousePress(box->imgLogo[1], Qt::LeftButton, {}, QPoint(3, 3));
        QVERIFY(box->imgLogo[1]->x() > before.x());
        QCOMPARE(box->imgLogo[1]->y(), before.y());
        QTest::mouseRelease(box->imgLogo[1], Qt::LeftButton, {}, QPoint(3, 3));
        QCOMPARE(box->imgLogo[1]->pos(), before);
        QCOMPARE(platform::helpCalls().size(), 1);
        QVERIFY(platform::helpCalls()[0].endsWith("Buch.chm|suchen.htm"));
        platform::setHelpRecorderForTests(false);
        // Saves a picture of the box only when the environment variable names a folder. Without it
        // the test writes none.
        if (const QByteArray dir = qgetenv("FOLIVO_SCREENSHOTS"); !dir.isEmpty()) {
            box->txtSuchen->setText("Rose");
            box->grab().save(QString::fromLocal8Bit(dir) + "/Suchbox.png");
        }
    }
};

QTEST_MAIN(TestSuchbox)
#include "tst_suchbox.moc"
