/*
 * Shows a frameless about box in which the credits, painted once per pass into a picture, move up
 * through a viewport while music plays. Bildtext starts a pass; the timer calls tick, which moves
 * the picture until it has left the viewport and then calls Bildtext again, so text and music
 * restart together. Mouse and key events of the child widgets arrive through eventFilter. Closing
 * leads to done, which stops timer and music.
 */
#include "catalogue/frmInfo.h"
#include "catalogue/CommandPictures.h"
#include "kit/Gradient.h"

#include "kit/MsgVemo.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"
#include "platform/Sound.h"
#include "platform/SuiteVersion.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"

#include <QApplication>
#include <QAudioOutput>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QTimer>
#include <QUrl>

namespace catalogue {

namespace {

// Turns design measures into pixels: at 96 dpi the 6795 by 2565 twips of the box become 453 by 171
// pixels.
QRect twips(int left, int top, int width, int height) {
    return QRect(platform::twipsToPixelsX(left), platform::twipsToPixelsY(top),
                 platform::twipsToPixelsX(width), platform::twipsToPixelsY(height));
}

// Draws the program's sign at the left and the name in the room beside it. For a logo of 158 by 99
// pixels the sign is 69 pixels wide, the smaller of 99 - 30 and 158 / 2, which leaves 65 pixels
// for the name.
QPixmap logoPicture(QSize size) {
    QPixmap pix(size);
    pix.fill(kit::defaultBackColor());
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    const QPixmap sign = commandPicture(CommandPicture::Program);
    const int side = std::min(size.height() - 30, size.width() / 2);
    p.drawPixmap(QRect(10, (size.height() - side) / 2, side, side), sign);
    QFont f = p.font();
    f.setBold(true);
    const QString name = QStringLiteral("K e l v r i n");
    const int room = size.width() - side - 24;
    f.setPixelSize(std::max(10, size.height() / 6));
    // The font shrinks pixel by pixel until the name fits. It stops at 8 pixels even if the name
    // is still too wide, so the loop ends in any case.
    while (f.pixelSize() > 8 && QFontMetrics(f).horizontalAdvance(name) > room)
        f.setPixelSize(f.pixelSize() - 1);
    p.setFont(f);
    p.setPen(kit::defaultForeColor());
    p.drawText(QRect(side + 16, 0, size.width() - side - 20, size.height()), Qt::AlignVCenter | Qt::AlignLeft,
               name);
    return pix;
}

} // namespace

QStringList creditLines(const QString& programName, const QString& version) {
    QStringList v = version.split(QLatin1Char('.'));
    while (v.size() < 3)
        v << QStringLiteral("0");
    // Empty entries are spacing: Bildtext gives each entry one full line of the picture.
    return {QStringLiteral("K e l v r i n"),
            QString(),
            QStringLiteral("presents..."),
            QString(),
            QString(),
            programName,
            QString(),
            QStringLiteral("Versionsnummer: ") + v.mid(0, 3).join(QLatin1Char('.')),
            QString(),
            QStringLiteral("*"),
            QString(),
            QStringLiteral("Programmautor"),
            QString(),
            QStringLiteral("Ulmar   Z o v a r u z u"),
            QString(),
            QString(),
            QString(),
            QString(),
            QStringLiteral("- - -"),
            QString()};
}

QList<FrameLine> border3DLines(const QRect& ctl, int breite, int art) {
    QList<FrameLine> lines;
    // A width of 0 or less still gives one ring, and the upper limit bounds the length of the
    // list.
    breite = std::clamp(breite, 1, 256);
    // The frame lies wholly outside the control. For a control at (20, 35) and a width of 3, the
    // rings start at (17, 32) and work inwards; the third has its top line at y = 34, just above
    // the control.
    const int x0 = ctl.x() - breite, y0 = ctl.y() - breite;
    const int w = ctl.width() + 2 * breite, h = ctl.height() + 2 * breite;
    const QColor light(255, 255, 255), dark(128, 128, 128);
    const QColor first = art != 0 ? dark : light;
    const QColor second = art != 0 ? light : dark;
    for (int i = 0; i < breite; ++i) {
        lines << FrameLine{{x0 + w - 2 - i, y0 + i}, {x0 + i, y0 + i}, first}
              << FrameLine{{x0 + i, y0 + i}, {x0 + i, y0 + h - 1 - i}, first};
    }
    for (int i = 0; i < breite; ++i) {
        lines << FrameLine{{x0 + 1 + i, y0 + h - 1 - i}, {x0 + w - 1 - i, y0 + h - 1 - i}, second}
              << FrameLine{{x0 + w - 1 - i, y0 + h - 1 - i}, {x0 + w - 1 - i, y0 + i}, second};
    }
    return lines;
}

frmInfo::frmInfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName("frmInfo");
    setWindowTitle(QStringLiteral("Info"));
    setWindowIcon(QIcon(commandPicture(CommandPicture::Program)));
    const QColor back = kit::gradientBottomColor();
    const QColor text = kit::defaultForeColor();
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, back);
    pal.setColor(QPalette::WindowText, text);
    setPalette(pal);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPointSize(9);
    setFont(f);
    setFixedSize(twips(0, 0, 6795, 2565).size());
    Rahmen = twips(75, 75, 6615, 2415);

    BildVemo = new QLabel(this);
    BildVemo->setObjectName("BildVemo");
    BildVemo->setGeometry(twips(300, 525, 2370, 1485));
    BildVemo->setPixmap(logoPicture(BildVemo->size()));
    BildVemo->setToolTip(QStringLiteral(" Exit "));
    BildVemo->setCursor(Qt::PointingHandCursor);
    BildVemo->installEventFilter(this);

    Picture1 = new QWidget(this);
    Picture1->setObjectName("Picture1");
    Picture1->setGeometry(twips(2850, 300, 3735, 1995));
    Picture1->setAutoFillBackground(true);
    Picture1->setFocusPolicy(Qt::StrongFocus);
    Picture1->installEventFilter(this);
    // As a child of Picture1 the credits are clipped to it, which is what makes them appear and
    // vanish at its edges.
    Picture2 = new QLabel(Picture1);
    Picture2->setObjectName("Picture2");
    Picture2->setToolTip(QStringLiteral(" Start/Stop "));
    Picture2->setFocusPolicy(Qt::StrongFocus);
    Picture2->installEventFilter(this);
    Picture2->hide();

    Timer1 = new QTimer(this);
    Timer1->setInterval(50);
    // The tag is the number of pixels per tick: 1 every 50 ms moves the credits 20 pixels a
    // second.
    Timer1->setProperty("Tag", 1);
    connect(Timer1, &QTimer::timeout, this, &frmInfo::tick);

    m_music = new QMediaPlayer(this);
    m_output = new QAudioOutput(this);
    platform::audioEndsWith(m_output);
    m_music->setAudioOutput(m_output);
    // This uses the timer, the player and both pictures, so it can run only after they exist.
    Bildtext();
    Picture1->setFocus();
}

