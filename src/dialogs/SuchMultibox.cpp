/*
 * Builds a search statement for table Buch from 33 text boxes, one per column, or takes over a
 * statement the user typed. The constructor lays out the boxes and fills them with the stored
 * terms, and the first showing puts the current book's author into the author box if that is still
 * empty. OK and SQL both run SQLcode, where m_showOnly decides between displaying the statement
 * and closing the dialog with it in m_state.SuchSql. Leaving without a search empties SuchSql, so
 * no statement built earlier stays in it.
 */
#include "dialogs/SuchMultibox.h"

#include "data/Schema.h"
#include "dialogs/DialogKit.h"
#include "dialogs/PressedImage.h"
#include "dialogs/SearchPattern.h"
#include "kit/Gradient.h"
#include "kit/MsgVemo.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "viewer/CatalogueWindow.h"
#include "viewer/ViewerState.h"

#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <limits>

namespace dialogs {

namespace {

// Keys run from MultiSuchtext0 to MultiSuchtext32 and carry only the position. Reordering
// spalten() would therefore hand stored terms to other columns.
QString termKey(int i) {
    return QStringLiteral("MultiSuchtext") + QString::number(i);
}

// Swaps blank for question mark one to one, so "Name Vorname" becomes "Name?Vorname" and keeps its
// length.
QString blanksAsWildcard(QString text) {
    return text.replace(QLatin1Char(' '), QLatin1Char('?'));
}

} // namespace

// The index ties everything together: entry i names lblBez[i], is searched with txtSuchen[i] and
// is stored under termKey(i). kAutorBox (3) and the local datum (7) in the constructor rely on
// "Autor" and "Datum" staying at these places.
const std::array<const char*, 33>& SuchMultibox::spalten() {
    static const std::array<const char*, 33> kSpalten = {
        "Anzahl", "Auflage",  "Ausgabedatum", "Autor",      "BandNr",        "Bibframe", "Buchtext",
        "Datum",  "DNB",      "eBook",        "Info",       "InternetLinks", "Inventar", "ISBN",
        "ISBN13", "Marc21",   "Masse",        "Multimedia", "Noten",         "Preis",    "RDF",
        "Rubrik", "Seiten",   "Signatur",     "Sonstiges",  "Sprache",       "Standort", "Stichworte",
        "Titel",  "Umschlag", "User1",        "User2",      "Verlag"};
    return kSpalten;
}

SuchMultibox::SuchMultibox(viewer::ViewerState& state, QWidget* parent)
    : QDialog(parent)
    , m_state(state) {
    designDialog(this, QStringLiteral("SuchMultibox"), QStringLiteral("Mehrfach-Suchtabelle erstellen"),
                 15300, 8500);
    new kit::GradientBackground(this, kit::defaultBackColor(), kit::gradientBottomColor());

    QWidget* banner =
        makeBanner(this, QStringLiteral("Mehrfach-Suchtabelle erstellen"), 15300, 850, 240, 1200, 6000);
    imgLogo[0] = banner->findChild<QLabel*>(QStringLiteral("imgLogo"));
    // Renamed only after the lookup, which needs the name imgLogo.
    imgLogo[0]->setObjectName(QStringLiteral("imgLogo0"));
    lblLogo = banner->findChild<QLabel*>(QStringLiteral("lblLogo"));
    imgLogo[1] = addHelpImage(banner, 14600, 185);
    new PressedImage(imgLogo[0], QString());
    new PressedImage(imgLogo[1], QStringLiteral("suchen.htm"));

    Frame1 = new QGroupBox(QStringLiteral("Suchtexte eingeben"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Without this the group box would let the dialog's gradient show through instead of painting
    // its own Window colour.
    Frame1->setAutoFillBackground(true);
    QPalette fp = Frame1->palette();
    fp.setColor(QPalette::Window, kit::defaultBackColor());
    fp.setColor(QPalette::WindowText, kit::defaultForeColor());
    Frame1->setPalette(fp);
    placeTwips(Frame1, 120, 960, 15060, 5900);

    for (int i = 0; i < 33; ++i) {
        // Three columns of eleven rows, filled downwards. Box 14 (ISBN13) gets column 1, row 3 and
        // so left 5100, top 1830.
        const int column = i / 11;
        const int row = i % 11;
        const int left = 120 + column * 4980;
        const int top = 330 + row * 500;
        lblBez[i] = new QLabel(QString::fromLatin1(spalten()[i]), Frame1);
        lblBez[i]->setObjectName(QStringLiteral("lblBez%1").arg(i));
        lblBez[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        placeTwips(lblBez[i], left, top, 1440, 375);
        txtSuchen[i] = new QLineEdit(Frame1);
        txtSuchen[i]->setObjectName(QStringLiteral("txtSuchen%1").arg(i));
        placeTwips(txtSuchen[i], left + 1500, top, 3315, 375);
        txtSuchen[i]->installEventFilter(this);
    }
    // "Einkauf-" stands in front of "Datum", so the row reads as the purchase date.
    const int datum = 7;
    lblZusatz = new QLabel(QStringLiteral("Einkauf-"), Frame1);
    lblZusatz->setObjectName(QStringLiteral("lblZusatz"));
    lblZusatz->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblBez[datum]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Both labels share the space of one: "Einkauf-" ends at 940 and "Datum" runs from 960 to
    // 1560, just before the text box at 1620.
    placeTwips(lblZusatz, 120, 330 + datum * 500, 820, 375);
    placeTwips(lblBez[datum], 960, 330 + datum * 500, 600, 375);

    cmdSql = new QPushButton(QStringLiteral("SQL"), this);
    cmdSql->setObjectName(QStringLiteral("cmdSql"));
    cmdSql->setToolTip(QStringLiteral(" SQL-Code "));
    // Otherwise Enter in a text box would press this button.
    cmdSql->setAutoDefault(false);
    placeTwips(cmdSql, 120, 7000, 1000, 400);
    txtSql = new QLineEdit(this);
    txtSql->setObjectName(QStringLiteral("txtSql"));
    // QLineEdit stops at 32767 characters by default, which would cut off a long statement.
    txtSql->setMaxLength(std::numeric_limits<int>::max());
    placeTwips(txtSql, 1200, 7010, 13980, 390);
    QAction* copy = txtSql->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                      QLineEdit::TrailingPosition);
    copy->setObjectName(QStringLiteral("txtSqlCopy"));
    copy->setToolTip(QStringLiteral(" Copy "));
    connect(copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(trimBlanks(txtSql->text())); });

    auto button = [this](const QString& caption, const char* name, QStyle::StandardPixmap icon, int left) {
        auto* b = new QPushButton(style()->standardIcon(icon), caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        placeTwips(b, left, 7620, 1700, 450);
        return b;
    };
    ButtonOk = button(QStringLiteral("&OK"), "ButtonOk", QStyle::SP_DialogOkButton, 9600);
    cmdNeu = button(QStringLiteral("Neu"), "cmdNeu", QStyle::SP_FileIcon, 11460);
    ButtonAbbrechen =
        button(QStringLiteral("E&xit "), "ButtonAbbrechen", QStyle::SP_DialogCloseButton, 13320);

    connect(ButtonOk, &QPushButton::clicked, this, &SuchMultibox::ButtonOk_Click);
    connect(cmdSql, &QPushButton::clicked, this, &SuchMultibox::cmdSql_Click);
    connect(cmdNeu, &QPushButton::clicked, this, &SuchMultibox::cmdNeu_Click);
    connect(ButtonAbbrechen, &QPushButton::clicked, this, &SuchMultibox::ButtonAbbrechen_Click);

    // Load
    RegistryLesen();
}

// Fills the boxes from the settings. txtSql gets its font first because all search boxes copy it.
void SuchMultibox::RegistryLesen() {
    const platform::SettingsStore settings = viewerSettings();
    txtSql->setFont(programFont(txtSql->font(), QStringLiteral("10")));
    for (int i = 0; i < 33; ++i) {
        txtSuchen[i]->setFont(txtSql->font());
        txtSuchen[i]->setText(trimBlanks(settings.read(termKey(i))));
    }
}

// Author of the book shown in the catalogue window, with blanks replaced as in typed terms; empty
// when no such window is open.
QString SuchMultibox::currentAuthor() const {
    viewer::CatalogueWindow* main = m_state.windows.catalogue();
    return main ? blanksAsWildcard(trimBlanks(main->currentBook().autor())) : QString();
}

void SuchMultibox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Showing the dialog again must not move the focus or refill an author box the user has
    // emptied.
    if (m_activated)
        return;
    // Activate
    m_activated = true;
    txtSuchen[kAutorBox]->setFocus();
    if (txtSuchen[kAutorBox]->text().isEmpty())
        txtSuchen[kAutorBox]->setText(currentAuthor());
}

// Puts the statement into m_state.SuchSql. Text in txtSql wins over the boxes, and this includes a
// statement that the SQL button put there, so later changes in the boxes count only once txtSql is
// empty again. The callers set m_showOnly beforehand.
void SuchMultibox::SQLcode() {
    const QString typed = trimBlanks(txtSql->text());
    if (!typed.isEmpty()) {
        // The user's own statement; the opener runs it only when it is one query.
        m_state.SuchSql = typed;
    } else {
        QStringList conditions;
        for (int i = 0; i < 33; ++i) {
            const QString term = trimBlanks(txtSuchen[i]->text());
            const QString column = QString::fromLatin1(spalten()[i]);
            // Empty boxes and columns that BuchSpalten does not list add no condition; a column
            // unknown to the table would make the whole statement fail.
            if (term.isEmpty() || !data::BuchSpalten().contains(column))
                continue;
            conditions << column + QStringLiteral(" like ") + containsLiteral(term);
        }
        // With terms for Autor and Verlag this gives "select * from Buch where Autor like ... and
        // Verlag like ... order by Autor". With no term the where part is dropped and the
        // statement selects all books.
        QString sql = QStringLiteral("select * from Buch");
        if (!conditions.isEmpty())
            sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
        m_state.SuchSql = sql + QStringLiteral(" order by Autor");
    }
    // Display only: the dialog stays open and the terms are not stored.
    if (m_showOnly) {
        txtSql->setText(m_state.SuchSql);
        return;
    }
    platform::SettingsStore settings = viewerSettings();
    {
        platform::SettingsStore::Batch batch;
        // Empty boxes are written too, so that a term removed by the user does not return at the
        // next opening.
        for (int i = 0; i < 33; ++i)
            settings.write(termKey(i), trimBlanks(txtSuchen[i]->text()));
    }
    accept();
}

void SuchMultibox::ButtonOk_Click() {
    m_showOnly = false;
    SQLcode();
}

void SuchMultibox::cmdSql_Click() {
    m_showOnly = true;
    SQLcode();
}

void SuchMultibox::ButtonAbbrechen_Click() {
    m_state.SuchSql.clear();
    // The base class is named on purpose: the override below calls this method, so a plain
    // reject() would recurse without end.
    QDialog::reject();
}

void SuchMultibox::reject() {
    // Leaving by the frame or Escape is leaving without a search, also after "SQL".
    ButtonAbbrechen_Click();
}

// Clears boxes and stored terms at once, without waiting for OK; a later cancel does not bring
// them back.
void SuchMultibox::cmdNeu_Click() {
    platform::SettingsStore settings = viewerSettings();
    {
        platform::SettingsStore::Batch batch;
        for (int i = 0; i < 33; ++i) {
            txtSuchen[i]->clear();
            settings.write(termKey(i), QString());
        }
    }
    txtSql->clear();
    // Has to follow the loop, which would wipe it again. This author is shown but not stored until
    // OK.
    txtSuchen[kAutorBox]->setText(currentAuthor());
    txtSuchen[kAutorBox]->setFocus();
}

// Watches the 33 search boxes; txtSql is not among them, so blanks and quotes can be typed there
// normally.
bool SuchMultibox::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box || !std::count(txtSuchen.begin(), txtSuchen.end(), box))
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // An apostrophe would end the quoted text in the statement. The question mark goes in at
        // the cursor, or over the selection, and returning true keeps the typed character out.
        if (typed == QLatin1String(" ") || typed == QLatin1String("'")) {
            box->insert(QStringLiteral("?"));
            return true;
        }
        break;
    }
    case QEvent::FocusIn:
        // Delayed until the current event is done, because the mouse press that brought the focus
        // would otherwise drop the selection again. With box as context the call lapses if the box
        // is destroyed first.
        QTimer::singleShot(0, box, [box] { box->selectAll(); });
        break;
    case QEvent::FocusOut:
        // Catches blanks that came in without a key press, by pasting for instance. The text is
        // set only when needed, since setText discards the undo history.
        if (box->text().contains(QLatin1Char(' ')))
            box->setText(blanksAsWildcard(box->text()));
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace dialogs
