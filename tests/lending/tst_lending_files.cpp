// The lending database a librarian works in: chosen at start, opened, created, copied and
// remembered, and never the shipped empty one.
#include "LendingFixture.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "kit/MsgVemo.h"
#include "lending/RecentList.h"
#include "platform/AnsiText.h"

#include <QAction>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>

#include <sys/stat.h>

namespace {

// Serves only to tell whether a file changed. A file that cannot be opened yields the digest of
// empty input, so a missing file and an empty one compare equal.
QByteArray digest(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5);
}

// The comparison is exact: one extra bit for group or others, or an execute bit, makes it false.
// Qt reports the owner's rights and the current user's rights separately, hence both pairs.
bool ownerOnly(const QString& path) {
    return QFile::permissions(path) == (QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                        QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// The columns by which the loans of two databases are compared.
const QStringList kIsbnZurueck = {"ISBN", "Zurueck", "Name"};

// Every box shown since the last clear, title and text, for a failure's message.
QString boxTexts() {
    // Two boxes give, for example, "2 box(es) Title: text | Title: text".
    QStringList out;
    for (const kit::MsgVemoCall& call : kit::msgVemoCalls())
        out << call.title + ": " + call.text;
    return QString::number(out.size()) + " box(es) " + out.join(" | ");
}

} // namespace

// Each test prepares settings and files first, because the window picks its database while
// loading. Dialogs and boxes take their answers from a queue in the order they appear, so every
// answer is queued before the action that needs it. The setting KorbanetPfad is the main witness
// of which database is current.
class TestLendingFiles : public QObject {
    Q_OBJECT
private slots:
    void startChoice_data();
    void startChoice();
    void firstStartFileThatIsNoFile_data();
    void firstStartFileThatIsNoFile();
    void startShowsTheCurrentBooksLoans();
    void recentList_data();
    void recentList();
    void openAndReopen();
    void newAndSaveAs();
    void notALendingDatabaseKeepsTheOpenOne();
    void earlierFormatIsAskedFor();
};

void TestLendingFiles::startChoice_data() {
    QTest::addColumn<QString>("stored");     // KorbanetPfad: "" none, "other" existing, "gone" deleted
    QTest::addColumn<QString>("firstStart"); // "" none, "other" naming it, "missing" naming no file
    QTest::addColumn<QString>("expected");   // "working" or "other"
    // Whether the start has to store a new KorbanetPfad. That is the case in every row but the one
    // whose stored path still exists.
    QTest::addColumn<bool>("written");
    QTest::newRow("first start") << ""
                                 << ""
                                 << "working" << true;
    QTest::newRow("first-start file") << ""
                                      << "other"
                                      << "other" << true;
    QTest::newRow("first-start file names no file") << ""
                                                    << "missing"
                                                    << "working" << true;
    QTest::newRow("stored path") << "other"
                                 << ""
                                 << "other" << false;
    // The first-start file is absent here, so a dead stored path falls back to the working
    // database and is replaced in the settings.
    QTest::newRow("stored path gone") << "gone"
                                      << ""
                                      << "working" << true;
}

void TestLendingFiles::startChoice() {
    QFETCH(QString, stored);
    QFETCH(QString, firstStart);
    QFETCH(QString, expected);
    QFETCH(bool, written);
    LendingFixture fx;
    const QString other = fx.makeLending(fx.root() + "Verein.mdb", {{{"Name", "Meier"}, {"ISBN", "1"}}});
    // Taken before the window loads, to be compared once the start is over.
    const QByteArray leer = digest(fx.storage() + "Ausleihung_leer.mdb");
    if (stored == "other")
        fx.setSetting("KorbanetPfad", other);
    else if (stored == "gone")
        fx.setSetting("KorbanetPfad", fx.root() + "weg.mdb");
    // For "missing" the file exists but its line names fehlt.mdb, which is never created. With no
    // value at all the file itself is absent.
    if (!firstStart.isEmpty())
        platform::writeAnsiLines(fx.storage() + "PfadErststartAusleih.txt",
                                 {firstStart == "other" ? other : fx.root() + "fehlt.mdb"});
    // The settings are already written at this point, so the digest covers the stored path as the
    // start will find it.
    const QString settingsFile = platform::SettingsStore("FolivoView").fileName();
    const QByteArray before = digest(settingsFile);

    LoadedLending w("1");
    // In the "first-start file" row, for instance, this is Verein.mdb, and the same path must show
    // up in the settings, the data control and the status bar.
    const QString path = expected == "working" ? fx.storage() + "Ausleihung.mdb" : other;
    QCOMPARE(fx.setting("KorbanetPfad"), written ? path : (stored == "other" ? other : QString()));
    QCOMPARE(w.window->Data1().databaseName(), path);
    QCOMPARE(w.window->staBar[0]->text(), QFileInfo(path).fileName());
    QCOMPARE(w.window->staBar[1]->text(), path);
    // The shipped empty database is never the one worked in, and stays as shipped.
    QCOMPARE(digest(fx.storage() + "Ausleihung_leer.mdb"), leer);
    // Checked only for the working database; the other one was made by the fixture before the
    // start.
    if (expected == "working")
        QVERIFY(ownerOnly(path));
    // Either condition is enough: other settings may be saved during the start as long as
    // KorbanetPfad still names the same database.
    if (!written)
        QVERIFY(digest(settingsFile) == before || fx.setting("KorbanetPfad") == other);
}

void TestLendingFiles::firstStartFileThatIsNoFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("stored"); // a stored database: the first-start file is not looked at
    QTest::newRow("FIFO") << "fifo" << false;
    QTest::newRow("link to /dev/zero") << "zero" << false;
    QTest::newRow("past the size limit") << "large" << false;
    // With a stored database even a FIFO must go unnoticed: no wait, no box.
    QTest::newRow("FIFO beside a stored database") << "fifo" << true;
}

