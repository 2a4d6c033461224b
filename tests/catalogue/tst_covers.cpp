/*
 * Checks how the catalogue window lists, shows, loads, removes, enlarges and scans book covers,
 * which come either from files named in the Bildpfad column or from picture bytes in the Bild
 * column. A test writes its settings and a small database through a fresh CatalogueFixture, opens
 * a window on them, drives the widgets and reads back labels, pixmaps and stored values. Settings
 * go in before the window is built, and answers to message boxes are queued before the action that
 * asks. An edit reaches the database when the record is left, so tests of saving call moveNext
 * before they read the file.
 */
#include "CatalogueFixture.h"

#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/CoverPictures.h"
#include "catalogue/SaneScanner.h"
#include "data/DataControl.h"
#include "data/Database.h"
#include "platform/TestSeam.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using catalogue::Buchbox;
using viewer::ViewerState;

namespace {
// Ends a path in the Bildpfad column, including the last one: two covers are stored as path, sign,
// path, sign. A path without the sign after it is not counted as an entry.
const QString kG(QChar(0x00B0));

// Works on its own copy of the extra columns; an Autor or Titel already in them would be replaced,
// since a map holds one value per key.
QVariantMap book(const QString& autor, const QString& titel, QVariantMap more = {}) {
    more.insert("Autor", autor);
    more.insert("Titel", titel);
    return more;
}

// Reads through a second connection, so the result is what has reached the file and not what the
// window still holds unsaved. The column name is pasted into the SQL because a placeholder can
// stand for values but not for names; pass fixed names here. A database that does not open gives
// an invalid QVariant, which reads as an empty string.
QVariant storedValue(const QString& db, const QString& column, const QString& autor) {
    data::Database d;
    if (!d.open(db))
        return {};
    return d.scalar(QStringLiteral("select %1 from Buch where Autor = ?").arg(column), {autor});
}
} // namespace

// Qt Test runs the private slots as test functions and initTestCase before them; a slot ending in
// _data fills the table of rows for the test of the same name.
class TestCovers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void coverList_data();
    void coverList();
    void modeFollowsRecord();
    void removePath_data();
    void removePath();
    void loadCoverKeepsExistingFile();
    void missingEntryChosen();
    void enlargeAndHide();
    void oversizedCoverNotDecoded_data();
    void oversizedCoverNotDecoded();
    void scanThroughSane_data();
    void scanThroughSane();

private:
    // A member and not a local, because the folder is deleted with its object while the
    // environment variable keeps pointing to it for the whole run.
    QTemporaryDir m_saneConfig;
};

void TestCovers::initTestCase() {
    // SANE's test backend stands in for a scanner; nothing else is configured.
    QFile dll(m_saneConfig.filePath("dll.conf"));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    dll.close();
    QFile test(m_saneConfig.filePath("test.conf"));
    QVERIFY(test.open(QIODevice::WriteOnly));
    // Two devices make the names test:0 and test:1; scanThroughSane picks the first. With these
    // defaults an area 80 mm wide at 50 dpi gives about 157 pixels, well above the width that test
    // asks for.
    test.write("number_of_devices 2\nmode Color\ndepth 8\nresolution_min 1.0\nresolution_max 1200.0\n"
               "resolution_quant 1.0\nresolution 50.0\ntest-picture \"Color pattern\"\ngeometry_min 0.0\n"
               "geometry_max 200.0\ngeometry_quant 1.0\ntl_x 0.0\ntl_y 0.0\nbr_x 80.0\nbr_y 100.0\n");
    test.close();
    // SANE looks up its configuration folder in the environment when it starts, so this has to be
    // set before a test first asks for devices.
    qputenv("SANE_CONFIG_DIR", m_saneConfig.path().toLocal8Bit());
}

