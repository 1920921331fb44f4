// What the front-end rooms share: their set-up, and the backdrop of the menus (the sky and
// the mountains, or the night with its moon under the Halloween theme).
#pragma once

#include "runtime/context.hpp"
#include "runtime/kind.hpp"

namespace vesk {

// omenuback: behind everything of a menu.
class MenuBackdrop : public rt::Instance {
public:
    static constexpr const char* kKind = "omenuback";
    // Where the moon stands, from the view's top-left corner: each page puts it where its
    // buttons leave the sky free.
    double moonx = 780, moony = 400;
    void create() override;
    void draw() override;
};

// The set-up of the splash, the menu and the level-select rooms: the resets and the title
// theme of each, the icons of a world page, the ground tiles' pictures.
void frontEndSetup(rt::Context& world);

// Every kind of the front end: the splash, the main menu, the level select, the backdrop.
void registerMenuKinds(rt::KindRegistry& kinds);

}  // namespace vesk
