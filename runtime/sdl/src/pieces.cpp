#include "runtime/sdl/pieces.hpp"

#include <algorithm>

namespace rt {

// Cuts a w x h picture of 0xAARRGGBB pixels (pitch in pixels) into bands of `band` rows, each
// band into runs of columns that are all see-through, all solid or neither, and joins a run
// to the one above it when they match. Runs narrower than minRun count as in between, so
// the pieces stay few: a piece costs about what blending a hundred pixels does.
Pieces cutIntoPieces(const Uint32* px, int w, int h, int pitch, int band, int minRun, long smallest) {
    const int kBand = band, kMinRun = minRun;
    const long kSmallest = smallest;  // pixels: below this a picture is drawn whole
    Pieces out;
    if (w <= 0 || h <= 0 || static_cast<long>(w) * h < kSmallest) return out;
    enum : unsigned char { Clear = 0, Solid = 1, Mixed = 2 };
    struct Run {
        int x, w;
        unsigned char kind;
        std::size_t piece;  // in its kind's list
    };
    std::vector<unsigned char> column(static_cast<std::size_t>(w));
    std::vector<Run> above, runs;
    long blendedArea = 0;
    for (int top = 0; top < h; top += kBand) {
        const int rows = std::min(kBand, h - top);
        for (int x = 0; x < w; ++x) {
            bool clear = true, solid = true;
            for (int y = top; y < top + rows && (clear || solid); ++y) {
                const Uint32 a = px[static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) + static_cast<std::size_t>(x)] >> 24;
                clear = clear && a == 0;
                solid = solid && a == 0xFF;
            }
            column[static_cast<std::size_t>(x)] = clear ? Clear : solid ? Solid : Mixed;
        }
        // Runs of one kind; the narrow ones become in between, then neighbours of a kind merge.
        runs.clear();
        for (int x = 0; x < w;) {
            int end = x;
            while (end < w && column[static_cast<std::size_t>(end)] == column[static_cast<std::size_t>(x)]) ++end;
            unsigned char kind = column[static_cast<std::size_t>(x)];
            if (end - x < kMinRun) kind = Mixed;
            if (!runs.empty() && runs.back().kind == kind)
                runs.back().w += end - x;
            else
                runs.push_back({x, end - x, kind, 0});
            x = end;
        }
        for (Run& run : runs) {
            if (run.kind == Clear) continue;
            if (run.kind == Mixed) blendedArea += static_cast<long>(run.w) * rows;
            std::vector<SDL_Rect>& list = run.kind == Solid ? out.solid : out.blended;
            auto same = std::find_if(above.begin(), above.end(),
                                     [&](const Run& a) { return a.x == run.x && a.w == run.w && a.kind == run.kind; });
            if (same != above.end()) {
                run.piece = same->piece;
                list[run.piece].h += rows;
            } else {
                run.piece = list.size();
                list.push_back({run.x, top, run.w, rows});
            }
        }
        std::swap(above, runs);
    }
    // Nearly all of it blended anyway: one draw of the whole is cheaper than many pieces.
    if (blendedArea * 10 > static_cast<long>(w) * h * 9) return Pieces{};
    return out;
}

}  // namespace rt
