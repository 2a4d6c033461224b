/*
 * Decides what happens to an edited record that could not be saved. An error reported by the data
 * control leads to a question once the event loop runs again, while closing or changing the
 * database first tries to write and asks only if that fails. Both ways meet in settle and ask,
 * which end with the edit written, dropped or kept. Two flags keep this to one question at a time:
 * m_writing ignores errors from the guard's own saves, and m_queued folds repeated errors into
 * one.
 */
#include "catalogue/EditGuard.h"
#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"

#include "data/DataControl.h"
#include "kit/MsgVemo.h"
#include "platform/VbRuntime.h"

#include <QApplication>
#include <QTimer>

namespace catalogue {

namespace {

QString box(QWidget* owner, const QString& text, int style, int defaultButton) {
    return kit::MsgVemo(owner, text, style, defaultButton, QStringLiteral("Speichern"), 0,
                        kit::warningBackColor(), kit::defaultForeColor());
}

} // namespace

EditGuard::EditGuard(Buchbox& window)
    : m_window(window) {
    connect(&m_window.binding().Data1(), &data::DataControl::errorOccurred, this, &EditGuard::onDataError);
}

void EditGuard::onDataError() {
    // Only a failed write leaves the record with changes; the data control then refuses the move.
    if (m_writing || m_queued || !m_window.binding().Data1().isDirty())
        return;
    // After the move that failed has unwound (a grid click is still being handled).
    m_queued = true;
    QTimer::singleShot(0, this, &EditGuard::afterFailedMove);
}

void EditGuard::afterFailedMove() {
    // Cleared before the question, so that a later failure can queue a new one.
    m_queued = false;
    CatalogueBinding& binding = m_window.binding();
    // The edit may have been written or dropped between the error and this call.
    if (!binding.Data1().isDirty())
        return;
    binding.showCurrentInGrid();
    settle(binding.Data1().lastError().text(),
           QStringLiteral("Die Änderung verwerfen?\r\n\r\nJA - die Änderung geht verloren.\r\n"
                          "NEIN - sie bleibt ungespeichert stehen."));
}

bool EditGuard::mayClose() {
    return mayLeave(
        QStringLiteral("Folivo-View beenden und die Änderung verwerfen?\r\n\r\n"
                       "JA - beenden, die Änderung geht verloren.\r\nNEIN - Folivo-View bleibt offen."));
}

bool EditGuard::mayChangeDatabase() {
    return mayLeave(
        QStringLiteral("Die andere Datenbank öffnen und die Änderung verwerfen?\r\n\r\n"
                       "JA - öffnen, die Änderung geht verloren.\r\nNEIN - die Datenbank bleibt offen."));
}

bool EditGuard::mayLeave(const QString& dropQuestion) {
    // A successful write skips the question; the error text is read only after the write has
    // failed.
    return write() || settle(m_window.binding().Data1().lastError().text(), dropQuestion);
}

bool EditGuard::write() {
    m_writing = true;
    const bool ok = m_window.binding().saveEdit();
    m_writing = false;
    return ok;
}

bool EditGuard::settle(const QString& reason, const QString& dropQuestion) {
    // The question comes in the middle of a command that may show the wait cursor.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    const bool settled = ask(reason, dropQuestion);
    // Qt stacks override cursors, so this takes off the arrow and brings back a wait cursor set
    // before.
    QApplication::restoreOverrideCursor();
    return settled;
}

// Any answer but "Wiederholen", a closed box included, leads to the second question. The reason is
// a copy because a failed retry replaces it with the newest error.
bool EditGuard::ask(QString reason, const QString& dropQuestion) {
    for (;;) {
        const QString answer =
            box(&m_window,
                QStringLiteral("Die Änderung an diesem Buch wurde nicht gespeichert:\r\n\r\n%1\r\n\r\n"
                               "Wiederholen - noch einmal speichern\r\nExit - nicht speichern")
                    .arg(reason),
                43, 0);
        if (answer == QLatin1String("Wiederholen")) {
            if (write())
                return true;
            reason = m_window.binding().Data1().lastError().text();
            continue;
        }
        // Only a clear yes drops the edit.
        if (box(&m_window, dropQuestion, 22, 1) != QLatin1String("Ja"))
            return false;
        m_window.binding().discardEdit();
        return true;
    }
}

} // namespace catalogue
