// The lending grid: column arrangement and widths, record count, letter filter, button bar.
#include "lending/frmAusleihung.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/Schema.h"
#include "kit/MsgVemo.h"
#include "kit/PrintHelpers.h"
#include "platform/VbRuntime.h"
#include "viewer/ColumnLayout.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

namespace lending {

namespace {

// The grid's rows in one pass, for fitting the columns of a large loan list.
kit::RowTexts shownRows(const data::GridModel& model) {
    // The lambda holds the model by reference, so it must not outlive it; both callers use it up
    // within one call.
    return [&model](const auto& visit) { return model.forEachShownRow(visit); };
}
kit::RowBytes shownBytes(const data::GridModel& model) {
    // Passes over the same model as shownRows, but through the model's UTF-8 visitor.
    return [&model](const auto& visit) { return model.forEachShownRowUtf8(visit); };
}

} // namespace

// The common last step after a new query: it fits the widths to the new content, then has
// TabelleAnordnen arrange the columns and renew the record count.
void frmAusleihung::mnuSpalteAutosize() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The flag is up only while the widths are written. It must be down again on leaving, as must
    // the redraw lock and the extra wait cursor.
    m_state.RepositionGesperrt = true;
    m_grid->setRedraw(false);
    // Hidden columns get their content width too; the arrangement hides them again.
    const QList<int> widths =
        kit::GridSpaltenAutosize(MSFlexGrid1, lblTemp, shownRows(*m_model), shownBytes(*m_model));
    for (int c = 0; c < widths.size(); ++c)
        m_grid->setColWidth(c, widths.at(c));
    m_grid->setRedraw(true);
    m_state.RepositionGesperrt = false;
    TabelleAnordnen();
    QApplication::restoreOverrideCursor();
}

void frmAusleihung::TabelleAnordnen() {
    // While this flag is set the record count is not renewed either, since it is updated at the
    // end of this method.
    if (m_state.AusleihTabelleNichtSortieren)
        return;
    const QStringList names = viewer::ColumnLayout::lending(m_settings).arrange(*m_grid, true);
    // Bounded by both sizes: more names than fields would overrun SpaltenCaption, and with fewer
    // names the remaining captions keep their old text.
    for (int n = 0; n < kFelder && n < names.size(); ++n)
        SpaltenCaption[n] = names.at(n);
    AnzahlDatensaetze();
}

void frmAusleihung::TabelleKDAnordnen() {
    static const QStringList order = {"KD",      "Anrede",  "Vorname", "Name",  "PLZ",    "Ort",
                                      "Strasse", "Telefon", "Fax",     "Email", "Ausweis"};
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_grid->setRedraw(false);
    // Fills the places from left to right. For place r the search starts at r, because the columns
    // before it are settled. From Anrede, KD, Vorname the first round moves KD from 1 to 0; the
    // second finds Anrede already at 1 and moves nothing. A name missing from the grid leaves its
    // place to whatever column stands there.
    for (int r = 0; r < m_grid->cols() && r < order.size(); ++r) {
        for (int c = r; c < m_grid->cols(); ++c) {
            if (m_grid->textMatrix(0, c) == order.at(r)) {
                if (c != r)
                    m_grid->setColPosition(c, r);
                break;
            }
        }
    }
    m_state.RepositionGesperrt = true;
    // Widths are measured after the moves, so each index refers to the column's final place.
    const QList<int> widths =
        kit::GridSpaltenAutosize(MSFlexGrid1, lblTemp, shownRows(*m_model), shownBytes(*m_model));
    for (int c = 0; c < widths.size(); ++c)
        m_grid->setColWidth(c, widths.at(c));
    m_state.RepositionGesperrt = false;
    m_grid->setRedraw(true);
    QApplication::restoreOverrideCursor();
}

void frmAusleihung::AnzahlDatensaetze() {
    staBar[2]->setText(QStringLiteral("Datensätze:") + platform::vbStr(m_data1->recordCount()));
}

