// Commands on the current record: eBooks and media, started programs, web lookups, field labels,
// inventory numbers.
#include "../fixtures/UnusualFiles.h"
#include "CatalogueFixture.h"

#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/CommandSurface.h"
#include "catalogue/EbookMedia.h"
#include "catalogue/FieldLabels.h"
#include "catalogue/InventoryNumbers.h"
#include "catalogue/WebCommands.h"
#include "data/DataControl.h"
#include "data/Database.h"
#include "kit/MsgVemo.h"
#include "kit/MsgVemoDialog.h"
#include "platform/AnsiText.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/Sound.h"
#include "platform/TestSeam.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMediaPlayer>
#include <QTimer>
#include <QVideoWidget>
#include <QtTest>

using catalogue::Buchbox;

namespace {

// Taking the extra fields by value leaves the caller's map alone. Autor and Titel are inserted
// last, so they win over entries of the same name in the extra map.
QVariantMap book(const QString& autor, const QString& titel, QVariantMap more = {}) {
    more.insert("Autor", autor);
    more.insert("Titel", titel);
    return more;
}

// Creates the folder chain first, because QFile does not make folders. Opening with WriteOnly
// empties an existing file, so the content is exactly what was passed. The path is returned so
// that a call can stand directly in an initialiser. A file that cannot be written ends the whole
// run, since later checks would only fail in confusing ways.
QString touch(const QString& path, const QByteArray& content = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    f.write(content);
    return path;
}

// The sign that closes each entry in the eBook and Multimedia fields. A field with one file is the
// path plus this sign, and a second entry follows directly after it.
const QString deg = QString(QChar(0x00B0));

// Shell calls, message boxes and played sounds are kept in lists that outlive a single test, so
// they are emptied on entry. Tests declare this after the fixture and before the viewer.
// Destruction runs in reverse, so the window is gone before recording of shell calls is switched
// off. The destructor leaves the lists as they are, so a test that reads them without this struct
// has to clear them itself.
struct Recorders {
    Recorders() {
        platform::setShellRecorderForTests(true);
        platform::clearShellCalls();
        kit::clearMsgVemoCalls();
        platform::clearSoundsPlayed();
    }
    ~Recorders() { platform::setShellRecorderForTests(false); }
};

// Gives the recorded boxes in call order as "title: text", so that one comparison covers both
// parts as well as the number of boxes.
QStringList boxes() {
    QStringList out;
    for (const kit::MsgVemoCall& c : kit::msgVemoCalls())
        out << c.title + ": " + c.text;
    return out;
}

} // namespace

// Qt Test runs the private slots in order of declaration and runs a slot once for each row of its
// _data partner. A test that needs a window first prepares files and settings in its own
// CatalogueFixture, then builds the catalogue and shows the viewer, because the window reads much
// of this while it is being set up. Boxes are answered from a queue: enqueueAnswer has to come
// before the action that asks, and several answers are used up in the order they were queued.
class TestRecordCommands : public QObject {
    Q_OBJECT
private slots:
    void ebookLists_data();
    void ebookLists();
    void removeEntries_data();
    void removeEntries();
    void removeToTrash();
    void addEbook();
    void playMedia();
    void programs();
    void lookupTerms_data();
    void lookupTerms();
    void webLookups();
    void markedTextCommand_data();
    void markedTextCommand();
    void pagesAndClipboard();
    void labelsFromFile();
    void labelsFileThatIsNoFile_data();
    void labelsFileThatIsNoFile();
    void labelClick();
    void inventoryNumbers();
    void inventoryWithoutStart();
    void inventoryQuestionsKeys();
};

// In these rows %F stands for the folder of test files and # for the database folder; the test
// fills in both. Labels count the entries whose file was found, not the entries stored.
void TestRecordCommands::ebookLists_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("lookup");
    QTest::addColumn<QString>("ebookLabel");
    QTest::addColumn<QString>("ebookShown");
    QTest::addColumn<QString>("mediaShown");
    QTest::newRow("blank") << " " << false << "eBook 0"
                           << ""
                           << "";
    // With two files present the lists open at opposite ends: the eBook list shows the last entry,
    // the media list the first.
    QTest::newRow("two, both there") << "%F/a.pdf°%F/b.pdf°" << false << "eBook 2"
                                     << "%F/b.pdf"
                                     << "%F/a.pdf";
    // Only text closed by a degree sign counts as an entry. The second path lacks it, so the count
    // is 1 and both lists show a.pdf although b.pdf exists.
    QTest::newRow("no closing degree") << "%F/a.pdf°%F/b.pdf" << false << "eBook 1"
                                       << "%F/a.pdf"
                                       << "%F/a.pdf";
    QTest::newRow("missing file") << "%F/fehlt.pdf°%F/a.pdf°" << false << "eBook 1"
                                  << "%F/a.pdf"
                                  << "%F/a.pdf";
    // A degree sign inside a file name splits the name. The value falls apart into "%F/it's; $(rm)
    // " and "x.pdf", neither of which is a file here, so the count is 0.
    QTest::newRow("odd characters") << "%F/it's; $(rm) °x.pdf°" << false << "eBook 0"
                                    << ""
                                    << "";
    // Quotes, blanks and shell characters are plain parts of a name. The test creates this very
    // file, so it has to be found as one entry.
    QTest::newRow("blanks and quotes") << "%F/mit \"Blank\" ; $(x).pdf°" << false << "eBook 1"
                                       << "%F/mit \"Blank\" ; $(x).pdf"
                                       << "%F/mit \"Blank\" ; $(x).pdf";
    // With the lookup switched on, only the file name of the stored path matters. "C:\X\d.pdf"
    // becomes d.pdf, searched for in eBook or Multimedia beside the database, so one value leads
    // to two different files.
    QTest::newRow("stored Windows path, database folder") << "C:\\X\\d.pdf°" << true << "eBook 1"
                                                          << "#eBook/d.pdf"
                                                          << "#Multimedia/d.pdf";
    QTest::newRow("on a missing stick") << "/media/fehlt/a.pdf°" << false << "eBook 0"
                                        << ""
                                        << "";
}

