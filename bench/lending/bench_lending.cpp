// Speed of the librarian's daily questions in the lending window, driven headless on a generated
// lending database: every due-date query, a customer's loans, the customer list, a field search,
// the full-text search, the table's export, and storing a loan and a return. Beside each, the sqlite3 shell's
// time for the same statement on the same file (plain SQLite: its own LIKE and order). With --shot
// FILE a picture of the window after "show all" is saved.
#include "WindowTiming.h"

#include "data/DataControl.h"
#include "data/Database.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/JetSql.h"
#include "data/Schema.h"
#include "lending/Datumstext.h"
#include "lending/frmAusleihung.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/TestSeam.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using bench::shellMs;
using bench::windowMs;

// Generated dates count back from this day and the window is told that it is today, so the
// due-date queries find the same rows whenever the benchmark runs. The SQL texts for storing a
// loan and a return spell the date out and must change along with it.
const QDate kToday(2024, 12, 15);

// A negative shell time means there is nothing to compare and drops that column. The statement
// goes on its own line, cut to 170 characters.
void report(const char* what, double window, double shell, int rows, const QString& sql = {}) {
    if (shell >= 0)
        std::printf("%-30s window %8.1f ms   sqlite3 %8.1f ms   %6d rows\n", what, window, shell, rows);
    else
        std::printf("%-30s window %8.1f ms   %6d rows\n", what, window, rows);
    if (!sql.isEmpty())
        std::printf("    %s\n", qPrintable(sql.left(170)));
    // Shows each result at once even when the output goes to a pipe or file, where stdout is
    // otherwise buffered.
    std::fflush(stdout);
}

