/*
 * Reads objects out of a compiled help file by running a separate reader program and parsing what
 * it writes to standard output. read() does the work: it checks the file's headers, starts the
 * reader, waits in a local event loop and turns output, exit code and limits into objects or a
 * German error. readObject makes one such run; readPage makes one for the page and, once that has
 * succeeded, another for its pictures and style sheet. Deadline and remaining bytes are members,
 * so a later run gets what the earlier one left.
 */
#include "platform/HelpRequest.h"

#include "platform/HelpWindow.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace platform {

namespace {

QString display(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// chmlib reads whatever the header claims; a file that is not one is refused before it gets there.
quint64 le(const QByteArray& b, qsizetype at, int bytes) {
    // Little-endian: the last byte goes in first, so 58 00 00 00 gives 0x58. The caller must have
    // checked that at + bytes lies within b.
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// The directory sizes must fit the file: chmlib trusts them and would allocate or loop by them.
bool headersAreSound(QFile& file) {
    const quint64 size = quint64(file.size());
    const QByteArray itsf = file.read(0x60);
    // 0x58 bytes are enough for version 2. Version 3 needs all 0x60, because its data offset
    // stands at 0x58; that is tested once the version is known.
    if (itsf.size() < 0x58 || !itsf.startsWith("ITSF"))
        return false;
    const quint64 version = le(itsf, 4, 4);
    const quint64 headerLength = le(itsf, 8, 4);
    if (!((version == 2 && headerLength == 0x58) ||
          (version == 3 && headerLength == 0x60 && itsf.size() == 0x60)))
        return false;
    const quint64 dirOffset = le(itsf, 0x48, 8);
    const quint64 dirLength = le(itsf, 0x50, 8);
    const quint64 dataOffset = version == 3 ? le(itsf, 0x58, 8) : dirOffset + dirLength;
    // dirLength is compared with size - dirOffset, which cannot wrap once dirOffset < size holds;
    // a sum of two 64-bit values from the file could. The directory must at least hold its own
    // header of 0x54 bytes.
    if (dirOffset >= size || dirLength > size - dirOffset || dataOffset > size || dirLength < 0x54)
        return false;
    if (!file.seek(qint64(dirOffset)))
        return false;
    const QByteArray itsp = file.read(0x54);
    if (itsp.size() < 0x54 || !itsp.startsWith("ITSP") || le(itsp, 4, 4) != 1 || le(itsp, 8, 4) != 0x54)
        return false;
    const quint64 blockLength = le(itsp, 0x10, 4);
    const quint64 blocks = le(itsp, 0x2C, 4);
    // Read as signed, so FF FF FF FF becomes -1. That value is accepted for root but not for head,
    // which must name an existing block.
    const auto root = qint32(le(itsp, 0x1C, 4));
    const auto head = qint32(le(itsp, 0x20, 4));
    // Both factors come from four bytes each, so the product fits in 64 bits. With dirLength
    // 0x2054 and blockLength 0x1000, 0x2000 bytes remain after the header and at most two blocks
    // pass.
    if (blockLength < 0x20 || blockLength > 0x10000 || blocks == 0 || blocks * blockLength > dirLength - 0x54)
        return false;
    if (head < 0 || quint64(head) >= blocks || root < -1 || (root >= 0 && quint64(root) >= blocks))
        return false;
    return true;
}

// Each false return sets *error, so error must not be null. The three messages tell a file that is
// absent from one that cannot be opened and one whose headers do not fit.
bool checkHeader(const QString& chmPath, QString* error) {
    QFile file;
    if (!QFileInfo::exists(chmPath)) {
        *error = QStringLiteral("Die Hilfedatei „%1“ wurde nicht gefunden.").arg(display(chmPath));
        return false;
    }
    if (!openRegularFile(chmPath, &file)) {
        *error = QStringLiteral("Die Hilfedatei „%1“ kann nicht gelesen werden.").arg(display(chmPath));
        return false;
    }
    if (!headersAreSound(file)) {
        *error = QStringLiteral("Die Datei „%1“ ist keine gültige Hilfedatei.").arg(display(chmPath));
        return false;
    }
    return true;
}

// What the reading process's exit code says (tools/HelpReader.cpp).
enum HelpReaderExit { ReaderOk = 0, CannotOpen = 3, NoPages = 4 };

QMutex& readerMutex() {
    static QMutex m;
    return m;
}

// Both users hold readerMutex() while they touch this string; an empty one means that the normal
// reader is used.
QString& readerOverride() {
    static QString program;
    return program;
}

QString readerPath() {
    QMutexLocker lock(&readerMutex());
    return readerOverride().isEmpty() ? helperProgram(QStringLiteral("folivo_help_reader"))
                                      : readerOverride();
}

QString damaged(const QString& chmPath) {
    return QStringLiteral("Die Hilfedatei „%1“ ist beschädigt und kann nicht geöffnet werden.")
        .arg(display(chmPath));
}

QString megabytes(qint64 bytes) {
    // Rounds down to whole megabytes but not below 1: 4194304 gives 4, and 500000 gives 1 instead
    // of 0.
    return QString::number(std::max<qint64>(1, bytes / (1024 * 1024)));
}

// Records as the reader writes them: "<status> <length> <path length>\n<path><bytes>".
bool parseRecords(const QByteArray& out, QList<HelpObject>* objects) {
    // Records follow each other without a separator. "0 5 2\n/ahello" has status 0, five data
    // bytes and a path of two, so path becomes "/a", data "hello", and at moves on to the next
    // head. Empty output is valid and adds nothing. After a false return, objects may still hold
    // the records before the bad one; read() clears them.
    qsizetype at = 0;
    while (at < out.size()) {
        const qsizetype newline = out.indexOf('\n', at);
        if (newline < 0)
            return false;
        const QList<QByteArray> fields = out.mid(at, newline - at).split(' ');
        bool ok[3] = {false, false, false};
        if (fields.size() != 3)
            return false;
        const int status = fields.at(0).toInt(&ok[0]);
        const qsizetype length = fields.at(1).toLongLong(&ok[1]);
        const qsizetype pathLength = fields.at(2).toLongLong(&ok[2]);
        at = newline + 1;
        // The path length is checked first, so the room left for the data, out.size() - at -
        // pathLength, cannot be negative when length is compared with it.
        if (!ok[0] || !ok[1] || !ok[2] || length < 0 || pathLength < 0 || pathLength > out.size() - at ||
            length > out.size() - at - pathLength)
            return false;
        HelpObject object;
        object.status = HelpObject::Status(status);
        object.path = out.mid(at, pathLength);
        object.data = out.mid(at + pathLength, length);
        at += pathLength + length;
        objects->append(object);
    }
    return true;
}

// Names the page asks the document for: its pictures, as the text engine will ask for them.
class ResourceNames : public QTextDocument {
public:
    // Walks the fragments of each block and takes a name once, in order of first appearance, so a
    // picture used twice is asked for once.
    QStringList pictures() const {
        QStringList names;
        for (QTextBlock block = begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isImageFormat() && !names.contains(format.toImageFormat().name()))
                    names.append(format.toImageFormat().name());
            }
        }
        return names;
    }

protected:
    // Nothing is loaded while the names are gathered, neither from the help file nor from the disk.
    QVariant loadResource(int, const QUrl&) override { return {}; }
};

} // namespace

