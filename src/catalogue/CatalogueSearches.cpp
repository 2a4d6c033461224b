/*
 * Runs the search dialogs and turns their result into the table's record source. Each search
 * command clears SuchSql in the shared viewer state, shows its dialog modally and passes to
 * afterSearchDialog, which hands any statement found there to showQuery. That method swaps the
 * statement on the data control and swaps it back when the refresh fails. The column layout
 * command runs no query; it only rearranges the table after its dialog.
 */
#include "catalogue/CatalogueSearches.h"
#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"

#include "data/DataControl.h"
#include "dialogs/SuchMultibox.h"
#include "dialogs/Suchbox.h"
#include "dialogs/frmSpaltenAnordnen.h"
#include "kit/MsgVemo.h"
#include "kit/Placement.h"
#include "platform/VbRuntime.h"

#include <QApplication>
#include <QCoreApplication>

namespace catalogue {

CatalogueSearches::CatalogueSearches(Buchbox& window)
    : QObject(&window)
    , m_window(window) {}

bool CatalogueSearches::showQuery(const QString& sql, const QString& title) {
    data::DataControl& data1 = m_window.binding().Data1();
    const QString before = data1.recordSource();
    data1.setRecordSource(sql);
    if (data1.refresh()) {
        QCoreApplication::processEvents();
        return true;
    }
    // The previous recordset is still shown; its statement goes back with it.
    data1.setRecordSource(before);
    const data::DbError error = data1.lastError();
    // The wait cursor goes before the message box opens. The second restore in afterSearchDialog
    // is harmless, as Qt ignores it on an empty cursor stack.
    QApplication::restoreOverrideCursor();
    kit::MsgVemo(&m_window, error.text(), 4, 0, title, 0, kit::errorBackColor(), kit::defaultForeColor());
    return false;
}

void CatalogueSearches::afterSearchDialog(const QString& title) {
    ViewerState& st = m_window.state();
    // SuchSql is still empty when the dialog left no statement, and without a bound catalogue
    // there is nothing to query.
    if (st.SuchSql.isEmpty() || !m_window.binding().isBound())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    showQuery(st.SuchSql, title);
    QApplication::restoreOverrideCursor();
}

void CatalogueSearches::MenuSuchen_Click() {
    // Without this, a cancelled dialog would run the previous search again.
    m_window.state().SuchSql.clear();
    dialogs::Suchbox box(m_window.state(), &m_window);
    kit::FormPlatzieren(&box, &m_window, QStringLiteral("center"), 10);
    box.exec();
    afterSearchDialog(QStringLiteral("Buchbox_MenuSuchen_Click"));
}

void CatalogueSearches::mnuMultisuche_Click() {
    m_window.state().SuchSql.clear();
    dialogs::SuchMultibox box(m_window.state(), &m_window);
    kit::FormPlatzieren(&box, &m_window, QStringLiteral("center"), 10);
    box.exec();
    afterSearchDialog(QStringLiteral("Buchbox_mnuMultisuche_Click"));
}

void CatalogueSearches::mnuTabelleAnordnen_Click() {
    {
        // The block destroys the dialog before the table is rearranged, which happens whatever
        // exec returned.
        dialogs::frmSpaltenAnordnen dialog(m_window.state(), &m_window);
        kit::FormPlatzieren(&dialog, &m_window, QStringLiteral("center"), 10);
        dialog.exec();
    }
    m_window.TabelleAnordnen();
    m_window.mnuSpalteAutosize();
}

} // namespace catalogue
