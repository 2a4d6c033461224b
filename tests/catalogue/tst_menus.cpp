// Every menu entry, button and icon of the main window as the user meets them.
#include "CatalogueFixture.h"

#include "catalogue/Buchbox.h"
#include "catalogue/CommandSurface.h"
#include "kit/MsgVemo.h"
#include "platform/Help.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/TestSeam.h"
#include "platform/Twips.h"
#include "richtext/RichTextBox.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using catalogue::Buchbox;

namespace {
// Gives just author and title; the tests that use this row need a catalogue with one book in it,
// not any particular contents.
QVariantMap book(const QString& autor, const QString& titel) {
    return {{"Autor", autor}, {"Titel", titel}};
}

// The menu an entry stands in, by the menu's own name.
QString menuOf(QAction* a) {
    // Climbs the chain of QObject parents, so the nearest QMenu above the entry decides. An entry
    // merely added to a menu but owned by another object would not be found in that menu, which
    // makes the parent of each QAction part of what entries() checks.
    for (QObject* p = a->parent(); p; p = p->parent()) {
        if (qobject_cast<QMenu*>(p))
            return p->objectName();
    }
    // Reached when no parent is a QMenu. The empty name equals no row of entries_data(), since
    // each row names a menu.
    return {};
}
} // namespace

// Checks the window in two ways. Where only its built state matters, a test makes a bare Buchbox
// on a fresh ViewerState and never shows it; where shortcuts, mouse presses, stored settings or
// paths count, it opens a one-book catalogue through ShownViewer. Slots ending in _data supply
// rows to the slot of the same name, which QtTest runs once per row. To see that a command was
// called without its effects, tests cut the action's connections or switch on the recorders of the
// platform layer.
class TestMenus : public QObject {
    Q_OBJECT
private slots:
    void init();
    void entries_data();
    void entries();
    void menusInOrder();
    void hiddenShortcutsDoNothing();
    void buttonsDispatch_data();
    void buttonsDispatch();
    void scanIconPressedLook();
    void programFont();
    void helpAndStorageFolder();
    void documentationPromisesOnlyWhatIsReachable_data();
    void documentationPromisesOnlyWhatIsReachable();
};

// QtTest calls this before every test and every data row. Both logs outlive a single test, so
// without clearing them the check for an empty shownLog() and the count of exactly one message in
// programFont() would also see what earlier tests left.
void TestMenus::init() {
    platform::clearShownLog();
    kit::clearMsgVemoCalls();
}