// The start does not wait on it and takes the working database, and the user learns once which
// file was passed over.
void TestLendingFiles::firstStartFileThatIsNoFile() {
    QFETCH(QString, kind);
    QFETCH(bool, stored);
    LendingFixture fx;
    const QString other = fx.makeLending(fx.root() + "Verein.mdb", {});
    if (stored)
        fx.setSetting("KorbanetPfad", other);
    const QString file = fx.storage() + "PfadErststartAusleih.txt";
    if (kind == "fifo") {
        // Opening a FIFO for reading normally blocks until someone writes to it, and nobody does
        // here. A start that simply read the file would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == "zero") {
        // This link leads to a device that never reaches its end, so reading to the end would not
        // finish.
        QVERIFY(QFile::link("/dev/zero", file));
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first line names a real database. If the file were read despite its size, the start
        // would choose Verein.mdb and the path check below would fail.
        f.write(QFile::encodeName(other) + "\r\n");
        // Five MiB of blanks push the file past the limit without adding another path.
        f.write(QByteArray(5 * 1024 * 1024, ' '));
        f.close();
    }
    kit::clearMsgVemoCalls();
    // Only a start that passes over the file shows a box. With a stored database, the answer would
    // be left in the queue.
    if (!stored)
        platform::enqueueAnswer("Ok");
    LoadedLending w("1");
    const QString path = stored ? other : fx.storage() + "Ausleihung.mdb";
    QCOMPARE(w.window->Data1().databaseName(), path);
    QCOMPARE(fx.setting("KorbanetPfad"), path);
    if (stored) {
        QVERIFY(kit::msgVemoCalls().isEmpty());
        return;
    }
    // Exactly one box; on failure the message lists all that were shown.
    QVERIFY2(kit::msgVemoCalls().size() == 1, qPrintable(boxTexts()));
    const kit::MsgVemoCall box = kit::msgVemoCalls().first();
    QCOMPARE(box.title, QString("frmAusleihung_Form_Load"));
    QVERIFY2(box.text.contains(file) && box.text.contains("nicht gelesen"), qPrintable(box.text));
}

