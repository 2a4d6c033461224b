/*
 * Checks how a tool's path selects a command form, and how that form turns parameters, source,
 * masks and targets into a command. Table rows hold the inputs with the exact results expected,
 * and Qt Test runs the matching function once per row. The tests themselves start none of the
 * tools; they compare text and argument lists. Only the mask test creates files, in a temporary
 * folder of its own.
 */
#include "backup/CommandLine.h"
#include "platform/Paths.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace backup;

class TstCommandLine : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a test with its rows by the "_data" suffix, so both names must change
    // together.
    void werkzeugErkennen_data();
    void werkzeugErkennen();
    void befehl_data();
    void befehl();
    void kopierMaske();
};

void TstCommandLine::werkzeugErkennen_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("zeile"); // searched text of the row found, empty for none
    QTest::addColumn<int>("form");

    // The result carries the table's own spelling, "Robocopy.exe", although the path is written in
    // capitals.
    QTest::newRow("robocopy any case") << "/win/system32/ROBOCOPY.EXE"
                                       << "Robocopy.exe" << int(Befehlsform::Robocopy);
    QTest::newRow("xcopy") << "C:\\Windows\\system32\\xcopy.exe"
                           << "xcopy.exe" << int(Befehlsform::Xcopy);
    // Both the folder and the file name could match an archive row here; WZZIP has to win over
    // WINZIP.
    QTest::newRow("wzzip in a WinZip folder") << "/opt/WinZip/WZZIP.EXE"
                                              << "WZZIP" << int(Befehlsform::Archiv);
    QTest::newRow("winzip") << "/opt/WinZip/winzip32.exe"
                            << "WINZIP" << int(Befehlsform::Archiv);
    // The file is only "rar", so the match must come from the folder: archive tools are searched
    // for in the whole path.
    QTest::newRow("folder named winrar") << "/opt/WinRAR/rar"
                                         << "winrar" << int(Befehlsform::Archiv);
    QTest::newRow("7z on the path") << "/usr/bin/7z"
                                    << "7z" << int(Befehlsform::Archiv);
    QTest::newRow("folder holding 7z") << "/opt/tools7z/packer"
                                       << "7z" << int(Befehlsform::Archiv);
    // A tool without a row still gets a form: the archive form is the fallback.
    QTest::newRow("zip unknown") << "/usr/bin/zip"
                                 << "" << int(Befehlsform::Archiv);
    QTest::newRow("rsync mirrors") << "/usr/bin/rsync"
                                   << "rsync" << int(Befehlsform::Spiegel);
    QTest::newRow("cp copies") << "/bin/cp"
                               << "cp" << int(Befehlsform::Kopie);
    // "cp" is compared with the whole file name, since as a mere part of the text it would also
    // match "scp".
    QTest::newRow("a name holding cp is not cp") << "/usr/bin/scp"
                                                 << "" << int(Befehlsform::Archiv);
    // The folder must not count for "cp" but the file still counts for "7z", so the result is an
    // archive and not a copy.
    QTest::newRow("a folder named cp is not cp") << "/opt/cp/7z"
                                                 << "7z" << int(Befehlsform::Archiv);
    // The searched text includes ".exe", so the bare name misses the row and falls back to the
    // archive form.
    QTest::newRow("robocopy without exe") << "/usr/bin/robocopy"
                                          << "" << int(Befehlsform::Archiv);
}

void TstCommandLine::werkzeugErkennen() {
    QFETCH(QString, tool);
    QFETCH(QString, zeile);
    QFETCH(int, form);
    const auto w = werkzeugFuer(tool);
    // A null result stands for "no row" and is compared as an empty text; formFuer has to answer
    // in that case too.
    QCOMPARE(w ? w->suchtext : QString(), zeile);
    QCOMPARE(int(formFuer(tool)), form);
    if (w)
        QCOMPARE(int(w->form), form);
}

