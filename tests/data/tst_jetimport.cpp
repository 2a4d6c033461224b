#include "data/Database.h"
#include "data/JetConversion.h"
#include "data/JetImport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace data;

namespace {

const QString kJetDir = QStringLiteral(FOLIVO_TESTDATA "/jet/");

QStringList runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// One CSV line of the export tool (quotes doubled, control characters escaped with -e).
QStringList parseCsvLine(const QString& line, QList<bool>* quotedOut) {
    QStringList out;
    QList<bool> quoted;
    int i = 0;
    while (i <= line.size()) {
        QString field;
        bool q = false;
        if (i < line.size() && line[i] == u'"') {
            q = true;
            ++i;
            while (i < line.size()) {
                if (line[i] == u'"') {
                    if (i + 1 < line.size() && line[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        } else {
            while (i < line.size() && line[i] != u',')
                field += line[i++];
        }
        out << field;
        quoted << q;
        ++i; // the comma
    }
    *quotedOut = quoted;
    return out;
}

QString escaped(QString s) {
    s.replace(u'\\', QStringLiteral("\\\\"));
    s.replace(u'\r', QStringLiteral("\\r"));
    s.replace(u'\n', QStringLiteral("\\n"));
    s.replace(u'\t', QStringLiteral("\\t"));
    return s;
}

} // namespace

class TestJetImport : public QObject {
    Q_OBJECT
private slots:
    void matchesExportTool_data();
    void matchesExportTool();
    void datesBefore1900();
    void nullApartFromEmptyText();
    void badFiles_data();
    void badFiles();
    void diskFullLeavesNoTarget();
    void conversionInPlace_data();
    void conversionInPlace();

private:
    QTemporaryDir m_dir;
};

void TestJetImport::matchesExportTool_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("Jet 3") << "nwind-jet3.mdb";
    QTest::newRow("Jet 4") << "datetest-jet4.mdb";
}

void TestJetImport::matchesExportTool() {
    QFETCH(QString, file);
    const QString source = kJetDir + file;
    const QByteArray before = [&] {
        QFile f(source);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    const QString target = m_dir.filePath(file + ".sqlite");
    const ImportResult r = importJetDatabase(source, target);
    QVERIFY2(r.ok, qPrintable(r.error.text()));
    const QStringList tables = runTool("mdb-tables", {"-1", source});
    QCOMPARE(QSet<QString>(r.tables.begin(), r.tables.end()), QSet<QString>(tables.begin(), tables.end()));

    Database db;
    QVERIFY(db.open(target));
    qint64 checked = 0;
    for (const QString& table : tables) {
        const QStringList lines = runTool("mdb-export", {"-e", "-b", "hex", "-T", "%Y-%m-%d %H:%M:%S", "-D",
                                                         "%Y-%m-%d %H:%M:%S", source, table});
        QVERIFY(!lines.isEmpty());
        QList<bool> q;
        const QStringList header = parseCsvLine(lines.first(), &q);
        QCOMPARE(db.columns(table), header);
        Query rows(db, QStringLiteral("select * from [%1] order by rowid").arg(table));
        for (int l = 1; l < lines.size(); ++l) {
            QVERIFY2(rows.next(), qPrintable(table + ": fewer rows than the export"));
            QList<bool> quoted;
            const QStringList expected = parseCsvLine(lines[l], &quoted);
            QCOMPARE(expected.size(), header.size());
            for (int c = 0; c < header.size(); ++c) {
                const QString where = QStringLiteral("%1 row %2 column %3").arg(table).arg(l).arg(header[c]);
                const QVariant v = rows.value(c);
                const QString e = expected[c];
                if (e.startsWith(QStringLiteral("1900-01-00")))
                    continue; // the export tool's own fault before 1900, checked by hand below
                if (!v.isValid()) {
                    QVERIFY2(e.isEmpty() && !quoted[c], qPrintable(where + ": Null, export has " + e));
                } else if (v.typeId() == QMetaType::QByteArray) {
                    QCOMPARE(QString::fromLatin1(v.toByteArray().toHex().toUpper()), e);
                } else if (v.typeId() == QMetaType::Double) {
                    QVERIFY2(qAbs(v.toDouble() - e.toDouble()) <= 1e-6 * qMax(1.0, qAbs(e.toDouble())),
                             qPrintable(where + ": " + v.toString() + " vs " + e));
                } else if (v.typeId() == QMetaType::LongLong) {
                    QCOMPARE(v.toLongLong(), e.toLongLong());
                } else {
                    QVERIFY2(escaped(v.toString()) == e,
                             qPrintable(where + ": '" + v.toString() + "' vs '" + e + "'"));
                }
                ++checked;
            }
        }
        QVERIFY2(!rows.next(), qPrintable(table + ": more rows than the export"));
    }
    QVERIFY(checked > 0);
    QFile f(source);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before); // the original is only read
}

// The export tool prints "1900-01-00" for these; the stored day numbers say otherwise.
void TestJetImport::datesBefore1900() {
    const QString target = m_dir.filePath("dates.sqlite");
    QVERIFY(importJetDatabase(kJetDir + "datetest-jet4.mdb", target).ok);
    Database db;
    QVERIFY(db.open(target));
    const auto at = [&](int id, const char* col) {
        return db.scalar(QStringLiteral("select %1 from DateTest where IDCol = ?").arg(col), {id}).toString();
    };
    QCOMPARE(at(1, "DateTimeCol"), QStringLiteral("2021-12-02 00:00:00"));
    QCOMPARE(at(2, "DateTimeCol"), QStringLiteral("9999-01-01 00:00:00"));
    QCOMPARE(at(3, "DateTimeCol"), QStringLiteral("1898-01-01 00:00:00"));
    QCOMPARE(at(3, "DateCol"), QStringLiteral("1899-01-01 00:00:00"));
    QCOMPARE(at(3, "TimeCol"), QStringLiteral("1900-01-01 00:00:00")); // the one the export tool gets right
    QCOMPARE(at(4, "DateTimeCol"), QStringLiteral("0632-01-01 00:00:00"));
    QCOMPARE(at(4, "TimeCol"), QStringLiteral("0634-01-01 00:00:00"));
}

void TestJetImport::nullApartFromEmptyText() {
    const QString target = m_dir.filePath("nulls.sqlite");
    QVERIFY(importJetDatabase(kJetDir + "nwind-jet3.mdb", target).ok);
    Database db;
    QVERIFY(db.open(target));
    // Customers without a region keep Null there; nothing became an empty text by accident.
    QVERIFY(db.scalar("select count(*) from Customers where Region is null").toInt() > 0);
    QCOMPARE(db.scalar("select count(*) from Customers where Region = ''").toInt(), 0);
    QCOMPARE(db.scalar("select count(*) from Customers where CompanyName is null").toInt(), 0);
}

void TestJetImport::badFiles_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("number");
    const QByteArray jet = [] {
        QFile f(kJetDir + "nwind-jet3.mdb");
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QTest::newRow("zero-length") << QByteArray() << JetError::NotDatabase;
    QTest::newRow("not a database") << QByteArray("hello world") << JetError::NotDatabase;
    QTest::newRow("truncated") << jet.left(jet.size() / 3 + 17) << JetError::Corrupt;
    QTest::newRow("only the header page") << jet.left(2048) << JetError::Corrupt;
}

void TestJetImport::badFiles() {
    QFETCH(QByteArray, content);
    QFETCH(int, number);
    const QString source = m_dir.filePath(QStringLiteral("bad_%1.mdb").arg(QTest::currentDataTag()));
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    const QString target = source + ".sqlite";
    const ImportResult r = importJetDatabase(source, target);
    QVERIFY(!r.ok);
    QCOMPARE(r.error.number, number);
    QVERIFY(!QFileInfo::exists(target));
}

void TestJetImport::diskFullLeavesNoTarget() {
    const QString target = m_dir.filePath("full.sqlite");
    Database::setFailWritesAfterForTests(40000);
    const ImportResult r = importJetDatabase(kJetDir + "nwind-jet3.mdb", target);
    Database::setFailWritesAfterForTests(-1);
    QVERIFY(!r.ok);
    QCOMPARE(r.error.number, JetError::NoSpace);
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo::exists(target + "-journal"));
}

void TestJetImport::conversionInPlace_data() {
    QTest::addColumn<bool>("whole");
    QTest::newRow("converted") << true;
    QTest::newRow("cut-off file stays as it was") << false;
}

void TestJetImport::conversionInPlace() {
    QFETCH(bool, whole);
    if (!QFileInfo::exists(kJetDir + "nwind-jet3.mdb"))
        QSKIP("the shared test data (../shared/testdata/jet) is absent");
    QFile source(kJetDir + "nwind-jet3.mdb");
    QVERIFY(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll();
    if (!whole)
        bytes = bytes.left(bytes.size() / 3 + 17);
    const QString path = m_dir.filePath(QStringLiteral("Alt %1.mdb").arg(whole));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();

    const DbError error = convertJetDatabase(path);
    QCOMPARE(error.isError(), !whole);
    QVERIFY(!QFileInfo::exists(conversionTempPath(path)));
    QCOMPARE(conversionCopyPath(path), m_dir.filePath(QStringLiteral("Alt %1_Kopie.mdb").arg(whole)));
    QVERIFY(conversionQuestion(path).contains(QStringLiteral("Alt %1_Kopie.mdb").arg(whole)));
    QFile now(path);
    QVERIFY(now.open(QIODevice::ReadOnly));
    if (!whole) {
        QCOMPARE(now.readAll(), bytes);
        return;
    }
    QVERIFY(Database::isSqliteFile(path));
    Database db;
    QVERIFY(db.open(path, Database::Mode::ReadOnly));
    QVERIFY(db.tables().contains(QStringLiteral("Customers")));
    QFile copy(conversionCopyPath(path));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), bytes);
}

QTEST_GUILESS_MAIN(TestJetImport)
#include "tst_jetimport.moc"
