// The main window as a user sees it: no control covers another, runs past its container or cuts its
// caption, at the first start's size and maximised, with and without the mini-cover strip; and the
// window's frame and the tip window as they come up at the first start.
// With FOLIVO_SHOTS naming a folder, the pictures are kept there.
#include "CatalogueFixture.h"

#include "catalogue/Buchbox.h"
#include "catalogue/Tipbox.h"
#include "platform/Paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

using catalogue::Buchbox;

namespace {

// Plain containers are looked into; every other widget is one control, whatever it is made of.
bool isContainer(const QWidget* w) {
    const QByteArray cls = w->metaObject()->className();
    return cls == "QWidget" || cls == "QFrame" || cls == "QGroupBox" || cls == "QStackedWidget";
}

QString nameOf(const QWidget* w) {
    const QString name = w->objectName().isEmpty() ? QString("<unnamed>") : w->objectName();
    QString text;
    if (auto* l = qobject_cast<const QLabel*>(w))
        text = l->text();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        text = b->text().isEmpty() ? b->toolTip() : b->text();
    return QString("%1 %2 \"%3\"").arg(w->metaObject()->className(), name, text.left(30));
}

// Where a control shows something: a label's text or picture, every other control whole.
QRect inkOf(const QWidget* w) {
    const auto* l = qobject_cast<const QLabel*>(w);
    if (!l || !l->pixmap().isNull() || l->wordWrap() || l->text().isEmpty() || l->autoFillBackground())
        return w->geometry();
    const QRect inside = l->contentsRect();
    const QSize text = l->fontMetrics().size(Qt::TextSingleLine, l->text());
    const QRect ink = QStyle::alignedRect(l->layoutDirection(), l->alignment(), text, inside);
    return ink.translated(l->pos()).intersected(l->geometry());
}

// A container without a look of its own shows only its controls.
QRect areaOf(const QWidget* w) {
    const auto* frame = qobject_cast<const QFrame*>(w);
    const bool plain = w->metaObject()->className() == QByteArray("QWidget") ||
                       (frame && frame->frameShape() == QFrame::NoFrame && !qobject_cast<const QLabel*>(w));
    if (!plain || w->autoFillBackground())
        return inkOf(w);
    QRect united;
    for (const QObject* o : w->children())
        if (const auto* c = qobject_cast<const QWidget*>(o); c && !c->isWindow() && c->isVisibleTo(w))
            united |= areaOf(c);
    return united.translated(w->pos());
}

QString shown(const QWidget* w) {
    const QRect g = areaOf(w);
    return nameOf(w) + QString(" at %1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

// The caption a control shows on one line, when it does not fit its control.
QString cutCaption(const QWidget* w) {
    QString text;
    int room = 0;
    if (auto* l = qobject_cast<const QLabel*>(w); l && !l->wordWrap() && l->pixmap().isNull()) {
        text = l->text();
        room = l->contentsRect().width() - 2 * l->margin() - (l->indent() > 0 ? l->indent() : 0);
    } else if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty()) {
        text = b->text();
        room = b->width();
    } else if (auto* e = qobject_cast<const QLineEdit*>(w); e && e->isReadOnly() && !e->text().isEmpty()) {
        // The text a box shows of a record, between its frame and the box's own margin of 2 px.
        QStyleOptionFrame opt;
        opt.initFrom(e);
        opt.rect = e->rect();
        opt.lineWidth = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, e) : 0;
        const QRect inside =
            e->style()->subElementRect(QStyle::SE_LineEditContents, &opt, e).marginsRemoved(e->textMargins());
        text = e->text();
        room = inside.width() - 2 * 2;
    } else if (auto* t = qobject_cast<const QTabBar*>(w)) {
        // Every tab seen shows its caption whole, beside the scroll arrows where there are any;
        // the others wait behind the arrows.
        QRect seen = t->rect();
        for (const QWidget* arrow : t->findChildren<QWidget*>())
            if (arrow->isVisibleTo(t))
                seen.setRight(std::min(seen.right(), arrow->x() - 1));
        for (int i = 0; i < t->count(); ++i) {
            const QRect tab = t->tabRect(i);
            const int needed = t->fontMetrics().horizontalAdvance(t->tabText(i));
            const QRect caption(tab.center().x() - needed / 2, tab.top(), needed, tab.height());
            if (!caption.intersects(seen))
                continue;
            if (!seen.contains(caption) || tab.width() < needed)
                return QString("%1 tab \"%2\" at %3..%4, needs %5 px in %6 px")
                    .arg(nameOf(w), t->tabText(i))
                    .arg(tab.left())
                    .arg(tab.right())
                    .arg(needed)
                    .arg(t->width());
        }
        return {};
    }
    text.remove('&');
    if (text.trimmed().isEmpty() || text.contains('\n') || text.startsWith('<'))
        return {};
    const int needed = w->fontMetrics().horizontalAdvance(text);
    return needed > room ? QString("%1 needs %2 px, has %3").arg(nameOf(w)).arg(needed).arg(room) : QString();
}

void collectFaults(const QWidget* container, QStringList& faults) {
    QList<const QWidget*> controls;
    for (const QObject* o : container->children()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (!w || w->isWindow() || !w->isVisibleTo(container) || w->geometry().isEmpty())
            continue;
        controls << w;
        if (!container->rect().contains(inkOf(w)))
            faults << "past " + nameOf(container) + ": " + shown(w);
        if (const QString cut = cutCaption(w); !cut.isEmpty())
            faults << "cut: " + cut;
        if (!isContainer(w)) // a control made of parts: its own captions
            for (const QLabel* part : w->findChildren<QLabel*>())
                if (const QString cut = cutCaption(part); part->isVisibleTo(w) && !cut.isEmpty())
                    faults << "cut: " + cut;
        if (isContainer(w))
            collectFaults(w, faults);
    }
    // A bar with a background that others stand on, wholly, does not cover them.
    auto carries = [container](const QWidget* bar, const QWidget* on) {
        return bar->autoFillBackground() && bar->geometry().contains(on->geometry()) &&
               container->children().indexOf(bar) < container->children().indexOf(on);
    };
    for (int i = 0; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            if (carries(controls[i], controls[j]) || carries(controls[j], controls[i]))
                continue;
            else if (const QRect both = areaOf(controls[i]).intersected(areaOf(controls[j])); !both.isEmpty())
                faults << "overlap: " + shown(controls[i]) + " / " + shown(controls[j]);
}

// Whether the tip window's owner was on the screen when the tip came up: shown before its owner,
// the owner comes up over it.
class TipShowWatch : public QObject {
public:
    int tipShown = 0;
    bool ownerShownFirst = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            if (auto* tip = qobject_cast<catalogue::Tipbox*>(watched)) {
                ++tipShown;
                ownerShownFirst = tip->parentWidget() && tip->parentWidget()->window()->isVisible();
            }
        return false;
    }
};

} // namespace

