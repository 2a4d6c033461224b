#include "platform/Help.h"

#include "platform/AnsiText.h"
#include "platform/CallRecorder.h"
#include "platform/HelpWindow.h"
#include "platform/Paths.h"
#include "platform/TestSeam.h"
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

#include <algorithm>

namespace platform {

namespace {

CallRecorder& recorder() {
    static CallRecorder r;
    return r;
}

QString display(const QString& path) {
    return QDir::toNativeSeparators(path);
}

// chmlib reads whatever the header claims; a file that is not one is refused before it gets there.
quint64 le(const QByteArray& b, qsizetype at, int bytes) {
    quint64 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | quint8(b.at(at + i));
    return v;
}

// The directory sizes must fit the file: chmlib trusts them and would allocate or loop by them.
bool headersAreSound(QFile& file) {
    const quint64 size = quint64(file.size());
    const QByteArray itsf = file.read(0x60);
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
    if (dirOffset >= size || dirLength > size - dirOffset || dataOffset > size || dirLength < 0x54)
        return false;
    if (!file.seek(qint64(dirOffset)))
        return false;
    const QByteArray itsp = file.read(0x54);
    if (itsp.size() < 0x54 || !itsp.startsWith("ITSP") || le(itsp, 4, 4) != 1 || le(itsp, 8, 4) != 0x54)
        return false;
    const quint64 blockLength = le(itsp, 0x10, 4);
    const quint64 blocks = le(itsp, 0x2C, 4);
    const auto root = qint32(le(itsp, 0x1C, 4));
    const auto head = qint32(le(itsp, 0x20, 4));
    if (blockLength < 0x20 || blockLength > 0x10000 || blocks == 0 || blocks * blockLength > dirLength - 0x54)
        return false;
    if (head < 0 || quint64(head) >= blocks || root < -1 || (root >= 0 && quint64(root) >= blocks))
        return false;
    return true;
}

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
enum HelpReaderExit { ReaderOk = 0, CannotOpen = 3, NoPages = 4, TopicMissing = 5, TopicUnreadable = 6 };

QString readerPath() {
    return helperProgram(QStringLiteral("folivo_help_reader"));
}

QString damaged(const QString& chmPath) {
    return QStringLiteral("Die Hilfedatei „%1“ ist beschädigt und kann nicht geöffnet werden.")
        .arg(display(chmPath));
}

// The help library trusts what a damaged file claims and may crash or loop on it; it runs in a
// process of its own, so that only that process goes down.
QByteArray readTopic(const QString& chmPath, const QString& topic, QString* error, QByteArray* resolvedPath) {
    QString localError;
    QString& err = error ? *error : localError;
    err.clear();
    if (!checkHeader(chmPath, &err))
        return {};
    const QString reader = readerPath();
    if (!QFileInfo(reader).isExecutable()) {
        err =
            QStringLiteral("Das Programm „%1“ zum Lesen der Hilfe fehlt.").arg(QFileInfo(reader).fileName());
        return {};
    }
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(reader, {chmPath, topic});
    // Generous: a topic is read in well under a second; a looping decoder never ends.
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished(5000);
        err = damaged(chmPath);
        return {};
    }
    const QByteArray out = process.readAllStandardOutput();
    const qsizetype newline = out.indexOf('\n');
    const QByteArray path = out.left(std::max<qsizetype>(newline, 0));
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() == CannotOpen) {
        err = damaged(chmPath);
        return {};
    }
    switch (process.exitCode()) {
    case ReaderOk:
        if (newline < 0)
            break;
        if (resolvedPath)
            *resolvedPath = path;
        return out.mid(newline + 1);
    case NoPages:
        err = QStringLiteral("Die Hilfedatei „%1“ enthält keine Seiten.").arg(display(chmPath));
        return {};
    case TopicMissing:
        err = QStringLiteral("Das Hilfethema „%1“ wurde in der Hilfedatei „%2“ nicht gefunden.")
                  .arg(topic, display(chmPath));
        return {};
    default:
        break;
    }
    err = QStringLiteral("Das Hilfethema „%1“ kann nicht gelesen werden; die Hilfedatei „%2“ ist beschädigt.")
              .arg(QString::fromUtf8(path.isEmpty() ? topic.toUtf8() : path), display(chmPath));
    return {};
}

QPointer<HelpWindow>& helpWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

HelpWindow* ensureWindow() {
    if (helpWindow().isNull()) {
        auto* w = new HelpWindow;
        w->setAttribute(Qt::WA_DeleteOnClose);
        helpWindow() = w;
    }
    return helpWindow().data();
}

} // namespace

QByteArray readChmTopic(const QString& chmPath, const QString& topic, QString* error) {
    return readTopic(chmPath, topic, error, nullptr);
}

bool showHelp(QWidget* parent, const QString& chmPath, const QString& topic) {
    Q_UNUSED(parent); // the help window stands on its own, as the original's did
    if (recorder().record(chmPath + u'|' + topic))
        return true;
    QString error;
    QByteArray path;
    readTopic(chmPath, topic, &error, &path);
    HelpWindow* window = ensureWindow();
    if (!error.isEmpty()) {
        recordShown(QStringLiteral("help"), QStringLiteral("Hilfe"), error);
        window->showError(error);
    } else {
        const qsizetype hash = topic.indexOf(u'#');
        window->showTopic(chmPath, QString::fromUtf8(path), hash >= 0 ? topic.mid(hash + 1) : QString());
    }
    window->show();
    window->raise();
    window->activateWindow();
    return error.isEmpty();
}

void setHelpRecorderForTests(bool on) {
    recorder().setOn(on);
    if (!on)
        recorder().clear();
}

QStringList helpCalls() {
    return recorder().calls();
}

} // namespace platform
