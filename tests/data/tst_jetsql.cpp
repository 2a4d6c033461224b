/*
 * Pins down how SQL and patterns written for Jet behave on SQLite. The slots call free functions
 * that turn a statement into SQLite's dialect, match a LIKE pattern, compare two texts in German
 * order, accept or refuse a statement as a single select, and name the one table a select reads.
 * Nearly all cases are rows of input and expected result, and no database is opened. The exception
 * is the German order, which is also compared with QCollator on random strings.
 */
#include "data/Database.h"
#include "data/JetSql.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QtTest>

using namespace data;

class TestJetSql : public QObject {
    Q_OBJECT
private slots:
    void translate_data();
    void translate();
    void like_data();
    void like();
    void germanOrderMatchesCollator();
    void germanOrder_data();
    void germanOrder();
    void singleSelect_data();
    void singleSelect();
    void singleTable_data();
    void singleTable();
};

void TestJetSql::translate_data() {
    QTest::addColumn<QString>("jet");
    QTest::addColumn<QString>("sqlite");
    // Every sort key gets the collation, not just the last, because COLLATE in SQLite applies to
    // one expression.
    QTest::newRow("order by gets the German collation")
        << "select * from Buch order by Autor, Titel"
        << "select * from Buch order by Autor COLLATE DEUTSCH, Titel COLLATE DEUTSCH";
    // SQLite's grammar wants COLLATE between the expression and DESC, so the collation cannot
    // simply be added at the end of the key.
    QTest::newRow("desc keeps its place")
        << "select * from Ausleihtabelle order by Rueckgabe DESC, KD"
        << "select * from Ausleihtabelle order by Rueckgabe COLLATE DEUTSCH DESC, KD COLLATE DEUTSCH";
    // The literal holds an ampersand, brackets, a date and True, each of which is translated
    // outside quotes. Just the sort key behind it may change.
    QTest::newRow("literals stay untouched")
        << "select * from Buch where Titel like '*a & b [x] #1/2/2000# True;*' order by Titel"
        << "select * from Buch where Titel like '*a & b [x] #1/2/2000# True;*' order by Titel COLLATE "
           "DEUTSCH";
    QTest::newRow("quote doubled in literal") << "select * from Buch where Autor = 'O''Brien'"
                                              << "select * from Buch where Autor = 'O''Brien'";
    // Jet dates put the month first, so #12/24/2001# becomes '2001-12-24', a form that sorts as
    // text in the order of time. Text in double quotes gets single ones, since SQLite reads double
    // quotes as a name first; bracketed names go the other way and get double quotes.
    QTest::newRow("date literal, ampersand, booleans, brackets")
        << "select [Order ID] & \"x\" from T where d >= #12/24/2001# and f = True or g = false"
        << "select \"Order ID\" || 'x' from T where d >= '2001-12-24' and f = 1 or g = 0";
    // Month 2, day 3, and 3 PM becomes 15. One-digit parts are padded, as text comparison needs a
    // fixed width.
    QTest::newRow("date with time") << "select 1 from T where d = #2/3/1999 3:04:05 PM#"
                                    << "select 1 from T where d = '1999-02-03 15:04:05'";
    QTest::newRow("trailing semicolon dropped") << "select * from Buch;"
                                                << "select * from Buch";
    QTest::newRow("jet types in DDL") << "ALTER TABLE Buch ADD COLUMN Multimedia Memo"
                                      << "ALTER TABLE Buch ADD COLUMN Multimedia TEXT";
    QTest::newRow("text type keeps text affinity") << "ALTER TABLE Buch ADD COLUMN Rubrik Text"
                                                   << "ALTER TABLE Buch ADD COLUMN Rubrik TEXT";
    // LEFT and RIGHT are join keywords in SQLite, so the calls are renamed. The rest, such as the
    // missing blank after the comma, stays as written.
    QTest::newRow("left and right functions") << "select Left(Autor, 1), Right(Titel,2) from Buch"
                                              << "select jet_Left(Autor, 1), jet_Right(Titel,2) from Buch";
    // The sort key ends at the closing bracket of the subquery, so the collation must go in before
    // it.
    QTest::newRow("order by inside a subquery")
        << "select * from (select * from Buch order by Autor) where 1"
        << "select * from (select * from Buch order by Autor COLLATE DEUTSCH) where 1";
    // A key that names its own collation is left alone.
    QTest::newRow("existing collate kept") << "select * from T order by a collate nocase"
                                           << "select * from T order by a collate nocase";
}