class TestMainLayout : public QObject {
    Q_OBJECT

private slots:
    void noControlCoversAnother_data() {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<bool>("strip");
        QTest::newRow("first start") << false << true;
        QTest::newRow("first start, no strip") << false << false;
        QTest::newRow("maximised") << true << true;
        QTest::newRow("maximised, no strip") << true << false;
    }
    void noControlCoversAnother() {
        QFETCH(bool, maximised);
        QFETCH(bool, strip);
        CatalogueFixture fx;
        fx.setSetting("Show Tips at Startup", "0");
        fx.setSetting("MiniCoverVerwenden", strip ? "True" : "False");
        if (maximised)
            fx.setSetting("WindowState", "2");
        // Numbers of their full length: a box as wide as designed shows every digit.
        QVariantMap row{{"Autor", "Eco"},
                        {"Titel", "Der Name der Rose"},
                        {"ISBN", "3-446-12345-X"},
                        {"ISBN13", "978-3-446-12345-6"}};
        ShownViewer viewer(fx.makeCatalogue(fx.root() + "l.mdb", {row}));
        Buchbox& w = *viewer.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(w.isMaximized(), maximised);
        QApplication::processEvents();
        if (!qEnvironmentVariableIsEmpty("FOLIVO_SHOTS"))
            w.grab().save(qEnvironmentVariable("FOLIVO_SHOTS") + "/Buchbox-" + QTest::currentDataTag() +
                          ".png");
        QStringList faults;
        collectFaults(w.client(), faults);
        // Each text tab chosen in turn still shows whole, with the others' captions.
        for (int i = w.tabTexteBar->count() - 1; i >= 0; --i) {
            w.tabTexteBar->setCurrentIndex(i);
            QApplication::processEvents();
            if (const QString cut = cutCaption(w.tabTexteBar); !cut.isEmpty())
                faults << QString("cut with tab %1 chosen: %2").arg(i + 1).arg(cut);
        }
        for (const QString& fault : std::as_const(faults))
            qWarning("%s", qPrintable(fault));
        QVERIFY2(faults.isEmpty(),
                 qPrintable(QString("%1 faults, the first: %2").arg(faults.size()).arg(faults.value(0))));
    }