// The tag of each row is the object name of the action, and entries() looks the action up by it. A
// new row therefore needs the exact name, and a renamed action needs its row renamed too.
void TestMenus::entries_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("check"); // -1 no check mark, 0 unchecked, 1 checked when built
    // Plain literals, turned into QString only when the rows are added. The fields stand in the
    // order of the columns above, after the name that becomes the tag.
    struct Row {
        const char* name;
        const char* menu;
        const char* caption; // "" for a separator
        const char* shortcut;
        bool shown;
        int check;
    };
    // "shown" is the entry's own visibility as built, not that of its menu. All rows of
    // mnuInternet are false here, and menusInOrder() expects that whole menu to be missing from
    // the visible ones. The ampersands are compared as well, so moving a mnemonic to another
    // letter fails the row.
    const Row rows[] = {
        {"mnuOeffnen", "MenuDatei", "&Öffnen...", "Ctrl+O", true, -1},
        {"mnuLinieDatei1", "MenuDatei", "", "", false, -1},
        {"MenuNeuesBuch", "MenuDatei", "&Neues Buch eingeben", "Ctrl+N", false, -1},
        {"mnuNeueDatenbank", "MenuDatei", "Neue Datenbank &anlegen...", "", false, -1},
        {"mnuLinieDatei2", "MenuDatei", "", "", false, -1},
        {"MenuSpeichern", "MenuDatei", "&Speichern", "Ctrl+S", false, -1},
        {"mnuSpeichernUnter", "MenuDatei", "Speichern &unter...", "Ctrl+U", false, -1},
        {"mnuLinieDatei3", "MenuDatei", "", "", false, -1},
        {"MenuDrucken", "MenuDatei", "&Drucken...", "Ctrl+D", false, -1},
        {"mnuDruckenMitBild", "MenuDatei", "Drucken mit &Cover...", "Ctrl+B", false, -1},
        {"mnuFormular", "MenuDatei", "&Formular drucken...", "Ctrl+F", false, -1},
        {"MenuListeDrucken", "MenuDatei", "&Tabelle drucken...", "Ctrl+T", false, -1},
        {"mnuLinieDatei4", "MenuDatei", "", "", true, -1},
        {"MenuBeenden", "MenuDatei", "&Beenden", "", true, -1},
        {"MenuAktualisieren", "MenuBearbeiten", "A&ktualisieren", "F5", true, -1},
        {"mnuAnzahlBuecher", "MenuBearbeiten", "Anzahl der Bücher e&rmitteln", "", true, -1},
        {"mnuAnzahlAutoren", "MenuBearbeiten", "Anzahl der A&utoren ermitteln", "", true, -1},
        {"mnuLinieBearbeiten0", "MenuBearbeiten", "", "", true, -1},
        {"mnuKopieren", "MenuBearbeiten", "&Bücher kopieren", "", false, -1},
        {"mnuBuchEinfuegen", "MenuBearbeiten", "Bücher &einfügen", "", false, -1},
        {"mnuLinieBearbeiten1", "MenuBearbeiten", "", "", false, -1},
        {"MenuBuchLoeschen", "MenuBearbeiten", "Bücher lö&schen...", "", false, -1},
        {"mnuLinieBearbeiten2", "MenuBearbeiten", "", "", false, -1},
        {"mnuAllesMarkieren", "MenuBearbeiten", "Tabelle &markieren", "", false, -1},
        {"mnuTabelleImport", "MenuBearbeiten", "Tabelle &importieren", "", false, -1},
        {"mnuTabelleExport", "MenuBearbeiten", "&Tabelle e&xportieren", "", false, -1},
        {"mnuSpalteAddieren", "MenuBearbeiten", "&Tabellenspalte addieren", "", true, -1},
        {"mnuTabelleAnordnen", "MenuBearbeiten", "Tabellenspalten an&ordnen...", "", true, -1},
        {"mnuSpalteAutosize", "MenuBearbeiten", "Tabellenspaltenbreite &optimieren", "F11", true, -1},
        {"mnuAusleihung", "MenuOptionen", "&Ausleihung", "F12", false, -1},
        {"mnuLinieOptionen1", "MenuOptionen", "", "", false, -1},
        {"Menu_Backup", "MenuOptionen", "&Backup...", "F9", false, -1},
        {"mnuDatenbankManager", "MenuOptionen", "&Datenbank-Manager", "", false, -1},
        {"mnuLinieOptionen2", "MenuOptionen", "", "", false, -1},
        {"mnuMultisuche", "MenuOptionen", "Mehrfachsuche...", "F2", true, -1},
        {"MenuSuchen", "MenuOptionen", "&Suchen...", "F3", true, -1},
        {"mnuBuchStart", "MenuOptionen", "Folivo starten", "", true, -1},
        {"mnuProgSchrift", "MenuOptionen", "&Programmschrift...", "", true, -1},
        {"MenuSQL", "MenuOptionen", "S&QL-Anweisungen...", "Ctrl+Q", false, -1},
        {"mnuCoverAktualisierungEinAus", "MenuOptionen", "Cover-Aktualisierung ein/aus", "", true, 0},
        {"mnuMiniCoverVerwenden", "MenuOptionen", "MiniCover verwenden ja/nein", "", true, 0},
        {"mnuWebLink", "MenuOptionen", "&mark. Text als Link ausführen...", "Ctrl+L", true, -1},
        {"MenuVerzeichnis", "MenuOptionen", "E&xplorer anzeigen", "", false, -1},
        {"mnuStrandik", "mnuBild", "&Strandik", "", false, -1},
        {"mnuRotundo", "mnuBild", "&Rotundo", "", true, -1},
        {"mnuLumeno", "mnuBild", "&Lumeno", "", true, -1},
        {"mnuWinMediaPlayer", "mnuBild", "&Win Media Player verwenden", "", true, 1},
        {"mnuAssoProg", "mnuBild", "&mit assoziiertem Programm abspielen", "", true, -1},
        {"mnuLinieMultimedia2", "mnuBild", "", "", true, -1},
        {"mnuBildLaden", "mnuBild", "Cover l&aden...", "F6", false, -1},
        {"MenuBildEinfuegen", "mnuBild", "Cover &einfügen", "F7", false, -1},
        {"MenuKopieren", "mnuBild", "Cover &kopieren", "F8", false, -1},
        {"mnuBildScannen", "mnuBild", "Cover ein&scannen", "", false, -1},
        {"mnuMultimediaDatenbankPfad", "mnuBild", "Multimedia vom Datenbankpfad &laden", "", true, 0},
        {"mnuBildDatenbankpfad", "mnuBild", "Cover u. eBook v&om Datenbankpfad laden", "", true, 0},
        {"mnuLinieMultimedia3", "mnuBild", "", "", false, -1},
        {"mnuBildLoeschen", "mnuBild", "Cover l&öschen", "", false, -1},
        {"mnuBildpfadEntfernen", "mnuBild", "Cover-Pfad ent&fernen", "", false, -1},
        {"mnuHtmlSeitenErstellen", "mnuInternet", "H&TML-Seiten erstellen", "", false, -1},
        {"mnuHtmlSeitenAnzeigen", "mnuInternet", "&HTML-Seiten anzeigen", "", false, -1},
        {"mnuWebTabelleAnordnen", "mnuInternet", "HTML-Tabelle an&ordnen...", "", false, -1},
        {"mnuLinieInternet1", "mnuInternet", "", "", false, -1},
        {"mnuFTPupload", "mnuInternet", "&FTP upload...", "", false, -1},
        {"mnuWebsiteAnzeigen", "mnuInternet", "&Website anzeigen", "", false, -1},
        {"mnuInventarNrEinfuegen", "mnuExtras", "Inventar-Nr. &einfügen", "Ctrl+I", false, -1},
        {"mnuInventarBeginnen", "mnuExtras", "Inventar-Nr. &beginnen ab...", "", false, -1},
        {"mnuInventarAutoeinfuegen", "mnuExtras", "Inventar-Nr. bei &neuem Buch einfügen", "", false, 0},
        {"mnuDeeplWrite", "mnuExtras", "DeepL Write", "Shift+F8", true, -1},
        {"mnuTranslation", "mnuExtras", "DeepL Translate", "Shift+F9", true, -1},
        {"MenuHilfe", "MenuHelp", "&Hilfe", "F1", true, -1},
        {"MenuInfo", "MenuHelp", "&Info", "", true, -1},
        {"mnuReadme", "MenuHelp", "&ReadMe", "", false, -1},
        {"mnuFAQ", "MenuHelp", "FA&Q aufrufen", "", false, -1},
        {"MenuTipOfDay", "MenuHelp", "&Tipps und Tricks", "", false, -1},
        {"mnuTrennlinieHilfe2", "MenuHelp", "", "", false, -1},
        {"mnuTrennlinieHilfe3", "MenuHelp", "", "", true, -1},
        {"mnuNutzungslizenz", "MenuHelp", "&Nutzungslizenz", "", true, -1},
        {"mnuUpdateSuchen", "MenuHelp", "&Update suchen...", "", true, -1},
        {"mnuWebsiteAufrufen", "MenuHelp", "&Website aufrufen", "", true, -1},
    };
    // Captions hold umlauts and must be read as UTF-8; names of menus and shortcuts are plain
    // ASCII, for which Latin-1 gives the same result.
    for (const Row& r : rows)
        QTest::newRow(r.name) << QString::fromLatin1(r.menu) << QString::fromUtf8(r.caption)
                              << QString::fromLatin1(r.shortcut) << r.shown << r.check;
}