// Further placeholders: {o} is a picture outside the database folder, {d} a folder, {t} a file
// named like a picture that holds plain text. The paths depend on the fixture's folder, so the
// test fills them in.
void TestCovers::coverList_data() {
    QTest::addColumn<QString>("value"); // {a}, {b} existing files, {m} missing
    QTest::addColumn<bool>("fromDatabase");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("entries");
    // A single blank is what removing the last path leaves behind, so it has to read as no cover
    // at all.
    QTest::newRow("blank") << " " << false << "kein externes Cover vorhanden" << 0;
    QTest::newRow("no degree sign") << "{a}" << false << "0 externe Bilder" << 0;
    QTest::newRow("one") << "{a}" + kG << false << "1 externes Cover" << 1;
    QTest::newRow("two and a missing one")
        << "{a}" + kG + "{m}" + kG + "{b}" + kG << false << "2 externe Bilder" << 2;
    // With BildLadePfad on, the stored folder does not count: C:\Alt\Bilder\a.png is found as
    // Bilder/a.png beside the database, while D:\fehlt.png matches nothing there, so one of two
    // entries remains.
    QTest::newRow("windows paths from database folder")
        << "C:\\Alt\\Bilder\\a.png" + kG + "D:\\fehlt.png" + kG << true << "1 externes Cover" << 1;
    // The file does exist at its stored path; it still drops out because the search is confined to
    // the database folder.
    QTest::newRow("elsewhere, looked up in database folder") << "{o}" + kG << true << "0 externe Bilder" << 0;
    // Cutting this value at the signs gives an empty piece, the path, another empty piece and two
    // blanks; just the path may count.
    QTest::newRow("degree signs in odd places")
        << kG + "{a}" + kG + kG + "  " << false << "1 externes Cover" << 1;
    QTest::newRow("windows path kept as stored")
        << "C:\\Alt\\Bilder\\a.png" + kG << false << "0 externe Bilder" << 0;
    // The folder is dropped, but the text file stays in the list: being an entry takes an existing
    // file, not a readable picture.
    QTest::newRow("a folder and a file that is no picture")
        << "{d}" + kG + "{t}" + kG << false << "1 externes Cover" << 1;
}

void TestCovers::coverList() {
    QFETCH(QString, value);
    QFETCH(bool, fromDatabase);
    CatalogueFixture fx;
    const QString dbFolder = fx.root() + "kat/";
    QDir().mkpath(dbFolder);
    const QString a = fx.writePicture(dbFolder + "Bilder/a.png", Qt::red);
    const QString b = fx.writePicture(dbFolder + "Bilder/b.png", Qt::blue);
    const QString o = fx.writePicture(fx.root() + "anderswo/o.png", Qt::green);
    QFile text(dbFolder + "kein Bild.png");
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("kein Bild");
    text.close();
    value.replace("{a}", a).replace("{b}", b).replace("{o}", o).replace("{m}", fx.root() + "fehlt.png");
    value.replace("{d}", dbFolder + "Bilder").replace("{t}", text.fileName());
    fx.setSetting("BildLadePfad", fromDatabase ? "True" : "False");
    fx.setSetting(QStringLiteral("HäkchenBildpfad"), "1");
    const QString db = fx.makeCatalogue(dbFolder + "k.mdb", {book("A", "T", {{"Bildpfad", value}})});
    // Declared before the window, so it is destroyed after it.
    ViewerState state;
    state.StartDatei = db;
    Buchbox w(state);
    w.FormLoad();
    w.chkBildpfad->setChecked(true);
    // Called directly because setChecked sends no toggled signal when the box is already ticked,
    // and the list would then not be rebuilt here.
    w.BildpfadListe();
    QTEST(w.Bez[14]->text(), "label");
    QTEST(w.cboBildpfad->count(), "entries");
    QFETCH(int, entries);
    // The expected picture follows from the first entry and not from the count: the row with the
    // text file has one entry and still no picture. With no entries the reader is not asked.
    const bool picture = entries > 0 && QImageReader(w.cboBildpfad->itemText(0)).canRead();
    QCOMPARE(w.imgBildpfad->pixmap().isNull(), !picture);
}

