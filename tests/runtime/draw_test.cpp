// Drawing: depth order, the camera, the screen-space layer, culling and sparks.
#include <gtest/gtest.h>

#include "test_world.hpp"

namespace {

class Prop : public rt::Instance {};

// Draws a label in the room and one in the screen-space layer.
class Label : public rt::Instance {
public:
    void draw() override { world().drawText(x, y, "room", {}); }
    void drawGui() override { world().drawText(10, 20, "gui#line", {}); }
};

struct DrawFixture : rttest::TestWorld {
    rt::RecordingRenderer rec;
    DrawFixture() {
        kinds.add<Prop>("oprop").sprite("box40");
        kinds.add<Label>("olabel");
        build();
    }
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
    w.setGuiSize(427, 240);  // half the view: everything in the layer doubles
    auto* p = w.create<Prop>(400, 100);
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
    rt::Random reference(1);
    w.sparkBurst(100, 100, 5, rt::colours::yellow);
    EXPECT_GT(w.sparkCount(), 0u);
    w.frame(f.rec);
    auto rects = f.rec.callsOfType(rt::RecordingRenderer::DrawCall::Type::Rect);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects[0].colour, rt::colours::yellow);
    for (int i = 0; i < 60; ++i) w.frame(f.rec);
    EXPECT_EQ(w.sparkCount(), 0u);
    EXPECT_EQ(w.random().integer(0, 1000000), reference.integer(0, 1000000));
}

}  // namespace
