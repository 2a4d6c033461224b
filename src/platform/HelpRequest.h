#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// What one request of the help window may cost at most, in all: the page, its pictures and its
// style sheet together. A damaged file may make the help library loop or unpack without end; the
// window waits no longer than this and takes no more.
inline constexpr int kHelpRequestMilliseconds = 4000;
inline constexpr qint64 kHelpRequestBytes = 4 * 1024 * 1024;

struct HelpObject {
    enum Status { Found = 0, Missing = 5, Unreadable = 6, TooLarge = 7 };
    QString asked;   // as the caller named it
    QByteArray path; // as the help file names it
    QByteArray data;
    Status status = Missing;
};

// A page of the help file with what it shows.
struct HelpPage {
    QByteArray path;
    QByteArray data;
    QList<HelpObject> resources; // pictures and the style sheet, found or not
    QString notice;              // German: what of it could not be read, if anything
};

// One request of the help window. Every read it makes runs the reader process (which alone trusts
// the help library with the file) and waits for it in an event loop that keeps the windows painted
// but takes no input, so that no second request starts inside this one. All reads of one request
// share one time bound and one cap on the bytes.
class HelpRequest {
public:
    explicit HelpRequest(QString chmPath);

    // The objects (the first may be empty, for the file's default page) in one run of the reader;
    // false with error() set (German) when the file cannot be read or the bound or cap is hit.
    bool read(const QStringList& objects, QList<HelpObject>* out);
    // The bytes of one object; empty with error() set when it cannot be read.
    QByteArray readObject(const QString& topic);
    // The page a topic names, then its pictures and the help's style sheet "hilfe.css". False with
    // error() set when the page cannot be shown; pictures that cannot be read leave a notice.
    bool readPage(const QString& topic, HelpPage* page);

    QString error() const { return m_error; }

    // Runs another program in place of the reader (tests only); empty restores the reader.
    static void setReaderForTests(const QString& program);

private:
    bool accept(const HelpObject& object, const QString& topic);

    QString m_chmPath;
    QDeadlineTimer m_deadline;
    qint64 m_bytesLeft;
    QString m_error;
};

} // namespace platform
