// The window's database commands: open, compaction and update.
#include "data/Database.h"
#include "data/JetConversion.h"
#include "data/JetImport.h"
#include "data/Schema.h"
#include "dbtools/Animation.h"
#include "dbtools/LogPane.h"
#include "dbtools/frmDatenbank.h"
#include "kit/Helpers.h"
#include "kit/MsgVemo.h"
#include "platform/CommonDialogs.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace dbtools {

namespace {

// The trailing hex values hold the same colours in blue-green-red order, so the bytes run the
// other way round: E3 EA F4 here is F4EAE3 there.
const QColor kBackColor(0xE3, 0xEA, 0xF4); // &HF4EAE3
const QColor kInkColor(0x00, 0x23, 0x35);  // &H352300
const QColor kErrorBack(0xFF, 0xC0, 0xC0); // &HC0C0FF

// A folder of that name counts as no file, so it is neither opened as a database nor removed as a
// leftover.
bool fileExists(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

// Stands for a copy step that reported no error yet left no file behind; writeBackup throws it
// through check.
DbError missingBackup(const QString& path) {
    return {FileError::FileNotFound,
            QStringLiteral("Die Datenbanksicherung '%1' wurde nicht angelegt.").arg(path)};
}

} // namespace

// The fallback is joined without a separator, so m_AppPfad has to end in a slash: "C:/x/" gives
// the store "C:/x" and the fallback "C:/x/Ausleihung.mdb".
QString frmDatenbank::openDialogStart() const {
    if (!m_traits.presetOpenFileName)
        return m_AppPfad;
    QString folder = m_AppPfad;
    // The length test keeps a bare "/" from being cut down to an empty path.
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    const platform::SettingsStore store(folder);
    return store.read(QStringLiteral("KorbanetPfad"), m_AppPfad + QStringLiteral("Ausleihung.mdb"));
}

// Cancelling the file dialog returns before anything is released, so the database open until then
// stays open. After that the old one is dropped, the names are set and the file is sorted by kind:
// a Jet file is only noted in m_jetOpen and gets no connection here, a SQLite file gets one in
// m_Data1.
void frmDatenbank::mnuOeffnen_Click() {
    if (m_busy)
        return;
    const QString fileName = platform::openFileName(this, QStringLiteral("Öffnen"), openDialogStart(),
                                                    QStringLiteral("Datenbank (*.mdb);;alle Dateien (*)"));
    if (fileName.isEmpty())
        return;

    setCursor(Qt::WaitCursor);
    // Both possible owners of a connection are emptied before the new file is looked at, so a
    // refused file leaves no database behind and fail can simply mark everything as closed.
    m_held.reset();
    m_Data1.reset();
    m_jetOpen = false;
    m_rtfText->setWholeText(QString());
    pump();
    enableDatabaseCommands();

    auto fail = [this](const DbError& error) {
        // No database is open any more: nothing may be updated or compacted.
        m_DatenbankOffen = false;
        disableDatabaseCommands();
        unsetCursor();
        kit::MsgVemo(this, error.text(), 4, 0, QStringLiteral("frmDatenbank_mnuOeffnen_Click"), 1, kErrorBack,
                     kInkColor);
    };
    // The three names are worked out whole before any is kept, so they always belong together.
    const QString fileOnly = kit::DateinameAusPfad(fileName);
    // The last four characters are cut off as the extension: "Buch.mdb" becomes "Buch", and ".mdb"
    // just passes with an empty name. Anything shorter is refused before the members are touched.
    if (fileOnly.size() < 4) {
        fail({5, QStringLiteral("Ungültiger Prozeduraufruf oder ungültiges Argument")});
        return;
    }
    m_DatenbankPfad = fileName;
    m_DatenbankOrdner = kit::OrdnerAusPfad(fileName);
    m_DatenbankName = fileOnly.left(fileOnly.size() - 4);

    // Opening never creates a file: a missing one, an empty one or one of another kind is refused.
    DbError error;
    if (!fileExists(fileName)) {
        error = data::jetError(data::JetError::FileNotFound, fileName);
    } else if (data::isJetDatabase(fileName)) {
        m_jetOpen = true;
    } else if (!data::Database::isSqliteFile(fileName)) {
        error = data::jetError(data::JetError::NotDatabase, fileName);
    } else {
        auto db = std::make_unique<data::Database>();
        // SQLite reads a file only when it is first needed, so open alone proves little. The query
        // forces the header and schema to be read; a database without tables still passes, since
        // its count of 0 is a valid value.
        if (!db->open(fileName, data::Database::Mode::ReadWrite) ||
            !db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).isValid()) {
            // Some error must be set on this path even if the engine reports none, because the
            // test below takes an empty error for success.
            error = db->lastError().isError() ? db->lastError()
                                              : data::jetError(data::JetError::NotDatabase, fileName);
        } else {
            m_Data1 = std::move(db);
        }
    }
    if (error.isError()) {
        fail(error);
        return;
    }
    m_DatenbankOffen = true;
    m_lblStatuszeile->setText(m_DatenbankPfad);
    m_rtfText->setWholeText(
        m_DatenbankPfad +
        QStringLiteral("\nDatenbank geladen, klicken Sie nun auf das Icon Update oder Kompress."));
    unsetCursor();
}

