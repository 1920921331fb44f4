// contactsheet: draws every sprite of an asset manifest into one PNG for review.
//
//   contactsheet build/assets/manifest.json out.png [--scale N] [--width W] [--only PREFIX]
//
// Each sprite shows all its frames side by side on a checkerboard, with the mask outlined
// in red, the origin marked by a blue cross and the frame cells framed in grey; its name,
// size, frame count and origin are written above it. Small sprites are drawn at twice
// their size (or at --scale). Runs without a display: SDL's software renderer draws
// into a surface (set SDL_VIDEODRIVER=dummy where there is no video at all).
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Turns an asset manifest into one picture on which each sprite's frames, mask and origin can be
// checked by eye. The manifest is first read into Sprite records, then a layout pass gives each
// record its place, and a last pass draws them into a surface that is saved as a PNG. The layout
// has to come before the surface is made, because the page height follows from it. Sheets are
// loaded on first use and shared by path between sprites. A sheet that does not load is painted
// over in magenta and makes the program exit with 1, though the picture is still saved.
struct Sprite {
    std::string name, sheet;
    int x = 0, y = 0, w = 0, h = 0, frames = 1;
    double ox = 0, oy = 0;
    int ml = 0, mt = 0, mr = 0, mb = 0;  // inclusive
    int scale = 1;
    int boxW = 0, boxH = 0, px = 0, py = 0;  // layout
};

constexpr int kLabelH = 22;
constexpr int kPad = 14;

// When no candidate exists the first is returned anyway, so opening it fails and main reports the
// font error.
const char* fontPath() {
    static const char* candidates[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
        "/usr/share/fonts/opentype/dosis/Dosis-SemiBold.otf",
    };
    for (const char* c : candidates)
        if (std::filesystem::exists(c)) return c;
    return candidates[0];
}

void checker(SDL_Renderer* r, const SDL_Rect& area) {
    const int cell = 8;
    for (int y = area.y; y < area.y + area.h; y += cell) {
        for (int x = area.x; x < area.x + area.w; x += cell) {
            // Cells are counted from the area's own corner, so the pattern begins with a dark cell
            // wherever the frame lies on the page.
            bool dark = (((x - area.x) / cell) + ((y - area.y) / cell)) % 2 == 0;
            SDL_SetRenderDrawColor(r, dark ? 205 : 230, dark ? 210 : 234, dark ? 220 : 240, 255);
            // The last column and row are cut to fit: an area 20 wide gets cells of 8, 8 and 4.
            SDL_Rect c{x, y, std::min(cell, area.x + area.w - x), std::min(cell, area.y + area.h - y)};
            SDL_RenderFillRect(r, &c);
        }
    }
}

void text(SDL_Renderer* r, TTF_Font* font, const std::string& s, int x, int y, SDL_Color colour) {
    SDL_Surface* surf = TTF_RenderUTF8_Blended(font, s.c_str(), colour);
    // Text that cannot be rendered is left out and the sheet goes on without it.
    if (!surf) return;
    SDL_Texture* tex = SDL_CreateTextureFromSurface(r, surf);
    SDL_Rect dst{x, y, surf->w, surf->h};
    SDL_RenderCopy(r, tex, nullptr, &dst);
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(surf);
}