// Compares one action with its row. The order matters only at the start: the lookup has to succeed
// before anything is asked of the action.
void TestMenus::entries() {
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(bool, shown);
    QFETCH(int, check);
    // A window as built, before any settings are applied.
    CatalogueFixture fx;
    // Declared before the window, so it is destroyed after it.
    viewer::ViewerState state;
    Buchbox w(state);
    QAction* a = w.menuAction(QString::fromLatin1(QTest::currentDataTag()));
    // Ends the row here when the name is unknown; the lines below would otherwise use a null
    // pointer.
    QVERIFY(a);
    QCOMPARE(menuOf(a), menu);
    // An empty caption in the table stands for a separator, so this catches both a line that
    // became an entry and an entry that lost its text.
    QCOMPARE(a->isSeparator(), caption.isEmpty());
    QCOMPARE(a->text(), caption);
    // The portable form reads "Ctrl+O" on every platform and in every language, while the native
    // form could read "Strg+O" on a German desktop. An action without a shortcut gives an empty
    // string, as its row does.
    QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), shortcut);
    QCOMPARE(a->isVisible(), shown);
    // One number carries two facts: -1 expects neither checkable nor checked, 0 checkable but
    // unchecked, 1 both. For mnuWinMediaPlayer with 1, both comparisons expect true; for
    // mnuWebLink with -1, both expect false.
    QCOMPARE(a->isCheckable(), check >= 0);
    QCOMPARE(a->isChecked(), check == 1);
}

