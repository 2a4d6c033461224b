// The lending grid's column chooser: which columns the grid shows, in which order, and whether
// the window arranges them at all; opened from the window's menu, applied when it closes.
#include "LendingFixture.h"

#include "dialogs/SortedList.h"
#include "lending/frmAusleihSpaltenAnordnen.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

using lending::frmAusleihSpaltenAnordnen;

namespace {

// The 19 columns in the order the dialog offers when nothing is stored. Tests rely on positions in
// it: KD is 3, Name 4, Titel 7, ISBN 8 and ISBN13 last at 18.
const QStringList kAll = {"Ausleihung", "Zurueck", "Rueckgabe", "KD",   "Name",    "Vorname", "Autor",
                          "Titel",      "ISBN",    "PLZ",       "Ort",  "Strasse", "Telefon", "Fax",
                          "Email",      "Ausweis", "Anrede",    "Info", "ISBN13"};

// Reads the stored captions, numbered 0 to 18 in layout order. A key that was not written comes
// back as "<fehlt>", so a gap fails the comparison.
QStringList keys(const LendingFixture& fx) {
    QStringList out;
    for (int n = 0; n < 19; ++n)
        out << fx.setting(QString("AusleihTabelleAnordnenCaption%1").arg(n), "<fehlt>");
    return out;
}

// Builds the stored form of a layout: the name with one flag behind it, '1' for a shown column and
// '0' for a hidden one, so KD becomes KD1 or KD0.
QStringList flagged(const QStringList& names, char flag) {
    QStringList out;
    for (const QString& n : names)
        out << n + QLatin1Char(flag);
    return out;
}

// Selects an entry with a real click at the centre of its rectangle, in viewport coordinates. The
// match is exact, since a looser one for Name would also find Vorname. The check comes before
// first(), which needs a non-empty list.
void pick(QListWidget* list, const QString& name) {
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(!items.isEmpty(), qPrintable(name));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
}

QStringList texts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

// All tests but windowAppliesTheLayout build the dialog directly on a ViewerState and read the
// outcome from the settings; that one opens it from the window's menu and checks the grid. The
// fixture has to come first in each, because it points the settings at a temporary folder.
class TestLendingChooser : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY2(platform::takeAnswer() == std::nullopt, "an answer was left unused"); }
    void noKeysShowsAll();
    void hideThreeAndStore();
    void hideEveryColumn();
    void presets_data();
    void presets();
    void unflaggedNameKeptShown();
    void tickedThenCancelled();
    void windowAppliesTheLayout();
};

void TestLendingChooser::noKeysShowsAll() {
    LendingFixture fx;
    viewer::ViewerState state;
    frmAusleihSpaltenAnordnen d(state);
    // Captions are not cut off where the stand-in font runs wider than the designed one.
    for (QLabel* caption : d.lblBez)
        QVERIFY2(caption->fontMetrics().horizontalAdvance(caption->text()) <= caption->width(),
                 qPrintable(caption->text()));
    QVERIFY(d.chkNotSort->fontMetrics().horizontalAdvance(d.chkNotSort->text()) <
            d.chkNotSort->width() - d.style()->pixelMetric(QStyle::PM_IndicatorWidth));
    QCOMPARE(texts(d.lstTabelle), kAll);
    QCOMPARE(d.lstSpalten->count(), 0);
    QVERIFY(!d.chkNotSort->isChecked());
    QVERIFY(!d.cmdHochTief[0]->isEnabled() && !d.cmdHochTief[1]->isEnabled());
    QCOMPARE(d.windowTitle(), QString("Tabellenspalten anordnen"));
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    // OK writes the whole layout even if nothing was changed.
    QCOMPARE(keys(fx), flagged(kAll, '1'));
    QCOMPARE(fx.setting("AusleihTableNotSort"), QString("0"));
}

void TestLendingChooser::hideThreeAndStore() {
    LendingFixture fx;
    viewer::ViewerState state;
    frmAusleihSpaltenAnordnen d(state);
    d.show();
    // Hidden in the order Telefon, Fax, Email, but the hidden list sorts by name, so Email is
    // expected first below.
    for (const QString name : {"Telefon", "Fax", "Email"}) {
        pick(d.lstTabelle, name);
        QVERIFY(d.cmdHochTief[0]->isEnabled());
        QTest::mouseClick(d.cmdEntfernen, Qt::LeftButton);
    }
    QCOMPARE(texts(d.lstSpalten), (QStringList{"Email", "Fax", "Telefon"}));
    // Moving a shown column up, and back.
    pick(d.lstTabelle, "Titel");
    // Titel starts at 7 and trades places with Autor at 6. The second button undoes this, so the
    // stored order below is kAll without the three names.
    QTest::mouseClick(d.cmdHochTief[0], Qt::LeftButton);
    QCOMPARE(d.lstTabelle->item(6)->text(), QString("Titel"));
    QTest::mouseClick(d.cmdHochTief[1], Qt::LeftButton);
    pick(d.lstSpalten, "Fax");
    QVERIFY(!d.cmdHochTief[0]->isEnabled());
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    QStringList shown = kAll;
    shown.removeAll("Telefon");
    shown.removeAll("Fax");
    shown.removeAll("Email");
    // The 16 shown columns are stored first, then the hidden ones in list order, so all 19 keys
    // stay filled.
    QCOMPARE(keys(fx), flagged(shown, '1') + flagged({"Email", "Fax", "Telefon"}, '0'));
}

