/*
 * Runs the lending window around one DataControl, m_data1, which feeds the grid through GridModel
 * and the bound boxes txtText through m_bound. A selected grid row moves the record; the
 * reposition refills txtText, and copyBoundToEntries() then carries the values into the entry
 * fields txtKunde. entriesFromLoan() remembers which loan they came from and what it held, while
 * m_typed marks the fields changed since by hand. Text set through setKunde() is kept out of
 * m_typed. RegistryLesen() restores place, column widths and fonts; Form_Unload() stores place and
 * widths and runs once.
 */
#include "lending/frmAusleihung.h"

#include "lending/Datumstext.h"
#include "lending/LoanStore.h"
#include "lending/PhraseBox.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "kit/MsgVemo.h"
#include "kit/Placement.h"
#include "kit/Wheel.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"
#include "viewer/CatalogueWindow.h"
#include "viewer/ColumnLayout.h"
#include "viewer/SearchColours.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTableView>
#include <QToolButton>

namespace lending {

// The controls come first, since the model, the bound boxes and the signal connections below all
// use them. At 96 dots per inch a pixel is 15 twips, so the starting size is 1010 by 547 pixels.
frmAusleihung::frmAusleihung(viewer::ViewerState& state, QWidget* parent)
    : QMainWindow(parent)
    , m_state(state)
    , m_settings(QStringLiteral("FolivoView"))
    , m_data1(std::make_unique<data::DataControl>()) {
    setObjectName(QStringLiteral("frmAusleihung"));
    setWindowTitle(QStringLiteral("Ausleihung"));
    buildControls();
    buildMenus();
    connectQueries();
    connectOutput();

    m_model = new data::GridModel(m_data1.get(), this);
    MSFlexGrid1->setModel(m_model);
    m_grid = new data::FlexGrid(MSFlexGrid1, m_model, this);
    for (int i = 0; i < kFelder; ++i) {
        m_bound.addField(txtText[i], feldSpalten().at(i));
        // Marks field i as changed by hand; while setKunde() writes, m_fillingEntries is set and
        // the change does not count.
        const auto typed = [this, i] {
            if (!m_fillingEntries)
                m_typed.set(size_t(i));
        };
        if (auto* info = qobject_cast<QPlainTextEdit*>(txtKunde[i]))
            connect(info, &QPlainTextEdit::textChanged, this, typed);
        else
            connect(static_cast<QLineEdit*>(txtKunde[i]), &QLineEdit::textChanged, this, typed);
    }
    connect(m_data1.get(), &data::DataControl::repositioned, this, &frmAusleihung::Data1_Reposition);
    connect(m_grid, &data::FlexGrid::rowColChange, this, &frmAusleihung::MSFlexGrid1_RowColChange);
    connectLendingCommands();
    installGridEvents();

    for (int n = 0; n < kFelder; ++n)
        SpaltenCaption[n] = viewer::ColumnLayout::lending(m_settings).columns().value(n);
    resize(platform::twipsToPixelsX(15150), platform::twipsToPixelsY(8205));
}

// A window deleted without being closed still stores its settings and closes its data here.
frmAusleihung::~frmAusleihung() {
    if (!m_unloaded)
        Form_Unload();
}

// ---- what the main window meets ----

bool frmAusleihung::isShownForSearch() const {
    return isVisible();
}

void frmAusleihung::setSearchColour(const QColor& colour, bool selectAll) {
    paintSearchBox(colour);
    if (selectAll)
        txtSuchen->selectAll();
}

void frmAusleihung::paintSearchBox(const QColor& colour) {
    QPalette pal = txtSuchen->palette();
    pal.setColor(QPalette::Base, colour);
    txtSuchen->setPalette(pal);
}

void frmAusleihung::resetSearchColour() {
    paintSearchBox(viewer::searchNeutral());
}

bool frmAusleihung::showCover(const QString& file) {
    // Cleared before loading, so a file that cannot be read leaves no cover rather than the
    // previous book's.
    imgCover->setPixmap(QPixmap());
    QPixmap pix;
    if (!pix.load(file))
        return false;
    imgCover->setPixmap(pix);
    return true;
}

// ---- fields ----

QString frmAusleihung::kunde(int i) const {
    if (auto* info = qobject_cast<QPlainTextEdit*>(txtKunde[i]))
        return info->toPlainText();
    return static_cast<QLineEdit*>(txtKunde[i])->text();
}

void frmAusleihung::setKunde(int i, const QString& text) {
    // setText() and setPlainText() emit textChanged before they return, so the handlers see the
    // flag. The rollback restores its earlier value on every way out.
    const QScopedValueRollback filling(m_fillingEntries, true);
    if (auto* info = qobject_cast<QPlainTextEdit*>(txtKunde[i]))
        info->setPlainText(text);
    else
        static_cast<QLineEdit*>(txtKunde[i])->setText(text);
}

void frmAusleihung::setDateColours() {
    for (int i = 0; i <= 2; ++i) {
        QPalette pal = txtKunde[i]->palette();
        pal.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
        pal.setColor(QPalette::Text, QApplication::palette().color(QPalette::ToolTipText));
        txtKunde[i]->setPalette(pal);
    }
}

// The loan starts today, the date of return is one blank and the due date lies AusleihTage ahead:
// with 30 days, a loan of 10 March is due on 9 April.
void frmAusleihung::presetDates() {
    setKunde(0, Datumstext(heute()));
    setKunde(1, QStringLiteral(" "));
    setKunde(2, Datumstext(heute().addDays(AusleihTage)));
}

void frmAusleihung::setBookFields() {
    setKunde(15, m_state.BuchISBN);
    setKunde(16, m_state.BuchAutor);
    setKunde(17, m_state.BuchTitel);
    setKunde(18, m_state.BuchISBN13);
}

void frmAusleihung::showError(const QString& text, const QString& title) {
    // Takes back one wait cursor first, so the message is not shown under it; without one the call
    // does nothing.
    QApplication::restoreOverrideCursor();
    kit::MsgVemo(this, text, 4, 0, title, 1, kit::errorBackColor(), kit::defaultForeColor());
}

// ---- events ----

void frmAusleihung::Form_Activate() {
    // Runs at each activation, so the book shown in the main window and the preset dates replace
    // what fields 15 to 18 and 0 to 2 held. Without a main window the book fields keep their text.
    if (viewer::CatalogueWindow* main = m_state.windows.catalogue()) {
        const viewer::BookSnapshot book = main->currentBook();
        setKunde(15, book.isbn());
        setKunde(16, book.autor());
        setKunde(17, book.titel());
        setKunde(18, book.isbn13());
    }
    setDateColours();
    presetDates();
}

void frmAusleihung::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange) {
        if (isActiveWindow()) {
            kit::WheelMouseAn(this);
            Form_Activate();
        } else {
            kit::WheelMouseAus();
        }
    }
    QMainWindow::changeEvent(event);
}