// Looks at the order of the menus and at what stands outside the table of entries_data(): the
// recent paths and the column chooser.
void TestMenus::menusInOrder() {
    CatalogueFixture fx;
    viewer::ViewerState state;
    Buchbox w(state);
    QStringList captions, shown;
    // The bar's actions are the titles of its menus, in the order they are shown. Hidden ones are
    // still in this list, so "captions" gets all seven and "shown" only those the user sees.
    for (QAction* a : w.menuBar()->actions()) {
        captions << a->text();
        if (a->isVisible())
            shown << a->text();
    }
    QCOMPARE(captions, QStringList({"&Datei", "&Bearbeiten", "&Optionen", "&Multimedia", "&Internet",
                                    "&Extras", "&?"}));
    // The same list without "&Internet": that menu exists but is hidden.
    QCOMPARE(shown, QStringList({"&Datei", "&Bearbeiten", "&Optionen", "&Multimedia", "&Extras", "&?"}));
    // The recent paths stand after the first line of "Datei", hidden while none is stored.
    QMenu* datei = w.findChild<QMenu*>("MenuDatei");
    QVERIFY(datei);
    // Positions count hidden entries too. Places 0 and 1 go to what precedes the paths, so the ten
    // paths mnuOrdner0 to mnuOrdner9 fill places 2 to 11; an entry inserted before them shifts
    // both indices.
    QCOMPARE(datei->actions().at(2)->objectName(), QStringLiteral("mnuOrdner0"));
    QCOMPARE(datei->actions().at(11)->objectName(), QStringLiteral("mnuOrdner9"));
    QVERIFY(!datei->actions().at(2)->isVisible());
    // The column chooser is a menu of its own, not in the bar.
    QMenu* chooser = w.findChild<QMenu*>("mnuSpaltenkopf");
    QVERIFY(chooser);
    QCOMPARE(chooser->title(), QStringLiteral("Spaltenkopf"));
    // The names count from 0, so 25 entries end with mnuSpalte24 at place 24.
    QCOMPARE(chooser->actions().size(), 25);
    QCOMPARE(chooser->actions().at(24)->objectName(), QStringLiteral("mnuSpalte24"));
    // A menu appears in the bar through its menuAction(), so that action is what must be absent.
    QVERIFY(!w.menuBar()->actions().contains(chooser->menuAction()));
}

// Sends real key presses, because a hidden QAction that keeps its shortcut must still not fire.
// The window has to be exposed and active first; otherwise the keys might not arrive and the zero
// counts would prove nothing.
void TestMenus::hiddenShortcutsDoNothing() {
    CatalogueFixture fx;
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "h.mdb", {book("A", "T")}));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.activateWindow();
    QTRY_VERIFY(w.isActiveWindow());
    // The same shortcuts that entries_data() lists for these entries, all of them hidden there.
    const std::pair<const char*, QKeySequence> keys[] = {{"mnuFormular", QKeySequence("Ctrl+F")},
                                                         {"MenuSQL", QKeySequence("Ctrl+Q")},
                                                         {"Menu_Backup", QKeySequence("F9")},
                                                         {"mnuAusleihung", QKeySequence("F12")},
                                                         {"mnuInventarNrEinfuegen", QKeySequence("Ctrl+I")}};
    for (const auto& [name, key] : keys) {
        // Watches the action's signal rather than an effect, so a command that runs but does
        // nothing visible would still be noticed. A new spy for each key keeps the counts apart.
        QSignalSpy spy(w.menuAction(name), &QAction::triggered);
        QTest::keySequence(&w, key);
        QCOMPARE(spy.count(), 0);
    }
    // Covers the whole test up to here, opening the catalogue included, as init() emptied the log.
    QVERIFY(platform::shownLog().isEmpty());
    // A shown entry answers its shortcut.
    QSignalSpy f11(w.menuAction("mnuSpalteAutosize"), &QAction::triggered);
    // Also the counter-check for the loop above: since this key arrives, the zeros there come from
    // the hidden entries and not from a window without focus.
    QTest::keySequence(&w, QKeySequence("F11"));
    QCOMPARE(f11.count(), 1);
}

