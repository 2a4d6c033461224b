/*
 * Tests how the kit plays sound and film files under an alias chosen by the caller. The helpers
 * write a small WAV tone and a motion-JPEG AVI byte by byte, so the tests need no media files
 * beside them. Each test writes into its own temporary directory, hands the path to
 * kit::MultimediaAbspielen and then looks at what is found under the alias. An alias stays taken
 * until MultimediaStoppen, and the tests share one, so a test that starts playback must stop it or
 * the next start is refused.
 */
#include "kit/Media.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMediaPlayer>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QtEndian>
#include <cmath>

namespace {

QByteArray le32(quint32 v) {
    QByteArray b(4, 0);
    qToLittleEndian(v, b.data());
    return b;
}

QByteArray le16(quint16 v) {
    QByteArray b(2, 0);
    qToLittleEndian(v, b.data());
    return b;
}

// A second of a quiet 440 Hz tone as 16-bit mono PCM.
bool writeTone(const QString& path) {
    const int rate = 22050;
    QByteArray samples;
    for (int i = 0; i < rate; ++i) {
        const qint16 v = qint16(3000 * std::sin(2 * M_PI * 440 * i / rate));
        samples.append(reinterpret_cast<const char*>(&v), 2);
    }
    // 36 is what follows the RIFF size field apart from the samples: 4 bytes for WAVE, 24 for the
    // fmt chunk and 8 for the data header. With 22050 samples of 2 bytes the data is 44100 bytes
    // and the RIFF size 44136.
    QByteArray wav = "RIFF" + le32(36 + samples.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
                     le32(rate) + le32(rate * 2) + le16(2) + le16(16) + "data" + le32(samples.size()) +
                     samples;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(wav) == wav.size();
}

// A motion-JPEG AVI of `frames` frames in one colour, 10 frames a second: a small film made here.
bool writeFilm(const QString& path, QSize size, const QColor& colour, int frames) {
    // Pads odd data with a zero byte, so that the next chunk starts at an even offset as RIFF
    // asks. data is a copy, so the caller's array keeps its length.
    auto chunk = [&](const QByteArray& id, QByteArray data) {
        if (data.size() % 2)
            data += '\0';
        return id + le32(quint32(data.size())) + data;
    };
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPG", 90))
        return false;
    const quint32 w = quint32(size.width()), h = quint32(size.height());
    // 100000 microseconds a frame is the same speed as rate 10 over scale 1 in strh below, so the
    // two must change together.
    const QByteArray avih = le32(100000) + le32(quint32(jpeg.size()) * 10) + le32(0) + le32(0x10) +
                            le32(quint32(frames)) + le32(0) + le32(1) + le32(quint32(jpeg.size())) + le32(w) +
                            le32(h) + QByteArray(16, 0);
    const QByteArray strh = QByteArray("vidsMJPG") + le32(0) + le16(0) + le16(0) + le32(0) + le32(1) +
                            le32(10) + le32(0) + le32(quint32(frames)) + le32(quint32(jpeg.size())) +
                            le32(0xFFFFFFFF) + le32(0) + le16(0) + le16(0) + le16(quint16(w)) +
                            le16(quint16(h));
    const QByteArray strf = le32(40) + le32(w) + le32(h) + le16(1) + le16(24) + QByteArray("MJPG") +
                            le32(w * h * 3) + QByteArray(16, 0);
    const QByteArray strl = chunk("LIST", "strl" + chunk("strh", strh) + chunk("strf", strf));
    const QByteArray hdrl = chunk("LIST", "hdrl" + chunk("avih", avih) + strl);
    QByteArray movi = "movi";
    QByteArray index;
    for (int i = 0; i < frames; ++i) {
        // The entry is written before the frame is appended, because movi.size() is then the
        // frame's offset counted from the movi word: 4 for the first one.
        index += QByteArray("00dc") + le32(0x10) + le32(quint32(movi.size())) + le32(quint32(jpeg.size()));
        movi += chunk("00dc", jpeg);
    }
    const QByteArray body = "AVI " + hdrl + chunk("LIST", movi) + chunk("idx1", index);
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(chunk("RIFF", body)) > 0;
}

} // namespace

class TestMedia : public QObject {
    Q_OBJECT
private slots:
    void playsAndStopsUnderAnAlias() {
        QTemporaryDir dir;
        const QString tone = dir.filePath(QStringLiteral("Ton mit Leerzeichen.wav"));
        QVERIFY(writeTone(tone));

        QVERIFY(kit::MultimediaAbspielen(tone, QStringLiteral("MyAlias")));
        // Asked for in lower case, since the lookup must ignore the case of the alias.
        QMediaPlayer* player = kit::multimediaPlayer(QStringLiteral("myalias"));
        QVERIFY(player);
        // Playback starts asynchronously, so the state is polled for up to five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(player->playbackState(), QMediaPlayer::PlayingState, 5000);
        // Sound alone opens no window.
        QVERIFY(!kit::multimediaVideoWindow(QStringLiteral("MyAlias"))->isVisible());

        // The alias is still open: a second file under it is refused until it is stopped.
        QVERIFY(!kit::MultimediaAbspielen(tone, QStringLiteral("MyAlias")));
        QCOMPARE(kit::multimediaPlayer(QStringLiteral("MyAlias")), player);

        kit::MultimediaStoppen(QStringLiteral("MyAlias"));
        QVERIFY(!kit::multimediaPlayer(QStringLiteral("MyAlias")));
        // Stopping a closed alias, or one that was never opened, must do no harm.
        kit::MultimediaStoppen(QStringLiteral("MyAlias"));
        kit::MultimediaStoppen(QStringLiteral("NieGeöffnet"));

        QVERIFY(kit::MultimediaAbspielen(tone, QStringLiteral("MyAlias")));
        kit::MultimediaStoppen(QStringLiteral("MyAlias"));
    }

