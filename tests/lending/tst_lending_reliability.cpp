// Loans are what a club's books hang on: a loan is stored whole or not at all, whatever cuts the
// program off; two programs on one lending database lose and double nothing; a lock held by the
// other program is waited for briefly and then reported; the lists of earlier entries are the
// owner's alone and never written half.
#include "LendingFixture.h"

#include "kit/MsgVemo.h"
#include "lending/LoanStore.h"
#include "lending/PhraseBox.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>

#include <sys/stat.h>

namespace {

const QStringList kRow = {"Ausleihung", "Zurueck", "Rueckgabe", "KD", "Name", "Ort", "ISBN", "Titel", "Info"};

// Opened as the next window opens it: a writer killed inside a write leaves its journal, which
// only a writable open rolls back (a read-only one is refused until then).
QString integrity(const QString& path) {
    data::Database db;
    if (!db.open(path))
        return db.lastError().text();
    return db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
}

// Every box shown since the last clear, title and text, for a failure's message.
QString boxTexts() {
    QStringList out;
    for (const kit::MsgVemoCall& call : kit::msgVemoCalls())
        out << call.title + ": " + call.text;
    return QString::number(out.size()) + " box(es) " + out.join(" | ");
}

} // namespace

class TestLendingReliability : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QVERIFY2(platform::takeAnswer() == std::nullopt, "an answer was left unused"); }
    void loanKilledAtEveryStep();
    void loansKilledAnyTime();
    void lockIsWaitedForThenReported();
    void twoWindowsOnOneDatabase();
    void returnOfALoanChangedMeanwhile();
    void phraseFiles_data();
    void phraseFiles();
    void phraseFileUnreadableIsNotOverwritten_data();
    void phraseFileUnreadableIsNotOverwritten();

private:
    QString runChild(const QStringList& args, int* exitCode = nullptr, bool* crashed = nullptr) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(LENDING_CHILD), args);
        if (!child.waitForFinished(120000))
            child.kill();
        if (exitCode)
            *exitCode = child.exitCode();
        if (crashed)
            *crashed = child.exitStatus() == QProcess::CrashExit;
        return QString::fromUtf8(child.readAllStandardOutput());
    }
};

void TestLendingReliability::loanKilledAtEveryStep() {
    LendingFixture fx;
    const QString db = fx.makeLending(fx.root() + "Verein.mdb", {});
    fx.setSetting("KorbanetPfad", db);
    const QStringList args{"loan", fx.settingsFolder(), fx.storage()};
    int code = -1;
    const QString full = runChild(args + QStringList{"0"}, &code);
    QCOMPARE(code, 0);
    QVERIFY2(full.contains("points="), qPrintable(full));
    const long points = full.section("points=", 1).trimmed().toLong();
    QVERIFY(points >= 3);
    const QString whole = "2024.12.15| |2025.01.14|42|Muster|Köln|3-12-345678-9|Effi Briest| ";
    QCOMPARE(LendingFixture::rows(db, kRow), QStringList{whole});

    for (long k = 1; k <= points; ++k) {
        fx.makeLending(db, {});
        bool crashed = false;
        runChild(args + QStringList{QString::number(k)}, nullptr, &crashed);
        QVERIFY(crashed);
        QCOMPARE(integrity(db), QString("ok"));
        const QStringList rows = LendingFixture::rows(db, kRow);
        // Until the commit nothing, from it on the whole loan.
        QCOMPARE(rows, k == points ? QStringList{whole} : QStringList{});
    }
}

