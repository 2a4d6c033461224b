/*
 * Registers a handler that turns progress counts into a modal percentage dialog, which is made on
 * the first call that needs it, kept between calls and deleted at the end.
 */
#include "viewer/SortKeyProgress.h"

#include "data/SortKeys.h"

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>

namespace viewer {

namespace {
constexpr qint64 kRowsWorthShowing = 20000;
}

void installSortKeyProgress() {
    data::setSortKeyProgressHandler([](qint64 done, qint64 total) {
        static QPointer<QProgressDialog> dialog;
        // Tested first, so a total of 0 ends here and never reaches the division below; deleting
        // empties the QPointer.
        if (done >= total) {
            delete dialog;
            return;
        }
        if (total < kRowsWorthShowing)
            return;
        if (!dialog) {
            dialog = new QProgressDialog(
                QStringLiteral("Die Datenbank wird für schnelles Sortieren vorbereitet..."), QString(), 0,
                100);
            dialog->setWindowTitle(QStringLiteral("Datenbank vorbereiten"));
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->setMinimumDuration(0);
            dialog->setAutoClose(false);
            dialog->setAutoReset(false);
        }
        // 5000 of 20000 rows give 25.
        dialog->setValue(int(done * 100 / total));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}

} // namespace viewer