void TestLendingChooser::hideEveryColumn() {
    LendingFixture fx;
    viewer::ViewerState state;
    frmAusleihSpaltenAnordnen d(state);
    d.show();
    while (d.lstTabelle->count() > 0) {
        pick(d.lstTabelle, d.lstTabelle->item(0)->text());
        QTest::mouseClick(d.cmdEntfernen, Qt::LeftButton);
    }
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    const QStringList stored = keys(fx);
    // The hidden list is alphabetical, so the keys run from Anrede to Zurueck.
    QCOMPARE(stored.first(), QString("Anrede0"));
    QCOMPARE(stored.last(), QString("Zurueck0"));
    QVERIFY(std::all_of(stored.begin(), stored.end(), [](const QString& k) { return k.endsWith('0'); }));
}

void TestLendingChooser::presets_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QStringList>("order");
    // The standard order differs from kAll only in ISBN13, which moves from 18 to 9, right behind
    // ISBN; PLZ to Info shift back by one.
    QStringList standard = kAll;
    standard.removeAll("ISBN13");
    standard.insert(9, "ISBN13");
    QTest::newRow("Alle") << "cmdAlle"
                          << "Alle Spalten hergestellt" << kAll;
    QTest::newRow("Standard") << "cmdStandard"
                              << "Standardeinstellung hergestellt" << standard;
}

void TestLendingChooser::presets() {
    QFETCH(QString, button);
    QFETCH(QString, notice);
    QFETCH(QStringList, order);
    LendingFixture fx;
    // KD starts hidden, so the preset has to bring it back as KD1.
    fx.setSetting("AusleihTabelleAnordnenCaption3", "KD0");
    viewer::ViewerState state;
    frmAusleihSpaltenAnordnen d(state);
    d.show();
    QTest::mouseClick(d.chkNotSort, Qt::LeftButton);
    QVERIFY(state.AusleihTabelleNichtSortieren);
    platform::enqueueAnswer("Ok");
    QTest::mouseClick(d.findChild<QPushButton*>(button), Qt::LeftButton);
    QCOMPARE(kit::msgVemoCalls().last().text, notice);
    QCOMPARE(kit::msgVemoCalls().last().title, QString("Hinweis"));
    QCOMPARE(keys(fx), flagged(order, '1'));
    // A preset resets the columns but keeps the tick, and it stores and closes by itself, without
    // OK.
    QCOMPARE(fx.setting("AusleihTableNotSort"), QString("1"));
    QCOMPARE(d.result(), int(QDialog::Accepted));
}

void TestLendingChooser::unflaggedNameKeptShown() {
    LendingFixture fx;
    // A stored name without a flag counts as shown and gets its '1' on the next OK. The "x" below
    // leaves the box unticked.
    fx.setSetting("AusleihTabelleAnordnenCaption4", "Name");
    fx.setSetting("AusleihTableNotSort", "x");
    viewer::ViewerState state;
    frmAusleihSpaltenAnordnen d(state);
    QCOMPARE(d.lstTabelle->item(4)->text(), QString("Name"));
    QVERIFY(!d.chkNotSort->isChecked());
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    QCOMPARE(fx.setting("AusleihTabelleAnordnenCaption4"), QString("Name1"));
}

void TestLendingChooser::tickedThenCancelled() {
    LendingFixture fx;
    viewer::ViewerState state;
    frmAusleihSpaltenAnordnen d(state);
    d.show();
    QTest::mouseClick(d.chkNotSort, Qt::LeftButton);
    QTest::mouseClick(d.cmdExit, Qt::LeftButton);
    // The tick goes into the state at once and cancelling does not take it back; only the stored
    // setting stays unwritten.
    QVERIFY(state.AusleihTabelleNichtSortieren);
    QVERIFY(!state.TabelleNichtSortieren);
    QCOMPARE(fx.setting("AusleihTableNotSort", "<fehlt>"), QString("<fehlt>"));
}

void TestLendingChooser::windowAppliesTheLayout() {
    LendingFixture fx;
    Desk desk(fx, {{{"Name", "Muster"}, {"KD", "1"}, {"Titel", "Effi Briest"}}});
    lending::frmAusleihung& w = *desk.window;
    // The librarian hides KD and puts Name first; the grid follows when the dialog closes.
    QTimer::singleShot(0, [&] {
        // Runs while the dialog is open: trigger() below returns only after it has closed, so the
        // timer has to be set before that call.
        auto* d = w.findChild<frmAusleihSpaltenAnordnen*>();
        QVERIFY(d && d->isVisible());
        const QString folder = qEnvironmentVariable("LENDING_SCREENSHOTS");
        if (!folder.isEmpty())
            d->grab().save(folder + "/column-chooser.png");
        pick(d->lstTabelle, "KD");
        QTest::mouseClick(d->cmdEntfernen, Qt::LeftButton);
        pick(d->lstTabelle, "Name");
        // With KD gone Name is at 3, so three moves up bring it to 0.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(d->cmdHochTief[0], Qt::LeftButton);
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    w.findChild<QAction*>("mnuTabelleAnordnen")->trigger();
    QCOMPARE(w.grid().textMatrix(0, 0), QString("Name"));
    QCOMPARE(w.SpaltenCaption[0], QString("Name"));
    for (int c = 0; c < w.grid().cols(); ++c)
        if (w.grid().textMatrix(0, c) == "KD")
            QCOMPARE(w.grid().colWidth(c), 0);
    QVERIFY(w.findChild<frmAusleihSpaltenAnordnen*>() == nullptr);
}

QTEST_MAIN(TestLendingChooser)
#include "tst_lending_chooser.moc"
