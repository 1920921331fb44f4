#include "app/overview.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "runtime/ads.hpp"
#include "runtime/ini_store.hpp"
#include "runtime/recording.hpp"
#include "runtime/sdl/screenshot.hpp"
#include "wiring/game.hpp"

namespace vesk {

namespace {

// Draws what the world draws in the room at the scale, leaving out the screen-space layer.
class ScaledRoom : public rt::Renderer {
public:
    ScaledRoom(rt::ScreenshotRenderer& out, const rt::Context& world, double scale)
        : out_(out), world_(world), s_(scale) {}
    void begin(int viewW, int viewH, rt::Colour background) override {
        out_.begin(scaled(viewW), scaled(viewH), background);
    }
    void sprite(const rt::SpriteDraw& d) override {
        if (world_.drawingGui()) return;
        rt::SpriteDraw c = d;
        c.x *= s_;
        c.y *= s_;
        c.xscale *= s_;
        c.yscale *= s_;
        out_.sprite(c);
    }
    void rect(const rt::Box& b, rt::Colour colour, double alpha, bool outline) override {
        if (world_.drawingGui()) return;
        out_.rect(rt::Box{b.left * s_, b.top * s_, b.right * s_, b.bottom * s_}, colour, alpha, outline);
    }
    void text(const rt::TextDraw& d) override {
        if (world_.drawingGui()) return;
        rt::TextDraw c = d;
        c.x *= s_;
        c.y *= s_;
        c.xscale *= s_;
        c.yscale *= s_;
        out_.text(c);
    }
    void end() override {}
    int scaled(double v) const { return std::max(1, static_cast<int>(std::lround(v * s_))); }

private:
    rt::ScreenshotRenderer& out_;
    const rt::Context& world_;
    double s_;
};

constexpr rt::Colour kRoute = rt::Colour::rgb(230, 20, 120);
constexpr rt::Colour kSecond = rt::Colour::rgb(255, 255, 255);

}  // namespace

void Overview::record() {
    if (left_) return;
    if (world_.roomName() != room_) {
        left_ = true;
        return;
    }
    const rt::KindId followed = world_.camera().followed();
    if (const rt::Instance* i = followed == rt::kNoKind ? nullptr : world_.first(followed)) route_.push_back({i->x, i->y});
}

void Overview::write(const std::string& file, double scale) const {
    // The room again, in a world of its own whose view is the whole room, so that the
    // terrain the camera has not reached yet shows too; entered as the run entered it.
    std::vector<rt::RoomDef> rooms = world_.rooms();
    const int index = world_.roomIndex(room_);
    if (index < 0) throw std::runtime_error("--overview: unknown room " + room_);
    rt::RoomDef& room = rooms[static_cast<std::size_t>(index)];
    room.viewX = room.viewY = 0;
    room.viewWidth = room.width;
    room.viewHeight = room.height;

    auto game = makeGame();
    rt::RecordingAudio audio(world_.assets());
    rt::MemoryIniStore ini;
    rt::FixedConnectivity net(true);
    rt::SimulatedAdService ads(&net, rt::AdMode::Frames);
    rt::RecordingUrlOpener urls;
    rt::NullDevice device;
    rt::World w(world_.kinds(), world_.assets(), rt::Services{&audio, &ini, &ads, &net, &urls, &device}, 1);
    w.setGame(&game->hooks());
    w.setRooms(std::move(rooms));
    w.start();
    game->hooks().prepareDirectStart(w);
    w.gotoRoom(room_);
    w.finishFrame();
    w.input().setTouchControlsShown(false);

    rt::ScreenshotRenderer out(world_.assets(), 1, 1);
    ScaledRoom scaled(out, w, scale);
    w.draw(scaled);

    // The route: a line two pixels wide through every frame's place, then the marks.
    const double s = scale, half = 1;
    for (std::size_t k = 1; k < route_.size(); ++k) {
        const Point a = route_[k - 1], b = route_[k];
        const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) * s)));
        for (int i = 0; i <= steps; ++i) {
            const double x = (a.x + (b.x - a.x) * i / steps) * s, y = (a.y + (b.y - a.y) * i / steps) * s;
            out.rect(rt::Box{x - half, y - half, x + half, y + half}, kRoute, 1, false);
        }
    }
    for (std::size_t k = 0; k < route_.size(); k += rt::Context::kFramesPerSecond) {
        const double x = route_[k].x * s, y = route_[k].y * s;
        out.rect(rt::Box{x - 2, y - 2, x + 2, y + 2}, kSecond, 1, false);
    }
    if (!route_.empty()) {
        // The end: the last place inside the room (a finish walk goes on past its right edge).
        const Point first = route_.front();
        Point last = route_.back();
        for (auto it = route_.rbegin(); it != route_.rend(); ++it)
            if (it->x <= w.roomWidth()) {
                last = *it;
                break;
            }
        out.rect(rt::Box{first.x * s - 6, first.y * s - 6, first.x * s + 6, first.y * s + 6}, kRoute, 1, true);
        for (int d = -6; d <= 6; ++d) {
            out.rect(rt::Box{last.x * s + d - 1, last.y * s + d - 1, last.x * s + d + 1, last.y * s + d + 1}, kRoute, 1, false);
            out.rect(rt::Box{last.x * s + d - 1, last.y * s - d - 1, last.x * s + d + 1, last.y * s - d + 1}, kRoute, 1, false);
        }
    }
    out.end();
    out.savePng(file);
}

}  // namespace vesk
