/*
 * Builds the main window's menu bar from one static table and hands the window pointers to actions
 * it needs later. Menus and entries are added in table order, with ten hidden actions for recent
 * paths slipped in behind one separator; afterwards the named actions are looked up to fill the
 * window's members. Object names tie the table to the rest: the lookups here and the grid's
 * right-click menu in LetterFilter, which searches for "MenuBearbeiten", depend on them, so a
 * rename has to be made in both places.
 */
#include "catalogue/MenuBar.h"
#include "catalogue/Buchbox.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace catalogue {

namespace {

// One row of a menu. A hidden entry is still created under its name, so it can be looked up and
// shown later; until then Qt keeps the action disabled and its shortcut does nothing.
struct Entry {
    const char* name;     // object name; a separator too has one
    const char* caption;  // nullptr: a separator
    // Must not be null, since addEntry() reads its first character to tell whether there is a
    // shortcut.
    const char* shortcut; // portable text, "" for none
    bool shown;
    // The default lets rows leave the fifth value out; a row that ends in a second true can be
    // ticked.
    bool checkable = false;
};

struct Menu {
    const char* name;
    const char* caption;
    bool shown;
    // The list just refers to its elements. They live as long as kMenus because they are written
    // directly in its initialiser; a Menu filled from a temporary list elsewhere would be left
    // pointing at dead entries.
    std::initializer_list<Entry> entries;
};

// The recent paths of the "Datei" menu go in after this entry.
constexpr const char* kRecentAfter = "mnuLinieDatei1";

// Row order is display order. An ampersand marks the letter used with Alt, and captions hold
// umlauts, so they are read as UTF-8 while names and shortcuts stay plain ASCII. Names must be
// unique, as actions are found by them.
const Menu kMenus[] = {
    {"MenuDatei",
     "&Datei",
     true,
     {
         {"mnuOeffnen", "&Öffnen...", "Ctrl+O", true},
         {"mnuLinieDatei1", nullptr, "", false},
         {"MenuNeuesBuch", "&Neues Buch eingeben", "Ctrl+N", false},
         {"mnuNeueDatenbank", "Neue Datenbank &anlegen...", "", false},
         {"mnuLinieDatei2", nullptr, "", false},
         {"MenuSpeichern", "&Speichern", "Ctrl+S", false},
         {"mnuSpeichernUnter", "Speichern &unter...", "Ctrl+U", false},
         {"mnuLinieDatei3", nullptr, "", false},
         {"MenuDrucken", "&Drucken...", "Ctrl+D", false},
         {"mnuDruckenMitBild", "Drucken mit &Cover...", "Ctrl+B", false},
         {"mnuFormular", "&Formular drucken...", "Ctrl+F", false},
         {"MenuListeDrucken", "&Tabelle drucken...", "Ctrl+T", false},
         {"mnuLinieDatei4", nullptr, "", true},
         {"MenuBeenden", "&Beenden", "", true},
     }},
    {"MenuBearbeiten",
     "&Bearbeiten",
     true,
     {
         {"MenuAktualisieren", "A&ktualisieren", "F5", true},
         {"mnuAnzahlBuecher", "Anzahl der Bücher e&rmitteln", "", true},
         {"mnuAnzahlAutoren", "Anzahl der A&utoren ermitteln", "", true},
         {"mnuLinieBearbeiten0", nullptr, "", true},
         {"mnuKopieren", "&Bücher kopieren", "", false},
         {"mnuBuchEinfuegen", "Bücher &einfügen", "", false},
         {"mnuLinieBearbeiten1", nullptr, "", false},
         {"MenuBuchLoeschen", "Bücher lö&schen...", "", false},
         {"mnuLinieBearbeiten2", nullptr, "", false},
         {"mnuAllesMarkieren", "Tabelle &markieren", "", false},
         {"mnuTabelleImport", "Tabelle &importieren", "", false},
         {"mnuTabelleExport", "&Tabelle e&xportieren", "", false},
         {"mnuSpalteAddieren", "&Tabellenspalte addieren", "", true},
         {"mnuTabelleAnordnen", "Tabellenspalten an&ordnen...", "", true},
         {"mnuSpalteAutosize", "Tabellenspaltenbreite &optimieren", "F11", true},
     }},
    {"MenuOptionen",
     "&Optionen",
     true,
     {
         {"mnuAusleihung", "&Ausleihung", "F12", false},
         {"mnuLinieOptionen1", nullptr, "", false},
         {"Menu_Backup", "&Backup...", "F9", false},
         {"mnuDatenbankManager", "&Datenbank-Manager", "", false},
         {"mnuLinieOptionen2", nullptr, "", false},
         {"mnuMultisuche", "Mehrfachsuche...", "F2", true},
         {"MenuSuchen", "&Suchen...", "F3", true},
         {"mnuBuchStart", "Folivo starten", "", true},
         {"mnuProgSchrift", "&Programmschrift...", "", true},
         {"MenuSQL", "S&QL-Anweisungen...", "Ctrl+Q", false},
         {"mnuCoverAktualisierungEinAus", "Cover-Aktualisierung ein/aus", "", true, true},
         {"mnuMiniCoverVerwenden", "MiniCover verwenden ja/nein", "", true, true},
         {"mnuWebLink", "&mark. Text als Link ausführen...", "Ctrl+L", true},
         {"MenuVerzeichnis", "E&xplorer anzeigen", "", false},
     }},
    {"mnuBild",
     "&Multimedia",
     true,
     {
         {"mnuStrandik", "&Strandik", "", false},
         {"mnuRotundo", "&Rotundo", "", true},
         {"mnuLumeno", "&Lumeno", "", true},
         {"mnuWinMediaPlayer", "&Win Media Player verwenden", "", true, true},
         {"mnuAssoProg", "&mit assoziiertem Programm abspielen", "", true},
         {"mnuLinieMultimedia2", nullptr, "", true},
         {"mnuBildLaden", "Cover l&aden...", "F6", false},
         {"MenuBildEinfuegen", "Cover &einfügen", "F7", false},
         {"MenuKopieren", "Cover &kopieren", "F8", false},
         {"mnuBildScannen", "Cover ein&scannen", "", false},
         {"mnuMultimediaDatenbankPfad", "Multimedia vom Datenbankpfad &laden", "", true, true},
         {"mnuBildDatenbankpfad", "Cover u. eBook v&om Datenbankpfad laden", "", true, true},
         {"mnuLinieMultimedia3", nullptr, "", false},
         {"mnuBildLoeschen", "Cover l&öschen", "", false},
         {"mnuBildpfadEntfernen", "Cover-Pfad ent&fernen", "", false},
     }},
    {"mnuInternet",
     "&Internet",
     false,
     {
         {"mnuHtmlSeitenErstellen", "H&TML-Seiten erstellen", "", false},
         {"mnuHtmlSeitenAnzeigen", "&HTML-Seiten anzeigen", "", false},
         {"mnuWebTabelleAnordnen", "HTML-Tabelle an&ordnen...", "", false},
         {"mnuLinieInternet1", nullptr, "", false},
         {"mnuFTPupload", "&FTP upload...", "", false},
         {"mnuWebsiteAnzeigen", "&Website anzeigen", "", false},
     }},
    {"mnuExtras",
     "&Extras",
     true,
     {
         {"mnuInventarNrEinfuegen", "Inventar-Nr. &einfügen", "Ctrl+I", false},
         {"mnuInventarBeginnen", "Inventar-Nr. &beginnen ab...", "", false},
         {"mnuInventarAutoeinfuegen", "Inventar-Nr. bei &neuem Buch einfügen", "", false, true},
         {"mnuDeeplWrite", "DeepL Write", "Shift+F8", true},
         {"mnuTranslation", "DeepL Translate", "Shift+F9", true},
     }},
    {"MenuHelp",
     "&?",
     true,
     {
         {"MenuHilfe", "&Hilfe", "F1", true},
         {"MenuInfo", "&Info", "", true},
         {"mnuReadme", "&ReadMe", "", false},
         {"mnuFAQ", "FA&Q aufrufen", "", false},
         {"MenuTipOfDay", "&Tipps und Tricks", "", false},
         {"mnuTrennlinieHilfe2", nullptr, "", false},
         {"mnuTrennlinieHilfe3", nullptr, "", true},
         {"mnuNutzungslizenz", "&Nutzungslizenz", "", true},
         {"mnuUpdateSuchen", "&Update suchen...", "", true},
         {"mnuWebsiteAufrufen", "&Website aufrufen", "", true},
     }},
};

QAction* addEntry(QMenu* menu, const Entry& e) {
    // A separator is a QAction as well, so it gets a name and can be shown or hidden like any
    // other entry.
    QAction* a = e.caption ? menu->addAction(QString::fromUtf8(e.caption)) : menu->addSeparator();
    a->setObjectName(QString::fromLatin1(e.name));
    // PortableText reads "Ctrl+O" the same way under any interface language, where the native form
    // would expect the translated key names.
    if (*e.shortcut)
        a->setShortcut(QKeySequence(QString::fromLatin1(e.shortcut), QKeySequence::PortableText));
    a->setCheckable(e.checkable);
    a->setVisible(e.shown);
    return a;
}

} // namespace

