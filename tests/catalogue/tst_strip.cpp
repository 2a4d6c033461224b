// The mini-cover strip: which covers it lists, how it pages, what a click on a cover does.
#include "CatalogueFixture.h"

#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/CommandSurface.h"
#include "catalogue/CoverStrip.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "kit/MsgVemo.h"
#include "platform/TestSeam.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using catalogue::Buchbox;

namespace {
QVariantMap book(const QString& autor, const QString& titel) {
    return {{"Autor", autor}, {"Titel", titel}};
}
} // namespace

class TestStrip : public QObject {
    Q_OBJECT
private slots:
    void pageIndex_data();
    void pageIndex();
    void coverList();
    void paging();
    void clickSelectsBook();
    void switchOffAndOn();
    void emptyFolder();
    void shownAtStart();
    void clickBelowThePage();
    void recordListsTheStripCover();
};

void TestStrip::pageIndex_data() {
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("index");
    QTest::newRow("six covers") << 8400 << 5;
    QTest::newRow("cut towards zero") << 1000 << 0;
    QTest::newRow("none") << 600 << -1;
    QTest::newRow("never past the last image") << 40000 << 16;
}

void TestStrip::pageIndex() {
    QFETCH(int, height);
    QFETCH(int, index);
    QCOMPARE(catalogue::stripPageIndex(height), index);
}

void TestStrip::coverList() {
    const QString longAutor(60, QLatin1Char('a'));
    const QString longTitel(60, QLatin1Char('t'));
    QHash<QString, int> rows;
    rows[catalogue::stripCoverName("Müller", "Alpha")] = 2;
    rows[catalogue::stripCoverName("Zed", "")] = 1;
    rows[catalogue::stripCoverName(longAutor, longTitel)] = 1;
    const QString cut = (longAutor + " - " + longTitel).left(99);
    const QStringList files{
        "Müller - Alpha.jpg", "Müller - Alpha.png", "müller - alpha.gif", "Zed", "Zed.txt", cut + ".jpg"};
    QCOMPARE(catalogue::stripCovers(files, rows),
             QStringList({"Müller - Alpha.jpg", "Müller - Alpha.jpg", "Müller - Alpha.png",
                          "Müller - Alpha.png", cut + ".jpg"}));
}

void TestStrip::paging() {
    CatalogueFixture fx;
    QList<QVariantMap> books;
    for (int i = 0; i < 10; ++i) {
        books << book(QStringLiteral("Autor%1").arg(i), "T");
        fx.writePicture(fx.root() + QStringLiteral("db/Bilder/Autor%1 - T.png").arg(i), Qt::blue);
    }
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "db/p.mdb", books));
    Buchbox& w = *viewer.window;
    QVERIFY(w.MiniCoverAn);
    QCOMPARE(w.lstCover.size(), 10);
    w.CoverLetzterIndex = 5;
    w.CoverStart = 0;
    catalogue::CoverStrip& strip = w.commands().strip();
    const int steps[][2] = {{1, 4}, {1, 4}, {0, 0}, {0, 0}}; // {down?, start after}
    for (const auto& s : steps) {
        s[0] ? strip.CoverDown() : strip.CoverUp();
        QCOMPARE(w.CoverStart, s[1]);
        for (int k = 0; k < 17; ++k)
            QCOMPARE(!w.imgCover[k]->pixmap().isNull(), k <= 5);
    }
}

void TestStrip::clickSelectsBook() {
    CatalogueFixture fx;
    fx.writePicture(fx.root() + "db/Bilder/Fontane - Effi.jpg", Qt::red);
    fx.writePicture(fx.root() + "db/Bilder/Busch - Max.jpg", Qt::green);
    ShownViewer viewer(fx.makeCatalogue(
        fx.root() + "db/c.mdb", {book("Busch", "Max"), book("Fontane", "Effi"), book("Goethe", "Faust")}));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.lstCover, QStringList({"Busch - Max.jpg", "Fontane - Effi.jpg"}));
    w.CoverLetzterIndex = 1;
    w.CoverStart = -2;
    w.CoverDown();
    QCOMPARE(w.CoverStart, 0);
    QTest::mouseClick(w.imgCover[1], Qt::LeftButton);
    QCOMPARE(w.Text[0]->text(), QStringLiteral("Fontane"));
    QCOMPARE(w.CoverStart, 0); // the strip did not page to the record
    // A click past the list's end does nothing.
    QTest::mouseClick(w.imgCover[5], Qt::LeftButton);
    QCOMPARE(w.Text[0]->text(), QStringLiteral("Fontane"));

    kit::clearMsgVemoCalls();
    platform::enqueueAnswer("Ok");
    QTest::mouseDClick(w.imgCover[0], Qt::LeftButton);
    QCOMPARE(w.Text[0]->text(), QStringLiteral("Busch"));
    const auto calls = kit::msgVemoCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.first().text, QStringLiteral("Busch - Max"));
    QCOMPARE(calls.first().title, QStringLiteral("Mini-Cover"));
}

void TestStrip::switchOffAndOn() {
    CatalogueFixture fx;
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "db/s.mdb", {book("A", "B")}));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QAction* strip = w.mnuMiniCoverVerwenden;
    QVERIFY(strip->isChecked());
    strip->trigger();
    QCOMPARE(fx.setting("MiniCoverVerwenden"), QStringLiteral("False"));
    QVERIFY(!w.MiniCoverAn);
    QVERIFY(w.cmdMiniCover->isVisible());
    QVERIFY(!w.imgCover[0]->isVisible());
    QTest::mouseClick(w.cmdMiniCover, Qt::LeftButton);
    QCOMPARE(fx.setting("MiniCoverVerwenden"), QStringLiteral("True"));
    QVERIFY(w.MiniCoverAn && strip->isChecked());
    QVERIFY(!w.cmdMiniCover->isVisible());
    QVERIFY(w.imgCover[0]->isVisible());

    w.mnuCoverAktualisierungEinAus->trigger();
    QCOMPARE(fx.setting("CoverAktualisierung"), QStringLiteral("False"));
    QVERIFY(!w.CoverFolgen);
}