// The deadline starts to run here, not at the first read, so time spent between two reads counts
// as well.
HelpRequest::HelpRequest(QString chmPath)
    : m_chmPath(std::move(chmPath))
    , m_deadline(kHelpRequestMilliseconds)
    , m_bytesLeft(kHelpRequestBytes) {}

void HelpRequest::setReaderForTests(const QString& program) {
    QMutexLocker lock(&readerMutex());
    readerOverride() = program;
}

// On success, out holds one record for each object in the order asked. A missing or unreadable
// object does not fail the run; its status tells, and the caller judges it. On failure, out is
// empty, error() is set and m_bytesLeft is unchanged.
bool HelpRequest::read(const QStringList& objects, QList<HelpObject>* out) {
    m_error.clear();
    out->clear();
    if (!checkHeader(m_chmPath, &m_error))
        return false;
    const QString reader = readerPath();
    if (!QFileInfo(reader).isExecutable()) {
        m_error =
            QStringLiteral("Das Programm „%1“ zum Lesen der Hilfe fehlt.").arg(QFileInfo(reader).fileName());
        return false;
    }
    if (m_deadline.hasExpired()) {
        m_error = QStringLiteral("Die Hilfedatei „%1“ konnte nicht in %2 Sekunden gelesen werden; sie ist "
                                 "vermutlich beschädigt.")
                      .arg(display(m_chmPath))
                      .arg(kHelpRequestMilliseconds / 1000);
        return false;
    }

    QProcess process;
    // Nothing here reads the error channel, so it goes to the null device and stays apart from the
    // records.
    process.setStandardErrorFile(QProcess::nullDevice());
    QByteArray output;
    bool tooMuch = false;
    bool timedOut = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // The records' heads and paths come on top of the bytes.
    const qint64 most = m_bytesLeft + 64 * 1024 + 1024 * objects.size();
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        output += process.readAllStandardOutput();
        // Tested as the data arrives, so a reader that writes without end is killed before its
        // output fills memory. With 4194304 bytes left and one object, the limit is 4194304 +
        // 65536 + 1024 = 4260864.
        if (output.size() > most) {
            tooMuch = true;
            process.kill();
            loop.quit();
        }
    });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // A process that could not start does not emit finished, so this error has to end the loop
    // itself. After a crash, finished still comes.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            loop.quit();
    });
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        process.kill();
        loop.quit();
    });
    // The reader is told the bytes still left, so the run for the pictures is given a smaller
    // number than the run for the page, by the size of the page.
    QStringList arguments{m_chmPath, QString::number(m_bytesLeft)};
    arguments += objects;
    // start() can fail at once and emit errorOccurred before the loop runs. A quit() at that point
    // has no effect, so the state is tested below before the loop is entered; otherwise it would
    // wait for the timer.
    process.start(reader, arguments);
    // The deadline may have run out since the test above; the timer then gets 1 ms instead of 0.
    timer.start(int(std::max<qint64>(1, m_deadline.remainingTime())));
    // Painting and timers go on while the reader works; keys and clicks wait until it is done.
    if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    timer.stop();
    // kill() does not wait for the process to end. This does, for up to two seconds beyond the
    // deadline, so that process is not destroyed while its program still runs.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(2000);
    }
    // Output can still be waiting when the loop ends; it is fetched here and the limit is tested
    // once more.
    if (!tooMuch && !timedOut) {
        output += process.readAllStandardOutput();
        tooMuch = output.size() > most;
    }
    // Timeout and size come before the exit status: both kill the reader, and that would otherwise
    // be reported as a damaged file.
    if (timedOut) {
        m_error = QStringLiteral("Die Hilfedatei „%1“ konnte nicht in %2 Sekunden gelesen werden; sie ist "
                                 "vermutlich beschädigt.")
                      .arg(display(m_chmPath))
                      .arg(kHelpRequestMilliseconds / 1000);
        return false;
    }
    if (tooMuch) {
        m_error =
            QStringLiteral("Die Hilfeseite ist größer als %1 MB und wird nicht angezeigt; die Hilfedatei "
                           "„%2“ ist vermutlich beschädigt.")
                .arg(megabytes(kHelpRequestBytes), display(m_chmPath));
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.error() == QProcess::FailedToStart ||
        process.exitCode() == CannotOpen) {
        m_error = damaged(m_chmPath);
        return false;
    }
    if (process.exitCode() == NoPages) {
        m_error = QStringLiteral("Die Hilfedatei „%1“ enthält keine Seiten.").arg(display(m_chmPath));
        return false;
    }
    // Other exit codes, output that does not parse and a wrong number of records all count as
    // damage. The numbers must agree because the loop below matches records to names by position.
    if (process.exitCode() != ReaderOk || !parseRecords(output, out) || out->size() != objects.size()) {
        out->clear();
        m_error = damaged(m_chmPath);
        return false;
    }
    for (qsizetype i = 0; i < out->size(); ++i) {
        (*out)[i].asked = objects.at(i);
        // Only the data counts against the cap, not heads or paths: after a page of 3 MB, 1 MB is
        // left for its pictures.
        m_bytesLeft -= (*out)[i].data.size();
    }
    return true;
}