void TstCommandLine::befehl_data() {
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<QString>("quelle");
    QTest::addColumn<QString>("maske");
    QTest::addColumn<QString>("archivMaske");
    QTest::addColumn<QString>("zielText");
    QTest::addColumn<QString>("archivZiel");
    // The line shown to the user: the tool's file name without its folder, and the parameters with
    // their blanks as typed.
    QTest::addColumn<QString>("anzeige");
    // The line with the tool's full path, in which surplus blanks around the parameters are gone.
    QTest::addColumn<QString>("startzeile");
    QTest::addColumn<QStringList>("argumente");

    // Archive order: parameters, then the archive, then source and mask joined into one operand.
    QTest::newRow("archive example") << "/opt/WinRAR.exe"
                                     << "a -r"
                                     << "/daten/Projekt/"
                                     << "*"
                                     << "*"
                                     << "/sicherung/Projekt.rar"
                                     << "/sicherung/Projekt.rar"
                                     << "WinRAR.exe a -r /sicherung/Projekt.rar /daten/Projekt/*"
                                     << "/opt/WinRAR.exe a -r /sicherung/Projekt.rar /daten/Projekt/*"
                                     << QStringList{"a", "-r", "/sicherung/Projekt.rar", "/daten/Projekt/*"};
    // Robocopy takes the folders before the parameters. Just one trailing separator goes, so
    // "Projekt//" becomes "Projekt/".
    QTest::newRow("robocopy drops one separator")
        << "/sys/Robocopy.exe"
        << "/MIR /NP"
        << "/daten/Projekt//"
        << ""
        << ""
        << "/sicherung/Projekt"
        << "/sicherung/Projekt"
        << "Robocopy.exe /daten/Projekt/ /sicherung/Projekt /MIR /NP"
        << "/sys/Robocopy.exe /daten/Projekt/ /sicherung/Projekt /MIR /NP"
        << QStringList{"/daten/Projekt/", "/sicherung/Projekt", "/MIR", "/NP"};
    // A backslash counts as a separator too, and the target comes from zielText, as archivZiel is
    // empty here.
    QTest::newRow("robocopy windows source")
        << "C:\\Windows\\system32\\Robocopy.exe"
        << "/MIR"
        << "C:\\Daten\\Projekt\\"
        << ""
        << ""
        << "D:\\Sicherung\\Projekt"
        << ""
        << "Robocopy.exe C:\\Daten\\Projekt D:\\Sicherung\\Projekt /MIR"
        << "C:\\Windows\\system32\\Robocopy.exe C:\\Daten\\Projekt D:\\Sicherung\\Projekt /MIR"
        << QStringList{"C:\\Daten\\Projekt", "D:\\Sicherung\\Projekt", "/MIR"};
    // The mask follows the source with no separator put between them: "/daten/Projekt" and "*"
    // give "/daten/Projekt*".
    QTest::newRow("xcopy glues the mask") << "/sys/xcopy.exe"
                                          << "/D /E"
                                          << "/daten/Projekt"
                                          << "*"
                                          << ""
                                          << "/sicherung/Projekt"
                                          << ""
                                          << "xcopy.exe /daten/Projekt* /sicherung/Projekt /D /E"
                                          << "/sys/xcopy.exe /daten/Projekt* /sicherung/Projekt /D /E"
                                          << QStringList{"/daten/Projekt*", "/sicherung/Projekt", "/D", "/E"};
    // A separator is added to the source because rsync copies a folder's contents only with a
    // trailing slash; without it the target would receive a nested "Projekt" folder.
    QTest::newRow("mirror copies what the folder holds")
        << "/usr/bin/rsync"
        << "-a --delete"
        << "/daten/Projekt"
        << ""
        << ""
        << "/sicherung/Projekt"
        << ""
        << "rsync -a --delete /daten/Projekt/ /sicherung/Projekt"
        << "/usr/bin/rsync -a --delete /daten/Projekt/ /sicherung/Projekt"
        << QStringList{"-a", "--delete", "/daten/Projekt/", "/sicherung/Projekt"};
    // Source and target begin with "-" here and would be read as options; "./" in front keeps the
    // same relative path but makes it an operand.
    QTest::newRow("a path like an option stays a path")
        << "rsync"
        << "-a"
        << "-rf/"
        << ""
        << ""
        << "--delete"
        << ""
        << "rsync -a ./-rf/ ./--delete"
        << "rsync -a ./-rf/ ./--delete" << QStringList{"-a", "./-rf/", "./--delete"};
    // The lines show "*", but the argument is "/daten/Projekt/.": without a shell nobody expands
    // the star, and the dot form lets cp take hidden entries along.
    QTest::newRow("copy takes the whole folder for *")
        << "/bin/cp"
        << "-u -R"
        << "/daten/Projekt/"
        << "*"
        << ""
        << "/sicherung/Projekt"
        << ""
        << "cp -u -R /daten/Projekt/* /sicherung/Projekt"
        << "/bin/cp -u -R /daten/Projekt/* /sicherung/Projekt"
        << QStringList{"-u", "-R", "/daten/Projekt/.", "/sicherung/Projekt"};
    // "*.*" counts as the whole folder just like "*", and the missing separator is put in before
    // the mask or dot.
    QTest::newRow("copy of a source without separator")
        << "/bin/cp"
        << "-R"
        << "/daten/Projekt"
        << "*.*"
        << ""
        << "/z"
        << ""
        << "cp -R /daten/Projekt/*.* /z"
        << "/bin/cp -R /daten/Projekt/*.* /z" << QStringList{"-R", "/daten/Projekt/.", "/z"};
    // The shown line has two blanks after "-r", one typed and one joining the parts; the start
    // line and the arguments have no trace of the extra one.
    QTest::newRow("parameters ending in a blank")
        << "/usr/bin/7z"
        << "a -r "
        << "/q/"
        << "*"
        << "*"
        << ""
        << "/z/P.7z"
        << "7z a -r  /z/P.7z /q/*"
        << "/usr/bin/7z a -r /z/P.7z /q/*" << QStringList{"a", "-r", "/z/P.7z", "/q/*"};
    // Empty parameters must not add an empty argument; only the shown line keeps the double blank
    // where they would stand.
    QTest::newRow("empty parameters") << "/usr/bin/zip"
                                      << ""
                                      << "/q/"
                                      << "*"
                                      << "*"
                                      << ""
                                      << "/z/P.zip"
                                      << "zip  /z/P.zip /q/*"
                                      << "/usr/bin/zip /z/P.zip /q/*" << QStringList{"/z/P.zip", "/q/*"};
    QTest::newRow("leading blanks of the parameters")
        << "/usr/bin/7z"
        << "  a"
        << "/q/"
        << "*"
        << "*"
        << ""
        << "/z/P.7z"
        << "7z   a /z/P.7z /q/*"
        << "/usr/bin/7z a /z/P.7z /q/*" << QStringList{"a", "/z/P.7z", "/q/*"};
    // The blanks force quotes in both lines, while the semicolon and "$(id)" remain plain
    // characters inside a single list entry.
    QTest::newRow("hostile folder stays one argument")
        << "/usr/bin/7z"
        << "a -r"
        << "/tmp/a b; touch x $(id)/"
        << "*"
        << "*"
        << ""
        << "/tmp/ziel 1/P.7z"
        << "7z a -r \"/tmp/ziel 1/P.7z\" \"/tmp/a b; touch x $(id)/*\""
        << "/usr/bin/7z a -r \"/tmp/ziel 1/P.7z\" \"/tmp/a b; touch x $(id)/*\""
        << QStringList{"a", "-r", "/tmp/ziel 1/P.7z", "/tmp/a b; touch x $(id)/*"};
    QTest::newRow("archive operands like options stay paths")
        << "/usr/bin/7z"
        << "a"
        << "-q/"
        << "*"
        << "*"
        << ""
        << "-P.7z"
        << "7z a ./-P.7z ./-q/*"
        << "/usr/bin/7z a ./-P.7z ./-q/*" << QStringList{"a", "./-P.7z", "./-q/*"};
    // Unlike the xcopy form, the archive form inserts the separator the source lacks, so the mask
    // picks files inside the folder.
    QTest::newRow("archive mask after a source without separator")
        << "/usr/bin/7z"
        << "a"
        << "/daten/Projekt"
        << "*"
        << "*"
        << ""
        << "/z/P.7z"
        << "7z a /z/P.7z /daten/Projekt/*"
        << "/usr/bin/7z a /z/P.7z /daten/Projekt/*" << QStringList{"a", "/z/P.7z", "/daten/Projekt/*"};
    // A literal quote is written as three quotes within a quoted operand, which
    // QProcess::splitCommand reads back as one. The tool's own blank matters only in the start
    // line, as the shown line leaves its folder out.
    QTest::newRow("quotes and blanks in paths and tool")
        << "/opt/mein werkzeug/7z"
        << "a"
        << "/q/"
        << "*"
        << "*"
        << ""
        << "/z/Sag \"ja\".7z"
        << "7z a \"/z/Sag \"\"\"ja\"\"\".7z\" /q/*"
        << "\"/opt/mein werkzeug/7z\" a \"/z/Sag \"\"\"ja\"\"\".7z\" /q/*"
        << QStringList{"a", "/z/Sag \"ja\".7z", "/q/*"};
    // The source already ends in a separator, so the mirror form adds no second one.
    QTest::newRow("mirror of a folder with a blank")
        << "/usr/bin/rsync"
        << "-a"
        << "/daten/mein Projekt/"
        << ""
        << ""
        << "/z/mein Projekt"
        << ""
        << "rsync -a \"/daten/mein Projekt/\" \"/z/mein Projekt\""
        << "/usr/bin/rsync -a \"/daten/mein Projekt/\" \"/z/mein Projekt\""
        << QStringList{"-a", "/daten/mein Projekt/", "/z/mein Projekt"};
    // Quotes typed into the parameters stay in both lines but only group the words: the argument
    // itself is "-xr!my cache" without them.
    QTest::newRow("quoted parameter") << "/usr/bin/7z"
                                      << "a \"-xr!my cache\""
                                      << "/q/"
                                      << "*"
                                      << "*"
                                      << ""
                                      << "/z/P.7z"
                                      << "7z a \"-xr!my cache\" /z/P.7z /q/*"
                                      << "/usr/bin/7z a \"-xr!my cache\" /z/P.7z /q/*"
                                      << QStringList{"a", "-xr!my cache", "/z/P.7z", "/q/*"};
}

