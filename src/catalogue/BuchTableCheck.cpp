#include "catalogue/BuchTableCheck.h"

#include "data/Database.h"
#include "data/Schema.h"

#include <QFileInfo>

namespace catalogue {

QString buchTableProblem(const QString& path) {
    data::Database db;
    if (!db.open(path, data::Database::Mode::ReadOnly) || !db.hasTable(data::kBuchTable))
        return {};
    const QString name = QFileInfo(path).fileName();
    const QStringList columns = db.columns(data::kBuchTable);
    // The columns every catalogue had from the start; later ones may be missing and stay empty.
    QStringList missing;
    for (const QString& c : data::oldBuchColumns())
        if (!columns.contains(c, Qt::CaseInsensitive))
            missing << u'"' + c + u'"';
    if (!missing.isEmpty())
        return QStringLiteral("Die Tabelle \"Buch\" in \"%1\" kann nicht angezeigt werden: %2 %3. "
                              "Die Datenbank wird nicht geöffnet.")
            .arg(name,
                 missing.size() == 1 ? QStringLiteral("es fehlt die Spalte")
                                     : QStringLiteral("es fehlen die Spalten"),
                 missing.join(QStringLiteral(", ")));
    // A record is read with its row number in front; the engine caps the columns of a result.
    data::Query probe(db, QStringLiteral("SELECT rowid, * FROM [Buch] LIMIT 0"), {}, true);
    if (!probe.isValid())
        return QStringLiteral("Die Tabelle \"Buch\" in \"%1\" hat %2 Spalten, zu viele, um ein Buch ganz "
                              "anzuzeigen. Die Datenbank wird nicht geöffnet.")
            .arg(name)
            .arg(columns.size());
    return {};
}

} // namespace catalogue
