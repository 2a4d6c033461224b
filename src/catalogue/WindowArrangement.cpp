#include "catalogue/WindowArrangement.h"
#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/MainLayout.h"
#include "catalogue/TwipsGeometry.h"
#include "kit/Gradient.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "kit/MsgVemo.h"
#include "platform/VbRuntime.h"
#include "richtext/RichTextBox.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSize>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>

namespace catalogue {

namespace {

QString buttonStyle(bool strip) {
    const QColor dark = kit::gradientBottomColor();
    const QColor light = platform::vbColor(0xFAF4F1);
    const QColor text = kit::defaultForeColor();
    const QString face = strip
                             ? QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 %2)")
                                   .arg(dark.name(), light.name())
                             : dark.name();
    return QStringLiteral(
               "QToolButton { background: %1; color: %2; border: 1px solid %3; border-radius: 3px; }"
               "QToolButton:pressed { padding-left: 1px; padding-top: 1px; }")
        .arg(face, text.name(), dark.darker(130).name());
}

// The letter row, the grid's header and three rows.
constexpr int kMinimumClientHeight = 7125 + 4 * 285 + 60;

} // namespace

WindowArrangement::WindowArrangement(Buchbox& window)
    : QObject(&window)
    , m_window(window) {
    // Below this the grid would vanish and the letter row run under the status bar; the window
    // scrolls instead.
    m_window.client()->setMinimumHeight(platform::twipsToPixelsY(kMinimumClientHeight));
}

int WindowArrangement::navigatorHeight() const {
    const QWidget* bar = m_window.Data1Bar;
    const int h = bar ? std::max(bar->sizeHint().height(), platform::twipsToPixelsY(design::kNavigatorHeight))
                      : platform::twipsToPixelsY(design::kNavigatorHeight);
    return platform::pixelsToTwipsY(h);
}

void WindowArrangement::placeButtons(const MainLayout& l) {
    for (int i = 0; i < MainLayout::kButtons; ++i) {
        QToolButton* b = m_window.cmdButton[i];
        placeTwips(b, l.button[i]);
        // A button lower than designed keeps its caption whole under a smaller picture.
        const int picture = l.button[i].height() < 795 && !l.stripShown ? 24 : 32;
        b->setIconSize(QSize(picture, picture));
    }
}

void WindowArrangement::ProgAnordnen() {
    const bool strip = m_window.MiniCoverAn;
    const int innerW = platform::pixelsToTwipsX(m_window.client()->width());
    const int innerH = platform::pixelsToTwipsY(m_window.client()->height());
    const MainLayout l = computeLayout(innerW, innerH, strip, 0, navigatorHeight());

    m_window.lblNavbar->setVisible(!strip);
    const QString style = buttonStyle(strip);
    placeButtons(l);
    for (int i = 0; i < MainLayout::kButtons; ++i) {
        QToolButton* b = m_window.cmdButton[i];
        b->setVisible(l.buttonShown[i]);
        b->setStyleSheet(style);
        // Button 9 and the quit button never show a caption; in the row the pictures stand alone.
        b->setText(l.buttonCaptions && i < 9 ? b->property("caption").toString() : QString());
        b->setToolButtonStyle(l.buttonCaptions && i < 9 ? Qt::ToolButtonTextUnderIcon
                                                        : Qt::ToolButtonIconOnly);
        // A caption wider than its button takes a smaller font rather than being cut.
        QFont f = m_window.font();
        while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(b->text()) > b->width() - 2)
            f.setPointSizeF(f.pointSizeF() - 0.5);
        b->setFont(f);
    }
    m_window.cmdCoverDown->setVisible(strip);
    m_window.cmdCoverUp->setVisible(strip);
    for (QLabel* c : m_window.imgCover)
        c->setVisible(strip);
    for (QWidget* f :
         {static_cast<QWidget*>(m_window.fraTextButton), static_cast<QWidget*>(m_window.fraTextfelder),
          static_cast<QWidget*>(m_window.fraBuch), static_cast<QWidget*>(m_window.fraMultimedia)}) {
        QRect g = f->geometry();
        g.moveTop(platform::twipsToPixelsY(l.framesTop));
        f->setGeometry(g);
    }
    for (int i = 0; i < MainLayout::kLetters; ++i)
        placeTwips(m_window.ButtonAlpabeth[i], l.letter[i]);
    placeTwips(m_window.chkTabelle, 1050, l.chkTabelleTop, 255, 375);
    if (strip) {
        QCoreApplication::processEvents();
        m_window.CoverAktualisieren();
    }
    resizeHandling();
}