void TestStrip::emptyFolder() {
    CatalogueFixture fx;
    fx.setSetting("MiniCoverVerwenden", "true"); // only "True" counts as on
    ShownViewer off(fx.makeCatalogue(fx.root() + "db/e.mdb", {book("A", "B")}));
    QVERIFY(!off.window->MiniCoverAn);
    off.window.reset();
    fx.setSetting("MiniCoverVerwenden", "True");
    ShownViewer viewer(fx.root() + "db/e.mdb");
    Buchbox& w = *viewer.window;
    QVERIFY(w.lstCover.isEmpty());
    w.CoverAktualisieren();
    QCOMPARE(w.CoverLetzterIndex, -1);
    QCOMPARE(w.CoverStart, 0);
    QTest::mouseClick(w.imgCover[0], Qt::LeftButton);
    for (QLabel* image : w.imgCover)
        QVERIFY(image->pixmap().isNull());
}

QTEST_MAIN(TestStrip)
#include "tst_strip.moc"

// A start with the strip on shows its covers at once, the current record's first, as the
// record display keeps it later; not only after a page button.
void TestStrip::shownAtStart() {
    CatalogueFixture fx;
    QList<QVariantMap> books;
    for (int i = 0; i < 8; ++i) {
        books << book(QStringLiteral("Autor%1").arg(i), "T");
        fx.writePicture(fx.root() + QStringLiteral("db/Bilder/Autor%1 - T.png").arg(i), Qt::blue);
    }
    const QString db = fx.makeCatalogue(fx.root() + "db/a.mdb", books);
    for (const QString follow : {"True", "False"}) {
        fx.setSetting("CoverAktualisierung", follow);
        ShownViewer viewer(db);
        Buchbox& w = *viewer.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.lstCover.size(), 8);
        QVERIFY2(w.CoverLetzterIndex >= 0, qPrintable(follow));
        QVERIFY2(!w.imgCover[0]->pixmap().isNull(), qPrintable(follow));
        QCOMPARE(w.lstCover.value(w.CoverStart), QStringLiteral("Autor0 - T.png"));
        // Later moves page to the record's cover, as before.
        if (follow == "True") {
            w.binding().grid().setRow(8);
            QCOMPARE(w.lstCover.value(w.CoverStart + w.CoverLetzterIndex), QStringLiteral("Autor7 - T.png"));
        }
    }
}

// An image below the page shows nothing and opens nothing, though the list goes on past it.
void TestStrip::clickBelowThePage() {
    CatalogueFixture fx;
    QList<QVariantMap> books;
    for (int i = 0; i < 10; ++i) {
        books << book(QStringLiteral("Autor%1").arg(i), "T");
        fx.writePicture(fx.root() + QStringLiteral("db/Bilder/Autor%1 - T.png").arg(i), Qt::blue);
    }
    fx.setSetting("CoverAktualisierung", "False");
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "db/b.mdb", books));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.CoverLetzterIndex = 2;
    w.CoverStart = -3;
    w.CoverDown();
    QCOMPARE(w.CoverStart, 0);
    QVERIFY(w.imgCover[6]->pixmap().isNull());
    const QString before = w.Text[0]->text();
    w.commands().strip().coverClicked(6);
    QCOMPARE(w.Text[0]->text(), before);
    w.commands().strip().coverClicked(2);
    QCOMPARE(w.Text[0]->text(), QStringLiteral("Autor2"));
}

// A cover the strip shows by the book's name is among the record's external covers, so the strip
// and the record say the same of it.
void TestStrip::recordListsTheStripCover() {
    CatalogueFixture fx;
    const QString named = fx.writePicture(fx.root() + "db/Bilder/Eco - Rose.jpg", Qt::red);
    const QString listed = fx.writePicture(fx.root() + "db/Bilder/eigen.png", Qt::green);
    QVariantMap eco = book("Eco", "Rose");
    QVariantMap fontane = book("Fontane", "Effi");
    fontane.insert("Bildpfad", listed + "°");
    fx.setSetting("HäkchenBildpfad", "1");
    ShownViewer viewer(fx.makeCatalogue(fx.root() + "db/r.mdb", {eco, fontane}));
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.lstCover, QStringList({"Eco - Rose.jpg"}));
    QCOMPARE(w.Text[0]->text(), QStringLiteral("Eco"));
    QCOMPARE(w.Bez[14]->text(), QStringLiteral("1 externes Cover"));
    QCOMPARE(w.cboBildpfad->count(), 1);
    QCOMPARE(QFileInfo(w.cboBildpfad->itemText(0)).fileName(), QStringLiteral("Eco - Rose.jpg"));
    QVERIFY(!w.imgBildpfad->pixmap().isNull());
    // A book without a cover of its name keeps its own list.
    w.binding().grid().setRow(2);
    QCOMPARE(w.Text[0]->text(), QStringLiteral("Fontane"));
    QCOMPARE(w.Bez[14]->text(), QStringLiteral("1 externes Cover"));
    QCOMPARE(QFileInfo(w.cboBildpfad->itemText(0)).fileName(), QStringLiteral("eigen.png"));
}
