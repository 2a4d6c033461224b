#pragma once

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QComboBox;
class QPainter;
class QPlainTextEdit;
class QTableView;
class QTextEdit;
class QWidget;

namespace kit {

// A printer seen as lines of text placed in millimetres, as the table print helpers need it.
class LinePrinter {
public:
    virtual ~LinePrinter() = default;
    virtual double textWidthMm(const QString& text) const = 0;
    // Prints text at x on the current line without ending it.
    virtual void printAt(double xMm, const QString& text) = 0;
    virtual void endLine() = 0;
};

// A LinePrinter over a painter that is active on a printer (or any paint device).
class PainterLinePrinter : public LinePrinter {
public:
    explicit PainterLinePrinter(QPainter& painter, double topMm = 0.0);
    double textWidthMm(const QString& text) const override;
    void printAt(double xMm, const QString& text) override;
    void endLine() override;
    double currentYMm() const { return m_yMm; }
    void setCurrentYMm(double y) { m_yMm = y; }
    double lineHeightMm() const;

private:
    double mmToPixelsX(double mm) const;
    double mmToPixelsY(double mm) const;
    QPainter& m_painter;
    double m_yMm;
};

// The system's default printer is never changed here: printing goes to the printer chosen. True
// when a printer of that name exists.
bool StandardDruckerSetzen(const QString& printerName);

// Selects the entry of a list or combo box whose text is text; true when it is now selected.
bool ComboTextSetzen(QWidget* control, const QString& text);

// Fits a cell text to a format: "^n" centred, ">n" right-aligned, "n" left-aligned, n in millimetres.
QString DruckTextFormatieren(const LinePrinter& printer, const QString& text, const QString& format);
// Prints one table row: formats and cells joined by "|", first cell at leftMm.
void DruckZeile(LinePrinter& printer, int leftMm, const QString& formats, const QString& cells);

// Hands every row's cell texts, in column order and in any order of rows, to `visit`; false when
// the rows could not all be read.
using RowTexts = std::function<bool(const std::function<void(const QStringList& texts)>& visit)>;

// The same as the cells' UTF-8 bytes; false, before any row, where the rows cannot be read so.
using RowBytes =
    std::function<bool(const std::function<void(const QByteArrayView* cells, int count)>& visit)>;

// Widest cell of every column (header included) plus 150 twips, at most 10000 twips; returns the
// widths set, in twips. A data-bound grid passes `rowTexts` (and, cheaper, `rowBytes`) so a large
// table is read in one pass rather than cell by cell; its cells are then measured in the grid's font.
QList<int> GridSpaltenAutosize(QTableView* grid, QWidget* measure = nullptr, const RowTexts& rowTexts = {},
                               const RowBytes& rowBytes = {});

// Height in pixels of the opened list of a combo box.
void ComboListenHoehe(QWidget* window, QComboBox* combo, int heightPixels);
// Width in pixels of the opened list; without a width, the widest entry plus room.
void ComboListenBreite(QComboBox* combo, std::optional<int> widthPixels = std::nullopt);

// Number of blanks that begin the caret's line (0 in the first line).
int ZeilenEinzug(const QString& text, int caret);
// Replaces the selection by a line break and the indent of the caret's line.
void ZeilenumbruchMitEinzug(QTextEdit* edit);
void ZeilenumbruchMitEinzug(QPlainTextEdit* edit);

} // namespace kit