// Creates an empty lending database and fills it with loans whose customer and book fields follow
// from two drawn numbers. A failed insert puts its text in error and rolls back all rows. The
// number of customers must be positive, as it bounds the draw.
bool generate(const QString& path, int loans, int customers, QString* error) {
    data::DbError dbError;
    if (!data::createEmptyDatabase(path, data::Kind::Lending, &dbError)) {
        *error = dbError.text();
        return false;
    }
    data::Database db;
    if (!db.open(path)) {
        *error = db.lastError().text();
        return false;
    }
    static const char* const names[] = {"Müller", "Schmidt", "Schneider", "Fischer",  "Weber",   "Meyer",
                                        "Wagner", "Becker",  "Schulz",    "Hoffmann", "Schäfer", "Koch"};
    static const char* const towns[] = {"Berlin", "Hamburg", "München", "Köln", "Bonn", "Leipzig", "Dresden"};
    // The fixed seed gives the same loans for the same counts. Adding, removing or reordering a
    // draw changes the rows that follow.
    QRandomGenerator rng(18);
    // One transaction for all rows; otherwise SQLite would commit each insert separately, which
    // makes filling a large table very slow.
    db.beginTransaction();
    const QString sql =
        QStringLiteral("INSERT INTO Ausleihtabelle (Ausleihung, Zurueck, Rueckgabe, KD, Ausweis, Anrede, "
                       "Vorname, Name, PLZ, Ort, "
                       "Strasse, Telefon, Fax, Email, Info, ISBN, Autor, Titel, ISBN13) VALUES "
                       "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < loans; ++i) {
        const int kd = int(rng.bounded(customers)) + 1;
        const QDate lent = kToday.addDays(-int(rng.bounded(720)));
        // A loan made up to 70 days ago falls due no earlier than 40 days before kToday and stays
        // open in two draws of three; an older one stays open in one of twelve.
        const QDate due = lent.addDays(30);
        // Most loans of the past came back; about one in six is still out.
        const bool open = due >= kToday.addDays(-40) ? rng.bounded(3) != 0 : rng.bounded(12) == 0;
        // A single blank, not NULL or an empty string, marks a loan as still out; the UPDATE for
        // the return looks for the same blank. Returned loans come back 0 to 39 days after
        // lending, so some are late.
        const QString zurueck =
            open ? QStringLiteral(" ") : lending::Datumstext(lent.addDays(int(rng.bounded(40))));
        const int book = int(rng.bounded(20000));
        // The order must match the column list of the INSERT. Personal fields depend on kd alone,
        // so a customer looks the same in each loan: 2500 becomes A002500, "Weber 2500" (2500 % 12
        // = 4), postcode 27500, Hamburg (2500 % 7 = 1).
        QVariantList v = {lending::Datumstext(lent),
                          zurueck,
                          lending::Datumstext(due),
                          QString::number(kd),
                          QStringLiteral("A%1").arg(kd, 6, 10, QLatin1Char('0')),
                          kd % 2 ? QStringLiteral("Herr") : QStringLiteral("Frau"),
                          QStringLiteral("Vorname%1").arg(kd),
                          QStringLiteral("%1 %2").arg(QString::fromUtf8(names[kd % 12])).arg(kd),
                          QString::number(10000 + kd * 7 % 89999),
                          QString::fromUtf8(towns[kd % 7]),
                          QStringLiteral("Hauptstraße %1").arg(kd % 200 + 1),
                          QStringLiteral("0228 %1").arg(100000 + kd),
                          QStringLiteral(" "),
                          QStringLiteral("kunde%1@example.org").arg(kd),
                          QStringLiteral(" "),
                          QStringLiteral("3-%1-X").arg(book, 6, 10, QLatin1Char('0')),
                          QStringLiteral("Autor %1").arg(book % 3000),
                          QStringLiteral("Titel des Buches %1").arg(book),
                          QStringLiteral("978%1").arg(book, 10, 10, QLatin1Char('0'))};
        // Plants one known title in the middle of the table for the full-text search to find.
        // Index 17 is Titel, counted from zero in the column list.
        if (i == loans / 2)
            v[17] = QStringLiteral("Der Zauberlehrling");
        if (!db.execute(sql, v)) {
            *error = db.lastError().text();
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

} // namespace

// Prepares folders, fixed date and database first, then opens the window and runs the queries, and
// only at the end the steps that add and change loans, so the queries are measured before this run
// alters the table. The order also matters for the export, which follows "show all".
int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int loans = 100000;
    int customers = 5000;
    QString dir;
    QString shot; // a picture of the window after "show all", to look at its fitted columns
    for (int i = 1; i < args.size(); ++i) {
        // value(++i) yields an empty string past the end, so a last option without a value sets 0
        // or an empty path instead of reading out of range.
        if (args[i] == "--loans")
            loans = args.value(++i).toInt();
        else if (args[i] == "--customers")
            customers = args.value(++i).toInt();
        else if (args[i] == "--dir")
            dir = args.value(++i);
        else if (args[i] == "--shot")
            shot = args.value(++i);
    }
    QTemporaryDir temp;
    if (dir.isEmpty())
        dir = temp.path();
    QDir().mkpath(dir + "/speicher");
    // Settings and storage are redirected before the first setting is written and before the
    // window exists, which keeps the run inside the chosen folder.
    platform::SettingsStore::setFolderForTests(dir + "/settings-lending");
    platform::setStorageFolder(dir + "/speicher/");
    platform::setProgramFolder(dir + "/speicher/");
    lending::setHeuteForTests(kToday);
    lending::setDatumsTrennerForTests(QStringLiteral("."));
    const QString db = dir + QStringLiteral("/Ausleihung %1.mdb").arg(loans);
    // With --dir, a file of the same loan count is used again, including loans that earlier runs
    // stored or marked as returned.
    if (!QFileInfo::exists(db)) {
        QString error;
        if (!generate(db, loans, customers, &error)) {
            std::fprintf(stderr, "generation failed: %s\n", qPrintable(error));
            return 1;
        }
    }
    std::printf("lending database: %d loans of %d customers, %s\n", loans, customers, qPrintable(db));
    // The window's constructor receives only the book, so the database path has to be in the
    // settings before the window is created.
    platform::SettingsStore(QStringLiteral("FolivoView")).write(QStringLiteral("KorbanetPfad"), db);

    // These values are those generate writes for book 42: six digits padded with zeros in the
    // ISBN, ten after 978 in the ISBN13.
    viewer::ViewerState state;
    state.BuchISBN = QStringLiteral("3-000042-X");
    state.BuchAutor = QStringLiteral("Autor 42");
    state.BuchTitel = QStringLiteral("Titel des Buches 42");
    state.BuchISBN13 = QStringLiteral("9780000000042");
    lending::frmAusleihung w(state);
    w.Form_Load();
    w.show();
    // Lets the window handle its first show and paint events before timing begins.
    QCoreApplication::processEvents();

    // The middle customer, 2500 by default. For that number generate picks the name Weber, which
    // the loan stored further down also uses.
    const QString customer = QString::number(customers / 2);
    // Returns a step that finds the action by object name when it runs. The name must match
    // exactly, because findChild returns null for an unknown one and the result is used directly.
    auto menu = [&](const char* name) {
        return [&w, name] { w.findChild<QAction*>(QString::fromLatin1(name))->trigger(); };
    };
    // The field numbers passed to setKunde here and below agree with the column positions in
    // generate's INSERT: 3 is KD, 7 Name, 15 ISBN, 17 Titel.
    auto withCustomer = [&] { w.setKunde(3, customer); };
    // Times a step in the window, then reads the statement from Data1 and gives that same text to
    // the shell. It must be read afterwards, since the step is what sets it. One grid row is the
    // header and is not counted.
    auto measure = [&](const char* what, const std::function<void()>& prepare,
                       const std::function<void()>& step, bool shell = true) {
        const double ms = windowMs(5, prepare, step);
        const QString sql = w.Data1().recordSource();
        report(what, ms, shell ? shellMs(db, sql) : -1, w.grid().rows() - 1, sql);
    };

    measure("due today", nullptr, menu("mnuTerminHeute"));
    measure("open due dates", nullptr, menu("mnuTerminOffen"));
    measure("overdue", nullptr, menu("mnuTerminVerstrichen"));
    measure("customer: due today", withCustomer, menu("mnuTerminHeuteKD"));
    measure("customer: open", withCustomer, menu("mnuTerminOffenKD"));
    measure("customer: overdue", withCustomer, menu("mnuTerminVerstrichenKD"));
    measure("customer: all loans", withCustomer, menu("mnuKundeAlles"));
    measure("customer list", nullptr, menu("mnuKundenliste"));
    measure(
        "field search (Name)",
        [&] {
            w.AktivesFeld = 7;
            w.setKunde(7, QStringLiteral("Weber 2"));
        },
        menu("mnuSuchen"));
    // The text is the start of the planted title; the other generated titles all read "Titel des
    // Buches" and a number.
    measure(
        "full-text search", [&] { w.txtSuchen->setText(QStringLiteral("Zauberlehr")); },
        [&] { w.txtSuchen_Search(); });
    measure("show all (F5)", nullptr, menu("mnuAktualisieren"));
    if (!shot.isEmpty())
        w.grab().save(shot);

    // The whole table marked and exported through the clipboard, its three boxes answered.
    menu("mnuTabelleMarkieren")();
    // Takes the names from the grid's header row, so the shell selects the same columns in the
    // same order. The double quotes make them SQL identifiers.
    QStringList columns;
    for (int c = 0; c < w.grid().cols(); ++c)
        columns << QStringLiteral("\"%1\"").arg(w.grid().textMatrix(0, c));
    // The answers are queued in the preparation because each export uses up its three; queued
    // once, they would not last for the repeats.
    const double exportMs = windowMs(
        3,
        [&] {
            for (const char* a : {"Ok", "Ja", "Ok"})
                platform::enqueueAnswer(QString::fromLatin1(a));
        },
        menu("mnuTabelleExport"));
    report(
        "export of the whole table", exportMs,
        shellMs(db, ".mode tabs\nselect " + columns.join(u',') + " from Ausleihtabelle order by Name", false),
        w.grid().rows() - 1);
    std::printf("    %lld bytes on the clipboard\n",
                (long long)QGuiApplication::clipboard()->mimeData()->data("text/plain").size());

    // A loan of the customer: the entry fields as the librarian fills them, then stored.
    int stored = 0;
    // The preparation empties and refills the entry fields for each loan, so nothing is left over
    // from the one before. The rows figure here counts successful saves, not lines in the grid.
    const double loanMs = windowMs(
        5,
        [&] {
            w.TextfelderLeeren();
            w.setKunde(3, customer);
            w.setKunde(7, QStringLiteral("Weber %1").arg(customer));
            w.setKunde(15, state.BuchISBN);
            w.setKunde(17, state.BuchTitel);
        },
        [&] { stored += w.AusleihungSpeichern() ? 1 : 0; });
    // The same kind of loan for the shell: due 30 days after 2024.12.15, that is 2025.01.14, with
    // the blank in Zurueck that marks it as open.
    const QString insert =
        QStringLiteral(
            "INSERT INTO Ausleihtabelle (Ausleihung, Zurueck, Rueckgabe, KD, Name, ISBN, Titel) VALUES "
            "('2024.12.15',' ','2025.01.14','%1','Weber %1','3-000042-X','Titel des Buches 42')")
            .arg(customer);
    report("loan stored (and listed)", loanMs, shellMs(db, insert, false), stored);

    // A return: the customer's newest open loan gets today's date, confirmed with "Ja".
    const double returnMs = windowMs(
        5,
        [&] {
            // Lists the customer's open loans afresh before each return, since the previous one
            // has just closed a loan, and queues the one confirmation it needs.
            w.setKunde(3, customer);
            w.findChild<QAction*>(QStringLiteral("mnuTerminOffenKD"))->trigger();
            platform::enqueueAnswer(QStringLiteral("Ja"));
        },
        [&] { w.Rueckgabe(); });
    // The highest rowid stands for the newest open loan. If the customer has none, max gives NULL,
    // the comparison matches no row and nothing is changed.
    const QString update =
        QStringLiteral("UPDATE Ausleihtabelle SET Zurueck='2024.12.15' WHERE rowid=(SELECT max(rowid) FROM "
                       "Ausleihtabelle WHERE KD='%1' AND Zurueck=' ')")
            .arg(customer);
    report("return stored (and listed)", returnMs, shellMs(db, update, false), w.grid().rows() - 1);
    // Empties the queue of any answers that were not asked for, before the window is destroyed.
    platform::clearAnswers();
    return 0;
}