// Four books cover the combinations: both kinds, stored only, none, and stored bytes that are no
// picture. The ticked box and the visible label must follow the record each time.
void TestCovers::modeFollowsRecord() {
    CatalogueFixture fx;
    const QString pic = fx.writePicture(fx.root() + "ext.png", Qt::red);
    fx.setSetting("BildLadePfad", "False");
    fx.setSetting(QStringLiteral("HäkchenBildpfad"), "1");
    // 50 MB that start like a picture and are none.
    QByteArray kaputt("\x89PNG\r\n\x1a\n");
    // The signature is a real PNG one, but the bytes after it form no chunk, so a check of the
    // first bytes alone would take this for a cover.
    kaputt.append(QByteArray(50 * 1024 * 1024, '\x7f'));
    const QString db =
        fx.makeCatalogue(fx.root() + "m.mdb",
                         {book("A", "beide", {{"Bildpfad", pic + kG}, {"Bild", fx.pictureBytes(Qt::blue)}}),
                          book("B", "nur intern", {{"Bild", fx.pictureBytes(Qt::green)}}), book("C", "keins"),
                          book("D", "kein Bild", {{"Bild", kaputt}})});
    ViewerState state;
    state.StartDatei = db;
    Buchbox w(state);
    w.FormLoad();
    // Both kinds, external chosen: the external cover and its path.
    QVERIFY(w.chkBildpfad->isChecked());
    // The window is not shown in this test, so isVisible would be false for its children whatever
    // their state; isHidden tells whether a widget itself was hidden.
    QVERIFY(!w.imgBildpfad->isHidden());
    QCOMPARE(w.cboBildpfad->currentText(), pic);
    // Red is the external file and blue the stored picture, so the colour proves which of the two
    // is on display.
    QCOMPARE(w.imgBildpfad->pixmap().toImage().pixelColor(1, 1), QColor(Qt::red));
    // Only a stored cover: the view switches to it.
    QVERIFY(w.binding().Data1().moveNext());
    QVERIFY(!w.chkBildpfad->isChecked());
    QVERIFY(!w.Bild1->isHidden());
    QCOMPARE(w.Bez[14]->text(), QStringLiteral("Cover intern (Datenbank)"));
    QVERIFY(!w.Bild1->pixmap().isNull());
    // Neither: back on the external side with no picture.
    QVERIFY(w.binding().Data1().moveNext());
    QVERIFY(w.chkBildpfad->isChecked());
    QVERIFY(w.imgBildpfad->pixmap().isNull());
    // A stored cover that is no picture counts as none: the external side, empty.
    QVERIFY(w.binding().Data1().moveFirst());
    // Going back to the first record beforehand means D is reached from a book with both covers,
    // so a picture left over from there would show up in the checks below.
    QVERIFY(w.binding().Data1().moveLast());
    QCOMPARE(w.Text[0]->text(), QStringLiteral("D"));
    QVERIFY(w.Bild1->pixmap().isNull());
    QVERIFY(w.chkBildpfad->isChecked());
    QVERIFY(w.imgBildpfad->pixmap().isNull());
}

void TestCovers::removePath_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("value"); // {p}, {q} existing files
    QTest::addColumn<QString>("after");
    // The first path stands in the value twice, and a single removal has to take out both copies
    // while keeping the other path with its sign.
    QTest::newRow("every copy goes") << "Ja"
                                     << "{p}" + kG + "{q}" + kG + "{p}" + kG << "{q}" + kG;
    // The field is left holding one blank, not an empty string.
    QTest::newRow("last one leaves a blank") << "Ja"
                                             << "{p}" + kG << " ";
    QTest::newRow("no keeps it") << "Nein"
                                 << "{p}" + kG << "{p}" + kG;
    QTest::newRow("closed box keeps it") << ""
                                         << "{p}" + kG << "{p}" + kG;
}

void TestCovers::removePath() {
    QFETCH(QString, answer);
    QFETCH(QString, value);
    QFETCH(QString, after);
    CatalogueFixture fx;
    const QString p = fx.writePicture(fx.root() + "p.png", Qt::red);
    const QString q = fx.writePicture(fx.root() + "q.png", Qt::blue);
    value.replace("{p}", p).replace("{q}", q);
    after.replace("{p}", p).replace("{q}", q);
    fx.setSetting("BildLadePfad", "False");
    fx.setSetting(QStringLiteral("HäkchenBildpfad"), "1");
    // The second book gives moveNext somewhere to go; leaving the first record is what saves it.
    const QString db =
        fx.makeCatalogue(fx.root() + "r.mdb", {book("A", "T", {{"Bildpfad", value}}), book("B", "U")});
    ViewerState state;
    state.StartDatei = db;
    Buchbox w(state);
    w.FormLoad();
    // The menu entry acts on the path chosen in the list, so the test first makes sure that it is
    // the one to be removed.
    QCOMPARE(w.cboBildpfad->currentText(), p);
    platform::enqueueAnswer(answer);
    w.mnuBildpfadEntfernen->trigger();
    QCOMPARE(w.txtBildpfad->text(), after);
    // Stored when the record is left.
    QVERIFY2(w.binding().Data1().moveNext(), qPrintable(w.binding().Data1().lastError().text()));
    QCOMPARE(storedValue(db, "Bildpfad", "A").toString(), after);
    // Just the reference is taken out of the record; the picture on disk stays, whatever the
    // answer was.
    QVERIFY(QFileInfo::exists(p));
}

