/*
 * Tests the arithmetic that places windows and the drawing of gradients. The functions placePoint,
 * keptInside and FarbwertZuInteger are run through data tables, while FormPlatzieren and
 * placeWindow move real widgets, which are shown and waited for because their frame is known only
 * then. Gradients are checked by reading pixels, from a grabbed widget or from an image painted
 * into. The widget tests compare the position of the frame, not of the inner area, and
 * placeWindowKeepsTheFrame() fails on a platform that draws no frame.
 */
#include "kit/Gradient.h"
#include "kit/Placement.h"

#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

using kit::Position;

class TestPlacement : public QObject {
    Q_OBJECT
private slots:
    void placesInsideTheWorkArea_data() {
        QTest::addColumn<QRect>("ref");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("position");
        QTest::addColumn<int>("gap");
        QTest::addColumn<QRect>("workArea");
        QTest::addColumn<QPoint>("expected");
        const QRect full(0, 0, 1920, 1040);
        // Centred, x would be 100 + (600 - 1000) / 2 = -100, which is pulled to the left edge at
        // 0.
        QTest::newRow("wider than the reference, clamped left")
            << QRect(100, 100, 600, 400) << QSize(1000, 600) << "center" << 10 << full << QPoint(0, 0);
        // 1500 + 300 + 10 puts the window at 1810 and its end at 2110, beyond 1920, so it moves
        // back to 1920 - 300 = 1620.
        QTest::newRow("right, pushed back in")
            << QRect(1500, 300, 300, 200) << QSize(300, 100) << "right" << 10 << full << QPoint(1620, 350);
        QTest::newRow("right fits") << QRect(100, 300, 300, 200) << QSize(300, 100) << "RIGHT" << 10 << full
                                    << QPoint(410, 350);
        QTest::newRow("left") << QRect(800, 300, 300, 200) << QSize(300, 100) << "left" << 10 << full
                              << QPoint(490, 350);
        QTest::newRow("below") << QRect(800, 300, 300, 200) << QSize(100, 100) << "Below" << 5 << full
                               << QPoint(900, 505);
        QTest::newRow("above") << QRect(800, 300, 300, 200) << QSize(100, 100) << "above" << 5 << full
                               << QPoint(900, 195);
        // A window that cannot fit ends at the lower edge, 1040 - 1200 = -160, and its top sticks
        // out; centring alone would give -300.
        QTest::newRow("taller than the work area")
            << QRect(100, 100, 600, 400) << QSize(300, 1200) << "center" << 10 << full << QPoint(250, -160);
        QTest::newRow("CENTER, empty and other words centre")
            << QRect(100, 100, 600, 400) << QSize(200, 100) << "" << 10 << full << QPoint(300, 250);
        QTest::newRow("unknown word")
            << QRect(100, 100, 600, 400) << QSize(200, 100) << "mitte" << 10 << full << QPoint(300, 250);
        // A monitor to the left of the main one has negative coordinates, so the limit is the work
        // area's own edge and not 0.
        QTest::newRow("second monitor on the left")
            << QRect(-1500, 200, 600, 400) << QSize(1000, 300) << "center" << 10
            << QRect(-1920, 0, 1920, 1080) << QPoint(-1700, 250);
        // (101 - 200) / 2 is -49 in integer division; rounding down would give -50.
        QTest::newRow("odd difference cuts towards zero")
            << QRect(0, 0, 101, 101) << QSize(200, 200) << "center" << 0 << QRect(-500, -500, 2000, 2000)
            << QPoint(-49, -49);
    }
    void placesInsideTheWorkArea() {
        QFETCH(QRect, ref);
        QFETCH(QSize, size);
        QFETCH(QString, position);
        QFETCH(int, gap);
        QFETCH(QRect, workArea);
        QFETCH(QPoint, expected);
        QCOMPARE(kit::placePoint(ref, size, kit::positionFromText(position), gap, workArea), expected);
    }

