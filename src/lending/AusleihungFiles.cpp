// The lending database files: the choice at start, new, open, the recent list, save as.
#include "lending/LendingSql.h"
#include "lending/LoanStore.h"
#include "lending/PhraseBox.h"
#include "lending/RecentList.h"
#include "lending/frmAusleihung.h"

#include "data/DataControl.h"
#include "data/Database.h"
#include "data/GridModel.h"
#include "kit/Helpers.h"
#include "kit/MsgVemo.h"
#include "platform/CommonDialogs.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/TextFile.h"
#include "platform/VbRuntime.h"
#include "viewer/DatabaseChoice.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace lending {

namespace {

// Moves the lending window from one database file to another without losing the open one on
// failure. New and save as first produce a file with copyDatabase, while open tests the chosen
// file with probeLendingDatabase; all three then switch through openLendingDatabase, which goes
// back to the previous file if the new one cannot be queried. The setting KorbanetPfad and the
// status bar's path follow only after a successful switch, so a failed attempt leaves the
// remembered path alone. An entry of the recent list hands its path to mnuOeffnen_Click through
// m_openRequest and m_openRequested.
const QString kTemplate = QStringLiteral("Ausleihung_leer.mdb");

// A copy of a lending database under a new name: whole or absent, the owner's alone.
bool copyDatabase(const QString& source, const QString& target, QString* error) {
    data::Database db;
    // If the source cannot be opened, no copy is attempted; either way the reason comes from the
    // same object. error is written without a null check, so callers must pass a valid pointer.
    if (!db.open(source, data::Database::Mode::ReadOnly) || !db.copyTo(target)) {
        *error = db.lastError().text();
        return false;
    }
    return true;
}

} // namespace

// The query each newly opened database starts with: the loans of the book held in the state,
// sorted by return date.
QString frmAusleihung::bookLoanQuery() const {
    return QStringLiteral("select * from Ausleihtabelle where ISBN like %1 order by Zurueck")
        .arg(sqlText(m_state.BuchISBN));
}

QString frmAusleihung::customerQuery() const {
    // The number goes before the name: KD "1042" gives KD like *1042*, which also finds 11042. A
    // field with a single blank counts as empty, since that is how the fields are cleared, and
    // then field 7 is matched against Name.
    const QString kd = kunde(3);
    const bool byName = kd.isEmpty() || kd == QLatin1String(" ");
    // Both values go into one arg call, which replaces them in a single pass; a "%2" typed into a
    // field is therefore not taken for a placeholder. The outer stars are added after
    // literalLikePattern, so they stay wildcards.
    return QStringLiteral("select * from Ausleihtabelle where %1 like %2 order by Ausleihung DESC")
        .arg(byName ? QStringLiteral("Name") : QStringLiteral("KD"),
             sqlText(u'*' + literalLikePattern(byName ? kunde(7) : kd) + u'*'));
}

// Runs a statement as the grid's new content. On false the reason is in m_data1->lastError(), and
// showing it is left to the caller.
bool frmAusleihung::requery(const QString& sql) {
    m_data1->setRecordSource(sql);
    const bool ok = m_data1->refresh();
    // Rows of the table are read to the end, so no read of ours holds off another program's write.
    if (ok && m_data1->database())
        m_data1->database()->finishOpenReaders();
    return ok;
}

// The file must be a lending database before the open one is given up for it.
bool frmAusleihung::probeLendingDatabase(const QString& path, QString* error) {
    // False with an empty error is the sign for a refused conversion; mnuOeffnen_Click then stays
    // silent.
    if (!viewer::convertIfOld(this, path)) {
        *error = QString();
        return false;
    }
    // The test uses a connection of its own, so m_data1 keeps its database while the new file is
    // examined.
    data::Database db;
    if (!db.open(path)) {
        *error = db.lastError().text();
        return false;
    }
    if (!db.hasTable(kAusleihTabelle)) {
        *error = data::jetError(data::JetError::QueryInput, kAusleihTabelle).text();
        return false;
    }
    return true;
}

