/*
 * Turns the game's draw calls, given in view coordinates, into SDL render calls placed inside a
 * letterbox. begin() works out that letterbox and paints the bars and background; sprite(), rect()
 * and text() then map through it and draw at once, in call order, so begin() must come first and
 * end() last. Sheets, fonts and text blocks are created on first use and kept in Impl, which owns
 * their textures. The loaders throw AssetError: preload() lets it through, while the drawing path
 * catches it, reports it and skips the drawing.
 */
#include "runtime/sdl/sdl_renderer.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>
#include <set>
#include <unordered_map>
#include <vector>

namespace rt {

namespace {

// Clamping comes first, so a value above 1 stays 255 instead of wrapping round in the cast. Halves
// round up: 0.5 gives 127.5, hence 128.
Uint8 toByte(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

// Splits at '#' (every '#' starts a new line, so "A##B" has an empty middle line).
std::vector<std::string> lines(const std::string& text) {
    // Starts with one empty line, so the result is never empty and a trailing '#' adds an empty
    // last line.
    std::vector<std::string> out(1);
    for (char c : text) {
        if (c == '#')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// What decides the pixels of a text block. Colour, alpha, scale, angle and vertical alignment are
// left out because they are applied while drawing; horizontal alignment is in, because it moves
// the lines inside the block.
struct TextKey {
    int font;
    HAlign halign;
    std::string text;
    bool operator==(const TextKey&) const = default;
};
struct TextKeyHash {
    std::size_t operator()(const TextKey& k) const {
        return std::hash<std::string>()(k.text) ^ (static_cast<std::size_t>(k.font) * 0x9E3779B97F4A7C15ull) ^
               static_cast<std::size_t>(k.halign);
    }
};

}  // namespace

struct SdlRenderer::Impl {
    // The size is kept beside the texture so that sprite frames can be checked against it after
    // the surface is freed.
    struct Sheet {
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
    };
    // What is known about one sprite or font: not looked at yet, usable, or broken.
    enum class State : signed char { Unknown, Ready, Failed };

    struct TextBlock {
        TextKey key;
        SDL_Texture* tex = nullptr;
        int w = 0, h = 0;
    };

    SDL_Renderer* r;
    const Manifest& assets;
    bool present;
    bool ttfInit = false;

    // Sprites point straight at the values held here. An unordered_map keeps its elements in place
    // when it grows, so those pointers hold as long as no entry is erased.
    std::unordered_map<std::string, Sheet> sheets;  // by file: sprites may share an atlas
    std::vector<State> spriteState;
    std::vector<Sheet*> spriteSheet;
    std::vector<State> fontState;
    std::vector<TTF_Font*> fonts;
    // Holds whole messages rather than bare file names; two sprites of one unreadable sheet give
    // two messages, since each names its sprite.
    std::set<std::string> reported;  // files already complained about on stderr

    std::list<TextBlock> textLru;  // most recently drawn first
    // Finds a block in textLru by key. List iterators stay valid while blocks are moved or added,
    // so an entry needs removing only when its block is dropped; the two containers must always
    // change together.
    std::unordered_map<TextKey, std::list<TextBlock>::iterator, TextKeyHash> textIndex;
    std::size_t textRenders = 0;

    // Set by begin() and read by each drawing helper to get from view to output pixels.
    Letterbox box;
    int viewW = 0, viewH = 0;

    // The state vectors run parallel to the manifest's sprite and font lists and are sized once
    // here, so the manifest must not gain entries afterwards. A font library that does not start
    // is no error yet: it surfaces when a font is loaded.
    Impl(SDL_Renderer* renderer, const Manifest& m, bool p) : r(renderer), assets(m), present(p) {
        spriteState.assign(assets.sprites().size(), State::Unknown);
        spriteSheet.assign(assets.sprites().size(), nullptr);
        fontState.assign(assets.fonts().size(), State::Unknown);
        fonts.assign(assets.fonts().size(), nullptr);
        if (TTF_Init() == 0) ttfInit = true;
        IMG_Init(IMG_INIT_PNG);
    }

    ~Impl() {
        for (auto& b : textLru) SDL_DestroyTexture(b.tex);
        for (auto& [file, s] : sheets) SDL_DestroyTexture(s.tex);
        // Fonts must be closed before TTF_Quit(), which is called only to match a TTF_Init() that
        // succeeded.
        for (TTF_Font* f : fonts)
            if (f) TTF_CloseFont(f);
        if (ttfInit) TTF_Quit();
    }

    // ---- loading --------------------------------------------------------------------------
    // Each loader throws AssetError; the drawing paths catch it, report once and skip.

    Sheet& loadSheet(const std::string& file, const std::string& entry) {
        // A sheet shared by several sprites is read once. The entry name serves the error messages
        // alone.
        auto it = sheets.find(file);
        if (it != sheets.end()) return it->second;
        SDL_Surface* surf = IMG_Load(file.c_str());
        if (!surf) throw AssetError("sprite sheet " + file + " (sprite " + entry + "): cannot load: " + IMG_GetError());
        SDL_Texture* tex = SDL_CreateTextureFromSurface(r, surf);
        // The size is read before the surface is freed, and the texture is checked after, so the
        // surface is released on failure too. A sheet without a texture never enters the map.
        Sheet s{tex, surf->w, surf->h};
        SDL_FreeSurface(surf);
        if (!tex) throw AssetError("sprite sheet " + file + " (sprite " + entry + "): cannot make a texture: " + SDL_GetError());
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        // Nearest sampling: linear filtering would bleed neighbouring frames of the atlas in.
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
        return sheets.emplace(file, s).first->second;
    }

    void loadSprite(std::size_t i) {
        const SpriteInfo& info = assets.sprites()[i];
        // Marked failed before anything can throw, so that after an error sheetFor() skips the
        // sprite instead of reading the file again at each draw.
        spriteState[i] = State::Failed;
        Sheet& s = loadSheet(info.sheet, info.name);
        // Frames lie side by side in one row, and a count below 1 is taken as 1. Four frames of
        // width 32 from sheetX 64 end at 64 + 4 * 32 = 192, which the sheet must be wide enough to
        // hold.
        int right = info.sheetX + std::max(1, info.frames) * info.width;
        int bottom = info.sheetY + info.height;
        if (info.width <= 0 || info.height <= 0 || info.sheetX < 0 || info.sheetY < 0 || right > s.w || bottom > s.h) {
            char buf[160];
            std::snprintf(buf, sizeof buf, ": %d frame(s) of %dx%d at (%d, %d) do not fit the %dx%d sheet",
                          info.frames, info.width, info.height, info.sheetX, info.sheetY, s.w, s.h);
            throw AssetError("sprite " + info.name + " in " + info.sheet + buf);
        }
        spriteSheet[i] = &s;
        spriteState[i] = State::Ready;
    }

    void loadFont(std::size_t i) {
        const FontInfo& info = assets.fonts()[i];
        fontState[i] = State::Failed;
        if (!ttfInit) throw AssetError("font " + info.name + " (" + info.file + "): the font library did not start: " + TTF_GetError());
        TTF_Font* f = TTF_OpenFont(info.file.c_str(), info.size);
        if (!f) throw AssetError("font " + info.name + " (" + info.file + "): cannot load: " + TTF_GetError());
        fonts[i] = f;
        fontState[i] = State::Ready;
    }

    void reportOnce(const std::string& what) {
        if (reported.insert(what).second) std::fprintf(stderr, "vesk: %s\n", what.c_str());
    }

    // Loads the sprite on its first use. Returns nullptr for an invalid or out-of-range id and for
    // a sprite that failed, which the caller takes as nothing to draw.
    Sheet* sheetFor(SpriteId id) {
        if (!id.valid() || static_cast<std::size_t>(id.index) >= spriteState.size()) return nullptr;
        auto i = static_cast<std::size_t>(id.index);
        if (spriteState[i] == State::Unknown) {
            try {
                loadSprite(i);
            } catch (const AssetError& e) {
                reportOnce(e.what());
            }
        }
        return spriteState[i] == State::Ready ? spriteSheet[i] : nullptr;
    }

    TTF_Font* fontFor(FontId id) {
        if (!id.valid() || static_cast<std::size_t>(id.index) >= fontState.size()) return nullptr;
        auto i = static_cast<std::size_t>(id.index);
        if (fontState[i] == State::Unknown) {
            try {
                loadFont(i);
            } catch (const AssetError& e) {
                reportOnce(e.what());
            }
        }
        return fontState[i] == State::Ready ? fonts[i] : nullptr;
    }

    // ---- text blocks ----------------------------------------------------------------------

    // The whole text, all its lines, as one white texture (colour is applied when drawing).
    // Lines are aligned inside the block as the text's horizontal alignment asks.
    const TextBlock* textBlock(FontId fontId, HAlign halign, const std::string& text) {
        // A hit moves the block to the front of the list, which is what makes the back the least
        // recently drawn.
        TextKey key{fontId.index, halign, text};
        if (auto it = textIndex.find(key); it != textIndex.end()) {
            textLru.splice(textLru.begin(), textLru, it->second);
            return &*it->second;
        }
        TTF_Font* font = fontFor(fontId);
        if (!font) return nullptr;

        const SDL_Colour white{255, 255, 255, 255};
        std::vector<SDL_Surface*> rendered;
        int width = 0;
        for (const std::string& line : lines(text)) {
            // SDL_ttf gives no surface for empty text, so an empty line is stored as nullptr. It
            // still takes its place in the vector and thus its height in the block.
            SDL_Surface* s = line.empty() ? nullptr : TTF_RenderUTF8_Blended(font, line.c_str(), white);
            rendered.push_back(s);
            if (s) width = std::max(width, s->w);
        }
        int skip = TTF_FontLineSkip(font);
        // With a line skip of 20, "A##B" makes three lines and a block 60 high, with B starting at
        // y = 40.
        int height = skip * static_cast<int>(rendered.size());

        TextBlock block{key, nullptr, width, height};
        if (width > 0 && height > 0) {
            SDL_Surface* all = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
            if (all) {
                // Transparent but white: when the text is drawn scaled with linear filtering,
                // glyph edges mix with their surroundings, and a black background would darken
                // them.
                SDL_FillRect(all, nullptr, SDL_MapRGBA(all->format, 255, 255, 255, 0));
                for (std::size_t i = 0; i < rendered.size(); ++i) {
                    SDL_Surface* s = rendered[i];
                    if (!s) continue;
                    // In a block 100 wide, a line of 60 starts at 0, 20 or 40 for left, centre and
                    // right.
                    int x = halign == HAlign::Left ? 0 : halign == HAlign::Centre ? (width - s->w) / 2 : width - s->w;
                    SDL_Rect dst{x, static_cast<int>(i) * skip, s->w, s->h};
                    // Copies the glyphs' alpha unchanged into the block; blending happens once,
                    // when the texture is drawn.
                    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                    SDL_BlitSurface(s, nullptr, all, &dst);
                }
                block.tex = SDL_CreateTextureFromSurface(r, all);
                SDL_FreeSurface(all);
                if (block.tex) {
                    SDL_SetTextureBlendMode(block.tex, SDL_BLENDMODE_BLEND);
                }
            }
        }
        for (SDL_Surface* s : rendered)
            if (s) SDL_FreeSurface(s);
        ++textRenders;

        // A block with no texture, such as a text of nothing but '#', is kept as well, so it is
        // not worked out again at each draw.
        textLru.push_front(std::move(block));
        // The key is read back from the list because the local block has just been moved from.
        textIndex[textLru.front().key] = textLru.begin();
        while (textLru.size() > kTextCacheSize) {
            TextBlock& old = textLru.back();
            if (old.tex) SDL_DestroyTexture(old.tex);
            // Must precede pop_back(), since old refers to the element that is about to go.
            textIndex.erase(old.key);
            textLru.pop_back();
        }
        return &textLru.front();
    }

    // ---- drawing --------------------------------------------------------------------------

    // Draws a w x h picture (src of tex) so that its point (ox, oy) lands on the view point
    // (x, y), scaled (negative mirrors) and turned by angle degrees counter-clockwise about
    // that point.
    void drawPicture(SDL_Texture* tex, const SDL_Rect* src, double w, double h, double ox, double oy, double x,
                     double y, double xs, double ys, double angle, Colour colour, double alpha) {
        if (xs == 0 || ys == 0) return;
        // Both opacities multiply: alpha 0.5 with a colour alpha of 128 gives 64. A result that
        // rounds to 0 draws nothing.
        Uint8 a = toByte(alpha * colour.a / 255.0);
        if (a == 0) return;
        double s = box.scale;
        double ax = std::fabs(xs), ay = std::fabs(ys);
        // A mirrored picture has its origin counted from the other edge.
        double cx = (xs >= 0 ? ox : w - ox) * ax * s;
        // (cx, cy) is the origin's distance from the picture's top-left corner in output pixels,
        // and doubles as the turning centre. At box scale 2, a picture 32 wide with origin 8 and
        // xs = -1 has cx = (32 - 8) * 1 * 2 = 48.
        double cy = (ys >= 0 ? oy : h - oy) * ay * s;
        SDL_FRect dst{static_cast<float>(box.x + x * s - cx), static_cast<float>(box.y + y * s - cy),
                      static_cast<float>(w * ax * s), static_cast<float>(h * ay * s)};
        // Colour and alpha stay set on the texture, which other sprites or texts may share, so
        // they are set anew for each draw.
        SDL_SetTextureColorMod(tex, colour.r, colour.g, colour.b);
        SDL_SetTextureAlphaMod(tex, a);
        int flip = (xs < 0 ? SDL_FLIP_HORIZONTAL : 0) | (ys < 0 ? SDL_FLIP_VERTICAL : 0);
        // Whole turns reduce to 0 and take the plain copy below.
        double turn = std::fmod(angle, 360.0);
        if (turn == 0 && flip == 0) {
            SDL_RenderCopyF(r, tex, src, &dst);
        } else {
            SDL_FPoint centre{static_cast<float>(cx), static_cast<float>(cy)};
            // SDL turns clockwise on screen; the game's angles go counter-clockwise.
            SDL_RenderCopyExF(r, tex, src, &dst, -turn, &centre, static_cast<SDL_RendererFlip>(flip));
        }
    }

    void fill(double left, double top, double right, double bottom) {
        // Written as a negation so that a NaN edge is rejected along with empty and reversed
        // boxes. Colour and blend mode are whatever the caller has set on the renderer.
        if (!(left < right && top < bottom)) return;
        double s = box.scale;
        SDL_FRect f{static_cast<float>(box.x + left * s), static_cast<float>(box.y + top * s),
                    static_cast<float>((right - left) * s), static_cast<float>((bottom - top) * s)};
        SDL_RenderFillRectF(r, &f);
    }
};

SdlRenderer::SdlRenderer(SDL_Renderer* r, const Manifest& assets, bool present)
    : impl_(std::make_unique<Impl>(r, assets, present)) {}

SdlRenderer::~SdlRenderer() = default;

void SdlRenderer::preload() {
    // Sprites marked failed are tried again here, unlike in the drawing path. The first error ends
    // the loop; what was not reached can still load on first use.
    for (std::size_t i = 0; i < impl_->spriteState.size(); ++i)
        if (impl_->spriteState[i] != Impl::State::Ready) impl_->loadSprite(i);
    for (std::size_t i = 0; i < impl_->fontState.size(); ++i)
        if (impl_->fontState[i] != Impl::State::Ready) impl_->loadFont(i);
}

void SdlRenderer::begin(int viewW, int viewH, Colour background) {
    Impl& m = *impl_;
    int outW = 0, outH = 0;
    // When the output size cannot be read, the view's own size stands in, which gives a scale of 1
    // and no bars.
    if (SDL_GetRendererOutputSize(m.r, &outW, &outH) != 0) outW = viewW, outH = viewH;
    m.viewW = viewW;
    m.viewH = viewH;
    m.box = fitLetterbox(outW, outH, viewW, viewH);

    SDL_RenderSetClipRect(m.r, nullptr);
    SDL_SetRenderDrawBlendMode(m.r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m.r, 0, 0, 0, 255);
    SDL_RenderClear(m.r);
    // Round the view's box outward to whole pixels so the clip never eats its last column.
    SDL_Rect clip{static_cast<int>(std::floor(m.box.x)), static_cast<int>(std::floor(m.box.y)), 0, 0};
    // Measured from the rounded-up far edge to the rounded-down near one. With x = 10.6 and w =
    // 99.8 the far edge is 110.4, so the clip runs from 10 to 111 and is 101 wide; rounding up the
    // width alone would give 100 and lose a column.
    clip.w = static_cast<int>(std::ceil(m.box.x + m.box.w)) - clip.x;
    clip.h = static_cast<int>(std::ceil(m.box.y + m.box.h)) - clip.y;
    SDL_RenderSetClipRect(m.r, &clip);
    // The background is painted opaque, whatever its own alpha.
    SDL_SetRenderDrawColor(m.r, background.r, background.g, background.b, 255);
    m.fill(0, 0, viewW, viewH);
}

void SdlRenderer::sprite(const SpriteDraw& d) {
    Impl::Sheet* sheet = impl_->sheetFor(d.sprite);
    if (!sheet) return;
    const SpriteInfo& info = impl_->assets.info(d.sprite);
    int frames = std::max(1, info.frames);
    // Wraps in both directions, since % keeps the sign in C++: with 4 frames, 5 gives 1 and -1
    // gives 3.
    int f = ((d.frame % frames) + frames) % frames;
    SDL_Rect src{info.sheetX + f * info.width, info.sheetY, info.width, info.height};
    impl_->drawPicture(sheet->tex, &src, info.width, info.height, info.originX, info.originY, d.x, d.y, d.xscale,
                       d.yscale, d.angle, d.colour, d.alpha);
}

void SdlRenderer::rect(const Box& b, Colour colour, double alpha, bool outline) {
    Impl& m = *impl_;
    Uint8 a = toByte(alpha * colour.a / 255.0);
    if (a == 0 || b.empty()) return;
    // begin() leaves blending off for its own fills, so it is switched on here for translucent
    // colours.
    SDL_SetRenderDrawBlendMode(m.r, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(m.r, colour.r, colour.g, colour.b, a);
    if (!outline) {
        m.fill(b.left, b.top, b.right, b.bottom);
        return;
    }
    // One view pixel wide, inside the half-open box; the sides skip the corners so a
    // translucent outline is not darker there.
    double t = std::min(1.0, b.bottom - b.top), l = std::min(1.0, b.right - b.left);
    m.fill(b.left, b.top, b.right, b.top + t);
    if (b.bottom - t > b.top + t) m.fill(b.left, b.bottom - t, b.right, b.bottom);
    m.fill(b.left, b.top + t, b.left + l, b.bottom - t);
    if (b.right - l > b.left + l) m.fill(b.right - l, b.top + t, b.right, b.bottom - t);
}

void SdlRenderer::text(const TextDraw& d) {
    if (d.text.empty()) return;
    const Impl::TextBlock* block = impl_->textBlock(d.font, d.halign, d.text);
    if (!block || !block->tex) return;
    // The origin is the point of the block that lands on (d.x, d.y): centred text 200 wide hangs
    // from x = 100. It has to follow the same alignment that textBlock() used for the lines.
    double ox = d.halign == HAlign::Left ? 0 : d.halign == HAlign::Centre ? block->w / 2.0 : block->w;
    double oy = d.valign == VAlign::Top ? 0 : d.valign == VAlign::Middle ? block->h / 2.0 : block->h;
    // Crisp glyphs when drawn pixel for pixel, smooth ones when the window or the game scales them.
    bool unscaled = impl_->box.scale == 1 && std::fabs(d.xscale) == 1 && std::fabs(d.yscale) == 1;
    // Set at each draw because the cached texture may be shown scaled one time and unscaled the
    // next.
    SDL_SetTextureScaleMode(block->tex, unscaled ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    impl_->drawPicture(block->tex, nullptr, block->w, block->h, ox, oy, d.x, d.y, d.xscale, d.yscale, d.angle,
                       d.colour, d.alpha);
}

void SdlRenderer::end() {
    SDL_RenderSetClipRect(impl_->r, nullptr);
    // SDL may hold draw calls back in a batch. Presenting sends them off; without a present, the
    // flush is what makes the pixels arrive in the target surface before someone reads it.
    if (impl_->present)
        SDL_RenderPresent(impl_->r);
    else
        SDL_RenderFlush(impl_->r);
}

const Letterbox& SdlRenderer::letterbox() const { return impl_->box; }
int SdlRenderer::viewWidth() const { return impl_->viewW; }
int SdlRenderer::viewHeight() const { return impl_->viewH; }
std::size_t SdlRenderer::textCacheSize() const { return impl_->textLru.size(); }
std::size_t SdlRenderer::textRenders() const { return impl_->textRenders; }

}  // namespace rt
