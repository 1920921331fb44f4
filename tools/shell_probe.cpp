// Measures the desktop shell on an idle screen: time to the first frame shown, resident
// memory and CPU use. Draws what a quiet menu draws (a background, a few dozen sprites,
// HUD text, four translucent touch buttons) for a number of seconds, then prints figures.
//
//   shell_probe [seconds] [--software] [--still] [--window=WxH]   (under a display, e.g. xvfb-run)
#include <SDL.h>
#include <SDL_image.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "runtime/sdl/desktop.hpp"

namespace {

using Clock = std::chrono::steady_clock;
// Initialised before main runs, so the start-up figures also count the work done ahead of the
// shell, such as writing the sprite sheet.
const Clock::time_point kProcessStart = Clock::now();

// Finds the line that starts with `field`, colon included, skips one character after it and lets
// stol pass over the padding and stop at the unit: "VmRSS:", a tab and "51234 kB" give 51234. The
// result is -1 when /proc cannot be read or no line matches.
long statusKb(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

// User and system time of the whole process, all threads together, since it started; take the
// difference of two calls to measure a stretch. The microseconds are added before dividing, so a
// sum over one second carries correctly: 1 s + 700000 us and 0 s + 600000 us give 2.3.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The scene the shell runs. One counter, frame_, drives the animation, the moment the measurement
// starts and the end of the run.
class IdleMenu : public rt::DesktopGame {
public:
    IdleMenu(rt::SpriteId s, rt::FontId f, int frames) : sprite_(s), font_(f), frames_(frames) {}
    rt::Input& input() override { return input_; }
    double viewWidth() const override { return 854; }
    double viewHeight() const override { return 480; }
    double layerWidth() const override { return 854; }
    double layerHeight() const override { return 480; }
    // The run's length is a number of frame() calls, not a time, so the seconds asked for are met
    // only while the shell runs 60 frames a second.
    bool ended() const override { return frame_ >= frames_; }
    void frame(rt::Renderer& r) override {
        // True once, at the start of the 61st call, when 60 frames are already done. Sampling both
        // clocks here keeps start-up work out of the CPU average.
        if (frame_ == warmup_) {
            cpuAtWarmup = cpuSeconds();
            wallAtWarmup = Clock::now();
        }
        ++frame_;
        r.begin(854, 480, rt::Colour::rgb(92, 148, 252));
        // Ten columns by four rows: i = 27 is column 7, row 2, so x = 580 and y = 240 before the
        // parade shift.
        for (int i = 0; i < 40; ++i) {
            rt::SpriteDraw d;
            d.sprite = sprite_;
            // Adding i puts neighbours on different animation frames, each changing every 8 calls:
            // at frame_ 17, sprite 3 shows (2 + 3) % 4 = 1.
            d.frame = still ? i % 4 : (frame_ / 8 + i) % 4;
            d.x = 20 + (i % 10) * 80;
            d.y = 60 + (i / 10) * 90;
            if (!still) d.x += frame_ % 120;  // a parade: something moves every frame
            r.sprite(d);
        }
        for (int i = 0; i < 4; ++i) r.rect({20.0 + i * 200, 400, 120.0 + i * 200, 470}, rt::colours::white, 0.5, false);
        rt::TextDraw t;
        t.font = font_;
        t.text = "COINS 12#LIVES 3";
        t.x = 10;
        t.y = 10;
        r.text(t);
        r.end();
    }
    // With this set, nothing drawn depends on frame_, so every call to frame() issues the same
    // drawing; the "unchanged" figure in the report shows how many frames the renderer skipped.
    bool still = false;  // nothing moves: a paused game
    // Read by main after the run, together with wallAtWarmup; the two are taken at the same
    // moment, so their differences cover the same stretch.
    double cpuAtWarmup = 0;
    Clock::time_point wallAtWarmup;
    static constexpr int warmup_ = 60;

private:
    rt::Input input_;
    rt::SpriteId sprite_;
    rt::FontId font_;
    int frames_;
    int frame_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    // The duration goes by position, as the first argument; with no arguments the probe measures
    // 10 seconds.
    double seconds = argc > 1 ? std::atof(argv[1]) : 10;
    rt::DesktopOptions opt;
    bool still = false;
    // Arguments that match no option are passed over without a message, which is how the duration
    // gets through this loop.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--software") == 0)
            opt.software = true;
        else if (std::strcmp(argv[i], "--still") == 0)
            still = true;
        else if (std::strncmp(argv[i], "--window=", 9) == 0)
            std::sscanf(argv[i] + 9, "%dx%d", &opt.windowW, &opt.windowH);

    // A 4-frame 48x48 sprite sheet, written with SDL.
    std::string sheet = (std::filesystem::temp_directory_path() / "vesk_probe_sheet.png").string();
    // Four cells of 48 pixels side by side. A new surface starts zeroed, so whatever the fills
    // below leave out stays transparent.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 192, 48, 32, SDL_PIXELFORMAT_RGBA32);
    for (int f = 0; f < 4; ++f) {
        // A 40-pixel square with a 4-pixel clear margin in its cell: for f = 2 it spans x 100 to
        // 139 of the cell 96 to 143.
        SDL_Rect cell{f * 48 + 4, 4, 40, 40};
        SDL_FillRect(s, &cell, SDL_MapRGBA(s->format, static_cast<Uint8>(60 * f), 200, 80, 255));
    }
    IMG_SavePNG(s, sheet.c_str());
    SDL_FreeSurface(s);

    rt::Manifest m;
    // The size and frame count here have to match the sheet drawn above: 4 x 48 = 192 pixels.
    rt::SpriteId sp = m.addSprite({.name = "s_probe", .sheet = sheet, .width = 48, .height = 48, .frames = 4,
                                   .originX = 24, .originY = 24});
    rt::FontId font = m.addFont({.name = "font0", .file = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", .size = 24});

    // Taken just before the shell is made, because firstFrameSeconds counts from there; the report
    // adds the two to get the time since process start, e.g. 20 ms + 150 ms = 170 ms.
    double beforeShell = std::chrono::duration<double>(Clock::now() - kProcessStart).count();
    rt::DesktopShell shell(m, opt);
    double created = std::chrono::duration<double>(Clock::now() - kProcessStart).count();
    // Runs after `created` is taken, so its cost shows in the first-frame figure and not in
    // "window ready".
    shell.preload();
    // The warm-up frames come on top of the measured ones: 10 seconds make 600 + 60 = 660 frames.
    IdleMenu game(sp, font, static_cast<int>(seconds * 60) + IdleMenu::warmup_);
    game.still = still;
    shell.run(game);

    double wall = std::chrono::duration<double>(Clock::now() - game.wallAtWarmup).count();
    double cpu = cpuSeconds() - game.cpuAtWarmup;
    const rt::DesktopStats& st = shell.stats();
    std::printf("renderer        %s%s\n", st.rendererName.c_str(), st.vsync ? " (vsync)" : " (no vsync)");
    std::printf("window ready    %.1f ms after start\n", created * 1000);
    std::printf("first frame     %.1f ms after start (%.1f ms after the shell was made)\n",
                (beforeShell + st.firstFrameSeconds) * 1000, st.firstFrameSeconds * 1000);
    std::printf("frames          %llu run, %llu presented, %llu unchanged, over %.2f s after warm-up\n",
                static_cast<unsigned long long>(st.frames), static_cast<unsigned long long>(shell.renderer().framesDrawn()),
                static_cast<unsigned long long>(shell.renderer().framesSkipped()), wall);
    // CPU time sums all threads, so this can pass 100%; 0.3 s of CPU over 10 s of wall time prints
    // 3.0%.
    std::printf("cpu             %.1f%% of one core (%.3f s cpu / %.3f s wall)\n", 100 * cpu / wall, cpu, wall);
    // Read while the shell and the game still exist, so the resident figure includes what they
    // hold.
    std::printf("memory          %ld kB resident now, %ld kB peak\n", statusKb("VmRSS:"), statusKb("VmHWM:"));
    return 0;
}
