/*
 * Checks how a list of texts is kept in the settings as a count key plus one numbered key for each
 * entry, and how two folder names are derived. The count key holds the last index, not the size:
 * "0" is one entry and "-1" an empty list. lesen() writes the keys by hand to reach odd states,
 * while the writing tests go through listeSchreiben() and look at the raw keys. init() points the
 * settings at a fresh temporary folder, so a store has to be created inside a test method, after
 * that call.
 */
#include "backup/TreskoModul.h"
#include "platform/Paths.h"
#include "platform/SettingsStore.h"

#include "../fixtures/FileActivity.h"

#include <QTemporaryDir>
#include <QTest>

using namespace backup;

class TstListStorage : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lesen_data();
    void lesen();
    void schreibenUndLesen();
    void langeListeEinmalGeschrieben();
    void programmOrdnerName_data();
    void programmOrdnerName();
    void systemPfad();

private:
    // Held by pointer so that init() can replace it for each row; the folder of the row before is
    // removed with the old object.
    std::unique_ptr<QTemporaryDir> m_tmp;
};

void TstListStorage::init() {
    m_tmp = std::make_unique<QTemporaryDir>();
    platform::SettingsStore::setFolderForTests(m_tmp->path());
}

void TstListStorage::cleanup() {
    platform::SettingsStore::setFolderForTests({});
    platform::setSystemFolder({});
}

// Pads to at least three digits: 0 gives "e000", while 4999 gives "e4999".
static QStringList nummeriert(int n) {
    QStringList liste;
    for (int i = 0; i < n; ++i)
        liste << QStringLiteral("e%1").arg(i, 3, 10, QLatin1Char('0'));
    return liste;
}

void TstListStorage::lesen_data() {
    QTest::addColumn<QString>("anzahl");        // "<fehlt>": no count key
    QTest::addColumn<QStringList>("eintraege"); // "<fehlt>": no entry key
    QTest::addColumn<bool>("leereAuslassen");
    QTest::addColumn<QStringList>("erwartet");

    QTest::newRow("one entry") << "0" << QStringList{".zip"} << false << QStringList{".zip"};
    QTest::newRow("empty list") << "-1" << QStringList{".zip"} << false << QStringList();
    QTest::newRow("no count") << "<fehlt>" << QStringList{".zip"} << false << QStringList();
    // A count that is no number reads as an empty list, although entries exist; blanks around a
    // number, as in the next row, do no harm.
    QTest::newRow("count a word") << "zwei" << QStringList{"a", "b", "c"} << false << QStringList();
    QTest::newRow("count with blanks") << " 1 " << QStringList{"a", "b"} << false << QStringList{"a", "b"};
    QTest::newRow("negative") << "-7" << QStringList{"a"} << false << QStringList();
    // The gap stays as an empty entry, so "c" keeps its index 2.
    QTest::newRow("missing entry is empty")
        << "2" << QStringList{"a", "<fehlt>", "c"} << false << QStringList{"a", "", "c"};
    QTest::newRow("256 entries") << "255" << nummeriert(256) << false << nummeriert(256);
    QTest::newRow("300 entries not lost") << "299" << nummeriert(300) << false << nummeriert(300);
    // The count is beyond a 32-bit int. The result ends with the entries that exist instead of
    // being filled up to the count.
    QTest::newRow("huge count") << "2147483647000" << QStringList{"a", "b"} << false << QStringList{"a", "b"};
    // Only an empty entry or a single blank is skipped. The last index 3 means four entries, and
    // the one of two blanks stays beside "a -r".
    QTest::newRow("blank parameters skipped")
        << "3" << QStringList{"", " ", "a -r", "  "} << true << QStringList{"a -r", "  "};
    QTest::newRow("blank entries kept") << "1" << QStringList{"", " "} << false << QStringList{"", " "};
    QTest::newRow("entry with CR LF") << "0" << QStringList{"a\r\nb"} << false << QStringList{"a\r\nb"};
}