void TestJetSql::translate() {
    QFETCH(QString, jet);
    QFETCH(QString, sqlite);
    // The whole text is compared, so blanks and the case of letters count too.
    QCOMPARE(translateJetSql(jet), sqlite);
}

void TestJetSql::like_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("match");
    QTest::newRow("prefix") << "M*"
                            << "Müller" << true;
    QTest::newRow("case-insensitive") << "m*"
                                      << "Müller" << true;
    QTest::newRow("umlaut folds case") << "*ÄRGER*"
                                       << "viel ärger" << true;
    // Case is folded but accents are not removed: Ä equals ä and differs from a.
    QTest::newRow("umlaut is not its base letter") << "a*"
                                                   << "Ärger" << false;
    QTest::newRow("contains") << "*buch*"
                              << "Das Kochbuch" << true;
    QTest::newRow("no contains") << "*buch*"
                                 << "Das Kochheft" << false;
    QTest::newRow("question mark one char") << "M?ller"
                                            << "Meller" << true;
    QTest::newRow("question mark exactly one") << "M?ller"
                                               << "Mller" << false;
    QTest::newRow("hash is a digit") << "Band #"
                                     << "Band 7" << true;
    QTest::newRow("hash not a letter") << "Band #"
                                       << "Band x" << false;
    QTest::newRow("list") << "[abc]*"
                          << "Berta" << true;
    // The range ignores case as well, so the O of Otto lies within m to o.
    QTest::newRow("range") << "[m-o]*"
                           << "Otto" << true;
    QTest::newRow("negated list") << "[!m-o]*"
                                  << "Otto" << false;
    QTest::newRow("bracketed star is literal") << "a[*]b"
                                               << "a*b" << true;
    // The percent sign, and the underscore further down, are wildcards in SQLite's own LIKE but
    // ordinary characters in these patterns.
    QTest::newRow("percent is literal") << "100%"
                                        << "100%" << true;
    QTest::newRow("percent no wildcard") << "1%"
                                         << "100" << false;
    QTest::newRow("underscore is literal") << "a_b"
                                           << "axb" << false;
    QTest::newRow("blank matches blank") << " "
                                         << " " << true;
    QTest::newRow("empty against blank") << ""
                                         << " " << false;
    // The second star first takes y and matches the ab after it, which leaves another ab over. It
    // has to go back and take yab, so that the last ab of the pattern meets the end of the text.
    QTest::newRow("star backtracks") << "*ab*ab"
                                     << "xabyabab" << true;
    QTest::newRow("unclosed bracket is literal") << "[ab"
                                                 << "[ab" << true;
    // The clef takes two UTF-16 units in a QString, and the question mark must consume both.
    QTest::newRow("question mark takes a whole character beyond the basic plane") << "Ton ?"
                                                                                  << "Ton 𝄞" << true;
    // ß stays one character when folded and does not become ss, so a single question mark covers
    // it.
    QTest::newRow("sharp s folds to itself") << "STRA?E"
                                             << "straße" << true;
    QTest::newRow("set of umlauts") << "[äöü]*"
                                    << "Öl" << true;
    // the searches' shapes, "*text*" and "text*"
    QTest::newRow("contains in any case") << "*GARTEN*"
                                          << "Der Rosengarten" << true;
    // The match ends with the last character and the closing star takes nothing, so a search that
    // stops one place early would miss it.
    QTest::newRow("contains at the very end") << "*en*"
                                              << "Gart en" << true;
    QTest::newRow("contains beside umlauts") << "*tur*"
                                             << "Natürlich Turm" << true;
    QTest::newRow("contains, text too short") << "*garten*"
                                              << "garte" << false;
    QTest::newRow("prefix beside an umlaut") << "mu*"
                                             << "Müller" << false;
    // The Kelvin sign lies outside ASCII and yet folds to k, so a search for an ASCII letter
    // cannot skip all characters beyond ASCII. The long s in the next row does the same for s.
    QTest::newRow("Kelvin sign folds to k") << "*k*" << QString::fromUtf8("\u212Aelvin") << true;
    QTest::newRow("long s folds to s") << "stra*" << QString::fromUtf8("\u017Ftrasse") << true;
    // The Cyrillic letters look like the Latin ones but are others; the match has to come from the
    // second word.
    QTest::newRow("contains in text beyond Latin-1") << "*ka*"
                                                     << "Кафка Kafka" << true;
    // patterns holding umlauts, tested first for their letters in ASCII
    QTest::newRow("umlaut pattern in capitals") << "*müller*"
                                                << "Hans MÜLLER" << true;
    // The ASCII letters m, l, l, e, r are all in the text, so a test for them alone lets it
    // through. The full comparison has to refuse the u.
    QTest::newRow("umlaut pattern, base letter") << "*müller*"
                                                 << "Muller" << false;
    // The k of the pattern is in the text just as a Kelvin sign, so the first test must not reject
    // the text for lacking an ASCII k.
    QTest::newRow("umlaut pattern, Kelvin sign") << "*kö*" << QString::fromUtf8("Ma\u212A\u00D6nig") << true;
    // The question mark takes Ü, the star takes "ER B" and the hash takes 7.
    QTest::newRow("umlaut pattern, wildcards between") << "m?ll*ö#"
                                                       << "MÜLLER Bö7" << true;
}