std::string fmt(double v) {
    char buf[32];
    // Whole numbers lose their decimal, so 12.0 prints as "12" and 12.5 as "12.5".
    if (v == static_cast<int>(v))
        std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v));
    else
        std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s manifest.json out.png [--scale N] [--width W] [--only PREFIX]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path manifestPath = argv[1];
    const std::string outPath = argv[2];
    // A scale of 0 means that it is chosen per sprite; atoi also gives 0 for text that is not a
    // number.
    int forcedScale = 0, pageW = 1800;
    std::string only;
    // Options are read in pairs, and the bound keeps argv[i + 1] valid. An option without a value
    // at the end is ignored, and so is an unknown name together with its value.
    for (int i = 3; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--scale") forcedScale = std::atoi(argv[i + 1]);
        else if (a == "--width") pageW = std::atoi(argv[i + 1]);
        else if (a == "--only") only = argv[i + 1];
    }

    // The ordered type keeps the manifest's own order, which becomes the order of the sprites on
    // the page.
    nlohmann::ordered_json doc;
    try {
        std::ifstream in(manifestPath);
        doc = nlohmann::ordered_json::parse(in);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", manifestPath.c_str(), e.what());
        return 1;
    }
    const std::filesystem::path base = manifestPath.parent_path();

    std::vector<Sprite> sprites;
    for (auto& [name, s] : doc["sprites"].items()) {
        // Searching backwards from position 0 can match only at the start, so this is a test for
        // the prefix.
        if (!only.empty() && name.rfind(only, 0) != 0) continue;
        Sprite sp;
        sp.name = name;
        std::filesystem::path sheet = s.value("sheet", std::string());
        // Relative sheet paths count from the manifest's folder, so the tool can be run from
        // anywhere.
        sp.sheet = sheet.is_absolute() ? sheet.string() : (base / sheet).string();
        sp.x = s.value("x", 0);
        sp.y = s.value("y", 0);
        sp.w = s.value("width", 0);
        sp.h = s.value("height", 0);
        sp.frames = std::max(1, s.value("frames", 1));
        if (s.contains("origin")) {
            sp.ox = s["origin"][0].get<double>();
            sp.oy = s["origin"][1].get<double>();
        }
        // Without a mask in the manifest the whole frame is used. The edges are inclusive, so a
        // width of 32 gives 0 to 31.
        sp.ml = 0, sp.mt = 0, sp.mr = sp.w - 1, sp.mb = sp.h - 1;
        if (s.contains("mask")) {
            sp.ml = s["mask"][0].get<int>();
            sp.mt = s["mask"][1].get<int>();
            sp.mr = s["mask"][2].get<int>();
            sp.mb = s["mask"][3].get<int>();
        }
        // A longer side of 64 is still doubled, 65 is not. The loop below then lowers even a
        // forced scale while the strip is too wide, but not under 1: 20 frames of 48 at scale 2
        // need 1920 pixels, more than the 1772 inside an 1800 page, so they drop to 1.
        sp.scale = forcedScale > 0 ? forcedScale : (std::max(sp.w, sp.h) <= 64 ? 2 : 1);
        while (sp.scale > 1 && sp.w * sp.frames * sp.scale > pageW - 2 * kPad) --sp.scale;
        sprites.push_back(sp);
    }

    // No SDL subsystem is asked for, since everything is drawn into a surface in memory and no
    // window is opened.
    if (SDL_Init(0) != 0 || TTF_Init() != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    IMG_Init(IMG_INIT_PNG);
    TTF_Font* font = TTF_OpenFont(fontPath(), 13);
    TTF_Font* title = TTF_OpenFont(fontPath(), 20);
    if (!font || !title) {
        std::fprintf(stderr, "font: %s\n", TTF_GetError());
        return 1;
    }

    // Flow layout: sprites left to right, wrapping at the page width.
    int cx = kPad, cy = 40 + kPad, rowH = 0;
    for (Sprite& sp : sprites) {
        // The 2 pixel gaps between frames are not scaled, and the drawing pass must step by the
        // same amount. Four frames of 16 at scale 2 take 128 + 6 = 134 pixels.
        int imgW = sp.w * sp.frames * sp.scale + (sp.frames - 1) * 2;
        int labelW = 0, infoW = 0;
        TTF_SizeUTF8(font, sp.name.c_str(), &labelW, nullptr);
        // A fixed sample reserves the width for the info line, whose real text is only put
        // together when drawing.
        TTF_SizeUTF8(font, "00x00  0 frames  o(00,00)", &infoW, nullptr);
        sp.boxW = std::max({imgW, labelW, infoW});
        sp.boxH = kLabelH * 2 + sp.h * sp.scale;
        // The second condition keeps a sprite wider than the page on a row that is still empty;
        // wrapping there would only add a blank gap.
        if (cx + sp.boxW > pageW - kPad && cx > kPad) {
            cx = kPad;
            cy += rowH + kPad;
            rowH = 0;
        }
        sp.px = cx;
        sp.py = cy;
        cx += sp.boxW + kPad * 2;
        rowH = std::max(rowH, sp.boxH);
    }
    // cy is still the top of the last row, so that row's height has to be added.
    const int pageH = cy + rowH + kPad;

    SDL_Surface* page = SDL_CreateRGBSurfaceWithFormat(0, pageW, pageH, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = page ? SDL_CreateSoftwareRenderer(page) : nullptr;
    if (!r) {
        std::fprintf(stderr, "renderer: %s\n", SDL_GetError());
        return 1;
    }
    // Blending is needed for the mask outline, which is drawn slightly transparent over the frame.
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(r, 250, 250, 252, 255);
    SDL_RenderClear(r);
    text(r, title, manifestPath.string() + "  —  " + std::to_string(sprites.size()) + " sprites", kPad, 10,
         SDL_Color{40, 30, 60, 255});

    std::map<std::string, SDL_Texture*> sheets;
    int missing = 0;
    for (const Sprite& sp : sprites) {
        // The reference points into the map, so assigning to it stores the texture for later
        // sprites. A failed sheet stays null and is tried again for the next sprite that names it.
        SDL_Texture*& tex = sheets[sp.sheet];
        if (!tex) {
            SDL_Surface* s = IMG_Load(sp.sheet.c_str());
            if (s) {
                tex = SDL_CreateTextureFromSurface(r, s);
                SDL_FreeSurface(s);
            }
        }
        text(r, font, sp.name, sp.px, sp.py, SDL_Color{20, 20, 40, 255});
        std::string info = std::to_string(sp.w) + "x" + std::to_string(sp.h) + "  " + std::to_string(sp.frames) +
                           (sp.frames == 1 ? " frame" : " frames") + "  o(" + fmt(sp.ox) + "," + fmt(sp.oy) + ")";
        if (sp.scale > 1) info += "  x" + std::to_string(sp.scale);
        text(r, font, info, sp.px, sp.py + kLabelH - 6, SDL_Color{90, 90, 110, 255});
        for (int f = 0; f < sp.frames; ++f) {
            // The frame begins 40 pixels under the box's top, below the two text lines. The box
            // reserves 44, which leaves 4 under the picture.
            SDL_Rect cell{sp.px + f * (sp.w * sp.scale + 2), sp.py + kLabelH * 2 - 4, sp.w * sp.scale, sp.h * sp.scale};
            checker(r, cell);
            if (tex) {
                // Frames lie side by side in the sheet: with x 10 and width 32, frame 2 is read
                // from 74.
                SDL_Rect src{sp.x + f * sp.w, sp.y, sp.w, sp.h};
                SDL_RenderCopy(r, tex, &src, &cell);
            } else {
                SDL_SetRenderDrawColor(r, 255, 0, 255, 255);
                SDL_RenderFillRect(r, &cell);
            }
            SDL_SetRenderDrawColor(r, 150, 150, 165, 255);
            SDL_RenderDrawRect(r, &cell);
            // The edges are inclusive, hence the + 1: a mask from 0 to 31 at scale 2 is 64 pixels
            // wide.
            SDL_Rect mask{cell.x + sp.ml * sp.scale, cell.y + sp.mt * sp.scale, (sp.mr - sp.ml + 1) * sp.scale,
                          (sp.mb - sp.mt + 1) * sp.scale};
            SDL_SetRenderDrawColor(r, 230, 30, 40, 230);
            SDL_RenderDrawRect(r, &mask);
            // Scaling comes before the cut to whole pixels, so an origin of 7.5 at scale 2 lands
            // exactly on 15.
            int ox = cell.x + static_cast<int>(sp.ox * sp.scale), oy = cell.y + static_cast<int>(sp.oy * sp.scale);
            SDL_SetRenderDrawColor(r, 20, 90, 255, 255);
            SDL_RenderDrawLine(r, ox - 5, oy, ox + 5, oy);
            SDL_RenderDrawLine(r, ox, oy - 5, ox, oy + 5);
        }
        if (!tex) ++missing;
    }
    // Draw calls may still be queued in the renderer, so they are carried out before the surface
    // is saved.
    SDL_RenderPresent(r);
    int rc = IMG_SavePNG(page, outPath.c_str()) == 0 ? 0 : 1;
    if (rc) std::fprintf(stderr, "%s: %s\n", outPath.c_str(), IMG_GetError());
    // Textures belong to the renderer and the renderer draws into the page, so they are released
    // in that order.
    for (auto& [path, tex] : sheets)
        if (tex) SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(page);
    TTF_CloseFont(font);
    TTF_CloseFont(title);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
    if (missing) std::fprintf(stderr, "%d sprites point into sheets that did not load\n", missing);
    std::printf("%s: %zu sprites, %dx%d\n", outPath.c_str(), sprites.size(), pageW, pageH);
    return rc != 0 || missing != 0 ? 1 : 0;
}
