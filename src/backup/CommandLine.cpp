/*
 * Turns the tool path, parameters, folders and mask from the window into a command in two shapes:
 * text lines to show, and a program with an argument list that runs without a shell. A table of
 * known tools supplies the form and the defaults of each tool. befehlBauen picks the form through
 * formFuer and then sets the pieces in the order that form expects. Paths pass through gezeigt for
 * the text lines, while the argument list carries them unquoted.
 */
#include "backup/CommandLine.h"

#include "backup/UserFolder.h"
#include "platform/Paths.h"

#include <QDir>
#include <QProcess>
#include <algorithm>

namespace backup {

QString rsyncParameter() {
    // The copy restarted as root keeps the log where the user's own runs keep it.
    const QString heim = UserFolder::userHome();
    QString log = (heim.isEmpty() ? QDir::homePath() : heim) + QStringLiteral("/Tresko.log");
    // befehlBauen later splits this text with QProcess::splitCommand, so a path with a blank needs
    // quotes: /home/a b gives --log-file="/home/a b/Tresko.log", which comes out as one argument.
    if (log.contains(QLatin1Char(' ')))
        log = QLatin1Char('"') + log + QLatin1Char('"');
    return QStringLiteral("-a --delete --partial --modify-window=2 -v --log-file=") + log;
}

QList<Werkzeug> werkzeugTabelle() {
    // Built on each call: the mirror's log goes to the home folder of the moment.
    const QList<Werkzeug> tabelle = {
        {QStringLiteral("Robocopy.exe"), Befehlsform::Robocopy, true, QString(), QString(),
         RobocopyParameter},
        {QStringLiteral("xcopy.exe"), Befehlsform::Xcopy, true, QString(), StandardMaske, XcopyParameter},
        {QStringLiteral("rsync"), Befehlsform::Spiegel, true, QString(), QString(), rsyncParameter(), true},
        {QStringLiteral("cp"), Befehlsform::Kopie, true, QString(), StandardMaske, CpParameter, true},
        {QStringLiteral("WZZIP"), Befehlsform::Archiv, false, QStringLiteral(".zip"), StandardMaske,
         QStringLiteral("-p -r")},
        {QStringLiteral("WINZIP"), Befehlsform::Archiv, false, QStringLiteral(".zip"), StandardMaske,
         QStringLiteral("-a -r")},
        {QStringLiteral("winrar"), Befehlsform::Archiv, false, QStringLiteral(".rar"), StandardMaske,
         QStringLiteral("a -r")},
        {QStringLiteral("7z"), Befehlsform::Archiv, false, QStringLiteral(".7z"), StandardMaske,
         QStringLiteral("a -r")},
    };
    return tabelle;
}

static bool passt(const Werkzeug& zeile, const QString& tool) {
    // Short names such as "cp" would turn up inside many paths, so these rows compare the whole
    // file name: /usr/bin/cp matches, /opt/cpio does not.
    if (zeile.nurDateiname)
        return platform::fileNameOf(tool.trimmed()).compare(zeile.suchtext, Qt::CaseInsensitive) == 0;
    return tool.contains(zeile.suchtext, Qt::CaseInsensitive);
}

std::optional<Werkzeug> werkzeugFuer(const QString& tool) {
    // The order of the table decides when several rows fit: a path holding both "WINZIP" and "7z"
    // gets the WINZIP row.
    for (const Werkzeug& zeile : werkzeugTabelle()) {
        if (passt(zeile, tool))
            return zeile;
    }
    return std::nullopt;
}

Befehlsform formFuer(const QString& tool) {
    if (tool.contains(QLatin1String("Robocopy.exe"), Qt::CaseInsensitive))
        return Befehlsform::Robocopy;
    if (tool.contains(QLatin1String("xcopy.exe"), Qt::CaseInsensitive))
        return Befehlsform::Xcopy;
    // Archive rows need no look here, because the fallback below gives their form anyway: "rsync"
    // yields Spiegel from its row, "7z" falls through to Archiv.
    for (const Werkzeug& zeile : werkzeugTabelle()) {
        if (zeile.nurDateiname && passt(zeile, tool))
            return zeile.form;
    }
    return Befehlsform::Archiv;
}

QStringList kopierQuellen(const QString& ordner, const QString& maske) {
    const QString basis = platform::withTrailingSlash(ordner);
    const QString m = maske.trimmed();
    // With "/." at the end cp copies what the folder holds, hidden files included, instead of
    // creating the source folder itself inside the target.
    if (m.isEmpty() || m == QLatin1String("*") || m == QLatin1String("*.*"))
        return {basis + QLatin1Char('.')};
    // No shell expands the mask for cp, so the matching happens here. "." and ".." are left out,
    // since a mask such as ".*" would otherwise pull in the parent folder.
    const QStringList namen = QDir(basis).entryList(
        {m}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    // Nothing matching is left to the tool to report, as it would be from a shell.
    if (namen.isEmpty())
        return {basis + m};
    QStringList quellen;
    for (const QString& name : namen)
        quellen << basis + name;
    return quellen;
}

// A path that begins with "-" would be read as an option by the tool.
static QString alsPfad(const QString& pfad) {
    return pfad.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + pfad : pfad;
}

// Takes off one separator at most: "/a/" becomes "/a", "/a//" becomes "/a/" and "/" becomes empty.
// The rsync form puts a "/" back on, so the root folder survives there.
QString ohneSchlusstrenner(const QString& pfad) {
    if (pfad.endsWith(QLatin1Char('/')) || pfad.endsWith(QLatin1Char('\\')))
        return pfad.left(pfad.size() - 1);
    return pfad;
}

static QString leftTrimmed(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

static QString archivKopf(const QString& tool, const QString& parameter) {
    // Leading blanks of the parameters go and the head ends in a blank, added only if missing:
    // "7z" with "  a -r" gives "7z a -r ", and with no parameters "7z ".
    QString kopf = tool + QLatin1Char(' ') + leftTrimmed(parameter);
    if (!kopf.endsWith(QLatin1Char(' ')))
        kopf += QLatin1Char(' ');
    return kopf;
}

// One argument as the shown line writes it: in double quotes where a blank or a quote would split
// or end it, an inner quote tripled, so that the line splits back into the arguments that run.
static QString gezeigt(const QString& argument) {
    const bool teilt = std::any_of(argument.cbegin(), argument.cend(),
                                   [](QChar c) { return c.isSpace() || c == QLatin1Char('"'); });
    if (!teilt)
        return argument;
    // splitCommand reads three quotes in a row as one literal quote, so a"b is shown as "a"""b"
    // and splits back into a"b.
    QString innen = argument;
    innen.replace(QLatin1String("\""), QLatin1String("\"\"\""));
    return QLatin1Char('"') + innen + QLatin1Char('"');
}

// The archive programs take the mask as part of a path: it follows the folder after a separator.
static QString archivQuelle(const QString& quelle, const QString& maske) {
    if (maske.isEmpty() || quelle.isEmpty() || quelle.endsWith(QLatin1Char('/')) ||
        quelle.endsWith(QLatin1Char('\\')))
        return quelle + maske;
    return quelle + QLatin1Char('/') + maske;
}

Befehl befehlBauen(const Befehlsteile& t) {
    Befehl b;
    b.form = formFuer(t.tool);
    b.programm = t.tool;
    const QString datei = gezeigt(platform::fileNameOf(t.tool));
    const QString tool = gezeigt(t.tool);
    // Double quotes in the parameter box group text here and vanish from the arguments; the text
    // lines below keep the box's text with its quotes.
    const QStringList parameter = QProcess::splitCommand(t.parameter);
    const QString blank = QStringLiteral(" ");

    switch (b.form) {
    case Befehlsform::Robocopy: {
        // Here and in the xcopy form the paths come ahead of the parameters; the other forms put
        // the parameters first. Text and argument list must keep the same order.
        const QString quelle = ohneSchlusstrenner(t.kurzQuelle);
        const QString rest = gezeigt(quelle) + blank + gezeigt(t.zielText) + blank + t.parameter;
        b.anzeige = datei + blank + rest;
        b.startzeile = tool + blank + rest;
        b.argumente = QStringList{quelle, t.zielText} + parameter;
        break;
    }
    case Befehlsform::Xcopy: {
        const QString rest =
            gezeigt(t.kurzQuelle + t.maske) + blank + gezeigt(t.zielText) + blank + t.parameter;
        b.anzeige = datei + blank + rest;
        b.startzeile = tool + blank + rest;
        b.argumente = QStringList{t.kurzQuelle + t.maske, t.zielText} + parameter;
        break;
    }
    case Befehlsform::Spiegel: {
        // With its trailing "/" rsync copies what the folder holds, not the folder itself.
        const QString quelle = alsPfad(ohneSchlusstrenner(t.kurzQuelle) + QLatin1Char('/'));
        const QString ziel = alsPfad(t.zielText);
        const QString rest = t.parameter + blank + gezeigt(quelle) + blank + gezeigt(ziel);
        b.anzeige = datei + blank + rest;
        b.startzeile = tool + blank + rest;
        b.argumente = parameter + QStringList{quelle, ziel};
        break;
    }
    case Befehlsform::Kopie: {
        const QString quelle = alsPfad(platform::withTrailingSlash(t.kurzQuelle) + t.maske);
        const QString ziel = alsPfad(t.zielText);
        const QString rest = t.parameter + blank + gezeigt(quelle) + blank + gezeigt(ziel);
        b.anzeige = datei + blank + rest;
        b.startzeile = tool + blank + rest;
        QStringList quellen;
        for (const QString& q : kopierQuellen(t.kurzQuelle, t.maske))
            quellen << alsPfad(q);
        b.argumente = parameter + quellen + QStringList{ziel};
        break;
    }
    case Befehlsform::Archiv: {
        const QString ziel = alsPfad(t.archivZiel);
        const QString quelle = alsPfad(archivQuelle(t.kurzQuelle, t.archivMaske));
        const QString pfade = gezeigt(ziel) + blank + gezeigt(quelle);
        b.anzeige = datei + blank + t.parameter + blank + pfade;
        b.startzeile = archivKopf(tool, t.parameter) + pfade;
        b.argumente = parameter + QStringList{ziel, quelle};
        break;
    }
    }
    return b;
}

} // namespace backup