// Meant to run once per window: a second call would add the menus again under the same names, and
// the lookups by name would become ambiguous.
void buildMenuBar(Buchbox& w) {
    for (const Menu& m : kMenus) {
        QMenu* menu = w.menuBar()->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(QString::fromLatin1(m.name));
        // The menu and the action that stands for it in the bar are two objects. The suffix keeps
        // their names apart: "MenuDatei" is the menu, "MenuDateiAction" its action.
        menu->menuAction()->setObjectName(QString::fromLatin1(m.name) + QStringLiteral("Action"));
        // A menu in the bar is shown or hidden through its action, which is how "mnuInternet"
        // stays out of sight with its entries still created.
        menu->menuAction()->setVisible(m.shown);
        for (const Entry& e : m.entries) {
            addEntry(menu, e);
            if (qstrcmp(e.name, kRecentAfter) == 0) {
                // The ten places are made here, empty and hidden, because addAction() appends at
                // the end: this fixes them between "mnuLinieDatei1" and "MenuNeuesBuch". Later a
                // path needs just a text and setVisible().
                for (int i = 0; i < 10; ++i) {
                    w.mnuOrdner[i] = menu->addAction(QString());
                    w.mnuOrdner[i]->setObjectName(QStringLiteral("mnuOrdner%1").arg(i));
                    w.mnuOrdner[i]->setVisible(false); // shown while a path is stored
                }
            }
        }
    }
    // The lookups have to follow the loop, since the menus and actions don't exist before it has
    // run.
    w.mnuBild = w.findChild<QMenu*>("mnuBild");
    auto action = [&w](const char* name) { return w.menuAction(QString::fromLatin1(name)); };
    w.mnuOeffnen = action("mnuOeffnen");
    w.MenuBeenden = action("MenuBeenden");
    w.mnuInventarAutoeinfuegen = action("mnuInventarAutoeinfuegen");
    w.mnuBildDatenbankpfad = action("mnuBildDatenbankpfad");
    w.mnuMultimediaDatenbankPfad = action("mnuMultimediaDatenbankPfad");
    w.mnuWinMediaPlayer = action("mnuWinMediaPlayer");
    // Ticked from the start, unlike the other checkable entries, which addEntry() leaves unticked.
    // The pointer is used at once, so the entry has to stay in the table under this name.
    w.mnuWinMediaPlayer->setChecked(true);
    w.mnuMiniCoverVerwenden = action("mnuMiniCoverVerwenden");
    w.mnuCoverAktualisierungEinAus = action("mnuCoverAktualisierungEinAus");
    w.mnuBildLaden = action("mnuBildLaden");
    w.MenuKopieren = action("MenuKopieren");
    w.mnuBildScannen = action("mnuBildScannen");
    w.mnuBildLoeschen = action("mnuBildLoeschen");
    w.mnuBildpfadEntfernen = action("mnuBildpfadEntfernen");
}

} // namespace catalogue
