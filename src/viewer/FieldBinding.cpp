#include "viewer/FieldBinding.h"

#include "data/DataControl.h"
#include "richtext/RichTextBox.h"

#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace viewer {

const std::array<QString, 23>& buchTextSpalten() {
    static const std::array<QString, 23> columns = {
        "Autor",   "Titel",  "Verlag", "ISBN",     "Datum",    "Preis",      "Ausgabedatum", "BandNr",
        "Auflage", "Rubrik", "Anzahl", "Inventar", "Standort", "Stichworte", "Signatur",     "ISBN13",
        "Sprache", "Masse",  "Seiten", "Umschlag", "DNB",      "User1",      "User2"};
    return columns;
}

const std::array<PaneColumn, 9>& buchPaneSpalten() {
    static const std::array<PaneColumn, 9> panes = {{{"RichText", "Info"},
                                                     {"rtfBuchtext", "Buchtext"},
                                                     {"rtfMarc21", "Marc21"},
                                                     {"rtfRDF", "RDF"},
                                                     {"rtfBibframe", "Bibframe"},
                                                     {"rtfSonstiges", "Sonstiges"},
                                                     {"rtfLinks", "InternetLinks"},
                                                     {"rtfBarcode", "Barcode"},
                                                     {"rtfQRcode", "QRcode"}}};
    return panes;
}

void FieldBinding::addField(QLineEdit* box, const QString& column) {
    m_fields.append({box, column});
}

void FieldBinding::addPane(richtext::RichTextBox* pane, const QString& column) {
    m_panes.append({pane, column});
}

void FieldBinding::fill(const data::DataControl& control) {
    const bool has = control.hasCurrentRecord();
    for (const auto& [box, column] : m_fields) {
        box->setText(has ? control.fieldText(column) : QString());
        // A long value shows its beginning, as a reader expects ("10. Auflage", not "0. Auflage").
        box->setCursorPosition(0);
    }
    for (const auto& [pane, column] : m_panes)
        setPaneText(pane, has ? control.fieldText(column) : QString());
}

void FieldBinding::storeChangedPanes(data::DataControl& control) {
    for (const auto& [pane, column] : m_panes) {
        if (!pane->document()->isModified() || !control.hasCurrentRecord())
            continue;
        if (control.fieldNames().contains(column, Qt::CaseInsensitive))
            control.setField(column, pane->textRTF());
        pane->document()->setModified(false);
        m_paneText.remove(pane);
    }
}

void FieldBinding::setPaneText(richtext::RichTextBox* pane, const QString& rtf) {
    // Parsing is the costly part of a move; a pane whose text did not change keeps its document.
    auto it = m_paneText.find(pane);
    if (it != m_paneText.end() && *it == rtf && !pane->document()->isModified())
        return;
    {
        // One edit block: the pane lays its text out once instead of after every inserted piece,
        // which is most of the cost of a long text in a pane that has been shown.
        QTextCursor block(pane->document());
        block.beginEditBlock();
        pane->setTextRTF(rtf);
        block.endEditBlock();
    }
    pane->document()->setModified(false);
    m_paneText.insert(pane, rtf);
}

} // namespace viewer
