// The adverts on screen (rt::AdScreen as the world's overlay): a shown advert covers the
// game, which goes on running out of focus and without its input, until the player closes
// it with its button or the back key; the banner and the advert are drawn over the game.
#include <gtest/gtest.h>

#include "runtime/ads.hpp"
#include "test_world.hpp"

namespace {

// Records what the game sees of the input in each of its frames.
struct Probe : rt::Instance {
    int steps = 0, lostFocus = 0, rightHeld = 0, backPressed = 0, taps = 0, presses = 0;
    void step() override {
        const rt::Input& in = world().input();
        ++steps;
        lostFocus += in.lostFocus();
        rightHeld += in.held(rt::keys::right);
        backPressed += in.pressed(rt::keys::back);
        taps += in.pointerReleasedThisFrame();
    }
    void onPointerPressed() override { ++presses; }
};

struct AdWorld : rttest::TestWorld {
    rt::FixedConnectivity net{true};
    rt::SimulatedAdService ads{&net, rt::AdOptions{rt::AdMode::Frames, 0}};
    std::unique_ptr<rt::AdScreen> screen;
    Probe* probe = nullptr;

    AdWorld() {
        assets.addSprite({rt::AdScreen::kAdvertSprite, "", 0, 0, 854, 480, 1, 0, 0, 0, 0, 854, 480});
        assets.addSprite({rt::AdScreen::kBannerSprite, "", 0, 0, 320, 50, 1, 0, 0, 0, 0, 320, 50});
        assets.addSprite({rt::AdScreen::kCloseSprite, "", 0, 0, 48, 48, 1, 24, 24, 0, 0, 48, 48});
        kinds.add<Probe>("oprobe").sprite("box40");
        build();
        screen = std::make_unique<rt::AdScreen>(ads, assets);
        world->setOverlay(screen.get());
        probe = world->create<Probe>(400, 200);  // under the middle of the view
        ads.initialise("unit");
    }
    void show() {
        ads.loadInterstitial();  // ready at once
        ads.showInterstitial();
    }
    void tap(double x, double y) {
        world->input().mouseDown(x, y);
        world->input().mouseUp(x, y);
        frames(1);
    }
    void key(int k) {
        world->input().keyDown(k);
        world->input().keyUp(k);
        frames(1);
    }
};

constexpr double kCloseX = 854 - rt::AdScreen::kCloseFromEdge, kCloseY = rt::AdScreen::kCloseFromEdge;

TEST(AdScreen, ACoveringAdvertTakesTheFocusAndTheInputWhileTheGameRunsOn) {
    AdWorld g;
    g.world->input().keyDown(rt::keys::right);
    g.frames(1);
    ASSERT_EQ(g.probe->rightHeld, 1);
    g.show();
    g.frames(1);
    EXPECT_EQ(g.probe->steps, 2) << "the game does not wait for the advert";
    EXPECT_EQ(g.probe->lostFocus, 1);
    EXPECT_FALSE(g.world->input().focused());
    g.world->input().keyDown(rt::keys::right);  // held again, on the advert
    g.tap(410, 210);                             // on the advert, over the probe
    g.frames(5);
    EXPECT_EQ(g.probe->steps, 8);
    EXPECT_EQ(g.probe->rightHeld, 1) << "the game saw no key";
    EXPECT_EQ(g.probe->taps + g.probe->presses, 0) << "nor a tap";
    EXPECT_TRUE(g.ads.showing()) << "a tap beside the button leaves it";

    g.key(rt::keys::back);
    EXPECT_FALSE(g.ads.showing()) << "the back key closes it";
    EXPECT_EQ(g.probe->backPressed, 0) << "and the game never sees that press";
    g.frames(1);
    EXPECT_TRUE(g.world->input().focused()) << "the game is in front again";
    EXPECT_EQ(g.probe->lostFocus, 1);
    g.tap(410, 210);
    EXPECT_EQ(g.probe->presses, 1);
}

TEST(AdScreen, TheCloseButtonClosesOnAPressAndAReleaseOnIt) {
    struct Case {
        double pressX, pressY, releaseX, releaseY;
        bool closes;
    } cases[] = {
        {kCloseX, kCloseY, kCloseX, kCloseY, true},
        {kCloseX - 25, kCloseY + 25, kCloseX + 25, kCloseY - 25, true},  // a finger's width around it
        {kCloseX, kCloseY, 400, 240, false},                              // slid off
        {400, 240, kCloseX, kCloseY, false},                              // slid on
        {kCloseX - 40, kCloseY, kCloseX - 40, kCloseY, false},
    };
    for (const Case& c : cases) {
        AdWorld g;
        g.show();
        g.frames(1);
        g.world->input().mouseDown(c.pressX, c.pressY);
        g.frames(1);
        g.world->input().mouseUp(c.releaseX, c.releaseY);
        g.frames(1);
        EXPECT_EQ(!g.ads.showing(), c.closes) << c.pressX << "," << c.pressY << " to " << c.releaseX << "," << c.releaseY;
        EXPECT_EQ(g.probe->presses + g.probe->taps, 0);
    }
}

TEST(AdScreen, TheWindowsFocusAndTheAdvertBothKeepTheGameOutOfFocus) {
    AdWorld g;
    g.show();
    g.frames(1);
    g.world->setFocus(false);  // the window goes behind another one meanwhile
    g.world->setFocus(true);   // and comes back: the advert is still in front
    g.frames(1);
    EXPECT_FALSE(g.world->input().focused());
    g.world->setFocus(false);
    g.key(rt::keys::back);  // closed while the window is behind (a key that came anyway)
    g.frames(1);
    EXPECT_FALSE(g.world->input().focused()) << "the window is still behind";
    g.world->setFocus(true);
    EXPECT_TRUE(g.world->input().focused());
}

TEST(AdScreen, DrawsTheBannerWhileVisibleAndTheAdvertOverEverything) {
    AdWorld g;
    rt::RecordingRenderer r;
    auto spritesOf = [&](const char* name) {
        std::vector<rt::SpriteDraw> out;
        for (const auto& c : r.callsOfType(rt::RecordingRenderer::DrawCall::Type::Sprite))
            if (c.sprite.sprite == g.assets.sprite(name)) out.push_back(c.sprite);
        return out;
    };
    g.world->frame(r);
    EXPECT_TRUE(spritesOf(rt::AdScreen::kBannerSprite).empty());
    g.ads.enableBanner(0, 0, 0);
    g.world->frame(r);
    ASSERT_EQ(spritesOf(rt::AdScreen::kBannerSprite).size(), 1u);
    // At the middle of the bottom edge, clear of the HUD and of the touch buttons' corners.
    EXPECT_EQ(spritesOf(rt::AdScreen::kBannerSprite)[0].x, (854 - 320) / 2);
    EXPECT_EQ(spritesOf(rt::AdScreen::kBannerSprite)[0].y, 480 - 50);
    g.net.set(false);
    g.world->frame(r);
    EXPECT_TRUE(spritesOf(rt::AdScreen::kBannerSprite).empty()) << "nothing to show offline";
    g.net.set(true);

    g.world->view().w = 1000;  // a wider view: the advert still fills it
    g.show();
    g.world->frame(r);
    const auto& calls = r.calls();
    ASSERT_GE(calls.size(), 3u);
    const rt::SpriteDraw& advert = calls[calls.size() - 2].sprite;
    const rt::SpriteDraw& close = calls.back().sprite;
    EXPECT_EQ(advert.sprite, g.assets.sprite(rt::AdScreen::kAdvertSprite)) << "drawn last but for its button";
    EXPECT_DOUBLE_EQ(advert.xscale, 1000.0 / 854);
    EXPECT_DOUBLE_EQ(advert.yscale, 1);
    EXPECT_EQ(close.sprite, g.assets.sprite(rt::AdScreen::kCloseSprite));
    EXPECT_EQ(close.x, 1000 - rt::AdScreen::kCloseFromEdge);
}

TEST(AdScreen, NeedsItsPicturesAndAnswersTheTraceItems) {
    rt::Manifest empty;
    rt::FixedConnectivity net(true);
    rt::SimulatedAdService ads(&net, rt::AdOptions{rt::AdMode::Frames, 3});
    try {
        rt::AdScreen screen(ads, empty);
        ADD_FAILURE() << "no pictures, no screen";
    } catch (const rt::AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("sadvert"), std::string::npos) << e.what();
    }
    ads.initialise("u");
    ads.loadInterstitial();
    ads.showInterstitial();  // not loaded yet: asked all the same
    ads.enableBanner(0, 0, 0);
    auto item = [&](const char* name) { return rt::adTraceItem(ads, name); };
    EXPECT_EQ(item("ads.status"), (std::variant<double, std::string>(std::string("Loading"))));
    EXPECT_EQ(item("ads.loads"), (std::variant<double, std::string>(1.0)));
    EXPECT_EQ(item("ads.shows"), (std::variant<double, std::string>(1.0)));
    EXPECT_EQ(item("ads.shown"), (std::variant<double, std::string>(0.0)));
    EXPECT_EQ(item("ads.banner"), (std::variant<double, std::string>(1.0)));
    EXPECT_FALSE(item("ads.nothing"));
    EXPECT_FALSE(item("oads.refresh"));
}

}  // namespace
