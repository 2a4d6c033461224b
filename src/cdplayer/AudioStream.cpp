/*
 * Plays audio CD sectors through the default output on a separate thread. The control methods put
 * mode, position and disc contents into Shared under its mutex, raise the generation and post a
 * tick to AudioFeeder. The tick takes over a new generation by closing and perhaps reopening the
 * output, then a timer keeps reporting the played position back. Samples flow separately: the
 * output reads from PullDevice, which asks pull, which fetches sectors through readChunk.
 * Comparing generations keeps a late report from overwriting a newer command.
 */
#include "cdplayer/AudioStream.h"

#include "platform/Sound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>

#include <utility>

namespace cdplayer {

// The only state both threads use; it is read and written with the mutex held. The position counts
// stereo samples, not bytes.
struct AudioStream::Shared {
    QMutex mutex;
    Mode mode = Mode::Stopped;
    qint64 position = 0;
    DiscToc toc;
    // Rises with each command, so even a repeated play with the same values restarts the output.
    quint64 generation = 0;
};

class AudioFeeder;

// The output pulls its samples from here, on the audio thread.
class PullDevice : public QIODevice {
public:
    explicit PullDevice(AudioFeeder* feeder)
        : m_feeder(feeder) {}
    bool isSequential() const override { return true; }
    // Samples are made on demand, so a constant amount is promised; a device reporting nothing
    // could look empty to the output.
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    AudioFeeder* m_feeder;
};

// Lives on the audio thread: reads sectors ahead of the output and counts what it played.
class AudioFeeder : public QObject {
    Q_OBJECT
public:
    AudioFeeder(std::shared_ptr<CdDisc> disc, std::shared_ptr<AudioStream::Shared> shared,
                const QAudioDevice& device)
        : m_disc(std::move(disc))
        , m_shared(std::move(shared))
        , m_device(device) {}

public slots:
    void tick();
    void tickPlaying(AudioStream::Mode mode);
    // Runs on the audio thread. The flag makes ticks that are still queued return without
    // reopening the output.
    void shutdown() {
        m_shutdown = true;
        if (m_timer)
            m_timer->stop();
        closeSink();
    }

public:
    qint64 pull(char* data, qint64 maxSize);

private:
    void openSink();
    void closeSink();
    bool readChunk(qint64 end);
    qint64 playedSamples() const;