// The boxes follow the record even while RepositionGesperrt is set; only selecting the search
// text, which lets the next key replace it, is held back.
void frmAusleihung::Data1_Reposition() {
    m_bound.fill(*m_data1);
    if (!m_state.RepositionGesperrt)
        txtSuchen->setSelection(0, int(txtSuchen->text().size()));
}

// Grid row 0 is the header, so row 5 is record position 4. m_moving stops the handler from running
// again if the move itself changes the grid's row.
void frmAusleihung::MSFlexGrid1_RowColChange() {
    if (m_state.RepositionGesperrt || m_moving)
        return;
    const int row = m_grid->row();
    if (row < 1)
        return;
    m_moving = true;
    if (row - 1 != m_data1->absolutePosition())
        m_data1->setAbsolutePosition(row - 1);
    m_moving = false;
    // The record may not have moved where it was asked to; entries are copied only when it stands
    // on the selected row.
    if (m_data1->absolutePosition() == row - 1)
        copyBoundToEntries(true);
}

void frmAusleihung::copyBoundToEntries(bool withDates) {
    // By the column's name: the customer list holds fewer columns in another order, and a field
    // it lacks must not keep the previous customer's value.
    const QStringList shown = m_data1->fieldNames();
    // Fields 15 to 18 belong to the book and are left alone; without dates 0 to 2 stay as well.
    for (int i = withDates ? 0 : 3; i < 15; ++i)
        setKunde(i,
                 shown.contains(feldSpalten().at(i), Qt::CaseInsensitive) ? txtText[i]->text() : QString());
    entriesFromLoan();
}

// Starts from a cleared state, so a return below leaves no trace of the previous loan. An empty
// m_entryLoan thus means that the entries belong to no stored loan.
void frmAusleihung::entriesFromLoan() {
    entriesFromNoLoan();
    data::Recordset* rs = m_data1->recordset();
    // A row of the customer list is no loan.
    if (!rs || !rs->isUpdatable() || !m_data1->hasCurrentRecord() || !m_data1->bookmark())
        return;
    m_entryLoan = m_data1->bookmark();
    const QStringList shown = m_data1->fieldNames();
    for (const QString& column : feldSpalten()) {
        if (!shown.contains(column, Qt::CaseInsensitive))
            continue;
        m_entryColumns << column;
        m_entryShown << m_data1->field(column);
    }
}

