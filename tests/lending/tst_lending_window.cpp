// The lending window itself: what it restores and keeps, how its columns are arranged, the letter
// filter and the button bar, as the librarian meets them.
#include "LendingFixture.h"

#include "kit/MsgVemo.h"
#include "kit/Wheel.h"
#include "platform/Twips.h"

#include <QAction>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>

namespace {

// Row 0 of the grid holds the column titles. Hidden columns are listed too, so a position in the
// result is also the grid's column number.
QStringList headers(lending::frmAusleihung& w) {
    QStringList out;
    for (int c = 0; c < w.grid().cols(); ++c)
        out << w.grid().textMatrix(0, c);
    return out;
}

// Raw bytes, so that two readings can be compared for a change in the file. A file that cannot be
// opened gives an empty array.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// One loan with just the four fields these tests need. The date is text with the year first, so
// sorting it as text also sorts it by time.
QVariantMap person(const QString& name, const QString& ort, const QString& date) {
    return {{"Name", name}, {"Ort", ort}, {"Ausleihung", date}, {"ISBN", "3-12-345678-9"}};
}

} // namespace

// Qt Test runs the private slots in the order declared and calls cleanup() after each, also after
// each row of a _data function. The tests keep no members: each builds its own fixture and window,
// so none depends on what another left behind.
class TestLendingWindow : public QObject {
    Q_OBJECT
private slots:
    // An answer still queued here means that a message box the test expected never came to take
    // it.
    void cleanup() { QVERIFY2(platform::takeAnswer() == std::nullopt, "an answer was left unused"); }
    void emptyStore();
    void closingKeepsPlacement_data();
    void closingKeepsPlacement();
    void closingSaysWhenSettingsStayUnsaved();
    void storedPlaceKeepsTheFrameOnScreen();
    void resizeFollowsTheWidth();
    void arrangement_data();
    void arrangement();
    void arrangementSwitchedOff();
    void letterFilter();
    void letterFilterRefusedInCustomerList();
    void buttonBar();
    void wheelMovesTheGridOneRow();
    void showAllFitsEveryColumnToItsWidestText_data();
    void showAllFitsEveryColumnToItsWidestText();
    void screenshot();
};

void TestLendingWindow::emptyStore() {
    LendingFixture fx;
    LoadedLending w("1");
    lending::frmAusleihung& win = *w.window;
    QCOMPARE(win.windowTitle(), QString("Ausleihung"));
    // The default size, kept inside the screen.
    const QSize area = QGuiApplication::primaryScreen()->availableGeometry().size();
    // boundedTo() takes the smaller width and the smaller height separately. At 15 twips to the
    // pixel the default of 15150 x 8205 twips is 1010 x 547 pixels, and a smaller screen cuts
    // either number.
    QCOMPARE(win.size(),
             QSize(platform::twipsToPixelsX(15150), platform::twipsToPixelsY(8205)).boundedTo(area));
    QCOMPARE(win.AusleihTage, 30);
    QCOMPARE(win.MSFlexGrid1->font().family(), QString("Segoe UI"));
    QCOMPARE(win.MSFlexGrid1->font().pointSize(), 9);
    QCOMPARE(win.txtKunde[7]->font().family(), QString("Segoe UI"));
    QCOMPARE(win.txtSuchen->font().pointSize(), 9);
    for (QAction* entry : win.mnuOrdner)
        QVERIFY(!entry->isVisible());
    QVERIFY(win.chkTabelle->isChecked());
    QCOMPARE(fx.setting("AusleihungTopRow"), QString("1"));
    QCOMPARE(headers(win), data::AusleihSpalten());
    QCOMPARE(win.filterSpalte(), QString("Name"));
    QCOMPARE(win.SpaltenCaption[18], QString("ISBN13"));
    // The arrangement at the end of the load stored the widths, and no layout key.
    QVERIFY(!fx.setting("AusleihSpaltenbreite18").isEmpty());
    // The second argument is what setting() returns when the key is absent. A word of its own
    // tells a missing key from one stored empty.
    QCOMPARE(fx.setting("AusleihTabelleAnordnenCaption0", "fehlt"), QString("fehlt"));
}