// A chosen picture is taken into the Bilder folder of the storage. If a file of that name is there
// already, it is kept and the record points to it; otherwise the chosen file is copied. The two
// files named cover.png differ in colour to tell which one survived.
void TestCovers::loadCoverKeepsExistingFile() {
    CatalogueFixture fx;
    fx.setSetting("BildLadePfad", "False");
    const QString db = fx.makeCatalogue(fx.root() + "l.mdb", {book("A", "T"), book("B", "U")});
    ViewerState state;
    state.StartDatei = db;
    Buchbox w(state);
    w.FormLoad();
    const QString existing = fx.writePicture(fx.storage() + "Bilder/cover.png", Qt::green);
    const QString chosen = fx.writePicture(fx.root() + "neu/cover.png", Qt::red);
    const QString fresh = fx.writePicture(fx.root() + "neu/frisch.png", Qt::blue);

    platform::enqueueAnswer(chosen);
    w.mnuBildLaden->trigger();
    QCOMPARE(QImage(existing).pixelColor(0, 0), QColor(Qt::green));
    QCOMPARE(w.txtBildpfad->text(), existing + kG);

    platform::enqueueAnswer(fresh);
    w.mnuBildLaden->trigger();
    QVERIFY(QFileInfo::exists(fx.storage() + "Bilder/frisch.png"));
    // The new path is added behind the earlier one, so the first cover keeps its place.
    QCOMPARE(w.txtBildpfad->text(), existing + kG + fx.storage() + "Bilder/frisch.png" + kG);

    // Cancelling changes nothing.
    platform::enqueueAnswer("");
    w.mnuBildLaden->trigger();
    QVERIFY(w.binding().Data1().moveNext());
    QCOMPARE(storedValue(db, "Bildpfad", "A").toString(),
             existing + kG + fx.storage() + "Bilder/frisch.png" + kG);
}

void TestCovers::missingEntryChosen() {
    CatalogueFixture fx;
    fx.setSetting("BildLadePfad", "False");
    fx.setSetting(QStringLiteral("HäkchenBildpfad"), "1");
    const QString a = fx.writePicture(fx.root() + "a.png", Qt::red);
    const QString b = fx.writePicture(fx.root() + "b.png", Qt::blue);
    const QString db =
        fx.makeCatalogue(fx.root() + "c.mdb", {book("A", "T", {{"Bildpfad", a + kG + b + kG}})});
    ViewerState state;
    state.StartDatei = db;
    Buchbox w(state);
    w.FormLoad();
    // Deleted after loading, while the list already holds it; a file missing earlier would not
    // have become an entry.
    QFile::remove(b);
    // Empties the log so that the count below covers this one choice.
    platform::clearShownLog();
    platform::enqueueAnswer("Ok");
    w.cboBildpfad->setCurrentIndex(1);
    // Setting the index from code sends no activated signal as a user's choice does, so the
    // handler is called by hand.
    w.covers().showChosenEntry();
    const auto log = platform::shownLog();
    QCOMPARE(log.size(), 1);
    QCOMPARE(log.first().value(1), QStringLiteral("Cover laden und anzeigen"));
    QCOMPARE(log.first().value(2), "Cover nicht gefunden\r\n\r\n" + b);
    // The picture shown before stays in place when the chosen file is gone.
    QCOMPARE(w.imgBildpfad->pixmap().toImage().pixelColor(1, 1), QColor(Qt::red));
}

void TestCovers::enlargeAndHide() {
    CatalogueFixture fx;
    fx.setSetting(QStringLiteral("HäkchenBildpfad"), "0");
    const QString db = fx.makeCatalogue(fx.root() + "e.mdb",
                                        {book("A", "T", {{"Bild", fx.pictureBytes(Qt::blue, {120, 160})}})});
    // This test needs a window on screen: it asks for isVisible and sends real mouse clicks.
    ShownViewer viewer(db);
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.Bild1->isVisible());
    QTest::mouseClick(w.Bild1, Qt::LeftButton);
    QVERIFY(w.picBuchGross->isVisible());
    // The enlarged cover takes the picture's own size, 120 by 160, and sits in the top right
    // corner of fraBuch.
    QCOMPARE(w.picBuchGross->size(), QSize(120, 160));
    QCOMPARE(w.picBuchGross->geometry().right(), w.fraBuch->geometry().right());
    QCOMPARE(w.picBuchGross->y(), w.fraBuch->y());
    QTest::mouseClick(w.picBuchGross, Qt::LeftButton);
    QVERIFY(!w.picBuchGross->isVisible());
}

