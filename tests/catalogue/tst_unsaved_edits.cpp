// What the viewer does when an edit cannot be written, and with a book table it cannot show whole.
#include "CatalogueFixture.h"

#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "data/DataControl.h"
#include "data/Database.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/Schema.h"
#include "kit/MsgVemo.h"
#include "platform/TestSeam.h"
#include "richtext/RichTextBox.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

using catalogue::Buchbox;

namespace {

// The title is the same for each book made here, so the tests tell records apart by Autor and look
// at Info for the edit.
QVariantMap book(const QString& autor, const QString& info) {
    return {{"Autor", autor}, {"Titel", "T"}, {"Info", info}};
}

// Reads through a connection of its own, so it sees what has reached the file and not an edit
// still pending in the viewer. A failed open gives a marker text, which cannot be mistaken for an
// empty Info. The lookup goes by Autor, so that value has to be unique within a test's catalogue.
QString storedInfo(const QString& path, const QString& autor) {
    data::Database db;
    if (!db.open(path, data::Database::Mode::ReadOnly))
        return QStringLiteral("<not opened>");
    return db.scalar("select Info from Buch where Autor = ?", {autor}).toString();
}

// Here row counts from 0 in the model, while the grid's own row() counts records from 1:
// clickRow(w, 2) aims at the third book, which the grid calls row 3. Scrolling comes first because
// the rectangle of a row out of view lies outside the viewport and the click would miss it.
void clickRow(Buchbox& w, int row) {
    QTableView* view = w.MSFlexGrid1;
    const QModelIndex idx = view->model()->index(row, 0);
    view->scrollTo(idx);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(idx).center());
}

// Appends to what the pane holds: with "alt" stored, typing "neu" gives "altneu". The tab is
// switched first, since the one RichText pane shows the text of the chosen tab, and the cursor
// goes to the end after that.
void typeIntoInfo(Buchbox& w, const QString& text) {
    w.tabTexteBar->setCurrentIndex(1); // Info
    w.RichText->setFocus();
    w.RichText->moveCursor(QTextCursor::End);
    QTest::keyClicks(w.RichText, text);
}

// A write lock on the catalogue, as another program holds it while it writes.
struct OtherWriter {
    // Ends the whole run when the lock cannot be had, because a test that expects a refused write
    // would mean nothing without it.
    explicit OtherWriter(const QString& path) {
        if (!db.open(path) || !db.beginTransaction())
            qFatal("cannot lock %s: %s", qPrintable(path), qPrintable(db.lastError().text()));
    }
    // Rolls back, so the other program leaves no change of its own behind. The check on the
    // transaction makes a second call harmless, which matters where a signal handler calls this.
    void release() {
        if (db.inTransaction())
            db.rollback();
    }
    data::Database db;
};

// An entry in the log holds the box's title at index 1 and its text at index 2. File dialogs are
// logged too, so a test that opens one has to count by title.
QStringList shownTitles() {
    QStringList titles;
    for (const QStringList& box : platform::shownLog())
        titles << box.value(1);
    return titles;
}

} // namespace

// Each test types into the Info pane or opens a doubtful table, queues the answers to the boxes it
// expects, triggers the action and then compares three places: the log of shown boxes, the state
// of the viewer and the file itself. Answers are used in the order queued and must be waiting
// before the action that brings up the box.
class TestUnsavedEdits : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each test function and again for each data row, so the box counts
    // below start from zero.
    void init() {
        platform::clearShownLog();
        kit::clearMsgVemoCalls();
    }
    void failedMoveKeepsRecord_data();
    void failedMoveKeepsRecord();
    void retryWritesOnceTheOtherProgramIsDone();
    void closingWithUnwritableEdit_data();
    void closingWithUnwritableEdit();
    void openingAnotherCatalogueAsksFirst();
    void unshowableTableRefused_data();
    void unshowableTableRefused();
};

// Two rows cover both causes of a failed write and both answers to the second question, without
// running all four combinations.
void TestUnsavedEdits::failedMoveKeepsRecord_data() {
    QTest::addColumn<bool>("readOnly"); // else another program holds a write lock
    QTest::addColumn<bool>("discard");  // the user leaves the edit unsaved
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file, edit kept") << true << false << "schreibgeschützt";
    QTest::newRow("locked, edit dropped") << false << true << "von einem anderen Programm verwendet";
}

