#pragma once

#include <QRect>
#include <array>

namespace catalogue {

// Where the main window's movable controls go, in twips, for one client size and arrangement.
struct MainLayout {
    static constexpr int kButtons = 11;
    static constexpr int kLetters = 26;
    static constexpr int kMiniCovers = 17;
    // Least distance of the buttons in the column: the window's least height still holds them.
    static constexpr int kMinColumnStep = 700;

    bool stripShown = true;
    std::array<QRect, kButtons> button;
    std::array<bool, kButtons> buttonShown{};
    bool buttonCaptions = false;
    int framesTop = 555;
    std::array<QRect, kLetters> letter;
    int chkTabelleTop = 6675;
    QRect txtSuchen;
    QRect scanIcon; // the one toolbar icon shown, at the end of the letter row
    QRect grid;
    QRect tabTexte;
    QRect pane; // inside the tab strip
    int navbarHeight = 0;
    int coverListWidth = 0; // drop-down of the cover list
    int coverLetzterIndex = 0;
};

// Design places of the regions that do not move.
namespace design {
constexpr int kFramesLeft = 1050;
constexpr QRect fraTextfelder(int top) {
    return QRect(1050, top, 9180, 6135);
}
constexpr QRect fraBuch(int top) {
    return QRect(10275, top, 3060, 6135);
}
constexpr int kTabLeft = 13350;
constexpr int kTabHeight = 6700;
constexpr int kSearchLeft = 13425;
constexpr int kSearchHeight = 375;
constexpr int kLetterWidth = 470;
constexpr int kScanIcon = 375; // as high as the letter row, so it covers neither the record nor the grid
constexpr int kLetterHeight = 380;
constexpr int kListWidthMedia = 12200; // twips
constexpr int kNavigatorHeight = 615;
constexpr int kListHeightMediaPx = 200;
constexpr int kListHeightCoverPx = 500;
} // namespace design

// Both arrangements of the window and its resize handling, for a client area of innerW × innerH
// (the status bar, and the navigator at the bottom left, in it).
MainLayout computeLayout(int innerW, int innerH, bool stripShown, int statusBarHeight,
                         int navigatorHeight = design::kNavigatorHeight);

} // namespace catalogue