    // The frame is centred, also of a window already made but not yet shown, whose inner area Qt
    // would otherwise put where its frame belongs.
    void movesWithoutShowingOrResizing_data() {
        QTest::addColumn<bool>("made");
        QTest::newRow("not yet made") << false;
        QTest::newRow("made, hidden") << true;
    }
    void movesWithoutShowingOrResizing() {
        QFETCH(bool, made);
        QWidget ref;
        ref.setGeometry(300, 200, 600, 400);
        ref.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ref));
        const QRect r = ref.frameGeometry();
        const QSize frame = r.size() - ref.size(); // the same decoration for every window here
        QWidget box;
        box.resize(200, 100);
        if (made)
            box.winId();
        kit::FormPlatzieren(&box, &ref, QStringLiteral("center"), 10);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.size(), QSize(200, 100));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        // The decoration cancels out: the reference is 600 wide plus its frame and the box 200
        // plus the same frame, so the box starts 200 to the right of the reference and 150 below
        // its top.
        QCOMPARE(box.frameGeometry().topLeft(), QPoint(r.x() + (r.width() - 200 - frame.width()) / 2,
                                                       r.y() + (r.height() - 100 - frame.height()) / 2));
    }

    void keptInside_data() {
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<QRect>("expected");
        const QRect area(0, 30, 1000, 700);
        QTest::newRow("inside stays") << QRect(10, 40, 300, 200) << QRect(10, 40, 300, 200);
        QTest::newRow("title above the top") << QRect(100, 0, 300, 200) << QRect(100, 30, 300, 200);
        // The area ends at 30 + 700 = 730, so the lowest top for a height of 200 is 530.
        QTest::newRow("off to the left and below") << QRect(-500, 650, 300, 200) << QRect(0, 530, 300, 200);
        // Unlike placePoint, keptInside also shrinks: a rectangle larger than the area becomes the
        // area itself.
        QTest::newRow("larger than the area") << QRect(-10, -10, 1200, 900) << area;
    }
    void keptInside() {
        QFETCH(QRect, rect);
        QFETCH(QRect, expected);
        QCOMPARE(kit::keptInside(rect, QRect(0, 30, 1000, 700)), expected);
    }

    // A stored place at the screen's corner puts the frame there, not the inner area, whether or not
    // something made the window before; a place off every screen comes back onto one.
    void placeWindowKeepsTheFrame_data() {
        QTest::addColumn<bool>("made");
        QTest::addColumn<QPoint>("stored");
        QTest::newRow("corner") << false << QPoint(0, 0);
        QTest::newRow("corner, made before") << true << QPoint(0, 0);
        QTest::newRow("gone screen, made before") << true << QPoint(-5000, -3000);
    }
    void placeWindowKeepsTheFrame() {
        QFETCH(bool, made);
        QFETCH(QPoint, stored);
        QWidget w;
        if (made)
            w.winId();
        kit::placeWindow(&w, QRect(stored, QSize(300, 200)));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect area = w.screen()->availableGeometry();
        QVERIFY(w.frameGeometry().top() < w.geometry().top()); // the platform draws a frame
        // The window system may still move the window after it is exposed, so the position is
        // polled.
        QTRY_COMPARE(w.frameGeometry().topLeft(), area.topLeft());
        QCOMPARE(w.size(), QSize(300, 200));
    }

    void gradientRunsFromTopToBottom() {
        QWidget w;
        w.resize(60, 100);
        kit::GradientBackground background(&w);
        const QImage img = w.grab().toImage();
        auto near = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 &&
                   qAbs(a.blue() - b.blue()) <= 2;
        };
        QVERIFY(near(img.pixelColor(30, 0), QColor(227, 234, 244)));
        QVERIFY(near(img.pixelColor(30, 99), QColor(173, 201, 222)));
        QVERIFY(near(img.pixelColor(0, 50), img.pixelColor(59, 50)));
        // The gradient must follow the new height: the end colour now belongs in row 299 and no
        // longer in row 99.
        w.resize(60, 300);
        const QImage taller = w.grab().toImage();
        QVERIFY(near(taller.pixelColor(30, 299), QColor(173, 201, 222)));
        QVERIFY(near(taller.pixelColor(30, 0), QColor(227, 234, 244)));

        // Horizontal, with a system colour for the left edge.
        QImage h(100, 10, QImage::Format_RGB32);
        QPainter p(&h);
        // The set top bit marks a system colour, here number 15, expected as the palette's button
        // colour. The other value is in blue, green, red order: DE C9 AD is QColor(173, 201, 222).
        kit::FarbverlaufZeichnen(&w, p, 0x8000000Fu, 0xDEC9ADu, 0);
        // The painter must finish before the image is read.
        p.end();
        QVERIFY(near(h.pixelColor(0, 5), w.palette().color(QPalette::Button)));
    }

    void channelValuesBecomeSigned_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        // 0xF4 * 256 is 62464, too large for 16 signed bits; less 65536 it is -3072. Values up to
        // 32767 stay as they are.
        QTest::newRow("F4 * 256") << 0xF4 * 256 << -3072;
        QTest::newRow("32767") << 32767 << 32767;
        QTest::newRow("32768") << 32768 << -32768;
        QTest::newRow("0") << 0 << 0;
    }
    void channelValuesBecomeSigned() {
        QFETCH(int, value);
        QFETCH(int, expected);
        QCOMPARE(int(kit::FarbwertZuInteger(value)), expected);
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