void TestLendingFiles::startShowsTheCurrentBooksLoans() {
    LendingFixture fx;
    // Two loans of book 123 and one of book 999. The open loan is stored after the returned one,
    // so finding it on top proves sorting rather than storage order.
    fx.setSetting(
        "KorbanetPfad",
        fx.makeLending(fx.root() + "a.mdb", {{{"ISBN", "123"}, {"Zurueck", "2024.11.02"}, {"Name", "Alt"}},
                                             {{"ISBN", "999"}, {"Name", "Fremd"}},
                                             {{"ISBN", "123"}, {"Name", "Offen"}}}));
    {
        LoadedLending w("123");
        data::FlexGrid& grid = w.window->grid();
        // The heading counts as a row: one heading plus the two loans of book 123.
        QCOMPARE(grid.rows(), 3);
        // Open loans first: one blank sorts before any date.
        int nameCol = -1;
        // The column is looked up by its heading, so the test does not depend on the column order.
        for (int c = 0; c < grid.cols(); ++c)
            if (grid.textMatrix(0, c) == "Name")
                nameCol = c;
        QCOMPARE(grid.textMatrix(1, nameCol), QString("Offen"));
        QCOMPARE(grid.textMatrix(2, nameCol), QString("Alt"));
        QCOMPARE(w.window->kunde(15), QString("123"));
        // Unlike rows(), the counter leaves out the heading.
        QCOMPARE(w.window->staBar[2]->text(), QString("Datensätze: 2"));
    }
    // An empty number, one with a quote, and one that would turn an unescaped condition into a
    // match for every row. In that last case the grid would have four rows instead of one.
    for (const QString& isbn : {QString(), QString("O'Brien"), QString("1' or '1'='1")}) {
        LoadedLending w(isbn);
        QCOMPARE(w.window->grid().rows(), 1); // no row matches, and no statement is broken
        QVERIFY(platform::shownLog().isEmpty());
    }
}

void TestLendingFiles::recentList_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("after");
    const QStringList full = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9"};
    // Places 0 to 4 move down by one to fill the gap p5 leaves; p6 to p9 stay where they are.
    QTest::newRow("from place 5") << full << "p5"
                                  << QStringList{"p5", "p0", "p1", "p2", "p3", "p4", "p6", "p7", "p8", "p9"};
    // The list holds ten paths, so a new one pushes out p9.
    QTest::newRow("eleventh drops the oldest")
        << full << "neu" << QStringList{"neu", "p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"};
    QTest::newRow("already on top") << full << "p0" << full;
    // Two paths that differ only in case stay separate entries, as they are separate files on a
    // case-sensitive file system.
    QTest::newRow("letter case counts")
        << QStringList{"/a/B.mdb", "", "", "", "", "", "", "", "", ""} << "/a/b.mdb"
        << QStringList{"/a/b.mdb", "/a/B.mdb", "", "", "", "", "", "", "", ""};
    // Empty places between entries are dropped: p2 ends right behind p0, and the blanks collect at
    // the end.
    QTest::newRow("gap closed") << QStringList{"p0", "", "p2", "", "", "", "", "", "", ""} << "x"
                                << QStringList{"x", "p0", "p2", "", "", "", "", "", "", ""};
}

void TestLendingFiles::recentList() {
    QFETCH(QStringList, before);
    QFETCH(QString, path);
    QFETCH(QStringList, after);
    lending::RecentPaths list;
    // Each data row must supply all ten places, blanks included, because at() does not accept an
    // index past the end.
    for (int i = 0; i < 10; ++i)
        list[i] = before.at(i);
    const lending::RecentPaths result = lending::putOnTop(list, path);
    QCOMPARE(QStringList(result.begin(), result.end()), after);
}

