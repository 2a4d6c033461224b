#include "data/JetErrors.h"

#include <QHash>

namespace data {

namespace {

// One wording per number for the whole suite, so a user meets each error under one text.
const QHash<int, const char*>& wordings() {
    static const QHash<int, const char*> table{
        {JetError::NoCurrentRecord, "Kein aktueller Datensatz."},
        {3022, "Die Änderung verletzt eine Regel der Tabelle (%1)."},
        {JetError::FileNotFound, "Datei '%1' nicht gefunden."},
        {JetError::NoSpace, "Nicht genügend Speicherplatz auf dem Datenträger."},
        {JetError::ReadOnly, "Aktualisieren nicht möglich. Datenbank oder Objekt ist schreibgeschützt."},
        {3043, "Datenträger- oder Netzwerkfehler."},
        {JetError::InUse, "Die Datei '%1' wird bereits von einem anderen Programm verwendet."},
        {JetError::Corrupt, "Die Datenbank '%1' ist beschädigt oder unvollständig."},
        {JetError::CannotOpen,
         "Auf die Datei '%1' kann nicht zugegriffen werden. Es fehlt die Berechtigung."},
        {JetError::UnknownField, "Unbekannter Feldname '%1' (zu wenige Parameter)."},
        {JetError::NotSelect, "%1"},
        {JetError::SyntaxError, "Syntaxfehler in der SQL-Anweisung (%1)."},
        {JetError::QueryInput, "Die Eingabetabelle oder -abfrage '%1' wurde nicht gefunden."},
        {3129, "Ungültige SQL-Anweisung; 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT' oder 'UPDATE' erwartet."},
        {3142, "Zeichen nach dem Ende der SQL-Anweisung gefunden."},
        {JetError::Generic, "%1"},
        {3204, "Die Datenbank '%1' ist bereits vorhanden."},
        {JetError::Timeout, "Die Abfrage dauerte zu lange und wurde abgebrochen."},
        {JetError::TooLarge, "Die Abfrage liefert zu viele Daten und wurde abgebrochen."},
        {JetError::NotDatabase, "Nicht erkennbares Datenbankformat '%1'."},
        {3354, "Die Spalte '%1' hat einen Typ, der nicht umgewandelt werden kann (%2)."},
        {JetError::TableMissing, "Tabelle '%1' ist nicht vorhanden."},
        {JetError::ColumnExists, "Feld '%1' ist bereits in Tabelle '%2' vorhanden."},
        {3420, "Objekt ungültig oder nicht mehr festgelegt (keine Datenbank geöffnet)."},
        {JetError::OldFormat,
         "Die Datenbank '%1' stammt aus einer früheren Version und muss umgewandelt werden."},
    };
    return table;
}

} // namespace

DbError jetError(int number, const QString& arg1, const QString& arg2) {
    const char* wording = wordings().value(number, "%1");
    QString text = QString::fromUtf8(wording);
    // In one pass, so a '%2' inside a name is kept as it stands.
    if (text.contains(QLatin1String("%2")))
        text = text.arg(arg1, arg2);
    else if (text.contains(QLatin1String("%1")))
        text = text.arg(arg1);
    return {number, text};
}

} // namespace data
