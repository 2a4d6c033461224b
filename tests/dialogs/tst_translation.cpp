/*
 * Tests frmTranslation with a small web server on this machine in place of the translation page,
 * so requests can be compared word for word and answers chosen by the test. The other tests cover
 * the two language lists, the voice settings, speaking the marked text and the stored window
 * place. The window deletes itself when it is closed by cmdButton[3], so tests hold it through a
 * QPointer that turns null. Windows still open after a test are deleted in cleanup(), before the
 * watch and the home go.
 */
#include "DialogTestKit.h"
#include "dialogs/Sprachausgabe.h"
#include "dialogs/frmTranslation.h"
#include "kit/Translate.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using dialogs::frmTranslation;

namespace {

// A translation page on this machine: answers every request with the body given, or not at all.
class TestPage : public QObject {
public:
    // Listening without a port lets the system choose a free one. The address can therefore be
    // handed to the translation code only after listen(). Lambdas connected with this as context
    // need no Q_OBJECT.
    TestPage() {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting connections, so the loop
            // takes them all.
            while (QTcpSocket* s = m_server.nextPendingConnection())
                connect(s, &QTcpSocket::readyRead, this, [this, s] {
                    const QByteArray request = s->readAll();
                    // Only the request line is kept, up to the first line end. It holds the method
                    // and the encoded query, which is what the tests compare.
                    requests << request.left(request.indexOf("\r\n"));
                    // status and body are read when the request arrives, so a test sets them
                    // before it clicks. The length is counted in bytes, as HTTP requires.
                    s->write("HTTP/1.1 " + status +
                             "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the pending answer has been written, in line with the
                    // announced "Connection: close".
                    s->disconnectFromHost();
                });
        });
        kit::setTranslationPageAddressForTests(
            QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
    }
    // Takes the address back, so later tests do not call a port where nobody listens any more.
    ~TestPage() override { kit::setTranslationPageAddressForTests({}); }
    QByteArray status = "200 OK";
    QByteArray body;
    // One entry per request in order of arrival. An empty list proves that the window did not go
    // online.
    QList<QByteArray> requests;

private:
    QTcpServer m_server;
};

} // namespace

class TestTranslation : public QObject {
    Q_OBJECT

    std::unique_ptr<DialogHome> home;
    std::unique_ptr<BoxWatch> watch;