void TestLendingWindow::closingKeepsPlacement_data() {
    QTest::addColumn<int>("state"); // Qt::WindowState
    QTest::addColumn<QString>("stateKey");
    QTest::addColumn<bool>("placement");
    QTest::newRow("normal") << int(Qt::WindowNoState) << "0" << true;
    QTest::newRow("maximised") << int(Qt::WindowMaximized) << "2" << false;
    // An empty stateKey stands for a state that was not stored: closing a minimised window leaves
    // the key unwritten, and the place as well.
    QTest::newRow("minimised") << int(Qt::WindowMinimized) << "" << false;
}

void TestLendingWindow::closingKeepsPlacement() {
    QFETCH(int, state);
    QFETCH(QString, stateKey);
    QFETCH(bool, placement);
    LendingFixture fx;
    // Set before the window is loaded, because the load takes the loan period from it: 21 instead
    // of the 30 days that emptyStore() finds without the key.
    fx.setSetting("AusleihZeitraum", "21");
    {
        // The block destroys the window before the settings are read below, so they are compared
        // as its whole life left them.
        LoadedLending w("1");
        QCOMPARE(w.window->AusleihTage, 21);
        w.window->show();
        // Place and size are given while the window is still normal, so the first case has known
        // numbers to find in the settings. The state changes only afterwards.
        w.window->move(60, 45);
        w.window->resize(900, 500);
        w.window->setWindowState(Qt::WindowState(state));
        w.window->close();
    }
    QCOMPARE(fx.setting("frmAusleihungWindowState"), stateKey);
    // One comparison for both outcomes: with a placement the width must be filled, without one the
    // key must be empty.
    QCOMPARE(fx.setting("frmAusleihungWidth").isEmpty(), !placement);
    if (placement) {
        // The settings keep twips, not pixels, so the expected numbers go through the same
        // conversion.
        QCOMPARE(fx.setting("frmAusleihungWidth"), QString::number(platform::pixelsToTwipsX(900)));
        QCOMPARE(fx.setting("frmAusleihungLeft"), QString::number(platform::pixelsToTwipsX(60)));
    }
    QCOMPARE(fx.setting("AusleihZeitraum"), QString("21"));
    QVERIFY(!fx.setting("AusleihSpaltenbreite0").isEmpty());

    // The next load brings the last normal place back, then the state.
    if (state == Qt::WindowMaximized) {
        // The first window stored state "2" but no width, so a width is added by hand. The second
        // load then finds both a place and a state to bring back.
        fx.setSetting("frmAusleihungWidth", "12000");
        LoadedLending again("1");
        QVERIFY(again.window->windowState() & Qt::WindowMaximized);
        QCOMPARE(again.window->normalGeometry().width() > 0, true);
    }
}