void WindowArrangement::resizeHandling() {
    if (m_window.windowState() & Qt::WindowMinimized) {
        m_window.client()->update();
        return;
    }
    const bool strip = m_window.MiniCoverAn;
    const int innerW = platform::pixelsToTwipsX(m_window.client()->width());
    // The window's inner height holds the status bar, which here lies outside the client area.
    const int statusBar = m_window.statusBar()->isVisible() ? m_window.statusBar()->height() : 0;
    const int innerH = platform::pixelsToTwipsY(m_window.client()->height() + statusBar);
    const MainLayout l =
        computeLayout(innerW, innerH, strip, platform::pixelsToTwipsY(statusBar), navigatorHeight());

    placeButtons(l);
    placeTwips(m_window.MSFlexGrid1, l.grid);
    placeTwips(m_window.tabTexte, l.tabTexte);
    const QRect tabPx = twipsToPixels(QRect(0, 0, l.tabTexte.width(), l.tabTexte.height()));
    m_window.tabTexteBar->setGeometry(0, 0, tabPx.width(), m_window.tabTexteBar->sizeHint().height());
    placeTwips(m_window.tabTextePages, l.pane);
    placeTwips(m_window.txtSuchen, l.txtSuchen);
    if (auto* scan =
            m_window.client()->findChild<QLabel*>(QStringLiteral("ButtonMenu6"), Qt::FindDirectChildrenOnly))
        placeTwips(scan, l.scanIcon);
    m_window.lblNavbar->setGeometry(0, 0, platform::twipsToPixelsX(1010),
                                    platform::twipsToPixelsY(l.navbarHeight));
    if (QWidget* bar = m_window.Data1Bar) {
        const int h = std::max(bar->sizeHint().height(), platform::twipsToPixelsY(615));
        bar->setGeometry(0, m_window.client()->height() - h, platform::twipsToPixelsX(1005), h);
        bar->raise();
        // A mini cover that would run under the navigator or out of the window is left out.
        for (QLabel* c : m_window.imgCover)
            c->setVisible(strip && c->geometry().bottom() < bar->y());
    }

    // Drop-down lists: eBook and media fixed, the cover list as wide as the room to the right.
    for (QComboBox* c : {m_window.cboEbook, m_window.cboMultimedia}) {
        c->view()->setMinimumWidth(platform::twipsToPixelsX(design::kListWidthMedia));
        c->setMaxVisibleItems(
            std::max(1, design::kListHeightMediaPx / std::max(1, c->fontMetrics().height() + 2)));
    }
    m_window.cboBildpfad->view()->setMinimumWidth(platform::twipsToPixelsX(l.coverListWidth));
    m_window.cboBildpfad->setMaxVisibleItems(std::max(
        1, design::kListHeightCoverPx / std::max(1, m_window.cboBildpfad->fontMetrics().height() + 2)));

    m_window.CoverLetzterIndex = l.coverLetzterIndex;

    // Keep the current record in view, the row above it first.
    CatalogueBinding& b = m_window.binding();
    if (b.isBound()) {
        data::FlexGrid& grid = b.grid();
        const int row = grid.row();
        if (row > 2) {
            if (b.Data1().absolutePosition() != row - 1)
                b.Data1().setAbsolutePosition(row - 1);
            grid.setTopRow(row - 1);
        } else if (grid.rows() > 1) {
            // Near the top the first record row is shown first; the current record stays.
            grid.setTopRow(1);
        }
    }
    m_window.client()->update();
}

} // namespace catalogue
