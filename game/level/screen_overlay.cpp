/*
 * Draws the level's title card, the attempt's stars and the black fade in GUI coordinates. Each
 * strength is worked out afresh every frame from the frames spent in the room, the hero's finish
 * timer and a pending room change, so nothing is stored here. drawScreenOverlay asks for each in
 * turn and skips what is not showing.
 */
#include "level/screen_overlay.hpp"

#include <algorithm>
#include <string>

#include "level/controller.hpp"
#include "level/hud.hpp"
#include "player/hero.hpp"
#include "state/context.hpp"

namespace vesk {

namespace {

constexpr rt::Colour kCardBand = rt::Colour::rgb(20, 24, 48);
constexpr rt::Colour kCardName = rt::Colour::rgb(255, 226, 120);
constexpr rt::Colour kStarMissing = rt::Colour::rgb(60, 60, 80);

// The hero of a level once its finish walk has taken it out of the room: the frames of the
// wait done so far, or -1 before (and outside a level).
int waitFrames(rt::Context& w) {
    // walkOffWait runs down from kFinishTimer, so the difference is the time waited; at or above
    // kFinishTimer the wait has not begun.
    if (!facts(w).isLevel()) return -1;
    auto hero = w.first<Hero>();
    if (!hero || !hero->completedLevel() || hero->walkOffWait >= Hero::kFinishTimer) return -1;
    return static_cast<int>(Hero::kFinishTimer - hero->walkOffWait);
}

void drawTitleCard(rt::Context& w, double alpha) {
    const Res& r = res(w);
    const RoomFacts& f = facts(w);
    const double cx = w.guiWidth() / 2, top = w.guiHeight() * 0.22;
    w.drawRect(0, top, w.guiWidth(), top + 110, kCardBand, 0.55 * alpha);
    rt::TextStyle big;
    big.font = r.font2;
    big.colour = rt::colours::black;
    big.alpha = alpha;
    big.halign = rt::HAlign::Centre;
    scrTextStroke(w, "LEVEL " + std::to_string(f.level), cx, top + 8, big, rt::colours::white);
    rt::TextStyle name = big;
    name.font = r.font0;
    scrTextStroke(w, worldName(f.world), cx, top + 66, name, kCardName);
}

void drawAttemptStars(rt::Context& w, double alpha) {
    auto c = w.first<LevelController>();
    if (!c) return;
    const Res& r = res(w);
    const double cx = w.guiWidth() / 2, cy = w.guiHeight() * 0.42, gap = 84;
    w.drawRect(cx - 150, cy - 50, cx + 150, cy + 50, kCardBand, 0.5 * alpha);
    // Slot n stands 84 * (n - 1) from the centre: -84, 0 and 84 for three stars.
    for (int n = 0; n < kStarsPerLevel; ++n) {
        const bool taken = c->stars[n] != 0;
        w.drawSprite(r.spr.sstar, 0, cx + gap * (n - 1), cy, 2, 2, 0, taken ? rt::colours::white : kStarMissing,
                     taken ? alpha : 0.6 * alpha);
    }
}

}  // namespace

double fadeAt(rt::Context& w) {
    const RoomRole role = facts(w).role;
    if (role == RoomRole::Boot) return 0;
    double black = 0;
    const int in = game(w).framesInRoom(w);
    // Gives 0.9 at frame 0, 0.45 at frame 7 and about 0.06 at frame 13, the last.
    if (in >= 0 && in < kFadeInFrames) black = kFadeInFrom * (kFadeInFrames - in) / kFadeInFrames;
    if (const int wait = waitFrames(w); wait >= 0) {
        const int left = static_cast<int>(Hero::kFinishTimer) - wait;  // frames to the room's end
        // With 12 frames left this gives 0.5, with none left full black. Where fades overlap, max
        // keeps the darkest instead of adding them.
        if (left < kFadeOutFrames) black = std::max(black, 1.0 - static_cast<double>(left) / kFadeOutFrames);
    }
    if (w.roomChangePending()) black = std::max(black, kLastFrameBlack);
    return std::clamp(black, 0.0, 1.0);
}

double titleCardAt(rt::Context& w) {
    const RoomFacts& f = facts(w);
    if (!f.isLevel() || f.level < 1) return 0;
    const int in = game(w).framesInRoom(w);
    if (in < 0 || in >= kCardFrames) return 0;
    // Frame 0 gives 0.1 and frame 9 gives 1; the way out falls from 1 at frame 70 to 0.05 at frame
    // 89.
    if (in < kCardFadeIn) return static_cast<double>(in + 1) / kCardFadeIn;
    if (in >= kCardFrames - kCardFadeOut) return static_cast<double>(kCardFrames - in) / kCardFadeOut;
    return 1;
}

void drawScreenOverlay(rt::Context& w) {
    // The fade is drawn last so that it darkens the card and the stars too.
    if (const double card = titleCardAt(w); card > 0) drawTitleCard(w, card);
    if (const int wait = waitFrames(w); wait >= 0) drawAttemptStars(w, std::min(1.0, (wait + 1.0) / kStarsFadeIn));
    if (const double black = fadeAt(w); black > 0)
        w.drawRect(0, 0, w.guiWidth(), w.guiHeight(), rt::colours::black, black);
}

}  // namespace vesk
