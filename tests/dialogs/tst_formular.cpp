/*
 * Drives the print-template editor through its menus, buttons and keys and checks the text, the
 * files, the settings and the printed PDF that result. Each slot gets a temporary home, a
 * generated book and a fresh state from init(), and usually writes Formular.rtf before opening the
 * window, which loads it at the start. Answers to dialogs are queued in the order in which they
 * will be asked, before the command is triggered. A box that no answer was queued for is closed by
 * the watch and fails the slot in cleanup().
 */
#include "../fixtures/UnusualFiles.h"
#include "BookWindow.h"
#include "DialogTestKit.h"
#include "dialogs/PrintPlaceholders.h"
#include "dialogs/frmFormular.h"
#include "platform/Printing.h"
#include "platform/Twips.h"
#include "richtext/RichTextBox.h"
#include "viewer/ViewerState.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>

using dialogs::frmFormular;

namespace {

// Holds #AUTOR# twice in capitals and once in small letters, to show that every match is filled
// and that case matters. The code \'df is the ß of code page 1252, so the third name reads #MAßE#.
const QByteArray kTemplate =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 "
    "Autor: #AUTOR# / #autor# / #AUTOR#\\par Ma\\'dfe: #MA\\'dfE#\\par Titel: #TITEL#}";

// Extracts the text with the external tool pdftotext, where the last "-" sends it to standard
// output. If the tool does not run, the result is empty.
QString pdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestFormular : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogHome> home;
    // Has to exist before any window opens, because it finds stray boxes by a timer that also
    // fires inside their own event loops. Without it such a box would hang the test.
    std::unique_ptr<BoxWatch> watch;
    std::unique_ptr<BookWindow> main;
    viewer::ViewerState state;

