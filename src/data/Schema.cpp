/*
 * Keeps the column names of both tables as fixed lists and builds the SQL that creates the tables
 * from them. The column order in a new table is the order of its list, and the narrower old
 * layouts are cut from the same lists. createEmptyDatabase opens the file, has createCatalogue or
 * createLending fill it, and deletes it again if that fails. A catalogue also gets its index and
 * sort keys, which need the table Buch to exist first.
 */
#include "data/Schema.h"

#include "data/Database.h"

#include <QFile>

namespace data {

const QStringList& BuchSpalten() {
    static const QStringList cols{
        "Autor",    "Titel",        "Verlag",   "ISBN",       "Datum",  "Preis",     "Info",
        "Bildpfad", "Ausgabedatum", "BandNr",   "Auflage",    "Rubrik", "Anzahl",    "Inventar",
        "Standort", "Stichworte",   "Signatur", "Multimedia", "eBook",  "Buchtext",  "Noten",
        "Stimmen",  "ISBN13",       "Masse",    "Sprache",    "Seiten", "Umschlag",  "DNB",
        "User1",    "User2",        "Barcode",  "QRcode",     "Marc21", "Sonstiges", "InternetLinks",
        "RDF",      "Bibframe"};
    return cols;
}

const QStringList& AusleihSpalten() {
    static const QStringList cols{"Ausleihung", "Zurueck", "Rueckgabe", "KD",   "Name",    "Vorname", "Autor",
                                  "Titel",      "ISBN",    "PLZ",       "Ort",  "Strasse", "Telefon", "Fax",
                                  "Email",      "Ausweis", "Anrede",    "Info", "ISBN13"};
    return cols;
}

const QStringList& RichTextSpalten() {
    static const QStringList cols{"Info",      "Buchtext",      "Marc21",  "RDF",   "Bibframe",
                                  "Sonstiges", "InternetLinks", "Barcode", "QRcode"};
    return cols;
}

const QStringList& PfadlisteSpalten() {
    static const QStringList cols{"Bildpfad", "eBook", "Multimedia"};
    return cols;
}

ColumnType buchColumnType(const QString& column) {
    // Wider than RichTextSpalten: Multimedia and eBook are memos too, though they hold no rich
    // text.
    static const QStringList memo{"Info",   "Multimedia", "eBook",         "Buchtext", "Barcode", "QRcode",
                                  "Marc21", "Sonstiges",  "InternetLinks", "RDF",      "Bibframe"};
    if (column.compare(kBildColumn, Qt::CaseInsensitive) == 0)
        return ColumnType::Picture;
    if (memo.contains(column, Qt::CaseInsensitive))
        return ColumnType::Memo;
    return ColumnType::Text;
}

QString jetTypeWord(ColumnType type) {
    switch (type) {
    case ColumnType::Memo:
        return QStringLiteral("Memo");
    case ColumnType::Picture:
        return QStringLiteral("OLEObject");
    case ColumnType::Text:
        break;
    }
    return QStringLiteral("Text");
}

QStringList oldBuchColumns() {
    // Cut by position, so a name inserted among the first eight of BuchSpalten would change the
    // old layout as well.
    return BuchSpalten().mid(0, 8);
}

QStringList oldAusleihColumns() {
    // A copy, so removing names leaves the shared static list whole; 17 of the 19 remain.
    QStringList cols = AusleihSpalten();
    cols.removeAll(QStringLiteral("Vorname"));
    cols.removeAll(QStringLiteral("ISBN13"));
    return cols;
}

namespace {

// Text and Memo both become TEXT; only jetTypeWord tells them apart.
QString sqlType(ColumnType t) {
    return t == ColumnType::Picture ? QStringLiteral("BLOB") : QStringLiteral("TEXT");
}

bool createTable(Database& db, const QString& table, const QStringList& columns, bool withPicture) {
    QStringList defs;
    // For Buch, "Autor" gives "[Autor] TEXT". Other tables skip buchColumnType, which knows only
    // the columns of Buch.
    for (const QString& c : columns)
        defs << QStringLiteral("[%1] %2").arg(
            c, sqlType(table == kBuchTable ? buchColumnType(c) : ColumnType::Text));
    if (withPicture)
        defs << QStringLiteral("[%1] BLOB").arg(kBildColumn);
    return db.execute(QStringLiteral("CREATE TABLE [%1] (%2)").arg(table, defs.join(QStringLiteral(", "))));
}

} // namespace

bool createCatalogue(Database& db, SchemaWidth width) {
    return createTable(db, kBuchTable, width == SchemaWidth::Full ? BuchSpalten() : oldBuchColumns(), true) &&
           ensureCatalogueIndexes(db);
}

bool ensureCatalogueIndexes(Database& db, const SortKeyProgress& progress) {
    // IF NOT EXISTS lets this run again on a catalogue that already has the index; the sort keys
    // are not tried if the index fails.
    return db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS BuchAutorTitel ON Buch (Autor, Titel)")) &&
           ensureSortKeys(db, progress);
}

bool createLending(Database& db, SchemaWidth width) {
    return createTable(db, kAusleihTable, width == SchemaWidth::Full ? AusleihSpalten() : oldAusleihColumns(),
                       false);
}

bool createEmptyDatabase(const QString& path, Kind kind, DbError* error, SchemaWidth width) {
    Database db;
    bool ok = db.open(path, Database::Mode::Create);
    if (ok)
        ok = kind == Kind::Catalogue ? createCatalogue(db, width) : createLending(db, width);
    // Read before close() and also on success, so the caller's earlier value is overwritten either
    // way.
    if (error)
        *error = db.lastError();
    // Noted before close() ends the connection. If open() failed, for instance because the file
    // exists, this is false and that file is not deleted.
    const bool created = db.isOpen();
    db.close();
    // Removed only after closing, since Windows refuses to delete an open database file.
    if (!ok && created)
        QFile::remove(path);
    return ok;
}

} // namespace data