bool frmAusleihung::openLendingDatabase(const QString& path, QString* error) {
    // Name and statement are noted before the close, because both are needed to bring the old
    // database back.
    const QString previous = m_data1->databaseName();
    const QString previousSource = m_data1->recordSource();
    m_data1->close();
    QCoreApplication::processEvents();
    m_data1->setDatabaseName(path);
    // This first query is also the test of the new file: only if it succeeds is the switch
    // complete.
    if (requery(bookLoanQuery())) {
        // A loan chosen in the other database is none of this one.
        entriesFromNoLoan();
        QCoreApplication::processEvents();
        return true;
    }
    *error = m_data1->lastError().text();
    // The database that was open stays open.
    m_data1->setDatabaseName(previous);
    // The caller's error text was taken before this query, which could replace lastError. With
    // nothing open before, there is no statement to repeat and only the model is reloaded.
    if (!previous.isEmpty())
        requery(previousSource);
    else
        m_model->reload();
    return false;
}

void frmAusleihung::showDatabase(const QString& path) {
    // Panel 1 is more than display: mnuOeffnen_Click saves its text before loading and puts it
    // back on failure.
    staBar[0]->setText(kit::DateinameAusPfad(path));
    staBar[1]->setText(path);
}

void frmAusleihung::Form_Load() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RegistryLesen();

    // File names are simply appended to this folder further down, so it must end in a slash.
    const QString speicher = platform::withTrailingSlash(
        m_state.SpeicherPfad.isEmpty() ? platform::storageFolder() : m_state.SpeicherPfad);
    const viewer::DatabaseChoice choice = viewer::DatabaseChoice::lending();
    const QString working = speicher + choice.workingName;
    // Noted before choose runs, which may create the working copy. Only a file that appears during
    // this start has its permissions narrowed; one that was already there keeps its own.
    const bool hadWorking = QFileInfo::exists(working);
    // Files of the storage folder that are there but not read (a FIFO, a device, a file past
    // its size) are named once, after the start; they are taken as missing and never written.
    QStringList unread;
    // The first-start file matters only when the setting names no existing file. Its content is
    // not used here, only the error text if it cannot be read.
    if (!QFileInfo(m_settings.read(choice.settingKey)).isFile()) {
        const platform::TextFileContent firstStart = platform::readTextFile(speicher + choice.firstStartFile);
        if (!firstStart.ok)
            unread << firstStart.error;
    }
    const QString path = choice.choose(m_settings, speicher);
    // The working copy of the template will hold customers' data.
    if (!hadWorking && QFileInfo::exists(working))
        QFile::setPermissions(working, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    if (QFileInfo(path).isFile()) {
        // If the conversion is refused, the window still loads, without a database name set here.
        if (viewer::convertIfOld(this, path)) {
            m_data1->setDatabaseName(path);
            if (!requery(bookLoanQuery())) {
                showError(m_data1->lastError().text(), QStringLiteral("frmAusleihung_Form_Load"));
                // Loading goes on after the error box, so the wait cursor is set again; elsewhere
                // in this code the branches that end in showError leave the cursor to it.
                QApplication::setOverrideCursor(Qt::WaitCursor);
            }
            QCoreApplication::processEvents();
            showDatabase(path);
        }
    }

    // The lists of earlier entries lie in the storage folder.
    for (QWidget* field : txtKunde) {
        const QString name = field->property("phraseList").toString();
        // Only phrase boxes that carry a file name in their phraseList property get a list; the
        // other fields are passed over.
        if (auto* box = qobject_cast<PhraseBox*>(field); box && !name.isEmpty()) {
            box->setPhraseFile(speicher + name);
            if (const QString error = box->readError(); !error.isEmpty())
                unread << error;
        }
    }
    setBookFields();
    KorbanetCheck(path);
    mnuSpalteAutosize();
    QApplication::restoreOverrideCursor();
    // Shown last, after the cursor is restored, with all unreadable files in one box instead of
    // one box each.
    if (!unread.isEmpty())
        kit::MsgVemo(this, unread.join(QStringLiteral("\r\n")), 3, 0,
                     QStringLiteral("frmAusleihung_Form_Load"), 1, kit::errorBackColor(),
                     kit::defaultForeColor());
}