// The same value goes into both fields, so each row checks the eBook and the media list side by
// side.
void TestRecordCommands::ebookLists() {
    QFETCH(QString, value);
    QFETCH(bool, lookup);
    QFETCH(QString, ebookLabel);
    QFETCH(QString, ebookShown);
    QFETCH(QString, mediaShown);
    CatalogueFixture fx;
    // No slash at the end here, because the rows write "%F/a.pdf". The database folder below does
    // end in one, because the rows write "#eBook/d.pdf".
    const QString files = fx.root() + "files";
    const QString db = fx.root() + "db/";
    for (const char* name : {"a.pdf", "b.pdf", "mit \"Blank\" ; $(x).pdf"})
        touch(files + "/" + name);
    touch(db + "eBook/d.pdf");
    touch(db + "Multimedia/d.pdf");
    value.replace("%F", files);
    // Each list has a setting of its own for the folder lookup, the first for eBooks and the
    // second for media. Both must be set before the window is built, as the lists are filled when
    // the record is shown.
    fx.setSetting("BildLadePfad", lookup ? "True" : "False");
    fx.setSetting("MultimediaLadePfad", lookup ? "True" : "False");
    ShownViewer viewer(
        fx.makeCatalogue(db + "e.mdb", {book("A", "T", {{"eBook", value}, {"Multimedia", value}})}));
    Buchbox& w = *viewer.window;
    auto expand = [&](QString s) { return s.replace("%F", files).replace("#", db); };
    QCOMPARE(w.Bez[19]->text(), ebookLabel);
    QCOMPARE(w.cboEbook->currentText(), expand(ebookShown));
    // The short field shows the bare file name. For rows without a hit the expected path is empty,
    // and QFileInfo then gives an empty name as well.
    QCOMPARE(w.txtKurzEbook->text(), QFileInfo(expand(ebookShown)).fileName());
    QCOMPARE(w.cboMultimedia->currentText(), expand(mediaShown));
    // Both labels must carry the same count, so the expected text is made by swapping the leading
    // word: "eBook 2" becomes "Hörbuch und Multimedia 2".
    QCOMPARE(w.Bez[20]->text(), QString(ebookLabel).replace("eBook", "Hörbuch und Multimedia"));
    // The record keeps every entry.
    QCOMPARE(w.txtEbook->text(), value);
}

// The stored value names p1 twice, around p2. $ stands for the folder. An empty answer means the
// box was closed without choosing a button.
void TestRecordCommands::removeEntries_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("stored");
    QTest::newRow("Nein takes both copies off") << "Nein"
                                                << "$/p2°";
    QTest::newRow("Exit changes nothing") << "Exit"
                                          << "$/p1°$/p2°$/p1°";
    QTest::newRow("closed changes nothing") << ""
                                            << "$/p1°$/p2°$/p1°";
}

void TestRecordCommands::removeEntries() {
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    CatalogueFixture fx;
    Recorders rec;
    const QString files = fx.root() + "f";
    touch(files + "/p1");
    touch(files + "/p2");
    const QString value = QString("$/p1°$/p2°$/p1°").replace("$", files);
    fx.setSetting("BildLadePfad", "False");
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "r.mdb", {book("A", "T", {{"eBook", value}})}));
    Buchbox& w = *viewer.window;
    // Fixes which entry the command acts on, whatever entry the list opens with.
    w.cboEbook->setCurrentIndex(0);
    QCOMPARE(w.cboEbook->currentText(), files + "/p1");
    platform::enqueueAnswer(answer);
    w.commands().media().imgEbookKill_Click();
    const auto calls = kit::msgVemoCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().title, QStringLiteral("Löschabfrage"));
    QCOMPARE(calls.first().style, 32);
    QCOMPARE(calls.first().defaultButton, 2);
    QCOMPARE(calls.first().text, files + "/p1\r\n\r\n   Ja = eBook löschen\r\nNein = eBook entfernen");
    QCOMPARE(w.txtEbook->text(), stored.replace("$", files));
    // Holds for every row: "Nein" takes the entry out of the record but leaves the file on disk,
    // and the other two answers touch neither.
    QVERIFY(QFileInfo::exists(files + "/p1"));
    // The record holds the change once it is left.
    w.binding().Data1().updateRecord();
    QCOMPARE(w.binding().Data1().fieldText("eBook"), w.txtEbook->text());
}

