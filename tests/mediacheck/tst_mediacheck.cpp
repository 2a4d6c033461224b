/*
 * Tests the check for a Qt Multimedia playback backend and the box shown when none is found. One
 * test points the check at a made-up folder, one compares the package named in the box with what
 * dpkg reports, and one runs the built program. The folder override, the queued answers and the
 * log of shown boxes outlive a single test, so cleanup() resets them after each.
 */
#include "mediacheck/MediaCheck.h"
#include "platform/TestSeam.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TstMediaCheck : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void pruefung_data();
    void pruefung();
    void paketStimmt();
    void programmEndet();
};

void TstMediaCheck::cleanup() {
    mediacheck::setPluginOrdnerForTests({});
    platform::clearAnswers();
    platform::clearShownLog();
}

void TstMediaCheck::pruefung_data() {
    QTest::addColumn<QStringList>("dateien");
    QTest::addColumn<bool>("ordnerDa");
    QTest::addColumn<bool>("meldung");

    QTest::newRow("backend plugin") << QStringList{"libgstreamermediaplugin.so"} << true << false;
    // File names on Linux differ by letter case, so the check has to ignore case itself to accept
    // this one.
    QTest::newRow("name in capitals") << QStringList{"LIBFFMPEGMEDIAPLUGIN.SO"} << true << false;
    QTest::newRow("empty folder") << QStringList() << true << true;
    QTest::newRow("no library") << QStringList{"liesmich.txt"} << true << true;
    QTest::newRow("folder missing") << QStringList() << false << true;
}

void TstMediaCheck::pruefung() {
    QFETCH(QStringList, dateien);
    QFETCH(bool, ordnerDa);
    QFETCH(bool, meldung);
    QTemporaryDir tmp;
    const QString ordner = tmp.path() + "/multimedia";
    // The case without a folder lists no files either, so nothing is opened in a place that does
    // not exist.
    if (ordnerDa)
        QDir().mkpath(ordner);
    for (const QString& datei : dateien) {
        QFile f(ordner + "/" + datei);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    mediacheck::setPluginOrdnerForTests(ordner);
    platform::clearShownLog();
    // An answer is queued only where a box is due; Main() has to find it there when it asks.
    if (meldung)
        platform::enqueueAnswer("Ok");

    QCOMPARE(mediacheck::MediaPlayerVorhanden(), !meldung);
    mediacheck::Main();
    const QList<QStringList> gezeigt = platform::shownLog();
    QCOMPARE(gezeigt.size(), meldung ? 1 : 0);
    if (meldung) {
        // It names what this system lacks and where to get it, not the earlier platform's player.
        QCOMPARE(gezeigt.first().at(1), QStringLiteral("Quandel"));
        // In a logged box, entry 1 is the title and entry 2 the text.
        QCOMPARE(
            gezeigt.first().at(2),
            QStringLiteral("Auf Ihrem System ist die Medienwiedergabe von Qt Multimedia nicht installiert!"
                           "\r\n\r\nSie kommt mit dem Debian-Paket \"libqt6multimedia6\"."));
    }
}

void TstMediaCheck::paketStimmt() {
    // The package the box names is the one that brings the backends on this system.
    const QString dpkg = QStandardPaths::findExecutable("dpkg");
    QStringList plugins;
    for (const QString& ordner : mediacheck::pluginOrdner()) {
        for (const QString& name : QDir(ordner).entryList({"*.so"}, QDir::Files))
            plugins << ordner + name;
    }
    if (dpkg.isEmpty() || plugins.isEmpty())
        QSKIP("no dpkg or no multimedia backend installed here");
    QProcess abfrage;
    // dpkg -S prints "package: path", or "package:arch: path", for each file it knows, and the
    // prefix tested below fits both. Files that belong to no package are reported on the error
    // channel and so are not judged.
    abfrage.start(dpkg, QStringList{"-S"} + plugins);
    QVERIFY(abfrage.waitForFinished(60000));
    const QString antwort = QString::fromLocal8Bit(abfrage.readAllStandardOutput());
    for (const QString& zeile : antwort.split('\n', Qt::SkipEmptyParts))
        QVERIFY2(zeile.startsWith("libqt6multimedia6:"), qPrintable(zeile));
    QVERIFY(mediacheck::FehltText.contains("\"libqt6multimedia6\""));
}

void TstMediaCheck::programmEndet() {
    // With the box answered, the program ends on its own whatever this system has installed.
    QProcess quandel;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The box takes its answer from this variable, as no one is there to click in the child
    // process.
    env.insert("FOLIVO_ANSWERS", "Ok");
    quandel.setProcessEnvironment(env);
    quandel.start(QStringLiteral(FOLIVO_BIN_DIR "/Quandel"), {});
    QVERIFY(quandel.waitForFinished(60000));
    QCOMPARE(quandel.exitStatus(), QProcess::NormalExit);
    QCOMPARE(quandel.exitCode(), 0);
}

QTEST_MAIN(TstMediaCheck)
#include "tst_mediacheck.moc"