void TestMenus::buttonsDispatch_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("entry");
    // The place in this list is the index into cmdButton. Place 9 is empty: clicking that button
    // must run no named entry.
    const char* const entries[] = {
        "MenuAktualisieren", "mnuSpalteAutosize", "MenuSuchen",     "mnuMultisuche", "mnuWebLink",
        "MenuHilfe",         "mnuBuchStart",      "mnuTranslation", "mnuDeeplWrite", "",
        "MenuBeenden"};
    // The bound must equal the length of the list above, as a larger one would read past its end.
    // The tags become cmdButton0 to cmdButton10.
    for (int i = 0; i < 11; ++i)
        QTest::addRow("cmdButton%d", i) << i << QString::fromLatin1(entries[i]);
}

// Clicks the button and compares the names of the entries it set off. A button that ran its
// command without triggering the menu entry would leave the list empty and fail.
void TestMenus::buttonsDispatch() {
    QFETCH(int, index);
    QFETCH(QString, entry);
    CatalogueFixture fx;
    viewer::ViewerState state;
    Buchbox w(state);
    // Record which entry runs without running it.
    QStringList ran;
    for (QAction* a : w.findChildren<QAction*>()) {
        // Actions without a name could not be told apart in the record, so they keep their
        // connections and are not recorded.
        if (a->objectName().isEmpty())
            continue;
        // Cuts every receiver of the signal, so that clicking the button for MenuBeenden or
        // MenuHilfe does not carry out the command. It must come before the connect below, which
        // it would otherwise undo. The action still emits the signal.
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        connect(a, &QAction::triggered, this, [&ran, a] { ran << a->objectName(); });
    }
    w.cmdButton[index]->click();
    // The whole list is compared, so a button that sets off a second entry, or the same one twice,
    // fails as well.
    QCOMPARE(ran, entry.isEmpty() ? QStringList() : QStringList{entry});
}

// The icon is a QLabel, so pressing, shifting and releasing are handled by the window's own code
// and not by a button class; the test follows its position through each step.
void TestMenus::scanIconPressedLook() {
    CatalogueFixture fx;
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "s.mdb", {book("A", "T")}));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    catalogue::CommandSurface& c = w.commands();
    QLabel* icon = c.ButtonMenu[6];
    QVERIFY(icon && icon->isVisible());
    QCOMPARE(icon->toolTip(), QStringLiteral(" Bild einscannen "));
    // These icons have to exist although they are hidden, hence the check for null next to the one
    // for visibility.
    for (int k : {0, 1, 3, 9, 10})
        QVERIFY(c.ButtonMenu[k] && !c.ButtonMenu[k]->isVisible());
    QVERIFY(!w.fraTextButton->isVisible());

    QAction* scan = w.menuAction("mnuBildScannen");
    // Keeps the scan from starting. The spy is attached afterwards, because this call would remove
    // its connection too.
    QObject::disconnect(scan, &QAction::triggered, nullptr, nullptr);
    QSignalSpy spy(scan, &QAction::triggered);
    const QPoint home = icon->pos();
    // The second round shows that the release restores the exact place: an error of a single pixel
    // per press would add up.
    for (int round = 1; round <= 2; ++round) {
        QTest::mousePress(icon, Qt::LeftButton);
        // The shift is given in twips, 1440 to the inch. At 96 dpi a pixel is 15 twips, so 20
        // twips are 1.33 px before rounding; the test uses the same conversion as its measure
        // instead of a fixed number of pixels.
        QCOMPARE(icon->pos(), home + QPoint(platform::twipsToPixelsX(20), platform::twipsToPixelsY(20)));
        // While the icon is held, MenuButtonLinks is its shifted left edge in twips, not its
        // resting place.
        QCOMPARE(platform::twipsToPixelsX(c.MenuButtonLinks), icon->x());
        QTest::mouseRelease(icon, Qt::LeftButton);
        QCOMPARE(icon->pos(), home);
        QCOMPARE(spy.count(), round);
    }
    // Moved by the layout while held: the release returns it to the press position minus the shift.
    QTest::mousePress(icon, Qt::LeftButton);
    // Read while the icon is held, and copied because the comparison comes after the release.
    const int pressedLeft = c.MenuButtonLinks;
    icon->move(icon->pos() + QPoint(50, 0));
    QTest::mouseRelease(icon, Qt::LeftButton);
    // The release goes by the stored press position, so the move of 50 px is lost. With 15 twips
    // to the pixel, a pressedLeft of 1520 gives 1500 twips, or pixel 100. The expected value goes
    // through whole pixels first, since a widget cannot stand between two.
    QCOMPARE(platform::pixelsToTwipsX(icon->x()),
             platform::pixelsToTwipsX(platform::twipsToPixelsX(pressedLeft - 20)));
}