void TestLendingFiles::openAndReopen() {
    LendingFixture fx;
    const QString a = fx.makeLending(fx.root() + "A.mdb", {});
    const QString b = fx.makeLending(fx.root() + "B.mdb", {{{"ISBN", "7"}, {"Name", "Bauer"}}});
    const QString c = fx.makeLending(fx.root() + "C.mdb", {});
    fx.setSetting("KorbanetPfad", a);
    // The recent list starts as A, geloescht, C, where geloescht.mdb is never created.
    fx.setSetting("OrdnerpfadAusleih0", a);
    fx.setSetting("OrdnerpfadAusleih1", fx.root() + "geloescht.mdb");
    fx.setSetting("OrdnerpfadAusleih2", c);
    LoadedLending w("7");
    lending::frmAusleihung& win = *w.window;
    QVERIFY(win.mnuOrdner[1]->isVisible()); // shown although its file is gone

    platform::enqueueAnswer(b);
    win.mnuOeffnen->trigger();
    QCOMPARE(fx.setting("KorbanetPfad"), b);
    QCOMPARE(win.staBar[0]->text(), QString("B.mdb"));
    // The heading plus Bauer's loan of book 7. A.mdb holds no loans, so the second row can only
    // come from B.mdb.
    QCOMPARE(win.grid().rows(), 2);
    // B goes on top and the rest moves down: B, A, geloescht, C. The dead entry is moved like any
    // other.
    QCOMPARE(fx.setting("OrdnerpfadAusleih0"), b);
    QCOMPARE(fx.setting("OrdnerpfadAusleih1"), a);
    QCOMPARE(fx.setting("OrdnerpfadAusleih2"), fx.root() + "geloescht.mdb");

    // A recent entry opens without a dialog and moves to the top.
    win.mnuOrdner[3]->trigger();
    // C stood at place 3. Taking it to the top gives C, B, A, geloescht, which puts the dead entry
    // at place 3 for the next step.
    QCOMPARE(fx.setting("KorbanetPfad"), c);
    QCOMPARE(win.mnuOrdner[0]->text(), c);
    QCOMPARE(win.mnuOrdner[1]->text(), b);

    // An entry whose file is gone: removed on "Ja" only, the others keep their places.
    platform::enqueueAnswer("Nein");
    win.mnuOrdner[3]->trigger();
    // After "Nein" the entry stays, so the same menu item can be triggered again.
    QVERIFY(win.mnuOrdner[3]->isVisible());
    platform::enqueueAnswer("Ja");
    win.mnuOrdner[3]->trigger();
    QVERIFY(!win.mnuOrdner[3]->isVisible());
    QCOMPARE(fx.setting("OrdnerpfadAusleih3", "x"), QString());
    // A keeps place 2, directly above the removed entry.
    QCOMPARE(fx.setting("OrdnerpfadAusleih2"), a);
    // The newest box belongs to the second attempt, the one answered with "Ja".
    const kit::MsgVemoCall box = kit::msgVemoCalls().last();
    QCOMPARE(box.title, QString("Datenbank nicht gefunden"));
    QVERIFY(box.text.contains(fx.root() + "geloescht.mdb"));
    QCOMPARE(box.style, 22);

    // A cancelled dialog changes nothing.
    platform::enqueueAnswer("");
    win.mnuOeffnen->trigger();
    QCOMPARE(fx.setting("KorbanetPfad"), c);
}

void TestLendingFiles::newAndSaveAs() {
    LendingFixture fx;
    const QString a = fx.makeLending(fx.root() + "A.mdb", {{{"ISBN", "7"}, {"Name", "Bauer"}, {"KD", "4"}}});
    fx.setSetting("KorbanetPfad", a);
    LoadedLending w("7");
    lending::frmAusleihung& win = *w.window;
    win.state().DatenbankOrdner = fx.root();

    // The open database's own name is refused like any existing file.
    kit::clearMsgVemoCalls();
    // Two answers in order: the first goes to the file dialog, the second closes the box that
    // refuses the name.
    platform::enqueueAnswer(a);
    platform::enqueueAnswer("Ok");
    win.mnuDatenbankNeu->trigger();
    QCOMPARE(kit::msgVemoCalls().size(), 1);
    QCOMPARE(kit::msgVemoCalls().first().text,
             QString("Die Korbanet existiert schon und kann nicht überschrieben werden."));
    QCOMPARE(win.Data1().databaseName(), a);
    // Heading and Bauer's loan are still there, so the refusal came before anything was closed or
    // emptied.
    QCOMPARE(win.grid().rows(), 2);

    const QString neu = fx.root() + "Neu.mdb";
    platform::enqueueAnswer(neu);
    win.mnuDatenbankNeu->trigger();
    QCOMPARE(fx.setting("KorbanetPfad"), neu);
    QCOMPARE(win.Data1().databaseName(), neu);
    // A new database starts without loans, although the one open before had one.
    QCOMPARE(LendingFixture::rows(neu, kIsbnZurueck).size(), 0);
    QVERIFY(ownerOnly(neu));
    QCOMPARE(fx.setting("OrdnerpfadAusleih0"), QString()); // not in the recent list

    // Save as copies the database that is open, with its loans.
    platform::enqueueAnswer(a);
    // The current database is the new, empty one. A.mdb is opened again so that the copy has a
    // loan to carry over.
    win.mnuOeffnen->trigger();
    const QString kopie = fx.root() + "Kopie.mdb";
    platform::enqueueAnswer(kopie);
    win.mnuSpeichernUnter->trigger();
    QCOMPARE(fx.setting("KorbanetPfad"), kopie);
    // Equal rows in both files show that the loan was copied and that the source still has it.
    QCOMPARE(LendingFixture::rows(kopie, kIsbnZurueck), LendingFixture::rows(a, kIsbnZurueck));
    QVERIFY(ownerOnly(kopie));
    QCOMPARE(win.staBar[0]->text(), QString("Kopie.mdb"));

    // A.mdb exists, so saving under its name is refused and the copy stays the current database.
    platform::enqueueAnswer(a);
    platform::enqueueAnswer("Ok");
    win.mnuSpeichernUnter->trigger();
    // Boxes were not cleared since the first refusal, hence last(). The wording differs from that
    // of the command for a new database.
    QCOMPARE(kit::msgVemoCalls().last().text,
             QString("Die Datenbank existiert schon und kann nicht überschrieben werden."));
    QCOMPARE(fx.setting("KorbanetPfad"), kopie);
}

