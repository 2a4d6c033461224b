// Speed of finding books in the catalogue viewer's main window, driven headless on a generated
// catalogue: header sort, letter filter, column search, multi-term search, full-text search to
// the next hit (near, far, none) and reopening a recent catalogue. Beside each, the sqlite3
// shell's time for the same statement on the same file (plain SQLite: its own LIKE and order).
#include "CatalogueGenerator.h"
#include "WindowTiming.h"

#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/CatalogueFiles.h"
#include "catalogue/CatalogueSearches.h"
#include "catalogue/FullTextSearch.h"
#include "catalogue/LetterFilter.h"
#include "data/DataControl.h"
#include "data/Database.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/JetSql.h"
#include "dialogs/SuchMultibox.h"
#include "dialogs/Suchbox.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/TestSeam.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::shellMs;
using bench::windowMs;

// Rows found beside the times: the window's and the shell's must be the same result.
struct Rows {
    qint64 window = -1;
    qint64 shell = -1;
    const char* label = "rows"; // window / shell
};

void report(const char* what, double window, double shell, const QString& sql = {}, Rows rows = {}) {
    if (shell >= 0)
        std::printf("%-34s window %8.1f ms   sqlite3 %8.1f ms", what, window, shell);
    else
        std::printf("%-34s window %8.1f ms", what, window);
    if (rows.window >= 0 || rows.shell >= 0)
        std::printf("   %s %lld / %lld", rows.label, static_cast<long long>(rows.window),
                    static_cast<long long>(rows.shell));
    std::printf("\n");
    if (!sql.isEmpty()) {
        // The window's statement, and where it reads otherwise, the shell's form of it.
        std::printf("    %s\n", qPrintable(sql.left(160)));
        const QString plain = bench::shellForm(sql);
        if (shell >= 0 && plain != sql)
            std::printf("    sqlite3: %s\n", qPrintable(plain.left(160)));
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int books = 100000;
    QString dir;
    QString only; // run only the steps whose name holds this text (for profiling one step)
    bool withShell = true;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--books")
            books = args.value(++i).toInt();
        else if (args[i] == "--dir")
            dir = args.value(++i);
        else if (args[i] == "--only")
            only = args.value(++i);
        else if (args[i] == "--no-shell")
            withShell = false;
    }
    auto want = [&](const char* step) { return only.isEmpty() || QString::fromLatin1(step).contains(only); };
    QTemporaryDir temp;
    if (dir.isEmpty())
        dir = temp.path();
    QDir().mkpath(dir + "/speicher");
    platform::SettingsStore::setFolderForTests(dir + "/settings-search");
    platform::setStorageFolder(dir + "/speicher/");
    platform::setProgramFolder(dir + "/speicher/");
    const QString db = dir + QStringLiteral("/Suche %1.mdb").arg(books);
    if (!QFileInfo::exists(db)) {
        QString error;
        if (!generateCatalogue(db, books, &error)) {
            std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
            return 1;
        }
        // Two marked books for the full-text search: one near the top of the author order, one
        // near its end.
        data::Database d;
        d.open(db);
        d.execute("update Buch set Stichworte = 'Nahtreffer' where rowid = (select rowid from Buch order by "
                  "Autor, Titel limit 1 offset 2)");
        d.execute(
            QStringLiteral("update Buch set Stichworte = 'Ferntreffer' where rowid = (select rowid from "
                           "Buch order by Autor, Titel limit 1 offset %1)")
                .arg(books - books / 20));
    }
    std::printf("catalogue: %d books, %s\n", books, qPrintable(db));

    catalogue::ViewerState state;
    state.StartDatei = db;
    catalogue::Buchbox window(state);
    state.windows.setCatalogue(&window);
    window.FormLoad();
    window.show();
    QCoreApplication::processEvents();
    data::DataControl& data1 = window.binding().Data1();
    const int runs = 5;
    auto reload = [&] {
        data1.setRecordSource(catalogue::CatalogueBinding::kDefaultRecordSource);
        data1.refresh();
    };

    auto shell = [&](const QString& sql) { return withShell ? shellMs(db, sql) : -1.0; };
    auto rows = [&](const QString& sql) {
        return Rows{data1.recordCount(), withShell ? bench::shellRows(db, sql) : -1};
    };

    // Header click on the title column, ascending then descending.
    if (want("header sort")) {
        int titel = 0;
        for (int k = 0; k < window.binding().grid().cols(); ++k)
            if (window.binding().grid().textMatrix(0, k) == QLatin1String("Titel"))
                titel = k;
        const double sort = windowMs(runs, nullptr, [&] { window.letters().headerClicked(titel); });
        report("header sort (Titel)", sort, shell("select * from Buch order by Titel ASC"),
               data1.recordSource(), rows("select * from Buch order by Titel ASC"));
    }

    // Letter table for M on the author; scroll mode to S.
    if (want("letter filter")) {
        window.chkTabelle->setChecked(true);
        const double letter =
            windowMs(runs, nullptr, [&] { window.letters().ButtonAlpabeth_MouseUp('M' - 'A'); });
        report("letter filter (M, Autor)", letter, shell(data1.recordSource()), data1.recordSource(),
               rows(data1.recordSource()));
        window.chkTabelle->setChecked(false);
    }
    if (want("letter scroll")) {
        reload();
        const double scroll =
            windowMs(runs, nullptr, [&] { window.letters().ButtonAlpabeth_MouseUp('S' - 'A'); });
        report("letter scroll (S, Autor)", scroll, -1);
    }

    // Column search in the title, built by the dialog itself.
    if (want("column search (Titel)")) {
        {
            dialogs::Suchbox box(state);
            box.chkSpaltennameAlle->setChecked(false);
            box.chkSpaltenname[2]->click();
            box.txtSuchen->setText(QStringLiteral("garten"));
            box.ButtonOk_Click();
        }
        const QString columnSql = state.SuchSql;
        const double column =
            windowMs(runs, reload, [&] { window.searches().showQuery(columnSql, "bench"); });
        report("column search (Titel)", column, shell(columnSql), columnSql, rows(columnSql));
    }
    if (want("column search (all 25 columns)")) {
        {
            dialogs::Suchbox box(state);
            box.txtSuchen->setText(QStringLiteral("garten"));
            box.ButtonOk_Click();
        }
        const QString allSql = state.SuchSql;
        const double all = windowMs(runs, reload, [&] { window.searches().showQuery(allSql, "bench"); });
        report("column search (all 25 columns)", all, shell(allSql), {}, rows(allSql));
    }

    // Multi-term search: author and publisher.
    if (want("multi-term search")) {
        {
            dialogs::SuchMultibox box(state);
            box.txtSuchen[3]->setText(QStringLiteral("müller"));
            box.txtSuchen[32]->setText(QStringLiteral("hanser"));
            box.txtSql->clear();
            box.ButtonOk_Click();
        }
        const QString multiSql = state.SuchSql;
        const double multi = windowMs(runs, reload, [&] { window.searches().showQuery(multiSql, "bench"); });
        report("multi-term search (Autor, Verlag)", multi, shell(multiSql), multiSql, rows(multiSql));
    }

    // Full-text search from the top: a hit near, a hit far, none. Beside it the shell's LIKE over
    // the grid's columns in stored order, which finds the same rows.
    reload();
    QStringList gridColumns;
    for (int c = 0; c < window.binding().gridModel().columnCount(); ++c)
        gridColumns << QLatin1Char('"') + window.binding().gridModel().fieldName(c) + QLatin1Char('"');
    for (const auto& [what, term] :
         {std::pair{"full text, near hit", "nahtreffer"}, std::pair{"full text, far hit", "ferntreffer"},
          std::pair{"full text, no hit", "kein-solches-wort"}}) {
        if (!want(what))
            continue;
        const double ms = windowMs(
            3,
            [&] {
                window.fullText().SuchZeile = 0;
                window.txtSuchen->setText(QString::fromLatin1(term));
            },
            [&] { window.Suchen(); });
        const QString like = QStringLiteral("select rowid from Buch where ") +
                             gridColumns.join(QStringLiteral(" like '%%1%' or ").arg(QLatin1String(term))) +
                             QStringLiteral(" like '%%1%'").arg(QLatin1String(term));
        // The window finds one row (its grid row is shown); the shell every row holding the term.
        report(what, ms, withShell ? shellMs(db, like, false) : -1.0, like.left(100) + QStringLiteral(" ..."),
               Rows{window.fullText().SuchZeile - 1, withShell ? bench::shellRows(db, like, false) : -1,
                    "hit in grid row (0: none) / rows holding it"});
    }

    // Reopening the catalogue from the recent list.
    if (want("reopen")) {
        window.files().OrdnerMenuPfad(db);
        const double reopen = windowMs(runs, nullptr, [&] { window.files().mnuOrdner_Click(0); });
        report("reopen from recent list", reopen, shell(catalogue::CatalogueBinding::kDefaultRecordSource),
               {}, rows(catalogue::CatalogueBinding::kDefaultRecordSource));
    }
    return 0;
}
