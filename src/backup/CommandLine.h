#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace backup {

// Spiegel and Kopie are this system's own tools in the places of Robocopy and xcopy: a mirroring
// copy with rsync and an updating copy with cp.
enum class Befehlsform { Robocopy, Xcopy, Archiv, Spiegel, Kopie };

// One row of the tool table: the text searched in the tool path and what it puts into the window.
struct Werkzeug {
    QString suchtext;
    Befehlsform form;
    bool kopierModus;
    QString extension;
    QString maske;
    QString parameter;
    // The row stands for one program of that exact file name, not for any path holding the text.
    bool nurDateiname = false;
};

// "*.*" leaves out every file without a dot on this platform, so the default mask is "*".
inline const QString StandardMaske = QStringLiteral("*");

inline const QString RobocopyParameter =
    QStringLiteral("/MIR /ZB /FFT /DST /W:3 /R:3 /NP /NDL /Log:C:\\Tresko.log /TEE");
inline const QString XcopyParameter = QStringLiteral("/D /E /C /F /Y /H /R /K");
// What xcopy's parameters do, for cp: only newer files (/D), with every subfolder (/E), over
// read-only copies (/R), each file named (/F), attributes and times kept (/K). Without a prompt
// (/Y) and past errors (/C) is how cp works anyway; hidden files (/H) come with the whole folder.
inline const QString CpParameter = QStringLiteral("-u -R -f -v -p");
// What Robocopy's parameters do, for rsync: a mirror that also deletes what the source lacks
// (/MIR), resumable (/ZB), two seconds of tolerance in file times (/FFT), each file named but no
// progress (/NP), and a log in the home folder as well as on screen (/Log /TEE).
QString rsyncParameter();

QList<Werkzeug> werkzeugTabelle();
// First row whose text the tool path contains, without regard to case.
std::optional<Werkzeug> werkzeugFuer(const QString& tool);
// The form of the line; a tool the table does not know is treated as an archive program.
Befehlsform formFuer(const QString& tool);

// The pieces as the start command takes them from the window.
struct Befehlsteile {
    QString tool;        // text of the tool box, unchanged
    QString parameter;   // text of the parameter box
    QString kurzQuelle;  // the source folder
    QString maske;       // text of the mask box (xcopy form)
    QString archivMaske; // mask of the archive form (empty while copying)
    QString zielText;    // text of the target box (copy forms)
    QString archivZiel;  // target folder followed by the archive file name
};

struct Befehl {
    Befehlsform form = Befehlsform::Archiv;
    QString anzeige;       // the line shown to the user
    QString startzeile;    // the same line with the whole tool path, as it is started
    QString programm;      // started without a shell ...
    QStringList argumente; // ... each path one argument, whatever it holds
};

Befehl befehlBauen(const Befehlsteile& teile);

// The files the updating copy takes from the source folder for a mask: the whole folder for "*"
// or "*.*", else the names the mask matches in it; hidden files come along in both.
QStringList kopierQuellen(const QString& ordner, const QString& maske);

// Removes one trailing separator ('/' or '\'), if any.
QString ohneSchlusstrenner(const QString& pfad);

} // namespace backup