void frmAusleihung::OrdnerMenuPfad(const QString& path) {
    RecentPaths list;
    // The menu entries themselves hold the list while the program runs; the settings
    // OrdnerpfadAusleih0 to OrdnerpfadAusleih9 are its stored form. Entry and setting share the
    // index.
    for (int i = 0; i < 10; ++i)
        list[i] = mnuOrdner[i]->text();
    list = putOnTop(list, path);
    platform::SettingsStore::Batch batch;
    for (int i = 0; i < 10; ++i) {
        mnuOrdner[i]->setText(list[i]);
        mnuOrdner[i]->setVisible(!list[i].isEmpty());
        m_settings.write(QStringLiteral("OrdnerpfadAusleih%1").arg(i), list[i]);
    }
}

void frmAusleihung::mnuDatenbankNeu_Click() {
    const QString speicher = platform::withTrailingSlash(
        m_state.SpeicherPfad.isEmpty() ? platform::storageFolder() : m_state.SpeicherPfad);
    const QString target =
        platform::saveFileName(this, QStringLiteral(" Neue Korbanet anlegen"), speicher,
                               QStringLiteral("Datenbank (*.mdb) |*.mdb|alle Dateien (*.*) |*.*"));
    if (target.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // An existing file is refused even if the file dialog let it through, and the wait cursor goes
    // before the box opens.
    if (QFileInfo::exists(target)) {
        QApplication::restoreOverrideCursor();
        kit::MsgVemo(
            this, QStringLiteral("Die Korbanet existiert schon und kann nicht überschrieben werden."), 3, 0,
            QStringLiteral("Sicherheitshinweis"), 1, kit::warningBackColor(), kit::defaultForeColor());
        return;
    }
    // The template is found whatever the case of its name. If it is missing, the plain name is
    // used all the same, so the failure comes from copyDatabase with an error text to show.
    QString source = platform::findFileCaseInsensitive(speicher, kTemplate);
    if (source.isEmpty())
        source = speicher + kTemplate;
    QString error;
    // The copy must exist before it can be opened. If either step fails, the previous database is
    // still the one in use and error tells which step's reason to show.
    if (!copyDatabase(source, target, &error) || !openLendingDatabase(target, &error)) {
        showError(error, QStringLiteral("frmAusleihung_mnuDatenbankNeu_Click"));
        return;
    }
    m_settings.write(QStringLiteral("KorbanetPfad"), target);
    showDatabase(target);
    KorbanetCheck(target);
    mnuSpalteAutosize();
    QApplication::restoreOverrideCursor();
}

void frmAusleihung::mnuOeffnen_Click() {
    QString path;
    // The request is used once and cleared at once, so the next use of the menu command asks for a
    // file again.
    if (m_openRequested) {
        path = m_openRequest;
        m_openRequested = false;
    } else {
        QString preset = m_settings.read(QStringLiteral("KorbanetPfad"));
        const QString start = preset.isEmpty() ? m_state.DatenbankOrdner : preset;
        path = platform::openFileName(this, QStringLiteral(" Korbanet laden"), start,
                                      QStringLiteral("Datenbank (*.mdb)|*.mdb|alle Dateien (*.*)|*.*"));
        if (path.isEmpty())
            return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString before = staBar[1]->text();
    staBar[1]->setText(QStringLiteral(" Datenbank wird geladen..."));
    QString error;
    // The probe runs while the old database is still open; openLendingDatabase closes that one
    // only after the new file has passed.
    if (!probeLendingDatabase(path, &error) || !openLendingDatabase(path, &error)) {
        staBar[1]->setText(before);
        if (error.isEmpty())
            QApplication::restoreOverrideCursor(); // the conversion was declined: nothing to say
        else
            showError(error, QStringLiteral("frmAusleihung_mnuOeffnen_Click"));
        return;
    }
    m_settings.write(QStringLiteral("KorbanetPfad"), path);
    // Reached only after a successful open, so a file that failed does not enter the recent list.
    OrdnerMenuPfad(path);
    showDatabase(path);
    KorbanetCheck(path);
    mnuSpalteAutosize();
    QApplication::restoreOverrideCursor();
}

void frmAusleihung::mnuOrdner_Click(int index) {
    const QString path = mnuOrdner[index]->text();
    // An existing file takes the same way as one chosen in the dialog, with the same probe and
    // fallback.
    if (QFileInfo(path).isFile()) {
        m_openRequest = path;
        m_openRequested = true;
        mnuOeffnen_Click();
        return;
    }
    const QString text =
        QStringLiteral("Diese Korbanet ist nicht mehr vorhanden bzw. nicht erreichbar!\r\n") + path +
        QStringLiteral("\r\n\r\nSoll der Menüeintrag entfernen werden?");
    if (kit::MsgVemo(this, text, 22, 1, QStringLiteral("Datenbank nicht gefunden"), 1,
                     kit::warningBackColor(), kit::defaultForeColor()) != QLatin1String("Ja"))
        return;
    // The entry is emptied in place and the others do not move up, so each menu index still
    // matches its setting.
    mnuOrdner[index]->setText(QString());
    mnuOrdner[index]->setVisible(false);
    m_settings.write(QStringLiteral("OrdnerpfadAusleih%1").arg(index), QString());
}

void frmAusleihung::mnuSpeichernUnter_Click() {
    const QString target =
        platform::saveFileName(this, QString(), m_state.DatenbankOrdner,
                               QStringLiteral("Datenbank (*.mdb) |*.mdb|alle Dateien (*.*) |*.*"));
    if (target.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // As with a new database, an existing target ends the command before anything is written.
    if (QFileInfo::exists(target)) {
        QApplication::restoreOverrideCursor();
        kit::MsgVemo(
            this, QStringLiteral("Die Datenbank existiert schon und kann nicht überschrieben werden."), 3, 0,
            QStringLiteral("Sicherheitshinweis"), 1, kit::warningBackColor(), kit::defaultForeColor());
        return;
    }
    // The database that is open is copied, with a change still held in the table.
    QString source = m_data1->databaseName();
    // With no database name set, the remembered path is the source, and failing that the template
    // in DatenbankOrdner.
    if (source.isEmpty())
        source = m_settings.read(QStringLiteral("KorbanetPfad"), m_state.DatenbankOrdner + kTemplate);
    // The copy is read from the file through another connection, so an edit still held in the row
    // has to be written first. If that fails, no copy is made that would lack it.
    if (m_data1->isOpen() && !m_data1->updateRecord()) {
        showError(m_data1->lastError().text(), QStringLiteral("frmAusleihung_mnuSpeichernUnter_Click"));
        return;
    }
    QString error;
    // After this the window works in the copy, and later changes no longer reach the source file.
    if (!copyDatabase(source, target, &error) || !openLendingDatabase(target, &error)) {
        showError(error, QStringLiteral("frmAusleihung_mnuSpeichernUnter_Click"));
        return;
    }
    m_settings.write(QStringLiteral("KorbanetPfad"), target);
    showDatabase(target);
    mnuSpalteAutosize();
    QApplication::restoreOverrideCursor();
}

void frmAusleihung::mnuDatenbankManager_Click() {
    const QString folder = platform::programFolder();
    // The name without an extension is tried first, then the one with .exe.
    QString program = platform::findFileCaseInsensitive(folder, QStringLiteral("Korbanet"));
    if (program.isEmpty())
        program = platform::findFileCaseInsensitive(folder, QStringLiteral("Korbanet.exe"));
    if (!program.isEmpty())
        platform::startProgram(program);
    QCoreApplication::processEvents();
    close();
}

} // namespace lending