void TstListStorage::lesen() {
    QFETCH(QString, anzahl);
    QFETCH(QStringList, eintraege);
    QFETCH(bool, leereAuslassen);
    QFETCH(QStringList, erwartet);
    {
        platform::SettingsStore store(QStringLiteral("Projekt"));
        if (anzahl != QLatin1String("<fehlt>"))
            store.write(QStringLiteral("TreskoParameterAnzahl"), anzahl);
        for (int i = 0; i < eintraege.size(); ++i) {
            if (eintraege.at(i) != QLatin1String("<fehlt>"))
                store.write(QStringLiteral("TreskoParameterAnzahl%1").arg(i), eintraege.at(i));
        }
    }
    const platform::SettingsStore store(QStringLiteral("Projekt"));
    QCOMPARE(listeLesen(store, QStringLiteral("TreskoParameterAnzahl"), leereAuslassen), erwartet);
}

// Five entries give the count "4". The shorter list then sets the count to "0" and leaves key 4 in
// place, so the count alone decides how much is read back.
void TstListStorage::schreibenUndLesen() {
    platform::SettingsStore store(QStringLiteral("Projekt"));
    QVERIFY(listeSchreiben(store, QStringLiteral("TreskoExtensionAnzahl"), nummeriert(5)));
    QCOMPARE(store.read(QStringLiteral("TreskoExtensionAnzahl")), QStringLiteral("4"));
    QCOMPARE(store.read(QStringLiteral("TreskoExtensionAnzahl0")), QStringLiteral("e000"));
    // A shorter list leaves the keys of the longer one, and reads back short.
    QVERIFY(listeSchreiben(store, QStringLiteral("TreskoExtensionAnzahl"), {".7z"}));
    QCOMPARE(store.read(QStringLiteral("TreskoExtensionAnzahl4")), QStringLiteral("e004"));
    QCOMPARE(listeLesen(store, QStringLiteral("TreskoExtensionAnzahl"), false), QStringList{".7z"});
    QVERIFY(listeSchreiben(store, QStringLiteral("TreskoExtensionAnzahl"), {}));
    QCOMPARE(store.read(QStringLiteral("TreskoExtensionAnzahl")), QStringLiteral("-1"));
}

void TstListStorage::langeListeEinmalGeschrieben() {
    platform::SettingsStore store(QStringLiteral("Projekt"));
    // Written first, so that the settings file exists before it is watched.
    QVERIFY(store.write(QStringLiteral("TreskoQuellpfad"), QStringLiteral("/daten/")));
    FileActivity activity(store.fileName());
    QVERIFY(activity.watching());
    const QStringList liste = nummeriert(5000);
    QVERIFY(listeSchreiben(store, QStringLiteral("TreskoExtensionAnzahl"), liste));
    // The count and 5000 entries reach the file in one write, not one for each key.
    QCOMPARE(activity.writes(), 1);
    const int opened = activity.opens();
    QCOMPARE(listeLesen(platform::SettingsStore(QStringLiteral("Projekt")),
                        QStringLiteral("TreskoExtensionAnzahl"), false),
             liste);
    QCOMPARE(activity.opens(), opened); // read from what was written, not from the disc again
}

void TstListStorage::programmOrdnerName_data() {
    QTest::addColumn<QString>("ordner");
    QTest::addColumn<QString>("name");
    QTest::newRow("folder") << "/home/anna/Projekt/"
                            << "Projekt";
    QTest::newRow("without separator") << "/home/anna/Projekt"
                                       << "Projekt";
    // The root has no last part to take a name from, so the fixed name stands in.
    QTest::newRow("root") << "/"
                          << "Tresko";
    QTest::newRow("windows path") << "C:\\Daten\\Projekt\\"
                                  << "Projekt";
    QTest::newRow("dots") << "/home/anna/../"
                          << "..";
}

void TstListStorage::programmOrdnerName() {
    QFETCH(QString, ordner);
    QFETCH(QString, name);
    QCOMPARE(ProgrammOrdnerNameAus(ordner), name);
    // Whatever the name, its settings file lies in the settings folder.
    const platform::SettingsStore store(ProgrammOrdnerNameAus(ordner));
    QCOMPARE(QFileInfo(store.fileName()).absolutePath(), QFileInfo(m_tmp->path()).absoluteFilePath());
}

void TstListStorage::systemPfad() {
    // A missing separator is added, and two at the end become one.
    platform::setSystemFolder(QStringLiteral("/x/sys"));
    QCOMPARE(SystemPfad(), QStringLiteral("/x/sys/"));
    platform::setSystemFolder(QStringLiteral("/x/sys//"));
    QCOMPARE(SystemPfad(), QStringLiteral("/x/sys/"));
}

QTEST_GUILESS_MAIN(TstListStorage)
#include "tst_liststorage.moc"
