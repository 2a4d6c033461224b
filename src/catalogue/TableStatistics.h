#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace data {
class GridModel;
struct MarkedRange;
} // namespace data

namespace catalogue {

class Buchbox;

// The books' sum of a column: every cell's leading number added, the total rounded to a whole
// number (halves to the even one) after each addition.
qint64 bookSum(const QStringList& cells);
qint64 bookSum(const std::vector<double>& values);
// The column sum of cells read as amounts; cells without a number add nothing.
double columnSum(const QStringList& cells);

// The marked cells as tab-separated UTF-8 text: each cell followed by a TAB, each row by CR LF,
// no header. Memo cells under "Info" and "Buchtext" go out as one line of plain text. `proceed`
// is asked now and then with the rows done; false stops (the text is then empty).
QByteArray Tabellentext(const data::GridModel& model, const data::MarkedRange& range,
                        const std::function<bool(int done, int total)>& proceed = {});

// The table commands of the "Bearbeiten" menu: counting books and authors, a column's sum,
// marking the table and copying it to the clipboard.
class TableStatistics : public QObject {
    Q_OBJECT
public:
    explicit TableStatistics(Buchbox& window);

    void mnuAnzahlBuecher_Click();
    void mnuAnzahlAutoren_Click();
    void mnuSpalteAddieren_Click();
    void mnuAllesMarkieren_Click();
    void mnuTabelleExport_Click();

private:
    // The cells of one column over the marked rows (the whole table when one row is marked);
    // empty with *stopped set when the user stopped reading.
    // *error is set when the table could not be read.
    QStringList columnCells(int column, bool* stopped, QString* error);
    data::MarkedRange countedRows() const;
    // The leading numbers of one column's cells, like columnCells() but in grid order only where
    // the rows cannot be read in the table's stored order.
    std::vector<double> columnNumbers(int column, bool* stopped, QString* error);
    // The books' sum where every number is whole (then no order of adding changes the total), read
    // as stored; empty where a number has a fraction or the rows cannot be read that way.
    std::optional<qint64> wholeBookSum(int column, bool* stopped);
    // The first grid row of each run of equal names in `column`, every row's name read; false
    // when the table could not be read or (*stopped) the user stopped.
    bool authorRunsOfRows(int column, QList<int>* starts, bool* stopped);
    QString readError();
    void message(const QString& text, const QString& title);
    void failure(const QString& procedure, const QString& text);

    Buchbox& m_window;
};

} // namespace catalogue
