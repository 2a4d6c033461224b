// What is due today, what is open, what is overdue, and the search in one entry field's column.
#include "lending/Datumstext.h"
#include "lending/LoanStore.h"
#include "lending/frmAusleihung.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>

namespace lending {

namespace {

// Builds the SQL for the loans that are due today, open or overdue, and for the search in the
// active entry field. The due-date commands combine a condition with an order through select() and
// hand the statement to showDueDates(), which fills the grid and the entry fields; the search runs
// its own similar steps. Values enter a statement through literal(), which doubles single quotes,
// so O'Neil becomes 'O''Neil'. Dates are compared as text, so the conditions rely on Datumstext()
// giving texts that sort in the order of time.
QString literal(const QString& value) {
    QString v = value;
    v.replace(u'\'', QStringLiteral("''"));
    return u'\'' + v + u'\'';
}

// Without pattern signs, like compares the whole value. Loans already returned are included, as
// Zurueck is not tested.
QString dueToday(const QString& d) {
    return QStringLiteral("Rueckgabe like %1").arg(literal(d));
}
// A loan that is due today is in neither this list nor the overdue one, since both comparisons are
// strict. An open loan is known by the single blank in Zurueck, which is why emptied fields must
// be stored that way.
QString openAfter(const QString& d) {
    return QStringLiteral("Zurueck like ' ' and Rueckgabe > %1").arg(literal(d));
}
QString overdue(const QString& d) {
    return QStringLiteral("Rueckgabe < %1 and Zurueck = ' '").arg(literal(d));
}

// The blank sorts before any date, so loans still out come ahead of those already returned.
const QString kTodayOrder = QStringLiteral(" order by Zurueck, KD");
const QString kOpenOrder = QStringLiteral(" order by Rueckgabe DESC, KD");
// Every overdue row has the same blank in Zurueck, so in effect Rueckgabe decides the order,
// latest first.
const QString kOverdueOrder = QStringLiteral(" order by Zurueck, Rueckgabe DESC, KD");

// The order texts bring their own leading blank; a new one without it would run into the
// condition.
QString select(const QString& where, const QString& order) {
    return QStringLiteral("select * from Ausleihtabelle where ") + where + order;
}

} // namespace

void frmAusleihung::connectQueries() {
    // As with the other command table, the size must match the number of entries, or null pointers
    // are left at the end.
    const std::array<std::pair<const char*, void (frmAusleihung::*)()>, 7> commands = {{
        {"mnuTerminHeute", &frmAusleihung::mnuTerminHeute_Click},
        {"mnuTerminOffen", &frmAusleihung::mnuTerminOffen_Click},
        {"mnuTerminVerstrichen", &frmAusleihung::mnuTerminVerstrichen_Click},
        {"mnuTerminHeuteKD", &frmAusleihung::mnuTerminHeuteKD_Click},
        {"mnuTerminOffenKD", &frmAusleihung::mnuTerminOffenKD_Click},
        {"mnuTerminVerstrichenKD", &frmAusleihung::mnuTerminVerstrichenKD_Click},
        {"mnuSuchen", &frmAusleihung::mnuSuchen_Click},
    }};
    for (const auto& [name, handler] : commands)
        if (auto* entry = findChild<QAction*>(QString::fromLatin1(name)))
            connect(entry, &QAction::triggered, this, handler);
}

void frmAusleihung::showDueDates(const QString& sql) {
    // A statement the database refuses (an older file) shows nothing; the steps after it run.
    requery(sql);
    QCoreApplication::processEvents();
    firstRowToEntries();
    AnzahlDatensaetze();
}

void frmAusleihung::mnuTerminHeute_Click() {
    showDueDates(select(dueToday(Datumstext(heute())), kTodayOrder));
}

void frmAusleihung::mnuTerminOffen_Click() {
    showDueDates(select(openAfter(Datumstext(heute())), kOpenOrder));
}

void frmAusleihung::mnuTerminVerstrichen_Click() {
    showDueDates(select(overdue(Datumstext(heute())), kOverdueOrder));
}

// kunde(3) is read while the statement is built, before showDueDates() can overwrite the field
// with the first hit. The number has to match exactly, unlike in the search. The condition can
// simply be appended because its parts are joined by "and" alone.
void frmAusleihung::mnuTerminHeuteKD_Click() {
    showDueDates(select(dueToday(Datumstext(heute())) + QStringLiteral(" and KD = ") + literal(kunde(3)),
                        kTodayOrder));
}

void frmAusleihung::mnuTerminOffenKD_Click() {
    showDueDates(select(openAfter(Datumstext(heute())) + QStringLiteral(" and KD = ") + literal(kunde(3)),
                        kOpenOrder));
}

void frmAusleihung::mnuTerminVerstrichenKD_Click() {
    showDueDates(select(overdue(Datumstext(heute())) + QStringLiteral(" and KD = ") + literal(kunde(3)),
                        kOverdueOrder));
}

void frmAusleihung::mnuSuchen_Click() {
    // With no valid active field the search falls back to field 0, which also keeps the index
    // within feldSpalten().
    const int field = AktivesFeld >= 0 && AktivesFeld < kFelder ? AktivesFeld : 0;
    // The column comes from the fixed field list; the typed value keeps its pattern signs.
    const QString sql =
        QStringLiteral("select * from Ausleihtabelle where %1 like %2 order by Ausleihung DESC")
            .arg(feldSpalten().at(field), literal(u'*' + kunde(field).trimmed() + u'*'));
    requery(sql);
    QCoreApplication::processEvents();
    // Without a hit the entry fields stay untouched, so the typed search text can be corrected and
    // tried again.
    if (m_grid->rows() - 1 >= 1) {
        m_grid->setRow(1);
        if (m_data1->absolutePosition() != 0)
            m_data1->setAbsolutePosition(0);
        copyBoundToEntries(false);
        setDateColours();
        presetDates();
    }
    mnuSpalteAutosize();
}

} // namespace lending
