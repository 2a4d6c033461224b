/*
 * Builds a statement that looks for one text in several columns of table Buch. The box "Alle"
 * governs the 25 column boxes: while it is on they are greyed and count as chosen, and while it is
 * off each click ticks or unticks one and updates m_order, which becomes the sort order. OK turns
 * the choice into m_state.SuchSql, and the cancel button empties it. The replacement field is
 * unlocked only when single columns are being chosen.
 */
#include "dialogs/Suchbox.h"

#include "data/Schema.h"
#include "dialogs/DialogKit.h"
#include "dialogs/PressedImage.h"
#include "dialogs/SearchPattern.h"
#include "kit/Gradient.h"
#include "kit/MsgVemo.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "viewer/ViewerState.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <functional>

namespace dialogs {

namespace {

// A column box whose user click the dialog decides on, because a greyed box must stay greyed.
class ColumnBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;
    // Runs in place of Qt's own state change, so the callback must set the new state itself.
    std::function<void()> onUserClick;

protected:
    // Qt calls this for clicks and the space key but not for setCheckState, so the dialog can set
    // states from the callback without calling itself again.
    void nextCheckState() override {
        if (onUserClick)
            onUserClick();
        else
            QCheckBox::nextCheckState();
    }
};

// Background of the replacement field while it is read-only.
QColor lockedBack() {
    return platform::vbColor(0xFAF4F1);
}

} // namespace

// Pairs the column name used in the statement with the caption on screen; Datum, for example, is
// shown as "Gekauft am". Entry i belongs to chkSpaltenname[i].
const std::array<Suchbox::Spalte, 25>& Suchbox::spalten() {
    static const std::array<Spalte, 25> kSpalten = {{{"Anzahl", "Anzahl"},
                                                     {"Autor", "Autor"},
                                                     {"Titel", "Titel"},
                                                     {"Verlag", "Verlag"},
                                                     {"ISBN", "ISBN"},
                                                     {"ISBN13", "ISBN13"},
                                                     {"Preis", "Preis"},
                                                     {"Datum", "Gekauft am"},
                                                     {"BandNr", "Band-Nr."},
                                                     {"Auflage", "Auflage"},
                                                     {"Rubrik", "Rubrik"},
                                                     {"Inventar", "Inventar-Nr."},
                                                     {"Ausgabedatum", "Ausgabedatum"},
                                                     {"Standort", "Standort"},
                                                     {"Stichworte", "Stichworte"},
                                                     {"Signatur", "Signatur"},
                                                     {"Noten", "Noten"},
                                                     {"Stimmen", "Stimmen"},
                                                     {"Masse", "Masse"},
                                                     {"Sprache", "Sprache"},
                                                     {"Seiten", "Seiten"},
                                                     {"Umschlag", "Umschlag"},
                                                     {"DNB", "DNB"},
                                                     {"User1", "User1"},
                                                     {"User2", "User2"}}};
    return kSpalten;
}

