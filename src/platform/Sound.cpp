#include "platform/Sound.h"

#include "platform/Paths.h"
#include "platform/TextFile.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QSoundEffect>
#include <QThread>
#include <QUrl>
#include <QtEndian>
#include <utility>

namespace platform {

namespace {

QMutex& logMutex() {
    static QMutex m;
    return m;
}

QStringList& log() {
    static QStringList l;
    return l;
}

QStringList& results() {
    static QStringList r;
    return r;
}

void record(const QString& entry) {
    QMutexLocker lock(&logMutex());
    log().append(entry);
}

void recordResult(const QString& entry) {
    QMutexLocker lock(&logMutex());
    results().append(entry);
}

void beep() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

// Qt's wave loader waits for ever on a file that only starts like a wave file, so such a file
// is refused before it gets there.
bool looksLikeWave(const QString& path) {
    QFile file;
    if (!openRegularFile(path, &file))
        return false;
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return false;
    bool format = false;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return false;
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        const QByteArray id = chunk.left(4);
        if (id == "fmt ")
            format = size >= 16;
        else if (id == "data")
            return format && size > 0 && file.size() - file.pos() > 0;
        if (!file.seek(file.pos() + size + (size & 1)))
            return false;
    }
    return false;
}

QString resolve(const QString& fileOrPath) {
    if (fileOrPath.isEmpty())
        return {};
    const QFileInfo direct(fileOrPath);
    if (direct.isAbsolute() && direct.isFile())
        return direct.absoluteFilePath();
    // "\Infozeichen.wav" and "Infozeichen.wav" both mean the file beside the program.
    QString name = fileOrPath;
    while (name.startsWith(u'/') || name.startsWith(u'\\'))
        name.remove(0, 1);
    const QString found = findFileCaseInsensitive(programFolder(), name);
    return QFileInfo(found).isFile() ? found : QString();
}

// Qt Multimedia 6.4 tears its PulseAudio connection down at process exit without holding the lock
// of PulseAudio's own thread. Should that thread still be handling a stream, or the server's
// answers to a stream just closed, the two race and the program aborts or crashes on its way
// out. So sounds still alive when the application object goes are ended there, and when a sound
// ended just before, the exit waits a moment for the server's answers to be handled.
constexpr int kSettleMilliseconds = 300;

QList<QPointer<QSoundEffect>>& liveEffects() {
    static QList<QPointer<QSoundEffect>> list;
    return list;
}

// Outputs may end on a worker thread (the CD player's), so the exit's state has a lock.
QMutex& exitMutex() {
    static QMutex m;
    return m;
}

QDeadlineTimer& settled() {
    static QDeadlineTimer deadline;
    return deadline;
}

bool exitRoutineAdded = false;

void stopSoundsBeforeExit() {
    {
        QMutexLocker lock(&exitMutex());
        exitRoutineAdded = false;
    }
    const QList<QPointer<QSoundEffect>> effects = std::exchange(liveEffects(), {});
    for (const QPointer<QSoundEffect>& effect : effects)
        delete effect.data();
    // Ending a sound closes its stream, and each end restarts the deadline.
    qint64 left = 0;
    {
        QMutexLocker lock(&exitMutex());
        left = settled().remainingTime();
    }
    if (left > 0)
        QThread::msleep(static_cast<unsigned long>(left));
}

void addExitRoutine() {
    QMutexLocker lock(&exitMutex());
    if (!exitRoutineAdded) {
        qAddPostRoutine(stopSoundsBeforeExit);
        exitRoutineAdded = true;
    }
}

void track(QSoundEffect* effect) {
    liveEffects().removeAll(nullptr);
    liveEffects().append(effect);
    audioEndsWith(effect);
}

} // namespace

void audioEnded() {
    addExitRoutine();
    QMutexLocker lock(&exitMutex());
    settled().setRemainingTime(kSettleMilliseconds);
}

void audioEndsWith(QObject* audio) {
    addExitRoutine();
    QObject::connect(audio, &QObject::destroyed, [] { audioEnded(); });
}

void playSound(const QString& fileOrPath) {
    const QString path = resolve(fileOrPath);
    if (path.isEmpty()) {
        record(QStringLiteral("beep:") + fileOrPath);
        beep();
        return;
    }
    record(path);
    if (!looksLikeWave(path)) {
        recordResult(QStringLiteral("error:") + path);
        beep();
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Each sound owns its effect until it has played, so sounds may overlap as the original's did.
    auto* effect = new QSoundEffect(app);
    track(effect);
    QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect, path] {
        if (!effect->isPlaying() && effect->status() == QSoundEffect::Ready) {
            recordResult(path);
            effect->deleteLater();
        }
    });
    QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect, path] {
        if (effect->status() == QSoundEffect::Error) {
            recordResult(QStringLiteral("error:") + path);
            beep();
            effect->deleteLater();
        }
    });
    effect->setSource(QUrl::fromLocalFile(path));
    effect->play();
}

QStringList soundsPlayed() {
    QMutexLocker lock(&logMutex());
    return log();
}

void clearSoundsPlayed() {
    QMutexLocker lock(&logMutex());
    log().clear();
    results().clear();
}

QStringList soundResults() {
    QMutexLocker lock(&logMutex());
    return results();
}

} // namespace platform