void TestJetSql::like() {
    QFETCH(QString, pattern);
    QFETCH(QString, value);
    QFETCH(bool, match);
    QCOMPARE(jetLike(pattern, value), match);
}

// The fast path must agree with the collator it stands in for.
void TestJetSql::germanOrderMatchesCollator() {
    QCollator col(QLocale(QLocale::German, QLocale::Germany));
    col.setCaseSensitivity(Qt::CaseInsensitive);
    // Mixes plain and accented letters, digits, punctuation and characters beyond Latin-1, so the
    // comparison is tried on more than ordinary German words.
    const QString alphabet = QStringLiteral("aAäÄàáâåÅbBcçCÇeéèêëÉnñoOöÖóuUüÜsSßzZ019 -.,'&()!?/:;×ÿ€ŁłŒœ");
    // The global generator is seeded anew for each run, so the strings differ every time. The
    // failure message shows both of them, and they can then become a fixed row in
    // germanOrder_data.
    auto* rng = QRandomGenerator::global();
    for (int i = 0; i < 20000; ++i) {
        QString a, b;
        const int la = rng->bounded(6), lb = rng->bounded(6);
        for (int k = 0; k < la; ++k)
            a += alphabet[rng->bounded(alphabet.size())];
        // b starts with 0 to la characters of a. This makes equal strings, prefixes and late
        // differences frequent, which two independent strings would rarely give.
        b = a.left(rng->bounded(la + 1));
        for (int k = 0; k < lb; ++k)
            b += alphabet[rng->bounded(alphabet.size())];
        const int expected = col.compare(a, b);
        const int got = germanCompare(a, b);
        // Only the signs have to agree, as the size of the result has no meaning. An expected 0
        // against 1 is caught by the second half.
        if ((expected < 0) != (got < 0) || (expected > 0) != (got > 0))
            QFAIL(qPrintable(
                QStringLiteral("'%1' vs '%2': collator %3, ours %4").arg(a, b).arg(expected).arg(got)));
    }
}

