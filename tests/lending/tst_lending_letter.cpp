// The reminder-letter editor: a template filled from the loan and customer shown in the lending
// window and the book shown in the main window, its questions, bad templates, and the letter
// printed with the lending window's cover.
#include "LendingFixture.h"

#include "lending/frmAnschreiben.h"
#include "platform/Printing.h"
#include "platform/Twips.h"
#include "richtext/RichTextBox.h"
#include "viewer/BookSnapshot.h"
#include "viewer/CatalogueWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

namespace {

// The main window as the editor meets it: one book with its code panes.
class MainWindowStub : public viewer::CatalogueWindow {
public:
    MainWindowStub() {
        const char* columns[] = {"Info",      "Buchtext",      "Marc21",  "RDF",   "Bibframe",
                                 "Sonstiges", "InternetLinks", "Barcode", "QRcode"};
        for (size_t k = 0; k < book.panes.size(); ++k)
            book.panes[k].column = QString::fromLatin1(columns[k]);
        book.panes[2].rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0 <record>MARC</record>}";
        book.panes[7].rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 *4711*}";
    }
    QWidget* widget() override { return &m_widget; }
    viewer::BookSnapshot currentBook() const override { return book; }
    void suchenNach(const QString&) override {}
    void TabelleAnordnen() override {}
    void mnuSpalteAutosize() override {}
    void showTips(QWidget*) override {}
    viewer::BookSnapshot book;

private:
    QWidget m_widget;
};

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

const QByteArray kBrief =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss DejaVu Sans;}}\\f0\\fs24 "
    "Erinnerung\\par #VORNAME# #NAME#,#ANREDE#.\\par Ausgeliehen am #AUSLEIHUNG#, "
    "zur\\'fcck bis #RUECKGABE#, zur\\'fcck am [#ZURUECK#]\\par #TITEL# von #AUTOR#\\par "
    "#XML# / #XML-Marc21# / #BARCODE#\\par Info: #INFO#\\par}";

} // namespace

class TestLendingLetter : public QObject {
    Q_OBJECT

    std::unique_ptr<LendingFixture> fx;
    std::unique_ptr<Desk> desk;
    MainWindowStub main;

    // The editor as the lending window's command makes it, over the loan of Eva Roth.
    std::unique_ptr<lending::frmAnschreiben> editor() {
        auto e = std::make_unique<lending::frmAnschreiben>(desk->state, *desk->window);
        return e;
    }

private slots:
    void init() {
        fx = std::make_unique<LendingFixture>();
        writeFile(fx->root() + "Erinnerung.rtf", kBrief);
        desk = std::make_unique<Desk>(*fx, QList<QVariantMap>{{{"Ausleihung", "2024.12.01"},
                                                               {"Zurueck", " "},
                                                               {"Rueckgabe", "2024.12.31"},
                                                               {"Autor", "Fontane, Theodor"},
                                                               {"Titel", "Effi {Briest}"},
                                                               {"ISBN", kIsbn}}});
        desk->state.DatenbankOrdner = fx->root();
        desk->state.windows.setCatalogue(&main);
        desk->clickGridRow(1);
        desk->window->setKunde(5, " ");
        desk->window->setKunde(6, "Eva");
        desk->window->setKunde(7, "Roth \\ {x} #DATUMHEUTE#");
        desk->window->setKunde(14, "Zeile eins\r\nZeile zwei");
        kit::clearMsgVemoCalls();
    }
    void cleanup() {
        platform::setPrintToPdfForTests({});
        desk.reset();
        fx.reset();
        QVERIFY2(platform::takeAnswer() == std::nullopt, "an answer was left unused");
    }
    void opensWithItsTemplateAndList();
    void fillsFromLoanCustomerAndBook();
    void pageWidth();
    void badTemplates_data();
    void badTemplates();
    void saveQuestionWhenClosed();
    void printsWithTheLendingCover();
    void commandOpensItModally();
};

