// Printing the loan in the entry fields as a sheet, and the marked part of the table.
#include "lending/TablePrint.h"
#include "lending/frmAusleihung.h"

#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "kit/MsgVemo.h"
#include "kit/PrintHelpers.h"
#include "platform/CommonDialogs.h"
#include "platform/Printing.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QTableView>

#include <cmath>

namespace lending {

namespace {

// Prints either the loan in the entry fields as a portrait sheet or the marked part of the grid as
// a landscape table. Both commands create a printer, preset its orientation, let the user decide
// in the print dialog, and paint between begin() and end(). The sheet places its lines itself in
// device pixels; the table works in millimetres through PagingLinePrinter, which changes pages as
// lines end. For the table, widths, alignments, headings and cells are collected in the same
// column order, because the format string is built from the first two and then used for every
// printed row.
const QColor kInfoBack = kit::defaultBackColor();
const QColor kErrorBack = kit::errorBackColor();
const QColor kText = kit::defaultForeColor();

// The table's left edge in the printable area, in millimetres.
constexpr int kTableLeftMm = 10;

// A line printer that goes on to a new page when the next line would pass the page's foot, so
// no row of a long table is lost.
class PagingLinePrinter : public kit::PainterLinePrinter {
public:
    // The top margin is kept here as well, because every new page starts at it again.
    PagingLinePrinter(QPainter& painter, QPrinter& printer, double topMm)
        : kit::PainterLinePrinter(painter, topMm)
        , m_printer(printer)
        , m_topMm(topMm) {}
    // Being an override, this also changes pages for code that knows only the base type and ends a
    // line through it.
    void endLine() override {
        kit::PainterLinePrinter::endLine();
        keepOnPage();
    }
    void skip(double mm) {
        setCurrentYMm(currentYMm() + mm);
        keepOnPage();
    }

private:
    // Looks ahead by one line after each move. With a printable height of 190 mm and lines of 4
    // mm, a position of 185 stays (189 fits), while 187 would reach 191 and so starts a new page
    // at the top margin. Only the position is reset: the table's headings are not printed again.
    void keepOnPage() {
        const double foot = m_printer.pageLayout().paintRect(QPageLayout::Millimeter).height();
        if (currentYMm() + lineHeightMm() > foot) {
            m_printer.newPage();
            setCurrentYMm(m_topMm);
        }
    }