// Turns the status of the topic's own object into an error text and gives true for Found alone.
// Where the reader sent no path, the text for an unreadable object names the topic as it was asked
// for.
bool HelpRequest::accept(const HelpObject& object, const QString& topic) {
    const QString name = QString::fromUtf8(object.path);
    switch (object.status) {
    case HelpObject::Found:
        return true;
    case HelpObject::Missing:
        m_error = QStringLiteral("Das Hilfethema „%1“ wurde in der Hilfedatei „%2“ nicht gefunden.")
                      .arg(topic, display(m_chmPath));
        return false;
    case HelpObject::TooLarge:
        m_error = QStringLiteral("Das Hilfethema „%1“ ist größer als %2 MB und wird nicht angezeigt.")
                      .arg(name, megabytes(kHelpRequestBytes));
        return false;
    default:
        m_error = QStringLiteral(
                      "Das Hilfethema „%1“ kann nicht gelesen werden; die Hilfedatei „%2“ ist beschädigt.")
                      .arg(name.isEmpty() ? topic : name, display(m_chmPath));
        return false;
    }
}

QByteArray HelpRequest::readObject(const QString& topic) {
    QList<HelpObject> found;
    // first() needs a list that is not empty; read() has made sure of exactly one record by the
    // time accept() is called.
    if (!read({topic}, &found) || !accept(found.first(), topic))
        return {};
    return found.first().data;
}