    std::shared_ptr<CdDisc> m_disc;
    std::shared_ptr<AudioStream::Shared> m_shared;
    QAudioDevice m_device;
    DiscToc m_toc;
    QAudioSink* m_sink = nullptr;
    PullDevice* m_io = nullptr;
    QTimer* m_timer = nullptr;
    quint64 m_generation = 0;
    bool m_inTick = false;
    bool m_shutdown = false;
    // Sample at which the current run began; the reported position is this plus what has been
    // played.
    qint64 m_segmentStart = 0;
    // Next sample to fetch from the disc, which runs ahead of what is heard.
    qint64 m_cursor = 0;
    qint64 m_end = 0;
    // Counted in bytes, unlike the sample counts above, and from the opening of the output.
    qint64 m_written = 0;
    QByteArray m_pending;
    QByteArray m_sectors;
    // Only without any audio output does a clock pace the position.
    QElapsedTimer m_clock;
};

namespace {
// At 75 sectors a second, ten sectors hold about 133 ms of sound.
constexpr int kChunkSectors = 10;
constexpr int kTickMs = 20;
constexpr int kBufferMs = 200;
} // namespace

void AudioFeeder::openSink() {
    closeSink();
    QAudioFormat format;
    format.setSampleRate(kSampleRate);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    // Started before the checks: if no output can be opened, the position still advances by this
    // clock.
    m_clock.start();
    if (m_device.isNull() || !m_device.isFormatSupported(format))
        return;
    m_sink = new QAudioSink(m_device, format, this);
    platform::audioEndsWith(m_sink);
    // The output's own default buffer holds over a second: the clock, which counts what left
    // the buffer, would stand still that long after every start, and the sound lag behind.
    m_sink->setBufferSize(int(kSampleRate * 4 * kBufferMs / 1000));
    m_io = new PullDevice(this);
    m_io->open(QIODevice::ReadOnly);
    m_sink->start(m_io);
    // An underrun only means that no data has arrived yet. After any other error both objects go
    // and playedSamples falls back on the clock.
    if (m_sink->error() != QAudio::NoError && m_sink->error() != QAudio::UnderrunError) {
        delete m_sink;
        m_sink = nullptr;
        delete m_io;
        m_io = nullptr;
    }
}

void AudioFeeder::closeSink() {
    // Destroying an output runs a local event loop, in which this may be called again.
    QAudioSink* sink = std::exchange(m_sink, nullptr);
    // Both members are cleared before anything is destroyed, so a nested call finds nothing to
    // delete twice. The device goes last because the output reads from it.
    PullDevice* io = std::exchange(m_io, nullptr);
    if (sink) {
        sink->reset();
        delete sink;
    }
    delete io;
}

// Bytes handed over minus those still buffered, at 4 bytes per stereo sample: 52920 written with
// 35280 in the buffer gives 4410 samples, a tenth of a second.
qint64 AudioFeeder::playedSamples() const {
    if (!m_sink)
        return m_clock.elapsed() * kSampleRate / 1000;
    const qint64 buffered = qMax<qint64>(0, m_sink->bufferSize() - m_sink->bytesFree());
    return qMax<qint64>(0, m_written - buffered) / 4;
}

// Reads whole sectors and keeps only the wanted samples. With 588 samples to a sector and the
// cursor at 1000, reading starts at sector 1, skips 412 samples and, for ten full sectors, leaves
// the cursor at 6468. On failure the cursor does not move.
bool AudioFeeder::readChunk(qint64 end) {
    const qint64 sector = m_cursor / kSamplesPerSector;
    const int track = m_toc.trackAt(sector);
    qint64 trackEnd = end;
    bool audio = true;
    if (track > 0) {
        const DiscToc::Track& t = m_toc.tracks[track - 1];
        // A chunk ends with its track, so sound and silent data sectors never share one.
        trackEnd = qMin(end, (t.start + t.length) * kSamplesPerSector);
        audio = t.audio;
    }
    // Without this a track end at or before the cursor would give an empty chunk and stop playback
    // early.
    if (trackEnd <= m_cursor)
        trackEnd = end;
    // Rounded up so that a partly used last sector is read too: an end at sample 6000 needs 11
    // sectors, not 10.
    const qint64 lastSector = (trackEnd + kSamplesPerSector - 1) / kSamplesPerSector;
    const int count = int(qMin<qint64>(kChunkSectors, lastSector - sector));
    if (count <= 0)
        return false;
    if (audio) {
        if (!m_disc->readSectors(sector, count, m_sectors))
            return false;
    } else {
        // Data tracks are not sound: they pass as silence.
        m_sectors.fill('\0', qsizetype(count) * kSectorBytes);
    }
    const qint64 from = m_cursor - sector * kSamplesPerSector;
    const qint64 to = qMin<qint64>(qint64(count) * kSamplesPerSector, trackEnd - sector * kSamplesPerSector);
    m_pending = m_sectors.mid(from * 4, (to - from) * 4);
    m_cursor = sector * kSamplesPerSector + to;
    return true;
}

// Joins chunks until the request is filled. It returns less, down to 0, once the end is reached or
// a read fails.
qint64 AudioFeeder::pull(char* data, qint64 maxSize) {
    qint64 produced = 0;
    while (produced < maxSize) {
        if (m_pending.isEmpty()) {
            if (m_cursor >= m_end)
                break;
            if (!readChunk(m_end)) {
                // The disc went away or cannot be read: play out what is buffered, then stop.
                m_end = m_cursor;
                break;
            }
        }
        const qint64 n = qMin<qint64>(maxSize - produced, m_pending.size());
        memcpy(data + produced, m_pending.constData(), size_t(n));
        m_pending.remove(0, n);
        produced += n;
    }
    m_written += produced;
    return produced;
}

qint64 PullDevice::readData(char* data, qint64 maxSize) {
    return m_feeder->pull(data, maxSize);
}

void AudioFeeder::tick() {
    // The timer is created on the first tick and not in the constructor, which runs before the
    // feeder moves to the audio thread.
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setTimerType(Qt::PreciseTimer);
        connect(m_timer, &QTimer::timeout, this, &AudioFeeder::tick);
    }
    if (m_inTick || m_shutdown)
        return;
    m_inTick = true;
    AudioStream::Mode mode;
    qint64 position;
    quint64 generation;
    {
        QMutexLocker lock(&m_shared->mutex);
        mode = m_shared->mode;
        position = m_shared->position;
        generation = m_shared->generation;
        if (generation != m_generation)
            m_toc = m_shared->toc;
    }
    // A new command discards what was read for the old one. Pausing and stopping close the output
    // as well; only playing opens it again.
    if (generation != m_generation) {
        m_generation = generation;
        m_pending.clear();
        closeSink();
        // The flag is checked again because closeSink can run an event loop in which shutdown
        // arrives.
        if (mode == AudioStream::Mode::Playing && !m_shutdown) {
            m_segmentStart = position;
            m_cursor = position;
            m_end = m_toc.end * kSamplesPerSector;
            m_written = 0;
            openSink();
        }
    }
    if (!m_shutdown)
        tickPlaying(mode);
    m_inTick = false;
    QMutexLocker lock(&m_shared->mutex);
    // A command may have come during this tick, its own tick having returned at m_inTick; posting
    // another keeps it from being lost.
    if (m_shared->generation != m_generation)
        QMetaObject::invokeMethod(this, &AudioFeeder::tick, Qt::QueuedConnection);
}