// Covers a box that is destroyed without having gone through done.
frmInfo::~frmInfo() {
    stopMusic();
}

void frmInfo::Bildtext() {
    // The music starts again with every pass; a missing file gives the default sound.
    const QString wave =
        platform::findFileCaseInsensitive(platform::programFolder(), QStringLiteral("Blues.wav"));
    if (wave.isEmpty()) {
        platform::playSound(QStringLiteral("Blues.wav"));
    } else {
        m_music->stop();
        m_music->setSource(QUrl::fromLocalFile(wave));
        m_music->play();
    }
    Timer1->stop();
    Picture2->hide();
    const QStringList lines = creditLines(
        platform::SettingsStore(QStringLiteral("FolivoView")).read(QStringLiteral("ProgrammName"), QString()),
        platform::suiteVersionText());
    const QFontMetrics fm(Picture1->font());
    const int lineHeight = fm.height();
    const int width = Picture1->width();
    // One line of font height per entry: twenty entries at 15 pixels make a canvas 300 pixels
    // high.
    QPixmap canvas(width, lineHeight * int(lines.size()));
    canvas.fill(kit::gradientBottomColor());
    QPainter p(&canvas);
    p.setFont(Picture1->font());
    p.setPen(kit::defaultForeColor());
    for (int i = 0; i < lines.size(); ++i)
        p.drawText(QRect(0, i * lineHeight, width, lineHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                   lines.at(i));
    p.end();
    Picture2->setPixmap(canvas);
    // The credits are a picture; their text stays readable for screen readers.
    Picture2->setAccessibleDescription(lines.join(u'\n'));
    // The pass starts just below the visible area. With a viewport of 133 pixels and a canvas of
    // 300, the picture needs 433 ticks, about 22 seconds, to pass completely.
    Picture2->setGeometry(0, Picture1->height(), width, canvas.height());
    Picture2->show();
    Timer1->start();
}

void frmInfo::tick() {
    const int step = Timer1->property("Tag").toInt();
    // As long as the lower edge is below the top of the viewport, some of the credits are visible
    // or still to come.
    if (Picture2->y() + Picture2->height() > 0) {
        Picture2->move(0, Picture2->y() - step);
        return;
    }
    Timer1->stop();
    Bildtext();
}

void frmInfo::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    auto draw = [&p](const QList<FrameLine>& lines) {
        for (const FrameLine& l : lines) {
            p.setPen(l.colour);
            // One pixel short of the end point, as the earlier drawing did.
            const QPoint d = l.to - l.from;
            // drawLine paints its end point too, so the end is pulled back one pixel towards the
            // start: a line from (17, 32) to (17, 136) is painted down to 135.
            const QPoint end = l.to - QPoint(d.x() > 0   ? 1
                                             : d.x() < 0 ? -1
                                                         : 0,
                                             d.y() > 0   ? 1
                                             : d.y() < 0 ? -1
                                                         : 0);
            // A line without length has no direction to shorten in and would still paint a dot.
            if (d != QPoint())
                p.drawLine(l.from, end);
        }
    };
    // At 96 dpi Rahmen begins 5 pixels inside the window, so the outer three of the eight rings
    // are cut off at the left and top.
    draw(border3DLines(Rahmen, 8, 0));
    // This frame surrounds the label and so belongs to the dialog's own surface; a change of
    // m_logoArt shows only after the dialog's update().
    draw(border3DLines(BildVemo->geometry(), 3, m_logoArt));
}

