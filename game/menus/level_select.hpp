// The level select: three world pages of ten level icons (rmenu1 to rmenu3) and the closing
// page rmenu4. An icon shows whether its level is unlocked and which of its stars were
// collected; a tap on an unlocked one starts the level. The arrows lead from page to page,
// the back key to the main menu; the page shows the share of all stars collected.
#pragma once

#include <string>

#include "level/menu_button.hpp"
#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

// olevelicon. A locked one shows sleveliconoff.
class LevelIcon : public MenuButton {
public:
    static constexpr const char* kKind = "olevelicon";
    static constexpr double kFadeIn = 0.5;
    static constexpr double kLabelAbove = 55;  // the label's top, above the icon's position
    static constexpr double kStarSpacing = 30;

    int level = 0;  // the level's index from 0
    double stars[3] = {0, 0, 0};

    void create() override;
    void step() override;
    void draw() override;
    void onPointerReleased() override;
    bool focusable() const override { return !locked() && MenuButton::focusable(); }
    int focusRank() const override { return 0; }  // the focus starts on the first level open

    bool locked() const { return locked_; }
    // Its level is not unlocked yet: it shows the locked picture and does nothing.
    void lock();

private:
    bool locked_ = false;
};

class ArrowLeft : public MenuButton {
public:
    static constexpr const char* kKind = "oarrowl";
    void onPointerReleased() override;
};

class ArrowRight : public MenuButton {
public:
    static constexpr const char* kKind = "oarrowr";
    void onPointerReleased() override;
};

// controllerlevel: the back key, the title and the share of the 90 stars collected.
class PageController : public rt::Instance {
public:
    static constexpr const char* kKind = "controllerlevel";
    double starsTaken = 0;   // published as `percentage`: the stars collected, counted on entry
    double starsInGame = 90;  // published as `levels`
    void create() override;
    void step() override;
    void draw() override;

    // "1.11%", "50%": the share of the stars collected.
    std::string percentText() const;
};

// A world page's ten icons, for the game state as it is now: the first five levels of the
// world in the top row, the next five below.
void buildLevelIcons(rt::Context& world);

void registerLevelSelectKinds(rt::KindRegistry& kinds);

}  // namespace vesk
