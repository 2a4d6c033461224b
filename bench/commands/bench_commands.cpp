// Speed of the main window's table commands on a generated catalogue, driven headless: the
// clipboard text of every marked row, the book and author counts, and one page of the cover strip.
#include "CatalogueGenerator.h"

#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/CommandSurface.h"
#include "catalogue/CoverStrip.h"
#include "catalogue/TableStatistics.h"
#include "catalogue/Tipbox.h"
#include "catalogue/frmInfo.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

template <typename F> double timeMs(F&& f) {
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

// Pictures of the window, its menus, the tip window and the about box for a person to look at.
int screenshots(const QString& out, catalogue::Buchbox& w) {
    QDir().mkpath(out);
    w.grab().save(out + "/window.png");
    w.menuBar()->grab().save(out + "/menubar.png");
    int n = 0;
    for (QAction* a : w.menuBar()->actions()) {
        if (!a->isVisible() || !a->menu())
            continue;
        QMenu* menu = a->menu();
        menu->popup(w.mapToGlobal(w.menuBar()->actionGeometry(a).bottomLeft()));
        QCoreApplication::processEvents();
        menu->grab().save(QStringLiteral("%1/menu%2.png").arg(out).arg(++n));
        menu->hide();
    }
    platform::setProgramFolder(QString()); // the shipped tips and music beside the program
    {
        viewer::ViewerState state;
        state.TippsVomMenue = true;
        catalogue::Tipbox tip(state, &w);
        tip.load();
        tip.show();
        QCoreApplication::processEvents();
        tip.grab().save(out + "/tipbox.png");
    }
    {
        catalogue::frmInfo about(&w);
        about.show();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 2500)
            QCoreApplication::processEvents();
        about.grab().save(out + "/about.png");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int books = 100000;
    const QStringList args = app.arguments();
    if (const int k = int(args.indexOf("--books")); k > 0 && k + 1 < args.size())
        books = args.at(k + 1).toInt();

    QTemporaryDir dir;
    const QString root = dir.path() + '/';
    QDir().mkpath(root + "settings");
    platform::SettingsStore::setFolderForTests(root + "settings/");
    platform::setStorageFolder(root);
    platform::setProgramFolder(root);
    platform::SettingsStore("FolivoView").write("Show Tips at Startup", "0");
    const QString db = root + "Buch.mdb";
    QString error;
    std::printf("generating %d books...\n", books);
    std::fflush(stdout);
    if (!generateCatalogue(db, books, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    viewer::ViewerState state;
    state.StartDatei = db;
    catalogue::Buchbox w(state);
    w.resize(1600, 1000);
    w.FormLoad();
    w.show();
    QCoreApplication::processEvents();
    data::FlexGrid& grid = w.binding().grid();
    data::GridModel& model = w.binding().gridModel();
    std::printf("rows in grid: %d\n", model.rowCount());
    if (const int k = int(args.indexOf("--shots")); k > 0 && k + 1 < args.size()) {
        const int autor = model.columnOfField("Autor");
        const int titel = model.columnOfField("Titel");
        QDir().mkpath(root + "Bilder");
        QImage picture(300, 420, QImage::Format_RGB32);
        for (int r = 0; r < std::min(40, model.rowCount()); ++r) {
            picture.fill(QColor::fromHsv((r * 37) % 360, 120, 210));
            QPainter p(&picture);
            p.setFont(QFont("DejaVu Sans", 28));
            p.drawText(picture.rect(), Qt::AlignCenter, model.cellText(r, titel).left(12));
            p.end();
            picture.save(root + "Bilder/" +
                             catalogue::stripCoverName(model.cellText(r, autor), model.cellText(r, titel)) +
                             ".jpg",
                         "JPG", 85);
        }
        w.CoverStart = 0;
        w.CoverAktualisieren();
        return screenshots(args.at(k + 1), w);
    }

    // Export: the whole table marked, as the mark command leaves it.
    w.menuAction("mnuAllesMarkieren")->trigger();
    const data::MarkedRange range = grid.markedRange();
    std::vector<double> exportMs;
    qsizetype chars = 0;
    for (int run = 0; run < 3; ++run)
        exportMs.push_back(timeMs([&] { chars = catalogue::Tabellentext(model, range).size(); }));
    std::printf("export rows=%d cols=%d chars=%lld median_ms=%.0f (runs %.0f %.0f %.0f)\n",
                range.lastRow - range.firstRow + 1, range.lastCol - range.firstCol + 1, (long long)chars,
                median(exportMs), exportMs[0], exportMs[1], exportMs[2]);

    // Book count: the "Anzahl" column of every row, summed as the command sums it.
    const int anzahl = model.columnOfField("Anzahl");
    std::vector<double> booksMs;
    qint64 sum = 0;
    for (int run = 0; run < 3; ++run) {
        booksMs.push_back(timeMs([&] {
            QStringList cells;
            cells.reserve(model.rowCount());
            model.readRows(0, model.rowCount() - 1, {anzahl}, [&](int, const QStringList& t) {
                cells << t[0];
                return true;
            });
            sum = catalogue::bookSum(cells);
        }));
    }
    std::printf("book count sum=%lld median_ms=%.0f\n", (long long)sum, median(booksMs));

    // Author count: one pass over the sorted authors.
    const int autor = model.columnOfField("Autor");
    std::vector<double> authorsMs;
    qsizetype authors = 0;
    for (int run = 0; run < 3; ++run) {
        authorsMs.push_back(timeMs([&] {
            QStringList names;
            model.readRows(0, model.rowCount() - 1, {autor}, [&](int, const QStringList& t) {
                names << t[0];
                return true;
            });
            authors = catalogue::runStarts([&](int r) { return names.at(r); }, model.rowCount()).size();
        }));
    }
    std::printf("author runs=%lld median_ms=%.0f\n", (long long)authors, median(authorsMs));

    // Strip: covers for the first 400 rows, 17 to a page.
    QDir().mkpath(root + "Bilder");
    const int titel = model.columnOfField("Titel");
    QImage picture(300, 420, QImage::Format_RGB32);
    for (int r = 0; r < std::min(400, model.rowCount()); ++r) {
        picture.fill(QColor::fromHsv((r * 37) % 360, 160, 200));
        QPainter(&picture).drawText(20, 200, QString::number(r));
        picture.save(root + "Bilder/" +
                         catalogue::stripCoverName(model.cellText(r, autor), model.cellText(r, titel)) +
                         ".jpg",
                     "JPG", 85);
    }
    catalogue::CoverStrip& strip = w.commands().strip();
    w.CoverStart = 0;
    strip.CoverAktualisieren();
    w.CoverLetzterIndex = 16;
    std::vector<double> coldMs, warmMs;
    const int pages = int(w.lstCover.size()) / 17 - 1;
    for (int p = 0; p < pages; ++p)
        coldMs.push_back(timeMs([&] { strip.CoverDown(); }));
    w.CoverStart = 0;
    w.CoverStart -= 17;
    for (int p = 0; p < pages; ++p)
        warmMs.push_back(timeMs([&] { strip.CoverDown(); }));
    std::printf("strip covers=%lld step cold median_ms=%.1f max_ms=%.1f, warm median_ms=%.1f\n",
                (long long)w.lstCover.size(), median(coldMs), *std::max_element(coldMs.begin(), coldMs.end()),
                median(warmMs));
    std::vector<double> listMs;
    for (int run = 0; run < 3; ++run)
        listMs.push_back(timeMs([&] { strip.CoverListeLaden(); }));
    std::printf("strip list over all rows median_ms=%.0f\n", median(listMs));
    return 0;
}