void AudioFeeder::tickPlaying(AudioStream::Mode mode) {
    if (mode != AudioStream::Mode::Playing) {
        closeSink();
        m_timer->stop();
        return;
    }
    const qint64 played = playedSamples();
    qint64 now = qMin(m_segmentStart + played, m_end);
    const bool drained = m_sink && (played * 4 >= m_written || m_sink->state() == QAudio::IdleState);
    // The second case ends a run whose output has played everything it got although the count
    // falls short of the end. Without an output only the first case applies.
    const bool finished = now >= m_end || (m_cursor >= m_end && m_pending.isEmpty() && drained);
    if (finished)
        now = m_end;
    {
        QMutexLocker lock(&m_shared->mutex);
        // A newer command has already set mode and position, so this report is dropped; tick then
        // posts itself again.
        if (m_shared->generation != m_generation)
            return;
        m_shared->position = now;
        if (finished)
            m_shared->mode = AudioStream::Mode::Stopped;
    }
    if (finished) {
        closeSink();
        m_timer->stop();
    } else if (!m_timer->isActive() && !m_shutdown) {
        m_timer->start(kTickMs);
    }
}

AudioStream::AudioStream(std::shared_ptr<CdDisc> disc, QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>()) {
    // The output device is chosen once, here, and used for each later opening. The feeder has no
    // parent, as moveToThread requires.
    m_feeder = new AudioFeeder(std::move(disc), m_shared, QMediaDevices::defaultAudioOutput());
    m_feeder->moveToThread(&m_thread);
    m_thread.setObjectName(QStringLiteral("cdaudio"));
    m_thread.start();
}

AudioStream::~AudioStream() {
    // Waits until the output is closed on its own thread; only then may the thread end and the
    // feeder be deleted. Called from the audio thread itself, this would block for ever.
    QMetaObject::invokeMethod(m_feeder, &AudioFeeder::shutdown, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_feeder;
}

void AudioStream::kick() {
    QMetaObject::invokeMethod(m_feeder, &AudioFeeder::tick, Qt::QueuedConnection);
}

void AudioStream::play(qint64 fromSample, const DiscToc& toc) {
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->toc = toc;
        // A start outside the disc is moved to its nearest end; a start at the very end stops at
        // the first tick.
        m_shared->position = qBound<qint64>(0, fromSample, toc.end * kSamplesPerSector);
        m_shared->mode = Mode::Playing;
        ++m_shared->generation;
    }
    kick();
}

// The position stays at the last report. To go on, the caller plays again from position().
void AudioStream::pause() {
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->mode = Mode::Paused;
        ++m_shared->generation;
    }
    kick();
}

// Keeps the position, which reset sets to 0.
void AudioStream::stop() {
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->mode = Mode::Stopped;
        ++m_shared->generation;
    }
    kick();
}

void AudioStream::reset() {
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->mode = Mode::Stopped;
        m_shared->position = 0;
        ++m_shared->generation;
    }
    kick();
}

// Turns to Stopped by itself when a run ends, so callers can notice the end by asking.
AudioStream::Mode AudioStream::mode() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->mode;
}

qint64 AudioStream::position() const {
    QMutexLocker lock(&m_shared->mutex);
    return m_shared->position;
}

} // namespace cdplayer

#include "AudioStream.moc"