bool frmInfo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == BildVemo) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_logoArt = 1;
            update();
            return true;
        }
        // Closing waits for the release so that the sunken frame is seen first. Any mouse button
        // counts.
        if (event->type() == QEvent::MouseButtonRelease) {
            m_logoArt = 0;
            update();
            close();
            return true;
        }
    }
    // Both widgets can hold the focus, so the key is looked for at either one.
    if ((watched == Picture1 || watched == Picture2) && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    if (watched == Picture2 && event->type() == QEvent::MouseButtonRelease) {
        // The timer is the only pause state. The picture stays where it is and goes on from there,
        // while the music keeps playing.
        if (Timer1->isActive())
            Timer1->stop();
        else
            Timer1->start();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void frmInfo::stopMusic() {
    if (m_music)
        m_music->stop();
}

void frmInfo::closeEvent(QCloseEvent* event) {
    // close() is passed on to done, where QDialog's own reject also ends, so timer and music are
    // stopped in one place.
    done(QDialog::Rejected);
    event->accept();
}

void frmInfo::done(int result) {
    Timer1->stop();
    // The music ends with the box; the default sound says it has gone.
    stopMusic();
    // The flag is not reset, so the sound comes once per box even if done runs again.
    if (!m_closing) {
        m_closing = true;
        QApplication::beep();
    }
    QDialog::done(result);
}

} // namespace catalogue