// The "Ja" branch, which puts the file itself in the trash as well as removing the entry.
void TestRecordCommands::removeToTrash() {
    CatalogueFixture fx;
    Recorders rec;
    // The desktop trash lies below XDG_DATA_HOME. Pointing it into the fixture's folder before the
    // click keeps the test file out of the real trash of whoever runs the test.
    qputenv("XDG_DATA_HOME", (fx.root() + "xdg").toUtf8());
    const QString only = touch(fx.root() + "m/hörbuch.mp3");
    fx.setSetting("MultimediaLadePfad", "False");
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "t.mdb", {book("A", "T", {{"Multimedia", only + deg}})}));
    Buchbox& w = *viewer.window;
    platform::enqueueAnswer("Ja");
    w.commands().media().imgMultimediaKill_Click();
    // Done before the first check, because a failed check returns from the function at once and
    // would leave the variable set for the tests that follow.
    qunsetenv("XDG_DATA_HOME");
    QVERIFY(!QFileInfo::exists(only));
    QVERIFY(platform::soundsPlayed().last().contains("Matsch.wav"));
    // A field without entries holds one blank, not an empty string. The "blank" row of ebookLists
    // shows that this is read as zero entries.
    QCOMPARE(w.txtMultimediaPfad->text(), QStringLiteral(" "));
    QCOMPARE(w.Bez[20]->text(), QStringLiteral("Hörbuch und Multimedia 0"));
}

// Adding a file puts it into the eBook folder of the storage and appends the new path, closed by a
// degree sign, to the field. The file chooser is answered from the same queue as the boxes.
void TestRecordCommands::addEbook() {
    CatalogueFixture fx;
    Recorders rec;
    const QString source = touch(fx.root() + "quelle/x.pdf", "neu");
    // The same name with different content in both places, so that reading the file afterwards
    // tells which one survived.
    touch(fx.storage() + "eBook/y.pdf", "alt");
    touch(fx.root() + "quelle/y.pdf", "neu");
    fx.setSetting("BildLadePfad", "False");
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "a.mdb", {book("A", "T")}));
    Buchbox& w = *viewer.window;
    catalogue::EbookMedia& media = w.commands().media();
    platform::enqueueAnswer(source);
    media.imgEbookOpen_Click();
    QCOMPARE(w.txtEbook->text(), fx.storage() + "eBook/x.pdf" + deg);
    QVERIFY(QFileInfo::exists(fx.storage() + "eBook/x.pdf"));
    // A file of that name already there is kept.
    platform::enqueueAnswer(fx.root() + "quelle/y.pdf");
    media.imgEbookOpen_Click();
    QFile kept(fx.storage() + "eBook/y.pdf");
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("alt"));
    // Although the stored y.pdf was not overwritten, its entry is still added, so the count goes
    // from 1 to 2.
    QCOMPARE(w.Bez[19]->text(), QStringLiteral("eBook 2"));
    // Cancelled: nothing changes, nothing is said.
    const QString before = w.txtEbook->text();
    platform::enqueueAnswer("");
    media.imgEbookOpen_Click();
    QCOMPARE(w.txtEbook->text(), before);
    QVERIFY(kit::msgVemoCalls().isEmpty());
    // Nothing in this edition shows the add and remove buttons.
    QVERIFY(!media.button("imgEbookOpen")->isVisible());
    QVERIFY(!media.button("imgMultimediaKill")->isVisible());
    QVERIFY(media.button("imgEbookPlay")->isVisible());
}

// The odd capitals in the two names check that the file type is recognised without regard to case.
void TestRecordCommands::playMedia() {
    CatalogueFixture fx;
    Recorders rec;
    const QString song = touch(fx.root() + "m/song.MP3");
    const QString clip = touch(fx.root() + "m/clip.MoV");
    fx.setSetting("MultimediaLadePfad", "False");
    ShownViewer viewer(
        fx.makeCatalogue(fx.root() + "p.mdb", {book("A", "T", {{"Multimedia", song + deg + clip + deg}})}));
    Buchbox& w = *viewer.window;
    // Mouse events and visibility checks need a window that is really on screen, so the test waits
    // for that first.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    catalogue::EbookMedia& media = w.commands().media();
    // The media framework is not started with the window: its video view comes with the first play.
    QVERIFY(w.findChildren<QVideoWidget*>().isEmpty());
    // The media list opens with its first entry, so this plays the song without a selection.
    QTest::mouseClick(media.button("imgMultimediaStart"), Qt::LeftButton);
    QCOMPARE(w.findChildren<QVideoWidget*>().size(), 1);
    QVERIFY(w.findChildren<QVideoWidget*>().first()->isVisible());
    // Playing swaps the frames: the media frame takes the place of the text fields, and stopping
    // swaps them back. Exactly one of the two is visible in either state.
    QVERIFY(w.fraMultimedia->isVisible());
    QVERIFY(!w.fraTextfelder->isVisible());
    QCOMPARE(media.MediaPlayer1()->source(), QUrl::fromLocalFile(song));
    QTest::mouseClick(media.button("imgMultimediaStop"), Qt::LeftButton);
    QVERIFY(w.fraTextfelder->isVisible());
    QVERIFY(!w.fraMultimedia->isVisible());
    // Stopping also lets go of the file. The .mov check further down relies on this: a source that
    // is still empty there proves the clip did not go to the built-in player.
    QVERIFY(media.MediaPlayer1()->source().isEmpty());

    // ".mov" in any case plays in a window of its own; the view stays.
    w.cboMultimedia->setCurrentIndex(1);
    media.imgMultimediaStart_Click();
    QVERIFY(w.fraTextfelder->isVisible());
    QVERIFY(media.MediaPlayer1()->source().isEmpty());

    // No program for the type: said so, with the file's name.
    const QString odd = fx.root() + "m/daten.zzqq"; // gone from the stick
    // The list leaves out files that do not exist, so the path has to be put in by hand to reach
    // the play command.
    w.cboEbook->addItem(odd);
    w.cboEbook->setCurrentText(odd);
    platform::enqueueAnswer("Ok");
    media.imgEbookPlay_Click();
    // Exactly one box also shows that playing the song and the clip before this raised no message.
    const QStringList shown = boxes();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(
        shown.first(),
        QStringLiteral(
            "Buchbox_imgEbookPlay_Click: Keine assoziierte Anwendung zu diesem Dateityp ermittelt.\r\n\r\n"
            "daten.zzqq"));

    w.mnuWinMediaPlayer->trigger();
    QCOMPARE(fx.setting("WinMediaPlayer"), QStringLiteral("Off"));
}

