/*
 * Builds and runs the level-select pages. buildLevelIcons copies the saved unlocks and stars into
 * one LevelIcon per level of the page, and a tap on an unlocked icon enters its level. The arrows
 * work out the neighbouring page from the room's own facts, with no page number stored, while
 * PageController totals the stars, draws the headings and handles the back key.
 */
#include "menus/level_select.hpp"

#include "level/hud.hpp"
#include "state/context.hpp"

namespace vesk {

namespace {

constexpr int kLevelsPerPage = 10, kPerRow = 5;
constexpr double kGridLeft = 145, kGridStep = 140, kTopRow = 150, kBottomRow = 290;

std::string pageRoom(int page) { return "rmenu" + std::to_string(page); }

// The world page the room is, 0 for any other room.
int worldPage(rt::Context& w) {
    const RoomFacts& f = facts(w);
    return f.role == RoomRole::LevelSelect ? f.world : 0;
}

// The colour set here is only the outline where scrTextStroke draws the text, since the fill is
// passed to it separately; drawText has no fill argument and uses this colour itself.
rt::TextStyle textStyle(rt::FontId font, double scale, rt::HAlign halign) {
    rt::TextStyle s;
    s.font = font;
    s.colour = rt::colours::black;  // the outline
    s.halign = halign;
    s.xscale = s.yscale = scale;
    return s;
}

}  // namespace

void buildLevelIcons(rt::Context& w) {
    const int page = worldPage(w);
    if (page == 0) return;
    const GameState& g = state(w);
    const int first = (page - 1) * kLevelsPerPage;
    for (int i = 0; i < kLevelsPerPage; ++i) {
        // Indices count from 0 across all pages. On page 2, i = 7 is index 17: third column,
        // bottom row, at (425, 290), labelled LEVEL 18 and leading to rlevel18.
        const int index = first + i;
        const double x = kGridLeft + kGridStep * (i % kPerRow), y = i < kPerRow ? kTopRow : kBottomRow;
        auto icon = w.create<LevelIcon>(x, y);
        // A zero in the saved levels means the level is still locked.
        if (g.levels[static_cast<std::size_t>(index)] == 0) icon->lock();
        icon->level = index;
        for (int k = 0; k < kStarsPerLevel; ++k) icon->stars[k] = g.levelstars[static_cast<std::size_t>(index)][k];
    }
}

// ---- the icons ----------------------------------------------------------------------------

void LevelIcon::create() {
    // Starts invisible and blank; buildLevelIcons fills in the level and the stars once the icon
    // exists.
    alpha = 0;
    level = 0;
    for (double& s : stars) s = 0;
}

void LevelIcon::step() {
    // The test comes before the addition, so the last step may carry alpha a little past 1.
    if (alpha < 1) alpha += kFadeIn;
}

void LevelIcon::lock() {
    locked_ = true;
    setSprite(res(world()).spr.sleveliconoff);
}

void LevelIcon::onPointerReleased() {
    // A key press on the focused button arrives here too, so this check covers both ways of
    // choosing a level.
    if (locked()) return;
    rt::Context& w = world();
    const std::string room = "rlevel" + std::to_string(level + 1);
    if (w.roomIndex(room) >= 0) w.gotoRoom(room);  // a level without its map yet stays shut
}

void LevelIcon::draw() {
    rt::Context& w = world();
    const Res& r = res(w);
    w.drawSelf(*this);
    // The label and the star slots show at full opacity from the first frame.
    const std::string label = "LEVEL " + std::to_string(level + 1);
    rt::TextStyle style = textStyle(r.font1, 1, rt::HAlign::Centre);
    if (locked()) {
        // Plain text without an outline, so the black of the style gives way to white; a locked
        // icon shows no star slots.
        style.colour = rt::colours::white;
        w.drawText(x, y - kLabelAbove, label, style);
        return;
    }
    scrTextStroke(w, label, x, y - kLabelAbove, style, rt::colours::white);
    for (int n = 0; n < kStarsPerLevel; ++n)
        w.drawSprite(stars[n] == 1 ? r.spr.sstarlevel : r.spr.sstarleveloff, 0, x + kStarSpacing * (n - 1), y);
}

// ---- the arrows ---------------------------------------------------------------------------

void ArrowLeft::onPointerReleased() {
    const int page = worldPage(world());
    // Page 2 leads back to rmenu1; page 1 has no page before it, so the tap does nothing.
    if (page >= 2) world().gotoRoom(pageRoom(page - 1));
}

void ArrowRight::onPointerReleased() {
    // The last world page leads on to the closing page, rmenu4.
    const int page = worldPage(world());
    if (page >= 1) world().gotoRoom(pageRoom(page + 1));
}

// ---- the page -----------------------------------------------------------------------------

void PageController::create() {
    const GameState& g = state(world());
    starsTaken = 0;
    // Adds up the stored star values of every level, not only this page's. It runs once, on
    // creation, so the total stays fixed while the page is open.
    for (int i = 0; i < kLevelCount; ++i)
        for (int n = 0; n < kStarsPerLevel; ++n) starsTaken += g.levelstars[static_cast<std::size_t>(i)][n];
    starsInGame = kLevelCount * kStarsPerLevel;
}

// The share of all the game's stars: 10 taken out of 90 would read 11.11%.
std::string PageController::percentText() const { return rt::formatNumber(starsTaken / starsInGame * 100) + "%"; }

void PageController::step() {
    if (world().input().pressed(rt::keys::back)) world().gotoRoom("rmenu");
}

void PageController::draw() {
    rt::Context& w = world();
    const Res& r = res(w);
    const rt::View& v = w.view();
    constexpr double kCorner = 12, kPercentX = 84;  // room for "11.11%" beside the star
    w.drawSprite(r.spr.sstars, 0, v.x + kCorner, v.y + kCorner);
    scrTextStroke(w, percentText(), v.x + kPercentX, v.y + 8, textStyle(r.font2, 0.5, rt::HAlign::Centre),
                  rt::colours::white);
    const double centre = w.roomWidth() / 2.0;
    const int page = worldPage(w);
    // Page 0 is a room that belongs to no world, which gets the closing message in place of a
    // world number.
    if (page != 0)
        scrTextStroke(w, "WORLD " + std::to_string(page), centre, v.y + 6, textStyle(r.font2, 1, rt::HAlign::Centre),
                      rt::colours::white);
    else
        scrTextStroke(w, "NEW LEVELS#COMING SOON!!", centre, v.y + 100, textStyle(r.font2, 1.5, rt::HAlign::Centre),
                      rt::colours::white);
}

void registerLevelSelectKinds(rt::KindRegistry& kinds) {
    // Registered under MenuButton's kind, like the arrows below, so that the menu focus can find
    // them.
    kinds.add<LevelIcon>(LevelIcon::kKind, MenuButton::kKind)
        .sprite("slevelicon")
        .field("level", &LevelIcon::level)
        .field("stars", &LevelIcon::stars);
    kinds.add<ArrowLeft>(ArrowLeft::kKind, MenuButton::kKind).sprite("sarrowl");
    kinds.add<ArrowRight>(ArrowRight::kKind, MenuButton::kKind).sprite("sarrowr");
    // The field published as "percentage" holds the count of stars taken, and "levels" the number
    // of stars in the game; only percentText turns them into a percentage.
    kinds.add<PageController>(PageController::kKind)
        .field("percentage", &PageController::starsTaken)
        .field("levels", &PageController::starsInGame);
}

}  // namespace vesk
