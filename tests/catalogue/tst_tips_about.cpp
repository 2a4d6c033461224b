// The tip of the day and the about box.
#include "CatalogueFixture.h"

#include "catalogue/Buchbox.h"
#include "catalogue/Tipbox.h"
#include "catalogue/frmInfo.h"
#include "platform/Paths.h"
#include "platform/Sound.h"
#include "platform/TestSeam.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMediaPlayer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using catalogue::Buchbox;
using catalogue::Tipbox;

namespace {
// The name is joined straight to the folder, so the folder must end in a separator. The file opens
// without text mode, which keeps CR, LF and 8-bit bytes exactly as a test gives them. A failed
// open ends the whole run.
void writeTips(const QString& folder, const QByteArray& bytes) {
    QFile f(folder + "TipOfDay.ini");
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write tips");
    f.write(bytes);
}

// Searches all descendants of the window and skips hidden ones, so a box that was closed but not
// yet deleted counts as not open.
Tipbox* openTipbox(QWidget& main) {
    for (auto* box : main.findChildren<Tipbox*>()) {
        if (box->isVisible())
            return box;
    }
    return nullptr;
}

// Closes the modal tip window once it shows, after noting its tip.
void answerTipbox(QString* tip) {
    // Must be called before the tip window opens: opening it blocks the caller, and the timer then
    // fires inside the modal event loop. The string is written through the pointer at that moment,
    // so it has to outlive the call.
    QTimer::singleShot(0, [tip] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<Tipbox*>(w); box && box->isVisible()) {
                *tip = box->lblTipText->text();
                // The text is read before this click, because OK closes the window. Returning at
                // once avoids touching the widget list after that.
                box->cmdOK->click();
                return;
            }
        }
        // A box that is not a top-level widget is missed by the first loop; this one goes through
        // every widget.
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* box = qobject_cast<Tipbox*>(w); box && box->isVisible()) {
                *tip = box->lblTipText->text();
                box->cmdOK->click();
                return;
            }
        }
    });
}
} // namespace

class TestTipsAbout : public QObject {
    Q_OBJECT
private slots:
    // The list and the current number belong to the class, not to one window. QtTest runs this
    // before each test and each data row, so no test starts with tips left by another.
    void init() { Tipbox::forgetTips(); }
    void tipsInFileOrder();
    void startupSwitchedOff();
    void missingAndOddFiles_data();
    void missingAndOddFiles();
    void unreadableFileSaysWhy();
    void fonts();
    void credits();
    void border3D();
    void aboutBox();
};

void TestTipsAbout::tipsInFileOrder() {
    CatalogueFixture fx;
    // Written before the viewer exists, since the start-up window reads the file while the viewer
    // comes up.
    writeTips(platform::programFolder(), "A\r\n\r\nC\r\n");
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "t.mdb", {}));
    Buchbox& w = *viewer.window;
    Tipbox* box = openTipbox(w);
    QVERIFY(box);
    QVERIFY(!box->isModal());
    QCOMPARE(box->windowTitle(), QStringLiteral("Tipps und Tricks"));
    QVERIFY(box->chkLoadTipsAtStartup->isChecked());
    QCOMPARE(fx.setting("Show Tips at Startup"), QStringLiteral("1"));
    QStringList seen{box->lblTipText->text()};
    for (int i = 0; i < 3; ++i) {
        box->cmdNextTip->click();
        seen << box->lblTipText->text();
    }
    // The blank line counts as a tip, the final line end adds none, and the click after C wraps
    // round to A.
    QCOMPARE(seen, QStringList({"A", "", "C", "A"}));
    // The request while the start-up window is open only places it again.
    w.menuAction("MenuTipOfDay")->trigger();
    QCOMPARE(box->lblTipText->text(), QStringLiteral("A"));
    QVERIFY(!box->isModal());
    box->cmdNextTip->click();
    box->cmdNextTip->click(); // tip 3 of the run
    box->cmdOK->click();
    // Polls with the event loop running, so the window may take a moment to disappear.
    QTRY_VERIFY(!openTipbox(w));
    // Opened again on request: the tip after the last one shown.
    QString tip;
    // Armed first, because showTips returns only after the window has been answered; the tip can
    // then be compared directly.
    answerTipbox(&tip);
    w.showTips(&w);
    QCOMPARE(tip, QStringLiteral("A"));
    QCOMPARE(Tipbox::TippNr(), 4);
    // The file has three tips. Opening the window a second time appended them to the three already
    // held, giving six, and number 4 is the A that follows C.
    QCOMPARE(Tipbox::TippListe().size(), 6);
}

