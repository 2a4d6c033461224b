// The main window as a new user meets it: wheel, navigation bar, pressed pictures, long values,
// memo cells, small windows and the button bar's colours.
#include "CatalogueFixture.h"

#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/DataNavigator.h"
#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "kit/Wheel.h"
#include "platform/TestSeam.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "richtext/RichTextBox.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using catalogue::Buchbox;

namespace {

// Autor and Titel are put in last and replace entries of the same name in more.
QVariantMap book(const QString& autor, const QString& titel, QVariantMap more = {}) {
    more.insert("Autor", autor);
    more.insert("Titel", titel);
    return more;
}

// Numbers are padded to three digits, "Autor 000" to "Autor 059" for 60 books, so that order by
// text is also order by number.
QList<QVariantMap> books(int n) {
    QList<QVariantMap> rows;
    for (int i = 0; i < n; ++i)
        rows << book(QStringLiteral("Autor %1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("T"));
    return rows;
}

// Sends the event straight to the widget and returns once it is handled, wherever the real pointer
// is. A delta of 120 is one notch, and a negative one turns the wheel towards the user, which
// scrolls down.
void wheel(QWidget* target, int delta) {
    const QPoint at = target->rect().center();
    QWheelEvent event(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

// Activation may take effect later than the request, and the wheel handling tested here depends on
// it, so this waits until the window reports itself active.
void activate(QWidget& w) {
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    QTRY_VERIFY(w.isActiveWindow());
}

} // namespace

// Each test makes its own catalogue and window, so none relies on another's state or order. Input
// is sent as real mouse and wheel events where the handling itself is in question, and results are
// read from the controls, the grid and the log of shown boxes.
class TestWindowUse : public QObject {
    Q_OBJECT
private slots:
    void wheelFollowsActivation();
    void navigationBar();
    void isbnIconActsOnRelease();
    void longValuesShowTheirStart();
    void memoCellsShowPlainText();
    void smallWindowKeepsGridReachable();
    void buttonBarColours();
    void storageFolderThatCannotBeMade();
};

// Sixty books leave the grid room to scroll. The hooks are counted twice: some while the main
// window is active, none once another window has taken over.
void TestWindowUse::wheelFollowsActivation() {
    CatalogueFixture fx;
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "w.mdb", books(60)));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    activate(w);
    QVERIFY(kit::wheelMouseHookCount() > 0);

    data::FlexGrid& grid = w.binding().grid();
    grid.setTopRow(1);
    // Read back instead of assumed, so the comparisons are relative to where the grid really
    // stands.
    const int top = grid.topRow();
    wheel(w.MSFlexGrid1->viewport(), -120);
    QCOMPARE(grid.topRow(), top + 1); // one notch, one row
    wheel(w.MSFlexGrid1->viewport(), 120);
    QCOMPARE(grid.topRow(), top);

    // The cover list scrolls its list, never its choice.
    w.cboBildpfad->addItems({"a.jpg", "b.jpg", "c.jpg"});
    w.cboBildpfad->setCurrentIndex(0);
    // A plain QComboBox would step to "b.jpg" on this notch; the index staying at 0 shows that the
    // window's own handling came first.
    wheel(w.cboBildpfad, -120);
    QCOMPARE(w.cboBildpfad->currentIndex(), 0);

    // Another window active: the main window's controls have their own handling back.
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other));
    activate(other);
    QCOMPARE(kit::wheelMouseHookCount(), 0);
}

void TestWindowUse::navigationBar() {
    CatalogueFixture fx;
    ShownViewer viewer(
        fx.makeCatalogue(fx.root() + "n.mdb", {book("A", "1"), book("B", "2"), book("C", "3")}));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* bar = qobject_cast<catalogue::DataNavigator*>(w.Data1Bar);
    QVERIFY(bar);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->caption(), QStringLiteral("     Blättern"));

    // The author and the grid row expected after the click; rows count from 1.
    struct Step {
        QToolButton* button;
        const char* autor;
        int row;
    };
    // The steps build on each other and start from A. The third click asks for a record after C
    // and stays there, and the second "previous" asks for one before A and stays too, so both ends
    // are covered.
    const Step steps[] = {{bar->nextButton(), "B", 2},  {bar->nextButton(), "C", 3},
                          {bar->nextButton(), "C", 3},  {bar->previousButton(), "B", 2},
                          {bar->firstButton(), "A", 1}, {bar->previousButton(), "A", 1},
                          {bar->lastButton(), "C", 3}};
    for (const Step& s : steps) {
        QTest::mouseClick(s.button, Qt::LeftButton);
        QCOMPARE(w.Text[0]->text(), QString::fromLatin1(s.autor));
        QCOMPARE(w.binding().grid().row(), s.row);
    }
}