void TestLendingLetter::opensWithItsTemplateAndList() {
    auto e = editor();
    QCOMPARE(e->windowTitle(), QString("Anschreiben"));
    QCOMPARE(e->Dateiname, fx->root() + "Erinnerung.rtf");
    QVERIFY(e->rtfText->text().contains("#VORNAME# #NAME#"));
    QStringList listed;
    for (int i = 0; i < e->cboVariablen->count(); ++i)
        listed << e->cboVariablen->itemText(i);
    QCOMPARE(listed.size(), 22);
    QStringList sorted = listed;
    sorted.sort();
    QCOMPARE(listed, sorted);
    QVERIFY(!listed.contains("#XML#"));
    QVERIFY(listed.contains("#DATUMHEUTE#"));
    QCOMPARE(e->cboVariablen->font().pointSize(), 9);
    QCOMPARE(e->imgMenu[6]->toolTip(), QString(" Breite auf DIN A4 einstellen "));
    QCOMPARE(e->imgMenu[4]->toolTip(), QString(" Variablen durch Kundendaten ersetzen "));
    QCOMPARE(e->mnuVariablen2Text->text(), QString("&Variablen durch Kundendaten ersetzen"));
}

void TestLendingLetter::fillsFromLoanCustomerAndBook() {
    auto e = editor();
    e->mnuVariablen2Text->trigger();
    const QString text = e->rtfText->text();
    // Values go in as typed: braces and backslashes escaped, a placeholder inside a value kept.
    QVERIFY2(text.contains("Eva Roth \\ {x} #DATUMHEUTE#, ."), qPrintable(text));
    QVERIFY2(text.contains("Ausgeliehen am 2024.12.01, zurück bis 2024.12.31, zurück am [ ]"),
             qPrintable(text));
    QVERIFY2(text.contains("Effi {Briest} von Fontane, Theodor"), qPrintable(text));
    // The book's panes come as documents; the catalogue's own names stay unfilled.
    QVERIFY2(text.contains("<record>MARC</record> / #XML-Marc21# / *4711*"), qPrintable(text));
    QVERIFY2(text.contains("Info: Zeile eins"), qPrintable(text));
    QVERIFY2(text.contains("Zeile zwei"), qPrintable(text));
    QVERIFY(e->Dateiname.isEmpty());
    QVERIFY(!e->imgMenu[1]->isEnabled());
    QVERIFY(kit::msgVemoCalls().isEmpty());
    // The filled letter is never written over its template: Save asks, then offers a new name.
    platform::enqueueAnswer("Ja");
    platform::enqueueAnswer("");
    e->mnuSpeichern->trigger();
    QCOMPARE(kit::msgVemoCalls().last().text, QString("Soll die Briefvorlage überschrieben werden?"));
    QCOMPARE(kit::msgVemoCalls().last().title, QString("Formatvorlage speichern"));
    QFile t(fx->root() + "Erinnerung.rtf");
    QVERIFY(t.open(QIODevice::ReadOnly));
    QCOMPARE(t.readAll(), kBrief);
}

void TestLendingLetter::pageWidth() {
    auto e = editor();
    e->show();
    e->mnuDIN4->trigger();
    QCOMPARE(e->width(), platform::twipsToPixelsX(11970));
}

void TestLendingLetter::badTemplates_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("kein RTF") << QByteArray("Lieber Kunde, #NAME#") << "ist kein RTF-Dokument";
    QTest::newRow("20 MB") << ("{\\rtf1 " + QByteArray(20 * 1024 * 1024, 'x') + "}")
                           << "zu groß für eine Briefvorlage";
    QTest::newRow("leer") << QByteArray() << "enthält keine Briefvorlage";
}

void TestLendingLetter::badTemplates() {
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    auto e = editor();
    const QString before = e->rtfText->textRTF();
    const QString path = fx->root() + "schlecht.rtf";
    writeFile(path, content);
    platform::enqueueAnswer(path);
    platform::enqueueAnswer("Ok");
    e->mnuLaden->trigger();
    const kit::MsgVemoCall box = kit::msgVemoCalls().last();
    QCOMPARE(box.title, QString("frmAnschreiben_mnuLaden_Click"));
    QVERIFY2(box.text.contains(message), qPrintable(box.text));
    QCOMPARE(e->rtfText->textRTF(), before);
    QCOMPARE(e->Dateiname, fx->root() + "Erinnerung.rtf");
}