// Turns a returned error into an exception, so that the long commands read as a straight list of
// steps and the first failure skips the rest. Call it only beneath a try that catches Failed, as
// compaction and update have.
void frmDatenbank::check(const DbError& error) {
    if (error.isError())
        throw Failed{error};
}

// Does nothing and logs nothing when no database is open, so the commands can call it without
// asking first.
void frmDatenbank::closeDatabase() {
    if (!m_DatenbankOffen)
        return;
    stepLine(QStringLiteral("Datenbank schließen..."));
    m_Data1.reset();
    m_held.reset();
    m_jetOpen = false;
    m_DatenbankOffen = false;
    doneLine(QStringLiteral("Datenbank geschlossen."));
    pump();
}

// Clears the name for writeBackup. Between the two calls there is no backup at all, so no step
// that changes the database may be put between them.
void frmDatenbank::removeOldBackup() {
    if (!fileExists(backupPath()))
        return;
    stepLine(QStringLiteral("Datenbanksicherung löschen..."));
    check(removeFile(backupPath()));
    doneLine(QStringLiteral("Datenbanksicherung gelöscht."));
    pump();
}

// Copies through the exclusive hold, so the caller must have acquired the file first. It has to
// run before the database is converted, replaced or altered, otherwise the backup would not show
// the state before the command.
void frmDatenbank::writeBackup(ExclusiveDatabase& held) {
    stepLine(QStringLiteral("Datenbank sichern..."));
    check(held.copyTo(backupPath()));
    doneLine(QStringLiteral("Datenbank gesichert nach..."));
    doneLine(backupPath());
    pump();
    // Without a backup copy nothing may go on, and nothing may be called a success.
    if (!fileExists(backupPath()))
        check(missingBackup(backupPath()));
}