// A picture whose header claims more pixels than any cover has is not decoded, stored or external,
// shown or enlarged; a cover counts as none then.
void TestCovers::oversizedCoverNotDecoded_data() {
    QTest::addColumn<bool>("stored");
    QTest::newRow("stored") << true;
    QTest::newRow("external") << false;
}

void TestCovers::oversizedCoverNotDecoded() {
    QFETCH(bool, stored);
    CatalogueFixture fx;
    QImage huge(9000, 8000, QImage::Format_Mono); // 72 million pixels in a few kilobytes
    // One value throughout lets the 9 MB of raw pixels (1125 bytes in each of 8000 rows) shrink to
    // a tiny PNG.
    huge.fill(1);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly));
    QVERIFY(huge.save(&buffer, "PNG"));
    const QString file = fx.root() + "riesig.png";
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(png);
    f.close();
    fx.setSetting("BildLadePfad", "False");
    // Opens the window on the side that holds the picture, so that side is the one put to the
    // test.
    fx.setSetting(QStringLiteral("HäkchenBildpfad"), stored ? "0" : "1");
    const QString db = fx.makeCatalogue(
        fx.root() + "r.mdb",
        {book("A", "T", stored ? QVariantMap{{"Bild", png}} : QVariantMap{{"Bildpfad", file + kG}})});
    ShownViewer viewer(db);
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(w.Bild1->pixmap().isNull());
    QVERIFY(w.imgBildpfad->pixmap().isNull());
    // Called directly, as the enlarging path must refuse the picture by itself and not rely on the
    // small view being empty. True asks for the stored cover, false for the external one.
    w.covers().enlarge(stored);
    QVERIFY(w.picBuchGross->pixmap().isNull());
}

void TestCovers::scanThroughSane_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("into the database") << "Nein";
    QTest::newRow("shown outside") << "Ja";
    QTest::newRow("exit") << "Exit";
}

// Two questions come up during a scan, first the device and then where the picture goes, so the
// answers are queued in that order.
void TestCovers::scanThroughSane() {
    QFETCH(QString, answer);
    CatalogueFixture fx;
    fx.setSetting(QStringLiteral("HäkchenBildpfad"), "1");
    const QString db = fx.makeCatalogue(fx.root() + "s.mdb", {book("A", "T"), book("B", "U")});
    ViewerState state;
    state.StartDatei = db;
    Buchbox w(state);
    w.FormLoad();
    // Stops here with a clear failure if SANE did not pick up the test configuration.
    QVERIFY(catalogue::scanner::devices().contains("test:0"));
    platform::enqueueAnswer("test:0");
    platform::enqueueAnswer(answer);
    w.mnuBildScannen->trigger();
    // The scan lands on the clipboard for all three answers, even when it is then not kept.
    QVERIFY(!QGuiApplication::clipboard()->image().isNull());
    if (answer == "Nein") {
        QVERIFY(!w.chkBildpfad->isChecked());
        QVERIFY(!w.Bild1->pixmap().isNull());
        // Leaving the record writes the scan to the database, where it must decode as a picture
        // again.
        QVERIFY(w.binding().Data1().moveNext());
        QImage stored;
        QVERIFY(stored.loadFromData(storedValue(db, "Bild", "A").toByteArray()));
        QVERIFY(stored.width() > 10);
    } else if (answer == "Ja") {
        QVERIFY(w.chkBildpfad->isChecked());
        QVERIFY(!w.imgBildpfad->pixmap().isNull());
    } else {
        // After Exit neither side shows anything.
        QVERIFY(w.imgBildpfad->pixmap().isNull());
        QVERIFY(w.Bild1->pixmap().isNull());
    }
}

// Widgets need the QApplication this macro creates. The moc file is included below because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestCovers)
#include "tst_covers.moc"