void frmAusleihung::entriesFromNoLoan() {
    m_entryLoan.reset();
    m_entryColumns.clear();
    m_entryShown.clear();
    m_typed.reset();
}

// The first handler that claims an event ends the filtering; a FocusIn taken by entryFieldEvent()
// would therefore not reach AktivesFeld below.
bool frmAusleihung::eventFilter(QObject* watched, QEvent* event) {
    if (MSFlexGrid1 && watched == MSFlexGrid1->viewport() && gridToolTip(event))
        return true;
    if (MSFlexGrid1 && watched == MSFlexGrid1->horizontalHeader()->viewport() && gridHeaderEvent(event))
        return true;
    for (int i = 0; i < kFelder; ++i)
        if (watched == txtKunde[i] && entryFieldEvent(i, event))
            return true;
    if (watched == txtSuchen && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        resetSearchColour();
    if (event->type() == QEvent::FocusIn) {
        for (int i = 0; i < kFelder; ++i)
            if (watched == txtKunde[i])
                AktivesFeld = i;
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        for (int i = 0; i < 26; ++i) {
            if (watched != ButtonAlpabeth[i])
                continue;
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton) {
                mnuSpaltenkopf->popup(mouse->globalPosition().toPoint());
                return true;
            }
            // The right button's release after the popup does not filter: only a left click does.
            if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton &&
                ButtonAlpabeth[i]->rect().contains(mouse->position().toPoint())) {
                // The release is consumed here and never reaches the button, so its pressed look
                // has to be taken back by hand.
                ButtonAlpabeth[i]->setDown(false);
                ButtonAlpabeth_MouseUp(i);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmAusleihung::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmAusleihung::Form_Resize() {
    if (!m_client)
        return;
    const int sw = platform::pixelsToTwipsX(m_client->width());
    const int sh = platform::pixelsToTwipsY(m_client->height());
    // Skips a negative width, so in a very narrow window a control keeps its last size.
    auto setWidth = [](QWidget* w, int twips) {
        if (twips >= 0)
            w->resize(platform::twipsToPixelsX(twips), w->height());
    };
    auto leftOf = [](QWidget* w) { return platform::pixelsToTwipsX(w->x()); };
    setWidth(MSFlexGrid1, sw - 80);
    const int gridHeight = sh - platform::pixelsToTwipsY(MSFlexGrid1->y());
    if (gridHeight >= 0)
        MSFlexGrid1->resize(MSFlexGrid1->width(), platform::twipsToPixelsY(gridHeight));
    setWidth(txtKunde[14], sw - leftOf(txtKunde[14]) - 150);
    setWidth(txtKunde[17], sw - leftOf(txtKunde[17]) - 150);
    // Copies the width field 14 has just been given, so it must follow that call.
    txtSuchen->resize(txtKunde[14]->width(), txtSuchen->height());
    // Moved first, because the width below is measured from the button's new left edge.
    cmdButton[14]->move(cmdButton[13]->x() + cmdButton[13]->width(), cmdButton[14]->y());
    setWidth(cmdButton[14], sw - leftOf(cmdButton[14]));
    setWidth(Line3D2, sw - 400);
}

void frmAusleihung::closeEvent(QCloseEvent* event) {
    kit::WheelMouseAus();
    if (!m_unloaded)
        Form_Unload();
    event->accept();
    QMainWindow::closeEvent(event);
}

void frmAusleihung::Form_Unload() {
    // Set before anything else, so that neither the destructor nor a second close repeats the
    // work.
    m_unloaded = true;
    platform::SettingsStore::Batch batch;
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized))) {
        m_settings.write(QStringLiteral("frmAusleihungWindowState"), QStringLiteral("0"));
        // A place the user left alone goes back as read, even where it was brought onto the screen.
        const bool unchanged = kit::isAtPlace(this, storedPlace());
        auto keep = [&](const QString& key, const char* def, int twips) {
            m_settings.write(key, unchanged ? m_settings.read(key, QString::fromLatin1(def))
                                            : QString::number(twips));
        };
        keep(QStringLiteral("frmAusleihungLeft"), "0", platform::pixelsToTwipsX(x()));
        keep(QStringLiteral("frmAusleihungTop"), "0", platform::pixelsToTwipsY(y()));
        keep(QStringLiteral("frmAusleihungWidth"), "15150", platform::pixelsToTwipsX(width()));
        keep(QStringLiteral("frmAusleihungHeight"), "8205", platform::pixelsToTwipsY(height()));
    } else if (windowState() & Qt::WindowMaximized) {
        m_settings.write(QStringLiteral("frmAusleihungWindowState"), QStringLiteral("2"));
    }
    viewer::ColumnLayout::lending(m_settings).storeWidths(*m_grid);
    m_settings.write(QStringLiteral("AusleihZeitraum"), QString::number(AusleihTage));
    // A full disk or a read-only file keeps the old settings; the user learns why.
    if (QString error; !batch.commit(&error))
        kit::MsgVemo(this, error, 4, 0, QStringLiteral("frmAusleihung_Form_Unload"), 0, kit::errorBackColor(),
                     kit::defaultForeColor());
    // A loan whose fields were changed in the table is stored before the window goes.
    if (m_data1->isOpen())
        m_data1->close();
    emit unloaded();
}

