/*
 * Keeps the data control, the grid and the controls of the main window on the same current record.
 * When the data control moves, the bound controls are filled first and only then is the binding's
 * own signal emitted, so listeners read the new values. A move in the grid takes the opposite way,
 * from grid row to record position, with a flag that stops it from calling itself. Text typed into
 * a pane returns to its column when the record is left or saved. The window's controls must exist
 * before the binding is constructed.
 */
#include "catalogue/CatalogueBinding.h"
#include "catalogue/BuchTableCheck.h"
#include "catalogue/Buchbox.h"
#include "catalogue/CoverPictures.h"
#include "catalogue/EditGuard.h"
#include "catalogue/MemoText.h"
#include "richtext/RtfReader.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/Schema.h"
#include "kit/MsgVemo.h"
#include "richtext/RichTextBox.h"
#include "viewer/FieldBinding.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTextEdit>

namespace catalogue {

const QString CatalogueBinding::kDefaultRecordSource =
    QStringLiteral("select * from Buch order by Autor, Titel");

CatalogueBinding::CatalogueBinding(Buchbox& window)
    : QObject(&window)
    , m_window(window)
    , m_data1(std::make_unique<data::DataControl>()) {
    m_model = new data::GridModel(m_data1.get(), this);
    // The cover column holds picture bytes, which would mean nothing as text in a cell.
    m_model->setExcludedFields({data::kBildColumn});
    // Memo cells show their plain text; the stored RTF stays as it is.
    m_model->setDisplayText(shownCellText);
    m_window.MSFlexGrid1->setModel(m_model);
    m_grid = new data::FlexGrid(m_window.MSFlexGrid1, m_model, this);
    connect(m_data1.get(), &data::DataControl::repositioned, this, [this] {
        fillBoundControls();
        emit repositioned();
    });
    connect(m_grid, &data::FlexGrid::rowColChange, this, &CatalogueBinding::onGridRowChange);
    // Shown after the paint or move that found it: a box inside a paint would paint again.
    connect(
        m_data1.get(), &data::DataControl::damageFound, this,
        [this](const QString& text) {
            kit::MsgVemo(&m_window, text, 4, 0, QStringLiteral("Buchbox"), 0, kit::errorBackColor(),
                         kit::defaultForeColor());
        },
        Qt::QueuedConnection);
    // A new recordset is not left scrolled to where the old one was: the record shown stays in sight.
    connect(m_data1.get(), &data::DataControl::refreshed, this, &CatalogueBinding::keepShownRowInView);

    // Text(i) is tied to entry i of the column list, so that list must have at least 23 entries in
    // the order of the boxes.
    for (int i = 0; i < 23; ++i)
        m_fields.addField(m_window.Text[i], viewer::buchTextSpalten()[i]);
    m_fields.addField(m_window.txtBildpfad, QStringLiteral("Bildpfad"));
    m_fields.addField(m_window.txtEbook, QStringLiteral("eBook"));
    m_fields.addField(m_window.txtMultimediaPfad, QStringLiteral("Multimedia"));
    m_fields.addField(m_window.txtBewertungNoten, QStringLiteral("Noten"));
    m_fields.addField(m_window.txtBewertungStimmen, QStringLiteral("Stimmen"));
    for (const viewer::PaneColumn& p : viewer::buchPaneSpalten())
        m_fields.addPane(m_window.findChild<richtext::RichTextBox*>(QString::fromLatin1(p.pane)),
                         QString::fromLatin1(p.column));
    // Text typed into a pane goes back to its column when the record is left.
    connect(m_data1.get(), &data::DataControl::validating, this,
            [this] { m_fields.storeChangedPanes(*m_data1); });
}

CatalogueBinding::~CatalogueBinding() {
    // The record is left on the way out, so a pending holder change still reaches the file.
    if (m_data1)
        m_data1->close();
}

// The two early refusals differ. When the edit guard says no, the catalogue shown stays open; when
// the file fails the table check, unbind closes whatever was open. After any false, errorText()
// holds the reason, and isBound() tells whether a catalogue is still there.
bool CatalogueBinding::bind(const QString& path) {
    m_error.clear();
    if (isBound() && !m_window.editGuard().mayChangeDatabase()) {
        m_error = QStringLiteral("Die Datenbank wurde nicht gewechselt: die Änderung am angezeigten Buch "
                                 "ist nicht gespeichert.");
        return false;
    }
    m_error = buchTableProblem(path);
    if (!m_error.isEmpty()) {
        unbind();
        return false;
    }
    m_data1->setDatabaseName(path);
    m_data1->setRecordSource(kDefaultRecordSource);
    if (!m_data1->refresh()) {
        m_error = m_data1->lastError().text();
        return false;
    }
    // Queued calls, among them the damage message connected in the constructor, are delivered
    // here, before the arrangement.
    QCoreApplication::processEvents();
    m_window.arrangeAfterMove();
    return true;
}

void CatalogueBinding::unbind() {
    m_data1->close();
    m_data1->setDatabaseName(QString());
    m_data1->setRecordSource(QString());
    // The model is reloaded last, when the data control is already closed, so the grid drops the
    // rows of the old catalogue.
    m_model->reload();
}

bool CatalogueBinding::isBound() const {
    return m_data1->isOpen();
}

// -1 means that no database is open, as distinct from 0 for an open but empty record set.
int CatalogueBinding::recordCount() {
    return m_data1->isOpen() ? m_data1->recordCount() : -1;
}

// Having no current record counts as success, since there is nothing to write. The panes are
// handed over before updateRecord, or text just typed would be missing from the write.
bool CatalogueBinding::saveEdit() {
    if (!m_data1->hasCurrentRecord())
        return true;
    m_fields.storeChangedPanes(*m_data1);
    return m_data1->updateRecord();
}

// The record does not change, yet repositioned is emitted so that listeners also rebuild what they
// derived from the dropped values.
void CatalogueBinding::discardEdit() {
    m_data1->cancelUpdate();
    fillBoundControls();
    emit repositioned();
}

void CatalogueBinding::showCurrentInGrid() {
    // Positions count from 0 and grid rows from 1: position 4 is row 5. Without a record, position
    // -1 gives row 0 and the grid is left alone.
    const int row = m_data1->absolutePosition() + 1;
    if (row >= 1 && m_grid->row() != row)
        m_grid->setRow(row);
}

void CatalogueBinding::keepShownRowInView() {
    const int row = m_data1->absolutePosition();
    if (row < 0 || row >= m_model->rowCount())
        return;
    QTableView* view = m_window.MSFlexGrid1;
    // Using the column at the left edge avoids a sideways scroll. columnAt gives -1 when there is
    // no column there, which qMax turns into 0.
    view->scrollTo(m_model->index(row, qMax(0, view->columnAt(0))), QAbstractItemView::EnsureVisible);
}

// The holder takes the value even without a current record. The record gets it only if the record
// set has such a column, compared without regard to case.
void CatalogueBinding::setHolder(const QString& column, const QString& value) {
    if (column == QLatin1String("Bildpfad"))
        m_window.txtBildpfad->setText(value);
    else if (column == QLatin1String("eBook"))
        m_window.txtEbook->setText(value);
    else if (column == QLatin1String("Multimedia"))
        m_window.txtMultimediaPfad->setText(value);
    if (m_data1->hasCurrentRecord() && m_data1->fieldNames().contains(column, Qt::CaseInsensitive))
        m_data1->setField(column, value);
}

// The bytes are kept exactly as given, since storedCoverBytes() hands them out. Bytes that cannot
// be decoded leave Bild1 empty but are still stored in the record.
void CatalogueBinding::setStoredCover(const QByteArray& picture) {
    m_bildBytes = picture;
    QPixmap pix;
    pix.loadFromData(picture);
    m_window.Bild1->setPixmap(pix);
    if (m_data1->hasCurrentRecord() && m_data1->fieldNames().contains(data::kBildColumn, Qt::CaseInsensitive))
        m_data1->setField(data::kBildColumn, picture);
}

void CatalogueBinding::fillBoundControls() {
    const bool has = m_data1->hasCurrentRecord();
    m_fields.fill(*m_data1);

    // The stored cover is decoded at the size it is shown; the enlarged view decodes it again.
    m_bildBytes = has ? m_data1->field(data::kBildColumn).toByteArray() : QByteArray();
    QPixmap pix;
    if (!m_bildBytes.isEmpty()) {
        QBuffer buffer(&m_bildBytes);
        QImageReader reader(&buffer);
        const QSize target = m_window.Bild1->size();
        // The size comes from the picture's header, so a picture that is too large is refused
        // before its pixels are decoded.
        if (reader.canRead() && coverSizeAllowed(reader.size())) {
            QSize full = reader.size();
            // The picture is scaled to cover the label but never enlarged. For a label of 200 x
            // 270, a picture of 1000 x 1500 is read at 200 x 300, while one of 100 x 150 keeps its
            // size through boundedTo.
            if (full.isValid() && target.isValid() && !target.isEmpty())
                reader.setScaledSize(full.scaled(target, Qt::KeepAspectRatioByExpanding).boundedTo(full));
            pix = QPixmap::fromImage(reader.read());
        }
    }
    m_window.Bild1->setPixmap(pix);
}

void CatalogueBinding::onGridRowChange() {
    // setAbsolutePosition can move the grid's row and so lead back here; the flag ends that second
    // call.
    if (m_moving)
        return;
    const int row = m_grid->row();
    // The grid may show fewer rows than the record set holds (the author count).
    const int position = row < 1 ? -1 : m_model->recordRow(row - 1);
    if (position < 0 || position == m_data1->absolutePosition())
        return;
    m_moving = true;
    m_data1->setAbsolutePosition(position);
    m_moving = false;
}

} // namespace catalogue
