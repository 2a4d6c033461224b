#pragma once

#include <QObject>
#include <QString>

namespace catalogue {

class Buchbox;

// An edit of the current book that cannot be written (a read-only file, another program writing)
// is never dropped unasked: the record stays where it is, with the edit on screen, and the user
// is told why and chooses to try again or to leave the edit unsaved.
class EditGuard : public QObject {
    Q_OBJECT
public:
    explicit EditGuard(Buchbox& window);

    // Before the window closes or another catalogue is bound: writes a pending edit. False when it
    // could not be written and the user keeps it; the window then stays as it is.
    bool mayClose();
    bool mayChangeDatabase();

private:
    void onDataError();
    void afterFailedMove();
    // Tells the user, retries as often as asked. True when the edit was written or dropped.
    bool settle(const QString& reason, const QString& dropQuestion);
    bool ask(QString reason, const QString& dropQuestion);
    bool mayLeave(const QString& dropQuestion);
    bool write();

    Buchbox& m_window;
    bool m_writing = false;
    bool m_queued = false;
};

} // namespace catalogue
