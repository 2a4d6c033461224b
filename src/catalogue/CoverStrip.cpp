/*
 * Fills the column of small cover images and turns a click on one into a row of the table. A
 * picture belongs to a row when its file name without extension equals the row's author and title
 * as joined by stripCoverName. CoverListeLaden counts such rows and builds lstCover; CoverStart
 * and CoverLetzterIndex, kept in the window, mark the part of that list on view, and showPage
 * draws it. The paging methods change CoverStart and then redraw, while a click goes the other
 * way, from image to list entry to file name to row. The list must therefore be loaded before
 * paging or clicking has any effect, and with MiniCoverAn off these steps do nothing.
 */
#include "catalogue/CoverStrip.h"
#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/GridRowScan.h"
#include "catalogue/MainLayout.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/Recordset.h"
#include "kit/MsgVemo.h"
#include "platform/Twips.h"
#include "platform/VbRuntime.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmapCache>
#include <QPushButton>
#include <QStatusBar>
#include <QTableView>

namespace catalogue {

namespace {

// Only the last dot counts, so "Band 1. Teil.jpg" gives "Band 1. Teil". A name without a dot is
// returned whole.
QString beforeLastDot(const QString& name) {
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? name : name.left(dot);
}

struct Columns {
    int autor = 0;
    int titel = 0;
};

// Columns are found by their header text, so their position in the grid doesn't matter. A header
// that is not found leaves its index at 0.
Columns autorTitel(const data::GridModel& model) {
    Columns c;
    for (int k = 0; k < model.columnCount(); ++k) {
        const QString h = model.headerData(k, Qt::Horizontal).toString();
        if (h == QLatin1String("Autor"))
            c.autor = k;
        if (h == QLatin1String("Titel"))
            c.titel = k;
    }
    return c;
}

// Pictures are read at the size they are shown and kept, so paging back and forth reads no file twice.
QPixmap stripPicture(const QString& path, QSize size) {
    const QFileInfo info(path);
    // The time of the last change is part of the key, so a replaced file is read anew, and so is
    // the size, so a resized strip gets pictures to match.
    const QString key = QStringLiteral("strip|%1|%2|%3x%4")
                            .arg(path)
                            .arg(info.lastModified().toMSecsSinceEpoch())
                            .arg(size.width())
                            .arg(size.height());
    QPixmap pix;
    if (QPixmapCache::find(key, &pix))
        return pix;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    // The picture is read just large enough to fill the label: for a label of 60 x 90, a file of
    // 1000 x 1000 is read at 90 x 90. Bounding by the full size keeps a file of 40 x 50 from being
    // enlarged.
    if (full.isValid() && !size.isEmpty())
        reader.setScaledSize(full.scaled(size, Qt::KeepAspectRatioByExpanding).boundedTo(full));
    pix = QPixmap::fromImage(reader.read());
    // A failed read is not kept, so the file is tried again the next time its page is drawn.
    if (!pix.isNull())
        QPixmapCache::insert(key, pix);
    return pix;
}

} // namespace

// Both sides of each comparison depend on this cut: with an author of 40 characters and a title of
// 80, the name keeps 56 characters of the title, and the file must be named the same way. Rows
// that differ only after the 99th character share their covers.
QString stripCoverName(const QString& autor, const QString& titel) {
    return (autor + QStringLiteral(" - ") + titel).left(99);
}

// With "a.jpg" counted twice and "b.png" not at all, the strip gets "a.jpg" two times and no
// "b.png". If "a.jpg" and "a.png" both exist, each is repeated for every such row.
QStringList stripCovers(const QStringList& files, const QHash<QString, int>& rowNames) {
    QStringList covers;
    for (const QString& file : files) {
        const int n = rowNames.value(beforeLastDot(file));
        for (int k = 0; k < n; ++k)
            covers << file;
    }
    return covers;
}

// 10000 twips give (10000 - 1900) / 1300 = 6, the index of the seventh image. A result of -1
// stands for an empty page.
int stripPageIndex(int innerHeightTwips) {
    // Cut towards zero: 1000 twips still give one cover, 600 none.
    return std::min((innerHeightTwips - 1900) / 1300, MainLayout::kMiniCovers - 1);
}

CoverStrip::CoverStrip(Buchbox& window)
    : QObject(&window)
    , m_window(window) {
    // A label has no click signal, so its mouse events are caught by eventFilter.
    for (QLabel* image : m_window.imgCover)
        image->installEventFilter(this);
    connect(m_window.cmdCoverDown, &QPushButton::clicked, this, &CoverStrip::CoverDown);
    connect(m_window.cmdCoverUp, &QPushButton::clicked, this, &CoverStrip::CoverUp);
    // The button triggers the menu action instead of calling the handler, so the entry's check
    // mark changes too and the handler can read it.
    connect(m_window.cmdMiniCover, &QPushButton::clicked, this,
            [this] { m_window.mnuMiniCoverVerwenden->trigger(); });
    connect(m_window.mnuCoverAktualisierungEinAus, &QAction::triggered, this,
            &CoverStrip::mnuCoverAktualisierungEinAus_Click);
    connect(m_window.mnuMiniCoverVerwenden, &QAction::triggered, this,
            &CoverStrip::mnuMiniCoverVerwenden_Click);
}

QString CoverStrip::folder() const {
    return m_window.state().DatenbankOrdner + QStringLiteral("Bilder");
}

// Sorting by name without regard to case sets the order of the covers in the strip. A folder that
// doesn't exist gives an empty list.
void CoverStrip::rereadFolder() {
    m_folder = folder();
    QDir dir(m_folder);
    m_files = dir.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

// Rebuilds lstCover from the grid's rows. The folder is read again only if its path has changed;
// CoverAktualisieren rereads it beforehand to pick up new files. With no catalogue bound, the list
// stays empty.
void CoverStrip::CoverListeLaden() {
    if (!m_window.MiniCoverAn)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_folder != folder())
        rereadFolder();
    m_window.lstCover.clear();
    if (m_window.binding().isBound()) {
        const data::GridModel& model = m_window.binding().gridModel();
        const Columns c = autorTitel(model);
        // Only names with a picture in the folder are counted; a grid showing every record has
        // them read in one statement, not row by row.
        QHash<QString, int> names;
        for (const QString& file : std::as_const(m_files))
            names.insert(beforeLastDot(file), 0);
        const auto count = [&](const QString& autor, const QString& titel) {
            // find adds nothing, so the table never grows beyond the names in the folder, however
            // many rows are counted.
            const auto it = names.find(stripCoverName(autor, titel));
            if (it != names.end())
                ++it.value();
        };
        const int rows = names.isEmpty() ? 0 : model.rowCount();
        data::Recordset* rs = m_window.binding().Data1().recordset();
        // The grid is taken to show the whole table when it has as many rows as there are records
        // and its last row is the last record. Otherwise the rows are read through the model, so
        // that only what the grid shows is counted.
        const bool all =
            rs && rows == rs->recordCount() && (rows == 0 || model.recordRow(rows - 1) == rows - 1);
        if (rows > 0 && (!all || !rs->forEachRecord({model.fieldName(c.autor), model.fieldName(c.titel)},
                                                    [&](const QStringList& t) { count(t[0], t[1]); }))) {
            // A statement that failed midway may already have counted some records. Without this
            // reset they would be counted twice and their covers would appear twice.
            for (auto it = names.begin(); it != names.end(); ++it)
                it.value() = 0;
            model.readRows(0, rows - 1, {c.autor, c.titel}, [&](int, const QStringList& t) {
                count(t[0], t[1]);
                return true;
            });
        }
        m_window.lstCover = stripCovers(m_files, names);
    }
    QApplication::restoreOverrideCursor();
}

// Reads folder and list anew and redraws without leaving the current place. The page size depends
// on the window's height and on the list, so it is worked out after the list is loaded.
void CoverStrip::CoverAktualisieren() {
    if (!m_window.MiniCoverAn)
        return;
    rereadFolder();
    CoverListeLaden();
    const int statusBar = m_window.statusBar()->isVisible() ? m_window.statusBar()->height() : 0;
    const int inner = platform::pixelsToTwipsY(m_window.client()->height() + statusBar);
    m_window.CoverLetzterIndex = std::min(stripPageIndex(inner), int(m_window.lstCover.size()) - 1);
    // CoverDown adds the same step back, so the page stays and only its limits are applied: from
    // 10 with last index 4, it goes to 5 and back to 10. If the list has shrunk to 12 entries,
    // CoverDown ends at 7 instead.
    m_window.CoverStart -= m_window.CoverLetzterIndex + 1;
    CoverDown();
}

void CoverStrip::showAfterStart() {
    if (!m_window.MiniCoverAn)
        return;
    // The page size the window gives, now that the list is known (before the catalogue was bound
    // it held nothing).
    const int statusBar = m_window.statusBar()->isVisible() ? m_window.statusBar()->height() : 0;
    const int inner = platform::pixelsToTwipsY(m_window.client()->height() + statusBar);
    m_window.CoverLetzterIndex = std::min(stripPageIndex(inner), int(m_window.lstCover.size()) - 1);
    m_window.CoverStart = 0;
    showPage();
    if (m_window.CoverFolgen && m_window.binding().isBound()) {
        const QString name = stripCoverName(m_window.Text[0]->text(), m_window.Text[1]->text());
        for (int i = 0; i < m_window.lstCover.size(); ++i)
            if (beforeLastDot(m_window.lstCover.at(i)) == name) {
                // CoverDown adds one page, so the start is set one page before the match: for
                // entry 20 and last index 6, it goes from 13 to 20. Near the end of the list,
                // CoverDown moves the page back so that it stays full. The first match decides
                // when the cover is repeated.
                m_window.CoverStart = i - m_window.CoverLetzterIndex - 1;
                CoverDown();
                break;
            }
    }
}

QStringList CoverStrip::coversNamed(const QString& autor, const QString& titel) {
    QStringList paths;
    if (!m_window.MiniCoverAn)
        return paths;
    // This may be asked before the list has been loaded, or after the database folder has changed,
    // so the folder is checked here as well.
    if (m_folder != folder())
        rereadFolder();
    const QString name = stripCoverName(autor, titel);
    for (const QString& file : std::as_const(m_files))
        if (beforeLastDot(file) == name)
            paths << m_folder + QLatin1Char('/') + file;
    return paths;
}

// Gives -1 for an empty list, which makes the step in CoverDown and CoverUp zero and lets showPage
// draw nothing.
int CoverStrip::pageLast() const {
    // A resize sets the page size by the window alone; a page never holds more than the list.
    return std::min(
        {m_window.CoverLetzterIndex, MainLayout::kMiniCovers - 1, int(m_window.lstCover.size()) - 1});
}

void CoverStrip::CoverDown() {
    if (!m_window.MiniCoverAn)
        return;
    const int n = int(m_window.lstCover.size());
    const int last = pageLast();
    m_window.CoverStart += last + 1;
    // The last page is filled up from the entries before it. With 20 covers and last index 6 the
    // pages start at 0, 7 and 13, since 14 would run past entry 19.
    if (m_window.CoverStart + last > n - 1)
        m_window.CoverStart = n - 1 - last;
    m_window.CoverStart = std::max(0, m_window.CoverStart);
    showPage();
}

void CoverStrip::CoverUp() {
    if (!m_window.MiniCoverAn)
        return;
    // Going up from a last page that was moved back gives other pages than going down did: from 13
    // it leads to 6 and then to 0.
    m_window.CoverStart = std::max(0, m_window.CoverStart - pageLast() - 1);
    showPage();
}

void CoverStrip::showPage() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // All images are cleared first, not just those of the page, because a shorter page would
    // otherwise keep old covers below its end.
    for (QLabel* image : m_window.imgCover) {
        image->clear();
        image->setFrameShape(QFrame::NoFrame);
    }
    const int n = int(m_window.lstCover.size());
    const int last = pageLast();
    for (int k = 0; k <= last; ++k) {
        const int entry = m_window.CoverStart + k;
        if (entry < 0 || entry >= n)
            continue;
        QLabel* image = m_window.imgCover[k];
        const QPixmap pix =
            stripPicture(m_folder + QLatin1Char('/') + m_window.lstCover.at(entry), image->size());
        // An unreadable file leaves its image empty and without a frame, but it keeps its place,
        // so the images below still match their list entries.
        if (pix.isNull())
            continue;
        image->setPixmap(pix);
        image->setFrameShape(QFrame::Box);
    }
    QApplication::restoreOverrideCursor();
}

