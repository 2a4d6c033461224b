/*
 * Opens, creates and copies catalogue files from the menu and keeps the list of recent ones. The
 * menu commands settle on a path and pass it to openCatalogue, which tests the file before it lets
 * go of the catalogue shown and tries to bind the previous one again if binding fails. Only after
 * success is the path written to the settings and the status bar. A recent entry hands its path to
 * the open command through two members, so that both ways of opening share the same steps.
 */
#include "catalogue/CatalogueFiles.h"
#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/EditGuard.h"

#include "data/DataControl.h"
#include "data/Database.h"
#include "data/JetErrors.h"
#include "data/Schema.h"
#include "kit/Helpers.h"
#include "kit/MsgVemo.h"
#include "platform/CommonDialogs.h"
#include "platform/VbRuntime.h"
#include "viewer/DatabaseChoice.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

namespace catalogue {

namespace {

const QString kFilter = QStringLiteral("Datenbank (*.mdb)|*.mdb|alle Dateien (*.*)|*.*");
const QString kSaveFilter = QStringLiteral("Datenbank (*.mdb) |*.mdb|alle Dateien (*.*) |*.*");

// Entry i of the menu and setting i belong together: index 0 is stored under "Ordnerpfad0", index
// 9 under "Ordnerpfad9".
QString recentKey(int i) {
    return QStringLiteral("Ordnerpfad") + QString::number(i);
}

// A shipped file by its name in any case.
QString shippedFile(const QString& folder, const QString& name) {
    // entryList treats the name as a wildcard pattern, so the loop compares the full name once
    // more. A file called BUCH_LEER.MDB is found for "Buch_Leer.mdb" even where the file system
    // distinguishes case.
    const QStringList found = QDir(folder).entryList({name}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& f : found)
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return QDir(folder).filePath(f);
    // Without a match the path is still built from the name as given, so the caller has to test
    // that the file exists and has a path to show in its message.
    return QDir(folder).filePath(name);
}

} // namespace

// The window's menus must be built before this runs: both looked-up actions, mnuOeffnen and the
// ten mnuOrdner entries are used at once, without a test for null.
CatalogueFiles::CatalogueFiles(Buchbox& window)
    : QObject(&window)
    , m_window(window) {
    // The menu bar holds both entries; they are only wired here.
    mnuNeueDatenbank = m_window.menuAction(QStringLiteral("mnuNeueDatenbank"));
    mnuSpeichernUnter = m_window.menuAction(QStringLiteral("mnuSpeichernUnter"));
    // Built in full, shown by nothing in this edition.
    mnuNeueDatenbank->setVisible(false);
    mnuSpeichernUnter->setVisible(false);

    connect(m_window.mnuOeffnen, &QAction::triggered, this, &CatalogueFiles::mnuOeffnen_Click);
    for (int i = 0; i < 10; ++i)
        connect(m_window.mnuOrdner[i], &QAction::triggered, this, [this, i] { mnuOrdner_Click(i); });
    connect(mnuNeueDatenbank, &QAction::triggered, this, &CatalogueFiles::mnuNeueDatenbank_Click);
    connect(mnuSpeichernUnter, &QAction::triggered, this, &CatalogueFiles::mnuSpeichernUnter_Click);
}

// Unused entries come back as empty strings, so a position in the list is also the index of its
// menu entry.
QStringList CatalogueFiles::recentList() const {
    QStringList out;
    for (QAction* a : m_window.mnuOrdner)
        out << a->text();
    return out;
}

// Puts the path first, drops its earlier mention and any gaps, and lets the oldest entry fall off
// after the tenth. With A, B, C in the menu, opening B gives B, A, C. Paths are compared with
// case, so two spellings of one file count as two entries.
void CatalogueFiles::OrdnerMenuPfad(const QString& path) {
    QStringList kept;
    for (QAction* a : m_window.mnuOrdner)
        if (!a->text().isEmpty() && a->text() != path)
            kept << a->text();
    kept.prepend(path);
    platform::SettingsStore::Batch batch;
    for (int i = 0; i < 10; ++i) {
        // value(i) gives an empty string past the end of the list, which clears and hides the
        // remaining entries and their settings.
        const QString caption = kept.value(i);
        m_window.mnuOrdner[i]->setText(caption);
        m_window.mnuOrdner[i]->setVisible(!caption.isEmpty());
        m_window.settings().write(recentKey(i), caption);
    }
}

// The entry's text is itself the full path, so it must not be shortened or decorated for display.
// The path and the flag have to be set before mnuOeffnen_Click is called, which then skips its
// file dialog.
void CatalogueFiles::mnuOrdner_Click(int index) {
    QAction* entry = m_window.mnuOrdner[index];
    m_menuDatenbankPfad = entry->text();
    if (QFileInfo(m_menuDatenbankPfad).isFile()) {
        m_pfadVomMenue = true;
        mnuOeffnen_Click();
        return;
    }
    const QString answer = kit::MsgVemo(
        &m_window,
        QStringLiteral("Diese Datenbank ist nicht mehr vorhanden bzw. nicht erreichbar!\r\n") +
            m_menuDatenbankPfad + QStringLiteral("\r\n\r\nSoll der Menüeintrag entfernen werden?"),
        22, 1, QStringLiteral("Datenbank nicht gefunden"), 0, kit::defaultBackColor(),
        kit::defaultForeColor());
    // MsgVemo returns the caption of the chosen button as text; any answer other than "Ja" keeps
    // the entry.
    if (answer != QLatin1String("Ja"))
        return;
    entry->setText(QString());
    entry->setVisible(false);
    // The setting is cleared along with the menu so that the two agree. The gap stays where it is
    // until OrdnerMenuPfad next closes up the list.
    m_window.settings().write(recentKey(index), QString());
}

// Expects the caller to have set a wait cursor and shows its own message for the failures found
// here, so on false the caller only tidies up. The checks run from the cheapest to the last
// question about an unsaved edit, and up to that point the shown catalogue has not been closed.
bool CatalogueFiles::openCatalogue(const QString& path, const QString& title) {
    CatalogueBinding& binding = m_window.binding();
    // Remembered now because unbind() clears the database name.
    const QString previous = binding.Data1().databaseName();
    // Takes off the wait cursor before the message box opens. The caller's own
    // restoreOverrideCursor afterwards does no harm, since Qt ignores it when no override is left.
    auto fail = [&](int number, const QString& description) {
        QApplication::restoreOverrideCursor();
        m_window.staBar[1]->setText(QStringLiteral(" Fehler beim Laden der Datenbank"));
        kit::MsgVemo(&m_window, QString::number(number) + QLatin1Char(' ') + description, 4, 0, title, 0,
                     kit::errorBackColor(), kit::defaultForeColor());
        return false;
    };
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(data::JetError::FileNotFound,
                    QStringLiteral("Die Datei \"%1\" wurde nicht gefunden oder ist ein Ordner.").arg(path));
    if (data::Database::isJetFile(path)) {
        // The wait cursor is taken off while convertIfOld may talk to the user, and set again
        // afterwards so that the caller's restore still has its partner.
        QApplication::restoreOverrideCursor();
        if (!viewer::convertIfOld(&m_window, path))
            return false;
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    {
        // Only a catalogue is opened in place of the one shown.
        data::Database probe;
        // The probe is a separate read-only connection that ends with this block, before bind()
        // opens the same file.
        if (!probe.open(path, data::Database::Mode::ReadOnly))
            return fail(probe.lastError().number, probe.lastError().description);
        if (!probe.hasTable(data::kBuchTable))
            return fail(
                data::JetError::TableMissing,
                QStringLiteral("Die Datei \"%1\" ist keine Katalog-Datenbank: die Tabelle 'Buch' fehlt.")
                    .arg(path));
    }
    // An edit of the book shown that cannot be written is dropped only when the user agrees.
    if (!m_window.editGuard().mayChangeDatabase())
        return false;
    // The edit guard has been asked by now. As nothing is bound after this call, bind() does not
    // ask the user a second time.
    binding.unbind();
    QCoreApplication::processEvents();
    if (!binding.bind(path)) {
        // Copied before the previous catalogue is bound again, because bind() begins by clearing
        // its error text.
        const QString why = binding.errorText();
        if (!previous.isEmpty())
            binding.bind(previous);
        QApplication::restoreOverrideCursor();
        m_window.staBar[1]->setText(QStringLiteral(" Fehler beim Laden der Datenbank"));
        kit::MsgVemo(&m_window, why, 4, 0, title, 0, kit::errorBackColor(), kit::defaultForeColor());
        return false;
    }
    return true;
}

// Called only after a successful open. The path stored here is also where the open dialog starts
// next time.
void CatalogueFiles::showFile(const QString& path) {
    m_window.settings().write(QStringLiteral("BuchPfad"), path);
    m_window.staBar[0]->setText(kit::DateinameAusPfad(path));
    m_window.staBar[1]->setText(path);
    m_window.state().DatenbankOrdner = kit::OrdnerAusPfad(path);
}

void CatalogueFiles::mnuOeffnen_Click() {
    const QString speicher = m_window.state().SpeicherPfad;
    QString path;
    if (m_pfadVomMenue) {
        path = m_menuDatenbankPfad;
        // Cleared as soon as it is used; otherwise the next plain open command would take the old
        // menu path without asking.
        m_pfadVomMenue = false;
    } else {
        path = platform::openFileName(
            &m_window, QString(),
            m_window.settings().read(QStringLiteral("BuchPfad"), speicher + QStringLiteral("Buch_Leer.mdb")),
            kFilter);
        if (path.isEmpty())
            return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString before = m_window.staBar[1]->text();
    m_window.staBar[1]->setText(QStringLiteral(" Datenbank wird geladen..."));
    if (!openCatalogue(path, QStringLiteral("Buchbox_mnuOeffnen_Click"))) {
        // The old path returns to the status bar only if a catalogue is still bound. Otherwise the
        // text set during the failed attempt remains.
        if (m_window.binding().isBound())
            m_window.staBar[1]->setText(before);
        QApplication::restoreOverrideCursor();
        return;
    }
    showFile(path);
    // Only this command adds to the recent list; creating a catalogue or saving under another name
    // goes through showFile alone.
    OrdnerMenuPfad(path);
    m_window.DatenbankCheck(path);
    m_window.CoverAktualisieren();
    QApplication::restoreOverrideCursor();
}

// True means that the target is taken and the user has been told, so the caller must stop. A
// folder of that name counts as well.
bool CatalogueFiles::refuseExisting(const QString& target) {
    if (!QFileInfo::exists(target))
        return false;
    kit::MsgVemo(&m_window,
                 QStringLiteral("Die Datenbank existiert schon und kann nicht überschrieben werden."), 3, 0,
                 QStringLiteral("Sicherheitshinweis"), 0, kit::warningBackColor(), kit::defaultForeColor());
    return true;
}

void CatalogueFiles::mnuNeueDatenbank_Click() {
    const QString speicher = m_window.state().SpeicherPfad;
    const QString target =
        platform::saveFileName(&m_window, QStringLiteral(" Neue Datenbank anlegen"), speicher, kSaveFilter);
    if (target.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString templ = shippedFile(speicher, QStringLiteral("Buch_Leer.mdb"));
    if (refuseExisting(target)) {
        QApplication::restoreOverrideCursor();
        return;
    }
    // The open catalogue is left only once the new one stands whole.
    if (!QFileInfo(templ).isFile() || !QFile::copy(templ, target)) {
        // Removes what a broken copy may have left behind. No earlier file can be lost, since
        // refuseExisting has already turned away a target that existed.
        QFile::remove(target);
        QApplication::restoreOverrideCursor();
        kit::MsgVemo(&m_window,
                     QStringLiteral("%1 Die neue Datenbank \"%2\" konnte nicht aus \"%3\" angelegt werden.")
                         .arg(data::JetError::CannotOpen)
                         .arg(target, templ),
                     4, 0, QStringLiteral("Buchbox_mnuNeueDatenbank_Click"), 0, kit::errorBackColor(),
                     kit::defaultForeColor());
        return;
    }
    // QFile::copy also copies the permissions, so a write-protected template would give a
    // catalogue that cannot be edited.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (openCatalogue(target, QStringLiteral("Buchbox_mnuNeueDatenbank_Click")))
        showFile(target);
    QApplication::restoreOverrideCursor();
}

void CatalogueFiles::mnuSpeichernUnter_Click() {
    const QString target =
        platform::saveFileName(&m_window, QString(), m_window.state().SpeicherPfad, kSaveFilter);
    if (target.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (refuseExisting(target)) {
        QApplication::restoreOverrideCursor();
        return;
    }
    // The catalogue shown is what is saved, whatever the setting of the last start names.
    data::DataControl& data1 = m_window.binding().Data1();
    // Comes before copyTo, or changes still pending in the data control would be missing from the
    // copy.
    data1.updateRecord();
    // Null when no database is open, which is why the message below has a text of its own for that
    // case.
    data::Database* db = data1.database();
    if (!db || !db->copyTo(target)) {
        const QString why = db ? db->lastError().text()
                               : QString::number(data::JetError::CannotOpen) +
                                     QStringLiteral(" Es ist keine Datenbank geöffnet.");
        QApplication::restoreOverrideCursor();
        kit::MsgVemo(&m_window, why, 4, 0, QStringLiteral("Buchbox_mnuSpeichernUnter_Click"), 0,
                     kit::errorBackColor(), kit::defaultForeColor());
        return;
    }
    // From here on the window works on the copy: later edits go there, and the catalogue shown
    // before is closed.
    if (openCatalogue(target, QStringLiteral("Buchbox_mnuSpeichernUnter_Click")))
        showFile(target);
    QApplication::restoreOverrideCursor();
}

} // namespace catalogue
