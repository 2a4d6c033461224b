// A second program on a lending database, for the reliability test:
//   loan <settings> <storage> <killAt>   lends one book as the librarian would and kills itself
//                                        with SIGKILL at the n-th step of the write (0 = never);
//                                        prints "points=<n>" at the end
//   loans <settings> <storage> <count>   lends count books one after the other, printing
//                                        "gespeichert <k>" after each stored loan
//   lock <database> <ms>                 holds the database locked for ms, printing "gesperrt"
#include "data/Database.h"
#include "lending/Datumstext.h"
#include "lending/LoanStore.h"
#include "lending/frmAusleihung.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include <QApplication>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <unistd.h>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 5 && !(args.size() == 4 && args.at(1) == QLatin1String("lock"))) {
        std::fprintf(stderr, "usage: lending_child loan|loans <settings> <storage> <n> | lock <db> <ms>\n");
        return 2;
    }
    if (args.at(1) == QLatin1String("lock")) {
        data::Database db;
        if (!db.open(args.at(2)) || !db.execute(QStringLiteral("BEGIN EXCLUSIVE"))) {
            std::printf("%s\n", qPrintable(db.lastError().text()));
            return 1;
        }
        std::printf("gesperrt\n");
        std::fflush(stdout);
        QThread::msleep(args.at(3).toULong());
        db.execute(QStringLiteral("ROLLBACK"));
        return 0;
    }
    platform::SettingsStore::setFolderForTests(args.at(2));
    platform::setStorageFolder(args.at(3));
    platform::setProgramFolder(args.at(3));
    lending::setHeuteForTests(QDate(2024, 12, 15));
    lending::setDatumsTrennerForTests(QStringLiteral("."));

    viewer::ViewerState state;
    state.BuchISBN = QStringLiteral("3-12-345678-9");
    state.BuchTitel = QStringLiteral("Effi Briest");
    lending::frmAusleihung window(state);
    window.Form_Load();

    const long n = args.at(4).toLong();
    long points = 0;
    if (args.at(1) == QLatin1String("loan")) {
        lending::setStepHookForTests([&](const char*) {
            if (++points == n) {
                std::fflush(nullptr);
                ::kill(::getpid(), SIGKILL);
            }
        });
        window.setKunde(3, QStringLiteral("42"));
        window.setKunde(7, QStringLiteral("Muster"));
        window.setKunde(9, QStringLiteral("Köln"));
        window.Ausleihen();
        std::printf("points=%ld\n", points);
        return 0;
    }
    for (long k = 1; k <= n; ++k) {
        window.setKunde(3, QString::number(k));
        window.setKunde(7, QStringLiteral("Kunde %1").arg(k));
        window.setKunde(14, QStringLiteral("x"));
        // The window is never shown here, so nothing presets the loan date as its activation does.
        window.setKunde(0, lending::Datumstext(lending::heute()));
        if (!window.AusleihungSpeichern())
            return 1;
        std::printf("gespeichert %ld\n", k);
        std::fflush(stdout);
    }
    return 0;
}