// Gives the first row with this name, so the repeated covers of equal rows all lead to the same
// one. The result is -1 if no row carries the name any more, for instance after a title was
// changed since the list was loaded.
int CoverStrip::rowOfCover(const QString& name) const {
    const data::GridModel& model = m_window.binding().gridModel();
    const Columns c = autorTitel(model);
    GridRowScan scan(m_window.binding().Data1(), model, {c.autor, c.titel}, 1);
    while (scan.next())
        if (stripCoverName(scan.text(0), scan.text(1)) == name)
            return scan.row();
    return -1;
}

void CoverStrip::coverClicked(int index) {
    if (!m_window.MiniCoverAn || !m_window.binding().isBound())
        return;
    const int entry = m_window.CoverStart + index;
    // An empty image below the page, or past the list's end, stands for no book.
    if (index > pageLast() || entry < 0 || entry >= m_window.lstCover.size())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int row = rowOfCover(beforeLastDot(m_window.lstCover.at(entry)));
    if (row > 0) {
        data::FlexGrid& grid = m_window.binding().grid();
        // Set before the grid is moved, so that it already holds when the change of row is
        // handled. The last row is only selected and not scrolled to the top.
        m_window.CoverFolgenEinmalAus = true;
        if (row < grid.rows() - 1)
            grid.setTopRow(row);
        grid.setRow(row);
    }
    QApplication::restoreOverrideCursor();
}