// The picture shifts while pressed and acts when the button is let go over it. Either way it must
// return to its place, or repeated presses would make it wander.
void TestWindowUse::isbnIconActsOnRelease() {
    CatalogueFixture fx;
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "i.mdb", {book("A", "T", {{"ISBN", "3-16-148410-X"}})}));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QLabel* icon = w.imgISBNcheck[0];
    QVERIFY(icon->isVisible());
    const QPoint home = icon->pos();
    // Computed with the program's own conversion, so the expected shift holds at any screen
    // resolution.
    const int shift = platform::twipsToPixelsX(10);
    platform::clearShownLog();
    QTest::mousePress(icon, Qt::LeftButton);
    QCOMPARE(icon->pos(), home + QPoint(shift, platform::twipsToPixelsY(10)));
    QVERIFY(platform::shownLog().isEmpty()); // nothing happens on the press
    // Queued just before the release, because that is when the box appears.
    platform::enqueueAnswer("Ok");
    QTest::mouseRelease(icon, Qt::LeftButton);
    QCOMPARE(icon->pos(), home);
    QCOMPARE(platform::shownLog().size(), 1);

    // Released beside the icon: no click.
    platform::clearShownLog();
    QTest::mousePress(icon, Qt::LeftButton);
    // The point is relative to the icon, so negative values lie outside it, above and to the left.
    QTest::mouseRelease(icon, Qt::LeftButton, {}, QPoint(-20, -20));
    QCOMPARE(icon->pos(), home);
    QVERIFY(platform::shownLog().isEmpty());
}

// A QLineEdit puts its cursor at the end when text is set, which scrolls a value as long as this
// title of 223 characters to its tail. Cursor position 0 means the beginning is what the user
// sees.
void TestWindowUse::longValuesShowTheirStart() {
    CatalogueFixture fx;
    const QString longTitle = QStringLiteral("Ein sehr langer Titel, ") + QString(200, QLatin1Char('x'));
    ShownViewer viewer(fx.makeCatalogue(
        fx.root() + "l.mdb", {book("A", longTitle, {{"Auflage", "10. Auflage"}}), book("B", longTitle)}));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    for (int k : {1, 8}) {
        QCOMPARE(w.Text[k]->cursorPosition(), 0);
    }
    // The next record has the same long title: the cursor must be back at the start after a move,
    // not just after loading.
    w.binding().Data1().moveNext();
    QCOMPARE(w.Text[1]->cursorPosition(), 0);
    QVERIFY(w.MSFlexGrid1->horizontalHeader()->defaultAlignment() & Qt::AlignLeft);
}

// The same RTF goes into two fields. Info is shown as plain text in its cell, Stichworte as the
// raw source.
void TestWindowUse::memoCellsShowPlainText() {
    CatalogueFixture fx;
    const QString rtf =
        QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hallo M\\'fcller\\par zweite\\tab "
                       "Zeile}");
    ShownViewer viewer(
        fx.makeCatalogue(fx.root() + "m.mdb", {book("A", "T", {{"Info", rtf}, {"Stichworte", rtf}})}));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    data::GridModel& model = w.binding().gridModel();
    const int info = model.columnOfField("Info");
    QVERIFY(info >= 0);
    const QModelIndex cell = model.index(0, info);
    // The escape \'fc turns into "ü", the paragraph mark and the tab each become one space, and
    // the font name from the table is left out.
    QCOMPARE(model.data(cell).toString(), QStringLiteral("Hallo Müller zweite Zeile"));
    QCOMPARE(model.data(cell, Qt::ToolTipRole).toString(), QStringLiteral("Hallo Müller zweite Zeile"));
    // Stored value and pane untouched; a column that holds no memo shows what it holds.
    QCOMPARE(model.cellText(0, info), rtf);
    QVERIFY(w.RichText->toPlainText().contains(QStringLiteral("Müller")));
    QCOMPARE(model.data(model.index(0, model.columnOfField("Stichworte"))).toString(), rtf);
}

