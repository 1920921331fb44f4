#include "app/overview.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "runtime/ads.hpp"
#include "runtime/ini_store.hpp"
#include "runtime/recording.hpp"
#include "runtime/sdl/screenshot.hpp"
#include "wiring/host.hpp"

namespace vesk {

namespace {

// Draws what the world draws in the room at the scale, moved to (left, top) of a picture
// already begun, leaving out the screen-space layer.
class ScaledRoom : public rt::Renderer {
public:
    ScaledRoom(rt::ScreenshotRenderer& out, const rt::Context& world, double scale, double left, double top)
        : out_(out), world_(world), s_(scale), left_(left), top_(top) {}
    void begin(int viewW, int viewH, rt::Colour background) override {
        out_.rect(rt::Box{left_, top_, left_ + viewW * s_, top_ + viewH * s_}, background, 1, false);
    }
    void sprite(const rt::SpriteDraw& d) override {
        if (!world_.drawingGui()) out_.sprite(placed(d));
    }
    void rect(const rt::Box& b, rt::Colour colour, double alpha, bool outline) override {
        if (world_.drawingGui()) return;
        out_.rect(rt::Box{left_ + b.left * s_, top_ + b.top * s_, left_ + b.right * s_, top_ + b.bottom * s_}, colour, alpha,
                  outline);
    }
    void text(const rt::TextDraw& d) override {
        if (!world_.drawingGui()) out_.text(placed(d));
    }
    void end() override {}

private:
    // A sprite or text drawn at the scale, moved to the room's corner in the picture.
    template <class Draw>
    Draw placed(Draw d) const {
        d.x = left_ + d.x * s_;
        d.y = top_ + d.y * s_;
        d.xscale *= s_;
        d.yscale *= s_;
        return d;
    }

    rt::ScreenshotRenderer& out_;
    const rt::Context& world_;
    double s_, left_, top_;
};

int scaled(double v, double scale) { return std::max(1, static_cast<int>(std::lround(v * scale))); }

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

std::size_t Overview::roomIndex() const {
    const int index = world_.roomIndex(room_);
    if (index < 0) throw std::runtime_error("--overview: unknown room " + room_);
    return static_cast<std::size_t>(index);
}

int Overview::width(double scale) const { return scaled(world_.rooms()[roomIndex()].width, scale); }
int Overview::height(double scale) const { return scaled(world_.rooms()[roomIndex()].height, scale); }

void Overview::write(const std::string& file, double scale) const {
    rt::ScreenshotRenderer out(world_.assets(), width(scale), height(scale));
    out.begin(width(scale), height(scale), rt::colours::black);
    drawInto(out, scale, 0, 0);
    out.end();
    out.savePng(file);
}

void Overview::drawInto(rt::ScreenshotRenderer& out, double scale, double left, double top) const {
    // The room again, in a world of its own whose view is the whole room, so that the
    // terrain the camera has not reached yet shows too; entered as the run entered it.
    std::vector<rt::RoomDef> rooms = world_.rooms();
    rt::RoomDef& room = rooms[roomIndex()];
    room.viewX = room.viewY = 0;
    room.viewWidth = room.width;
    room.viewHeight = room.height;

    rt::RecordingAudio audio(world_.assets());
    rt::MemoryIniStore ini;
    rt::FixedConnectivity net(true);
    rt::SimulatedAdService ads(&net, rt::AdMode::Frames);
    rt::RecordingUrlOpener urls;
    rt::NullDevice device;
    HostConfig config;
    config.advertOverlay = false;  // the room alone: no advert or banner over it
    Host host(world_.kinds(), world_.assets(), HostServices{&audio, &ini, &ads, &net, &urls, &device}, config);
    rt::World& w = host.start(std::move(rooms));
    host.enter(room_);
    w.input().setTouchControlsShown(false);

    ScaledRoom inRoom(out, w, scale, left, top);
    w.draw(inRoom);

    // The route: a line two pixels wide through every frame's place, then the marks.
    const double s = scale;
    // A square of half side r about the room point (x, y), filled or outlined.
    auto mark = [&](double x, double y, double r, bool outline) {
        const double px = left + x * s, py = top + y * s;
        out.rect(rt::Box{px - r, py - r, px + r, py + r}, kRoute, 1, outline);
    };
    for (std::size_t k = 1; k < route_.size(); ++k) {
        const Point a = route_[k - 1], b = route_[k];
        const int steps = std::max(1, static_cast<int>(std::ceil(std::hypot(b.x - a.x, b.y - a.y) * s)));
        for (int i = 0; i <= steps; ++i) mark(a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps, 1, false);
    }
    for (std::size_t k = 0; k < route_.size(); k += rt::Context::kFramesPerSecond) {
        const double px = left + route_[k].x * s, py = top + route_[k].y * s;
        out.rect(rt::Box{px - 2, py - 2, px + 2, py + 2}, kSecond, 1, false);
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
        mark(first.x, first.y, 6, true);
        for (int d = -6; d <= 6; ++d) {
            mark(last.x + d / s, last.y + d / s, 1, false);
            mark(last.x + d / s, last.y - d / s, 1, false);
        }
    }
}

}  // namespace vesk
