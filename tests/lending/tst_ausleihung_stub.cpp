/*
 * Checks the lending::Ausleihung widget from outside: when it counts as shown for a search, how
 * the search field takes a colour and drops it, and how a cover is loaded or refused. Each test
 * builds its own ViewerState and then the widget on it, so nothing passes from one test to the
 * next.
 */
#include "lending/Ausleihung.h"

#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

class TestAusleihungStub : public QObject {
    Q_OBJECT
private slots:
    void shownOnlyWhenVisible();
    void searchColourResets();
    void coverLoad();
};

void TestAusleihungStub::shownOnlyWhenVisible() {
    viewer::ViewerState state;
    lending::Ausleihung w(state);
    QVERIFY(!w.isShownForSearch());
    w.show();
    QVERIFY(w.isShownForSearch());
    w.hide();
    QVERIFY(!w.isShownForSearch());
}

void TestAusleihungStub::searchColourResets() {
    viewer::ViewerState state;
    lending::Ausleihung w(state);
    const QColor start = w.txtSuchen()->palette().color(QPalette::Base);
    QCOMPARE(start, QColor(227, 234, 244));
    w.setSearchColour(QColor(192, 255, 192), false);
    QCOMPARE(w.txtSuchen()->palette().color(QPalette::Base), QColor(192, 255, 192));
    // Changing the text is what brings the start colour back; until then the green stays.
    w.txtSuchen()->setText("neu");
    QCOMPARE(w.txtSuchen()->palette().color(QPalette::Base), start);
}

void TestAusleihungStub::coverLoad() {
    QTemporaryDir dir;
    const QString good = dir.filePath("c.png");
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(good));
    const QString bad = dir.filePath("x.png");
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("kein Bild");
    f.close();

    viewer::ViewerState state;
    lending::Ausleihung w(state);
    QVERIFY(w.showCover(good));
    QVERIFY(!w.imgCover()->pixmap().isNull());
    QVERIFY(!w.showCover(bad));
    // A refused file also takes away the cover shown before it.
    QVERIFY(w.imgCover()->pixmap().isNull());
}

QTEST_MAIN(TestAusleihungStub)
#include "tst_ausleihung_stub.moc"