// Runs the same command three times: cancelled, with a font chosen, and cancelled again to read
// back what the second run stored. The answers are queued before each trigger, the first for the
// message and the second for the font dialog.
void TestMenus::programFont() {
    CatalogueFixture fx;
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "f.mdb", {book("A", "T")}));
    Buchbox& w = *viewer.window;
    QAction* font = w.menuAction("mnuProgSchrift");
    // Remembered because rtfMarc21 has to keep its own family when the program font changes.
    const QString marcFamily = w.rtfMarc21->font().family();

    platform::enqueueAnswer("Ok");
    platform::enqueueAnswer(""); // the font dialog cancelled
    font->trigger();
    auto calls = kit::msgVemoCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().text, QStringLiteral("Schriftname: Segoe UI\r\nSchriftgröße: 10"));
    QCOMPARE(calls.first().title, QStringLiteral("aktuelle Schriftart"));
    QCOMPARE(calls.first().style, 1);
    // The second argument is what comes back when nothing is stored, so "-" shows that cancelling
    // wrote no setting.
    QCOMPARE(fx.setting("ProgSchriftName", "-"), QStringLiteral("-"));

    kit::clearMsgVemoCalls();
    platform::enqueueAnswer("Ok");
    // The answer carries family and size separated by a comma, the size with a decimal point.
    platform::enqueueAnswer("DejaVu Sans,10.5");
    font->trigger();
    QCOMPARE(fx.setting("ProgSchriftName"), QStringLiteral("DejaVu Sans"));
    // The size is stored with a decimal comma: 10.5 from the dialog becomes "10,5".
    QCOMPARE(fx.setting("ProgSchriftSize"), QStringLiteral("10,5"));
    // The choice takes effect in the open window at once, in the text boxes as well as in the
    // table.
    QCOMPARE(w.Text[0]->font().family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(w.MSFlexGrid1->font().pointSizeF(), 10.5);
    QCOMPARE(w.rtfMarc21->font().family(), marcFamily);

    // The check below takes the first recorded message, which without this would be the one from
    // the second run.
    kit::clearMsgVemoCalls();
    platform::enqueueAnswer("Ok");
    platform::enqueueAnswer("");
    font->trigger();
    QCOMPARE(kit::msgVemoCalls().first().text,
             QStringLiteral("Schriftname: DejaVu Sans\r\nSchriftgröße: 10,5"));
}

// Both recorders are switched on before the first trigger, so the calls are noted as text and can
// be compared.
void TestMenus::helpAndStorageFolder() {
    CatalogueFixture fx;
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "x.mdb", {book("A", "T")}));
    Buchbox& w = *viewer.window;
    platform::setHelpRecorderForTests(true);
    platform::setShellRecorderForTests(true);
    // The shell calls are compared as a complete list further down, so it has to start empty. The
    // help calls are not cleared, which is why only the last one is looked at.
    platform::clearShellCalls();
    w.menuAction("MenuHilfe")->trigger();
    // The test's program folder holds no help: the suite's, where the build put it, is opened.
    QVERIFY(!QFileInfo::exists(platform::programFolder() + "Buch.chm"));
    // The entry is the path, then a bar with nothing after it.
    QCOMPARE(platform::helpCalls().last(), QStringLiteral(FOLIVO_BIN_DIR "/Buch.chm|"));
    // trigger() does not ask whether an entry is visible, so the command can be tested although
    // entries_data() lists it as hidden when built.
    w.menuAction("MenuVerzeichnis")->trigger();
    QCOMPARE(platform::shellCalls(), QStringList{QStringLiteral("open ") + w.state().SpeicherPfad});
    // The recorders hold for the whole process, so they are switched off again for the tests that
    // follow.
    platform::setHelpRecorderForTests(false);
    platform::setShellRecorderForTests(false);
}