void TestLendingFiles::notALendingDatabaseKeepsTheOpenOne() {
    LendingFixture fx;
    const QString a = fx.makeLending(fx.root() + "A.mdb", {{{"ISBN", "7"}, {"Name", "Bauer"}}});
    fx.setSetting("KorbanetPfad", a);
    // It has the right ending but holds plain text, so the name alone must not be enough.
    QFile text(fx.root() + "Notizen.mdb");
    text.open(QIODevice::WriteOnly);
    text.write("keine Datenbank");
    text.close();
    // This one is a real database, but of the catalogue kind. Opening without an error is
    // therefore not enough either; the contents have to fit.
    const QString catalogue = fx.root() + "Buch.mdb";
    data::createEmptyDatabase(catalogue, data::Kind::Catalogue);

    LoadedLending w("7");
    lending::frmAusleihung& win = *w.window;
    for (const QString& wrong : {text.fileName(), catalogue}) {
        // Cleared on each pass, so that the count of one holds for each wrong file separately.
        kit::clearMsgVemoCalls();
        platform::enqueueAnswer(wrong);
        platform::enqueueAnswer("Ok");
        win.mnuOeffnen->trigger();
        QCOMPARE(kit::msgVemoCalls().size(), 1);
        QCOMPARE(kit::msgVemoCalls().first().title, QString("frmAusleihung_mnuOeffnen_Click"));
        // Data control, grid, status bar, setting and recent list must all still agree on A.mdb; a
        // half-done switch would show in one of them.
        QCOMPARE(win.Data1().databaseName(), a);
        QCOMPARE(win.grid().rows(), 2);
        QCOMPARE(win.staBar[1]->text(), a);
        QCOMPARE(fx.setting("KorbanetPfad"), a);
        QCOMPARE(fx.setting("OrdnerpfadAusleih0"), QString());
    }
}

void TestLendingFiles::earlierFormatIsAskedFor() {
    LendingFixture fx;
    const QString a = fx.makeLending(fx.root() + "A.mdb", {{{"ISBN", "7"}}});
    fx.setSetting("KorbanetPfad", a);
    const QString jet = fx.root() + "Alt.mdb";
    // The test works on a copy, so the sample in the source tree cannot be changed.
    QVERIFY(QFile::copy(QStringLiteral(FOLIVO_SOURCE_DIR "/tests/data/jet/testV2000.mdb"), jet));
    const QByteArray original = digest(jet);
    LoadedLending w("7");
    kit::clearMsgVemoCalls();
    platform::enqueueAnswer(jet);
    // The second answer declines the question about converting the file.
    platform::enqueueAnswer("Nein");
    w.window->mnuOeffnen->trigger();
    QCOMPARE(kit::msgVemoCalls().size(), 1);
    QCOMPARE(kit::msgVemoCalls().first().title, QString("Datenbank umwandeln"));
    // After "Nein" the file is unchanged byte for byte, no Alt_Kopie.mdb appears beside it, and
    // the window keeps the database it had.
    QCOMPARE(digest(jet), original);
    QVERIFY(!QFile::exists(fx.root() + "Alt_Kopie.mdb"));
    QCOMPARE(w.window->Data1().databaseName(), a);
}

QTEST_MAIN(TestLendingFiles)
#include "tst_lending_files.moc"