    void showsAFilmInAWindowOfItsOwn() {
        QTemporaryDir dir;
        const QString film = dir.filePath(QStringLiteral("Kurzer Film.avi"));
        const QColor blue(30, 80, 200);
        QVERIFY(writeFilm(film, QSize(160, 120), blue, 30));

        QVERIFY(kit::MultimediaAbspielen(film, QStringLiteral("MyAlias")));
        auto* window = qobject_cast<QVideoWidget*>(kit::multimediaVideoWindow(QStringLiteral("myalias")));
        QVERIFY(window);
        QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), 5000);
        QVERIFY(window->isWindow());
        QCOMPARE(window->windowTitle(), QStringLiteral("Kurzer Film.avi"));
        // The film's own picture reaches the window (colours as the decoder converts them).
        QTRY_COMPARE_WITH_TIMEOUT(window->videoSink()->videoSize(), QSize(160, 120), 5000);
        const QImage frame = window->videoSink()->videoFrame().toImage();
        QVERIFY(!frame.isNull());
        const QColor seen = frame.pixelColor(frame.width() / 2, frame.height() / 2);
        // JPEG and the colour conversion shift values, so each channel may be off by up to 47: red
        // 30 passes up to 77, blue 200 from 153 to 247.
        QVERIFY2(std::abs(seen.red() - blue.red()) < 48 && std::abs(seen.green() - blue.green()) < 48 &&
                     std::abs(seen.blue() - blue.blue()) < 48,
                 qPrintable(seen.name()));
        if (const QString shots = qEnvironmentVariable("FOLIVO_SCREENSHOTS"); !shots.isEmpty())
            window->screen()
                ->grabWindow(0, window->x(), window->y(), window->frameGeometry().width(),
                             window->frameGeometry().height())
                .save(shots + QStringLiteral("/video-window.png"));

        // Stopping closes the window with the alias.
        QPointer<QWidget> gone = window;
        kit::MultimediaStoppen(QStringLiteral("MyAlias"));
        // The pointer clears itself when the widget is destroyed, so this demands that the window
        // is gone by the time the stop call returns.
        QVERIFY(gone.isNull());
        QVERIFY(!kit::multimediaPlayer(QStringLiteral("MyAlias")));
    }

    void refusesWhatIsNoMedia_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing file") << "fehlt.mp3" << QByteArray();
        QTest::newRow("text named mp3") << "kein.mp3" << QByteArray("Das ist keine Musik.\r\n").repeated(50);
        // The length is given because the zero bytes would otherwise end the string. The 16 bytes
        // stop right after the fmt word, before its size.
        QTest::newRow("truncated wave") << "kaputt.wav" << QByteArray("RIFF\x10\x00\x00\x00WAVEfmt ", 16);
    }
    void refusesWhatIsNoMedia() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        // Empty content stands for a file that is not there, so none is created. Otherwise f
        // closes at the end of this block, which flushes the content before it is played.
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QVERIFY(!kit::MultimediaAbspielen(path, QStringLiteral("MyAlias")));
        QVERIFY(!kit::multimediaPlayer(QStringLiteral("MyAlias")));
    }
};

QTEST_MAIN(TestMedia)
#include "tst_media.moc"
