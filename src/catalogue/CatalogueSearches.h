#pragma once

#include <QObject>
#include <QString>

namespace catalogue {

class Buchbox;

// The commands that open the search and column layout dialogs, and the one way a statement from
// outside becomes the table's record source.
class CatalogueSearches : public QObject {
    Q_OBJECT
public:
    explicit CatalogueSearches(Buchbox& window);

    void MenuSuchen_Click();
    void mnuMultisuche_Click();
    void mnuTabelleAnordnen_Click();

    // Shows the books of a query. A statement that is no single query, or that the database
    // refuses, is reported under the title and the table stays as it was.
    bool showQuery(const QString& sql, const QString& title);

private:
    void afterSearchDialog(const QString& title);

    Buchbox& m_window;
};

} // namespace catalogue