// Each start command looks for its program in the program folder. The blanks in the folder name
// make sure that the path reaches the start call in one piece.
void TestRecordCommands::programs() {
    CatalogueFixture fx;
    Recorders rec;
    const QString dir = fx.root() + "prog mit blank/";
    QDir().mkpath(dir);
    platform::setProgramFolder(dir);
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "s.mdb", {book("A", "T")}));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    platform::enqueueAnswer("Ok");
    w.menuAction("mnuRotundo")->trigger();
    QCOMPARE(boxes(), QStringList{"Rotundo.exe nicht vorhanden: Rotundo.exe nicht gefunden.\r\n\r\n" + dir +
                                  "Rotundo"});
    platform::enqueueAnswer("Ok");
    w.menuAction("mnuBuchStart")->trigger();
    QCOMPARE(boxes().last(), QStringLiteral("Hinweis: Folivo nicht gefunden!"));
    QVERIFY(w.isVisible());

    // One program is laid down without an ending and one with .exe, since either form of the name
    // has to be found.
    touch(dir + "Rotundo");
    touch(dir + "Lumeno.exe");
    w.menuAction("mnuRotundo")->trigger();
    w.menuAction("mnuLumeno")->trigger();
    // Just these two calls: the earlier attempts with missing programs must not have started
    // anything.
    QCOMPARE(platform::shellCalls(),
             QStringList({"start " + dir + "Rotundo", "start " + dir + "Lumeno.exe"}));
    QVERIFY(w.isVisible());

    touch(dir + "Folivo");
    w.menuAction("mnuBuchStart")->trigger();
    QCOMPARE(platform::shellCalls().last(), "start " + dir + "Folivo");
    // The window may close only after control is back in the event loop, so the check is repeated
    // until it holds or times out.
    QTRY_VERIFY(!w.isVisible()); // the viewer ends after starting the full program
}

void TestRecordCommands::lookupTerms_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("transliterate");
    QTest::addColumn<QString>("term");
    // Outer blanks are cut off and inner ones become plus signs. Small ü turns into ue and ß into
    // ss, while the capital Ä is kept and encoded as its UTF-8 bytes C3 84.
    QTest::newRow("umlauts") << " Müller Äbel Groß " << true << "Mueller+%C3%84bel+Gross";
    // Characters with a meaning in a query must be encoded, or the term would end early or change.
    // A real plus becomes %2B because a bare plus already stands for a blank.
    QTest::newRow("query characters") << "A&B #1 50% C+D" << true << "A%26B+%231+50%25+C%2BD";
    QTest::newRow("isbn keeps hyphens") << "3-16-148410-0" << false << "3-16-148410-0";
    // Without transliteration ä stays the same letter and is only encoded, giving %C3%A4 where the
    // other mode would write ae.
    QTest::newRow("isbn umlaut untouched") << "ä 1" << false << "%C3%A4+1";
}

void TestRecordCommands::lookupTerms() {
    QFETCH(QString, field);
    QFETCH(bool, transliterate);
    QFETCH(QString, term);
    QCOMPARE(catalogue::lookupTerm(field, transliterate), term);
}