// No command of the window opens the lending window or the template editor, so what comes with the
// program says so and never sends the user looking for them.
void TestMenus::documentationPromisesOnlyWhatIsReachable_data() {
    // A path below FOLIVO_SOURCE_DIR.
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("promise"); // what may no longer be read there, if anything
    QTest::addColumn<QString>("notice");  // what must be read there
    // The texts are searched for letter by letter. Some notices contain a line break and, in
    // readme.txt, the indent after it, so merely rewrapping a paragraph in the documentation can
    // fail a row. An empty promise means that nothing is forbidden in that file.
    QTest::newRow("README table") << "README.md"
                                  << "Drucken über Vorlagen, Ausleihe"
                                  << "öffnet sie kein Befehl";
    QTest::newRow("readme.txt") << "data/files/readme.txt"
                                << "öffnet sich auch das Ausleihfenster"
                                << "Die Volltextsuche öffnet das\n  Ausleihfenster nicht";
    QTest::newRow("help start page") << "data/help/start.htm"
                                     << "erreichen Sie auch die Ausleihe"
                                     << "in dieser Ausgabe nicht erreichbar";
    QTest::newRow("help lending page") << "data/help/ausleihtool.html"
                                       << "Sie öffnen es aus"
                                       << "in dieser Ausgabe öffnet es kein Befehl";
    QTest::newRow("help templates page") << "data/help/vorlagen.htm"
                                         << ""
                                         << "In dieser Ausgabe ist das Fenster nicht erreichbar";
    QTest::newRow("help main window") << "data/help/folivoview.htm"
                                      << ""
                                      << "werden in dieser Ausgabe\naber von keinem Befehl geöffnet";
    // The about box shows no database, Datenbank's end starts no catalogue, every column search
    // finds its term anywhere in the column, and more than web addresses opens.
    QTest::newRow("help about box") << "data/help/folivoview.htm"
                                    << "zeigt Version und Datenbank"
                                    << "„Info“ zeigt die Versionsnummer und die Mitwirkenden";
    QTest::newRow("help database tools") << "data/help/datman.htm"
                                         << "Datenbank startet danach den Katalog"
                                         << "Einen Katalog startet es nicht";
    QTest::newRow("help search") << "data/help/suchen.htm"
                                 << "„Mann*“ findet „Mann“ und „Mannheim“"
                                 << "„Mann“ findet auch „Hartmann“";
    QTest::newRow("README opening") << "README.md"
                                    << "geöffnet werden nur `http`- und `https`-Adressen"
                                    << "eine E-Mail (`mailto:`)";
    QTest::newRow("README sort columns")
        << "README.md"
        << ""
        << "eine eigene Tabelle `BuchSchluessel` mit Sortierschlüsseln (eine Zeile je Buch)";
}

// First checks the premise, then the text. Should one of the two commands become reachable, the
// test fails before it opens the file, a sign that the notices in the documentation have to change
// together with the window.
void TestMenus::documentationPromisesOnlyWhatIsReachable() {
    QFETCH(QString, file);
    QFETCH(QString, promise);
    QFETCH(QString, notice);
    CatalogueFixture fx;
    viewer::ViewerState state;
    Buchbox w(state);
    for (const char* entry : {"mnuAusleihung", "mnuFormular"})
        QVERIFY2(!w.menuAction(entry)->isVisible(), entry);
    // Covers the second way to a command: a button could lead to it even while its menu entry is
    // hidden.
    for (int i = 0; i < 11; ++i)
        QVERIFY(!QStringList({"mnuAusleihung", "mnuFormular"})
                     .contains(catalogue::CommandSurface::buttonCommand(i)));

    QFile f(QStringLiteral(FOLIVO_SOURCE_DIR "/") + file);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(file));
    // The notices use a bare line feed, so the carriage returns have to go for a file with Windows
    // line ends to match.
    const QString text = QString::fromUtf8(f.readAll()).remove('\r');
    // Every string contains the empty string, so an empty promise must be let through before the
    // search; otherwise such rows would always fail.
    QVERIFY2(promise.isEmpty() || !text.contains(promise), qPrintable(promise));
    QVERIFY2(text.contains(notice), qPrintable(notice));
}

// Supplies main() with a QApplication, which has to exist before the first widget is built. The
// moc output is included below because the class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