bool HelpRequest::readPage(const QString& topic, HelpPage* page) {
    *page = HelpPage{};
    QList<HelpObject> found;
    if (!read({topic}, &found) || !accept(found.first(), topic))
        return false;
    const HelpObject& object = found.first();
    const QString name = QString::fromUtf8(object.path);
    page->path = object.path;
    page->data = object.data;

    // Its pictures, named relative to the page, and the help's own style sheet, in one more run.
    ResourceNames names;
    // Decoded by the same function that HelpBrowser uses, so the picture names found here match
    // those the text engine asks for later.
    names.setHtml(decodeHelpPage(page->data));
    QUrl base;
    base.setScheme(QStringLiteral("chm"));
    base.setPath(name);
    QStringList wanted;
    // Names are resolved against the page: "../img/b.png" on "/html/a.htm" becomes "/img/b.png".
    // Pictures with another scheme, such as http, are left out.
    for (const QString& picture : names.pictures()) {
        const QUrl url(picture);
        if (url.scheme().isEmpty() || url.scheme() == QStringLiteral("chm"))
            wanted.append(base.resolved(url).path());
    }
    wanted.append(QStringLiteral("/hilfe.css"));
    if (!read(wanted, &page->resources)) {
        page->notice = QStringLiteral("Die Bilder dieser Seite werden nicht gezeigt: %1").arg(m_error);
        // The page itself was read, so the reason moves into the notice and error() is empty when
        // this returns true.
        m_error.clear();
        return true;
    }
    // Missing resources are not counted, so a help file without "/hilfe.css" raises no notice. If
    // some are too large and others unreadable, the size is reported.
    int tooLarge = 0, unreadable = 0;
    for (const HelpObject& resource : std::as_const(page->resources)) {
        tooLarge += resource.status == HelpObject::TooLarge;
        unreadable += resource.status == HelpObject::Unreadable;
    }
    if (tooLarge > 0)
        page->notice = QStringLiteral("Bilder dieser Seite sind zusammen größer als %1 MB und werden nicht "
                                      "alle gezeigt.")
                           .arg(megabytes(kHelpRequestBytes));
    else if (unreadable > 0)
        page->notice =
            QStringLiteral("Bilder dieser Seite können nicht gelesen werden; die Hilfedatei „%1“ ist "
                           "beschädigt.")
                .arg(display(m_chmPath));
    return true;
}

} // namespace platform
