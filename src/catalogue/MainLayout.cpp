#include "catalogue/MainLayout.h"

#include <algorithm>

namespace catalogue {

MainLayout computeLayout(int innerW, int innerH, bool stripShown, int statusBarHeight, int navigatorHeight) {
    MainLayout l;
    l.stripShown = stripShown;
    // The column stands on the navigation bar, 1200 apart as designed where the window is tall
    // enough; in a lower window closer, so that the quit button still ends above the navigator.
    const int room = innerH - statusBarHeight - navigatorHeight - 600 - 30;
    const int step = std::clamp(room / 10, MainLayout::kMinColumnStep, 1200);
    const int height = std::min(795, step - 45);
    for (int i = 0; i < 9; ++i) {
        // In the row each button ends where the next begins, and above the record frames.
        l.button[i] =
            stripShown ? QRect(1050 + 980 * i, 0, 975, 540) : QRect(0, 600 + step * i, 1005, height);
        l.buttonShown[i] = true;
    }
    // The quit button follows the row, and the empty button 9 stands right of it.
    l.button[10] = stripShown ? QRect(1050 + 980 * 9, 0, 975, 540) : QRect(0, 600 + step * 9, 1005, height);
    l.buttonShown[10] = true;
    const int button9Left = l.button[10].right() + 1 + 15;
    l.button[9] = QRect(button9Left, 0, std::min(2520, design::kTabLeft - 15 - button9Left), 540);
    l.buttonShown[9] = stripShown;
    l.buttonCaptions = !stripShown;
    l.framesTop = stripShown ? 555 : 0;
    const int letterTop = stripShown ? 6720 : 6170;
    // On the letter row, below the record frames (they end at 6690 and 6135).
    l.chkTabelleTop = letterTop;
    // The check box sits at the row's start; the letters run from after it to left 12870.
    const int firstLetter = 1050 + 260;
    for (int i = 0; i < MainLayout::kLetters; ++i) {
        const int left = firstLetter + (12870 - firstLetter) * i / (MainLayout::kLetters - 1);
        // One pixel narrower than designed, so rounding never lets two buttons touch.
        l.letter[i] = QRect(left, letterTop, design::kLetterWidth - 15, design::kLetterHeight);
    }
    const int gridTop = stripShown ? 7125 : 6575;
    const int gridLeft = design::kFramesLeft;
    l.grid = QRect(gridLeft, gridTop, std::max(0, innerW - gridLeft - 100),
                   std::max(0, innerH - gridTop - statusBarHeight));
    const int tabWidth = std::max(0, innerW - design::kTabLeft - 90);
    // Without the strip the letter row moves up; the tab strip ends above it.
    const int tabHeight = std::min(design::kTabHeight, letterTop - 20);
    l.tabTexte = QRect(design::kTabLeft, 0, tabWidth, tabHeight);
    l.pane = QRect(20, 410, std::max(0, tabWidth - 40), tabHeight - 430);
    const int searchWidth = std::max(0, tabWidth - design::kScanIcon - 60);
    l.txtSuchen = QRect(design::kSearchLeft, letterTop, searchWidth, design::kSearchHeight);
    l.scanIcon =
        QRect(design::kSearchLeft + searchWidth + 45, letterTop, design::kScanIcon, design::kScanIcon);
    l.navbarHeight = innerH - statusBarHeight;
    l.coverListWidth = std::max(0, innerW - design::fraBuch(0).left() - 160);
    // Cut towards zero, so 1000 twips still give one cover and 600 none (-1); never more than the strip
    // holds.
    l.coverLetzterIndex = std::min((innerH - 1900) / 1300, MainLayout::kMiniCovers - 1);
    return l;
}

} // namespace catalogue