    // The first start's place puts the whole frame on the screen, and the tip window comes up above
    // the main window as its own window.
    void firstStartFrameAndTip() {
        CatalogueFixture fx;
        QFile tips(platform::programFolder() + "TipOfDay.ini");
        QVERIFY(tips.open(QIODevice::WriteOnly));
        tips.write("Ein Tipp\r\n");
        tips.close();
        TipShowWatch shownOver;
        qApp->installEventFilter(&shownOver);
        ShownViewer viewer(fx.makeCatalogue(fx.root() + "f.mdb", {}));
        qApp->removeEventFilter(&shownOver);
        Buchbox& w = *viewer.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        catalogue::Tipbox* tip = w.findChild<catalogue::Tipbox*>();
        QVERIFY(tip);
        QTRY_VERIFY(tip->isVisible());
        QVERIFY(tip->windowHandle());
        QCOMPARE(tip->windowHandle()->transientParent(), w.windowHandle());
        // It came up once the main window was there, so it stands above it, not behind it.
        QCOMPARE(shownOver.tipShown, 1);
        QVERIFY(shownOver.ownerShownFirst);
        const QRect area = w.screen()->availableGeometry();
        QVERIFY(w.frameGeometry().top() < w.geometry().top()); // the platform draws a frame
        QTRY_VERIFY2(
            area.contains(w.frameGeometry()),
            qPrintable(QString("frame %1,%2").arg(w.frameGeometry().x()).arg(w.frameGeometry().y())));
        QCOMPARE(w.frameGeometry().topLeft(), area.topLeft());
        QVERIFY(area.contains(tip->frameGeometry()));
    }

    // A place stored for a screen that is no longer there, or half off it, comes back whole.
    void storedPlaceKeepsTheFrameOnScreen_data() {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::newRow("above and left of the screen") << "-3000"
                                                      << "-600";
        QTest::newRow("far right and below") << "90000"
                                             << "60000";
        QTest::newRow("at the top edge") << "1500"
                                         << "0";
    }
    void storedPlaceKeepsTheFrameOnScreen() {
        QFETCH(QString, left);
        QFETCH(QString, top);
        CatalogueFixture fx;
        fx.setSetting("Show Tips at Startup", "0");
        fx.setSetting("Form1Left", left);
        fx.setSetting("Form1Top", top);
        fx.setSetting("Form1Width", "6000");
        fx.setSetting("Form1Height", "4500");
        ShownViewer viewer(fx.makeCatalogue(fx.root() + "p.mdb", {}));
        Buchbox& w = *viewer.window;
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect area = w.screen()->availableGeometry();
        QTRY_VERIFY2(
            area.contains(w.frameGeometry()),
            qPrintable(QString("frame %1,%2").arg(w.frameGeometry().x()).arg(w.frameGeometry().y())));
        QCOMPARE(fx.setting("Form1Left"), left); // the stored value stays until the user moves it
    }
};

// A screen as large as a common desktop's: the window's design is wider than the offscreen default.
int main(int argc, char** argv) {
    QTemporaryDir dir;
    QFile config(dir.filePath("screens.json"));
    if (!config.open(QIODevice::WriteOnly))
        return 1;
    config.write(R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1920, "height": 1080,
                   "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    TestMainLayout test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_main_layout.moc"