void TestRecordCommands::webLookups() {
    CatalogueFixture fx;
    Recorders rec;
    // One base address has no slash at the end and the next one has. The expected calls show a
    // single slash after the host in both cases.
    fx.setSetting("WebBuchsuche", "https://shop.test");
    fx.setSetting("WebNationalbibliothek", "https://dnb.test/");
    ShownViewer viewer(fx.makeCatalogue(
        fx.root() + "w.mdb", {book("Müller Äbel Groß", "T", {{"ISBN", "3-16-148410-0"}, {"ISBN13", " "}}),
                              book("Zweiter", "T", {{"DNB", "http://d-nb.info/123"}, {"ISBN13", "978"}}),
                              book("Zz", "T", {{"DNB", "file:///etc/passwd"}})}));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Goes through the three positions until the wanted author is shown, so the test does not
    // depend on the order in which the catalogue sorts its records.
    auto show = [&w](const QString& autor) {
        for (int i = 0; i < 3; ++i) {
            w.binding().Data1().setAbsolutePosition(i);
            if (w.Text[0]->text() == autor)
                return true;
        }
        return false;
    };
    QVERIFY(show("Müller Äbel Groß"));
    QTest::mouseClick(w.BezWeb[0], Qt::LeftButton);
    QTest::mouseClick(w.BezWeb[4], Qt::LeftButton);
    QVERIFY(show("Zweiter"));
    QTest::mouseClick(w.BezWeb[4], Qt::LeftButton);
    QCOMPARE(
        platform::shellCalls(),
        QStringList({"open https://shop.test/s/ref=nb_ss_w?__mk_de_DE=%C5M%C5Z%D5%D1&url=search-alias%3Daps&"
                     "field-keywords=Mueller+%C3%84bel+Gross&x=0&y=0",
                     "open https://dnb.test/3-16-148410-0", "open http://d-nb.info/123"}));
    QCOMPARE(w.BezWeb[4]->text(), QStringLiteral("Deutsche Nationalbibliothek"));
    // A stored entry that is no web address is not opened.
    QVERIFY(show("Zz"));
    platform::enqueueAnswer("Ok");
    w.commands().web().BezWeb_Click(4);
    // Still three calls, so the file: entry was not passed on. The single box counted next is the
    // refusal, which also means the lookups before it ran without a message.
    QCOMPARE(platform::shellCalls().size(), 3);
    QCOMPARE(kit::msgVemoCalls().size(), 1);
}

// A row gives the marked text, the answer to the question, the text the question offers, the call
// expected and the title of a message that follows. A row may have a question, a message or both.
void TestRecordCommands::markedTextCommand_data() {
    QTest::addColumn<QString>("marked");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("preset"); // what the question offers, "" for none
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("message");
    QTest::newRow("link") << "http://x.de/a b"
                          << "http://x.de/a b"
                          << "http://x.de/a b"
                          << "open http://x.de/a b"
                          << "";
    QTest::newRow("link emptied") << "www.x.de"
                                  << ""
                                  << "www.x.de"
                                  << ""
                                  << "";
    QTest::newRow("other scheme refused") << "www.x"
                                          << "javascript:alert(1)"
                                          << "www.x"
                                          << ""
                                          << "Linkausführung";
    QTest::newRow("capitals are no link") << "HTTP-X.DE"
                                          << ""
                                          << "www.HTTP-X.DE"
                                          << ""
                                          << "";
    QTest::newRow("mail") << "a@b.de"
                          << "a@b.de"
                          << "a@b.de"
                          << "open mailto:a@b.de"
                          << "";
    // A path with a drive letter skips the question. The file does not exist, so only the message
    // comes.
    QTest::newRow("missing path") << "C:\\fehlt\\x.pdf"
                                  << ""
                                  << ""
                                  << ""
                                  << "Dateipfad";
    QTest::newRow("word") << "beispiel.de"
                          << "www.beispiel.de"
                          << "www.beispiel.de"
                          << "open http://www.beispiel.de"
                          << "";
}

void TestRecordCommands::markedTextCommand() {
    QFETCH(QString, marked);
    QFETCH(QString, answer);
    QFETCH(QString, preset);
    QFETCH(QString, opened);
    QFETCH(QString, message);
    CatalogueFixture fx;
    Recorders rec;
    platform::clearShownLog();
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "l.mdb", {book("A", "T", {{"Stichworte", marked}})}));
    Buchbox& w = *viewer.window;
    // The command works on the field noted as active, so the index must match the field whose text
    // is selected. Stichworte is shown in Text[13].
    w.AktivesFeld = 13;
    w.Text[13]->selectAll();
    // Only as many answers are queued as boxes are expected, question first and message second, so
    // none is left over for the next row.
    if (!preset.isEmpty())
        platform::enqueueAnswer(answer);
    if (!message.isEmpty())
        platform::enqueueAnswer("Ok");
    w.menuAction("mnuWebLink")->trigger();
    QCOMPARE(platform::shellCalls(), opened.isEmpty() ? QStringList() : QStringList{opened});
    const auto log = platform::shownLog();
    // Walks the log in step with the expected boxes. For the refused scheme the question is entry
    // 0 and the message entry 1, and the size must be 2. Using value() gives an empty title
    // instead of a crash when the log is too short.
    int next = 0;
    if (!preset.isEmpty()) {
        QCOMPARE(log.value(next).value(1), QStringLiteral("Linkausführung"));
        ++next;
    }
    if (!message.isEmpty())
        QCOMPARE(log.value(next).value(1), message);
    QCOMPARE(log.size(), next + (message.isEmpty() ? 0 : 1));
}