void TestLendingReliability::loansKilledAnyTime() {
    LendingFixture fx;
    const QString db = fx.makeLending(fx.root() + "Verein.mdb", {});
    fx.setSetting("KorbanetPfad", db);
    auto* random = QRandomGenerator::global();
    for (int run = 0; run < 6; ++run) {
        QProcess child;
        child.start(QStringLiteral(LENDING_CHILD), {"loans", fx.settingsFolder(), fx.storage(), "100000"});
        QVERIFY(child.waitForStarted());
        // Cut off somewhere between two loans or inside one.
        QTest::qWait(int(400 + random->bounded(600)));
        child.kill();
        child.waitForFinished();
        const QStringList reported =
            QString::fromUtf8(child.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(integrity(db), QString("ok"));
        const QStringList rows = LendingFixture::rows(db, {"KD", "Name", "Ausleihung", "Rueckgabe", "Titel"});
        QSet<QString> stored;
        for (const QString& r : rows) {
            const QStringList cells = r.split('|');
            // Every row whole.
            QCOMPARE(cells.at(1), "Kunde " + cells.at(0));
            QCOMPARE(cells.at(2), QString("2024.12.15"));
            QCOMPARE(cells.at(4), QString("Effi Briest"));
            stored << cells.at(0);
        }
        // No loan the program reported stored is missing, none is there twice.
        for (const QString& line : reported)
            QVERIFY2(stored.contains(line.section(' ', 1)), qPrintable(line));
        QCOMPARE(stored.size(), rows.size());
        // At most the loan under way when the cut came is there without its report.
        QVERIFY(rows.size() <= reported.size() + 1);
        fx.makeLending(db, {});
    }
}

void TestLendingReliability::lockIsWaitedForThenReported() {
    LendingFixture fx;
    Desk desk(fx);
    // A lock held longer than the wait: the loan is reported as not stored.
    QProcess holder;
    holder.start(QStringLiteral(LENDING_CHILD), {"lock", desk.path, "8000"});
    QVERIFY(holder.waitForReadyRead(30000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("gesperrt"));
    desk.type(7, "Muster");
    platform::enqueueAnswer("Ok");
    QElapsedTimer waited;
    waited.start();
    desk.click(10);
    const qint64 ms = waited.elapsed();
    QVERIFY(ms >= lending::kLockWaitMs - 100);
    QCOMPARE(kit::msgVemoCalls().size(), 1);
    const kit::MsgVemoCall box = kit::msgVemoCalls().first();
    QVERIFY2(box.text.contains("von einem anderen Programm benutzt") &&
                 box.text.contains("nicht gespeichert"),
             qPrintable(box.text));
    QCOMPARE(box.style, 4);
    holder.waitForFinished(30000);
    QCOMPARE(LendingFixture::rows(desk.path, {"Name"}), QStringList{});

    // A short lock is simply waited for.
    kit::clearMsgVemoCalls();
    QProcess brief;
    brief.start(QStringLiteral(LENDING_CHILD), {"lock", desk.path, "500"});
    QVERIFY(brief.waitForReadyRead(30000));
    desk.click(10);
    brief.waitForFinished(30000);
    QVERIFY(kit::msgVemoCalls().isEmpty());
    QCOMPARE(LendingFixture::rows(desk.path, {"Name"}), QStringList{"Muster"});
}

void TestLendingReliability::twoWindowsOnOneDatabase() {
    LendingFixture fx;
    Desk a(fx);
    Desk b(fx, a.path);
    for (int k = 0; k < 5; ++k) {
        a.type(7, QString("A%1").arg(k));
        a.click(10);
        b.type(7, QString("B%1").arg(k));
        b.click(10);
    }
    QStringList names = LendingFixture::rows(a.path, {"Name"});
    names.sort();
    QCOMPARE(names, (QStringList{"A0", "A1", "A2", "A3", "A4", "B0", "B1", "B2", "B3", "B4"}));
    // After a refresh each window shows the other's loans.
    b.window->chkTabelle->click(); // unticking "A-Z" shows the whole table
    QCOMPARE(b.window->grid().rows(), 11);
    QCOMPARE(fx.setting("AusleihungTopRow"), QString("0"));
    QVERIFY(kit::msgVemoCalls().isEmpty());
}

void TestLendingReliability::returnOfALoanChangedMeanwhile() {
    LendingFixture fx;
    Desk a(fx, {{{"KD", "8"}, {"Name", "Muster"}, {"ISBN", "3-12-345678-9"}, {"Ausleihung", "2024.12.01"}}});
    a.clickGridRow(1);
    // The other program gives the same loan back first.
    data::Database other;
    QVERIFY(other.open(a.path));
    QVERIFY(other.execute("UPDATE Ausleihtabelle SET Zurueck = '2024.12.10'"));
    other.close();
    platform::enqueueAnswer("Ja");
    platform::enqueueAnswer("Ok");
    a.click(12);
    QCOMPARE(LendingFixture::rows(a.path, {"Zurueck"}), QStringList{"2024.12.10"});
    QVERIFY(kit::msgVemoCalls().last().text.contains("inzwischen"));
    QCOMPARE(a.window->kunde(1), QString(" "));
}

void TestLendingReliability::phraseFiles_data() {
    QTest::addColumn<QByteArray>("content"); // "<missing>" for no file
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("missing") << QByteArray("<missing>") << QStringList{};
    QTest::newRow("empty") << QByteArray() << QStringList{};
    QTest::newRow("UTF-8") << QByteArray("Müller\nSchäfer\n") << QStringList{"Müller", "Schäfer"};
    QTest::newRow("Windows-1252, CR LF")
        << QByteArray("M\xfcller\r\nGro\xdf\r\n") << QStringList{"Müller", "Groß"};
    QByteArray many;
    QStringList manyLines;
    for (int i = 0; i < 100000; ++i) {
        many += "Name " + QByteArray::number(i) + '\n';
        if (i < 3)
            manyLines << QString("Name %1").arg(i);
    }
    QTest::newRow("100000 lines") << many << manyLines;
}

void TestLendingReliability::phraseFiles() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    LendingFixture fx;
    const QString file = fx.storage() + "ausName.dat";
    if (content != "<missing>") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        QFile::setPermissions(file, QFile::permissions(file) | QFileDevice::ReadOther);
    }
    Desk desk(fx);
    auto* name = qobject_cast<lending::PhraseBox*>(desk.window->txtKunde[7]);
    QVERIFY(name);
    QCOMPARE(name->phraseFile(), file);
    const QStringList before = name->phrases();
    QCOMPARE(before.mid(0, expected.size()), expected);
    const int count = int(before.size());

    // A name typed and left is added once; the file is rewritten whole, the owner's alone.
    desk.paste(7, "Zoë O'Neill");
    desk.window->txtKunde[9]->setFocus();
    desk.paste(7, "Zoë O'Neill");
    desk.window->txtKunde[9]->setFocus();
    QCOMPARE(name->phrases().size(), count + 1);
    const QStringList onDisk = lending::readPhrases(file);
    QCOMPARE(onDisk.size(), count + 1);
    QVERIFY(onDisk.contains("Zoë O'Neill"));
    for (const QString& e : expected)
        QVERIFY(onDisk.contains(e));
    struct stat st {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    QCOMPARE(int(st.st_mode & 0777), 0600);
    QVERIFY(!QFile::exists(file + ".teil"));
}

void TestLendingReliability::phraseFileUnreadableIsNotOverwritten_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("list");
    QTest::newRow("past the size limit") << "large"
                                         << "ausOrt.dat";
    QTest::newRow("FIFO") << "fifo"
                          << "ausOrt.dat";
    QTest::newRow("link to /dev/zero") << "zero"
                                       << "ausName.dat";
    QTest::newRow("folder") << "folder"
                            << "ausOrt.dat";
}

