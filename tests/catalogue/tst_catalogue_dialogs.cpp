/*
 * Drives two dialogs of the catalogue window, the template editor and the web table dialog,
 * against a real window opened on a temporary catalogue. Each test writes its catalogue with
 * CatalogueFixture, shows it through ShownViewer and calls the DialogCommands object found below
 * the window. Message boxes and printing go through the platform test seam, so answers and the PDF
 * path must be set before the action that needs them. The print test then reads its PDF back with
 * external tools.
 */
#include "CatalogueFixture.h"

#include "catalogue/Buchbox.h"
#include "catalogue/DialogCommands.h"
#include "dialogs/frmFormular.h"
#include "dialogs/frmWebTabelle.h"
#include "platform/Printing.h"
#include "platform/TestSeam.h"
#include "richtext/RichTextBox.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QtTest>

class TestCatalogueDialogs : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // The answers and the log outlive a single test, so leftovers would upset the count of
        // shown dialogs at the end of the print test.
        platform::clearAnswers();
        platform::clearShownLog();
    }
    // Runs after a failed test too, so a PDF path set there does not reach the next one.
    void cleanup() { platform::setPrintToPdfForTests({}); }

    // The template editor opened from the main window fills a template from the book shown and
    // prints it with the book's cover into a PDF.
    void printsTheCurrentBookWithItsCover() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
            QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("pdftotext/pdftoppm (poppler-utils) are not installed");
        CatalogueFixture fx;
        const QString folder = fx.root() + "katalog/";
        QDir().mkpath(folder);
        const QString cover = fx.writePicture(folder + "rose.png", QColor(0xD0, 0x10, 0x10), QSize(120, 165));
        fx.setSetting("BildLadePfad", "False");
        fx.setSetting(QStringLiteral("HäkchenBildpfad"), "1");
        // Braces and the backslash are RTF syntax, so these values come through whole only if they
        // are escaped when put into the template. The degree sign ends an entry in a cover path
        // list.
        const QString db =
            fx.makeCatalogue(folder + "buch.mdb", {{{"Autor", "Umberto Eco"},
                                                    {"Titel", "Der Name der Rose {Sonderausgabe}"},
                                                    {"Verlag", "Hanser \\ München"},
                                                    {"Masse", "21 × 14 cm"},
                                                    {"Bildpfad", cover + QChar(0x00B0)}}});
        QFile templ(folder + "Formular.rtf");
        QVERIFY(templ.open(QIODevice::WriteOnly));
        // \'df is ß in code page 1252, so the placeholder reads #MAßE# although the column is
        // called Masse.
        templ.write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\\f0\\fs28 "
                    "Leihschein\\par #AUTOR#: #TITEL#\\par Verlag: #VERLAG#\\par Ma\\'dfe: #MA\\'dfE#\\par "
                    "Bild: #BILDPFAD#}");
        templ.close();

        ShownViewer viewer(db);
        catalogue::Buchbox& w = *viewer.window;
        viewer.state.windows.setCatalogue(&w); // as the program wires its windows
        QCOMPARE(w.imgBildpfad->pixmap().isNull(), false);
        auto* commands = w.findChild<catalogue::DialogCommands*>();
        QVERIFY(commands);
        QVERIFY(w.findChild<QAction*>("mnuFormular"));
        commands->mnuFormular_Click();
        QPointer<dialogs::frmFormular> editor = commands->formular();
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(editor->Dateiname, folder + "Formular.rtf");
        editor->mnuVariablen2Text->trigger();
        // Placeholders are replaced in the text, \par reads back as CR LF, and the cover path is
        // cut down to its file name.
        QCOMPARE(editor->rtfText->text(),
                 QStringLiteral("Leihschein\r\nUmberto Eco: Der Name der Rose {Sonderausgabe}\r\n"
                                "Verlag: Hanser \\ München\r\nMaße: 21 × 14 cm\r\nBild: rose.png"));
        commands->mnuFormular_Click(); // shown again as it is
        QCOMPARE(commands->formular(), editor.data());
        QVERIFY(editor->Dateiname.isEmpty());

        const QString pdf = fx.root() + "druck.pdf";
        platform::setPrintToPdfForTests(pdf);
        // Queued before the trigger, because the print dialog asks for its answer while trigger()
        // is still running.
        platform::enqueueAnswer("Ok");
        editor->mnuDruckenMitBild->trigger();
        QProcess text;
        text.start("pdftotext", {pdf, "-"});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(printed.contains("Umberto Eco: Der Name der Rose {Sonderausgabe}") &&
                     printed.contains("Hanser \\ München") && printed.contains("21 × 14 cm"),
                 qPrintable(printed));
        QProcess render;
        // At 36 dpi a pixel is two points wide, which keeps the count below small. With
        // -singlefile the name gets no page number, so the result is seite.png.
        render.start("pdftoppm", {"-r", "36", "-png", "-singlefile", pdf, fx.root() + "seite"});
        QVERIFY(render.waitForFinished(30000));
        const QImage page(fx.root() + "seite.png");
        // Looks for the cover in the right half of the top third. If the image did not load, its
        // height is 0, nothing is counted and the test fails.
        int red = 0;
        for (int y = 0; y < page.height() / 3; ++y)
            for (int x = page.width() / 2; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // Adds 1 for a pixel close to the cover's colour: (208, 16, 16) passes, while
                // white paper fails on green.
                red += c.red() > 180 && c.green() < 80 && c.blue() < 80;
            }
        QVERIFY2(red > 500, qPrintable(QString::number(red)));
        QVERIFY(platform::shownLog().size() == 1); // the print dialog only
        QVERIFY(editor->close());
    }

    void webTableDialogOpensOnceOverTheMainWindow() {
        CatalogueFixture fx;
        const QString db = fx.makeCatalogue(fx.root() + "buch.mdb", {{{"Autor", "A"}, {"Titel", "T"}}});
        ShownViewer viewer(db);
        catalogue::Buchbox& w = *viewer.window;
        auto* commands = w.findChild<catalogue::DialogCommands*>();
        QVERIFY(w.findChild<QAction*>("mnuWebTabelleAnordnen"));
        commands->mnuWebTabelleAnordnen_Click();
        QPointer<dialogs::frmWebTabelle> dialog = commands->webTabelle();
        QVERIFY(dialog && dialog->isVisible() && !dialog->isModal());
        // The typed 12 and the move to the corner are marks: the second click must keep the text
        // but place the dialog over the window again.
        dialog->txtTabellenzeilen->setText("12");
        dialog->move(0, 0);
        commands->mnuWebTabelleAnordnen_Click();
        QCOMPARE(commands->webTabelle(), dialog.data());
        QCOMPARE(dialog->txtTabellenzeilen->text(), QStringLiteral("12"));
        const QPoint centre = dialog->frameGeometry().center();
        const QRect area = w.screen()->availableGeometry();
        QVERIFY(area.contains(dialog->frameGeometry()));
        // Either the centres nearly coincide, or the dialog was pushed against the left or top
        // edge to stay on the screen.
        QVERIFY((centre - w.frameGeometry().center()).manhattanLength() < 40 ||
                dialog->frameGeometry().left() == area.left() || dialog->frameGeometry().top() == area.top());
        dialog->cmdExit_Click();
        // Waits with the event loop running, since the dialog need not be destroyed before
        // cmdExit_Click returns.
        QTRY_VERIFY(dialog.isNull());
        // The default comes back, so leaving by this button did not store the typed 12.
        QCOMPARE(fx.setting("WebTabelleZeilenanzahl", "<none>"), QStringLiteral("<none>"));
    }
};

QTEST_MAIN(TestCatalogueDialogs)
#include "tst_catalogue_dialogs.moc"