void frmDatenbank::openDatabase() {
    stepLine(QStringLiteral("Datenbank öffnen..."));
    m_DatenbankOffen = true;
    doneLine(QStringLiteral("Datenbank geöffnet."));
    stepLine(QStringLiteral("Datenbank inizialisieren..."));
    // Two sources are possible. During the update m_held already has a connection and that one is
    // used; after a compaction m_held is empty, so a plain connection is made in m_Data1.
    data::Database* db = m_held ? m_held->database() : nullptr;
    if (!db) {
        m_Data1 = std::make_unique<data::Database>();
        if (!m_Data1->open(m_DatenbankPfad, data::Database::Mode::ReadWrite))
            check(m_Data1->lastError());
        db = m_Data1.get();
    }
    // Opening proves little until something is read. A database that gives no answer is thrown as
    // an error even where the engine names none; Corrupt then stands in.
    if (!db->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master")).isValid())
        check(db->lastError().isError() ? db->lastError()
                                        : data::jetError(data::JetError::Corrupt, m_DatenbankPfad));
    doneLine(QStringLiteral("Datenbank inizialisiert."));
    pump();
}

// Only a Jet file brings up the question; for others the answer is true without a box. Closing the
// box or any reply other than "Ja" counts as a refusal.
bool frmDatenbank::conversionAgreed() {
    if (!data::isJetDatabase(m_DatenbankPfad))
        return true;
    const QString answer = kit::MsgVemo(this, data::conversionQuestion(m_DatenbankPfad), 22, 2,
                                        data::conversionTitle(), 1, kBackColor, kInkColor);
    return answer == QLatin1String("Ja");
}

// The compacted copy is written under a temporary name and takes the place of the old file only
// after the backup exists and compactTo has succeeded. The new file is then opened and queried
// once before success is logged, and closed again at the end.
void frmDatenbank::mnuKomprimieren_Click() {
    if (m_busy)
        return;
    const QString answer = kit::MsgVemo(
        this,
        QStringLiteral(
            "In einer Datenbank bleiben auch nach Löschaktionen Datensätze erhalten, die erst durch das "
            "Komprimieren der Datenbank entfernt werden.\r\n\r\nSoll die Datenbank komprimiert werden?"),
        22, 2, QStringLiteral("Datenbank komprimieren"), 1, kBackColor, kInkColor);
    // Only a clear "Ja" replaces the user's file.
    if (answer != QLatin1String("Ja") || !conversionAgreed())
        return;

    // Both questions are settled before this point, so a refusal leaves the log and the open
    // database as they were.
    startWork();
    pump();
    m_rtfText->clearLog();
    pump();
    heading(QStringLiteral("Datenbank komprimieren"));
    // Declared outside the try so that the handler can still release it.
    ExclusiveDatabase held;
    try {
        closeDatabase();
        qint64 before = 0;
        // Measured now because the old file is gone once the copy has replaced it; the value is
        // needed for the closing lines.
        check(fileSize(m_DatenbankPfad, &before));
        check(checkReplaceable(replacedPath()));
        // Acquired before the old backup is deleted: if the file cannot be held, check throws and
        // the earlier backup still stands.
        check(held.acquire(m_DatenbankPfad));
        removeOldBackup();
        // A leftover from a run that did not finish is removed, so compactTo starts with a free
        // name.
        if (fileExists(tempPath())) {
            stepLine(QStringLiteral("temponäre Datenbank löschen..."));
            check(removeFile(tempPath()));
            doneLine(QStringLiteral("temponäre Datenbank gelöscht."));
            pump();
        }
        writeBackup(held);

        stepLine(QStringLiteral("Datenbank komprimieren..."));
        check(held.compactTo(tempPath()));
        pump();
        doneLine(QStringLiteral("Datenbank komprimiert."));
        pump();
        // The old file is not deleted on its own: the checked copy replaces it in one rename,
        // so a database stands under its name at every moment, and the log says just that.
        stepLine(QStringLiteral("Datenbank durch die komprimierte Fassung ersetzen..."));
        check(replaceFile(tempPath(), replacedPath()));
        doneLine(QStringLiteral("Datenbank ersetzt."));
        pump();
        // Let go before openDatabase, which makes a second, plain connection here because m_held
        // is empty.
        held.release();

        openDatabase();
        qint64 after = 0;
        check(fileSize(m_DatenbankPfad, &after));
        m_rtfText->setColour(Qt::black);
        // Closed by hand instead of through closeDatabase, which would also write its
        // "schließen..." step line.
        m_Data1.reset();
        m_held.reset();
        m_DatenbankOffen = false;
        doneLine(QStringLiteral("Datenbank geschlossen."));
        doneLine(QStringLiteral("Datenbankgröße vor der Komprimierung: ") + sizeText(before));
        doneLine(QStringLiteral("Datenbankgröße nach der Komprimierung: ") + sizeText(after));
        m_rtfText->setBold(true);
        m_rtfText->text(QStringLiteral("Komprimierung erfolgreich beendet!"));
        m_rtfText->setBold(false);
        pump();
    } catch (const Failed& failed) {
        held.release();
        endWork();
        failure(failed.error, QStringLiteral("Komprimierung der Datenbank gescheitert."));
        return;
    }
    endWork();
}

// Takes the file exclusively, backs it up, converts it if it is a Jet file and then adds the
// missing columns one by one. A column that already exists is logged and passed over, so a second
// run over the same database also ends as a success; other errors end the command.
void frmDatenbank::mnuUpdate_Click() {
    if (m_busy)
        return;
    if (!conversionAgreed())
        return;

    startWork();
    m_rtfText->clearLog();
    heading(QStringLiteral("Datenbank-Update"));
    // On the heap because the hold changes owner: it starts here and moves to m_held once the file
    // is ready for the columns.
    auto held = std::make_unique<ExclusiveDatabase>();
    QString Spalte;
    bool animationStopped = false;
    // Runs at the first column that already exists; the flag keeps later ones from repeating it.
    auto stopAnimation = [&] {
        unsetCursor();
        m_Animation->setAutoPlay(false);
        pump();
        m_Animation->hide();
        animationStopped = true;
    };
    try {
        check(held->acquire(m_DatenbankPfad));
        removeOldBackup();
        closeDatabase();
        writeBackup(*held);
        // For a Jet file compactTo is the conversion. Its result replaces the file under the same
        // name, so the first hold belongs to a file that is no longer there and the new one has to
        // be acquired afresh.
        if (held->isJet()) {
            stepLine(QStringLiteral("Datenbank umwandeln..."));
            check(checkReplaceable(replacedPath()));
            if (fileExists(tempPath()))
                check(removeFile(tempPath()));
            check(held->compactTo(tempPath()));
            check(replaceFile(tempPath(), replacedPath()));
            held->release();
            check(held->acquire(m_DatenbankPfad));
            doneLine(QStringLiteral("Datenbank umgewandelt."));
            pump();
        }
        // Must come before openDatabase, which looks for its connection in m_held. From here on
        // the local pointer is empty and the handler has to clean up through m_held.
        m_held = std::move(held);
        openDatabase();

        data::Database* db = m_held->database();
        for (const ColumnDef& column : m_traits.updateColumns) {
            Spalte = column.name;
            stepLine(QStringLiteral("Tabellenspalte \"%1\" hinzufügen...").arg(column.name));
            // Names and types cannot be bound as parameters, so they go into the statement as they
            // stand and have to be valid SQL in m_traits.
            if (db->execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                .arg(m_traits.table, column.name, column.type))) {
                doneLine(QStringLiteral("Tabellenspalte \"%1\" hinzugefügt.").arg(column.name));
                pump();
                continue;
            }
            DbError error = db->lastError();
            // When the engine gives a more general number, the schema is asked for the cause, the
            // table first, since without it the column question has no meaning. On a second run
            // ALTER fails, hasColumn is true and the error becomes ColumnExists. If neither fits,
            // the engine's own error is kept.
            if (error.number != data::JetError::ColumnExists &&
                error.number != data::JetError::TableMissing) {
                if (!db->hasTable(m_traits.table))
                    error = data::jetError(data::JetError::TableMissing, m_traits.table);
                else if (db->hasColumn(m_traits.table, column.name))
                    error = data::jetError(data::JetError::ColumnExists, column.name, m_traits.table);
            }
            if (error.number != data::JetError::ColumnExists)
                throw Failed{error};
            if (!animationStopped)
                stopAnimation();
            if (m_traits.beepOnUpdateError) {
                QApplication::beep();
                ++m_beeps;
            }
            // The engine's words stand in the colour of the column's first line.
            m_rtfText->line(error.description);
            pump();
        }
        // Older catalogues get the indexes and sort keys new ones are made with; they only speed
        // things up, so they write no log line and a failure stops nothing. The window stays
        // alive while a big catalogue is keyed.
        if (m_traits.build == Build::Datenbank)
            data::ensureCatalogueIndexes(*db, [this](qint64, qint64) { pump(); });

        m_rtfText->setColour(Qt::black);
        m_held.reset();
        m_Data1.reset();
        m_DatenbankOffen = false;
        doneLine(m_traits.updateEndLine);
        doneLine(QStringLiteral("Datenbank geschlossen."));
        m_rtfText->setBold(true);
        m_rtfText->text(QStringLiteral("Datenbank-Update erfolgreich!"));
        m_rtfText->setBold(false);
    } catch (const Failed& failed) {
        // Before the move the hold is still here; after it this does nothing and the branch below
        // takes over.
        held.reset();
        // The sole use ends with the command; the database stays open as a plain connection.
        if (m_held) {
            // The exclusive hold goes first, then the plain connection is tried. If that fails,
            // m_Data1 is left as it is and the user still sees the error that stopped the update.
            m_held.reset();
            auto db = std::make_unique<data::Database>();
            if (db->open(m_DatenbankPfad, data::Database::Mode::ReadWrite))
                m_Data1 = std::move(db);
        }
        endWork();
        if (m_traits.beepOnUpdateError) {
            QApplication::beep();
            ++m_beeps;
        }
        failure(failed.error, QStringLiteral("Update gescheitert!"));
        // A missing table suggests a database of the other kind, so a second box after the general
        // message points to the two managers.
        if (failed.error.number == data::JetError::TableMissing) {
            kit::MsgVemo(
                this,
                QStringLiteral("Es gibt 2 Datenbank-Manager:\r\neinen für die Folivos und\r\neinen für die "
                               "Korbanets!"),
                4, 0, QStringLiteral("Update gescheitert!"), 1, kErrorBack, kInkColor);
        }
        return;
    }
    endWork();
}

} // namespace dbtools