// Gives the first ticked column, or an empty string if none is ticked; ButtonAlpabeth_MouseUp then
// finds no such column name and does nothing.
QString frmAusleihung::filterSpalte() const {
    for (int i = 0; i < kFelder && i < m_grid->cols(); ++i)
        if (mnuSpalte[i]->isChecked())
            return mnuSpalte[i]->text();
    return {};
}

void frmAusleihung::mnuSpalte_Click(int index) {
    // Clearing every tick first leaves exactly one column chosen, which filterSpalte relies on.
    for (QAction* entry : mnuSpalte)
        entry->setChecked(false);
    mnuSpalte[index]->setChecked(true);
}

void frmAusleihung::ButtonAlpabeth_MouseUp(int index) {
    bool loanTable = false;
    // The loan table is recognised by its Ausleihung column, wherever the arrangement has put it.
    for (int c = 0; c < m_grid->cols(); ++c)
        loanTable = loanTable || m_grid->textMatrix(0, c) == QLatin1String("Ausleihung");
    if (!loanTable) {
        kit::MsgVemo(this, QStringLiteral("Diese Funktion steht in der Kundentabelle nicht zur Verfügung!"),
                     3, 0, QStringLiteral("Funktionshinweis Kundentabelle"), 1, kit::warningBackColor(),
                     kit::defaultForeColor());
        return;
    }
    const QString column = filterSpalte();
    // The column comes from the popup's fixed names only.
    if (!data::AusleihSpalten().contains(column))
        return;
    // index counts the letters from 0: index 2 with the column Autor gives Autor like 'c*', the
    // values beginning with c. The column name stands unquoted, which is why it had to pass the
    // check above.
    const QString sql =
        QStringLiteral("select * from Ausleihtabelle where %1 like '%2*' order by Name, Ausleihung")
            .arg(column, QChar(u'a' + index));
    if (!requery(sql)) {
        showError(m_data1->lastError().text(), QStringLiteral("frmAusleihung_ButtonAlpabeth_MouseUp"));
        return;
    }
    // Row 0 is the header row, so no loan is picked as the current one for the filtered list.
    m_grid->setRow(0);
    MSFlexGrid1->setFocus();
    QCoreApplication::processEvents();
    mnuSpalteAutosize();
}

void frmAusleihung::cmdButton_Click(int index) {
    // Each button runs its menu entry's command, so a command answers alike from both places.
    static const std::array<const char*, kFelder> entries = {"",
                                                             "mnuTerminHeute",
                                                             "mnuAktualisieren",
                                                             "mnuKDanzeigen",
                                                             "mnuSuchen",
                                                             "mnuSQLanweisung",
                                                             "mnuAnschreiben",
                                                             "mnuTerminVerstrichen",
                                                             "mnuTerminOffen",
                                                             "mnuSpalteAutosize",
                                                             "",
                                                             "mnuSuchen",
                                                             "",
                                                             "mnuExit",
                                                             "",
                                                             "mnuKundeAlles",
                                                             "mnuTerminHeuteKD",
                                                             "mnuTerminOffenKD",
                                                             "mnuTerminVerstrichenKD"};
    // The cases 0, 10, 12 and 14 are exactly the empty slots of the table. A further empty slot
    // needs a case here too, or the lookup below would run with an empty name.
    switch (index) {
    case 0:
        // TextfelderLeeren empties only entry fields, so the search box is cleared separately.
        txtSuchen->clear();
        TextfelderLeeren();
        txtSuchen->setFocus();
        return;
    case 10:
        Ausleihen();
        return;
    case 12:
        Rueckgabe();
        return;
    case 14:
        return;
    default:
        break;
    }
    // Keeps the index inside the table before it is used.
    if (index < 0 || index >= kFelder)
        return;
    // The action is found by its object name; if that name changes, the button does nothing and
    // gives no message.
    if (auto* entry = findChild<QAction*>(QString::fromLatin1(entries[index])))
        entry->trigger();
}

} // namespace lending