// A click on another row makes the viewer write the pending edit first. When that fails, the move
// must not happen, whether the user keeps the edit or gives it up.
void TestUnsavedEdits::failedMoveKeepsRecord() {
    QFETCH(bool, readOnly);
    QFETCH(bool, discard);
    QFETCH(QString, reason);
    CatalogueFixture fx;
    const QString path =
        fx.makeCatalogue(fx.root() + "k.mdb", {book("A", "alt"), book("B", ""), book("C", "")});
    // The file is closed to writing after the fixture has filled it and before the viewer opens
    // it. The lock of the other case is taken later, once the viewer has loaded its records.
    if (readOnly)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ShownViewer viewer(path);
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    std::unique_ptr<OtherWriter> other;
    if (!readOnly)
        other = std::make_unique<OtherWriter>(path);

    typeIntoInfo(w, "neu");
    // The first answer leaves the message about the failed write, the second says whether the edit
    // is to be dropped.
    platform::enqueueAnswer("Exit");
    platform::enqueueAnswer(discard ? "Ja" : "Nein");
    clickRow(w, 2);
    // Polls, so the boxes need not have come up by the time the click returns.
    QTRY_COMPARE(platform::shownLog().size(), 2);
    const QString told = platform::shownLog().first().value(2);
    QVERIFY2(told.contains(reason), qPrintable(told));
    QVERIFY2(told.contains("nicht gespeichert"), qPrintable(told));
    QCOMPARE(kit::msgVemoCalls().first().style, 43); // Wiederholen, Exit
    QCOMPARE(kit::msgVemoCalls().last().style, 22);  // Ja, Nein

    // The record stays where it was, the grid with it.
    QCOMPARE(w.binding().Data1().absolutePosition(), 0);
    // Record position 0 and grid row 1 are the same book, A.
    QCOMPARE(w.binding().grid().row(), 1);
    QCOMPARE(w.Text[0]->text(), QStringLiteral("A"));
    // Dropping the edit puts the stored "alt" back in the pane; keeping it leaves "alt" + "neu".
    QCOMPARE(w.RichText->toPlainText(), discard ? QStringLiteral("alt") : QStringLiteral("altneu"));
    QCOMPARE(w.binding().Data1().isDirty(), !discard);
    QCOMPARE(storedInfo(path, "A").contains("neu"), false);

    if (discard) {
        // Nothing is left to write: the next move goes through without a word.
        platform::clearShownLog();
        clickRow(w, 2);
        QTRY_COMPARE(w.Text[0]->text(), QStringLiteral("C"));
        QVERIFY(platform::shownLog().isEmpty());
    } else {
        // The next attempt asks again.
        platform::enqueueAnswer("Exit");
        platform::enqueueAnswer("Ja");
        clickRow(w, 2);
        // The log was not cleared in this branch: two boxes from the first attempt and two from
        // this one make four.
        QTRY_COMPARE(platform::shownLog().size(), 4);
        QTRY_COMPARE(w.RichText->toPlainText(), QStringLiteral("alt"));
        // Giving up the edit does not carry out the move that raised the question; the user has to
        // click again.
        QCOMPARE(w.Text[0]->text(), QStringLiteral("A"));
    }
    QCOMPARE(storedInfo(path, "A").contains("neu"), false);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// The lock falls while the error is being reported, so the write repeated by "Wiederholen"
// succeeds and no second box appears. The click that started it is spent: the viewer stays on A
// until the row is clicked again.
void TestUnsavedEdits::retryWritesOnceTheOtherProgramIsDone() {
    CatalogueFixture fx;
    const QString path = fx.makeCatalogue(fx.root() + "r.mdb", {book("A", "alt"), book("B", "")});
    ShownViewer viewer(path);
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    OtherWriter other(path);
    // The other program ends its write while the user reads the message.
    connect(&w.binding().Data1(), &data::DataControl::errorOccurred, this, [&] { other.release(); });

    typeIntoInfo(w, "neu");
    platform::enqueueAnswer("Wiederholen");
    clickRow(w, 1);
    // Looks in the file and not in the pane, which shows "neu" from the moment it is typed.
    QTRY_VERIFY(storedInfo(path, "A").contains("neu"));
    QCOMPARE(shownTitles().size(), 1);
    QCOMPARE(w.binding().Data1().absolutePosition(), 0);
    QCOMPARE(w.binding().grid().row(), 1);
    QVERIFY(!w.binding().Data1().isDirty());

    // With the edit written, the same click now moves to B and the count of boxes stays at one.
    clickRow(w, 1);
    QTRY_COMPARE(w.Text[0]->text(), QStringLiteral("B"));
    QCOMPARE(shownTitles().size(), 1);
}

void TestUnsavedEdits::closingWithUnwritableEdit_data() {
    QTest::addColumn<bool>("readOnly"); // else another program holds a write lock
    QTest::newRow("read-only file: stays open, then closed without the edit") << true;
    QTest::newRow("locked: stays open, written once the lock is gone") << false;
}

// Closes twice. The first attempt fails and the user chooses to stay; the second either drops the
// edit or, with the lock gone, writes it.
void TestUnsavedEdits::closingWithUnwritableEdit() {
    QFETCH(bool, readOnly);
    CatalogueFixture fx;
    const QString path = fx.makeCatalogue(fx.root() + "c.mdb", {book("A", "alt"), book("B", "")});
    if (readOnly)
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Held by pointer so the viewer can be destroyed before the file is checked. The reference w
    // points into it and is not to be used after the reset.
    auto viewer = std::make_unique<ShownViewer>(path);
    Buchbox& w = *viewer->window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    std::unique_ptr<OtherWriter> other;
    if (!readOnly)
        other = std::make_unique<OtherWriter>(path);

    // Typed, not yet handed to the record: closing must still see it.
    typeIntoInfo(w, "neu");
    platform::enqueueAnswer("Exit");
    platform::enqueueAnswer("Nein");
    // A false result means the window refused to close. The boxes are answered inside this call,
    // so the checks that follow need no polling.
    QVERIFY(!w.close());
    QCOMPARE(shownTitles().size(), 2);
    QVERIFY(platform::shownLog().first().value(2).contains("nicht gespeichert"));
    QVERIFY(platform::shownLog().last().value(2).contains("beenden"));
    QVERIFY(w.isVisible());
    QCOMPARE(w.RichText->toPlainText(), QStringLiteral("altneu"));

    platform::clearShownLog();
    if (readOnly) {
        platform::enqueueAnswer("Exit");
        platform::enqueueAnswer("Ja");
    } else {
        other->release();
    }
    QVERIFY(w.close());
    // The read-only file brings the same two boxes again; the released one is written without a
    // word.
    QCOMPARE(shownTitles().size(), readOnly ? 2 : 0);
    viewer.reset();
    // Checked after the viewer is gone, so a write made while it is torn down would count as well.
    QCOMPARE(storedInfo(path, "A").contains("neu"), !readOnly);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// The same answers come up twice, differing in the last: "Nein" keeps the old catalogue and its
// edit, "Ja" lets the new one open.
void TestUnsavedEdits::openingAnotherCatalogueAsksFirst() {
    CatalogueFixture fx;
    const QString first = fx.makeCatalogue(fx.root() + "eins.mdb", {book("A", "alt")});
    const QString second = fx.makeCatalogue(fx.root() + "zwei.mdb", {book("Z", "")});
    // Just the first catalogue is closed to writing, so the failure comes from leaving it and not
    // from opening the second.
    QVERIFY(QFile::setPermissions(first, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    ShownViewer viewer(first);
    Buchbox& w = *viewer.window;
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    typeIntoInfo(w, "neu");

    // Kept: the catalogue shown stays, with the edit.
    platform::enqueueAnswer(second);
    // The path queued before this goes to the file dialog; these two answer the boxes about the
    // unsaved edit.
    platform::enqueueAnswer("Exit");
    platform::enqueueAnswer("Nein");
    w.mnuOeffnen->trigger();
    QCOMPARE(shownTitles().count("Speichern"), 2); // besides the file dialog
    QCOMPARE(w.binding().Data1().databaseName(), first);
    QCOMPARE(w.RichText->toPlainText(), QStringLiteral("altneu"));

    // Dropped: the other catalogue opens.
    platform::clearShownLog();
    platform::enqueueAnswer(second);
    platform::enqueueAnswer("Exit");
    platform::enqueueAnswer("Ja");
    w.mnuOeffnen->trigger();
    QCOMPARE(shownTitles().count("Speichern"), 2); // besides the file dialog
    QCOMPARE(w.binding().Data1().databaseName(), second);
    QCOMPARE(w.Text[0]->text(), QStringLiteral("Z"));
    QCOMPARE(storedInfo(first, "A"), QStringLiteral("alt"));
    QFile::setPermissions(first, QFile::ReadOwner | QFile::WriteOwner);
}

void TestUnsavedEdits::unshowableTableRefused_data() {
    QTest::addColumn<int>("extraColumns");
    QTest::addColumn<QStringList>("leftOut");
    QTest::addColumn<QString>("refusal"); // empty: shown
    // The listed columns plus Bild, which the test adds itself. Taking this from 2000 makes the
    // finished table exactly 2000 columns wide, the number the refusal has to name.
    const int standard = int(data::BuchSpalten().size()) + 1;
    QTest::newRow("2,000 columns") << 2000 - standard << QStringList() << "2000 Spalten";
    QTest::newRow("wide tables are shown") << 40 << QStringList() << "";
    QTest::newRow("bound columns missing") << 0 << QStringList{"Verlag", "Info"} << "\"Verlag\", \"Info\"";
    QTest::newRow("later columns missing are shown") << 0 << QStringList{"ISBN13", "Marc21"} << "";
}

// Builds the table by hand, since the cases need columns added or left out. Whether it is shown or
// refused, the stored row must come through unchanged.
void TestUnsavedEdits::unshowableTableRefused() {
    QFETCH(int, extraColumns);
    QFETCH(QStringList, leftOut);
    QFETCH(QString, refusal);
    CatalogueFixture fx;
    const QString path = fx.root() + "breit.mdb";
    {
        // The inner block closes this connection before the viewer opens the file.
        data::Database db;
        QVERIFY(db.open(path, data::Database::Mode::Create));
        QStringList defs;
        for (const QString& c : data::BuchSpalten())
            if (!leftOut.contains(c))
                defs << QStringLiteral("[%1] TEXT").arg(c);
        defs << "[Bild] BLOB";
        for (int i = 0; i < extraColumns; ++i)
            defs << QStringLiteral("[Extra%1] TEXT").arg(i);
        QVERIFY2(db.execute(QStringLiteral("CREATE TABLE Buch (%1)").arg(defs.join(','))),
                 qPrintable(db.lastError().text()));
        QVariantMap row{{"Autor", "Albers"}, {"Titel", "T"}, {"Buchtext", "Inhalt"}};
        QVERIFY(db.insertRow("Buch", row) > 0);
    }
    // The refusal appears while the viewer is being constructed, so its answer has to be queued
    // beforehand.
    if (!refusal.isEmpty())
        platform::enqueueAnswer("Ok");
    {
        ShownViewer viewer(path);
        Buchbox& w = *viewer.window;
        if (refusal.isEmpty()) {
            QVERIFY(platform::shownLog().isEmpty());
            QVERIFY(w.binding().isBound());
            QCOMPARE(w.Text[0]->text(), QStringLiteral("Albers"));
            QCOMPARE(w.rtfBuchtext->toPlainText(), QStringLiteral("Inhalt"));
        } else {
            QCOMPARE(shownTitles(), QStringList{"Buchbox_Form_Load"});
            const QString told = platform::shownLog().first().value(2);
            QVERIFY2(told.contains(refusal) && told.contains("breit.mdb"), qPrintable(told));
            QVERIFY(!w.binding().isBound());
            QVERIFY(w.Text[0]->text().isEmpty());
            QCOMPARE(w.staBar[1]->text(), QStringLiteral(" Fehler beim Laden der Datenbank"));
            // Typing into the empty pane writes nothing anywhere.
            typeIntoInfo(w, "x");
        }
    }
    // Opened after the viewer's block has ended, so anything written on closing would show here
    // too.
    data::Database db;
    QVERIFY(db.open(path, data::Database::Mode::ReadOnly));
    QCOMPARE(db.scalar("select Buchtext from Buch").toString(), QStringLiteral("Inhalt"));
    QCOMPARE(db.scalar("select Autor from Buch").toString(), QStringLiteral("Albers"));
}

QTEST_MAIN(TestUnsavedEdits)
#include "tst_unsaved_edits.moc"
