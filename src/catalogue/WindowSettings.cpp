/*
 * Moves the main window's state between its widgets and the settings store: place, check marks,
 * column widths, font, recent paths and selected tab. RegistryLesen applies the stored values in a
 * fixed order and calls the width and font steps, which can also be run alone. saveOnUnload puts
 * part of that state back in one batch of writes. ProgrammBeenden closes the other windows before
 * the main one and quits the application only if none of them stays open.
 */
#include "catalogue/WindowSettings.h"
#include "catalogue/Buchbox.h"
#include "catalogue/CatalogueBinding.h"
#include "catalogue/CoverPictures.h"

#include "data/DataControl.h"
#include "data/FlexGrid.h"
#include "data/GridModel.h"
#include "data/Schema.h"
#include "kit/MsgVemo.h"
#include "kit/Placement.h"
#include "platform/Twips.h"
#include "platform/WindowRegistry.h"
#include "richtext/RichTextBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <cmath>
#include <optional>

namespace catalogue {

WindowSettings::WindowSettings(Buchbox& window)
    : QObject(&window)
    , m_window(window) {}

// The order matters: ProgAnordnen computes the layout from the client size and from MiniCoverAn,
// so the window's place and the strip flag have to be set before it is called.
void WindowSettings::RegistryLesen() {
    platform::SettingsStore& s = m_window.settings();

    // 1. Window place in twips; nonsense leaves the default, and the place is kept on screen.
    int left = 0, top = 0, width = 15300, height = 9735, state = 0;
    storedInt(s.read("Form1Left", "0"), &left);
    storedInt(s.read("Form1Top", "0"), &top);
    storedInt(s.read("Form1Width", "15300"), &width);
    storedInt(s.read("Form1Height", "9735"), &height);
    QRect place(platform::twipsToPixelsX(left), platform::twipsToPixelsY(top),
                platform::twipsToPixelsX(width), platform::twipsToPixelsY(height));
    // The lower limit is in pixels, the fallback in twips. At 96 dpi a pixel has 15 twips, so a
    // stored width of 1500 gives 100 pixels and both sides go back to 1020 by 649; the position is
    // kept.
    if (place.width() < 200 || place.height() < 150)
        place.setSize(QSize(platform::twipsToPixelsX(15300), platform::twipsToPixelsY(9735)));
    kit::placeWindow(&m_window, place);
    // 2 means maximized, 1 minimized, and any other number normal. A value that is not a number
    // leaves the window's state alone.
    if (storedInt(s.read("WindowState", "0"), &state)) {
        if (state == 2)
            m_window.setWindowState(Qt::WindowMaximized);
        else if (state == 1)
            m_window.setWindowState(Qt::WindowMinimized);
        else
            m_window.setWindowState(Qt::WindowNoState);
    }

    // 2. Cover kind; a missing key leaves the box as built.
    int haekchen = 0;
    if (storedInt(s.read(QStringLiteral("HäkchenBildpfad")), &haekchen))
        m_window.covers().setExternalMode(haekchen != 0);
    // This looks at the box itself and not at the key, so it also fits the picture controls to the
    // built-in state when nothing was stored.
    if (!m_window.chkBildpfad->isChecked()) {
        m_window.cboBildpfad->setEnabled(false);
        m_window.imgBildpfad->hide();
        m_window.Bild1->show();
    }

    // 3. Check marks, each set exactly by its yes word.
    m_window.mnuInventarAutoeinfuegen->setChecked(s.read("InventarAuto", "aus") == QLatin1String("ein"));
    // The comparison is case-sensitive: a stored "true" leaves the mark off, while a missing key
    // counts as "True" and sets it.
    m_window.mnuBildDatenbankpfad->setChecked(s.read("BildLadePfad", "True") == QLatin1String("True"));
    m_window.mnuMultimediaDatenbankPfad->setChecked(s.read("MultimediaLadePfad", "True") ==
                                                    QLatin1String("True"));
    m_window.mnuWinMediaPlayer->setChecked(s.read("WinMediaPlayer", "On") == QLatin1String("On"));

    // 4. One table per letter.
    m_window.chkTabelle->setChecked(s.read("TopRow", "0") == QLatin1String("1"));

    // 5. and 6. Captions of the 37 display positions and the grid widths.
    applyColumnWidths();

    // 7. Program font.
    applyProgramFont();

    // 8. Mini-cover strip.
    const bool strip = s.read("MiniCoverVerwenden", "True") == QLatin1String("True");
    m_window.mnuMiniCoverVerwenden->setChecked(strip);
    // ProgAnordnen reads this flag to choose between the strip and the button column.
    m_window.MiniCoverAn = strip;
    m_window.cmdMiniCover->setVisible(!strip);
    m_window.ProgAnordnen();

    // 9. Recent databases.
    for (int i = 0; i < 10; ++i) {
        const QString path = s.read(QStringLiteral("Ordnerpfad%1").arg(i));
        m_window.mnuOrdner[i]->setText(path);
        // An empty slot is hidden, so the menu shows only the filled ones of its ten entries.
        m_window.mnuOrdner[i]->setVisible(!path.isEmpty());
    }

    // 10. Selected text tab, numbered from 1.
    int tab = 1;
    // A stored 3 selects index 2. Zero or a number beyond the last tab leaves the current tab
    // selected.
    if (storedInt(s.read("tabTexteNr", "1"), &tab) && tab >= 1 && tab <= m_window.tabTexteBar->count())
        m_window.tabTexteBar->setCurrentIndex(tab - 1);
}

// Setting the widths also yields the column names, which are copied up to the shorter of the two
// lists; captions beyond that keep their text. Pending events are handled before the return, so
// other handlers may run in the middle of RegistryLesen.
void WindowSettings::applyColumnWidths() {
    const QStringList names =
        viewer::ColumnLayout::catalogue(m_window.settings()).applyWidths(m_window.binding().grid());
    for (int n = 0; n < names.size() && n < int(m_window.SpaltenCaption.size()); ++n)
        m_window.SpaltenCaption[n] = names.at(n);
    QCoreApplication::processEvents();
}

void WindowSettings::applyProgramFont() {
    platform::SettingsStore& s = m_window.settings();
    QFont font = m_window.cboEbook->font();
    font.setFamily(s.read("ProgSchriftName", "Segoe UI"));
    int size = 10;
    // Sizes from 1 to 199 are taken. With a stored 250 only the family changes and the box keeps
    // the size it had.
    if (storedInt(s.read("ProgSchriftSize", "10"), &size) && size > 0 && size < 200)
        font.setPointSize(size);
    m_window.cboEbook->setFont(font);
    for (QLineEdit* box : m_window.Text)
        box->setFont(font);
    for (QWidget* w :
         {static_cast<QWidget*>(m_window.cboMultimedia), static_cast<QWidget*>(m_window.txtKurzEbook),
          static_cast<QWidget*>(m_window.txtKurzMultimedia), static_cast<QWidget*>(m_window.txtKurzBild),
          static_cast<QWidget*>(m_window.cboBildpfad), static_cast<QWidget*>(m_window.MSFlexGrid1)})
        w->setFont(font);
    for (QTextEdit* pane : {m_window.rtfBuchtext, m_window.RichText, m_window.rtfMarc21, m_window.rtfRDF,
                            m_window.rtfBibframe, m_window.rtfSonstiges, m_window.rtfLinks}) {
        // Only family and size are set in this format, so merging it leaves other properties such
        // as bold or colour as they are.
        QTextCharFormat format;
        format.setFontFamilies({font.family()});
        format.setFontPointSize(font.pointSizeF());
        pane->mergeCurrentCharFormat(format);
    }
}

void WindowSettings::saveOnUnload() {
    platform::SettingsStore& s = m_window.settings();
    // Every key below in one write of the file.
    std::optional<platform::SettingsStore::Batch> batch(std::in_place);
    const Qt::WindowStates st = m_window.windowState();
    // A minimized window writes neither place nor state, so the values of the last normal or
    // maximized closing stay.
    if (st & Qt::WindowMinimized) {
        // nothing of the place
    } else if (st & Qt::WindowMaximized) {
        // Only the state is written here; the stored place remains as the size of the normal
        // window.
        s.write("WindowState", "2");
    } else {
        s.write("WindowState", "0");
        const QRect g(m_window.pos(), m_window.size());
        // A place the user did not change is written back with its stored twips.
        auto keep = [&](const char* key, int px, bool x, const QString& def) {
            // Twips are finer than pixels, so converting back could shift the number at every
            // closing. At 15 twips to the pixel a stored 9740 gives 649 pixels; an unchanged
            // window keeps 9740 instead of getting 9735.
            int stored = 0;
            const QString old = s.read(key, def);
            if (storedInt(old, &stored) &&
                (x ? platform::twipsToPixelsX(stored) : platform::twipsToPixelsY(stored)) == px)
                s.write(key, QString::number(stored));
            else
                s.write(key,
                        QString::number(x ? platform::pixelsToTwipsX(px) : platform::pixelsToTwipsY(px)));
        };
        keep("Form1Left", g.x(), true, "0");
        keep("Form1Top", g.y(), false, "0");
        keep("Form1Width", g.width(), true, "15300");
        keep("Form1Height", g.height(), false, "9735");
    }
    viewer::ColumnLayout::catalogue(s).storeWidths(m_window.binding().grid());
    // With no tab selected the index is -1 and 0 is stored, which the range check in RegistryLesen
    // passes over.
    s.write("tabTexteNr", QString::number(m_window.tabTexteBar->currentIndex() + 1));
    s.write(QStringLiteral("HäkchenBildpfad"), m_window.chkBildpfad->isChecked() ? "1" : "0");
    // A full disk or a read-only file keeps the old settings; the user learns why.
    QString error;
    if (!batch->commit(&error))
        kit::MsgVemo(&m_window, error, 4, 0, QStringLiteral("Buchbox_Form_Unload"), 0, kit::errorBackColor(),
                     kit::defaultForeColor());
    // The batch has to end before pending events run, so that their handlers do not write into it.
    batch.reset();
    QCoreApplication::processEvents();
}

void WindowSettings::ProgrammBeenden() {
    if (m_quitGuard)
        return;
    // Closing windows can run event loops, in which the quit command may be given again; the flag
    // makes that second call return at once.
    m_quitGuard = true;
    // Every other window is closed first, with its own close handling, then the main window.
    // A window that keeps itself open (its save question cancelled) cancels the quit, and
    // a later quit command must work again.
    QList<QPointer<QWidget>> windows;
    // Closing one window may destroy another, so the list holds guarded pointers that turn null
    // instead of dangling.
    for (QWidget* w : platform::openWindows())
        windows.append(w);
    bool refused = false;
    for (const QPointer<QWidget>& w : windows) {
        // The second look at the pointer matters: a window that was destroyed during its own close
        // counts as closed, not as a refusal. The main window is left for last.
        if (w && w != &m_window && !w->close() && w) {
            refused = true;
            break;
        }
    }
    if (refused || !m_window.close()) {
        m_quitGuard = false;
        return;
    }
    QCoreApplication::processEvents();
    QCoreApplication::quit();
}

} // namespace catalogue