// In a window too low for its contents the grid keeps a usable height and the rest is reached by
// scrolling.
void TestWindowUse::smallWindowKeepsGridReachable() {
    CatalogueFixture fx;
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "s.mdb", books(30)));
    Buchbox& w = *viewer.window;
    w.resize(760, 500); // with its frame, inside the test screen
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A window system may apply a new size later, and the layout checks below mean nothing before
    // it has.
    QTRY_COMPARE(w.size(), QSize(760, 500));
    QCoreApplication::processEvents();
    QWidget* client = w.client();
    const QRect grid = w.MSFlexGrid1->geometry();
    // At least three rows of the default height have to fit.
    QVERIFY2(grid.height() >= 3 * w.MSFlexGrid1->verticalHeader()->defaultSectionSize(),
             qPrintable(QString::number(grid.height())));
    QVERIFY(grid.bottom() < client->height());
    QVERIFY(w.ButtonAlpabeth[0]->geometry().bottom() < grid.top());
    // What does not fit is reached by scrolling, not hidden under the status bar.
    auto* scroller = qobject_cast<QScrollArea*>(w.centralWidget());
    QVERIFY(scroller);
    QVERIFY(scroller->verticalScrollBar()->maximum() > 0);
    scroller->verticalScrollBar()->setValue(scroller->verticalScrollBar()->maximum());
    // This point is one pixel below the grid's last line, so being level with the top of the
    // status bar still counts as fully visible.
    const QPoint gridBottom = w.MSFlexGrid1->mapTo(&w, QPoint(0, w.MSFlexGrid1->height()));
    QVERIFY(gridBottom.y() <= w.statusBar()->geometry().top());

    // The strip's page counts the status bar in the window's inner height.
    const int inner = platform::pixelsToTwipsY(client->height() + w.statusBar()->height());
    // Integer division drops the part of a cover that does not fit: an inner height of 7500 twips
    // gives 5600 / 1300 = 4. From 22700 twips on, the limit of 16 applies.
    QCOMPARE(w.CoverLetzterIndex, std::min((inner - 1900) / 1300, 16));
}

void TestWindowUse::buttonBarColours() {
    CatalogueFixture fx;
    // Set before the viewer is made, so it is in place when the window loads.
    fx.setSetting("MiniCoverVerwenden", "False");
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "b.mdb", {book("A", "T")}));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(!w.MiniCoverAn);
    QToolButton* b = w.cmdButton[0];
    QVERIFY(b->isVisible());
    QCOMPARE(b->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QCOMPARE(b->text(), QStringLiteral("Refresh"));
    const QImage face = b->grab().toImage();
    // A Visual Basic colour keeps blue in the high byte: here red is AD, green C9 and blue DE.
    const QColor plain = platform::vbColor(0xDEC9AD);
    // Sampled near the left edge at half height, to meet the button's face and not its picture or
    // caption. Each channel may differ by up to 7.
    const QColor seen = face.pixelColor(3, face.height() / 2);
    QVERIFY2(std::abs(seen.red() - plain.red()) < 8 && std::abs(seen.green() - plain.green()) < 8 &&
                 std::abs(seen.blue() - plain.blue()) < 8,
             qPrintable(seen.name()));
    // Indexes 0 to 10 are covered; button 9 is exempt from having a picture.
    for (int i = 0; i < 11; ++i) {
        if (i != 9)
            QVERIFY2(!w.cmdButton[i]->icon().isNull(), qPrintable(QString::number(i)));
    }
}

// Loading has to end with one message and a note in the status bar when the picture folder cannot
// be created. The catalogue itself lies in another folder and is sound, so the storage path is the
// sole cause.
void TestWindowUse::storageFolderThatCannotBeMade() {
    CatalogueFixture fx;
    fx.setSetting("EinstellungSpeicherPfad", fx.root() + "fehlt/unter/");
    const QString db = fx.makeCatalogue(fx.root() + "ok/x.mdb", {book("A", "T")});
    viewer::ViewerState state;
    state.StartDatei = db;
    // Built directly and loaded by hand, so the answer can be queued between construction and
    // FormLoad, which brings up the box.
    Buchbox w(state);
    platform::enqueueAnswer("Ok");
    w.FormLoad();
    const auto log = platform::shownLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().value(1), QStringLiteral("Buchbox_Form_Load"));
    QVERIFY(log.first().value(2).contains(fx.root() + "fehlt/unter/Bilder"));
    QCOMPARE(w.staBar[1]->text(), QStringLiteral(" Fehler beim Laden der Datenbank"));
}

QTEST_MAIN(TestWindowUse)
#include "tst_window_use.moc"
