// The game as the web page builds it, apart from the browser itself: the page's own services
// (IndexedDB storage, the browser's connectivity, the page's sound, links and device), the
// adverts a page runs (their loading advancing with the frames: a page has no threads), and
// the host builder's world over them, the adverts drawn over the game. The web build's
// app/web_main.cpp makes one with the browser's services; a test makes one with recording
// services and finds the page's adverts shown and closed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/ads.hpp"
#include "runtime/kind.hpp"
#include "runtime/room.hpp"
#include "runtime/world.hpp"
#include "wiring/host.hpp"

namespace vesk {

class PageHost {
public:
    // The page's services; their advert service (none) is the page's own.
    PageHost(const rt::KindRegistry& kinds, const rt::Manifest& assets, const HostServices& services,
             const HostConfig& config);

    // The room order, then the boot room entered (Host::start).
    rt::World& start(std::vector<rt::RoomDef> rooms) { return host_.start(std::move(rooms)); }
    rt::World& world() { return host_.world(); }
    Host& host() { return host_; }
    rt::SimulatedAdService& ads() { return ads_; }

private:
    static HostServices withAdverts(HostServices page, rt::SimulatedAdService& ads) {
        page.ads = &ads;
        return page;
    }

    rt::SimulatedAdService ads_;
    Host host_;
};

}  // namespace vesk
