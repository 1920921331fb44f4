// setUp: a placed instance sets itself up once its creation data is in, before the room's
// set-up and before any Step; one made by code right after its Create.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_world.hpp"

namespace {

std::vector<std::string> g_log;

class Lamp : public rt::Instance {
public:
    double len = 1;
    void create() override { g_log.push_back("create len " + rt::formatNumber(len)); }
    void setUp() override { g_log.push_back("setUp len " + rt::formatNumber(len)); }
    void step() override { g_log.push_back("step"); }
};

// Gone in its Create: it is not set up.
class Flash : public rt::Instance {
public:
    void create() override { destroySelf(); }
    void setUp() override { g_log.push_back("flash set up"); }
};

class Hooks : public rt::GameHooksOf<Hooks> {
public:
    void roomSetup(rt::Context&) override { g_log.push_back("room set-up"); }
};

TEST(SetUp, APlacedInstanceIsSetUpAfterItsCreationDataAndBeforeTheRoomsSetUp) {
    rttest::TestWorld f;
    f.kinds.add<Lamp>("olamp").field("len", &Lamp::len);
    f.kinds.add<Flash>("oflash");
    f.kinds.seal();
    rt::RoomDef r;
    r.name = "rtest";
    r.width = 640;
    r.height = 480;
    r.instances.push_back({"olamp", 0, 0, {{"len", 2.0}}, "a"});
    r.instances.push_back({"oflash", 0, 0, {}, "b"});
    r.instances.push_back({"olamp", 0, 0, {}, "c"});
    Hooks hooks;
    g_log.clear();
    f.world = std::make_unique<rt::World>(f.kinds, f.assets, rt::Services{}, 1);
    f.world->setGame(&hooks);
    f.world->setRooms({r});
    f.world->start();
    EXPECT_EQ(g_log, (std::vector<std::string>{"create len 1", "setUp len 2", "create len 1", "setUp len 1", "room set-up"}));
    g_log.clear();
    f.world->create<Lamp>(0, 0)->len = 3;
    EXPECT_EQ(g_log, (std::vector<std::string>{"create len 1", "setUp len 1"})) << "made by code: right after Create";
}

}  // namespace