void TestRecordCommands::pagesAndClipboard() {
    CatalogueFixture fx;
    Recorders rec;
    fx.setSetting("WebDeepL", "https://deepl.test");
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "d.mdb", {book("A", "Ein Titel")}));
    Buchbox& w = *viewer.window;
    // A known text beforehand, so that the check below can tell an emptied clipboard from one that
    // was never touched.
    QGuiApplication::clipboard()->setText("vorher");
    w.menuAction("mnuDeeplWrite")->trigger();
    QCOMPARE(platform::shellCalls().last(), QStringLiteral("open https://deepl.test/write/"));
    // Nothing marked and no pane focused: the page opens and the clipboard is left empty.
    QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    w.AktivesFeld = 1;
    // Marks the first three characters of "Ein Titel", so exactly "Ein" has to arrive on the
    // clipboard.
    w.Text[1]->setSelection(0, 3);
    w.menuAction("mnuTranslation")->trigger();
    QCOMPARE(platform::shellCalls().last(), QStringLiteral("open https://deepl.test/translate/"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Ein"));

    platform::clearShellCalls();
    platform::enqueueAnswer("Exit");
    w.menuAction("mnuUpdateSuchen")->trigger();
    QVERIFY(platform::shellCalls().isEmpty());
    QCOMPARE(kit::msgVemoCalls().last().text, QStringLiteral("aktuelle Version: " FOLIVO_SUITE_VERSION));
    // Set while the window is already open: the command must read the address when it is
    // triggered, not when the window is built.
    fx.setSetting("Update", "https://update.test/download.html");
    platform::enqueueAnswer("Ok");
    w.menuAction("mnuUpdateSuchen")->trigger();
    w.menuAction("mnuWebsiteAnzeigen")->trigger();
    fx.setSetting("WebTabelleURL", "http://x.de");
    w.menuAction("mnuWebsiteAnzeigen")->trigger();
    QCOMPARE(platform::shellCalls(), QStringList({"open https://update.test/download.html",
                                                  "open http://index.html", "open http://x.de/index.html"}));
}

// Line n of Bez.ini, counted from 0, names label Bez[n]. The file lies beside the database and is
// read while the window is set up, so it has to be written before the viewer exists.
void TestRecordCommands::labelsFromFile() {
    CatalogueFixture fx;
    QStringList lines(26);
    lines[6] = "Kaufdatum";
    // A lone X blanks a label, while an empty line leaves the designed text, as Bez[5] shows
    // below.
    lines[13] = "X";
    // Bez[20] is a counter label, so the name from the file must not replace its text and number.
    lines[20] = "Y";
    lines[15] = "  Ort  ";
    lines[16] = "<b>fett</b>";
    lines[25] = QStringLiteral("Größe");
    QDir().mkpath(fx.root() + "db");
    QVERIFY(platform::writeAnsiLines(fx.root() + "db/Bez.ini", lines));
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "db/b.mdb", {book("A", "T")}));
    Buchbox& w = *viewer.window;
    QCOMPARE(w.Bez[5]->text(), QStringLiteral("Verlag"));
    QCOMPARE(w.Bez[6]->text(), QStringLiteral("Kaufdatum"));
    QCOMPARE(w.Bez[13]->text(), QString());
    QCOMPARE(w.Bez[20]->text(), QStringLiteral("Hörbuch und Multimedia 0"));
    QCOMPARE(w.Bez[15]->text(), QStringLiteral("  Ort  "));
    QCOMPARE(w.Bez[16]->textFormat(), Qt::PlainText);
    // The umlaut and ß went through the ANSI file and must come back unchanged.
    QCOMPARE(w.Bez[25]->text(), QStringLiteral("Größe"));

    // Saved by an editor of today in UTF-8, with a text at line 36: applied up to there, then said.
    QFile utf8(fx.root() + "db/Bez.ini");
    QVERIFY(utf8.open(QIODevice::WriteOnly));
    QByteArray bytes = QString("A\r\nMaße\r\n").toUtf8();
    for (int i = 2; i < 35; ++i)
        bytes += "\r\n";
    bytes += "zu viel\r\nnie gelesen\r\n";
    utf8.write(bytes);
    utf8.close();
    // This test does not use Recorders, so the list of boxes is emptied by hand before counting.
    kit::clearMsgVemoCalls();
    platform::enqueueAnswer("Ok");
    w.BezLaden();
    QCOMPARE(w.Bez[1]->text(), QStringLiteral("Maße"));
    const auto calls = kit::msgVemoCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().title, QStringLiteral("Buchbox_BezLaden"));
    QCOMPARE(calls.first().style, 4);
}

// A pipe without a writer would block on opening or reading, /dev/zero never reaches an end, and
// the large file holds five lines of one mebibyte each.
void TestRecordCommands::labelsFileThatIsNoFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo without a writer") << "fifo";
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("far too large") << "large";
}