void TestLendingLetter::saveQuestionWhenClosed() {
    QPointer<lending::frmAnschreiben> e = editor().release();
    e->setAttribute(Qt::WA_DeleteOnClose);
    e->show();
    e->rtfText->setFocus();
    QTest::keyClick(e->rtfText, Qt::Key_A);
    QVERIFY(e->Geaendert());
    // Closed by the frame without an answer: the letter stays open and changed.
    platform::enqueueAnswer("");
    QVERIFY(!e->close());
    QCOMPARE(kit::msgVemoCalls().last().text, QString("Soll die geänderte Datei gespeichert werden?"));
    QCOMPARE(kit::msgVemoCalls().last().title, QString("Sicherheitsabfrage"));
    QVERIFY(e->isVisible());
    platform::enqueueAnswer("Nein");
    QVERIFY(e->close());
    QTRY_VERIFY(e.isNull());
    // The flag outlives the window, as the lending window keeps it.
    QVERIFY(desk->state.AnschreibenGeaendert);
}

void TestLendingLetter::printsWithTheLendingCover() {
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
        QStandardPaths::findExecutable("pdftoppm").isEmpty())
        QSKIP("pdftotext/pdftoppm (poppler-utils) are not installed");
    QPixmap cover(120, 165);
    cover.fill(QColor(0xD0, 0x10, 0x10));
    desk->window->imgCover->setPixmap(cover);
    auto e = editor();
    e->resize(800, 600);
    e->mnuVariablen2Text->trigger();
    const QString pdf = fx->root() + "brief.pdf";
    platform::setPrintToPdfForTests(pdf);
    platform::enqueueAnswer("Ok");
    e->mnuDruckenMitBild->trigger();
    QVERIFY(kit::msgVemoCalls().isEmpty());
    const QString text = pdfText(pdf);
    for (const char* part :
         {"Erinnerung", "Eva Roth \\ {x} #DATUMHEUTE#", "2024.12.31", "{Briest} von Fontane"})
        QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(text));

    QProcess render;
    render.start("pdftoppm", {"-r", "72", "-png", "-singlefile", pdf, fx->root() + "brief"});
    QVERIFY(render.waitForFinished(60000));
    QImage page(fx->root() + "brief.png");
    QVERIFY(!page.isNull());
    if (!qEnvironmentVariableIsEmpty("FOLIVO_SHOTS"))
        page.save(qEnvironmentVariable("FOLIVO_SHOTS") + "/anschreiben-druck.png");
    // The cover 1821 x 2500 twips, 8500 twips from the left and 500 down (72 dpi: 20 px a 400 twips).
    int red = 0, redLeft = page.width(), redTop = page.height();
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (c.red() > 180 && c.green() < 80 && c.blue() < 80) {
                ++red;
                redLeft = std::min(redLeft, x);
                redTop = std::min(redTop, y);
            }
        }
    QVERIFY(red > 80 * 110);
    QVERIFY2(redLeft > 8500 / 20 && redLeft < 8500 / 20 + 80, qPrintable(QString::number(redLeft)));
    QVERIFY2(redTop > 500 / 20 && redTop < 500 / 20 + 80, qPrintable(QString::number(redTop)));
}

void TestLendingLetter::commandOpensItModally() {
    bool seen = false;
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* e = qobject_cast<lending::frmAnschreiben*>(w); e && e->isVisible()) {
                seen = e->isModal() || e->windowModality() != Qt::NonModal;
                poll->stop();
                e->close();
            }
    });
    poll->start(10);
    QAction* command = desk->window->findChild<QAction*>("mnuAnschreiben");
    QVERIFY(command);
    command->trigger();
    QVERIFY(seen);
    delete poll;
    // Closing stored the template for the next opening.
    QCOMPARE(fx->setting("frmAnschreibenDateiname"), fx->root() + "Erinnerung.rtf");
}

QTEST_MAIN(TestLendingLetter)
#include "tst_lending_letter.moc"
