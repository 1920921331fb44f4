// Drawing: depth order, the camera, the screen-space layer, culling and sparks.
#include <gtest/gtest.h>

#include "test_world.hpp"

namespace {

// Runs whole frames of a test world into a recording renderer and checks the calls that come out:
// which there are, in what order and at which screen coordinates. The tests change instances,
// view, hooks or overlay on the world, run a frame, then read the recorded calls back by type. The
// same recorder serves several frames in a row, and the exact counts hold because it keeps just
// the calls of the latest one.
class Prop : public rt::Instance {};

// Draws a label in the room and one in the screen-space layer.
class Label : public rt::Instance {
public:
    void draw() override { world().drawText(x, y, "room", {}); }
    // The # goes to the renderer as it is: the camera test expects the recorded string whole, not
    // split into lines.
    void drawGui() override { world().drawText(10, 20, "gui#line", {}); }
};

// Labels have no sprite, so they add text calls but leave the sprite counts alone. The kinds are
// registered before build(), and the world is used only after it.
struct DrawFixture : rttest::TestWorld {
    rt::RecordingRenderer rec;
    DrawFixture() {
        kinds.add<Prop>("oprop").sprite("box40");
        kinds.add<Label>("olabel");
        build();
    }
    // Runs one frame and gives the sprites' x in drawing order. The x stands for the instance, so
    // props compared this way need different positions and a view whose left edge is at 0.
    std::vector<double> spriteXs() {
        world->frame(rec);
        std::vector<double> xs;
        for (const auto& c : rec.callsOfType(rt::RecordingRenderer::DrawCall::Type::Sprite)) xs.push_back(c.sprite.x);
        return xs;
    }
};

TEST(Draw, DeeperFirstThenCreationOrderAndDepthChangesResort) {
    DrawFixture f;
    rt::World& w = *f.world;
    auto* a = w.create<Prop>(10, 0);
    auto* b = w.create<Prop>(20, 0);
    auto* c = w.create<Prop>(30, 0);
    EXPECT_EQ(f.spriteXs(), (std::vector<double>{10, 20, 30})) << "equal depths: creation order";
    c->depth = 5;
    EXPECT_EQ(f.spriteXs(), (std::vector<double>{30, 10, 20})) << "larger depth draws further back";
    a->depth = -1;
    // b gets depth 5 after c did, yet draws before it: a tie goes by age, not by when the depth
    // was set.
    b->depth = 5;
    EXPECT_EQ(f.spriteXs(), (std::vector<double>{20, 30, 10})) << "b and c tie: b is older";
    w.destroy(*b);
    w.create<Prop>(40, 0)->depth = 100;
    EXPECT_EQ(f.spriteXs(), (std::vector<double>{40, 30, 10}));
    c->visible = false;
    EXPECT_EQ(f.spriteXs(), (std::vector<double>{40, 10}));
}

TEST(Draw, RoomThroughTheCameraAndTheLayerScaledOntoTheView) {
    DrawFixture f;
    rt::World& w = *f.world;
    w.view() = rt::View{300, 50, 854, 480};
    // 854 / 427 = 2 and 480 / 240 = 2, so the layer label at (10, 20) lands at (20, 40), while the
    // room label at (350, 60) only loses the view's corner and lands at (50, 10).
    w.setGuiSize(427, 240);  // half the view: everything in the layer doubles
    auto* p = w.create<Prop>(400, 100);
    // Mirroring leaves the position alone: x is still 400 - 300 = 100 and the sign travels in
    // xscale.
    p->setScale(-1, 2);
    p->frame = 0;
    w.create<Label>(350, 60);
    w.create<Prop>(2000, 100);  // outside the view: culled
    w.frame(f.rec);
    auto sprites = f.rec.callsOfType(rt::RecordingRenderer::DrawCall::Type::Sprite);
    ASSERT_EQ(sprites.size(), 1u);
    EXPECT_DOUBLE_EQ(sprites[0].sprite.x, 100);
    EXPECT_DOUBLE_EQ(sprites[0].sprite.y, 50);
    EXPECT_DOUBLE_EQ(sprites[0].sprite.xscale, -1);
    EXPECT_DOUBLE_EQ(sprites[0].sprite.yscale, 2);
    auto texts = f.rec.callsOfType(rt::RecordingRenderer::DrawCall::Type::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text.text, "room");
    EXPECT_DOUBLE_EQ(texts[0].text.x, 50);
    EXPECT_DOUBLE_EQ(texts[0].text.y, 10);
    EXPECT_EQ(texts[1].text.text, "gui#line") << "the layer is drawn after the room";
    EXPECT_DOUBLE_EQ(texts[1].text.x, 20);
    EXPECT_DOUBLE_EQ(texts[1].text.y, 40);
    EXPECT_DOUBLE_EQ(texts[1].text.xscale, 2);
}

TEST(Draw, SparkBurstsFadeAwayAndNeverMoveTheGameRandomNumbers) {
    DrawFixture f;
    rt::World& w = *f.world;
    // The last check holds only if the world's generator also starts from seed 1 and nothing has
    // drawn from it by then.
    rt::Random reference(1);
    w.sparkBurst(100, 100, 5, rt::colours::yellow);
    EXPECT_GT(w.sparkCount(), 0u);
    w.frame(f.rec);
    auto rects = f.rec.callsOfType(rt::RecordingRenderer::DrawCall::Type::Rect);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects[0].colour, rt::colours::yellow);
    // With the frame above this makes 61, by which time the whole burst must be gone.
    for (int i = 0; i < 60; ++i) w.frame(f.rec);
    EXPECT_EQ(w.sparkCount(), 0u);
    EXPECT_EQ(w.random().integer(0, 1000000), reference.integer(0, 1000000));
}

