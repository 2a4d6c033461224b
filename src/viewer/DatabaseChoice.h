#pragma once

#include <QString>

class QWidget;

namespace platform {
class SettingsStore;
}

namespace viewer {

// Which database a window of the viewer opens at its start, by the same rules for the catalogue
// and the lending database.
struct DatabaseChoice {
    QString settingKey;     // path stored by the last start
    QString firstStartFile; // text file in the storage folder whose first line names a database
    QString workingName;    // the copy of the empty template the first start works in
    QString templateName;   // the shipped empty database

    static DatabaseChoice catalogue(); // BuchPfad, PfadErststart.txt, Buch.mdb, Buch_Leer.mdb
    static DatabaseChoice lending();   // KorbanetPfad, PfadErststartAusleih.txt, Ausleihung.mdb, ...

    // The given path (the command line) or else the stored one, when it names a file; else the
    // first-start file's line when it names a file; else the working copy of the empty template
    // in the storage folder (made from the template when missing, readable by its owner only).
    // Only a fallback is stored. The result is absolute. Where a template is there but cannot be
    // read or copied, or the working copy is no file, *failure says so in German and the result
    // names no file to open.
    QString choose(platform::SettingsStore& settings, const QString& speicherPfad, const QString& given = {},
                   QString* failure = nullptr) const;
};

// An earlier-format database is converted on the user's "Ja" (DbError text shown on failure);
// false leaves it unopened. True at once for a database of ours.
bool convertIfOld(QWidget* owner, const QString& path);

} // namespace viewer
