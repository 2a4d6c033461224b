// The commands that lead out of the loan data: clipboard, printing, other windows and tools.
#include "lending/frmAnschreiben.h"
#include "lending/frmAusleihung.h"

#include "data/DataControl.h"
#include "data/Database.h"
#include "data/GridModel.h"
#include "dialogs/SQLform.h"
#include "kit/MsgVemo.h"
#include "platform/Paths.h"
#include "platform/Shell.h"
#include "platform/VbRuntime.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>

namespace lending {

void frmAusleihung::connectOutput() {
    const std::pair<const char*, void (frmAusleihung::*)()> commands[] = {
        {"mnuTabelleMarkieren", &frmAusleihung::mnuTabelleMarkieren_Click},
        {"mnuTabelleKopieren", &frmAusleihung::mnuTabelleKopieren_Click},
        {"mnuTabelleExport", &frmAusleihung::mnuTabelleExport_Click},
        {"mnuTabelleImport", &frmAusleihung::mnuTabelleImport_Click},
        {"mnuTabellenEintraegeZaehlen", &frmAusleihung::mnuTabellenEintraegeZaehlen_Click},
        {"mnuDrucken", &frmAusleihung::mnuDrucken_Click},
        {"mnuTabelleDrucken", &frmAusleihung::mnuTabelleDrucken_Click},
        {"mnuSQLanweisung", &frmAusleihung::mnuSQLanweisung_Click},
        {"mnuSchnellstart", &frmAusleihung::mnuSchnellstart_Click},
        {"mnuAnschreiben", &frmAusleihung::mnuAnschreiben_Click},
    };
    for (const auto& [name, handler] : commands)
        if (QAction* action = findChild<QAction*>(QString::fromLatin1(name)))
            connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
}

void frmAusleihung::mnuSQLanweisung_Click() {
    const QString title = QStringLiteral("frmAusleihung_mnuSQLanweisung_Click");
    m_settings.write(QStringLiteral("SQLfilename"), QStringLiteral("sqlausleih.dat"));
    QCoreApplication::processEvents();
    int result = QDialog::Rejected;
    {
        dialogs::SQLform form(m_state, this);
        result = form.exec();
    }
    // Only a statement handed back by this call's OK runs; one left from an earlier call does not.
    const QString sql = m_state.SqlAnweisung;
    if (result != QDialog::Accepted || sql.trimmed().isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_state.SqlAlsRecordSource) {
        const QString before = m_data1->recordSource();
        if (!requery(sql)) {
            const QString error = m_data1->lastError().text();
            requery(before); // the table stays as it was
            showError(error, title);
            return;
        }
        QCoreApplication::processEvents();
    } else {
        data::Database* db = m_data1->database();
        if (!db || !db->isOpen()) {
            showError(QStringLiteral("Es ist keine Ausleihdatenbank geöffnet."), title);
            return;
        }
        m_data1->updateRecord();
        int rows = 0;
        // All or nothing: a statement that fails half-way leaves no row changed.
        bool ok = db->beginTransaction();
        ok = ok && db->execute(sql, {}, &rows);
        ok = ok && db->commit();
        if (!ok) {
            const QString error = db->lastError().text();
            if (db->inTransaction())
                db->rollback();
            showError(error, title);
            return;
        }
        QApplication::restoreOverrideCursor();
        kit::MsgVemo(this, QString::number(rows) + QStringLiteral(" Datensätze bearbeitet!"), 1, 0,
                     QStringLiteral("SQL-Befehl ausgeführt"), 1, kit::defaultBackColor(),
                     kit::defaultForeColor());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The grid shows what the database holds now; where its query no longer runs (the table
        // was dropped) it shows no rows of a table that is gone, and says why.
        if (!requery(m_data1->recordSource())) {
            const QString error = m_data1->lastError().text();
            m_data1->close();
            m_model->reload();
            entriesFromNoLoan();
            AnzahlDatensaetze();
            showError(error, title);
            return;
        }
    }
    mnuSpalteAutosize();
    QApplication::restoreOverrideCursor();
}

void frmAusleihung::mnuAnschreiben_Click() {
    // Modal over this window, placed by its own settings; this window waits until it is closed.
    QPointer<frmAnschreiben> editor = new frmAnschreiben(m_state, *this);
    editor->setWindowModality(Qt::WindowModal);
    editor->show();
    QEventLoop wait;
    connect(editor, &QObject::destroyed, &wait, &QEventLoop::quit);
    if (editor)
        wait.exec();
}

void frmAusleihung::mnuSchnellstart_Click() {
    const QString guide = QDir(platform::programFolder()).filePath(QStringLiteral("schnellstart_folivo.pdf"));
    QString error;
    if (!QFileInfo::exists(guide))
        error = QStringLiteral("53 Datei nicht gefunden");
    else if (!platform::openDocument(guide))
        error = QStringLiteral("5 Für diese Datei ist kein Programm zum Anzeigen eingerichtet");
    if (error.isEmpty())
        return;
    kit::MsgVemo(this, error + QStringLiteral("\r\n\r\n") + guide, 4, 0,
                 QStringLiteral("frmAusleihung_mnuSchnellstart_Click"), 1, kit::errorBackColor(),
                 kit::defaultForeColor());
}

} // namespace lending
