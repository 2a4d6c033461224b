// How the print-template editor, the web-table dialog, the stored statements and the translation
// window look when they open: banner and background colours, and every control inside the window.
// With FOLIVO_SHOTS naming a folder, the pictures are kept there.
#include "BookWindow.h"
#include "DialogTestKit.h"
#include "dialogs/SQLform.h"
#include "dialogs/frmFormular.h"
#include "dialogs/frmTranslation.h"
#include "dialogs/frmWebTabelle.h"
#include "viewer/ViewerState.h"

#include <QPlainTextEdit>
#include <QTest>

// Opens one dialog per row, takes a picture of it and checks pixels and child positions against
// the design. The dialogs find their files through state, whose folders point into the temporary
// home.
class TestDialogLooks : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogHome> home;
    viewer::ViewerState state;
    BookWindow main;

    // Builds the named dialog with something to show. The files are written before the constructor
    // runs, so they are in place when the dialog looks for its template or its statements. A name
    // not handled above ends up as the translation window, and the caller owns the result.
    QWidget* make(const QString& which) {
        if (which == "frmFormular") {
            DialogHome::write(
                home->storage() + "Formular.rtf",
                "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\\f0\\fs24{\\b Leihschein}\\par "
                "Autor: #AUTOR#\\par Titel: #TITEL#\\par Standort: #STANDORT#}");
            return new dialogs::frmFormular(state);
        }
        if (which == "frmWebTabelle")
            return new dialogs::frmWebTabelle;
        if (which == "SQLform") {
            DialogHome::write(home->storage() + "sql.dat",
                              "select * from Buch where Autor like 'Eco*'\r\nupdate Buch set Anzahl = 1\r\n");
            return new dialogs::SQLform(state);
        }
        auto* t = new dialogs::frmTranslation;
        t->txtQuelle->setPlainText("Der Name der Rose");
        t->txtZiel->setPlainText("The Name of the Rose");
        return t;
    }

private slots:
    void init() {
        home = std::make_unique<DialogHome>();
        state = {};
        state.SpeicherPfad = home->storage();
        state.DatenbankOrdner = home->storage();
        state.windows.setCatalogue(&main);
    }
    // The home must be gone before the next init(). There make_unique builds the new one first,
    // and the destructor of a surviving old one would then clear the settings folder just set.
    void cleanup() { home.reset(); }

    // The translation window has a banner but no gradient and the template editor the reverse, so
    // the two colour checks are switched separately.
    void windowsAsDesigned_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("banner");
        QTest::addColumn<bool>("gradient");
        QTest::newRow("template editor") << "frmFormular" << false << true;
        QTest::newRow("web table") << "frmWebTabelle" << true << true;
        QTest::newRow("stored statements") << "SQLform" << true << true;
        QTest::newRow("translation") << "frmTranslation" << true << false;
    }
    void windowsAsDesigned() {
        QFETCH(QString, which);
        QFETCH(bool, banner);
        QFETCH(bool, gradient);
        QWidget* w = make(which);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        const QImage shot = w->grab().toImage();
        if (!qEnvironmentVariableIsEmpty("FOLIVO_SHOTS"))
            shot.save(qEnvironmentVariable("FOLIVO_SHOTS") + "/" + which + ".png");
        const QColor bannerColour(0xAD, 0xC9, 0xDE);
        if (banner)
            QCOMPARE(shot.pixelColor(3, 3), bannerColour);
        if (gradient) {
            // Light at the top, the banner colour at the bottom, under the controls.
            const QColor bottom = shot.pixelColor(2, shot.height() - 2 - (which == "SQLform" ? 25 : 0));
            QVERIFY2(qAbs(bottom.blue() - 0xDE) < 12 && qAbs(bottom.red() - 0xAD) < 20,
                     qPrintable(bottom.name()));
        }
        // Only visible direct children count. A deeper widget has its geometry relative to its own
        // parent, so comparing it with the rectangle of the window would mean nothing.
        for (QWidget* child : w->findChildren<QWidget*>()) {
            // The banners are drawn a little wider than their windows.
            if (!child->isVisible() || child->isWindow() || child->parentWidget() != w ||
                child->objectName() == "fraLogo")
                continue;
            QVERIFY2(w->rect().contains(child->geometry()),
                     qPrintable(which + ": " + child->objectName() + " " + child->metaObject()->className()));
        }
        // The window is deleted by hand on the next line, so deletion on closing is switched off
        // first.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        delete w;
    }
};

QTEST_MAIN(TestDialogLooks)
#include "tst_dialog_looks.moc"
