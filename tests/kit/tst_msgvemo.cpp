/*
 * Checks the message box kit::MsgVemo and its older variant MsgVemoAlt: how a style number becomes
 * buttons, icon and sound, how the box sizes and places itself, and which answer comes back. Some
 * tests prepare a MsgVemoDialog and inspect it without showing it. Others call MsgVemo, which
 * returns only once the box is answered, timed out or has lost its owner, so a callback must be
 * handed to whenShown beforehand to look at the box and press something. Queued answers and the
 * logs of boxes and sounds outlast a single call, so init() empties them.
 */
#include "BoxFinder.h"
#include "kit/MsgVemo.h"
#include "kit/MsgVemoDialog.h"
#include "platform/Paths.h"
#include "platform/Sound.h"
#include "platform/TestSeam.h"
#include "platform/Twips.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using kit::MsgVemoDialog;

class TestMsgVemo : public QObject {
    Q_OBJECT
private slots:
    // These tests answer the real boxes themselves.
    void initTestCase() { platform::allowRealBoxes(true); }

    // Runs before each test and each data row. An answer left in the queue could be taken by a
    // later box, and old log entries would upset the counts in answeredThroughTheSeamWithSound().
    void init() {
        platform::clearAnswers();
        platform::clearShownLog();
        platform::clearSoundsPlayed();
    }