    // The window is created without an owner. A QPointer notices when it is deleted, where a plain
    // pointer would dangle.
    static QPointer<frmTranslation> open() {
        auto* w = new frmTranslation;
        w->show();
        w->activateWindow();
        // A warning instead of QVERIFY, which cannot be used in a function that returns a value.
        if (!QTest::qWaitForWindowActive(w))
            qWarning("window not active");
        return w;
    }
    // The focus matters as much as the selection: the window speaks from the box that had the
    // focus last.
    static void mark(QPlainTextEdit* box, const QString& text) {
        box->setFocus();
        box->setPlainText(text);
        box->selectAll();
    }

private slots:
    void init() {
        home = std::make_unique<DialogHome>();
        watch = std::make_unique<BoxWatch>();
        // Clears an engine name set by an earlier test. cleanup() does the same, so no test
        // depends on the one before it.
        dialogs::sprachausgabe::setEngineForTests({});
    }
    void cleanup() {
        QVERIFY2(watch->unexpected().isEmpty(), qPrintable(watch->unexpected().join("\n")));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<frmTranslation*>(w))
                t->deleteLater();
        // deleteLater() only posts an event, and no event loop runs here to deliver it. Sending
        // the deferred deletions by hand removes the windows now, while the watch and the home
        // still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dialogs::sprachausgabe::setEngineForTests({});
        watch.reset();
        home.reset();
    }

    void listsAndStoredLanguages() {
        home->setSetting("NachSprache", "xx - frei getippt");
        QPointer<frmTranslation> w = open();
        QCOMPARE(w->cboVon->count(), 246);
        QCOMPARE(w->cboVon->itemText(0), QStringLiteral("AD - Andorra"));
        // The list is sorted without regard to case. By character code "By" would come after "BZ",
        // since small letters follow capitals.
        QCOMPARE(w->cboVon->findText("By - Weißrussland"), w->cboVon->findText("BZ - Belize") - 1);
        // Nothing is stored for VonSprache, so the default appears. The stored NachSprache is
        // shown as it is, although it is not in the list.
        QCOMPARE(w->cboVon->currentText(), QStringLiteral("DE - Deutsch"));
        QCOMPARE(w->cboNach->currentText(), QStringLiteral("xx - frei getippt"));
        QCOMPARE(w->focusWidget(), w->txtQuelle);
    }

    void translates_data() {
        QTest::addColumn<QString>("von");
        QTest::addColumn<QString>("nach");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("ziel");
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("box");
        // The markup inside the result is removed. In the request the blank, "&" and "#" are
        // encoded as %20, %26 and %23; a bare "&" or "#" would end the text early.
        QTest::newRow("translated") << "DE - Deutsch"
                                    << "EN - Englisch" << QByteArray("200 OK")
                                    << QByteArray("<div id=\"result_box\">Hello <b>world</b></div>")
                                    << "Hello world"
                                    << "GET /?sl=DE&tl=EN&q=Hallo%20Welt%20%26%20%23mehr HTTP/1.1"
                                    << "";
        // The names differ but both codes are DE, so there is nothing to translate: no request, no
        // box, and the target text stays.
        QTest::newRow("same code") << "DE - Deutsch"
                                   << "DE - Deutschland" << QByteArray("200 OK")
                                   << QByteArray("<div id=\"result_box\">Hello</div>") << "alt"
                                   << ""
                                   << "";
        // The code has to be followed by a dash. A bare "DE" is refused with a box before any
        // request is made.
        QTest::newRow("typed code without dash") << "DE"
                                                 << "EN - Englisch" << QByteArray("200 OK")
                                                 << QByteArray("<div id=\"result_box\">Hello</div>") << "alt"
                                                 << ""
                                                 << "Ungültiger Sprachcode";
        // The code ends at the first dash, even if the name holds another. The page returns the
        // source text unchanged, and such an answer does not replace the target text.
        QTest::newRow("echo") << "GW - Guinea - Bissau"
                              << "EN - Englisch" << QByteArray("200 OK")
                              << QByteArray("<div id=\"result_box\">Hallo Welt & #mehr</div>") << "alt"
                              << "GET /?sl=GW&tl=EN&q=Hallo%20Welt%20%26%20%23mehr HTTP/1.1"
                              << "";
        // The request is made, but the error status leads to a box and leaves the target text
        // alone.
        QTest::newRow("404") << "DE - Deutsch"
                             << "EN - Englisch" << QByteArray("404 Not Found") << QByteArray() << "alt"
                             << "GET /?sl=DE&tl=EN&q=Hallo%20Welt%20%26%20%23mehr HTTP/1.1"
                             << "Fehler 404";
    }
    void translates() {
        QFETCH(QString, von);
        QFETCH(QString, nach);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, ziel);
        QFETCH(QString, request);
        QFETCH(QString, box);
        TestPage page;
        page.status = status;
        page.body = body;
        QPointer<frmTranslation> w = open();
        QTest::keyClicks(w->txtQuelle, "Hallo Welt & #mehr");
        // Known old content, so that rows expecting "alt" prove the target was not touched.
        w->txtZiel->setPlainText("alt");
        w->cboVon->setEditText(von);
        w->cboNach->setEditText(nach);
        if (!box.isEmpty())
            platform::enqueueAnswer("Ok");
        // The result is compared right after the click, so the click handler must wait for the
        // answer itself. It has to process events meanwhile, because the test page runs in the
        // same thread.
        QTest::mouseClick(w->cmdOK, Qt::LeftButton);
        QCOMPARE(w->txtZiel->toPlainText(), ziel);
        QCOMPARE(page.requests,
                 request.isEmpty() ? QList<QByteArray>{} : QList<QByteArray>{request.toUtf8()});
        QCOMPARE(platform::shownLog().size(), box.isEmpty() ? 0 : 1);
        if (!box.isEmpty())
            QVERIFY2(platform::shownLog().first().at(2).contains(box),
                     qPrintable(platform::shownLog().first().at(2)));
    }

    void voiceSettings_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QString>("stimme");
        QTest::addColumn<QString>("tempo");
        // The answers are read with a point as decimal sign, so the comma ends the number and 7
        // remains.
        QTest::newRow("7,5") << QStringList{"Anna", "7,5"} << "Name=Anna"
                             << "7";
        // Halves go to the even neighbour: 2.5 becomes 2, and 3.5 in the next row becomes 4.
        QTest::newRow("2.5 to even") << QStringList{"Anna", "2.5"} << "Name=Anna"
                                     << "2";
        QTest::newRow("3.5 to even") << QStringList{"Anna", "3.5"} << "Name=Anna"
                                     << "4";
        // Text that does not begin with a number counts as 0, while "-3x" below keeps its leading
        // -3.
        QTest::newRow("a word") << QStringList{"kal", "schnell"} << "Name=kal"
                                << "0";
        // The rate is stored as entered, without being held to an upper limit of 10.
        QTest::newRow("15 as typed") << QStringList{"kal", "15"} << "Name=kal"
                                     << "15";
        QTest::newRow("-3x") << QStringList{"kal", "-3x"} << "Name=kal"
                             << "-3";
        QTest::newRow("no voice") << QStringList{""} << "<none>"
                                  << "<none>";
        // Both settings are written together or not at all: without a rate the voice name already
        // given is dropped too.
        QTest::newRow("no rate") << QStringList{"kal", ""} << "<none>"
                                 << "<none>";
    }
    void voiceSettings() {
        QFETCH(QStringList, answers);
        QFETCH(QString, stimme);
        QFETCH(QString, tempo);
        QPointer<frmTranslation> w = open();
        // Queued in the order of the questions, first the voice, then the rate.
        for (const QString& a : answers)
            platform::enqueueAnswer(a);
        QTest::mouseClick(w->cmdButton[2], Qt::LeftButton);
        QCOMPARE(home->setting("SprecherStimme", "<none>"), stimme);
        QCOMPARE(home->setting("SprecherTempo", "<none>"), tempo);
        QCOMPARE(platform::shownLog().first().at(1), QStringLiteral("Sprecherstimme"));
        QVERIFY(platform::shownLog().first().at(2).startsWith("Name der Sprecherstimme eingeben.\r\n\r\n"));
        // The member follows the setting and stays empty when the questions were broken off.
        QCOMPARE(w->Stimme, stimme == "<none>" ? QString() : stimme);
    }

    void speakingWithoutEngineIsReported() {
        // Names an engine that does not exist, so the outcome is the same on machines with and
        // without speech output.
        dialogs::sprachausgabe::setEngineForTests("keine-sprachausgabe");
        QPointer<frmTranslation> w = open();
        // Text is marked first, otherwise the window would ask for a selection instead of
        // reporting the engine.
        mark(w->txtQuelle, "Guten Tag");
        platform::enqueueAnswer("Ok");
        QTest::mouseClick(w->cmdButton[1], Qt::LeftButton);
        QCOMPARE(kit::msgVemoCalls().size(), 1);
        QCOMPARE(kit::msgVemoCalls().first().title, QStringLiteral("Sprachausgabe"));
        QVERIFY(kit::msgVemoCalls().first().text.contains("keine Sprachausgabe installiert"));
        QCOMPARE(home->setting("SprecherStimme", "<none>"), QStringLiteral("<none>"));
        // The failure path must also take back a wait cursor.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void speaksTheMarkedText() {
        // Real speech output is needed from here on, so the test is skipped on machines without an
        // engine.
        if (dialogs::sprachausgabe::engine().isEmpty())
            QSKIP("no speech engine for Qt is installed here");
        home->setSetting("SprecherStimme", "Name=" + dialogs::sprachausgabe::stimmen().value(0));
        home->setSetting("SprecherTempo", "5");
        QPointer<frmTranslation> w = open();
        w->txtQuelle->setPlainText("nur hier markiert");
        w->txtQuelle->selectAll();
        // The source text stays marked but the focus moves to the empty target box, which makes
        // ZielAktiv true. The window must then ask for a selection and not read out the source.
        w->txtZiel->setFocus();
        QVERIFY(w->ZielAktiv);
        platform::enqueueAnswer("Ok");
        QTest::mouseClick(w->cmdButton[1], Qt::LeftButton);
        QCOMPARE(boxesShown(), QStringList{"Text markieren: Markieren Sie zuerst den Vorlesetext!"});

        // Empties the log, so the check after the second click sees only boxes raised by that
        // click.
        kit::clearMsgVemoCalls();
        mark(w->txtZiel, "Hallo");
        QTest::mouseClick(w->cmdButton[1], Qt::LeftButton);
        QCOMPARE(boxesShown(), QStringList{});
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    // A place stored past the screen's right and bottom edges opens with the whole frame on the
    // screen, and goes back as stored when the window was not moved.
    void storedPlaceKeepsTheFrameOnScreen() {
        const QStringList keys{"TranslationFromLeft", "TranslationFromTop", "TranslationFromWidth",
                               "TranslationFromHeight"};
        const QStringList stored{"200000", "150000", "7500", "4500"};
        for (int i = 0; i < keys.size(); ++i)
            home->setSetting(keys[i], stored[i]);
        QPointer<frmTranslation> w = open();
        const QRect area = w->screen()->availableGeometry();
        // Repeated until it holds, because the window system may set the final frame a little
        // after the window is shown.
        QTRY_VERIFY2(area.contains(w->frameGeometry()), qPrintable(QDebug::toString(w->frameGeometry())));
        QTest::mouseClick(w->cmdButton[3], Qt::LeftButton);
        QTRY_VERIFY(w.isNull());
        QCOMPARE(home->setting("TranslationWindowState"), QStringLiteral("0"));
        // The values go back as stored, not as the corrected place on the screen. On a larger
        // screen the window can then return to its old spot.
        for (int i = 0; i < keys.size(); ++i)
            QCOMPARE(home->setting(keys[i]), stored[i]);
    }

    // A normal window stores state and place, a maximised one only its state, and a minimised one
    // neither.
    void unloadKeepsPlacementUnlessMinimised_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("stored");
        QTest::newRow("normal") << int(Qt::WindowNoState) << "0";
        QTest::newRow("maximised") << int(Qt::WindowMaximized) << "2";
        QTest::newRow("minimised") << int(Qt::WindowMinimized) << "<none>";
    }
    void unloadKeepsPlacementUnlessMinimised() {
        QFETCH(int, state);
        QFETCH(QString, stored);
        QPointer<frmTranslation> w = open();
        w->setWindowState(Qt::WindowStates(state));
        w->cboVon->setEditText("FR - Frankreich");
        QTest::mouseClick(w->cmdButton[3], Qt::LeftButton);
        // The window goes on the event loop's next pass. A box sound of an earlier test that ends
        // just then tears its audio output down inside that pass and may push the deletion to a
        // later one, so this waits for it rather than flushing once.
        QTRY_VERIFY(w.isNull());
        QCOMPARE(home->setting("TranslationWindowState", "<none>"), stored);
        // The width is written only for a normal window, since the size of a maximised one says
        // nothing about its normal place.
        QCOMPARE(home->setting("TranslationFromWidth", "<none>") != "<none>", stored == "0");
        // The languages are stored in every row, even when the window was minimised. The second
        // one was never changed, so its default is written.
        QCOMPARE(home->setting("VonSprache"), QStringLiteral("FR - Frankreich"));
        QCOMPARE(home->setting("NachSprache"), QStringLiteral("EN - Englisch"));
    }
};

QTEST_MAIN(TestTranslation)
#include "tst_translation.moc"