    QString folder() const { return home->root() + "db/"; }
    // The editor deletes itself once it is closed, so the caller gets a guarded pointer that turns
    // null then. Tests use just that to tell whether a close went through.
    QPointer<frmFormular> open() {
        auto* f = new frmFormular(state);
        f->show();
        return f;
    }
    // Types at the caret, which stands at the start of a template just loaded: "1" typed into "A
    // #AUTOR#" gives "1A #AUTOR#", and a following "2" gives "12A #AUTOR#".
    static void type(frmFormular* f, const QString& text) {
        f->rtfText->setFocus();
        QTest::keyClicks(f->rtfText, text);
    }
    // Closes the window the way a user does and says whether it went.
    static bool closeByFrame(QPointer<frmFormular>& f) {
        f->close();
        // Waited for: a box sound ending meanwhile can hold a deletion over to a later pass.
        return QTest::qWaitFor([&] { return f.isNull(); });
    }

private slots:
    void init() {
        home = std::make_unique<DialogHome>();
        watch = std::make_unique<BoxWatch>();
        main = std::make_unique<BookWindow>();
        state = {};
        QDir().mkpath(folder());
        state.DatenbankOrdner = folder();
        state.windows.setCatalogue(main.get());
        // An empty path ends the redirection of printing, in case an earlier slot stopped before
        // its cleanup was complete.
        platform::setPrintToPdfForTests({});
    }
    void cleanup() {
        QVERIFY2(watch->unexpected().isEmpty(), qPrintable(watch->unexpected().join("\n")));
        // Collected as guarded pointers before any is deleted. Should one window take another with
        // it, that entry becomes null and qDeleteAll passes over it instead of deleting twice.
        QList<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmFormular*>(w))
                windows << w;
        // The editors go before the book window and the home, as they were opened on a state that
        // points to the one and names folders in the other.
        qDeleteAll(windows);
        platform::setPrintToPdfForTests({});
        watch.reset();
        main.reset();
        home.reset();
    }

    // A place stored off the screen opens with the whole frame on it; left alone it goes back as
    // stored, moved it is stored where the user put it.
    void storedPlaceKeepsTheFrameOnScreen_data() {
        // Places are stored in twips. At 96 dpi 15 twips make a pixel, so the first row asks for
        // about 13333 by 10000 pixels, and the second for a top edge 200 pixels above the screen.
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("top");
        QTest::newRow("far right and below") << "200000"
                                             << "150000";
        QTest::newRow("above the top edge") << "1500"
                                            << "-3000";
    }
    void storedPlaceKeepsTheFrameOnScreen() {
        QFETCH(QString, left);
        QFETCH(QString, top);
        const QStringList keys{"frmFormularLeft", "frmFormularTop", "frmFormularWidth", "frmFormularHeight"};
        const QStringList stored{left, top, "7500", "4500"};
        for (int i = 0; i < keys.size(); ++i)
            home->setSetting(keys[i], stored[i]);
        QPointer<frmFormular> f = open();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        const QRect area = f->screen()->availableGeometry();
        // Makes sure that the window has a title bar at all. Without a frame the next check would
        // only cover the content and prove nothing about the frame.
        QVERIFY(f->frameGeometry().top() < f->geometry().top());
        // Tried repeatedly, because the window system may apply the frame and the final position
        // only after the window is exposed.
        QTRY_VERIFY2(area.contains(f->frameGeometry()), qPrintable(QDebug::toString(f->frameGeometry())));
        QVERIFY(closeByFrame(f));
        // The position was corrected for display alone. Closing an untouched window must write
        // back the original numbers, such as 200000, and not the corrected ones.
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(home->setting(keys[i]), stored[i]);

        f = open();
        QVERIFY(QTest::qWaitForWindowExposed(f));
        // move() places the frame, not the content, so the stored values are those of the corner
        // of the frame. With the area starting at 0 and 96 dpi, 30 pixels are stored as 450 twips.
        f->move(area.topLeft() + QPoint(30, 40));
        QVERIFY(closeByFrame(f));
        QCOMPARE(home->setting("frmFormularLeft"),
                 QString::number(platform::pixelsToTwipsX(area.left() + 30)));
        QCOMPARE(home->setting("frmFormularTop"), QString::number(platform::pixelsToTwipsY(area.top() + 40)));
    }

    void startsFromTheStoredOrStandardTemplate_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("standard");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("dateiname");
        QTest::newRow("nothing") << "" << false << ""
                                 << "";
        QTest::newRow("standard template") << "" << true << "Standard"
                                           << "db/Formular.rtf";
        // A stored file wins over the standard template. In the next row that file is gone, and
        // the editor then stays empty but keeps the name instead of falling back to Formular.rtf.
        QTest::newRow("stored template") << "eigen.rtf" << true << "Eigen"
                                         << "eigen.rtf";
        QTest::newRow("stored file deleted") << "weg.rtf" << true << ""
                                             << "weg.rtf";
    }
    void startsFromTheStoredOrStandardTemplate() {
        QFETCH(QString, stored);
        QFETCH(bool, standard);
        QFETCH(QString, shown);
        QFETCH(QString, dateiname);
        if (standard)
            DialogHome::write(folder() + "Formular.rtf", "{\\rtf1\\ansi Standard}");
        // Written for every row, so only the setting decides whether it is used. "weg.rtf" is
        // never created and so plays the deleted file.
        DialogHome::write(home->root() + "eigen.rtf", "{\\rtf1\\ansi Eigen}");
        if (!stored.isEmpty())
            home->setSetting("frmFormularDateiname", home->root() + stored);
        QPointer<frmFormular> f = open();
        QCOMPARE(f->rtfText->text(), shown);
        QCOMPARE(f->Dateiname, dateiname.isEmpty() ? QString() : home->root() + dateiname);
        QCOMPARE(f->cboVariablen->count(), 36);
        QCOMPARE(f->cboVariablen->itemText(0), QStringLiteral("#ANZAHL#"));
        // The list is filled, yet no entry is chosen at the start.
        QCOMPARE(f->cboVariablen->currentText(), QString());
        QVERIFY(closeByFrame(f));
        QCOMPARE(home->setting("frmFormularDateiname", "<none>"),
                 dateiname.isEmpty() ? QStringLiteral("<none>") : home->root() + dateiname);
        QCOMPARE(home->setting("frmFormularWindowState"), QStringLiteral("0"));
        QVERIFY(!home->setting("frmFormularWidth").isEmpty());
    }

    void badTemplatesAreRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("special"); // what stands in place of a file
        QTest::addColumn<QString>("message");
        QTest::newRow("plain text") << QByteArray("Sehr geehrte Damen und Herren") << ""
                                    << "kein RTF-Dokument";
        QTest::newRow("empty") << QByteArray() << ""
                               << "ist leer";
        // The length is given because the data contains zero bytes: without it QByteArray would
        // stop at the first of them and hold 8 bytes instead of 10.
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << ""
                                << "kein RTF-Dokument";
        // Begins like a valid document, so nothing but its size, a little over 20 million bytes,
        // can be the reason for the refusal.
        QTest::newRow("20 MB") << "{\\rtf1 " + QByteArray(20 * 1024 * 1024, 'x') + "}"
                               << ""
                               << "zu groß";
        // Opening a FIFO for reading waits for a writer, and /dev/zero in the next row never ends.
        // Both have to be refused by the kind of file, before any reading, or the editor would
        // hang.
        QTest::newRow("FIFO") << QByteArray() << "fifo"
                              << "keine gewöhnliche Datei";
        QTest::newRow("link to /dev/zero") << QByteArray() << "zero"
                                           << "keine gewöhnliche Datei";
    }
    void badTemplatesAreRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, special);
        QFETCH(QString, message);
        DialogHome::write(folder() + "Formular.rtf", "{\\rtf1\\ansi Vorlage #AUTOR#}");
        const QString bad = folder() + "schlecht.rtf";
        if (special.isEmpty())
            DialogHome::write(bad, bytes);
        else
            QVERIFY(makeSpecialFile(special, bad));
        QPointer<frmFormular> f = open();
        // The first answer is the file chosen in the open dialog, the second closes the error box.
        platform::enqueueAnswer(bad);
        platform::enqueueAnswer("Ok");
        f->mnuLaden->trigger();
        QCOMPARE(kit::msgVemoCalls().size(), 1);
        QCOMPARE(kit::msgVemoCalls().first().title, QStringLiteral("frmFormular_mnuLaden_Click"));
        QVERIFY2(kit::msgVemoCalls().first().text.contains(message),
                 qPrintable(kit::msgVemoCalls().first().text));
        // A refused file must leave the editor as it was, text and file name alike, so a later
        // save still goes to the old template.
        QCOMPARE(f->rtfText->text(), QStringLiteral("Vorlage #AUTOR#"));
        QCOMPARE(f->Dateiname, folder() + "Formular.rtf");
        // Special files are left out, since reading one back would block or never end in the test
        // itself.
        if (special.isEmpty())
            QCOMPARE(DialogHome::bytes(bad), bytes);
    }

    // Any change the user makes to the text is an edit the save question guards, in a template or
    // in a text without placeholders; loading, New and the fill are none.
    void everyEditCounts_data() {
        QTest::addColumn<QString>("edit");
        for (const char* edit : {"typing", "Enter", "Backspace", "Delete", "Ctrl+V", "bold", "centred",
                                 "font", "colour", "bullets", "indent", "picker"})
            QTest::newRow(edit) << edit;
    }
    void everyEditCounts() {
        QFETCH(QString, edit);
        DialogHome::write(folder() + "Formular.rtf",
                          "{\\rtf1\\ansi Brief ohne Platzhalter\\par zweite Zeile}");
        QPointer<frmFormular> f = open();
        QVERIFY(!f->Geaendert()); // loading is no edit
        f->rtfText->setFocus();
        // Selects "Brief", the first five characters. Backspace at the very start would otherwise
        // change nothing, and the format buttons get a stretch of text to work on.
        f->rtfText->setSelStart(0);
        f->rtfText->setSelLength(5);
        // Text and RTF are both kept for comparison, as bold, colour or indent change only the
        // RTF.
        const QString text = f->rtfText->text();
        const QString rtf = f->rtfText->textRTF();
        if (edit == "typing") {
            QTest::keyClicks(f->rtfText, "abc");
        } else if (edit == "Enter") {
            QTest::keyClick(f->rtfText, Qt::Key_Return);
        } else if (edit == "Backspace") {
            QTest::keyClick(f->rtfText, Qt::Key_Backspace);
        } else if (edit == "Delete") {
            QTest::keyClick(f->rtfText, Qt::Key_Delete);
        } else if (edit == "Ctrl+V") {
            QApplication::clipboard()->setText("eingefügt");
            QTest::keyClick(f->rtfText, Qt::Key_V, Qt::ControlModifier);
        } else if (edit == "bold") {
            QTest::mouseClick(f->ButtonText[3], Qt::LeftButton);
        } else if (edit == "centred") {
            QTest::mouseClick(f->ButtonText[13], Qt::LeftButton);
        } else if (edit == "font") {
            platform::enqueueAnswer("DejaVu Sans,14,bold");
            QTest::mouseClick(f->ButtonText[0], Qt::LeftButton);
        } else if (edit == "colour") {
            platform::enqueueAnswer("#ff0000");
            QTest::mouseClick(f->ButtonText[1], Qt::LeftButton);
        } else if (edit == "bullets") {
            QTest::mouseClick(f->ButtonText[11], Qt::LeftButton);
        } else if (edit == "indent") {
            platform::enqueueAnswer("900");
            QTest::mouseClick(f->ButtonText[16], Qt::LeftButton);
        } else {
            const int row = f->cboVariablen->findText("#TITEL#");
            f->cboVariablen->setCurrentIndex(row);
            // Setting the index from code does not send activated(), which Qt keeps for a choice
            // by the user, so the signal is sent by hand.
            emit f->cboVariablen->activated(row);
        }
        // Guards the test itself: if the edit had no effect, the check of the changed mark below
        // would say nothing about this kind of edit.
        QVERIFY2(f->rtfText->text() != text || f->rtfText->textRTF() != rtf, "the edit changed nothing");
        QVERIFY(f->Geaendert());
        // Closing asks instead of dropping the edit.
        platform::enqueueAnswer("Nein");
        QVERIFY(closeByFrame(f));
        QCOMPARE(kit::msgVemoCalls().last().text,
                 QStringLiteral("Soll das geänderte Formular gespeichert werden?"));
    }

    void ownChangesAreNoEdit() {
        DialogHome::write(folder() + "Formular.rtf", "{\\rtf1\\ansi Vorlage #AUTOR#}");
        DialogHome::write(folder() + "anderes.rtf", "{\\rtf1\\ansi Anderes}");
        QPointer<frmFormular> f = open();
        // Only the file is queued and no answer to a save question. If loading or New counted as
        // an edit, the question would come up and be noticed.
        platform::enqueueAnswer(folder() + "anderes.rtf");
        f->mnuLaden->trigger();
        QCOMPARE(f->rtfText->text(), QStringLiteral("Anderes"));
        f->mnuNeu->trigger();
        QCOMPARE(f->rtfText->text(), QString());
        QVERIFY(!f->Geaendert());
        QCOMPARE(kit::msgVemoCalls().size(), 0);
        // Enter keeps the indent of the line.
        f->rtfText->setText("Kopf\r\n    eingerückt #A#");
        // The caret has to stand in the second line, the one with four leading blanks. Enter then
        // begins a new line with the same four blanks, and text() gives the break as "\r\n".
        f->rtfText->moveCursor(QTextCursor::End);
        QTest::keyClick(f->rtfText, Qt::Key_Return);
        QCOMPARE(f->rtfText->text(), QStringLiteral("Kopf\r\n    eingerückt #A#\r\n    "));
    }

    // The save question of New, Open, Exit and the frame, by answer.
    void saveQuestion_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("done"); // cleared, opened or closed
        // Four commands with three answers each make twelve rows. "rahmen" stands for closing the
        // window by its frame.
        for (const char* command : {"neu", "laden", "exit", "rahmen"}) {
            const bool neu = QByteArray(command) == "neu";
            QTest::addRow("%s Ja", command) << command << "Ja" << true << true;
            // "Nein" lets Open, Exit and the frame go on without saving. New is the exception:
            // there the text is neither saved nor cleared.
            QTest::addRow("%s Nein", command) << command << "Nein" << false << !neu;
            QTest::addRow("%s box closed", command) << command << "" << false << false;
        }
    }
    void saveQuestion() {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        QFETCH(bool, saved);
        QFETCH(bool, done);
        const QString file = folder() + "Formular.rtf";
        DialogHome::write(file, "{\\rtf1\\ansi Vorlage #AUTOR#}");
        DialogHome::write(folder() + "anderes.rtf", "{\\rtf1\\ansi Anderes}");
        const QByteArray original = DialogHome::bytes(file);
        QPointer<frmFormular> f = open();
        type(f, "X");
        QVERIFY(f->Geaendert());
        const QString text = f->rtfText->text();

        platform::enqueueAnswer(answer);
        if (answer == "Ja")
            platform::enqueueAnswer("Ja"); // overwrite the template
        // The open dialog comes up only when the save question lets the command go on, so the file
        // is queued only then. It is third in line after a "Ja" and second after a "Nein".
        if (command == "laden" && done)
            platform::enqueueAnswer(folder() + "anderes.rtf");
        if (command == "neu")
            f->mnuNeu->trigger();
        else if (command == "laden")
            f->mnuLaden->trigger();
        else if (command == "exit")
            f->mnuExit->trigger();
        else
            f->close();
        // A closed window is only marked for deletion. This carries the deletion out now, so that
        // a window that should have stayed but was closed shows up as null below.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The first box is compared, not the last, because after "Ja" the question about
        // overwriting follows it.
        QCOMPARE(kit::msgVemoCalls().first().text,
                 QStringLiteral("Soll das geänderte Formular gespeichert werden?"));
        QCOMPARE(DialogHome::bytes(file) != original, saved);
        const bool closing = command == "exit" || command == "rahmen";
        if (closing && done) {
            QTRY_VERIFY(f.isNull());
            return;
        }
        QVERIFY(!f.isNull());
        if (!done)
            QCOMPARE(f->rtfText->text(), text);
        else
            QCOMPARE(f->rtfText->text(), command == "neu" ? QString() : QStringLiteral("Anderes"));
        // In these rows the mark follows the saving alone. After "Nein" on Open the other template
        // is on show and Geaendert() is still true.
        QCOMPARE(f->Geaendert(), !saved);
    }

    void saveWritesTheTemplateItBelongsTo() {
        const QString a = folder() + "a.rtf";
        const QString b = folder() + "b.rtf";
        DialogHome::write(a, "{\\rtf1\\ansi A #AUTOR#}");
        QPointer<frmFormular> f = open();
        platform::enqueueAnswer(a);
        f->mnuLaden->trigger();
        type(f, "1");
        platform::enqueueAnswer(b);
        f->mnuSpeichernUnter->trigger();
        // Saving under another name writes a copy: the editor stays tied to a.rtf and still counts
        // as changed, as that file has not received the edit.
        QCOMPARE(f->Dateiname, a);
        QVERIFY(f->Geaendert());
        type(f, "2");
        // Refusing to overwrite cancels the save but keeps the text, so the next attempt with "Ja"
        // can write all of it.
        platform::enqueueAnswer("Nein"); // not over the template
        f->mnuSpeichern->trigger();
        QCOMPARE(f->rtfText->text(), QStringLiteral("12A #AUTOR#"));
        QVERIFY(!DialogHome::bytes(a).contains("12A"));
        platform::enqueueAnswer("Ja");
        f->mnuSpeichern->trigger();
        QVERIFY(DialogHome::bytes(a).contains("12A"));
        // b.rtf holds the state at the time of the copy, with the "1" but without the "2" typed
        // afterwards. This shows that the later save went to a.rtf alone.
        QVERIFY(DialogHome::bytes(b).contains("1A") && !DialogHome::bytes(b).contains("12A"));
        QVERIFY(!f->Geaendert());

        // A template that cannot be written stays changed and is said so.
        type(f, "3");
        QFile::remove(a);
        // A folder with the name of the template makes writing fail for any user, whereas a
        // write-protected file would not stop an administrator.
        QDir().mkpath(a);
        platform::enqueueAnswer("Ja");
        platform::enqueueAnswer("Ok");
        f->mnuSpeichern->trigger();
        QVERIFY(f->Geaendert());
        QCOMPARE(kit::msgVemoCalls().last().title, QStringLiteral("frmFormular_mnuSpeichern_Click"));
        QVERIFY(kit::msgVemoCalls().last().text.endsWith(", evtl. ist die Datei schreibgeschützt."));
        QVERIFY(QFileInfo(a).isDir());
        // After the failed save b.rtf is the only file in the folder, so no half-written or
        // temporary file was left behind.
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList{"b.rtf"});
    }

    void fillingUsesTheCurrentBook() {
        DialogHome::write(folder() + "Formular.rtf", kTemplate);
        // Braces and the backslash are control characters in RTF and must arrive as plain text.
        // The #TITEL# inside the value must stay as it is, which shows that inserted text is not
        // searched for placeholders again.
        main->book.Text[0] = "Eco {der} \\Autor #TITEL# €";
        main->book.Text[1] = "Der Name der Rose";
        main->book.Text[17] = "21 cm";
        QPointer<frmFormular> f = open();
        f->mnuVariablen2Text->trigger();
        QCOMPARE(f->rtfText->text(),
                 QStringLiteral("Autor: Eco {der} \\Autor #TITEL# € / #autor# / Eco {der} \\Autor "
                                "#TITEL# €\r\nMaße: 21 cm\r\nTitel: Der Name der Rose"));
        // A filled document no longer belongs to the template, so its name is cleared and a save
        // cannot put one book's data over the file by mistake.
        QCOMPARE(f->Dateiname, QString());
        QVERIFY(!f->imgMenu[1]->isEnabled());
        QVERIFY(f->mnuSpeichern->isEnabled());
        QCOMPARE(DialogHome::bytes(folder() + "Formular.rtf"), kTemplate);
        // A filled document leaves the stored template as it was.
        QVERIFY(closeByFrame(f));
        // The key was never written: closing with a filled document stores no name, not even an
        // empty one.
        QCOMPARE(home->setting("frmFormularDateiname", "<none>"), QStringLiteral("<none>"));
    }

    void fillsEveryPlaceholder() {
        QString source = "{\\rtf1\\ansi ";
        const QStringList names = dialogs::druckPlatzhalterListe();
        // Built from the program's own list, so a placeholder added there is tested without a
        // change here. The ß has to be written as an RTF code, the other names go in as they are.
        for (const QString& n : names)
            source += n == "#MAßE#" ? QString("#MA\\'dfE#") : n;
        source += "}";
        for (int i = 0; i < 23; ++i)
            main->book.Text[size_t(i)] = QString("<T%1>").arg(i);
        main->book.cboBildpfad = "C:\\Bilder\\Eco - Rose.jpg";
        main->book.cboEbook = "/home/eco/rose.epub";
        for (const char* c : {"Info", "Buchtext", "Marc21", "RDF", "Bibframe", "Sonstiges", "InternetLinks"})
            main->setPane(c, QString("<%1>\r\nzwei").arg(c));
        // This pane brings a complete RTF document with a font table of its own. The later count
        // of a single \rtf1 shows that it was merged into the template and not nested as a second
        // document.
        main->setPane("Barcode", "", "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier;}}\\f0 <Strichcode>\\par}");
        QPointer<frmFormular> f = open();
        f->rtfText->setTextRTF(source);
        f->mnuVariablen2Text->trigger();
        const QString text = f->rtfText->text();
        // None of the values contains "#", so one left over would mean a placeholder that the fill
        // does not know.
        QVERIFY2(!text.contains('#'), qPrintable(text));
        for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22})
            QVERIFY2(text.contains(QString("<T%1>").arg(i)), qPrintable(QString::number(i)));
        for (const char* c : {"Info", "Buchtext", "Marc21", "RDF", "Bibframe", "Sonstiges", "InternetLinks"})
            QVERIFY2(text.contains(QString("<%1>\r\nzwei").arg(c)), c);
        QVERIFY(text.contains("Eco - Rose.jpg") && text.contains("rose.epub"));
        QVERIFY(text.contains("<Strichcode>"));
        QVERIFY(text.contains(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)));
        QCOMPARE(f->rtfText->textRTF().count("\\rtf1"), 1);
        const QString once = f->rtfText->textRTF();
        f->mnuVariablen2Text->trigger();
        // With no placeholder left, a second fill must not alter even the formatting.
        QCOMPARE(f->rtfText->textRTF(), once);
    }

    void oversizedFillIsRefused() {
        // Thousands of placeholders filled with a long pane would make a document of gigabytes.
        QString source = "{\\rtf1\\ansi ";
        for (int i = 0; i < 20000; ++i)
            source += "#INFO# #AUTOR#\\par ";
        source += "}";
        // 20000 placeholders of 2000 characters come to 40 million, well above the 16 MB limit.
        // The template itself takes 19 bytes a line, about 380000 in all, so it loads normally and
        // only the fill is refused.
        main->setPane("Info", QString(2000, u'x'));
        main->book.Text[0] = "Eco";
        DialogHome::write(folder() + "Formular.rtf", source.toLatin1());
        QPointer<frmFormular> f = open();
        // Compared as RTF, so a fill broken off halfway would show even if it had touched only the
        // formatting.
        const QString before = f->rtfText->textRTF();
        platform::enqueueAnswer("Ok");
        f->mnuVariablen2Text->trigger();
        QCOMPARE(kit::msgVemoCalls().size(), 1);
        QCOMPARE(kit::msgVemoCalls().last().title, QStringLiteral("frmFormular_mnuVariablen2Text_Click"));
        QVERIFY2(kit::msgVemoCalls().last().text.contains("größer als 16 MB"),
                 qPrintable(kit::msgVemoCalls().last().text));
        // The template stays in the editor, still tied to its file.
        QCOMPARE(f->rtfText->textRTF(), before);
        QCOMPARE(f->Dateiname, folder() + "Formular.rtf");
        QVERIFY(f->imgMenu[1]->isEnabled());
    }

    void formattingButtons() {
        QPointer<frmFormular> f = open();
        f->rtfText->setTextRTF("{\\rtf1\\ansi{\\b fett} normal\\par zweiter\\par}");
        f->rtfText->setSelStart(0);
        // Eleven characters are "fett normal", four of them bold, which makes the selection mixed.
        // The getters return an empty optional for a mixed state, so the value true means that the
        // whole selection is bold.
        f->rtfText->setSelLength(11);
        QTest::mouseClick(f->ButtonText[3], Qt::LeftButton); // a mixed selection turns bold on
        QCOMPARE(f->rtfText->selBold(), std::optional<bool>(true));
        QTest::mouseClick(f->ButtonText[3], Qt::LeftButton);
        QCOMPARE(f->rtfText->selBold(), std::optional<bool>(false));

        // An entry that is not a number sets the indent to 0 and raises no error, but is stored
        // word for word.
        platform::enqueueAnswer("abc");
        QTest::mouseClick(f->ButtonText[16], Qt::LeftButton);
        QCOMPARE(f->rtfText->selIndent(), std::optional<int>(0));
        QCOMPARE(home->setting("frmFormularSeitenrandLinks"), QStringLiteral("abc"));
        platform::enqueueAnswer("900");
        QTest::mouseClick(f->ButtonText[16], Qt::LeftButton);
        QCOMPARE(kit::msgVemoCalls().size(), 0);
        QCOMPARE(f->rtfText->selIndent(), std::optional<int>(900));
        // Entry 0 is the prompt answered with "abc", entry 1 the one answered with "900". Prompts
        // appear in this log but not among the message boxes, whose count is still 0.
        QCOMPARE(platform::shownLog().at(1).at(2),
                 QStringLiteral("Wie weit soll der Text vom linken Textrand entfernt sein? (600)"));

        // Gives only the first paragraph a bullet. Selecting everything afterwards mixes bulleted
        // and plain paragraphs, and the button then shows a box instead of deciding for one state.
        // The empty optional below shows that the mixture was left alone.
        f->rtfText->setSelStart(0);
        f->rtfText->setSelLength(1);
        QTest::mouseClick(f->ButtonText[11], Qt::LeftButton);
        f->rtfText->setSelStart(0);
        f->rtfText->setSelLength(f->rtfText->text().size());
        platform::enqueueAnswer("Ok");
        QTest::mouseClick(f->ButtonText[11], Qt::LeftButton);
        QCOMPARE(kit::msgVemoCalls().last().title, QStringLiteral("Aufzählungsstil mit Punkten"));
        QCOMPARE(f->rtfText->selBullet(), std::nullopt);

        platform::enqueueAnswer("DejaVu Sans,14,bold");
        QTest::mouseClick(f->ButtonText[0], Qt::LeftButton);
        QCOMPARE(f->rtfText->selFontSize(), std::optional<double>(14));
        QVERIFY(f->Geaendert());

        // The picker puts its name at the caret.
        f->rtfText->moveCursor(QTextCursor::End);
        const int row = f->cboVariablen->findText("#TITEL#");
        f->cboVariablen->setCurrentIndex(row);
        emit f->cboVariablen->activated(row);
        QVERIFY(f->rtfText->text().endsWith("#TITEL#"));
    }

    // A printer that cannot be used is reported, and the window is usable again afterwards.
    void printerThatCannotBeUsed() {
        QPointer<frmFormular> f = open();
        // The folder "fehlt" is never created, so the PDF cannot be written and the printer counts
        // as unusable.
        platform::setPrintToPdfForTests(home->root() + "fehlt/nirgends.pdf");
        platform::enqueueAnswer("Ok"); // the print dialog
        platform::enqueueAnswer("Ok"); // the error box
        f->mnuDrucken->trigger();
        QVERIFY(kit::msgVemoCalls().last().text.contains("kann nicht verwendet werden"));
        // Any wait cursor set for printing has to be taken back on the error path too, or it would
        // stay over the whole program.
        QVERIFY(!QApplication::overrideCursor());
    }

    // A template filled for a generated book and printed with its cover into a PDF, read back
    // as text and as a picture.
    void printsWithCoverToPdf() {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
            QStandardPaths::findExecutable("pdftoppm").isEmpty())
            QSKIP("pdftotext/pdftoppm (poppler-utils) are not installed");
        DialogHome::write(folder() + "Formular.rtf",
                          "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\\f0\\fs28 "
                          "Leihschein\\par Autor: #AUTOR#\\par Titel: #TITEL#\\par Ma\\'dfe: #MA\\'dfE#\\par"
                          " Preis: #PREIS#\\par}");
        main->book.Text[0] = "Umberto Eco";
        main->book.Text[1] = "Der Name der Rose {Sonderausgabe}";
        main->book.Text[5] = "12,80 €";
        main->book.Text[17] = "21 × 14 cm";
        // Red appears nowhere else on the page, so the cover can be found again in the picture by
        // its colour.
        main->setCover(QColor(0xD0, 0x10, 0x10));
        QPointer<frmFormular> f = open();
        f->resize(800, 600);
        f->mnuVariablen2Text->trigger();

        const QString pdf = home->root() + "mitbild.pdf";
        platform::setPrintToPdfForTests(pdf);
        platform::enqueueAnswer("Ok");
        f->mnuDruckenMitBild->trigger();
        QVERIFY(QFileInfo(pdf).size() > 0);
        const QString text = pdfText(pdf);
        for (const char* part :
             {"Leihschein", "Umberto Eco", "Der Name der Rose {Sonderausgabe}", "21 × 14 cm", "12,80 €"})
            QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(text));

        QProcess render;
        // At 72 dpi one pixel is one point, which allows sizes to be compared directly. With
        // -singlefile the tool writes one page and adds no number to the name, hence "seite.png".
        render.start("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, home->root() + "seite"});
        QVERIFY(render.waitForFinished(30000));
        QImage page(home->root() + "seite.png");
        QVERIFY(!page.isNull());
        if (!qEnvironmentVariableIsEmpty("FOLIVO_SHOTS"))
            page.save(qEnvironmentVariable("FOLIVO_SHOTS") + "/formular-druck.png");
        // The cover: 1821 x 2500 twips from 400 twips down, its right edge at the text's width.
        int red = 0;
        int redLeft = page.width();
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) {
                const QColor c = page.pixelColor(x, y);
                // The cover colour has 208 red and 16 each of green and blue, well inside these
                // limits. White paper fails on green and blue, and black text and the black frame
                // fail on red.
                if (c.red() > 180 && c.green() < 80 && c.blue() < 80) {
                    ++red;
                    redLeft = std::min(redLeft, x);
                }
            }
        // 91.05 by 125 points are about 11381 pixels, so between 7967 and 12519 red ones are
        // accepted. The lower limit leaves room for the black frame, which takes roughly a tenth
        // of the picture.
        const double coverPoints = 1821 / 20.0 * 2500 / 20.0; // at 72 dpi a point is 20 twips
        QVERIFY2(red > coverPoints * 0.7 && red < coverPoints * 1.1, qPrintable(QString::number(red)));
        // The leftmost red pixel must lie in the right half of the page, which holds only if the
        // cover as a whole stands there.
        QVERIFY2(redLeft > page.width() / 2, qPrintable(QString::number(redLeft)));

        // Without the cover and with a selection, only the selection is printed.
        f->rtfText->setSelStart(0);
        // Ten characters are exactly the word "Leihschein". The author stands in the next
        // paragraph and must be missing from this print.
        f->rtfText->setSelLength(10);
        const QString only = home->root() + "auswahl.pdf";
        // Each print gets a file of its own, so the output of an earlier one cannot be taken for
        // the new result.
        platform::setPrintToPdfForTests(only);
        platform::enqueueAnswer("Ok");
        f->mnuDrucken->trigger();
        const QString selected = pdfText(only);
        QVERIFY2(selected.contains("Leihschein") && !selected.contains("Umberto"), qPrintable(selected));

        // A cancelled print dialog prints nothing.
        const QString none = home->root() + "keiner.pdf";
        platform::setPrintToPdfForTests(none);
        // An empty answer plays the cancelled dialog. The target is set all the same, so the
        // missing file shows that printing did not begin.
        platform::enqueueAnswer("");
        f->mnuDrucken->trigger();
        QVERIFY(!QFileInfo::exists(none));
        QCOMPARE(kit::msgVemoCalls().size(), 0);
    }
};

QTEST_MAIN(TestFormular)
#include "tst_formular.moc"