Suchbox::Suchbox(viewer::ViewerState& state, QWidget* parent)
    : QDialog(parent)
    , m_state(state) {
    designDialog(this, QStringLiteral("Suchbox"), QStringLiteral("Suchtabelle erstellen"), 8200, 7150);
    new kit::GradientBackground(this, kit::defaultBackColor(), kit::gradientBottomColor());

    QWidget* banner = makeBanner(this, QStringLiteral("Suchtabelle erstellen"), 8200, 850, 240, 1200, 4500);
    imgLogo[0] = banner->findChild<QLabel*>(QStringLiteral("imgLogo"));
    // Renamed only after the lookup, which needs the name imgLogo.
    imgLogo[0]->setObjectName(QStringLiteral("imgLogo0"));
    lblLogo = banner->findChild<QLabel*>(QStringLiteral("lblLogo"));
    imgLogo[1] = addHelpImage(banner, 7500, 185);
    new PressedImage(imgLogo[0], QString());
    new PressedImage(imgLogo[1], QStringLiteral("suchen.htm"));

    const QColor back = kit::defaultBackColor();
    const QColor text = kit::defaultForeColor();
    Frame1 = new QGroupBox(QStringLiteral("Suchkriterium auswählen"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Makes the group box paint its own Window colour over the dialog's gradient.
    Frame1->setAutoFillBackground(true);
    QPalette fp = Frame1->palette();
    fp.setColor(QPalette::Window, back);
    fp.setColor(QPalette::WindowText, text);
    fp.setColor(QPalette::ButtonText, text);
    Frame1->setPalette(fp);
    placeTwips(Frame1, 120, 960, 7960, 5360);

    chkSpaltennameAlle = new QCheckBox(QStringLiteral("Alle"), Frame1);
    chkSpaltennameAlle->setObjectName(QStringLiteral("chkSpaltennameAlle"));
    placeTwips(chkSpaltennameAlle, 150, 300, 2400, 255);
    for (int i = 0; i < 25; ++i) {
        auto* box = new ColumnBox(QString::fromUtf8(spalten()[i].caption), Frame1);
        box->setObjectName(QStringLiteral("chkSpaltenname%1").arg(i));
        box->setTristate(true);
        box->onUserClick = [this, i] { chkSpaltenname_Click(i); };
        // Twelve boxes go into the first column, eleven into the second and the last two into the
        // third. Box 14 lands in column 1, row 2, at 2750 by 1260; box 23 starts column 2 at 5350
        // by 660.
        const int column = i < 12 ? 0 : (i < 23 ? 1 : 2);
        const int row = i < 12 ? i : (i < 23 ? i - 12 : i - 23);
        placeTwips(box, 150 + column * 2600, 660 + row * 300, 2400, 255);
        chkSpaltenname[i] = box;
    }

    Label1 = new QLabel(QStringLiteral("Suchtext:"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(Label1, 150, 4440, 1200, 255);
    txtSuchen = new QLineEdit(Frame1);
    txtSuchen->setObjectName(QStringLiteral("txtSuchen"));
    placeTwips(txtSuchen, 1850, 4380, 5950, 375);
    txtSuchen->installEventFilter(this);

    chkErsetzen = new QCheckBox(QStringLiteral("ersetzen mit:"), Frame1);
    chkErsetzen->setObjectName(QStringLiteral("chkErsetzen"));
    chkErsetzen->setToolTip(QStringLiteral(" Ersetzen einschalten "));
    placeTwips(chkErsetzen, 150, 4920, 1650, 255);
    txtErsetzen = new QLineEdit(Frame1);
    txtErsetzen->setObjectName(QStringLiteral("txtErsetzen"));
    placeTwips(txtErsetzen, 1850, 4860, 5950, 375);

    ButtonOk = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("&OK"), this);
    ButtonOk->setObjectName(QStringLiteral("ButtonOk"));
    // Otherwise Enter in a text field would press OK.
    ButtonOk->setAutoDefault(false);
    placeTwips(ButtonOk, 4300, 6480, 1700, 450);
    ButtonAbbrechen =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("E&xit "), this);
    ButtonAbbrechen->setObjectName(QStringLiteral("ButtonAbbrechen"));
    ButtonAbbrechen->setAutoDefault(false);
    placeTwips(ButtonAbbrechen, 6240, 6480, 1700, 450);

    // The toggled signal also fires when code changes the box. The constructor and
    // chkErsetzen_Click depend on that.
    connect(chkSpaltennameAlle, &QCheckBox::toggled, this, [this] { chkSpaltennameAlle_Click(); });
    connect(chkErsetzen, &QCheckBox::toggled, this, [this] { chkErsetzen_Click(); });
    connect(ButtonOk, &QPushButton::clicked, this, &Suchbox::ButtonOk_Click);
    connect(ButtonAbbrechen, &QPushButton::clicked, this, &Suchbox::ButtonAbbrechen_Click);

    // Load
    RegistryLesen();
    // chkErsetzen starts unticked and so sends no signal; the field has to be locked by hand.
    lockReplacement(true);
    // Comes after the connect above, so this already greys all column boxes through
    // chkSpaltennameAlle_Click.
    chkSpaltennameAlle->setChecked(true);
    m_order.clear();
    txtSuchen->setFocus();
}

void Suchbox::RegistryLesen() {
    txtSuchen->setFont(programFont(txtSuchen->font(), QStringLiteral("10")));
    txtErsetzen->setFont(txtSuchen->font());
}

// Read-only rather than disabled, so the text can still be selected and copied; the colour shows
// the state. Unlocking takes the Base colour from the dialog's palette, because the field's own
// palette holds the locked one by then.
void Suchbox::lockReplacement(bool locked) {
    txtErsetzen->setReadOnly(locked);
    QPalette p = txtErsetzen->palette();
    p.setColor(QPalette::Base, locked ? lockedBack() : palette().color(QPalette::Base));
    txtErsetzen->setPalette(p);
}

// Greyed stands for "covered by Alle". Switching either way discards the single choices and with
// them the sort order, which therefore starts empty when the user begins to tick columns.
void Suchbox::chkSpaltennameAlle_Click() {
    const Qt::CheckState to = chkSpaltennameAlle->isChecked() ? Qt::PartiallyChecked : Qt::Unchecked;
    for (QCheckBox* box : chkSpaltenname)
        box->setCheckState(to);
    m_order.clear();
}

// Decides what a user's click on a column box does. m_order and the ticks change together here, so
// each ticked column stands in the list exactly once.
void Suchbox::chkSpaltenname_Click(int index) {
    QCheckBox* box = chkSpaltenname[index];
    if (chkSpaltennameAlle->isChecked()) {
        // While "Alle" is on, a click leaves the box greyed and m_order untouched.
        box->setCheckState(Qt::PartiallyChecked);
        return;
    }
    const QString name = QString::fromUtf8(spalten()[index].column);
    if (box->checkState() == Qt::Checked) {
        box->setCheckState(Qt::Unchecked);
        m_order.removeAll(name);
    } else {
        box->setCheckState(Qt::Checked);
        // A column ticked again moves to the end. Ticking Titel, then Autor, then unticking and
        // ticking Titel gives the order Autor, Titel.
        m_order.removeAll(name);
        m_order.append(name);
    }
    txtSuchen->setFocus();
}

// Runs on each change of the box, including the one this method makes itself.
void Suchbox::chkErsetzen_Click() {
    if (!chkErsetzen->isChecked()) {
        lockReplacement(true);
        txtSuchen->setFocus();
        return;
    }
    if (chkSpaltennameAlle->isChecked()) {
        // Its signal unticks the column boxes and empties m_order, so the user can start choosing
        // once the message is closed.
        chkSpaltennameAlle->setChecked(false);
        kit::MsgVemo(this, QStringLiteral("Bitte wählen Sie die Spalte(n) aus, in der Sie ersetzen wollen."),
                     3, 0, QStringLiteral("Hinweis"), 1, kit::warningBackColor(), kit::defaultForeColor());
        // Calls this method again through toggled; that inner run locks the field and moves the
        // focus to the search text.
        chkErsetzen->setChecked(false);
        return;
    }
    lockReplacement(false);
    txtErsetzen->setFocus();
}

// Collects the columns in table order, joins one condition for each with "or" and sorts by
// m_order, or by author and title when "Alle" is on.
void Suchbox::ButtonOk_Click() {
    QStringList chosen;
    const bool all = chkSpaltennameAlle->isChecked();
    for (int i = 0; i < 25; ++i) {
        const QString name = QString::fromUtf8(spalten()[i].column);
        // Only names of the table's own columns ever reach the statement.
        if ((all || chkSpaltenname[i]->checkState() == Qt::Checked) && data::BuchSpalten().contains(name))
            chosen << name;
    }
    // Without a column both where and order by would be empty and the statement invalid, so
    // SuchSql is left as it was.
    if (chosen.isEmpty()) {
        accept();
        return;
    }
    // One pattern serves all columns, so the search text is quoted in a single place.
    const QString pattern = containsLiteral(trimBlanks(txtSuchen->text()));
    QStringList conditions;
    for (const QString& name : std::as_const(chosen))
        conditions << name + QStringLiteral(" like ") + pattern;
    const QString order = all ? QStringLiteral("Autor, Titel") : m_order.join(QStringLiteral(", "));
    // With Titel ticked before Autor the result is "select * from Buch where Autor like ... or
    // Titel like ... order by Titel, Autor": the conditions follow the table, the sorting follows
    // the clicks.
    m_state.SuchSql = QStringLiteral("select * from Buch where ") + conditions.join(QStringLiteral(" or ")) +
                      QStringLiteral(" order by ") + order;
    accept();
}

void Suchbox::ButtonAbbrechen_Click() {
    m_state.SuchSql.clear();
    reject();
}

// Filters the search text only. A typed apostrophe, which would end the quoted text in the
// statement, is swallowed; blanks stay as typed.
bool Suchbox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtSuchen) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QLatin1String("'"))
            return true;
        // Selecting waits until the current event is done, because the mouse press that gave the
        // focus would clear the selection again.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, txtSuchen, [box = txtSuchen] { box->selectAll(); });
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace dialogs
