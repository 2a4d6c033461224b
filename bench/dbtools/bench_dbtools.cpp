// Compaction of a generated catalogue (5% stored covers) after a third of its rows were deleted:
// the time from "Ja" to the verdict in the maintenance window, beside the sqlite3 shell's own
// copy, sync, VACUUM INTO and sync of the same file in the same run.
#include "CatalogueGenerator.h"

#include "data/Database.h"
#include "dbtools/LogPane.h"
#include "dbtools/frmDatenbank.h"
#include "platform/Paths.h"
#include "platform/TestSeam.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

// Builds a catalogue, deletes the rows whose rowid divides by three, and compacts identical copies
// of the file in two ways, timing each. The command-line route runs first, through external
// programs; then the window, constructed without being shown, opens its own copy and compacts it.
// Its questions are answered from a queue, so each answer must be queued before the call that
// asks. The offscreen platform has to be set before QApplication exists, since Qt picks its
// platform there. Failure to generate or delete ends the run with 1.
int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    int rows = 100000;
    QString folder;
    // Stops one short of the end so that args.at(i + 1) exists; an option in last place, without a
    // value, is ignored.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--rows"))
            rows = args.at(i + 1).toInt();
        if (args.at(i) == QLatin1String("--dir"))
            folder = args.at(i + 1);
    }
    QTemporaryDir temp;
    if (folder.isEmpty())
        folder = temp.path();
    QDir().mkpath(folder);
    const QString source = folder + QStringLiteral("/Katalog.mdb");
    QFile::remove(source);
    QString error;
    if (!generateCatalogue(source, rows, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    {
        // The enclosing block ends the life of db before the file is copied, so both copies start
        // from the state after the DELETE.
        data::Database db;
        if (!db.open(source) || !db.execute(QStringLiteral("DELETE FROM Buch WHERE rowid % 3 = 0"))) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
            return 1;
        }
    }
    const QString shellCopy = folder + QStringLiteral("/Shell.mdb");
    const QString shellTarget = folder + QStringLiteral("/Shell_vacuum.mdb");
    const QString windowCopy = folder + QStringLiteral("/Fenster.mdb");
    // With --dir, files of an earlier run may still be there. QFile::copy does not overwrite an
    // existing file, and VACUUM INTO refuses a target that already has content.
    for (const QString& f :
         {shellCopy, shellTarget, windowCopy, folder + QStringLiteral("/Fenster_Kopie.mdb")})
        QFile::remove(f);
    QFile::copy(source, shellCopy);
    QFile::copy(source, windowCopy);
    const qint64 size = QFileInfo(source).size();

    // The shell's own way to the same result: a backup copy, synced, then VACUUM INTO, synced.
    const QString shellBackup = folder + QStringLiteral("/Shell_Kopie.mdb");
    QFile::remove(shellBackup);
    const auto run = [](const QString& program, const QStringList& arguments) {
        QProcess p;
        p.start(program, arguments);
        // The default limit is 30 seconds, which a large file could exceed; -1 waits until the
        // program ends.
        p.waitForFinished(-1);
    };
    QElapsedTimer timer;
    timer.start();
    run(QStringLiteral("cp"), {shellCopy, shellBackup});
    run(QStringLiteral("sync"), {shellBackup});
    run(QStringLiteral("sqlite3"), {shellCopy, QStringLiteral("VACUUM INTO '%1'").arg(shellTarget)});
    run(QStringLiteral("sync"), {shellTarget});
    const qint64 shellMs = timer.elapsed();

    platform::setProgramFolder(QCoreApplication::applicationDirPath());
    dbtools::frmDatenbank window(dbtools::Build::Datenbank, {});
    platform::enqueueAnswer(QStringLiteral("Ok"));
    window.Form_Load();
    platform::enqueueAnswer(windowCopy);
    window.mnuOeffnen_Click();
    platform::enqueueAnswer(QStringLiteral("Ja"));
    // Restarted only after the file is open and the answer queued, so loading and opening stay out
    // of the figure.
    timer.restart();
    window.mnuKomprimieren_Click();
    const qint64 windowMs = timer.elapsed();
    const QString verdict = window.logPane()->lines().last().text;

    std::printf("rows %d, file %.1f MB after deleting a third\n", rows, size / 1048576.0);
    std::printf("cp+sync+VACUUM INTO+sync: %6lld ms\n", static_cast<long long>(shellMs));
    std::printf("Datenbank compaction:     %6lld ms  (%s)\n", static_cast<long long>(windowMs),
                qPrintable(verdict));
    // The guard avoids dividing by zero when the shell route took under a millisecond. 300 ms
    // against 200 ms prints 1.50.
    std::printf("ratio:                    %6.2f\n", shellMs > 0 ? double(windowMs) / double(shellMs) : 0.0);
    return 0;
}