void TestTipsAbout::startupSwitchedOff() {
    CatalogueFixture fx;
    writeTips(platform::programFolder(), "Nur einer\r\n");
    fx.setSetting("Show Tips at Startup", "0");
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "o.mdb", {}));
    Buchbox& w = *viewer.window;
    QVERIFY(!openTipbox(w));
    QString tip;
    answerTipbox(&tip);
    w.menuAction("MenuTipOfDay")->trigger();
    QCOMPARE(tip, QStringLiteral("Nur einer"));
    // Opening the tips from the menu has switched the start-up setting from 0 back to 1.
    QCOMPARE(fx.setting("Show Tips at Startup"), QStringLiteral("1"));

    // Text that is no number counts as switched off.
    fx.setSetting("Show Tips at Startup", "nein");
    Tipbox startup(w.state());
    // With the menu flag cleared, load follows the start-up path, where the setting decides, and
    // returns false.
    w.state().TippsVomMenue = false;
    QVERIFY(!startup.load());
}

void TestTipsAbout::missingAndOddFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("first");
    // A null array, unlike the empty one in the next row, means that no file is written at all.
    QTest::newRow("missing") << QByteArray()
                             << "Die Datei TipOfDay.ini wurde nicht gefunden? \r\n\r\n"
                                "Textdatei mit dem Namen TipOfDay.ini unter Verwendung von NotePad mit "
                                "1 Tip pro Zeile erstellen. Dann im selben Verzeichnis wie die "
                                "Anwendung ablegen. ";
    // The file exists with zero bytes, so the tip is blank and the hint about a missing file stays
    // away.
    QTest::newRow("empty") << QByteArray("") << "";
    // F6 and DF are ö and ß in Windows-1252. The literal is split because the following e would
    // otherwise be read as another hex digit.
    QTest::newRow("Windows text") << QByteArray("Gr\xF6\xDF"
                                                "e\r\n")
                                  << "Größe";
    QTest::newRow("UTF-8") << QString("Größe\n").toUtf8() << "Größe";
    QTest::newRow("lone CR") << QByteArray("eins\rzwei\r") << "eins";
    QTest::newRow("markup shown as text") << QByteArray("<b>fett</b>\r\n") << "<b>fett</b>";
    QByteArray many;
    for (int i = 1; i <= 10000; ++i)
        many += "Tipp " + QByteArray::number(i) + "\r\n";
    QTest::newRow("10000 lines") << many << "Tipp 1";
}

void TestTipsAbout::missingAndOddFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, first);
    CatalogueFixture fx;
    if (!bytes.isNull())
        writeTips(platform::programFolder(), bytes);
    viewer::ViewerState state;
    Tipbox box(state);
    QVERIFY(box.load());
    QCOMPARE(box.lblTipText->text(), first);
    QCOMPARE(box.lblTipText->textFormat(), Qt::PlainText);
    box.cmdNextTip->click(); // never fails, even without tips
}

void TestTipsAbout::unreadableFileSaysWhy() {
    // There, but far beyond a tips file: the window says which file it passed over and stays usable.
    CatalogueFixture fx;
    // 5 MiB in a single line; the size alone gets the file refused.
    writeTips(platform::programFolder(), QByteArray(5 * 1024 * 1024, 'x'));
    viewer::ViewerState state;
    Tipbox box(state);
    QVERIFY(box.load());
    QVERIFY2(box.lblTipText->text().contains("TipOfDay.ini"), qPrintable(box.lblTipText->text()));
    QVERIFY(box.lblTipText->text().contains("größer als"));
    box.cmdNextTip->click();
    // Next keeps the message, as there is no tip to move on to.
    QVERIFY(box.lblTipText->text().contains("größer als"));
}