    // In these rows the icon is the style less the tens of its button set: 53 is set 50 with icon
    // 3. The last set is open-ended, so 75 is set 60 with icon 15, and in the older variant, whose
    // last set is 50, 64 gives icon 14. Captions are listed from left to right, trailing blanks
    // included.
    void decodesStyles_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("older");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("sound");
        QTest::newRow("0") << 0 << false << QStringList{"&OK"} << 0 << "Infozeichen.wav";
        QTest::newRow("1") << 1 << false << QStringList{"&OK"} << 1 << "Infozeichen.wav";
        QTest::newRow("5 no sound") << 5 << false << QStringList{"&OK"} << 5 << "";
        QTest::newRow("9 no sound") << 9 << false << QStringList{"&OK"} << 9 << "";
        QTest::newRow("13") << 13 << false << QStringList{"&OK", "E&xit "} << 3 << "Ausrufezeichen.wav";
        QTest::newRow("22") << 22 << false << QStringList{"&Ja", "&Nein"} << 2 << "Fragezeichen.wav";
        QTest::newRow("32") << 32 << false << QStringList{"&Ja", "&Nein", "E&xit "} << 2
                            << "Fragezeichen.wav";
        QTest::newRow("44") << 44 << false << QStringList{"&Wiederholen", "E&xit "} << 4
                            << "Stoppzeichen.wav";
        QTest::newRow("53") << 53 << false << QStringList{"&Ignorieren", "&Wiederholen", "E&xit "} << 3
                            << "Ausrufezeichen.wav";
        QTest::newRow("61") << 61 << false << QStringList{"&OK", "B&eenden "} << 1 << "Infozeichen.wav";
        QTest::newRow("75") << 75 << false << QStringList{"&OK", "B&eenden "} << 15 << "";
        QTest::newRow("older 64") << 64 << true << QStringList{"&Ignorieren", "&Wiederholen", "E&xit "} << 14
                                  << "";
        QTest::newRow("older 54") << 54 << true << QStringList{"&Ignorieren", "&Wiederholen", "E&xit "} << 4
                                  << "Stoppzeichen.wav";
        QTest::newRow("older 4") << 4 << true << QStringList{"&OK"} << 4 << "Stoppzeichen.wav";
    }
    void decodesStyles() {
        QFETCH(int, style);
        QFETCH(bool, older);
        QFETCH(QStringList, captions);
        QFETCH(int, icon);
        QFETCH(QString, sound);
        const kit::MsgStyle s = kit::decodeMsgStyle(style, older);
        QCOMPARE(s.icon, icon);
        QCOMPARE(kit::soundOfIcon(s.icon), sound);

        MsgVemoDialog box(older);
        box.prepare(QStringLiteral("Text"), style, 0, QStringLiteral("T"), 0, {}, {});
        QStringList shown;
        QList<QPushButton*> visible;
        // The box is never shown, so isVisible() would be false for every button; isHidden() tells
        // which ones the style has switched off.
        for (int i = 0; i < box.buttonCount(); ++i) {
            if (!box.button(i)->isHidden())
                visible << box.button(i);
        }
        // Button numbers follow the answers, not the places on the box: in style 53 Ignorieren is
        // 4, Wiederholen 5 and Exit 3, yet Exit stands last. Only the x position gives the order
        // the user sees.
        std::sort(visible.begin(), visible.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        for (auto* b : visible)
            shown << b->text();
        QCOMPARE(shown, captions);
        // Icons outside 1 to 4, such as 0, 9 or 15, must leave all four pictures hidden.
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(!box.icon(n)->isHidden(), n == icon);
        QCOMPARE(box.buttonCount(), older ? 6 : 7);
    }

    // Heights and widths are in twips. A line takes 260, with a floor of 900 and a cap of 7700: 4
    // lines give 1040, 11 give 2860, and 30 would give 7800 but stop at 7700. In the rows from 4
    // lines up the window is 1400 higher than the text, and it widens from 6180 to 7725 between 10
    // and 11 lines.
    void sizesFollowTheLineCount_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("textHeight");
        QTest::addColumn<int>("windowHeight");
        QTest::addColumn<int>("windowWidth");
        QTest::newRow("1") << 1 << 900 << 0 << 6180;
        QTest::newRow("4") << 4 << 1040 << 2440 << 6180;
        QTest::newRow("10") << 10 << 2600 << 4000 << 6180;
        QTest::newRow("11") << 11 << 2860 << 4260 << 7725;
        QTest::newRow("30") << 30 << 7700 << 9100 << 7725;
        QTest::newRow("10000") << 10000 << 7700 << 9100 << 7725;
    }
    void sizesFollowTheLineCount() {
        QFETCH(int, lines);
        QFETCH(int, textHeight);
        QFETCH(int, windowHeight);
        QFETCH(int, windowWidth);
        const kit::MsgLayout l = kit::msgLayout(lines);
        QCOMPARE(l.textHeight, textHeight);
        QCOMPARE(l.windowHeight, windowHeight);
        QCOMPARE(l.windowWidth, windowWidth);

        // The real box with a text of so many lines takes the same layout.
        QStringList text;
        for (int i = 0; i < lines; ++i)
            text << QStringLiteral("Zeile %1").arg(i);
        MsgVemoDialog box(false);
        box.prepare(text.join(QStringLiteral("\r\n")), 0, 0, QStringLiteral("T"), 0, {}, {});
        QCOMPARE(box.layoutUsed().textHeight, textHeight);
        QCOMPARE(box.textArea()->height(), platform::twipsToPixelsY(textHeight));
        // The strip must end exactly at the bottom edge, also in the one-line case, where the
        // computed window height is 0.
        QCOMPARE(box.strip()->y() + box.strip()->height(), box.height());
    }

    // The text has 1640 characters and no line break, so counting breaks alone would give the
    // one-line height of 900. More than that shows that wrapped lines are counted.
    void longWordsWrap() {
        MsgVemoDialog box(false);
        const QString longText = QString(40, QLatin1Char('x')).append(QLatin1Char(' ')).repeated(40);
        box.prepare(longText, 0, 0, QStringLiteral("T"), 0, {}, {});
        QVERIFY(box.layoutUsed().textHeight > 900);
    }

    // An action of click and a digit presses the button of that number. The numbers belong to the
    // answers, whatever the style shows: 0 Ok, 1 Ja, 2 Nein, 3 Exit, 4 Ignorieren, 5 Wiederholen,
    // 6 Beenden. Closing the frame gives an empty answer.
    void buttonsAndKeysAnswer_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("answer");
        QTest::newRow("OK returns Ok") << 0 << 0 << "click0"
                                       << "Ok";
        QTest::newRow("Esc answers the default") << 22 << 2 << "esc"
                                                 << "Nein";
        QTest::newRow("Enter on the focused default") << 22 << 1 << "enter"
                                                      << "Ja";
        QTest::newRow("frame close") << 13 << 0 << "close"
                                     << "";
        QTest::newRow("Beenden") << 61 << 0 << "click6"
                                 << "Beenden";
        QTest::newRow("Wiederholen") << 44 << 3 << "click5"
                                     << "Wiederholen";
        QTest::newRow("Ignorieren") << 53 << 3 << "click4"
                                    << "Ignorieren";
        QTest::newRow("Exit") << 32 << 1 << "click3"
                              << "Exit";
    }
    void buttonsAndKeysAnswer() {
        QFETCH(int, style);
        QFETCH(int, defaultButton);
        QFETCH(QString, action);
        QFETCH(QString, answer);
        // A stale value is planted so that the callback can prove that MsgErgebnis is emptied
        // before the box appears.
        kit::MsgErgebnis = QStringLiteral("alt");
        bool seen = false;
        QString ergebnis;
        QWidget* focus = nullptr;
        QWidget* expectedFocus = nullptr;
        whenShown<MsgVemoDialog>([&](MsgVemoDialog* box) {
            seen = true;
            ergebnis = kit::MsgErgebnis;
            focus = box->focusWidget();
            expectedFocus = box->button(defaultButton);
            if (action == "esc") {
                QTest::keyClick(box, Qt::Key_Escape);
            } else if (action == "enter") {
                // Return goes to the focused button, while Esc above goes to the box itself, so
                // the two reach the default button by different routes.
                QTest::keyClick(box->focusWidget(), Qt::Key_Return);
            } else if (action == "close") {
                box->close();
            } else {
                box->button(action.mid(5).toInt())->click();
            }
        });
        QCOMPARE(
            kit::MsgVemo(nullptr, QStringLiteral("Frage?"), style, defaultButton, QStringLiteral("Titel")),
            answer);
        QVERIFY(seen);
        QCOMPARE(ergebnis, QString());
        if (action == "esc" || action == "enter")
            QCOMPARE(focus, expectedFocus);
        QVERIFY(!visibleBox<MsgVemoDialog>());
    }

    // Ways to have no usable default: 7 is one past the last button, 6 is one past it in the older
    // box, and 0 is the OK button, which style 22 does not show.
    void escWithoutDefaultDoesNothing_data() {
        QTest::addColumn<bool>("older");
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("defaultButton");
        QTest::newRow("none") << false << 22 << 7;
        QTest::newRow("default of another set") << false << 22 << 0;
        QTest::newRow("older none") << true << 52 << 6;
    }
    void escWithoutDefaultDoesNothing() {
        QFETCH(bool, older);
        QFETCH(int, style);
        QFETCH(int, defaultButton);
        bool stillOpen = false;
        whenShown<MsgVemoDialog>([&](MsgVemoDialog* box) {
            QTest::keyClick(box, Qt::Key_Escape);
            QTest::keyClick(box, Qt::Key_Return);
            stillOpen = box->isVisible();
            box->button(older ? 5 : 1)->click();
        });
        const QString answer = older ? kit::MsgVemoAlt(nullptr, QStringLiteral("x"), style, defaultButton)
                                     : kit::MsgVemo(nullptr, QStringLiteral("x"), style, defaultButton);
        QVERIFY(stillOpen);
        QCOMPARE(answer, older ? QStringLiteral("Wiederholen") : QStringLiteral("Ja"));
    }

    // A timeout of 2 makes the box non-modal and counts in its caption. Nobody presses anything,
    // so MsgVemo returns an empty string once the count is over.
    void countDownClosesWithEmptyAnswer() {
        QStringList captions;
        whenShown<MsgVemoDialog>([&](MsgVemoDialog* box) {
            // Coming back to the box keeps the count in its caption.
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(box, &activate);
            captions << box->windowTitle();
            QVERIFY(!box->isModal());
            connect(box, &QWidget::windowTitleChanged, box, [&](const QString& t) { captions << t; });
        });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(kit::MsgVemo(nullptr, QStringLiteral("Gleich vorbei"), 1, 0, QStringLiteral("Hinweis"), 2),
                 QString());
        QVERIFY(clock.elapsed() >= 1900);
        QCOMPARE(captions, (QStringList{"Hinweis (2)", "Hinweis (1)", "Hinweis (0)"}));
    }

    // 0 and 1 both mean no countdown: a timeout of 1 is not one second, but a box that waits for
    // its answer.
    void shortTimeoutIsModalWithPlainCaption_data() {
        QTest::addColumn<int>("timeout");
        QTest::newRow("0") << 0;
        QTest::newRow("1") << 1;
    }
    void shortTimeoutIsModalWithPlainCaption() {
        QFETCH(int, timeout);
        QString caption;
        bool modal = false;
        whenShown<MsgVemoDialog>([&](MsgVemoDialog* box) {
            caption = box->windowTitle();
            modal = box->isModal();
            box->button(0)->click();
        });
        QCOMPARE(kit::MsgVemo(nullptr, QStringLiteral("x"), 0, 0, QStringLiteral("Hinweis"), timeout),
                 QStringLiteral("Ok"));
        QCOMPARE(caption, QStringLiteral("Hinweis"));
        QVERIFY(modal);
    }

    // The second box is opened from inside the first one's callback, so two MsgVemo calls are
    // nested. The inner one returns first, the first box must still be up then, and each call must
    // return its own answer. The 30 seconds keep the timeout from ending the first box before its
    // click.
    void secondBoxDuringCountDownKeepsBothAnswers() {
        QString inner;
        whenShown<MsgVemoDialog>([&](MsgVemoDialog* first) {
            whenShown<MsgVemoDialog>([](MsgVemoDialog* second) { second->button(1)->click(); }, first);
            inner = kit::MsgVemo(nullptr, QStringLiteral("Zweite Frage"), 22, 7, QStringLiteral("Zwei"));
            QVERIFY(first->isVisible());
            first->button(3)->click();
        });
        QCOMPARE(kit::MsgVemo(nullptr, QStringLiteral("Erste"), 11, 7, QStringLiteral("Eins"), 30),
                 QStringLiteral("Exit"));
        QCOMPARE(inner, QStringLiteral("Ja"));
    }

    void ownerGoneDuringCountDown() {
        auto* owner = new QWidget;
        owner->show();
        // Fires as soon as events are processed, which happens while MsgVemo waits, so the owner
        // dies under an open box. The call must then return an empty answer and leave no box
        // behind.
        QTimer::singleShot(0, owner, [owner] { delete owner; });
        QCOMPARE(kit::MsgVemo(owner, QStringLiteral("x"), 0, 0, QStringLiteral("T"), 30), QString());
        QVERIFY(!visibleBox<MsgVemoDialog>());
    }

    void tenThousandLinesStayUsable() {
        QStringList lines;
        for (int i = 0; i < 10000; ++i)
            lines << QStringLiteral("Zeile %1 mit etwas Text").arg(i);
        bool wide = false;
        whenShown<MsgVemoDialog>([&](MsgVemoDialog* box) {
            wide = box->isWide();
            box->textArea()->verticalScrollBar()->setValue(box->textArea()->verticalScrollBar()->maximum());
            box->button(0)->click();
        });
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(kit::MsgVemo(nullptr, lines.join(QStringLiteral("\r\n")), 4, 0, QStringLiteral("Lang")),
                 QStringLiteral("Ok"));
        QVERIFY(wide);
    }

    void coloursDefaultWhenMissing_data() {
        QTest::addColumn<QColor>("back");
        QTest::addColumn<QColor>("expected");
        // &HC0C0FF holds blue, green and red from high to low, hence red 255, green 192 and blue
        // 192.
        QTest::newRow("given &HC0C0FF") << QColor(255, 192, 192) << QColor(255, 192, 192);
        QTest::newRow("missing") << QColor() << QColor(227, 234, 244);
    }
    void coloursDefaultWhenMissing() {
        QFETCH(QColor, back);
        QFETCH(QColor, expected);
        MsgVemoDialog box(false);
        box.prepare(QStringLiteral("x"), 0, 0, {}, 0, back, QColor());
        QCOMPARE(box.palette().color(QPalette::Window), expected);
        // Checked in the inactive and disabled groups, since a palette set for the active group
        // alone would change colour when the box loses focus or the area is disabled.
        QCOMPARE(box.textArea()->palette().color(QPalette::Inactive, QPalette::Base), expected);
        QCOMPARE(box.textArea()->palette().color(QPalette::Disabled, QPalette::Text), QColor(0, 35, 53));
    }

    void placedCentredOverTheCaller() {
        QWidget caller;
        caller.setGeometry(200, 150, 800, 600);
        caller.show();
        QPoint topLeft;
        QSize size;
        whenShown<MsgVemoDialog>([&](MsgVemoDialog* box) {
            topLeft = box->pos();
            size = box->frameGeometry().size();
            box->button(0)->click();
        });
        kit::MsgVemo(&caller, QStringLiteral("x"), 0);
        const QRect ref = caller.frameGeometry();
        // The frame of a window not yet shown is unknown, so it may be off by the frame's width.
        QVERIFY(qAbs(topLeft.x() - (ref.x() + (ref.width() - size.width()) / 2)) <= 4);
        QVERIFY(qAbs(topLeft.y() - (ref.y() + (ref.height() - size.height()) / 2)) <= 16);
    }

    // In a test run a box nobody answers ends the run with its text instead of waiting.
    void unansweredBoxEndsTheRun() {
        QProcess child;
        // The child inherits this environment, but with the test mark set and without prepared
        // answers, so that its box finds nobody to answer it.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FOLIVO_TEST"), QStringLiteral("1"));
        env.remove(QStringLiteral("FOLIVO_ANSWERS"));
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(UNANSWERED_BOX), {});
        QVERIFY(child.waitForFinished(30000));
        // Crashing and leaving with an error code both count; a normal end would mean that the box
        // was passed over.
        QVERIFY(child.exitStatus() == QProcess::CrashExit || child.exitCode() != 0);
        const QString err = QString::fromUtf8(child.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("Hinweis")) &&
                     err.contains(QStringLiteral("Niemand antwortet hier.")),
                 qPrintable(err));
    }

    void answeredThroughTheSeamWithSound() {
        // The queued answer replaces the click: no whenShown is needed, even with real boxes
        // allowed.
        platform::enqueueAnswer(QStringLiteral("Nein"));
        QCOMPARE(kit::MsgVemo(nullptr, QStringLiteral("Löschen?"), 22, 2, QStringLiteral("Frage")),
                 QStringLiteral("Nein"));
        QCOMPARE(platform::shownLog().size(), 1);
        QCOMPARE(platform::shownLog().first().mid(1), (QStringList{"Frage", "Löschen?"}));
        QCOMPARE(platform::soundsPlayed().size(), 1);
        QVERIFY(platform::soundsPlayed().first().endsWith(QStringLiteral("Fragezeichen.wav")));

        platform::enqueueAnswer(QString());
        // Drops the record of the call above, which init() does not touch, so that exactly one
        // call remains below.
        kit::clearMsgVemoCalls();
        QCOMPARE(kit::MsgVemoAlt(nullptr, QStringLiteral("x"), 7, 6, QStringLiteral("Alt"), 1,
                                 QColor(255, 192, 192)),
                 QString());
        // Still the one from the first call, since style 7 has no sound.
        QCOMPARE(platform::soundsPlayed().size(), 1);
        QCOMPARE(kit::msgVemoCalls().size(), 1);
        const kit::MsgVemoCall call = kit::msgVemoCalls().first();
        QCOMPARE(call.style, 7);
        QCOMPARE(call.defaultButton, 6);
        QCOMPARE(call.title, QStringLiteral("Alt"));
        QCOMPARE(call.back, QColor(255, 192, 192));
        QCOMPARE(call.fore, QColor(0, 35, 53));
        QVERIFY(call.older);
    }
};

QTEST_MAIN(TestMsgVemo)
#include "tst_msgvemo.moc"