// Whoever runs the program, root included: a list that was not read is named once and never
// replaced by one holding only what was typed since.
void TestLendingReliability::phraseFileUnreadableIsNotOverwritten() {
    QFETCH(QString, kind);
    QFETCH(QString, list);
    LendingFixture fx;
    const QString file = fx.storage() + list;
    QByteArray large;
    if (kind == "large") {
        for (int i = 0; large.size() <= 5 * 1024 * 1024; ++i)
            large += "Ort " + QByteArray::number(i).rightJustified(60, '0') + '\n';
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(large), large.size());
        f.close();
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    } else if (kind == "zero") {
        QVERIFY(QFile::link("/dev/zero", file));
    } else {
        QVERIFY(QDir().mkpath(file));
    }
    kit::clearMsgVemoCalls();
    platform::enqueueAnswer("Ok");
    Desk desk(fx);
    QVERIFY2(kit::msgVemoCalls().size() == 1, qPrintable(boxTexts()));
    QCOMPARE(kit::msgVemoCalls().first().title, QString("frmAusleihung_Form_Load"));
    QVERIFY2(kit::msgVemoCalls().first().text.contains(file), qPrintable(kit::msgVemoCalls().first().text));
    QVERIFY(kit::msgVemoCalls().first().text.contains("nicht gelesen"));

    const int field = list == "ausOrt.dat" ? 9 : 7;
    desk.type(field, "Berlin");
    desk.window->txtKunde[field == 9 ? 7 : 9]->setFocus();
    desk.type(field, "Bremen");
    desk.window->txtKunde[field == 9 ? 7 : 9]->setFocus();
    QCOMPARE(kit::msgVemoCalls().size(), 1);
    const QFileInfo after(file);
    if (kind == "large") {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == large);
    } else if (kind == "fifo") {
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(file).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
    } else if (kind == "zero") {
        QCOMPARE(after.symLinkTarget(), QString("/dev/zero"));
    } else {
        QVERIFY(after.isDir());
    }
    QVERIFY(!QFile::exists(file + ".teil"));
}

QTEST_MAIN(TestLendingReliability)
#include "tst_lending_reliability.moc"