// ---- settings ----

QRect frmAusleihung::storedPlace() const {
    using viewer::storedInt;
    const platform::SettingsStore& s = m_settings;
    int left = 0, top = 0, width = 15150, height = 8205;
    storedInt(s.read(QStringLiteral("frmAusleihungLeft"), QStringLiteral("0")), &left);
    storedInt(s.read(QStringLiteral("frmAusleihungTop"), QStringLiteral("0")), &top);
    storedInt(s.read(QStringLiteral("frmAusleihungWidth"), QStringLiteral("15150")), &width);
    storedInt(s.read(QStringLiteral("frmAusleihungHeight"), QStringLiteral("8205")), &height);
    QRect place(platform::twipsToPixelsX(left), platform::twipsToPixelsY(top),
                platform::twipsToPixelsX(width), platform::twipsToPixelsY(height));
    // One side under 100 pixels resets both: a stored width of 1200 twips is 80 pixels at 96 dots
    // per inch. The position is kept.
    if (place.width() < 100 || place.height() < 100)
        place.setSize(QSize(platform::twipsToPixelsX(15150), platform::twipsToPixelsY(8205)));
    return place;
}

void frmAusleihung::RegistryLesen() {
    using viewer::storedInt;
    const platform::SettingsStore& s = m_settings;
    int winState = 0;
    // Placed before the state is set, so a maximised window has this place to return to.
    kit::placeWindow(this, storedPlace());
    if (storedInt(s.read(QStringLiteral("frmAusleihungWindowState"), QStringLiteral("0")), &winState))
        setWindowState(winState == 2 ? Qt::WindowMaximized : Qt::WindowNoState);

    int tage = 30;
    // Outside the 16-bit range, or when the stored text is rejected, AusleihTage keeps its value.
    if (storedInt(s.read(QStringLiteral("AusleihZeitraum"), QStringLiteral("30")), &tage) && tage >= -32768 &&
        tage <= 32767)
        AusleihTage = tage;

    const QStringList names = viewer::ColumnLayout::lending(m_settings).applyWidths(*m_grid);
    for (int n = 0; n < kFelder && n < names.size(); ++n)
        SpaltenCaption[n] = names.at(n);
    // Waiting events run at this point, with fonts and folder menus still unread, so their
    // handlers must not rely on those.
    QCoreApplication::processEvents();

    applyProgramFont();

    for (int i = 0; i < 10; ++i) {
        const QString path = s.read(QStringLiteral("OrdnerpfadAusleih%1").arg(i));
        mnuOrdner[i]->setText(path);
        mnuOrdner[i]->setVisible(!path.isEmpty());
    }

    if (s.read(QStringLiteral("AusleihungTopRow"), QStringLiteral("1")) == QLatin1String("1")) {
        // setChecked() does not emit clicked, so the handler is called directly; it writes the
        // same 1 back.
        chkTabelle->setChecked(true);
        chkTabelle_Click();
    }
}

// Starts from the grid's present font, so a stored size outside 1 to 199 leaves the point size as
// it is.
void frmAusleihung::applyProgramFont() {
    QFont font = MSFlexGrid1->font();
    font.setFamily(m_settings.read(QStringLiteral("ProgSchriftName"), QStringLiteral("Segoe UI")));
    int size = 9;
    if (viewer::storedInt(m_settings.read(QStringLiteral("ProgSchriftSize"), QStringLiteral("9")), &size) &&
        size > 0 && size < 200)
        font.setPointSize(size);
    MSFlexGrid1->setFont(font);
    for (QWidget* field : txtKunde)
        field->setFont(font);
    txtSuchen->setFont(font);
}

// Switching off also refreshes the table through mnuAktualisieren_Click(); switching on only
// stores the choice.
void frmAusleihung::chkTabelle_Click() {
    if (chkTabelle->isChecked()) {
        m_settings.write(QStringLiteral("AusleihungTopRow"), QStringLiteral("1"));
    } else {
        m_settings.write(QStringLiteral("AusleihungTopRow"), QStringLiteral("0"));
        mnuAktualisieren_Click();
    }
}

} // namespace lending