    // A reference, not owned: the printer must outlive this object. The table command sees to that
    // by creating the printer first.
    QPrinter& m_printer;
    double m_topMm;
};

// Where no printer name is set, as when the output goes into a file, the message names that file
// instead.
QString printerShown(const QPrinter& printer) {
    if (!printer.printerName().isEmpty())
        return printer.printerName();
    return printer.outputFileName();
}

} // namespace

// Prints what the entry fields hold at this moment, typed changes included, and not the stored
// record. Each value is drawn as one line without wrapping.
void frmAusleihung::mnuDrucken_Click() {
    const QString title = QStringLiteral("frmAusleihung_mnuDrucken_Click");
    std::unique_ptr<QPrinter> printer = platform::makePrinter();
    // Set before the dialog, so it is only the starting value there.
    printer->setPageOrientation(QPageLayout::Portrait);
    if (!platform::printDialog(this, *printer))
        return; // cancelled: nothing printed, no message
    QCoreApplication::processEvents();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPainter painter;
    if (!painter.begin(printer.get())) {
        QApplication::restoreOverrideCursor();
        return; // a printer error ends the command without a message
    }
    // A twip is 1/1440 inch. At 600 dpi dot is about 0.417, so the left edge of 1000 twips lies
    // near pixel 417 and the top of 500 twips near pixel 208.
    const double dot = printer->resolution() / 1440.0; // device pixels per twip
    const double left = 1000 * dot;
    double y = 500 * dot;
    // Measured with the painter's initial font, so this has to stay ahead of the change to Times
    // New Roman.
    y += QFontMetricsF(painter.font(), printer.get()).height(); // the empty first line

    QFont font(QStringLiteral("Times New Roman"), 10);
    painter.setFont(font);
    // The value starts at the next tab stop (every 720 twips) behind its label.
    auto line = [&](const QString& label, const QString& value, bool boldValue) {
        QFont regular = font;
        regular.setBold(false);
        painter.setFont(regular);
        // Metrics are taken for the printer; metrics of the screen would give sizes in another
        // resolution and the lines would overlap.
        const QFontMetricsF fm(regular, printer.get());
        // drawText() with a point expects the baseline, while y is the top of the line, hence the
        // added ascent.
        const double baseline = y + fm.ascent();
        painter.drawText(QPointF(left, baseline), label);
        const double stop = 720 * dot;
        // At 600 dpi a stop is 300 pixels. A label 250 wide puts its value at 300 behind the left
        // edge, one exactly 300 wide puts it at 600, so a value never touches its label. The
        // trailing blanks in the labels count towards the width and can move a value one stop
        // further.
        const double valueX = left + (std::floor(fm.horizontalAdvance(label) / stop) + 1) * stop;
        QFont valueFont = regular;
        valueFont.setBold(boldValue);
        painter.setFont(valueFont);
        painter.drawText(QPointF(valueX, baseline), value);
        y += fm.height();
    };
    const QString blank = QStringLiteral(" ");
    struct Line {
        const char* label;
        QString value;
        bool bold;
    };
    // The order here is the order on paper. An entry with a null label makes an empty line; the
    // numbers are the same field indexes that kunde() takes elsewhere.
    const Line lines[] = {
        {"Ausliehung:  ", kunde(0), false},
        {"Zurück:        ", kunde(1), false},
        {"Rückgabe:    ", kunde(2), false},
        {nullptr, {}, false},
        {"ISBN-10:     ", kunde(15), false},
        {"ISBN-13:     ", kunde(18), false},
        {"Autor:         ", kunde(16), false},
        {"Titel:           ", kunde(17), false},
        {nullptr, {}, false},
        {"Name:          ", kunde(5) + blank + kunde(6) + blank + kunde(7), true},
        {"Kunden-Nr.: ", kunde(3), false},
        {"Ausweis-Nr.:", kunde(4), false},
        {"Plz/Ort:        ", kunde(8) + blank + kunde(9), false},
        {"Straße:        ", kunde(10), false},
        {"Telefon:       ", kunde(11), false},
        {"Fax:             ", kunde(12), false},
        {"Email:          ", kunde(13), false},
        {"Info:            ", kunde(14), false},
    };
    for (const Line& l : lines) {
        if (!l.label)
            y += QFontMetricsF(font, printer.get()).height();
        else
            line(QString::fromUtf8(l.label), l.value, l.bold);
    }
    // Ended explicitly, because only the result of end() tells whether the print was completed,
    // and the message depends on it.
    const bool ok = painter.end();
    QApplication::restoreOverrideCursor();
    if (!ok)
        kit::MsgVemo(this, QStringLiteral("482 Der Druck konnte nicht abgeschlossen werden."), 4, 0, title, 1,
                     kErrorBack, kText);
}

// Prints the marked columns and rows with the widths and alignments of the grid. The marking is
// read after the dialog has closed.
void frmAusleihung::mnuTabelleDrucken_Click() {
    const QString title = QStringLiteral("frmAusleihung_mnuTabelleDrucken_Click");
    std::unique_ptr<QPrinter> printer = platform::makePrinter();
    printer->setPageOrientation(QPageLayout::Landscape);
    QCoreApplication::processEvents();
    if (!platform::printDialog(this, *printer))
        return;
    QCoreApplication::processEvents();

    const data::MarkedRange r = m_grid->markedRange();
    QList<int> widths;
    QList<Ausrichtung> alignments;
    QStringList headers;
    // One pass fills all three lists, so position n in each belongs to the same column. Hidden
    // columns are not left out here.
    for (int c = r.firstCol; c <= r.lastCol; ++c) {
        widths << m_grid->colWidth(c);
        headers << m_grid->textMatrix(0, c);
        Ausrichtung a = Ausrichtung::Links;
        if (m_grid->rows() > 1) {
            // The grid counts columns as they are displayed, the model counts them in its own
            // order. Without this step a moved column would be printed with the alignment of
            // another one.
            const int logical = MSFlexGrid1->horizontalHeader()->logicalIndex(c);
            // The first data row stands for the whole column; a grid with headings only gets left
            // alignment throughout.
            const int align = m_model->data(m_model->index(0, logical), Qt::TextAlignmentRole).toInt();
            if (align & Qt::AlignHCenter)
                a = Ausrichtung::Zentriert;
            else if (align & Qt::AlignRight)
                a = Ausrichtung::Rechts;
        }
        alignments << a;
    }
    // The width left for the columns is rounded down and reduced by the left edge: 277.9 mm gives
    // 277 - 10 = 267 mm.
    const double printable = printer->pageLayout().paintRect(QPageLayout::Millimeter).width();
    const QString formats = druckFormate(widths, alignments, druckBasisbreite(printable),
                                         int(std::floor(printable)) - kTableLeftMm);
    // Tested before the painter begins, so that no empty page is sent to the printer.
    if (formats.isEmpty()) {
        kit::MsgVemo(this,
                     QStringLiteral("11 Die markierten Spalten sind alle ausgeblendet; es gibt nichts zu "
                                    "drucken."),
                     4, 0, title, 1, kErrorBack, kText);
        return;
    }
    // Cells are cut as the grid shows them, in the window's own font.
    const QFontMetrics screen(font());
    // Measures a text in twips for druckZelle(), which gets it together with the width of the
    // column.
    auto twipsOf = [&screen](const QString& s) {
        return platform::pixelsToTwipsX(screen.horizontalAdvance(s));
    };

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QPainter painter;
    if (!painter.begin(printer.get())) {
        QApplication::restoreOverrideCursor();
        return;
    }
    // From here on the name font means this variable and hides the window's font(), so the screen
    // metrics have to be made above.
    QFont font(QStringLiteral("Times New Roman"), 11);
    font.setBold(true);
    painter.setFont(font);
    PagingLinePrinter out(painter, *printer, 10);
    out.printAt(kTableLeftMm, druckTitel(staBar[0]->text()));
    out.endLine();
    out.endLine();
    // The painter holds its own copy of the font, so each change of size or weight needs another
    // setFont() to take effect.
    font.setPointSize(9);
    painter.setFont(font);
    kit::DruckZeile(out, kTableLeftMm, formats, headers.join(u'|'));
    font.setBold(false);
    painter.setFont(font);
    out.skip(5);
    // Row 0 is already printed as the headings. If only that row is marked, the loop does not run
    // and the sheet ends after them.
    for (int row = std::max(r.firstRow, 1); row <= r.lastRow; ++row) {
        QStringList cells;
        // The same columns in the same order as the headings, joined by the same sign, since both
        // are laid out by one format string.
        for (int c = r.firstCol; c <= r.lastCol; ++c)
            cells << druckZelle(m_grid->textMatrix(row, c), m_grid->colWidth(c), twipsOf);
        kit::DruckZeile(out, kTableLeftMm, formats, cells.join(u'|'));
    }
    const bool ok = painter.end();
    QApplication::restoreOverrideCursor();
    if (!ok)
        return;
    kit::MsgVemo(this,
                 QStringLiteral("Der markierte Bereich wurde an den Drucker »") + printerShown(*printer) +
                     QStringLiteral("« gesendet."),
                 1, 0, QStringLiteral("Drucken..."), 1, kInfoBack, kText);
}

} // namespace lending
