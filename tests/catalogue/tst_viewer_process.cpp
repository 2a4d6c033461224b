#include "CatalogueFixture.h"

#include "platform/SettingsStore.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

// The program as a user starts it: one instance, a second start only says so and ends.
class TestViewerProcess : public QObject {
    Q_OBJECT
private slots:
    void secondStartEnds();
    void shippedFilesReadableByEveryone();
    void startsForAnotherAccount();
};

void TestViewerProcess::secondStartEnds() {
    QTemporaryDir dir;
    const QString storage = dir.path() + "/speicher/";
    QDir().mkpath(storage);
    platform::SettingsStore settings("FolivoView");
    settings.write("EinstellungSpeicherPfad", storage);
    settings.remove("ProgrammName");
    const QString db = dir.path() + "/Mein Katalog.mdb";
    {
        CatalogueFixture fx; // only to make the file; the child keeps its own folders
        fx.makeCatalogue(db, {{{"Autor", "A"}, {"Titel", "T"}}});
        platform::SettingsStore::setFolderForTests({});
    }

    const QString program = QStringLiteral(FOLIVO_BIN_DIR) + "/FolivoView";
    QProcess first;
    first.start(program, {db});
    QVERIFY(first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!platform::SettingsStore("FolivoView").read("ProgrammName").isEmpty(), 60000);

    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FOLIVO_ANSWERS", "Ok");
    second.setProcessEnvironment(env);
    second.start(program, {db});
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    // The command-line start leaves the stored path alone.
    QVERIFY(platform::SettingsStore("FolivoView").read("BuchPfad").isEmpty());

    first.terminate();
    if (!first.waitForFinished(10000))
        first.kill();
    first.waitForFinished(10000);
}

// What the build puts beside the programs is read by every account of the machine, not only by
// the one that built or installed it.
void TestViewerProcess::shippedFilesReadableByEveryone() {
    const QString bin = QStringLiteral(FOLIVO_BIN_DIR);
    QStringList closed;
    QDirIterator it(bin, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QFile::Permissions p = info.permissions();
        if (info.isDir() ? !(p & QFile::ReadOther) || !(p & QFile::ExeOther) : !(p & QFile::ReadOther))
            closed << QString("%1 %2").arg(info.filePath()).arg(int(p), 0, 16);
        files += info.isFile();
    }
    QVERIFY(files > 10);
    QVERIFY2(closed.isEmpty(), qPrintable(closed.join('\n')));
}

// An account that did not build the suite (here "nobody") starts the program from the shared
// program folder, which it may not write: its catalogue is a copy of the shipped empty one in its
// own data folder, readable by it alone.
void TestViewerProcess::startsForAnotherAccount() {
    if (::geteuid() != 0)
        QSKIP("switching to another account needs root");
    const QString setpriv = QStandardPaths::findExecutable("setpriv");
    if (setpriv.isEmpty())
        QSKIP("setpriv is missing");
    const uint nobody = 65534;
    const QString program = QStringLiteral(FOLIVO_BIN_DIR) + "/FolivoView";
    // A checkout below a folder closed to other accounts (a home of mode 700) cannot show this.
    QProcess reach;
    reach.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "--", "test", "-x", program});
    QVERIFY(reach.waitForFinished(10000));
    if (reach.exitCode() != 0)
        QSKIP("the build folder is not reachable for another account");
    QTemporaryDir dir(QDir::tempPath() + "/folivo_account_XXXXXX");
    QVERIFY(dir.isValid());
    const QString home = dir.path() + "/home";
    for (const QString& sub : {QString(), QString("/config"), QString("/data"), QString("/run")}) {
        QVERIFY(QDir().mkpath(home + sub));
        QVERIFY(::chown(QFile::encodeName(home + sub).constData(), nobody, nobody) == 0);
    }
    QVERIFY(::chmod(QFile::encodeName(home + "/run").constData(), 0700) == 0);
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0755) == 0);

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(home);
    child.start(setpriv, {"--reuid=65534", "--regid=65534", "--clear-groups", "--", program});
    QVERIFY(child.waitForStarted());

    platform::SettingsStore::setFolderForTests(home + "/config/Folivo/");
    auto buchPfad = [] { return platform::SettingsStore("FolivoView").read("BuchPfad"); };
    const bool opened = QTest::qWaitFor(
        [&] {
            const QString p = buchPfad();
            return child.state() != QProcess::Running || (p.endsWith("/Buch.mdb") && QFileInfo(p).isFile());
        },
        60000);
    const QString p = buchPfad();
    const QByteArray said = child.readAllStandardError();
    child.terminate();
    if (!child.waitForFinished(10000))
        child.kill();
    child.waitForFinished(10000);
    platform::SettingsStore::setFolderForTests({});
    QVERIFY2(opened && p.endsWith("/Buch.mdb") && QFileInfo(p).isFile(),
             qPrintable(QString("BuchPfad \"%1\"; %2").arg(p, QString::fromLocal8Bit(said.right(2000)))));
    QVERIFY2(p.startsWith(home), qPrintable(p));
    const QFileInfo working(p);
    QCOMPARE(working.ownerId(), nobody);
    QCOMPARE(working.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
}

QTEST_MAIN(TestViewerProcess)
#include "tst_viewer_process.moc"