void TestRecordCommands::labelsFileThatIsNoFile() {
    // The start must neither wait for ever nor run out of memory: the designed labels stay, a
    // message names the file, and the window goes on.
    QFETCH(QString, kind);
    CatalogueFixture fx;
    QDir().mkpath(fx.root() + "db");
    // The window is opened while there is no Bez.ini. The special file is put in place afterwards,
    // so the one message counted below comes from the direct BezLaden call.
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "db/b.mdb", {book("A", "T")}));
    Buchbox& w = *viewer.window;
    const QString bez = fx.root() + "db/Bez.ini";
    if (kind != "large") {
        QVERIFY(makeSpecialFile(kind, bez));
    } else {
        // The file object lives only in this branch, so it is closed and fully written before the
        // labels are loaded.
        QFile big(bez);
        QVERIFY(big.open(QIODevice::WriteOnly));
        const QByteArray line(1024 * 1024, 'x');
        for (int i = 0; i < 5; ++i)
            big.write(line + "\r\n");
    }
    kit::clearMsgVemoCalls();
    platform::enqueueAnswer("Ok");
    w.BezLaden();
    const auto calls = kit::msgVemoCalls();
    QCOMPARE(calls.size(), 1);
    QVERIFY2(calls.first().text.contains("Bez.ini"), qPrintable(calls.first().text));
    QCOMPARE(w.Bez[5]->text(), QStringLiteral("Verlag"));
}

void TestRecordCommands::labelClick() {
    CatalogueFixture fx;
    platform::clearShownLog();
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "c.mdb", {book("A", "T")}));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.Bez[23], Qt::LeftButton); // "Note": a counter, not renamed
    QTest::mouseClick(w.Bez[19], Qt::LeftButton);
    // Neither counter label may have asked anything. No answer is queued up to here, and the first
    // one follows only for the click on a real label.
    QVERIFY(platform::shownLog().isEmpty());
    platform::enqueueAnswer("Herausgeber");
    QTest::mouseClick(w.Bez[5], Qt::LeftButton);
    QCOMPARE(platform::shownLog().size(), 1);
    QCOMPARE(platform::shownLog().first().value(1), QStringLiteral("Bezeichung eingeben"));
    QCOMPARE(w.Bez[5]->text(), QStringLiteral("Herausgeber"));
    // An empty answer counts as cancelled: the label keeps the name given before and is not
    // blanked.
    platform::enqueueAnswer("");
    QTest::mouseClick(w.Bez[5], Qt::LeftButton);
    QCOMPARE(w.Bez[5]->text(), QStringLiteral("Herausgeber"));
}

// InventarNr.dat has two lines: a mask of zeros whose length sets the width, and the next number
// to hand out. The test follows this file through starting, taking, refusing and restarting a
// number, and then through the limits of the width.
void TestRecordCommands::inventoryNumbers() {
    CatalogueFixture fx;
    kit::clearMsgVemoCalls();
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "db/i.mdb", {book("A", "T"), book("B", "U")}));
    Buchbox& w = *viewer.window;
    const QString file = fx.root() + "db/InventarNr.dat";
    // Opens the file anew on each call, so it sees what the last command wrote. "(none)" tells a
    // missing file from an empty one.
    auto bytes = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    platform::enqueueAnswer("  00001 ");
    w.menuAction("mnuInventarBeginnen")->trigger();
    // The blanks around the answer are dropped. The mask takes its width from the rest: "00001"
    // has five digits and gives "00000".
    QCOMPARE(bytes(), QByteArray("00000\r\n00001\r\n"));

    platform::enqueueAnswer("Ja");
    w.menuAction("mnuInventarNrEinfuegen")->trigger();
    QCOMPARE(kit::msgVemoCalls().last().text, QStringLiteral("fortlaufende Inventar-Nr.: 00001 übernehmen?"));
    QCOMPARE(w.Text[11]->text(), QStringLiteral("00001"));
    QCOMPARE(bytes(), QByteArray("00000\r\n00002\r\n"));
    // The number is in the book before the file moves on.
    data::Database check;
    QVERIFY(check.open(fx.root() + "db/i.mdb"));
    QCOMPARE(check.scalar("select Inventar from Buch where Autor = 'A'").toString(), QStringLiteral("00001"));
    check.close();

    platform::enqueueAnswer("Nein");
    w.menuAction("mnuInventarNrEinfuegen")->trigger();
    QCOMPARE(bytes(), QByteArray("00000\r\n00002\r\n"));

    // A new start replaces the stored one only after a clear "Ja".
    platform::enqueueAnswer("");
    w.menuAction("mnuInventarBeginnen")->trigger();
    QCOMPARE(bytes(), QByteArray("00000\r\n00002\r\n"));
    // Two boxes come in a row here, first the confirmation and then the new number. "17" has two
    // digits, so the mask shrinks to "00".
    platform::enqueueAnswer("Ja");
    platform::enqueueAnswer("17");
    w.menuAction("mnuInventarBeginnen")->trigger();
    QCOMPARE(bytes(), QByteArray("00\r\n17\r\n"));

    // The number may outgrow its mask: after 99 comes 100, with three digits, while the mask stays
    // "00". The mask is a minimum width, not a limit.
    QVERIFY(platform::writeAnsiLines(file, {"00", "99"}));
    platform::enqueueAnswer("Ja");
    w.menuAction("mnuInventarNrEinfuegen")->trigger();
    QCOMPARE(w.Text[11]->text(), QStringLiteral("99"));
    QCOMPARE(bytes(), QByteArray("00\r\n100\r\n"));

    // Thirty digits are more than a 64-bit integer can hold, so the filling up with zeros has to
    // work on text. The 7 comes out as 29 zeros and a 7.
    const QString mask(30, QLatin1Char('0'));
    QVERIFY(platform::writeAnsiLines(file, {mask, "7"}));
    platform::enqueueAnswer("Ja");
    w.menuAction("mnuInventarNrEinfuegen")->trigger();
    QCOMPARE(w.Text[11]->text(), QString(29, QLatin1Char('0')) + "7");

    // Twenty-five nines do not fit into a 64-bit integer. The command must report this and leave
    // the file exactly as it was.
    QVERIFY(platform::writeAnsiLines(file, {mask, QString(25, QLatin1Char('9'))}));
    platform::enqueueAnswer("Ok");
    w.menuAction("mnuInventarNrEinfuegen")->trigger();
    QCOMPARE(kit::msgVemoCalls().last().title, QStringLiteral("Buchbox_mnuInventarNrEinfuegen_Click"));
    QCOMPARE(bytes(), (mask + "\r\n" + QString(25, QLatin1Char('9')) + "\r\n").toLatin1());

    w.mnuInventarAutoeinfuegen->trigger();
    QCOMPARE(fx.setting("InventarAuto"), QStringLiteral("ein"));
}

