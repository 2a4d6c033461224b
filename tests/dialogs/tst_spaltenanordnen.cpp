/*
 * Drives the column-arranging dialog with mouse clicks and checks its shown list, its hidden list
 * and what it leaves in the settings. A layout is stored as 37 numbered values, each a column name
 * followed by a flag, 1 for shown or 0 for hidden. Each test starts with a new settings home and a
 * reset viewer state, opens a dialog on that state, clicks, and then compares lists, stored values
 * and the sorting flag. Stored layouts have to be in place before the dialog is opened, and the
 * new layout is read back after OK.
 */
#include "DialogTestKit.h"
#include "data/Schema.h"
#include "dialogs/SortedList.h"
#include "dialogs/frmSpaltenAnordnen.h"
#include "platform/Help.h"
#include "platform/VbRuntime.h"
#include "viewer/ViewerState.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

using dialogs::frmSpaltenAnordnen;

class TestSpaltenAnordnen : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogHome> home;
    std::unique_ptr<BoxWatch> watch;
    // Shared with every dialog a test opens. The dialog changes it while still open, so tests can
    // read the flag without closing anything.
    viewer::ViewerState state;

    std::unique_ptr<frmSpaltenAnordnen> open() {
        auto d = std::make_unique<frmSpaltenAnordnen>(state);
        d->show();
        return d;
    }
    QStringList keys(int count = 37) const {
        QStringList out;
        for (int n = 0; n < count; ++n)
            out << home->setting(QString("TabelleAnordnenCaption%1").arg(n), "<none>");
        return out;
    }
    // Selects an entry by a real click, so the dialog must already be shown. Item rectangles are
    // in viewport coordinates, hence the click on the viewport. With duplicate names the first
    // match is clicked. A failed check here marks the test as failed but returns only from this
    // helper, so the caller runs on.
    static void pick(QListWidget* list, const QString& name) {
        const auto items = list->findItems(name, Qt::MatchExactly);
        QVERIFY2(!items.isEmpty(), qPrintable(name));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items[0]).center());
    }
    static QStringList texts(const QListWidget* list) {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

private slots:
    // Qt Test calls this before each test function and before each data row, so no row sees the
    // settings or flag of the one before.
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

    void nothingStoredShowsAllInStandardOrder() {
        auto d = open();
        QCOMPARE(d->windowTitle(), QString("Tabellenspalten anordnen"));
        QCOMPARE(texts(d->lstTabelle), data::BuchSpalten());
        QCOMPARE(d->lstSpalten->count(), 0);
        QVERIFY(!d->chkNotSort->isChecked());
        // Index 0 moves an entry up and index 1 moves it down. Both stay disabled until an entry
        // of the shown list is selected.
        QVERIFY(!d->cmdHochTief[0]->isEnabled() && !d->cmdHochTief[1]->isEnabled());
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        QStringList expected;
        for (const QString& c : data::BuchSpalten())
            expected << c + "1";
        QCOMPARE(keys(), expected);
        QCOMPARE(home->setting("TableNotSort"), QString("0"));
    }

    void defaultPreset() {
        auto d = open();
        QTest::mouseClick(d->cmdDefault, Qt::LeftButton);
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        // Only the last character is the flag: "User11" is User1 shown, "ISBN131" is ISBN13 shown
        // and "Marc210" is Marc21 hidden. The 23 shown columns come first in preset order, then
        // the 14 hidden ones alphabetically without regard to case.
        QCOMPARE(keys(),
                 (QStringList{"Anzahl1",        "Autor1",      "Titel1",        "Verlag1",  "ISBN1",
                              "ISBN131",        "Noten1",      "Datum1",        "Preis1",   "Standort1",
                              "Rubrik1",        "Stichworte1", "Ausgabedatum1", "BandNr1",  "Auflage1",
                              "Inventar1",      "Signatur1",   "Masse1",        "Sprache1", "Seiten1",
                              "Umschlag1",      "User11",      "User21",        "Barcode0", "Bibframe0",
                              "Bildpfad0",      "Buchtext0",   "DNB0",          "eBook0",   "Info0",
                              "InternetLinks0", "Marc210",     "Multimedia0",   "QRcode0",  "RDF0",
                              "Sonstiges0",     "Stimmen0"}));
    }

    // Whatever a stored layout holds is listed and written back without gaps, shown ones first.
    void storedLayoutsReadAndWrittenBack_data() {
        QTest::addColumn<QStringList>("stored"); // key n = value n; "<none>" leaves key n missing
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("written"); // first keys after OK
        // "Autor" has no flag and counts as shown. The empty value also becomes a shown entry with
        // an empty name, so it is written back as a bare "1".
        QTest::newRow("no flag, empty, hidden interleaved")
            << QStringList{"Titel1", "Marc210", "Autor", "", "Info0"} << QStringList{"Titel", "Autor", ""}
            << QStringList{"Info", "Marc21"} << QStringList{"Titel1", "Autor1", "1"};
        QTest::newRow("unknown and twice named")
            << QStringList{"Foo1", "Autor1", "Autor1", "Bar0"} << QStringList{"Foo", "Autor", "Autor"}
            << QStringList{"Bar"} << QStringList{"Foo1", "Autor1", "Autor1"};
        // Nothing is shown here, so written is empty and the closing loop checks that all 37
        // values end in 0.
        QTest::newRow("hidden sorted ignoring case")
            << QStringList{"eBook0", "Bibframe0", "DNB0"} << QStringList{}
            << QStringList{"Bibframe", "DNB", "eBook"} << QStringList{};
    }
    void storedLayoutsReadAndWrittenBack() {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, written);
        // The keys past the given ones hold the standard names hidden, so only the given ones count.
        for (int n = 0; n < 37; ++n)
            home->setSetting(QString("TabelleAnordnenCaption%1").arg(n),
                             n < stored.size() ? stored[n] : data::BuchSpalten()[n] + "0");
        auto d = open();
        QCOMPARE(d->shownColumns(), shown);
        QStringList allHidden = d->hiddenColumns();
        // Takes out one entry per filler name. If a filler repeats a name the row stores as
        // hidden, the row's own entry remains for the comparison.
        for (int n = stored.size(); n < 37; ++n)
            allHidden.removeOne(data::BuchSpalten()[n]);
        QCOMPARE(allHidden, hidden);
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        QCOMPARE(keys(written.size()), written);
        // Shown ones first, then every hidden one, numbered on without a gap.
        const QStringList after = keys();
        for (int n = written.size(); n < 37; ++n)
            QVERIFY2(after[n].endsWith('0'), qPrintable(after[n]));
    }

    void movingEntries() {
        auto d = open();
        QTest::mouseClick(d->cmdDefault, Qt::LeftButton);
        // Show a hidden column: it goes to the end, the hidden list's first entry gets selected.
        pick(d->lstSpalten, "Info");
        QVERIFY(!d->cmdHochTief[0]->isEnabled());
        QTest::mouseClick(d->cmdEinfuegen, Qt::LeftButton);
        QCOMPARE(d->shownColumns().last(), QString("Info"));
        QVERIFY(!d->hiddenColumns().contains("Info"));
        QCOMPARE(d->lstSpalten->currentItem()->text(), QString("Barcode"));
        // Up and down within the shown list.
        pick(d->lstTabelle, "Titel");
        QVERIFY(d->cmdHochTief[0]->isEnabled());
        // The preset starts Anzahl, Autor, Titel, so two clicks bring Titel from index 2 to 0. The
        // selection has to travel with the entry for the second click to work.
        QTest::mouseClick(d->cmdHochTief[0], Qt::LeftButton);
        QTest::mouseClick(d->cmdHochTief[0], Qt::LeftButton);
        QTest::mouseClick(d->cmdHochTief[0], Qt::LeftButton); // at the top: nothing
        QCOMPARE(d->shownColumns().mid(0, 3), (QStringList{"Titel", "Anzahl", "Autor"}));
        pick(d->lstTabelle, "Info");
        QTest::mouseClick(d->cmdHochTief[1], Qt::LeftButton); // at the bottom: nothing
        QCOMPARE(d->shownColumns().last(), QString("Info"));
        // Hide a shown column: it takes its alphabetical place, the shown list's first gets selected.
        pick(d->lstTabelle, "Verlag");
        QTest::mouseClick(d->cmdEntfernen, Qt::LeftButton);
        QVERIFY(d->hiddenColumns().contains("Verlag"));
        QStringList h{"Bildpfad", "Buchtext", "eBook",     "Multimedia",    "Stimmen", "DNB",      "Barcode",
                      "QRcode",   "Marc21",   "Sonstiges", "InternetLinks", "RDF",     "Bibframe", "Verlag"};
        std::sort(h.begin(), h.end(), [](auto& a, auto& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(d->hiddenColumns(), h);
        QCOMPARE(d->lstTabelle->currentItem()->text(), QString("Titel"));
        // After a preset nothing is selected: the order buttons change nothing.
        QTest::mouseClick(d->cmdStandard, Qt::LeftButton);
        // The buttons stay enabled although no entry is selected, so the click below does reach
        // the dialog and must leave the order alone.
        QVERIFY(d->cmdHochTief[0]->isEnabled());
        QTest::mouseClick(d->cmdHochTief[1], Qt::LeftButton);
        QCOMPARE(d->shownColumns(), data::BuchSpalten());
        // Showing a name the shown list holds already only takes it from the hidden list.
        QTest::mouseClick(d->cmdDefault, Qt::LeftButton);
        // Puts the duplicate straight into the widget, making 38 entries. Showing Info then
        // removes the hidden one and adds none, which gives 24 shown plus 13 hidden, 37 again.
        d->lstTabelle->addItem("Info");
        pick(d->lstSpalten, "Info");
        QTest::mouseClick(d->cmdEinfuegen, Qt::LeftButton);
        QCOMPARE(d->shownColumns().count("Info"), 1);
        QCOMPARE(d->shownColumns().size() + d->hiddenColumns().size(), 37);
    }

    void noArrangementBox() {
        home->setSetting("TableNotSort", "0");
        auto d = open();
        // Aims near the left edge, where the box is drawn. A check box ignores clicks in the empty
        // space beyond its label, which the centre of a wide widget could hit.
        QTest::mouseClick(d->chkNotSort, Qt::LeftButton, {}, QPoint(6, d->chkNotSort->height() / 2));
        QVERIFY(state.TabelleNichtSortieren); // at once
        QTest::mouseClick(d->cmdExit, Qt::LeftButton);
        QVERIFY(state.TabelleNichtSortieren);
        // Leaving by this button keeps the changed flag in the state but stores neither the box
        // nor a layout.
        QCOMPARE(home->setting("TableNotSort"), QString("0"));
        QCOMPARE(home->setting("TabelleAnordnenCaption0", "<none>"), QString("<none>"));

        // Shown as stored; OK stores it and the flag follows the stored box.
        d = open();
        QVERIFY(!d->chkNotSort->isChecked());
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        QVERIFY(!state.TabelleNichtSortieren);

        home->setSetting("TableNotSort", "1");
        d = open();
        QVERIFY(d->chkNotSort->isChecked());
        // The flag was false after the OK above, so opening the dialog with a stored "1" is what
        // set it.
        QVERIFY(state.TabelleNichtSortieren);
        d->close();

        // A stored value other than 0 or 1 leaves the box unchecked. The flag is cleared first, so
        // the last check shows that opening did not set it.
        home->setSetting("TableNotSort", "ja");
        state.TabelleNichtSortieren = false;
        d = open();
        QVERIFY(!d->chkNotSort->isChecked());
        QVERIFY(!state.TabelleNichtSortieren);
    }

    void helpAndLook() {
        // Recording must be on before the click, since the test reads the help request from the
        // recorded calls. The dialog has to stay open afterwards.
        platform::setHelpRecorderForTests(true);
        auto d = open();
        QTest::mouseClick(d->cmdHilfe, Qt::LeftButton);
        QVERIFY(d->isVisible());
        QCOMPARE(platform::helpCalls().size(), 1);
        QVERIFY(platform::helpCalls()[0].endsWith("|spaltenanordnen.htm"));
        platform::setHelpRecorderForTests(false);
        // The gradient runs from the banner colour at the top to the light one at the bottom.
        const QImage img = d->grab().toImage();
        QCOMPARE(img.pixelColor(img.width() / 2, img.height() - 2), platform::vbColor(0xF4EAE3));
        // Saves a picture only when the variable names a directory; otherwise the block is
        // skipped. It comes last because it changes the lists.
        if (const QByteArray dir = qgetenv("FOLIVO_SCREENSHOTS"); !dir.isEmpty()) {
            QTest::mouseClick(d->cmdDefault, Qt::LeftButton);
            pick(d->lstTabelle, "Titel");
            d->grab().save(QString::fromLocal8Bit(dir) + "/frmSpaltenAnordnen.png");
        }
    }
};

// Supplies main with an application object, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSpaltenAnordnen)
#include "tst_spaltenanordnen.moc"
