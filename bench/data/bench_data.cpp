// Speed of the database layer on generated catalogues, beside the same work in the sqlite3 shell.
#include "CatalogueGenerator.h"

#include "data/DataControl.h"
#include "data/GridModel.h"
#include "data/JetImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double median(QList<double> v) {
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

double timeMs(const std::function<void()>& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

void firstScreen(data::GridModel& model) {
    for (int r = 0; r < qMin(40, model.rowCount()); ++r)
        for (int c = 0; c < model.columnCount(); ++c)
            model.index(r, c).data();
}

long peakKb() {
    QFile f("/proc/self/status");
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// One measured step: refresh with a record source, then the first screen of the grid.
double openAndShow(const QString& path, const QString& source, int* count = nullptr) {
    data::DataControl dc;
    dc.setDatabaseName(path);
    dc.setRecordSource(source);
    data::GridModel model(&dc);
    return timeMs([&] {
        if (!dc.refresh())
            std::fprintf(stderr, "%s\n", qPrintable(dc.lastError().text()));
        firstScreen(model);
        if (count)
            *count = dc.recordCount();
    });
}

int measure(const QString& path, int runs) {
    QMap<QString, QList<double>> t;
    int n = 0;
    for (int run = 0; run < runs; ++run) {
        t["first screen"] << openAndShow(path, "select * from Buch", &n);
        {
            data::Database db;
            db.open(path);
            data::Recordset rs(db);
            rs.open("select * from Buch");
            t["record count"] << timeMs([&] { n = rs.recordCount(); });
        }
        t["sort Autor, Titel"] << openAndShow(path, "select * from Buch order by Autor, Titel");
        t["sort Verlag"] << openAndShow(path, "select * from Buch order by Verlag");
        int hits = 0;
        t["filter Autor like 'M*'"] << openAndShow(
            path, "select * from Buch where Autor like 'M*' order by Autor, Titel", &hits);
        t["filter Titel like '*buch*'"]
            << openAndShow(path, "select * from Buch where Titel like '*buch*'", &hits);
        data::DataControl dc;
        dc.setDatabaseName(path);
        dc.setRecordSource("select * from Buch order by Autor, Titel");
        dc.refresh();
        t["move to last row"] << timeMs([&] { dc.moveLast(); });
        const QStringList names = dc.fieldNames();
        dc.setAbsolutePosition(n / 2);
        t["record move, all fields bound"] << timeMs([&] {
                                                  for (int i = 0; i < 1000; ++i) {
                                                      if (!dc.moveNext())
                                                          dc.moveFirst();
                                                      for (const QString& f : names)
                                                          dc.field(f);
                                                  }
                                              }) / 1000.0;
    }
    for (auto it = t.begin(); it != t.end(); ++it)
        std::printf("%s\t%.3f\n", qPrintable(it.key()), median(it.value()));
    std::printf("peak memory MB\t%.1f\n", double(peakKb()) / 1024.0);
    return 0;
}

// The same work in the sqlite3 shell; the shell's start-up is taken off.
double shellMs(const QString& path, const QString& sql, int runs) {
    auto once = [&](const QString& s) {
        QProcess p;
        QElapsedTimer t;
        t.start();
        p.start("sqlite3", {"-cmd", ".output /dev/null", path});
        p.waitForStarted();
        p.write(s.toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(-1);
        return double(t.nsecsElapsed()) / 1e6;
    };
    QList<double> base, work;
    for (int i = 0; i < runs; ++i) {
        base << once("select 1;\n");
        work << once(sql);
    }
    return qMax(0.0, median(work) - median(base));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    int runs = 5;
    if (int i = int(args.indexOf("--runs")); i > 0)
        runs = args.value(i + 1).toInt();
    if (int i = int(args.indexOf("--measure")); i > 0)
        return measure(args.value(i + 1), runs);

    QList<int> sizes{10000, 100000};
    if (int i = int(args.indexOf("--sizes")); i > 0) {
        sizes.clear();
        for (const QString& s : args.value(i + 1).split(u','))
            sizes << s.toInt();
    }
    QString dir = QDir::tempPath() + "/folivo-bench";
    if (int i = int(args.indexOf("--dir")); i > 0)
        dir = args.value(i + 1);
    QDir().mkpath(dir);

    for (int size : sizes) {
        const QString path = dir + QStringLiteral("/buch_%1.mdb").arg(size);
        if (!QFile::exists(path)) {
            QString error;
            const double ms = timeMs([&] {
                if (!generateCatalogue(path, size, &error))
                    std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
            });
            std::printf("generated %d books in %.0f ms (%.0f MB)\n", size, ms,
                        double(QFileInfo(path).size()) / 1e6);
        }
        QProcess child;
        child.start(app.applicationFilePath(),
                    {"--measure", path, "--runs", QString::number(size >= 1000000 ? 3 : runs)});
        child.waitForFinished(-1);
        QMap<QString, QString> ours;
        for (const QString& line :
             QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            ours.insert(line.section(u'\t', 0, 0), line.section(u'\t', 1));
        const int shellRuns = size >= 1000000 ? 3 : runs;
        QList<QPair<QString, QString>> shell{
            {"first screen", "select * from Buch limit 40;\nselect count(*) from Buch;\n"},
            {"record count", "select count(*) from Buch;\n"},
            {"sort Autor, Titel", "select rowid from Buch order by Autor, Titel;\n"},
            {"sort Verlag", "select rowid from Buch order by Verlag;\n"},
            {"filter Autor like 'M*'",
             "select rowid from Buch where Autor like 'M%' order by Autor, Titel;\n"},
            {"filter Titel like '*buch*'", "select rowid from Buch where Titel like '%buch%';\n"},
            {"move to last row",
             QStringLiteral("select * from Buch order by Autor, Titel limit 1 offset %1;\n").arg(size - 1)},
        };
        QString moves;
        for (int i = 0; i < 1000; ++i)
            moves += QStringLiteral("select * from Buch where rowid = %1;\n").arg(1 + (i * 7919) % size);
        std::printf("\n%d books (median of %d runs, ms)\n", size, shellRuns);
        std::printf("%-32s %12s %12s\n", "step", "ours", "sqlite3");
        for (const auto& [name, sql] : shell)
            std::printf("%-32s %12s %12.1f\n", qPrintable(name), qPrintable(ours.value(name)),
                        shellMs(path, sql, shellRuns));
        std::printf("%-32s %12s %12.3f\n", "record move, all fields bound",
                    qPrintable(ours.value("record move, all fields bound")),
                    shellMs(path, moves, shellRuns) / 1000.0);
        std::printf("%-32s %12s\n", "peak memory MB", qPrintable(ours.value("peak memory MB")));
    }

    // Import of the earlier format
    const QString jet = QStringLiteral(FOLIVO_TESTDATA "/jet/nwind-jet3.mdb");
    if (!QFileInfo::exists(jet)) {
        std::printf("\nimport of the earlier format: skipped, %s is absent\n", qPrintable(jet));
        return 0;
    }
    QList<double> rates;
    for (int i = 0; i < runs; ++i) {
        const QString target = dir + "/import.sqlite";
        QFile::remove(target);
        data::ImportResult r;
        const double ms = timeMs([&] { r = data::importJetDatabase(jet, target); });
        if (!r.ok) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(r.error.text()));
            break;
        }
        rates << double(r.rows) / (ms / 1000.0);
    }
    std::printf("\nimport of the earlier format: %.0f rows/s (median of %d runs)\n", median(rates), runs);
    return 0;
}
