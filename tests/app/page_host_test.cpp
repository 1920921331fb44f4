// The web page's world, wired as app/web_main.cpp wires it (vesk::PageHost) over recording
// services: the main menu's back key brings an advert the player sees, which its close
// button or the back key takes away, and later adverts show as well; from level 2 on the
// banner stands at the bottom while the page is online.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/game_world.hpp"
#include "app/page_host.hpp"
#include "runtime/recording.hpp"

namespace {

constexpr double kCloseX = 854 - rt::AdScreen::kCloseFromEdge, kCloseY = rt::AdScreen::kCloseFromEdge;

struct Page {
    rt::Manifest assets = vtest::gameManifest();
    rt::KindRegistry kinds;
    rt::RecordingAudio audio{assets};
    rt::MemoryIniStore ini;
    rt::FixedConnectivity net{true};
    rt::RecordingUrlOpener urls;
    rt::NullDevice device;
    rt::RecordingRenderer renderer;
    std::unique_ptr<vesk::PageHost> page;
    rt::World* world = nullptr;

    Page() {
        vesk::registerGameKinds(kinds);
        vesk::HostConfig config;
        config.adUnit = "page-unit";
        const vesk::HostServices services{&audio, &ini, nullptr, &net, &urls, &device};
        page = std::make_unique<vesk::PageHost>(kinds, assets, services, config);
        world = &page->start(vesk::hostRooms(kinds, assets, VESK_SOURCE_DIR "/levels").rooms);
    }
    void frames(int n) {
        for (int i = 0; i < n && !world->ended(); ++i) world->frame(renderer);
    }
    void back() {
        world->input().keyDown(rt::keys::back);
        world->input().keyUp(rt::keys::back);
        frames(1);
    }
    void tap(double x, double y) {
        world->input().mouseDown(x, y);
        world->input().mouseUp(x, y);
        frames(1);
    }
    // The main menu, entered as from the splash, once the next advert has loaded (the game
    // asks for one every three seconds; it takes two to load).
    void mainMenu() {
        page->host().enter("rmenu");
        for (int f = 0; f < 600 && page->ads().interstitialStatus() != rt::adstatus::ready; ++f) frames(1);
        ASSERT_EQ(page->ads().interstitialStatus(), rt::adstatus::ready);
    }
    int drawn(const char* sprite) const {
        int n = 0;
        for (const auto& c : renderer.callsOfType(rt::RecordingRenderer::DrawCall::Type::Sprite))
            n += c.sprite.sprite == assets.sprite(sprite);
        return n;
    }
};

TEST(PageHost, TheMainMenusBackKeyShowsAnAdvertThatItsCloseButtonOrTheBackKeyTakesAway) {
    enum class Close { Button, BackKey };
    for (Close how : {Close::Button, Close::BackKey}) {
        const char* what = how == Close::Button ? "its close button" : "the back key";
        Page p;
        p.mainMenu();
        p.back();
        EXPECT_EQ(p.page->ads().interstitialStatus(), rt::adstatus::showing) << what;
        p.frames(1);
        EXPECT_EQ(p.drawn(rt::AdScreen::kAdvertSprite), 1) << what << ": the advert is drawn over the menu";
        EXPECT_EQ(p.drawn(rt::AdScreen::kCloseSprite), 1) << what;
        if (how == Close::Button)
            p.tap(kCloseX, kCloseY);
        else
            p.back();
        EXPECT_FALSE(p.page->ads().showing()) << what;
        p.frames(1);
        EXPECT_EQ(p.drawn(rt::AdScreen::kAdvertSprite), 0) << what << ": gone from the screen";
        EXPECT_FALSE(p.world->ended()) << what << ": the press that closed it went no further";
        EXPECT_EQ(p.page->ads().counters().closes, 1) << what;

        // The next advert loads; the menu entered again shows it on the back key; the second
        // back key of a visit ends the game.
        p.mainMenu();
        p.back();
        EXPECT_TRUE(p.page->ads().showing()) << what << ": a later advert shows";
        p.back();
        EXPECT_FALSE(p.page->ads().showing()) << what;
        p.back();
        p.frames(1);
        EXPECT_TRUE(p.world->ended()) << what;
    }
}

TEST(PageHost, FromLevelTwoOnTheBannerStandsAtTheBottomWhileThePageIsOnline) {
    Page p;
    p.page->host().enter("rlevel2");
    p.frames(2);
    ASSERT_TRUE(p.page->ads().bannerVisible());
    EXPECT_EQ(p.drawn(rt::AdScreen::kBannerSprite), 1);
    p.net.set(false);
    p.frames(1);
    EXPECT_EQ(p.drawn(rt::AdScreen::kBannerSprite), 0) << "offline, no banner";
}

}  // namespace
