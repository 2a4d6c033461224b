#include "kit/Media.h"

#include "kit/Helpers.h"
#include "platform/Sound.h"

#include <QAudioOutput>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHash>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

namespace kit {

namespace {

// A video's own window, as the media control interface showed one: closing it ends the picture
// and the sound, while the alias stays open until it is stopped.
class VideoWindow : public QVideoWidget {
public:
    explicit VideoWindow(QMediaPlayer* player)
        : m_player(player) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        if (m_player)
            m_player->stop();
        QVideoWidget::closeEvent(event);
    }

private:
    QPointer<QMediaPlayer> m_player;
};

struct Open {
    QMediaPlayer* player = nullptr;
    QVideoWidget* window = nullptr;
};

// Aliases compare without regard to case, as the media command strings did.
QHash<QString, Open>& players() {
    static QHash<QString, Open> map;
    return map;
}

void close(const Open& open) {
    open.player->stop();
    delete open.player;
    delete open.window;
}

// A video still open when the program ends is closed while the application is still there.
void closeAllBeforeExit() {
    const QHash<QString, Open> open = std::exchange(players(), {});
    for (const Open& o : open)
        close(o);
}

// Waits until the player has read the file or given up on it; the windows keep painting.
bool waitUntilLoaded(QMediaPlayer* player) {
    auto settled = [player] {
        const auto s = player->mediaStatus();
        return player->error() != QMediaPlayer::NoError || s == QMediaPlayer::LoadedMedia ||
               s == QMediaPlayer::BufferedMedia || s == QMediaPlayer::InvalidMedia;
    };
    if (!settled()) {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        QObject::connect(player, &QMediaPlayer::mediaStatusChanged, &loop, [&] {
            if (settled())
                loop.quit();
        });
        QObject::connect(player, &QMediaPlayer::errorOccurred, &loop, &QEventLoop::quit);
        limit.start(10000);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return player->error() == QMediaPlayer::NoError && player->mediaStatus() != QMediaPlayer::InvalidMedia &&
           player->mediaStatus() != QMediaPlayer::NoMedia &&
           player->mediaStatus() != QMediaPlayer::LoadingMedia;
}

} // namespace

bool MultimediaAbspielen(const QString& path, const QString& alias) {
    const QString file = KurzPfad(path);
    if (file.isEmpty())
        return false;
    const QString key = alias.toLower();
    if (players().contains(key))
        return false;

    auto* player = new QMediaPlayer;
    auto* output = new QAudioOutput(player);
    // Also a file refused below has spoken to the sound server by then.
    platform::audioEndsWith(output);
    player->setAudioOutput(output);
    // The picture goes to a window of its own, shown once the file turns out to hold one.
    auto* window = new VideoWindow(player);
    window->setWindowTitle(DateinameAusPfad(file));
    player->setVideoOutput(window);
    player->setSource(QUrl::fromLocalFile(file));
    if (!waitUntilLoaded(player)) {
        delete player;
        delete window;
        return false;
    }
    static const bool exitRoutine = [] {
        qAddPostRoutine(closeAllBeforeExit);
        return true;
    }();
    Q_UNUSED(exitRoutine);
    players().insert(key, {player, window});
    auto showPicture = [window](bool video) {
        if (!video || window->isVisible())
            return;
        const QSize size = window->sizeHint();
        window->resize(size.isValid() && size.width() > 16 ? size : QSize(640, 480));
        window->show();
    };
    // Some files tell of their picture only once they play.
    QObject::connect(player, &QMediaPlayer::hasVideoChanged, window, showPicture);
    showPicture(player->hasVideo());
    player->setPosition(0);
    player->play();
    return player->error() == QMediaPlayer::NoError;
}

void MultimediaStoppen(const QString& alias) {
    const auto it = players().constFind(alias.toLower());
    if (it == players().constEnd())
        return;
    const Open open = *it;
    players().erase(it);
    close(open);
}

QMediaPlayer* multimediaPlayer(const QString& alias) {
    return players().value(alias.toLower()).player;
}

QWidget* multimediaVideoWindow(const QString& alias) {
    return players().value(alias.toLower()).window;
}

} // namespace kit