void TestJetSql::germanOrder_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("sign");
    QTest::newRow("case ignored") << "müller"
                                  << "Müller" << 0;
    // Base letters decide first, and the umlaut counts only at a tie. Äpfel is compared as apfel,
    // which is the shorter of the two and so comes before apfelz.
    QTest::newRow("umlaut beside base letter") << "Äpfel"
                                               << "Apfelz" << -1;
    QTest::newRow("umlaut after plain at equal letters") << "Apfel"
                                                         << "Äpfel" << -1;
    // By character code z comes after Z and zebra would be last; with case ignored the second
    // letter decides, e before z.
    QTest::newRow("lower case not after Z") << "zebra"
                                            << "Zz" << -1;
    QTest::newRow("blank before a date") << " "
                                         << "2024/01/01" << -1;
    // v and o are equal, then n comes after g. The case of the first letter plays no part.
    QTest::newRow("von in lower case") << "von Goethe"
                                       << "Vogel" << 1;
}

void TestJetSql::germanOrder() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, sign);
    const int r = germanCompare(a, b);
    // Reduces the result to -1, 0 or 1, since the rows give only its sign.
    QCOMPARE(r < 0 ? -1 : (r > 0 ? 1 : 0), sign);
}

void TestJetSql::singleSelect_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("ok");
    QTest::newRow("select") << "select * from Buch order by Autor" << true;
    QTest::newRow("semicolon at the end") << "select * from Buch;" << true;
    // A semicolon or the word update inside quotes must not count, so the check has to know where
    // literals begin and end.
    QTest::newRow("semicolon inside a literal") << "select * from Buch where Titel = 'a;b'" << true;
    QTest::newRow("update word inside a literal") << "select * from Buch where Titel like '*update*'" << true;
    QTest::newRow("two statements") << "select * from Buch; delete from Buch" << false;
    QTest::newRow("action statement") << "delete from Buch" << false;
    // Starts like a query but creates a table, so the first word alone does not decide.
    QTest::newRow("select into") << "select * into Neu from Buch" << false;
    // REPLACE can also begin a statement in SQLite. Here it is a function, and the blank before
    // its bracket must not hide that.
    QTest::newRow("replace function") << "select Replace (Titel, 'a', 'b') as T from Buch" << true;
    QTest::newRow("empty") << "  " << false;
}

void TestJetSql::singleSelect() {
    QFETCH(QString, sql);
    QFETCH(bool, ok);
    DbError e;
    QCOMPARE(isSingleSelect(sql, &e), ok);
    // A refusal has to fill in the error as well, with a number and a text, and not just return
    // false.
    if (!ok) {
        QCOMPARE(e.number, JetError::NotSelect);
        QVERIFY(!e.description.isEmpty());
    }
}

void TestJetSql::singleTable_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("table");
    QTest::newRow("plain") << "select * from Buch where Autor like 'a*' order by Autor"
                           << "Buch";
    // The name comes back without its quotes.
    QTest::newRow("quoted") << "select Autor from \"Buch\""
                            << "Buch";
    // An empty result means that a result row does not stand for one row of one table: distinct,
    // group by and aggregates merge rows, and a join combines several tables.
    QTest::newRow("distinct") << "select distinct KD, Name from Ausleihtabelle"
                              << "";
    QTest::newRow("join") << "select * from A join B on A.x = B.x"
                          << "";
    QTest::newRow("aggregate") << "select count(*) from Buch"
                               << "";
    QTest::newRow("group by") << "select Autor from Buch group by Autor"
                              << "";
}

void TestJetSql::singleTable() {
    QFETCH(QString, sql);
    QFETCH(QString, table);
    QCOMPARE(singleTableOf(sql), table);
}

QTEST_GUILESS_MAIN(TestJetSql)
#include "tst_jetsql.moc"