// The game's presentation: a shake of the room's drawing and a layer over everything it draws.
class ShakingHooks : public rt::GameHooksOf<ShakingHooks> {
public:
    // Set by the test between frames; viewShake() hands it over when the world asks, so a new
    // value counts from the next frame.
    rt::DrawOffset shake;
    int overs = 0;
    rt::DrawOffset viewShake(const rt::Context&) const override { return shake; }
    // The text tells which coordinates were in force during the call, and the counter shows
    // whether it ran more than once a frame.
    void drawOver(rt::Context& w) override {
        ++overs;
        w.drawText(5, 5, w.drawingGui() ? "over, in the layer" : "over, in the room", {});
    }
};

class Cover : public rt::Overlay {
public:
    bool covers() const override { return false; }
    void input(const rt::Input&, const rt::OverlayView&) override {}
    // This goes straight to the renderer, not through the world's drawText() as the labels do.
    void draw(rt::Renderer& r, const rt::OverlayView&) override { r.text(rt::TextDraw{{}, "overlay"}); }
};

TEST(Draw, TheGameShakesTheRoomOnlyAndDrawsOverTheLayerUnderTheOverlay) {
    DrawFixture f;
    ShakingHooks hooks;
    Cover cover;
    rt::World& w = *f.world;
    w.setGame(&hooks);
    w.setOverlay(&cover);
    w.view() = rt::View{300, 50, 854, 480};
    w.setGuiSize(427, 240);
    w.create<Prop>(400, 100);
    w.create<Label>(350, 60);
    w.sparkBurst(400, 100, 5, rt::colours::yellow);
    struct Case {
        rt::DrawOffset shake;
    };
    for (const Case& c : {Case{{0, 0}}, Case{{6, -4}}, Case{{-3, 2}}}) {
        hooks.shake = c.shake;
        w.frame(f.rec);
        const std::string what = std::to_string(c.shake.x) + "," + std::to_string(c.shake.y);
        EXPECT_EQ(w.view().x, 300) << what << ": the camera never moves for a shake";
        auto sprites = f.rec.callsOfType(rt::RecordingRenderer::DrawCall::Type::Sprite);
        ASSERT_EQ(sprites.size(), 1u);
        // For the shake (6, -4) the prop at (400, 100) is drawn at 100 + 6 = 106 and 50 - 4 = 46.
        EXPECT_DOUBLE_EQ(sprites[0].sprite.x, 100 + c.shake.x) << what;
        EXPECT_DOUBLE_EQ(sprites[0].sprite.y, 50 + c.shake.y) << what;
        auto rects = f.rec.callsOfType(rt::RecordingRenderer::DrawCall::Type::Rect);
        ASSERT_FALSE(rects.empty());
        // The burst was made once and lives through all three frames, so its sparks have spread by
        // a few pixels; the tolerance of 12 allows for that around the shaken centre.
        EXPECT_NEAR((rects[0].box.left + rects[0].box.right) / 2, 100 + c.shake.x, 12) << what << ": sparks shake too";
        auto texts = f.rec.callsOfType(rt::RecordingRenderer::DrawCall::Type::Text);
        // In drawing order: room label, layer label, the hook's text, the overlay's text. The
        // indices below rely on it.
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_DOUBLE_EQ(texts[0].text.x, 50 + c.shake.x) << what << ": room text";
        EXPECT_DOUBLE_EQ(texts[1].text.x, 20) << what << ": the layer stays put";
        EXPECT_DOUBLE_EQ(texts[1].text.y, 40) << what;
        EXPECT_EQ(texts[2].text.text, "over, in the layer") << "after the layer, in its coordinates";
        // The hook draws at 5 in the layer's coordinates, which the factor 2 turns into 10, with
        // no shake added.
        EXPECT_DOUBLE_EQ(texts[2].text.x, 10) << what;
        EXPECT_EQ(texts[3].text.text, "overlay") << "the host's overlay is drawn last";
    }
    // One call for each of the three frames, so the hook does not run a second time for the room.
    EXPECT_EQ(hooks.overs, 3);
}

}  // namespace