void TestLendingWindow::closingSaysWhenSettingsStayUnsaved() {
    // Moved and closed while the settings file is read-only: the file stays, and the user is told.
    LendingFixture fx;
    // Writing a setting first makes sure the file exists before it is read and locked.
    fx.setSetting("AusleihZeitraum", "21");
    const QString file = fx.settingsFolder() + "FolivoView.ini";
    {
        LoadedLending w("1");
        w.window->show();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        // Locked only after loading and showing, so that the close is the step that meets the
        // read-only file.
        QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
        w.window->move(60, 45);
        // Forgets earlier boxes, so the count of one below belongs to the close alone. The answer
        // has to be queued before close(), which shows its box before it returns.
        kit::clearMsgVemoCalls();
        platform::enqueueAnswer("Ok");
        w.window->close();
        QCOMPARE(kit::msgVemoCalls().size(), 1);
        QCOMPARE(kit::msgVemoCalls().first().title, QString("frmAusleihung_Form_Unload"));
        QVERIFY2(kit::msgVemoCalls().first().text.contains("schreibgeschützt"),
                 qPrintable(kit::msgVemoCalls().first().text));
        // The same QFile can be opened again because it was closed above. Equal bytes show that
        // the failed save left neither a part nor an emptied file.
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
    // Write permission comes back only after the block, so the window meets a read-only file until
    // it is destroyed.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
}

// A place stored above the screen's top edge opens with the title bar on the screen, and goes back
// as stored when the window was not moved.
void TestLendingWindow::storedPlaceKeepsTheFrameOnScreen() {
    LendingFixture fx;
    fx.setSetting("frmAusleihungLeft", "1500");
    // At 15 twips to the pixel this is 200 pixels above the top edge, far enough to put the whole
    // title bar out of sight.
    fx.setSetting("frmAusleihungTop", "-3000");
    fx.setSetting("frmAusleihungWidth", "9000");
    fx.setSetting("frmAusleihungHeight", "6000");
    {
        LoadedLending w("1");
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        const QRect area = w.window->screen()->availableGeometry();
        // The frame has to start above the client area, which shows that the platform draws a
        // title bar at all. Without one the next check would say nothing about it.
        QVERIFY(w.window->frameGeometry().top() < w.window->geometry().top());
        // Retried while events are processed, because a window's frame may settle only some time
        // after the window is exposed.
        QTRY_VERIFY2(area.contains(w.window->frameGeometry()),
                     qPrintable(QDebug::toString(w.window->frameGeometry())));
        w.window->close();
    }
    QCOMPARE(fx.setting("frmAusleihungLeft"), QString("1500"));
    QCOMPARE(fx.setting("frmAusleihungTop"), QString("-3000"));
    QCOMPARE(fx.setting("frmAusleihungWidth"), QString("9000"));
    QCOMPARE(fx.setting("frmAusleihungHeight"), QString("6000"));
}

void TestLendingWindow::resizeFollowsTheWidth() {
    LendingFixture fx;
    LoadedLending w("1");
    lending::frmAusleihung& win = *w.window;
    QWidget* client = win.centralWidget();
    // The client's width is measured anew at each use, since the layout is computed from what the
    // window really got, not from what was asked for.
    auto twipsW = [](QWidget* x) { return platform::pixelsToTwipsX(x->width()); };
    // Every width in twips from the client's width, as the window computes it.
    auto px = [](int twips) { return platform::twipsToPixelsX(twips); };
    win.show();
    // Adds the difference between window and client, so that the client itself comes out at 16005
    // twips.
    win.resize(win.width() - client->width() + px(16005), win.height());
    const int sw = twipsW(client);
    // 12075 is the Info field's left edge and 150 the margin on the right. For a client of 16005
    // twips that leaves 3780, or 252 pixels at 15 twips each.
    QCOMPARE(win.txtKunde[14]->width(), px(sw - 12075 - 150));
    QCOMPARE(win.txtSuchen->width(), win.txtKunde[14]->width());
    QCOMPARE(win.txtKunde[17]->width(), px(sw - 10425 - 150));
    // The last button starts where button 13 ends and takes all the width that remains, so the bar
    // reaches the right edge.
    QCOMPARE(win.cmdButton[14]->x(), win.cmdButton[13]->x() + win.cmdButton[13]->width());
    QCOMPARE(win.cmdButton[14]->width(), px(sw - platform::pixelsToTwipsX(win.cmdButton[14]->x())));
    QCOMPARE(win.MSFlexGrid1->width(), px(sw - 80));

    // Narrower than the Info field's left edge: it keeps its width, the search box follows it.
    const int infoBefore = win.txtKunde[14]->width();
    // 12000 - 12075 - 150 would be -225, so the Info field cannot follow and keeps its width.
    // Field 17 starts at 10425 and still has 12000 - 10425 - 150 = 1425 twips, so it goes on
    // following.
    win.resize(win.width() - client->width() + platform::twipsToPixelsX(12000), win.height());
    QCOMPARE(win.txtKunde[14]->width(), infoBefore);
    QCOMPARE(win.txtSuchen->width(), infoBefore);
    QCOMPARE(win.txtKunde[17]->width(), px(twipsW(client) - 10425 - 150));
}

void TestLendingWindow::arrangement_data() {
    QTest::addColumn<QStringList>("keys"); // "n=value"
    QTest::addColumn<QStringList>("firstHeaders");
    QTest::addColumn<QList<int>>("hidden");
    // The number is the target column; the value is the column's name and a closing digit, 1 for
    // shown and 0 for hidden. Name and Ausleihung change places, 4 and 0, while the columns
    // between stay. Zurueck is already in column 1 and is only hidden.
    QTest::newRow("moved and hidden")
        << QStringList{"0=Name1", "1=Zurueck0"}
        << QStringList{"Name", "Zurueck", "Rueckgabe", "KD", "Ausleihung", "Vorname"} << QList<int>{1};
    QTest::newRow("name twice: placed once")
        << QStringList{"7=KD1"}
        << QStringList{"Ausleihung", "Zurueck", "Rueckgabe", "KD", "Name", "Vorname", "Autor", "Titel"}
        << QList<int>{};
    QTest::newRow("letter case differs: nothing moves")
        << QStringList{"0=name1"} << QStringList{"Ausleihung", "Zurueck", "Rueckgabe"} << QList<int>{};
    // Ort still goes to column 2, but without a closing digit its width is not touched, so no
    // column is hidden.
    QTest::newRow("no flag: moved, width left")
        << QStringList{"2=Ort"} << QStringList{"Ausleihung", "Zurueck", "Ort", "KD"} << QList<int>{};
}

void TestLendingWindow::arrangement() {
    QFETCH(QStringList, keys);
    QFETCH(QStringList, firstHeaders);
    QFETCH(QList<int>, hidden);
    LendingFixture fx;
    // section() splits at the equals sign: "0=Name1" stores "Name1" under
    // AusleihTabelleAnordnenCaption0. This comes before the Desk is made, because the arrangement
    // is applied while its window loads.
    for (const QString& k : keys)
        fx.setSetting("AusleihTabelleAnordnenCaption" + k.section('=', 0, 0), k.section('=', 1));
    Desk desk(fx, {person("Muster", "Bonn", "2024.12.01")});
    lending::frmAusleihung& w = *desk.window;
    // Only as many headers as the case lists are compared; the columns further right are left
    // open.
    QCOMPARE(headers(w).mid(0, firstHeaders.size()), firstHeaders);
    // Checks both ways: a listed column must have width 0, and one not listed must not.
    for (int c = 0; c < w.grid().cols(); ++c)
        QCOMPARE(w.grid().colWidth(c) == 0, hidden.contains(c));
    QCOMPARE(w.staBar[2]->text(), QString("Datensätze: 1"));
    // F11 fits the widths to the contents, stores them and keeps the arrangement.
    w.grid().setColWidth(3, 2345);
    QTest::keyClick(&w, Qt::Key_F11);
    QVERIFY(w.grid().colWidth(3) != 2345);
    QCOMPARE(fx.setting("AusleihSpaltenbreite3"), QString::number(w.grid().colWidth(3)));
    QCOMPARE(headers(w).mid(0, firstHeaders.size()), firstHeaders);
}

void TestLendingWindow::arrangementSwitchedOff() {
    LendingFixture fx;
    Desk desk(fx, {person("Muster", "Bonn", "2024.12.01")});
    lending::frmAusleihung& w = *desk.window;
    const QString file = platform::SettingsStore("FolivoView").fileName();
    const QByteArray before = fileBytes(file);
    const QString count = w.staBar[2]->text();
    // Switched off after the load, so the window stands in its normal order before the call under
    // test.
    w.state().AusleihTabelleNichtSortieren = true;
    fx.setSetting("AusleihTabelleAnordnenCaption0", "Name1");
    const QByteArray withKey = fileBytes(file);
    // Shows that a new setting really reaches this file. Otherwise the comparison after the call
    // could not reveal a write.
    QVERIFY(withKey != before);
    // The stored "Name1" asks for Name in column 0. With the switch set, the call must leave the
    // order, the file and the count in the status bar alone.
    w.TabelleAnordnen();
    QCOMPARE(fileBytes(file), withKey);
    QCOMPARE(headers(w).first(), QString("Ausleihung"));
    QCOMPARE(w.staBar[2]->text(), count);
}

void TestLendingWindow::letterFilter() {
    LendingFixture fx;
    Desk desk(fx, {person("Schulz", "Bonn", "2024.01.01"), person("müller", "Aachen", "2024.03.01"),
                   person("Meier", "Berlin", "2024.02.01"), person("Meier", "Aachen", "2023.02.01")});
    lending::frmAusleihung& w = *desk.window;
    // The buttons count from A = 0, so 12 is M. The pattern "m*" must find both "Meier" and
    // "müller", whatever the case of the first letter, and the second sort field puts the two
    // Meiers in order of date.
    QTest::mouseClick(w.ButtonAlpabeth[12], Qt::LeftButton);
    QCOMPARE(desk.column("Name"), (QStringList{"Meier", "Meier", "müller"}));
    QCOMPARE(desk.column("Ausleihung"), (QStringList{"2023.02.01", "2024.02.01", "2024.03.01"}));
    QCOMPARE(w.Data1().recordSource(),
             QString("select * from Ausleihtabelle where Name like 'm*' order by Name, Ausleihung"));

    // A right click offers the columns, the one in use checked; "Ort" then "B".
    QTimer::singleShot(0, this, [&w] {
        // This was queued before the press and runs from the event loop with the menu open. It
        // therefore works both when the menu holds up the press until it closes and when the press
        // returns at once and qWait() turns the loop.
        QVERIFY(w.mnuSpaltenkopf->isVisible());
        QVERIFY(w.mnuSpalte[4]->isChecked());
        // trigger() picks the column without a mouse click and does not close the menu, so the
        // menu is closed by hand.
        w.mnuSpalte[10]->trigger();
        w.mnuSpaltenkopf->close();
    });
    QTest::mousePress(w.ButtonAlpabeth[1], Qt::RightButton);
    QTest::qWait(50);
    QTest::mouseRelease(w.ButtonAlpabeth[1], Qt::RightButton);
    QCOMPARE(w.filterSpalte(), QString("Ort"));
    QCOMPARE(desk.column("Name"), (QStringList{"Meier", "Meier", "müller"})); // no filter on the release
    QTest::mouseClick(w.ButtonAlpabeth[1], Qt::LeftButton);
    // Bonn belongs to Schulz, whom the M filter had removed. A new letter thus searches the whole
    // table and not the rows on show.
    QCOMPARE(desk.column("Ort"), (QStringList{"Berlin", "Bonn"}));
    QVERIFY(kit::msgVemoCalls().isEmpty());
}

void TestLendingWindow::letterFilterRefusedInCustomerList() {
    LendingFixture fx;
    Desk desk(fx, {person("Schulz", "Bonn", "2024.01.01")});
    lending::frmAusleihung& w = *desk.window;
    const QString list =
        "select distinct KD, Anrede, Vorname, Name, PLZ, Ort, Strasse, Telefon, Fax, Email, Ausweis "
        "from Ausleihtabelle";
    // The window tells the customer list by what is loaded, so the test loads that query directly
    // instead of going through a menu.
    w.Data1().setRecordSource(list);
    QVERIFY(w.Data1().refresh());
    platform::enqueueAnswer("Ok");
    QTest::mouseClick(w.ButtonAlpabeth[0], Qt::LeftButton);
    QCOMPARE(kit::msgVemoCalls().size(), 1);
    QCOMPARE(kit::msgVemoCalls().first().text,
             QString("Diese Funktion steht in der Kundentabelle nicht zur Verfügung!"));
    QCOMPARE(kit::msgVemoCalls().first().title, QString("Funktionshinweis Kundentabelle"));
    // The refusal must leave the query as it was, so the list stays on the screen.
    QCOMPARE(w.Data1().recordSource(), list);
    // Nor can a loan be given back from the customer list.
    w.Rueckgabe();
    // Still one box: this refusal is silent, which is why no second answer is queued.
    QCOMPARE(kit::msgVemoCalls().size(), 1);
}

void TestLendingWindow::buttonBar() {
    LendingFixture fx;
    Desk desk(fx, {person("Schulz", "Bonn", "2024.01.01")});
    lending::frmAusleihung& w = *desk.window;
    // Left to right as the librarian sees them.
    QList<int> order;
    QList<QToolButton*> buttons(w.cmdButton.begin(), w.cmdButton.end());
    // The array index says nothing about the place on the bar, so the buttons are sorted by their
    // x and then turned back into indices. The second from the left, for instance, is
    // cmdButton[3].
    std::sort(buttons.begin(), buttons.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
    for (QToolButton* b : buttons)
        order << int(std::find(w.cmdButton.begin(), w.cmdButton.end(), b) - w.cmdButton.begin());
    QCOMPARE(order, (QList<int>{0, 3, 4, 10, 1, 8, 7, 15, 16, 17, 18, 11, 12, 9, 2, 5, 6, 13, 14}));
    QCOMPARE(w.cmdButton[10]->toolTip(), QString(" Ausleihung abschließen  "));
    QCOMPARE(w.cmdButton[12]->toolTip(), QString(" Rückgabedatum einfügen u. speichern  "));
    QVERIFY(!w.cmdButton[14]->isEnabled());

    // Refresh: empty fields, the whole table by name, the book and today's dates.
    w.setKunde(7, "Muster");
    QTest::mouseClick(w.cmdButton[2], Qt::LeftButton);
    // An emptied field holds a single space, not an empty text. Comparing with "" would fail.
    QCOMPARE(w.kunde(7), QString(" "));
    // A constant date, so the test depends on the program's today being held at this day.
    QCOMPARE(w.kunde(0), QString("2024.12.15"));
    QCOMPARE(w.kunde(17), QString("Effi Briest"));
    QCOMPARE(w.Data1().recordSource(), QString("select * from Ausleihtabelle order by Name"));

    // Exit closes the window, and it keeps its settings.
    QTest::mouseClick(w.cmdButton[13], Qt::LeftButton);
    QVERIFY(!w.isVisible());
    // Read while the window object still exists, so the settings must have been written by the
    // close itself and not by the destructor.
    QCOMPARE(fx.setting("frmAusleihungWindowState"), QString("0"));
}

void TestLendingWindow::wheelMovesTheGridOneRow() {
    LendingFixture fx;
    QList<QVariantMap> many;
    // Sixty rows are meant to overfill the view, as a list that fits has nothing to scroll. The
    // numbers are padded to two digits, so the names sort as text in the order they were made.
    for (int i = 0; i < 60; ++i)
        many << person(QString("Kunde %1").arg(i, 2, 10, QChar('0')), "Bonn", "2024.12.01");
    Desk desk(fx, many);
    QTest::keyClick(desk.window.get(), Qt::Key_F5);
    QTableView* grid = desk.window->MSFlexGrid1;
    QCOMPARE(grid->rowAt(0), 0);
    auto turn = [grid](int delta) {
        // Qt counts wheel turns in eighths of a degree: 120 is one notch of 15 degrees, and a
        // negative number turns towards the user, which scrolls down.
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid->viewport(), &e);
    };
    // One notch, one row; the top row does not go above the first loan.
    turn(-120);
    QCOMPARE(grid->rowAt(0), 1);
    turn(-120);
    QCOMPARE(grid->rowAt(0), 2);
    // Three notches up from row 2 give 1, 0 and again 0; the third must have no effect.
    turn(120);
    turn(120);
    turn(120);
    QCOMPARE(grid->rowAt(0), 0);
    desk.window->close();
    // Closing has to release the wheel hook that the window set up; one left behind would show in
    // this count.
    QCOMPARE(kit::wheelMouseHookCount(), 0);
}

void TestLendingWindow::screenshot() {
    LendingFixture fx;
    QList<QVariantMap> rows;
    const QStringList names = {"Bauer", "Schäfer", "Müller", "Nguyen", "Okafor", "Weiß"};
    // i % 3 spreads the loans over months 10 to 12, and each second row is given back. Row 4,
    // Okafor, gets the date 2024.11.05 and customer number 104, the same as typed into the fields
    // below.
    for (int i = 0; i < names.size(); ++i)
        rows << QVariantMap{{"Ausleihung", QString("2024.1%1.0%2").arg(i % 3).arg(i + 1)},
                            {"Zurueck", i % 2 ? "2024.12.10" : " "},
                            {"Rueckgabe", QString("2025.01.0%1").arg(i + 1)},
                            {"KD", QString::number(100 + i)},
                            {"Name", names.at(i)},
                            {"Vorname", "Anna"},
                            {"Ort", "Köln"},
                            {"ISBN", "3-12-345678-9"},
                            {"Titel", "Effi Briest"},
                            {"Autor", "Fontane, Theodor"}};
    Desk desk(fx, rows);
    lending::frmAusleihung& w = *desk.window;
    w.resize(1280, 800);
    desk.type(3, "104");
    desk.type(7, "Okafor");
    desk.type(9, "Köln");
    QTest::qWait(50);
    const QString out = qEnvironmentVariable("LENDING_SCREENSHOT");
    QImage shot = w.grab().toImage();
    // grab() delivers device pixels, so this size holds at a scale factor of 1.
    QCOMPARE(shot.size(), QSize(1280, 800));
    // The picture is saved only when the variable names a file; otherwise the test just checks
    // that the window can be drawn.
    if (!out.isEmpty())
        QVERIFY(shot.save(out));
}

void TestLendingWindow::showAllFitsEveryColumnToItsWidestText_data() {
    QTest::addColumn<QString>("column");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("umlauts wider than longer plain letters")
        << "Name" << QStringList{QString(34, u'i'), "ÄÖÜ Wäßmüller-Öztürk"};
    QTest::newRow("widest cell not the longest in bytes")
        << "Ort" << QStringList{"lilililililililili.,;:ilili", "WWWWWWWWWWWWW"};
    QTest::newRow("long memo line")
        << "Info"
        << QStringList{"Vermerk: Buch kam mit nassem Umschlag zurück, Rücken geklebt, Mahnung am 3. März",
                       "Zeile eins\tZeile zwei"};
    // Only the first 1000 characters count, all of them dots, so the wide letters at the end must
    // not widen the column.
    QTest::newRow("memo past the shown length") << "Info" << QStringList{QString(1500, u'.') + "MMMM"};
    // Letters set together can be wider or narrower than the sum of their single widths, so adding
    // up letter widths would miss here.
    QTest::newRow("ligatures and kerning")
        << "Titel" << QStringList{"Schifffahrtsoffiziere", "AVAVAVAVAVAV Ty", "Auffassungsgabe"};
    QTest::newRow("letters beyond Latin-1")
        << "Autor" << QStringList{"Dvořák, Antonín € €", "Dvorak, Antonin"};
}

// F5 on a list large enough to be fitted in one pass over the table: every shown column is as
// wide as its widest text measured cell by cell, header included, as the user sees it.
void TestLendingWindow::showAllFitsEveryColumnToItsWidestText() {
    QFETCH(QString, column);
    QFETCH(QStringList, texts);
    LendingFixture fx;
    const QString path = fx.makeLending(fx.root() + "Verein.mdb", {});
    {
        data::Database db;
        QVERIFY(db.open(path));
        // One transaction for all the rows, which spares a commit for each of the 4200 inserts.
        QVERIFY(db.beginTransaction());
        const QStringList towns = {"Bonn", "Köln", "Düsseldorf", "Aachen"};
        // 4200 is three times 1400, so the case's texts are placed three times: two texts go to
        // rows 100 and 101, 1500 and 1501, 2900 and 2901.
        for (int i = 0; i < 4200; ++i) {
            QVariantMap row{
                {"Ausleihung",
                 QString("2024.%1.%2").arg(i % 12 + 1, 2, 10, QChar('0')).arg(i % 28 + 1, 2, 10, QChar('0'))},
                {"Zurueck", i % 3 ? QString("2024.12.%1").arg(i % 28 + 1, 2, 10, QChar('0')) : " "},
                {"Rueckgabe", "2025.01.14"},
                {"KD", QString::number(i % 700 + 1)},
                {"Name", QString("Kunde %1").arg(i % 700)},
                {"Vorname", "Vorname"},
                {"Ort", towns.at(i % towns.size())},
                {"Info", i % 5 ? " " : "kurz vermerkt"},
                {"ISBN", QString("3-%1-X").arg(i % 900, 6, 10, QChar('0'))},
                {"Autor", QString("Autor %1").arg(i % 300)},
                {"Titel", QString("Titel des Buches %1").arg(i)}};
            // The texts of the case past the first rows, in the middle and near the end.
            if (i % 1400 >= 100 && i % 1400 < 100 + texts.size())
                row.insert(column, texts.at(i % 1400 - 100));
            // The remaining columns get a single space, the form an empty field has in this table.
            for (const QString& c : db.columns(data::kAusleihTable))
                if (!row.contains(c))
                    row.insert(c, " ");
            QVERIFY(db.insertRow(data::kAusleihTable, row) > 0);
        }
        QVERIFY(db.commit());
    }
    Desk desk(fx, path);
    lending::frmAusleihung& w = *desk.window;
    run(w, "mnuAktualisieren");
    QCOMPARE(w.grid().rows() - 1, 4200);
    data::Database db;
    QVERIFY(db.open(path, data::Database::Mode::ReadOnly));
    const QFontMetrics cells(w.MSFlexGrid1->font());
    // The header may have another font than the cells, so it is measured with its own.
    const QFontMetrics header(w.MSFlexGrid1->horizontalHeader()->font());
    int checked = 0;
    for (int c = 0; c < w.grid().cols(); ++c) {
        if (w.MSFlexGrid1->isColumnHidden(c))
            continue;
        // The header text is also the field's name in the table, so it can go straight into the
        // query.
        const QString field = w.grid().textMatrix(0, c);
        int widest = header.horizontalAdvance(field);
        data::Query q(db, QString("SELECT [%1] FROM Ausleihtabelle").arg(field), {}, true);
        while (q.next())
            widest = qMax(widest, cells.horizontalAdvance(q.value(0).toString().left(1000)));
        // 150 twips of margin, and never more than 10000. A text of 100 pixels gives 1500 + 150 =
        // 1650 at 15 twips to the pixel.
        const int twips = qMin(platform::pixelsToTwipsX(widest) + 150, 10000);
        QCOMPARE(w.grid().colWidth(c), twips);
        QCOMPARE(w.MSFlexGrid1->columnWidth(c), platform::twipsToPixelsX(twips));
        checked += field == column ? 1 : 0;
    }
    // Makes sure the case's own column was measured. If it were hidden or missing, the loop would
    // pass without testing it.
    QCOMPARE(checked, 1);
}

QTEST_MAIN(TestLendingWindow)
#include "tst_lending_window.moc"