void TstCommandLine::befehl() {
    QFETCH(QString, tool);
    QFETCH(QString, parameter);
    QFETCH(QString, quelle);
    QFETCH(QString, maske);
    QFETCH(QString, archivMaske);
    QFETCH(QString, zielText);
    QFETCH(QString, archivZiel);
    QFETCH(QString, anzeige);
    QFETCH(QString, startzeile);
    QFETCH(QStringList, argumente);

    // The values are passed by position, so their order must match the members of the parameter
    // structure; most of them are strings, and a swap would still compile.
    const Befehl b = befehlBauen({tool, parameter, quelle, maske, archivMaske, zielText, archivZiel});
    QCOMPARE(b.anzeige, anzeige);
    QCOMPARE(b.startzeile, startzeile);
    QCOMPARE(b.programm, tool);
    QCOMPARE(b.argumente, argumente);
    // The shown line, pasted, runs the same arguments (the copy expands its mask itself).
    if (b.form != Befehlsform::Kopie)
        QCOMPARE(QProcess::splitCommand(b.anzeige), QStringList{platform::fileNameOf(tool)} + argumente);
}

// Covers the expansion a copy needs because its mask reaches no shell: matching names, no match,
// and the whole folder.
void TstCommandLine::kopierMaske() {
    QTemporaryDir dir;
    // The names are created out of order, so the sorted result below cannot come from creation
    // order; "d.doc" must be left out.
    for (const char* name : {"b.txt", "a.txt", ".c.txt", "d.doc"}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The first call passes the folder without a trailing separator and the later ones with it;
    // both must give paths with exactly one.
    const QString basis = dir.path() + "/";
    // A mask picks the names it matches, hidden ones too; one matching nothing is
    // left to the tool to report.
    QCOMPARE(kopierQuellen(dir.path(), "*.txt"),
             (QStringList{basis + ".c.txt", basis + "a.txt", basis + "b.txt"}));
    QCOMPARE(kopierQuellen(basis, "*.pdf"), QStringList{basis + "*.pdf"});
    // Blanks around the mask are ignored, so this still means the whole folder and gives the dot
    // form.
    QCOMPARE(kopierQuellen(basis, " * "), QStringList{basis + "."});
}

// Runs with a QCoreApplication only, so the tests need no display.
QTEST_GUILESS_MAIN(TstCommandLine)
#include "tst_commandline.moc"