// Shows the full name behind the small picture. It is taken from the list alone, so unlike
// coverClicked it needs no bound catalogue.
void CoverStrip::coverDoubleClicked(int index) {
    if (!m_window.MiniCoverAn)
        return;
    const int entry = m_window.CoverStart + index;
    if (index > pageLast() || entry < 0 || entry >= m_window.lstCover.size())
        return;
    kit::MsgVemo(&m_window, beforeLastDot(m_window.lstCover.at(entry)), 1, 0, QStringLiteral("Mini-Cover"), 1,
                 kit::defaultBackColor(), kit::defaultForeColor());
}

bool CoverStrip::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    // An object that is not one of the images yields the array's size as index, and its event is
    // passed on, as are events of other mouse buttons.
    const int index = int(std::find(m_window.imgCover.begin(), m_window.imgCover.end(), watched) -
                          m_window.imgCover.begin());
    if (index >= int(m_window.imgCover.size()))
        return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    // Qt reports a double click as release, double click, release. The first release has already
    // chosen the row as a single click; the mark set here makes the last one be swallowed.
    if (type == QEvent::MouseButtonDblClick) {
        // The record is chosen first, as by a click, then the name is shown.
        m_afterDoubleClick = true;
        coverClicked(index);
        coverDoubleClicked(index);
        return true;
    }
    // The release that ends a double click is no second click.
    if (m_afterDoubleClick) {
        m_afterDoubleClick = false;
        return true;
    }
    coverClicked(index);
    return true;
}

void CoverStrip::mnuCoverAktualisierungEinAus_Click() {
    // The entry's check mark has already changed with the click.
    m_window.CoverFolgen = m_window.mnuCoverAktualisierungEinAus->isChecked();
    m_window.settings().write(QStringLiteral("CoverAktualisierung"),
                              m_window.CoverFolgen ? QStringLiteral("True") : QStringLiteral("False"));
}

void CoverStrip::mnuMiniCoverVerwenden_Click() {
    const bool on = m_window.mnuMiniCoverVerwenden->isChecked();
    m_window.MiniCoverAn = on;
    m_window.cmdMiniCover->setVisible(!on);
    m_window.settings().write(QStringLiteral("MiniCoverVerwenden"),
                              on ? QStringLiteral("True") : QStringLiteral("False"));
    // Called last, when MiniCoverAn and the button already have their new state.
    m_window.ProgAnordnen();
}

} // namespace catalogue