void TestRecordCommands::inventoryWithoutStart() {
    CatalogueFixture fx;
    kit::clearMsgVemoCalls();
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "db/n.mdb", {book("A", "T")}));
    Buchbox& w = *viewer.window;
    // One click leads through three boxes, and the answers are queued in that order: the note that
    // a start is missing, the start number, and the question whether to take it. The 5 goes into
    // the book and the file moves on to 6 with the mask "0".
    platform::enqueueAnswer("Ok"); // no start number yet
    platform::enqueueAnswer("5");  // the start number
    platform::enqueueAnswer("Ja");
    w.menuAction("mnuInventarNrEinfuegen")->trigger();
    const auto calls = kit::msgVemoCalls();
    QCOMPARE(calls.first().title, QStringLiteral("Startnummer festlegen"));
    QCOMPARE(calls.last().text, QStringLiteral("fortlaufende Inventar-Nr.: 5 übernehmen?"));
    QCOMPARE(w.Text[11]->text(), QStringLiteral("5"));
    QFile f(fx.root() + "db/InventarNr.dat");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("0\r\n6\r\n"));
}

// Enter takes the offered number; Esc keeps the start number already given.
void TestRecordCommands::inventoryQuestionsKeys() {
    CatalogueFixture fx;
    fx.setSetting("Show Tips at Startup", "0");
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "db/k.mdb", {book("A", "T")}));
    Buchbox& w = *viewer.window;
    const QString file = fx.root() + "db/InventarNr.dat";
    QVERIFY(platform::writeAnsiLines(file, {"000", "007"}));
    auto bytes = [&file] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
    };
    // From here on the boxes are real dialogs and no longer answered from the queue, because the
    // test is about what the keys do. It is switched back at the end for the sake of other tests.
    platform::allowRealBoxes(true);
    // Waits for the box, presses the key on it and names any box that follows before closing it.
    auto pressOnNextBox = [](Qt::Key key, std::shared_ptr<QString> title) {
        auto* poll = new QTimer;
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, [poll, key, title] {
            auto* box = qobject_cast<kit::MsgVemoDialog*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // Stopped before the key is sent, so that a following box does not get the key too.
            // The timer is inside its own signal here, so it is deleted later and not at once.
            poll->stop();
            poll->deleteLater();
            *title = box->windowTitle();
            // The key goes to the widget with the focus, as it would from a keyboard, so the box's
            // real default button is what gets tested.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, key);
            if (box->isVisible()) { // the key did nothing: leave without an answer
                *title += " (stayed open)";
                box->close();
            }
            // Looks once more after 300 ms. A second box is noted in the title, which makes the
            // comparison fail, and is rejected so that the command cannot wait for ever.
            QTimer::singleShot(300, [title] {
                if (auto* next = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    *title += " then " + next->windowTitle();
                    next->reject();
                }
            });
        });
        poll->start();
    };
    auto title = std::make_shared<QString>();
    pressOnNextBox(Qt::Key_Return, title);
    w.menuAction("mnuInventarNrEinfuegen")->trigger();
    // Longer than the 300 ms of the delayed look, so the title is final when it is compared.
    QTest::qWait(400); // a box after the answer would show by now
    QCOMPARE(*title, QStringLiteral("Inventar-Nr."));
    QCOMPARE(w.Text[11]->text(), QStringLiteral("007"));
    QCOMPARE(bytes(), QByteArray("000\r\n008\r\n"));

    // Return is tested along with Escape because the offered button must not be "Ja": both keys
    // have to leave the stored 008 alone, and no question for a new number may follow.
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        // Empties the shared string itself instead of making a new one, so each key starts with a
        // clean title.
        title->clear();
        pressOnNextBox(key, title);
        w.menuAction("mnuInventarBeginnen")->trigger();
        QTest::qWait(400); // a box after the answer would show by now
        QCOMPARE(*title, QStringLiteral("Sicherheitsabfrage"));
        QCOMPARE(bytes(), QByteArray("000\r\n008\r\n"));
    }
    platform::allowRealBoxes(false);
}

// Supplies main() with the application object that the widgets need. The moc file is included
// after it because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestRecordCommands)
#include "tst_record_commands.moc"
