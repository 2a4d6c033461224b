#pragma once

// Real files for the maintenance tests: catalogue and lending databases made through the
// database layer, a program folder with the animation, and a loaded window.
#include "data/Database.h"
#include "data/Schema.h"
#include "dbtools/frmDatenbank.h"
#include "platform/Paths.h"
#include "platform/TestSeam.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

namespace fixtures {

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A catalogue with `rows` books (each with a long text) of which every third is deleted again,
// so a compaction has something to win. Old = the narrow table of the earliest version.
// A small database of the earlier format, writable by its owner only, as a user's own file is.
inline QString copyEarlierFormatFile(const QString& folder) {
    const QString path = folder + QStringLiteral("Nordwind.mdb");
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(FOLIVO_SOURCE_DIR "/tests/data/jet/indexTestV1997.mdb"), path))
        return {};
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

inline void makeCatalogue(const QString& path, int rows, data::SchemaWidth width = data::SchemaWidth::Old,
                          bool deleteSome = true) {
    data::DbError error;
    QVERIFY2(data::createEmptyDatabase(path, data::Kind::Catalogue, &error, width), qPrintable(error.text()));
    data::Database db;
    QVERIFY2(db.open(path), qPrintable(db.lastError().text()));
    QVERIFY(db.beginTransaction());
    const QString filler = QString(600, u'x');
    for (int i = 0; i < rows; ++i) {
        QVariantMap values{{QStringLiteral("Autor"), QStringLiteral("Autor %1 Müller").arg(i)},
                           {QStringLiteral("Titel"), QStringLiteral("Titel %1 – Straße").arg(i)},
                           {QStringLiteral("ISBN"), QStringLiteral("0012%1").arg(i)},
                           {QStringLiteral("Info"), filler}};
        QVERIFY2(db.insertRow(QStringLiteral("Buch"), values) > 0, qPrintable(db.lastError().text()));
    }
    QVERIFY(db.commit());
    if (deleteSome)
        QVERIFY2(db.execute(QStringLiteral("DELETE FROM Buch WHERE rowid % 3 = 0")),
                 qPrintable(db.lastError().text()));
}

inline void makeLending(const QString& path, int rows, data::SchemaWidth width = data::SchemaWidth::Old) {
    data::DbError error;
    QVERIFY2(data::createEmptyDatabase(path, data::Kind::Lending, &error, width), qPrintable(error.text()));
    data::Database db;
    QVERIFY(db.open(path));
    for (int i = 0; i < rows; ++i)
        QVERIFY(db.insertRow(QStringLiteral("Ausleihtabelle"),
                             {{QStringLiteral("Name"), QStringLiteral("Kunde %1").arg(i)},
                              {QStringLiteral("Titel"), QStringLiteral("Buch %1").arg(i)}}) > 0);
}

// Every row of every table, as text: equal dumps mean no row was lost or changed.
inline QStringList dump(const QString& path) {
    QStringList out;
    data::Database db;
    if (!db.open(path, data::Database::Mode::ReadOnly))
        return {QStringLiteral("<nicht lesbar: %1>").arg(db.lastError().text())};
    for (const QString& table : db.tables()) {
        data::Query q(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table), {}, true);
        while (q.next()) {
            QStringList cells;
            for (int c = 0; c < q.columnCount(); ++c)
                cells << q.columnNames().at(c) + u'=' + q.text(c);
            out << table + u':' + cells.join(u'|');
        }
    }
    return out;
}

// The program folder: the animation beside the program, as the build ships it.
inline void prepareProgramFolder(const QString& folder) {
    QDir().mkpath(folder);
    QFile::copy(QStringLiteral(FOLIVO_SOURCE_DIR "/data/files/Working.gif"),
                folder + QStringLiteral("/Working.gif"));
    platform::setProgramFolder(folder);
}

inline dbtools::VersionInfo testVersion() {
    dbtools::VersionInfo v;
    v.productName = QStringLiteral("Testprodukt");
    v.companyName = QStringLiteral("Testhaus");
    v.legalCopyright = QStringLiteral("Testhaus. Alle Rechte vorbehalten.");
    v.comments = QStringLiteral("https://example.org");
    v.major = 2025;
    v.minor = 9;
    v.revision = 138;
    return v;
}

// A window past its start-up, the safety notice answered "Ok".
inline std::unique_ptr<dbtools::frmDatenbank> loadWindow(dbtools::Build build) {
    auto window = std::make_unique<dbtools::frmDatenbank>(build, testVersion());
    platform::enqueueAnswer(QStringLiteral("Ok"));
    window->Form_Load();
    return window;
}

// Opens path through the file dialog; a refused file is answered at its error box.
inline void openDatabase(dbtools::frmDatenbank& window, const QString& path, bool refused = false) {
    platform::enqueueAnswer(path);
    if (refused)
        platform::enqueueAnswer(QStringLiteral("Ok"));
    window.mnuOeffnen_Click();
}

inline QStringList logTexts(const dbtools::frmDatenbank& window);

} // namespace fixtures

#include "dbtools/LogPane.h"

inline QStringList fixtures::logTexts(const dbtools::frmDatenbank& window) {
    QStringList out;
    for (const auto& line : window.logPane()->lines())
        out << line.text;
    return out;
}
