/*
 * Fills the 33 term boxes of SuchMultibox and checks the statement left in state.SuchSql, the
 * terms kept in the settings and the books a real query finds. Each box belongs to one column, and
 * filled boxes are joined by "and". A term comes from typing, from the settings of the last search
 * or, for the author, from the book in the main window. The box must be the active window, because
 * part of the work happens when the focus leaves a field.
 */
#include "DialogTestKit.h"
#include "SearchFixture.h"
#include "dialogs/SuchMultibox.h"
#include "viewer/ViewerState.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using dialogs::SuchMultibox;

namespace {

// The index is also the number in the setting names: Autor is 3, Rubrik 21 and Titel 28. An
// unknown column gives -1, which callers would use as an index.
int boxOf(const QString& column) {
    for (int i = 0; i < 33; ++i)
        if (QString::fromLatin1(SuchMultibox::spalten()[i]) == column)
            return i;
    return -1;
}

} // namespace

class TestSuchMultibox : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogHome> home;
    std::unique_ptr<BoxWatch> watch;
    viewer::ViewerState state;
    // Registered as the catalogue window in state; its autor presets the author box. It lives as
    // long as the test object, so init() clears the author again.
    ShownBook mainWindow;

    std::unique_ptr<SuchMultibox> open() {
        state.SuchSql.clear();
        auto box = std::make_unique<SuchMultibox>(state);
        box->show();
        box->activateWindow();
        // QVERIFY returns without a value on failure, which a function returning a pointer does
        // not allow. The lambda gives it a void function to leave, and the box is returned either
        // way.
        [&] { QVERIFY(QTest::qWaitForWindowActive(box.get())); }();
        return box;
    }
    // Selecting everything first makes the keys replace a term already in the box. Real key events
    // are needed for blanks and apostrophes to be turned into "?".
    static void type(SuchMultibox& box, const QString& column, const QString& text) {
        QLineEdit* edit = box.txtSuchen[boxOf(column)];
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

private slots:
    void init() {
        home = std::make_unique<DialogHome>();
        watch = std::make_unique<BoxWatch>();
        state = {};
        mainWindow.autor.clear();
        // Must follow the reset of state, which drops the registration made for the previous test.
        state.windows.setCatalogue(&mainWindow);
    }
    void cleanup() {
        QVERIFY2(watch->unexpected().isEmpty(), qPrintable(watch->unexpected().join("\n")));
        watch.reset();
        home.reset();
    }

    void columnsAsDesigned() {
        auto box = open();
        QCOMPARE(box->windowTitle(), QString("Mehrfach-Suchtabelle erstellen"));
        QStringList captions;
        for (QLabel* l : box->lblBez)
            captions << l->text();
        // The boxes follow the book table: all its columns except these four, sorted without
        // regard to case. Conditions in a statement come in this order too.
        QStringList expected = data::BuchSpalten();
        for (const char* gone : {"Bildpfad", "Stimmen", "Barcode", "QRcode"})
            expected.removeAll(gone);
        std::sort(expected.begin(), expected.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(captions, expected);
        QCOMPARE(box->lblBez[SuchMultibox::kAutorBox]->text(), QString("Autor"));
        QCOMPARE(box->lblZusatz->text(), QString("Einkauf-"));
    }

    void blanksAndApostrophesBecomeWildcards() {
        auto box = open();
        // The blank and the apostrophe each become a "?", which matches any one character.
        type(*box, "Titel", "Der Name's");
        QCOMPARE(box->txtSuchen[boxOf("Titel")]->text(), QString("Der?Name?s"));
        // Pasted blanks turn when the box is left.
        box->txtSuchen[boxOf("Verlag")]->setFocus();
        box->txtSuchen[boxOf("Verlag")]->setText("Neue Welt");
        // Moving the focus away is what converts the pasted text. Setting it alone leaves the
        // blank in place.
        box->txtSuchen[boxOf("Titel")]->setFocus();
        QCOMPARE(box->txtSuchen[boxOf("Verlag")]->text(), QString("Neue?Welt"));
    }

    void statementOnOk_data() {
        QTest::addColumn<QStringList>("terms"); // column=term
        QTest::addColumn<QString>("sql");
        // Without a term there is no "where" part, so the statement lists every book. The sort
        // order is by Autor in every row.
        QTest::newRow("nothing filled in") << QStringList{} << "select * from Buch order by Autor";
        // The terms are given as Rubrik, Autor but come out as Autor, Rubrik, because the box
        // index decides.
        QTest::newRow("index order, joined by and")
            << QStringList{"Rubrik=Roman", "Autor=Eco"}
            << "select * from Buch where Autor like '*Eco*' and Rubrik like '*Roman*' order by Autor";
        // The text is set without typing, so the apostrophe is not turned into "?" and reaches the
        // statement, where it has to be doubled.
        QTest::newRow("apostrophe doubled, wildcards as typed")
            << QStringList{"Titel=O'Neil*#[x?"}
            << "select * from Buch where Titel like '*O''Neil*#[x?*' order by Autor";
        QTest::newRow("trimmed") << QStringList{"Verlag=  Hanser  "}
                                 << "select * from Buch where Verlag like '*Hanser*' order by Autor";
    }
    void statementOnOk() {
        QFETCH(QStringList, terms);
        QFETCH(QString, sql);
        auto box = open();
        box->txtSuchen[SuchMultibox::kAutorBox]->clear();
        // Splits at the first "=" only: the part before it names the column and everything after
        // it is the term.
        for (const QString& t : terms)
            box->txtSuchen[boxOf(t.section('=', 0, 0))]->setText(t.section('=', 1));
        QTest::mouseClick(box->ButtonOk, Qt::LeftButton);
        QCOMPARE(state.SuchSql, sql);
        QVERIFY(!box->isVisible());
    }

    void termsComeBackAfterOkOnly() {
        // The preset author is trimmed and its inner blank becomes "?", just as if it had been
        // typed.
        mainWindow.autor = " Umberto Eco ";
        auto box = open();
        QCOMPARE(box->txtSuchen[SuchMultibox::kAutorBox]->text(), QString("Umberto?Eco"));
        box->txtSuchen[boxOf("Rubrik")]->setText("Roman");
        QTest::mouseClick(box->ButtonOk, Qt::LeftButton);
        QCOMPARE(home->setting("MultiSuchtext3"), QString("Umberto?Eco"));
        QCOMPARE(home->setting("MultiSuchtext21"), QString("Roman"));

        // Another book is now shown, but the stored terms win over the preset.
        mainWindow.autor = "Kafka";
        box = open();
        QCOMPARE(box->txtSuchen[SuchMultibox::kAutorBox]->text(), QString("Umberto?Eco")); // not preset over
        QCOMPARE(box->txtSuchen[boxOf("Rubrik")]->text(), QString("Roman"));
        box->txtSuchen[boxOf("Rubrik")]->setText("Krimi");
        QTest::mouseClick(box->ButtonAbbrechen, Qt::LeftButton);
        QCOMPARE(state.SuchSql, QString());
        // Leaving by ButtonAbbrechen stores nothing, so the changed term "Krimi" is lost.
        QCOMPARE(home->setting("MultiSuchtext21"), QString("Roman"));

        box = open();
        box->txtSql->setText("select * from Buch");
        // cmdNeu empties the statement and the terms, then presets the author afresh from the main
        // window.
        QTest::mouseClick(box->cmdNeu, Qt::LeftButton);
        QCOMPARE(box->txtSql->text(), QString());
        QCOMPARE(box->txtSuchen[SuchMultibox::kAutorBox]->text(), QString("Kafka"));
        QCOMPARE(box->txtSuchen[boxOf("Rubrik")]->text(), QString());
        for (int i = 0; i < 33; ++i)
            QCOMPARE(home->setting(QString("MultiSuchtext%1").arg(i), "<none>"), QString());
    }

    // Once a statement is shown in txtSql, OK takes it from there and not from the boxes. The
    // boxes are still stored, so Tulpe ends up in setting 28 while the search is for Rose.
    void sqlButtonShowsTheStatement() {
        auto box = open();
        box->txtSuchen[boxOf("Titel")]->setText("Rose");
        QTest::mouseClick(box->cmdSql, Qt::LeftButton);
        const QString shown = "select * from Buch where Titel like '*Rose*' order by Autor";
        QCOMPARE(box->txtSql->text(), shown);
        QVERIFY(box->isVisible());
        // A changed term no longer counts: the shown statement is used.
        box->txtSuchen[boxOf("Titel")]->setText("Tulpe");
        // Blanks around the statement are dropped both on copying and on OK.
        box->txtSql->setText("  " + shown + "  ");
        box->findChild<QAction*>("txtSqlCopy")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), shown);
        QTest::mouseClick(box->ButtonOk, Qt::LeftButton);
        QCOMPARE(state.SuchSql, shown);
        QCOMPARE(home->setting("MultiSuchtext28"), QString("Tulpe"));
    }

    // cmdSql already writes SuchSql while the box stays open, so closing by the frame has to empty
    // it again or the caller would run a search.
    void closingAfterSqlIsNoSearch() {
        auto box = open();
        QTest::mouseClick(box->cmdSql, Qt::LeftButton);
        QVERIFY(!state.SuchSql.isEmpty());
        box->close();
        QCOMPARE(state.SuchSql, QString());
    }

    void findsTheBooks_data() {
        QTest::addColumn<QString>("typed"); // into the title box, as keys
        QTest::addColumn<QStringList>("found");
        // The typed blank becomes "?" and needs exactly one character there: "Der-Name" fits,
        // "DerName" does not.
        QTest::newRow("blank matches any one sign")
            << "Der Name" << QStringList{"Der Name der Rose", "Der-Name"};
        QTest::newRow("star") << "a*b" << QStringList{"a*b", "axb"};
        // Inside brackets the star is an ordinary character, so the set allows "*" or "x".
        QTest::newRow("set") << "a[*x]b" << QStringList{"a*b", "axb"};
        // A digit followed by a percent sign: "5%" fits, "50" does not.
        QTest::newRow("hash") << "#%" << QStringList{"5%"};
        QTest::newRow("unclosed bracket") << "[Kl" << QStringList{"[Klammer]"};
        QTest::newRow("percent") << "5%" << QStringList{"5%"};
        QTest::newRow("umlaut any case") << "ÜBER" << QStringList{"Über", "über"};
    }
    void findsTheBooks() {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        SearchCatalogue cat(home->root() + "Buch.mdb");
        for (const char* t : {"Der Name der Rose", "Der-Name", "DerName", "a*b", "axb", "5%", "50", "Über",
                              "über", "[Klammer]"})
            cat.add("A", QString::fromUtf8(t));
        auto box = open();
        type(*box, "Titel", typed);
        QTest::mouseClick(box->ButtonOk, Qt::LeftButton);
        QStringList got = cat.titles(state.SuchSql);
        std::sort(got.begin(), got.end());
        std::sort(found.begin(), found.end());
        QCOMPARE(got, found);
        // One row is enough for the picture. OK has stored the term, so the new box opens with it,
        // and cmdSql fills in the statement.
        if (const QByteArray dir = qgetenv("FOLIVO_SCREENSHOTS"); !dir.isEmpty() && typed == "Der Name") {
            auto shot = open();
            QTest::mouseClick(shot->cmdSql, Qt::LeftButton);
            shot->grab().save(QString::fromLocal8Bit(dir) + "/SuchMultibox.png");
        }
    }
};

QTEST_MAIN(TestSuchMultibox)
#include "tst_suchmultibox.moc"