void TestTipsAbout::fonts() {
    CatalogueFixture fx;
    viewer::ViewerState state;
    Tipbox plain(state);
    plain.load();
    QCOMPARE(plain.lblTipText->font().family(), QStringLiteral("Segoe UI"));
    QCOMPARE(plain.lblTipText->font().pointSizeF(), 12.0);
    fx.setSetting("ProgSchriftName", "DejaVu Sans");
    fx.setSetting("ProgSchriftSize", "10");
    // A new box is needed to pick up the settings stored after the first one loaded.
    Tipbox stored(state);
    stored.load();
    QCOMPARE(stored.lblTipText->font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(stored.lblTipText->font().pointSizeF(), 10.0);
}

void TestTipsAbout::credits() {
    // An empty program name falls back to the built-in heading.
    const QStringList lines = catalogue::creditLines(QString(), "2.5.17");
    QCOMPARE(lines.size(), 20);
    QCOMPARE(lines.at(0), QStringLiteral("K e l v r i n"));
    QCOMPARE(lines.at(5), QString());
    QCOMPARE(lines.at(7), QStringLiteral("Versionsnummer: 2.5.17"));
    QCOMPARE(lines.at(15), QString());
    QCOMPARE(lines.at(18), QStringLiteral("- - -"));
    // A version with one part is padded to three, so 3 becomes 3.0.0.
    QCOMPARE(catalogue::creditLines("F o l i v o - V i e w", "3").at(7),
             QStringLiteral("Versionsnummer: 3.0.0"));
}

void TestTipsAbout::border3D() {
    const auto lines = catalogue::border3DLines(QRect(100, 100, 50, 20), 3, 0);
    // Three pixels of width times four sides make twelve lines.
    QCOMPARE(lines.size(), 12);
    QCOMPARE(lines.first().from, QPoint(151, 97));
    QCOMPARE(lines.first().to, QPoint(97, 97));
    QCOMPARE(lines.first().colour, QColor(255, 255, 255));
    // The frame lies outside the rectangle: it starts at 100 - 3 = 97, and its height is 20 + 2 *
    // 3 = 26, so the last row is 97 + 26 - 1 = 122.
    QCOMPARE(lines.at(1).to, QPoint(97, 97 + 26 - 1));
    QCOMPARE(lines.at(6).colour, QColor(128, 128, 128));
    QCOMPARE(lines.at(6).from, QPoint(98, 122));
    // Sunken: the colours change places.
    QCOMPARE(catalogue::border3DLines(QRect(100, 100, 50, 20), 3, 1).first().colour, QColor(128, 128, 128));
}

void TestTipsAbout::aboutBox() {
    CatalogueFixture fx;
    // Stored before the box is built, so that it is there when the credits are put together.
    fx.setSetting("ProgrammName", "F o l i v o - V i e w");
    catalogue::frmInfo box;
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QVERIFY(box.Timer1->isActive());
    QCOMPARE(box.Timer1->interval(), 50);
    // The suite's one version, as the build sets it.
    const QStringList shown = box.Picture2->accessibleDescription().split(u'\n');
    // The canvas carries its credit lines as one description joined by line feeds, so index 7 is
    // the version line, as in credits().
    QCOMPARE(shown.value(7), QStringLiteral("Versionsnummer: " FOLIVO_SUITE_VERSION));
    // The canvas starts just below the viewport and rises a pixel a tick.
    const int start = box.Picture2->y();
    // The position is relative to the viewport, so a y equal to its height means just out of
    // sight.
    QCOMPARE(start, box.Picture1->height());
    QTRY_VERIFY(box.Picture2->y() < start);
    // Clicked only where it shows: a point still below the viewport belongs to the window.
    QTRY_VERIFY(box.Picture2->y() < start - 10);
    // A click pauses, a second goes on from the same place.
    QTest::mouseClick(box.Picture2, Qt::LeftButton, {}, QPoint(1, 1));
    QVERIFY(!box.Timer1->isActive());
    const int paused = box.Picture2->y();
    // Four ticks of 50 ms would pass in this time, enough for a running timer to move the canvas.
    QTest::qWait(200);
    QCOMPARE(box.Picture2->y(), paused);
    QTest::mouseClick(box.Picture2, Qt::LeftButton, {}, QPoint(1, 1));
    QTRY_VERIFY(box.Picture2->y() < paused);
    // After the last line left the viewport the credits come again from below.
    box.Picture2->move(0, -box.Picture2->height());
    // (A busy machine may run several ticks between two looks.)
    QTRY_VERIFY(box.Picture2->y() > box.Picture1->height() / 2 && box.Picture2->y() < box.Picture1->height());

    // Keys other than Esc do nothing; Esc closes, and the music stops with the box.
    QTest::keyClick(box.Picture1, Qt::Key_A);
    QVERIFY(box.isVisible());
    // The key goes to the viewport, not the window, so Esc has to work from a child widget too.
    QTest::keyClick(box.Picture1, Qt::Key_Escape);
    QVERIFY(!box.isVisible());
    QVERIFY(!box.Timer1->isActive());
    QCOMPARE(box.music()->playbackState(), QMediaPlayer::StoppedState);
}

// Creates the QApplication that the widgets need. The moc output is included below because the
// Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestTipsAbout)
#include "tst_tips_about.moc"
