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

struct PageServices {
    rt::Audio* audio = nullptr;
    rt::IniStore* ini = nullptr;
    rt::Connectivity* connectivity = nullptr;
    rt::UrlOpener* url = nullptr;
    rt::Device* device = nullptr;
};

class PageHost {
public:
    PageHost(const rt::KindRegistry& kinds, const rt::Manifest& assets, const PageServices& services,
             const HostConfig& config);

    // The room order, then the boot room entered (Host::start).
    rt::World& start(std::vector<rt::RoomDef> rooms) { return host_.start(std::move(rooms)); }
    rt::World& world() { return host_.world(); }
    Host& host() { return host_; }
    rt::SimulatedAdService& ads() { return ads_; }

private:
    static HostServices withAdverts(const PageServices& page, rt::SimulatedAdService& ads);

    rt::SimulatedAdService ads_;
    Host host_;
};

}  // namespace vesk
