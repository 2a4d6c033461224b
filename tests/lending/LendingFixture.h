#pragma once

#include "data/Database.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/Schema.h"
#include "kit/MsgVemo.h"
#include "lending/Datumstext.h"
#include "lending/frmAusleihung.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/TestSeam.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

// A temporary home for one test: storage and settings folders, lending databases in it, a fixed
// "today" and date separator.
class LendingFixture {
public:
    LendingFixture() {
        QDir().mkpath(storage());
        QDir().mkpath(settingsFolder());
        platform::SettingsStore::setFolderForTests(settingsFolder());
        platform::setStorageFolder(storage());
        platform::setProgramFolder(storage());
        platform::clearAnswers();
        platform::clearShownLog();
        kit::clearMsgVemoCalls();
        lending::setHeuteForTests(QDate(2024, 12, 15));
        lending::setDatumsTrennerForTests(QStringLiteral("."));
        // The shipped empty database, as the program folder holds it.
        QFile::copy(QStringLiteral(FOLIVO_BIN_DIR "/Ausleihung_leer.mdb"), storage() + "Ausleihung_leer.mdb");
    }
    ~LendingFixture() {
        platform::clearAnswers();
        platform::SettingsStore::setFolderForTests({});
        platform::setStorageFolder({});
        platform::setProgramFolder({});
        lending::setHeuteForTests({});
        lending::setDatumsTrennerForTests({});
    }

    QString root() const { return m_dir.path() + '/'; }
    QString storage() const { return root() + "speicher/"; }
    QString settingsFolder() const { return root() + "settings/"; }

    // A lending database holding the rows (column -> value; missing columns one blank).
    QString makeLending(const QString& path, const QList<QVariantMap>& rows, bool old = false) const {
        QFile::remove(path);
        data::DbError error;
        if (!data::createEmptyDatabase(path, data::Kind::Lending, &error,
                                       old ? data::SchemaWidth::Old : data::SchemaWidth::Full))
            qFatal("cannot create %s: %s", qPrintable(path), qPrintable(error.text()));
        data::Database db;
        db.open(path);
        const QStringList columns = db.columns(data::kAusleihTable);
        for (const QVariantMap& given : rows) {
            QVariantMap row;
            for (const QString& c : columns)
                row.insert(c, given.value(c, QStringLiteral(" ")));
            if (db.insertRow(data::kAusleihTable, row) < 0)
                qFatal("insert failed: %s", qPrintable(db.lastError().text()));
        }
        return path;
    }

    // Every row of the table as "col=value|..." for the given columns, in stored order.
    static QStringList rows(const QString& path, const QStringList& columns) {
        data::Database db;
        if (!db.open(path, data::Database::Mode::ReadOnly))
            return {QStringLiteral("<nicht lesbar>")};
        QStringList out;
        data::Query q(db, QStringLiteral("SELECT * FROM Ausleihtabelle ORDER BY rowid"), {}, true);
        while (q.next()) {
            QStringList cells;
            for (const QString& c : columns)
                cells << q.value(c).toString();
            out << cells.join(u'|');
        }
        return out;
    }

    QString setting(const QString& key, const QString& def = {}) const {
        return platform::SettingsStore(QStringLiteral("FolivoView")).read(key, def);
    }
    void setSetting(const QString& key, const QString& value) const {
        platform::SettingsStore(QStringLiteral("FolivoView")).write(key, value);
    }

private:
    QTemporaryDir m_dir;
};

// The window as the main window's first search leaves it: made and loaded, hidden.
struct LoadedLending {
    explicit LoadedLending(const QString& isbn = {}) {
        state.BuchISBN = isbn;
        window = std::make_unique<lending::frmAusleihung>(state);
        window->Form_Load();
    }
    viewer::ViewerState state;
    std::unique_ptr<lending::frmAusleihung> window;
};

// The book lent at the desk.
inline const QString kIsbn = QStringLiteral("3-12-345678-9");

// A command of the window's menus, by its name, as a click on it.
inline void run(lending::frmAusleihung& w, const char* action) {
    QAction* a = w.findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(a, action);
    a->trigger();
}

// The window of a book lent from the catalogue, shown as the librarian sees it.
struct Desk {
    explicit Desk(LendingFixture& fx, const QList<QVariantMap>& rows = {}, bool old = false)
        : Desk(fx, fx.makeLending(fx.root() + "Verein.mdb", rows, old)) {}
    // A window on a database that is there already (a second program on it).
    Desk(LendingFixture& fx, const QString& existing)
        : path(existing) {
        fx.setSetting("KorbanetPfad", path);
        state.BuchISBN = kIsbn;
        state.BuchAutor = "Fontane, Theodor";
        state.BuchTitel = "Effi Briest";
        state.BuchISBN13 = "978-3-12-345678-0";
        window = std::make_unique<lending::frmAusleihung>(state);
        window->Form_Load();
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    QWidget* field(int i) const { return window->txtKunde[i]; }
    void type(int i, const QString& text) const {
        window->setKunde(i, QString());
        field(i)->setFocus();
        // Letter by letter, umlauts included.
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, field(i),
                                c.isLetterOrNumber() && c.unicode() < 128
                                    ? Qt::Key(QChar(c).toUpper().unicode())
                                    : Qt::Key_unknown,
                                QString(c), Qt::NoModifier);
    }
    // Typed keys never bring an apostrophe into a field; pasted text does.
    void paste(int i, const QString& text) const {
        window->setKunde(i, QString());
        field(i)->setFocus();
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(field(i), Qt::Key_V, Qt::ControlModifier);
    }
    void click(int button) const { QTest::mouseClick(window->cmdButton[button], Qt::LeftButton); }
    // The grid row of the loan whose column has the value, numbered as the grid numbers rows.
    int gridRowOf(const QString& column, const QString& value) const {
        data::FlexGrid& g = window->grid();
        for (int c = 0; c < g.cols(); ++c)
            if (g.textMatrix(0, c) == column)
                for (int r = 1; r < g.rows(); ++r)
                    if (g.textMatrix(r, c) == value)
                        return r;
        return -1;
    }
    void clickGridRow(int row) const {
        QTableView* view = window->MSFlexGrid1;
        const QModelIndex index = view->model()->index(row - 1, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
    QStringList column(const QString& name) const {
        QStringList out;
        data::FlexGrid& g = window->grid();
        for (int c = 0; c < g.cols(); ++c)
            if (g.textMatrix(0, c) == name)
                for (int r = 1; r < g.rows(); ++r)
                    out << g.textMatrix(r, c);
        return out;
    }

    QString path;
    viewer::ViewerState state;
    std::unique_ptr<lending::frmAusleihung> window;
};
