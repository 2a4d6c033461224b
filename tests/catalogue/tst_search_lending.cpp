// The main window's full-text search as the lending window beside it shows it: made hidden on
// the first search, coloured and given the book's cover only while it is shown.
#include "CatalogueFixture.h"

#include "catalogue/Buchbox.h"
#include "data/Schema.h"
#include "kit/MsgVemo.h"
#include "lending/frmAusleihung.h"
#include "platform/SettingsStore.h"
#include "platform/TestSeam.h"
#include "viewer/SearchColours.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QtTest>

namespace {

QColor base(QLineEdit* box) {
    return box->palette().color(QPalette::Base);
}

} // namespace

class TestSearchLending : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogueFixture> fx;
    std::unique_ptr<ShownViewer> viewer;
    QPointer<lending::frmAusleihung> made;
    int madeCount = 0;

    catalogue::Buchbox& w() { return *viewer->window; }

    // The main window on a catalogue, the lending window wired as the program wires it.
    void open() {
        const QString folder = fx->root() + "Katalog/";
        const QString path = fx->makeCatalogue(
            folder + "Buch.mdb",
            {{{"Autor", "Fontane"}, {"Titel", "Effi Briest"}, {"Bildpfad", "C:/alt/effi.png°"}},
             {{"Autor", "Storm"}, {"Titel", "Der Schimmelreiter"}}});
        fx->writePicture(folder + "Bilder/effi.png", Qt::red);
        fx->setSetting("KorbanetPfad", fx->root() + "Ausleihung.mdb");
        QVERIFY(data::createEmptyDatabase(fx->root() + "Ausleihung.mdb", data::Kind::Lending));
        viewer = std::make_unique<ShownViewer>(path);
        viewer::ViewerState& state = viewer->state;
        state.windows.setCatalogue(viewer->window.get());
        state.windows.setLendingFactory([this, &state]() -> viewer::LendingWindow* {
            auto* lending = new lending::frmAusleihung(state);
            lending->setAttribute(Qt::WA_DeleteOnClose);
            lending->Form_Load();
            made = lending;
            ++madeCount;
            return lending;
        });
    }

    // Types the term into the main window's search box and presses Enter.
    void search(const QString& term) {
        QLineEdit* box = w().txtSuchen;
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, term);
        QTest::keyClick(box, Qt::Key_Return);
    }

private slots:
    void init() {
        fx = std::make_unique<CatalogueFixture>();
        kit::clearMsgVemoCalls();
        madeCount = 0;
    }
    void cleanup() {
        delete made.data();
        viewer.reset();
        fx.reset();
        QCOMPARE(kit::msgVemoCalls().size(), 0);
    }

    void hiddenLendingWindowTakesNoPart() {
        open();
        search("briest");
        QCOMPARE(base(w().txtSuchen), viewer::searchFound());
        QVERIFY(made);
        QVERIFY(!made->isVisible());
        QCOMPARE(base(made->txtSuchen), viewer::searchNeutral());
        QVERIFY(made->imgCover->pixmap().isNull());
        // The next search uses the same window.
        search("schimmel");
        QCOMPARE(madeCount, 1);
    }

    void shownLendingWindowFollowsTheSearch() {
        open();
        search("schimmel");
        QVERIFY(made);
        made->show();
        QVERIFY(QTest::qWaitForWindowExposed(made.data()));
        made->txtSuchen->setText("Kundenname");
        // The user goes back to the main window to search.
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w()));

        // A hit: green in both windows, the cover of the book found from the catalogue's folder.
        search("effi");
        QCOMPARE(w().Text[1]->text(), QString("Effi Briest"));
        QCOMPARE(base(made->txtSuchen), viewer::searchFound());
        QVERIFY(!made->txtSuchen->hasSelectedText());
        QVERIFY(!made->imgCover->pixmap().isNull());
        QCOMPARE(made->imgCover->pixmap().toImage().pixelColor(5, 5), QColor(Qt::red));

        // A miss: red in both, the lending box's text marked; a book without a cover empties it.
        search("kafka");
        QCOMPARE(base(w().txtSuchen), viewer::searchNotFound());
        QCOMPARE(base(made->txtSuchen), viewer::searchNotFound());
        QCOMPARE(made->txtSuchen->selectedText(), QString("Kundenname"));
        search("schimmel");
        QCOMPARE(base(made->txtSuchen), viewer::searchFound());
        QVERIFY(made->imgCover->pixmap().isNull());
        QCOMPARE(made->txtSuchen->text(), QString("Kundenname"));
    }

    void closedLendingWindowIsMadeAnew() {
        open();
        search("effi");
        QVERIFY(made);
        made->show();
        QVERIFY(QTest::qWaitForWindowExposed(made.data()));
        made->close();
        QTRY_VERIFY(!made);
        search("briest");
        QCOMPARE(madeCount, 2);
        QVERIFY(made && !made->isVisible());
        QCOMPARE(base(w().txtSuchen), viewer::searchFound());
    }
};

QTEST_MAIN(TestSearchLending)
#include "tst_search_lending.moc"
