#include "runtime/sdl/sdl_renderer.hpp"
#include "runtime/sdl/pieces.hpp"
#include "runtime/sdl/sheet_decoder.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <list>
#include <numeric>
#include <set>
#include <type_traits>
#include <variant>
#include <unordered_map>
#include <vector>

namespace rt {

namespace {

Uint8 toByte(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

struct TextKey {
    int font;
    int pixels;  // the size it is rendered at
    HAlign halign;
    std::string text;
    bool operator==(const TextKey&) const = default;
};
// A frame of a sprite scaled once to a size in output pixels, mirrored or not, with its
// colour and opacity (as 0xRRGGBBAA) in its pixels.
struct ScaledKey {
    int sprite, frame, w, h;
    bool flipX, flipY;
    std::uint32_t tint;
    bool operator==(const ScaledKey&) const = default;
};
struct ScaledKeyHash {
    std::size_t operator()(const ScaledKey& k) const {
        // In 64 bits whatever size_t is (32 bits in the browser), folded at the end.
        std::uint64_t h = static_cast<std::uint64_t>(k.sprite) * 0x9E3779B97F4A7C15ull;
        h ^= static_cast<std::uint64_t>(k.frame) * 0xC2B2AE3D27D4EB4Full;
        h ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k.w)) << 32) ^ (static_cast<std::uint64_t>(k.h) << 4);
        h ^= static_cast<std::uint64_t>(k.tint) * 0x165667B19E3779F9ull;
        h ^= (k.flipX ? 1u : 0u) ^ (k.flipY ? 2u : 0u);
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};

struct TextKeyHash {
    std::size_t operator()(const TextKey& k) const {
        return std::hash<std::string>()(k.text) ^ static_cast<std::size_t>(static_cast<unsigned long long>(k.font) * 0x9E3779B97F4A7C15ull) ^
               (static_cast<std::size_t>(k.pixels) << 8) ^ static_cast<std::size_t>(k.halign);
    }
};

}  // namespace

struct SdlRenderer::Impl {
    static constexpr double kMaxTextPixels = 512;
    // Texts are cut finer than pictures: they are small, drawn in colour (a slower blend) and
    // mostly space between thin strokes.
    static constexpr int kTextBand = 4, kTextRun = 4;
    static constexpr long kTextSmallest = 256;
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
        Pieces pieces;
    };

    SDL_Renderer* r;
    const Manifest& assets;
    bool present;
    bool ttfInit = false;

    std::unordered_map<std::string, Sheet> sheets;  // by file: sprites may share an atlas
    std::vector<State> spriteState;
    std::vector<Sheet*> spriteSheet;
    std::vector<State> fontState;
    std::vector<TTF_Font*> fonts;
    // The fonts opened again at the sizes texts are shown at, by (font, pixels); the oldest
    // goes when there are too many (a window being resized shows many sizes).
    std::list<std::pair<std::pair<int, int>, TTF_Font*>> sizedFonts;
    static constexpr std::size_t kSizedFonts = 16;
    std::set<std::string> reported;  // files already complained about on stderr

    std::list<TextBlock> textLru;  // most recently drawn first
    std::unordered_map<TextKey, std::list<TextBlock>::iterator, TextKeyHash> textIndex;
    std::size_t textRenders = 0;

    // The picture being recorded: begin() to end().
    struct RectDraw {
        Box box;
        Colour colour;
        double alpha;
        bool outline;
    };
    using Command = std::variant<SpriteDraw, RectDraw, TextDraw>;
    std::vector<Command> list;
    int viewW = 0, viewH = 0;
    Colour background;
    std::uint64_t print = 0;  // fingerprint of the recorded picture

    // What is on show.
    std::uint64_t shownPrint = 0;
    int shownOutW = -1, shownOutH = -1;
    bool stale = true;  // the output must be drawn again whatever the fingerprint says
    std::uint64_t drawn = 0, skipped = 0;

    Letterbox box;  // where drawing goes: the output's letterbox, or the whole view texture
    Letterbox shown;  // where the view lands in the output
    bool atViewSize = false;
    SDL_Texture* viewTex = nullptr;
    int viewTexW = 0, viewTexH = 0;

    // Sprites drawn from copies scaled once to the output's scale (setScaledCopies): the
    // copies, least recently drawn last, within a budget of bytes.
    struct ScaledCopy {
        ScaledKey key;
        SDL_Texture* tex = nullptr;
        std::size_t bytes = 0;
        bool solid = false;  // drawn as a plain copy
        Pieces pieces;  // of a copy that is not solid
        SDL_Texture* plain = nullptr;  // the same in the output's format, for the solid pieces
    };
    bool scaledCopies = false;
    std::list<ScaledCopy> scaledLru;
    std::unordered_map<ScaledKey, std::list<ScaledCopy>::iterator, ScaledKeyHash> scaledIndex;
    std::size_t scaledBytes = 0;
    std::size_t scaledMade = 0;

    Impl(SDL_Renderer* renderer, const Manifest& m, bool p) : r(renderer), assets(m), present(p) {
        spriteState.assign(assets.sprites().size(), State::Unknown);
        spriteSheet.assign(assets.sprites().size(), nullptr);
        fontState.assign(assets.fonts().size(), State::Unknown);
        fonts.assign(assets.fonts().size(), nullptr);
        if (TTF_Init() == 0) ttfInit = true;
        IMG_Init(IMG_INIT_PNG);
    }

    ~Impl() {
        if (viewTex) SDL_DestroyTexture(viewTex);
        for (auto& c : scaledLru) destroy(c);
        for (auto& b : textLru) SDL_DestroyTexture(b.tex);
        for (auto& [file, s] : sheets) SDL_DestroyTexture(s.tex);
        for (TTF_Font* f : fonts)
            if (f) TTF_CloseFont(f);
        for (auto& [key, f] : sizedFonts) TTF_CloseFont(f);
        if (ttfInit) TTF_Quit();
    }

    // ---- loading --------------------------------------------------------------------------
    // Each loader throws AssetError; the drawing paths catch it, report once and skip.

    SheetDecoder* decoder = nullptr;  // pictures decoded ahead, on worker threads
    std::function<bool(const std::string&)> fileArrived;  // unset: every file is there
    std::uint64_t absent = 0;

    bool arrived(std::size_t sprite) const { return !fileArrived || fileArrived(assets.sprites()[sprite].sheet); }

    Sheet& loadSheet(const std::string& file, const std::string& entry) {
        auto it = sheets.find(file);
        if (it != sheets.end()) return it->second;
        SDL_Surface* surf = nullptr;
        std::string error;
        if (decoder) surf = decoder->take(file, error);
        if (!surf) {
            surf = IMG_Load(file.c_str());
            if (!surf) error = IMG_GetError();
        }
        if (!surf) throw AssetError("sprite sheet " + file + " (sprite " + entry + "): cannot load: " + error);
        SDL_Texture* tex = SDL_CreateTextureFromSurface(r, surf);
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
        spriteState[i] = State::Failed;
        Sheet& s = loadSheet(info.sheet, info.name);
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

    Sheet* sheetFor(SpriteId id) {
        if (!id.valid() || static_cast<std::size_t>(id.index) >= spriteState.size()) return nullptr;
        auto i = static_cast<std::size_t>(id.index);
        if (spriteState[i] == State::Unknown) {
            if (!arrived(i)) {
                ++absent;
                return nullptr;
            }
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

    // The font at a size of its own: the manifest's font itself at its size, else the same
    // file opened again (the manifest's size if that fails).
    TTF_Font* fontFor(FontId id, int pixels) {
        TTF_Font* base = fontFor(id);
        if (!base || pixels == assets.info(id).size) return base;
        auto key = std::make_pair(id.index, pixels);
        for (auto it = sizedFonts.begin(); it != sizedFonts.end(); ++it)
            if (it->first == key) {
                sizedFonts.splice(sizedFonts.begin(), sizedFonts, it);
                return it->second;
            }
        const FontInfo& info = assets.info(id);
        TTF_Font* f = TTF_OpenFont(info.file.c_str(), pixels);
        if (!f) {
            reportOnce("font " + info.name + " (" + info.file + "): cannot open at " + std::to_string(pixels) +
                       " pixels: " + TTF_GetError());
            return base;
        }
        sizedFonts.emplace_front(key, f);
        while (sizedFonts.size() > kSizedFonts) {
            TTF_CloseFont(sizedFonts.back().second);
            sizedFonts.pop_back();
        }
        return f;
    }

    // ---- text blocks ----------------------------------------------------------------------

    // The whole text, all its lines, as one white texture (colour is applied when drawing).
    // Lines are aligned inside the block as the text's horizontal alignment asks.
    // One line in white, word by word: a space is at least kMinSpace of the font's size wide,
    // since some fonts' spaces are so narrow that an outline drawn round the text closes them.
    static constexpr double kMinSpace = 0.35;
    static SDL_Surface* renderLine(TTF_Font* font, int pixels, const std::string& line) {
        const SDL_Colour white{255, 255, 255, 255};
        int advance = 0;
        if (TTF_GlyphMetrics32(font, ' ', nullptr, nullptr, nullptr, nullptr, &advance) != 0) advance = 0;
        const int space = std::max(advance, static_cast<int>(std::lround(kMinSpace * pixels)));
        std::vector<std::pair<int, SDL_Surface*>> words;
        int x = 0, height = 0;
        for (std::size_t i = 0; i < line.size();) {
            if (line[i] == ' ') {
                x += space;
                ++i;
                continue;
            }
            std::size_t end = std::min(line.find(' ', i), line.size());
            if (SDL_Surface* w = TTF_RenderUTF8_Blended(font, line.substr(i, end - i).c_str(), white)) {
                words.emplace_back(x, w);
                x += w->w;
                height = std::max(height, w->h);
            }
            i = end;
        }
        if (words.size() == 1 && words[0].first == 0 && words[0].second->w == x) return words[0].second;
        SDL_Surface* out = nullptr;
        if (x > 0 && height > 0) out = SDL_CreateRGBSurfaceWithFormat(0, x, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (out) SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
        for (auto& [at, w] : words) {
            if (out) {
                SDL_Rect dst{at, 0, w->w, w->h};
                SDL_SetSurfaceBlendMode(w, SDL_BLENDMODE_NONE);
                SDL_BlitSurface(w, nullptr, out, &dst);
            }
            SDL_FreeSurface(w);
        }
        return out;
    }

    const TextBlock* textBlock(FontId fontId, int pixels, HAlign halign, const std::string& text) {
        TextKey key{fontId.index, pixels, halign, text};
        if (auto it = textIndex.find(key); it != textIndex.end()) {
            textLru.splice(textLru.begin(), textLru, it->second);
            return &*it->second;
        }
        TTF_Font* font = fontFor(fontId, pixels);
        if (!font) return nullptr;

        std::vector<SDL_Surface*> rendered;
        int width = 0;
        for (const std::string& line : splitTextLines(text)) {
            SDL_Surface* s = renderLine(font, pixels, line);
            rendered.push_back(s);
            if (s) width = std::max(width, s->w);
        }
        int skip = TTF_FontLineSkip(font);
        int height = skip * static_cast<int>(rendered.size());

        TextBlock block{key, nullptr, width, height, {}};
        if (width > 0 && height > 0) {
            SDL_Surface* all = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
            if (all) {
                SDL_FillRect(all, nullptr, SDL_MapRGBA(all->format, 255, 255, 255, 0));
                for (std::size_t i = 0; i < rendered.size(); ++i) {
                    SDL_Surface* s = rendered[i];
                    if (!s) continue;
                    int x = halign == HAlign::Left ? 0 : halign == HAlign::Centre ? (width - s->w) / 2 : width - s->w;
                    SDL_Rect dst{x, static_cast<int>(i) * skip, s->w, s->h};
                    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
                    SDL_BlitSurface(s, nullptr, all, &dst);
                }
                block.tex = SDL_CreateTextureFromSurface(r, all);
                if (block.tex && SDL_LockSurface(all) == 0) {
                    block.pieces = cutIntoPieces(static_cast<const Uint32*>(all->pixels), width, height, all->pitch / 4,
                                                 kTextBand, kTextRun, kTextSmallest);
                    SDL_UnlockSurface(all);
                }
                SDL_FreeSurface(all);
                if (block.tex) {
                    SDL_SetTextureBlendMode(block.tex, SDL_BLENDMODE_BLEND);
                }
            }
        }
        for (SDL_Surface* s : rendered)
            if (s) SDL_FreeSurface(s);
        ++textRenders;

        textLru.push_front(std::move(block));
        textIndex[textLru.front().key] = textLru.begin();
        while (textLru.size() > kTextCacheSize) {
            TextBlock& old = textLru.back();
            if (old.tex) SDL_DestroyTexture(old.tex);
            textIndex.erase(old.key);
            textLru.pop_back();
        }
        return &textLru.front();
    }

    // ---- drawing --------------------------------------------------------------------------

    // Draws a w x h picture (src of tex) so that its point (ox, oy) lands on the view point
    // (x, y), scaled (negative mirrors) and turned by angle degrees counter-clockwise about
    // that point.
    // With snap, the picture lands on whole output pixels.
    void drawPicture(SDL_Texture* tex, const SDL_Rect* src, double w, double h, double ox, double oy, double x,
                     double y, double xs, double ys, double angle, Colour colour, double alpha, bool snap = false) {
        if (xs == 0 || ys == 0) return;
        Uint8 a = toByte(alpha * colour.a / 255.0);
        if (a == 0) return;
        double s = box.scale;
        double ax = std::fabs(xs), ay = std::fabs(ys);
        // A mirrored picture has its origin counted from the other edge.
        double cx = (xs >= 0 ? ox : w - ox) * ax * s;
        double cy = (ys >= 0 ? oy : h - oy) * ay * s;
        double left = box.x + x * s - cx, top = box.y + y * s - cy;
        if (snap) {
            left = std::round(left);
            top = std::round(top);
        }
        SDL_FRect dst{static_cast<float>(left), static_cast<float>(top), static_cast<float>(w * ax * s),
                      static_cast<float>(h * ay * s)};
        SDL_SetTextureColorMod(tex, colour.r, colour.g, colour.b);
        SDL_SetTextureAlphaMod(tex, a);
        int flip = (xs < 0 ? SDL_FLIP_HORIZONTAL : 0) | (ys < 0 ? SDL_FLIP_VERTICAL : 0);
        double turn = std::fmod(angle, 360.0);
        if (turn == 0 && flip == 0) {
            SDL_RenderCopyF(r, tex, src, &dst);
        } else {
            SDL_FPoint centre{static_cast<float>(cx), static_cast<float>(cy)};
            // SDL turns clockwise on screen; the game's angles go counter-clockwise.
            SDL_RenderCopyExF(r, tex, src, &dst, -turn, &centre, static_cast<SDL_RendererFlip>(flip));
        }
    }

    // ---- one picture, from the recorded list ----------------------------------------------

    void drawFrame(int outW, int outH) {
        shown = fitLetterbox(outW, outH, viewW, viewH);
        box = shown;
        bool intoTex = atViewSize && viewW > 0 && viewH > 0 && targetTexture();
        if (intoTex) box = Letterbox{0, 0, static_cast<double>(viewW), static_cast<double>(viewH), 1};

        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
        // Round the view's box outward to whole pixels so the clip never eats its last column.
        SDL_Rect clip{static_cast<int>(std::floor(box.x)), static_cast<int>(std::floor(box.y)), 0, 0};
        clip.w = static_cast<int>(std::ceil(box.x + box.w)) - clip.x;
        clip.h = static_cast<int>(std::ceil(box.y + box.h)) - clip.y;
        // The bars black, the view its background: each output pixel is filled once (a
        // software frame is memory bandwidth).
        if (!intoTex) clearBars(clip, outW, outH);
        SDL_RenderSetClipRect(r, &clip);

        // Drawn at view size, the picture is scaled up as a whole; text is not: from the first
        // text on (the HUD and the menus' labels, drawn last), everything is drawn straight
        // into the output after the scaled picture, in the same order.
        std::size_t firstText = list.size();
        if (intoTex)
            for (std::size_t i = 0; i < list.size() && firstText == list.size(); ++i)
                if (std::holds_alternative<TextDraw>(list[i])) firstText = i;
        // What a solid full-view picture (a sky) covers is not drawn: not even the background.
        const std::size_t cover = !intoTex && scaledCopies && box.scale != 1 ? lastCover(clip, firstText) : kNone;
        if (cover == kNone) {
            SDL_SetRenderDrawColor(r, background.r, background.g, background.b, 255);
            SDL_RenderFillRect(r, &clip);
            drawCommands(0, firstText);
        } else {
            // Of the covering picture, only the rows that the solid pictures after it leave
            // showing.
            coverRows = coveredFrom(clip, cover, firstText) - clip.y;
            drawCommands(cover, cover + 1);
            coverRows = -1;
            drawCommands(cover + 1, firstText);
        }
        SDL_RenderSetClipRect(r, nullptr);

        if (intoTex) {
            // Drawn into the view texture: now scale it into the letterbox of the output.
            // Only the bars are cleared: the copy covers the rest (a software frame is memory
            // bandwidth, and clearing a large window first would double it).
            SDL_SetRenderTarget(r, nullptr);
            SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
            auto left = static_cast<int>(std::floor(shown.x)), top = static_cast<int>(std::floor(shown.y));
            auto right = static_cast<int>(std::ceil(shown.x + shown.w));
            auto bottom = static_cast<int>(std::ceil(shown.y + shown.h));
            clearBars(SDL_Rect{left, top, right - left, bottom - top}, outW, outH);
            SDL_FRect dst{static_cast<float>(shown.x), static_cast<float>(shown.y), static_cast<float>(shown.w),
                          static_cast<float>(shown.h)};
            SDL_RenderCopyF(r, viewTex, nullptr, &dst);
            box = shown;
            if (firstText < list.size()) {
                SDL_Rect view{left, top, right - left, bottom - top};
                SDL_RenderSetClipRect(r, &view);
                drawCommands(firstText, list.size());
                SDL_RenderSetClipRect(r, nullptr);
            }
        }
    }

    // Black around the view's rectangle, nothing inside it.
    void clearBars(const SDL_Rect& view, int outW, int outH) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        const int left = view.x, top = view.y, right = view.x + view.w, bottom = view.y + view.h;
        const SDL_Rect bars[4] = {{0, 0, outW, top}, {0, bottom, outW, outH - bottom}, {0, top, left, bottom - top},
                                  {right, top, outW - right, bottom - top}};
        for (const SDL_Rect& bar : bars)
            if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(r, &bar);
    }

    void drawCommands(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const Command& c = list[i];
            if (auto* sd = std::get_if<SpriteDraw>(&c))
                drawSprite(*sd);
            else if (auto* rd = std::get_if<RectDraw>(&c))
                drawRect(*rd);
            else
                drawText(std::get<TextDraw>(c));
        }
    }

    // The texture the view is drawn into at its own size, made current as the target.
    bool targetTexture() {
        if (!viewTex || viewTexW != viewW || viewTexH != viewH) {
            if (viewTex) SDL_DestroyTexture(viewTex);
            // The window's own pixel format, so the final stretch is a plain copy.
            Uint32 format = SDL_PIXELFORMAT_ARGB8888;
            if (SDL_Window* w = SDL_RenderGetWindow(r)) format = SDL_GetWindowPixelFormat(w);
            if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_ARGB8888;
            viewTex = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_TARGET, viewW, viewH);
            viewTexW = viewW;
            viewTexH = viewH;
            if (!viewTex) return false;
            SDL_SetTextureBlendMode(viewTex, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(viewTex, SDL_ScaleModeNearest);
        }
        return SDL_SetRenderTarget(r, viewTex) == 0;
    }

    void drawSprite(const SpriteDraw& d) {
        Sheet* sheet = sheetFor(d.sprite);
        if (!sheet) return;
        const SpriteInfo& info = assets.info(d.sprite);
        const int f = frameIndex(info, d.frame);
        const SDL_Rect src = frameRect(info, f);
        if (scaledCopies && box.scale != 1 && drawScaledCopy(*sheet, src, info, d, f)) return;
        drawPicture(sheet->tex, &src, info.width, info.height, info.originX, info.originY, d.x, d.y, d.xscale,
                    d.yscale, d.angle, d.colour, d.alpha);
    }

    // Draws the sprite as an unscaled copy of its frame scaled once to the size it lands at
    // on whole output pixels (nearest neighbour: the pixels stay crisp), its colour and
    // opacity in the copy, so that drawing it is a plain blend, the fastest a software
    // renderer has. Each side of the picture is rounded on its own, so tiles side by side
    // meet without a gap. False when the copy does not suit (a turned picture, a huge one):
    // the caller scales as it draws.
    static constexpr std::size_t kScaledBudget = std::size_t{24} << 20;
    static constexpr int kLargestScaledSide = 4096;
    // Where a sprite's scaled copy lands: its copy's key and the output pixel of its top
    // left corner; `none` when there is nothing to draw.
    struct Placement {
        ScaledKey key{};
        long left = 0, top = 0;
        bool none = false;
    };
    bool placeScaledCopy(const SpriteInfo& info, const SpriteDraw& d, int f, Placement& p) const {
        p.none = true;
        if (d.xscale == 0 || d.yscale == 0) return true;
        if (std::fmod(d.angle, 360.0) != 0) return false;
        Uint8 a = toByte(d.alpha * d.colour.a / 255.0);
        if (a == 0) return true;
        const double s = box.scale, ax = std::fabs(d.xscale), ay = std::fabs(d.yscale);
        const double cx = (d.xscale >= 0 ? info.originX : info.width - info.originX) * ax * s;
        const double cy = (d.yscale >= 0 ? info.originY : info.height - info.originY) * ay * s;
        const double left = box.x + d.x * s - cx, top = box.y + d.y * s - cy;
        const long l = std::lround(left), t = std::lround(top);
        const long w = std::lround(left + info.width * ax * s) - l, h = std::lround(top + info.height * ay * s) - t;
        if (w <= 0 || h <= 0) return true;
        if (w > kLargestScaledSide || h > kLargestScaledSide) return false;
        const std::uint32_t tint = std::uint32_t{d.colour.r} << 24 | std::uint32_t{d.colour.g} << 16 |
                                   std::uint32_t{d.colour.b} << 8 | a;
        p.key = ScaledKey{d.sprite.index, f, static_cast<int>(w), static_cast<int>(h), d.xscale < 0, d.yscale < 0, tint};
        p.left = l;
        p.top = t;
        p.none = false;
        return true;
    }

    // The frame shown of a sprite (its frames go round), and where it is in the sheet.
    static int frameIndex(const SpriteInfo& info, int frame) {
        const int frames = std::max(1, info.frames);
        return ((frame % frames) + frames) % frames;
    }
    static SDL_Rect frameRect(const SpriteInfo& info, int f) {
        return SDL_Rect{info.sheetX + f * info.width, info.sheetY, info.width, info.height};
    }

    // While drawing a covering picture: how many rows of the clip from its top it is to fill
    // (the rest is covered later); -1 otherwise.
    int coverRows = -1;

    bool drawScaledCopy(const Sheet& sheet, const SDL_Rect& src, const SpriteInfo& info, const SpriteDraw& d, int f) {
        Placement p;
        if (!placeScaledCopy(info, d, f, p)) return false;
        if (p.none) return true;
        const ScaledCopy* copy = scaledCopy(p.key, sheet, src);
        if (!copy) return false;
        const int x = static_cast<int>(p.left), y = static_cast<int>(p.top);
        if (copy->pieces.empty()) {
            SDL_Rect all{0, 0, p.key.w, p.key.h};
            if (coverRows >= 0 && copy->solid) all.h = std::clamp(clipTop + coverRows - y, 0, all.h);
            SDL_Rect dst{x, y, all.w, all.h};
            if (all.h > 0) SDL_RenderCopy(r, copy->tex, &all, &dst);
        } else {
            drawPieces(copy->tex, x, y, copy->pieces, true, copy->plain);
        }
        return true;
    }

    // Draws a blending texture's pieces with their top left corner at (x, y), unscaled; the
    // solid ones as plain copies if asked (right when the texture's opacity is not lowered),
    // from `plain` if given (the same pixels in the output's format, without blending).
    void drawPieces(SDL_Texture* tex, int x, int y, const Pieces& pieces, bool solidAsCopies, SDL_Texture* plain = nullptr) {
        SDL_Texture* solidFrom = solidAsCopies && plain ? plain : tex;
        const bool toggle = solidAsCopies && !plain && !pieces.solid.empty();
        if (toggle) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        for (const SDL_Rect& piece : pieces.solid) {
            SDL_Rect dst{x + piece.x, y + piece.y, piece.w, piece.h};
            SDL_RenderCopy(r, solidFrom, &piece, &dst);
        }
        if (toggle) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        for (const SDL_Rect& piece : pieces.blended) {
            SDL_Rect dst{x + piece.x, y + piece.y, piece.w, piece.h};
            SDL_RenderCopy(r, tex, &piece, &dst);
        }
    }

    // The top of the rows at the bottom of clip that the solid pictures among the commands
    // (after, end) cover from edge to edge (clip's bottom if none): whatever is drawn there
    // before them is replaced.
    int clipTop = 0;
    int coveredFrom(const SDL_Rect& clip, std::size_t after, std::size_t end) {
        clipTop = clip.y;
        const int bottom = clip.y + clip.h, right = clip.x + clip.w;
        constexpr int kBand = 16;
        const auto bands = static_cast<std::size_t>((clip.h + kBand - 1) / kBand);
        std::vector<std::vector<SDL_Rect>> byBand(bands);
        auto add = [&](SDL_Rect rc) {
            const int top = std::max(rc.y, clip.y), low = std::min(rc.y + rc.h, bottom);
            const int left = std::max(rc.x, clip.x), far = std::min(rc.x + rc.w, right);
            if (top >= low || left >= far) return;
            const SDL_Rect in{left, top, far - left, low - top};
            for (int b = (top - clip.y) / kBand; b <= (low - 1 - clip.y) / kBand; ++b) byBand[static_cast<std::size_t>(b)].push_back(in);
        };
        for (std::size_t i = after + 1; i < end; ++i) {
            const auto* d = std::get_if<SpriteDraw>(&list[i]);
            if (!d || !d->sprite.valid() || static_cast<std::size_t>(d->sprite.index) >= spriteState.size() ||
                spriteState[static_cast<std::size_t>(d->sprite.index)] != State::Ready)
                continue;
            const SpriteInfo& info = assets.info(d->sprite);
            Placement p;
            if (!placeScaledCopy(info, *d, frameIndex(info, d->frame), p) || p.none) continue;
            const auto it = scaledIndex.find(p.key);
            if (it == scaledIndex.end()) continue;
            const ScaledCopy& copy = *it->second;
            const int x = static_cast<int>(p.left), y = static_cast<int>(p.top);
            if (copy.solid) add(SDL_Rect{x, y, p.key.w, p.key.h});
            for (const SDL_Rect& piece : copy.pieces.solid) add(SDL_Rect{x + piece.x, y + piece.y, piece.w, piece.h});
        }
        std::vector<std::pair<int, int>> spans;
        for (int y = bottom - 1; y >= clip.y; --y) {
            spans.clear();
            for (const SDL_Rect& rc : byBand[static_cast<std::size_t>((y - clip.y) / kBand)])
                if (rc.y <= y && y < rc.y + rc.h) spans.emplace_back(rc.x, rc.x + rc.w);
            std::sort(spans.begin(), spans.end());
            int reach = clip.x;
            for (const auto& [from, to] : spans) {
                if (from > reach) break;
                reach = std::max(reach, to);
            }
            if (reach < right) return y + 1;
        }
        return clip.y;
    }

    // The last of the commands [0, end) that is a solid copy covering the whole of clip (it
    // replaces every pixel drawn there before it, the background too), or kNone.
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t lastCover(const SDL_Rect& clip, std::size_t end) {
        std::size_t first = kNone;
        for (std::size_t i = 0; i < end; ++i) {
            const auto* d = std::get_if<SpriteDraw>(&list[i]);
            if (!d) continue;
            if (!d->sprite.valid() || static_cast<std::size_t>(d->sprite.index) >= spriteState.size()) continue;
            const SpriteInfo& info = assets.info(d->sprite);
            const int f = frameIndex(info, d->frame);
            Placement p;
            if (!placeScaledCopy(info, *d, f, p) || p.none) continue;
            if (p.left > clip.x || p.top > clip.y || p.left + p.key.w < clip.x + clip.w || p.top + p.key.h < clip.y + clip.h)
                continue;
            Sheet* sheet = sheetFor(d->sprite);
            if (!sheet) continue;
            const ScaledCopy* copy = scaledCopy(p.key, *sheet, frameRect(info, f));
            if (copy && copy->solid) first = i;
        }
        return first;
    }

    // The pixels of the copy being made (the render target), as 0xAARRGGBB; empty if they
    // cannot be read.
    std::vector<Uint32> targetPixels(int w, int h) {
        std::vector<Uint32> px(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        if (SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4) != 0) px.clear();
        return px;
    }

    // The output's pixel format when it is one a copy can be made in and differs from the
    // copies' own: a solid copy in the output's format is drawn as a plain copy of memory.
    Uint32 outputFormat = SDL_PIXELFORMAT_UNKNOWN;  // given, for an output that is no window
    Uint32 plainFormat() const {
        Uint32 format = outputFormat;
        if (SDL_Window* w = SDL_RenderGetWindow(r)) format = SDL_GetWindowPixelFormat(w);
        if (format == SDL_PIXELFORMAT_UNKNOWN || format == SDL_PIXELFORMAT_ARGB8888) return SDL_PIXELFORMAT_UNKNOWN;
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(r, &info) != 0) return SDL_PIXELFORMAT_UNKNOWN;
        for (Uint32 i = 0; i < info.num_texture_formats; ++i)
            if (info.texture_formats[i] == format) return format;
        return SDL_PIXELFORMAT_UNKNOWN;
    }

    const ScaledCopy* scaledCopy(const ScaledKey& key, const Sheet& sheet, const SDL_Rect& src) {
        if (auto it = scaledIndex.find(key); it != scaledIndex.end()) {
            scaledLru.splice(scaledLru.begin(), scaledLru, it->second);
            return &*it->second;
        }
        SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, key.w, key.h);
        if (!tex) return nullptr;
        // Scaled by the renderer itself into the copy, pixels and their alpha as they are.
        SDL_Texture* target = SDL_GetRenderTarget(r);
        SDL_Rect clip;
        const bool clipped = SDL_RenderIsClipEnabled(r) == SDL_TRUE;
        SDL_RenderGetClipRect(r, &clip);
        SDL_SetRenderTarget(r, tex);
        SDL_SetTextureBlendMode(sheet.tex, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(sheet.tex, static_cast<Uint8>(key.tint >> 24), static_cast<Uint8>(key.tint >> 16),
                               static_cast<Uint8>(key.tint >> 8));
        SDL_SetTextureAlphaMod(sheet.tex, static_cast<Uint8>(key.tint));
        int flip = (key.flipX ? SDL_FLIP_HORIZONTAL : 0) | (key.flipY ? SDL_FLIP_VERTICAL : 0);
        SDL_RenderCopyEx(r, sheet.tex, &src, nullptr, 0, nullptr, static_cast<SDL_RendererFlip>(flip));
        SDL_SetTextureBlendMode(sheet.tex, SDL_BLENDMODE_BLEND);
        // A copy without a see-through pixel is drawn as a plain copy, cheaper than a blend;
        // one with some is drawn in pieces.
        const std::vector<Uint32> px = targetPixels(key.w, key.h);
        const bool solid = !px.empty() && std::all_of(px.begin(), px.end(), [](Uint32 p) { return (p >> 24) == 0xFF; });
        Pieces pieces;
        if (!solid && !px.empty()) pieces = cutIntoPieces(px.data(), key.w, key.h, key.w, 8, 16, 4096);
        std::size_t bytes = static_cast<std::size_t>(key.w) * static_cast<std::size_t>(key.h) * 4;
        // In the output's own format if that differs, what is solid is a copy of memory: the
        // whole of a solid copy, or a twin of a copy in pieces whose solid part is large.
        SDL_Texture* plain = nullptr;
        const long solidArea = std::accumulate(pieces.solid.begin(), pieces.solid.end(), 0L,
                                               [](long n, const SDL_Rect& p) { return n + static_cast<long>(p.w) * p.h; });
        if (solid || solidArea * 4 >= static_cast<long>(key.w) * key.h) plain = inOutputFormat(tex, key.w, key.h);
        if (solid && plain) {
            SDL_DestroyTexture(tex);
            tex = plain;
            plain = nullptr;
        } else if (plain) {
            bytes *= 2;
        }
        SDL_SetRenderTarget(r, target);
        SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
        SDL_SetTextureBlendMode(tex, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        ++scaledMade;
        scaledLru.push_front({key, tex, bytes, solid, std::move(pieces), plain});
        scaledIndex[key] = scaledLru.begin();
        scaledBytes += scaledLru.front().bytes;
        while (scaledBytes > kScaledBudget && scaledLru.size() > 1) {
            ScaledCopy& old = scaledLru.back();
            scaledBytes -= old.bytes;
            destroy(old);
            scaledIndex.erase(old.key);
            scaledLru.pop_back();
        }
        return &scaledLru.front();
    }

    static void destroy(ScaledCopy& c) {
        SDL_DestroyTexture(c.tex);
        if (c.plain) SDL_DestroyTexture(c.plain);
    }

    // A copy of tex's pixels in the output's format, drawn without blending; null when the
    // output's format is the copies' own. Leaves the render target on the new texture.
    SDL_Texture* inOutputFormat(SDL_Texture* tex, int w, int h) {
        const Uint32 format = plainFormat();
        if (format == SDL_PIXELFORMAT_UNKNOWN) return nullptr;
        SDL_Texture* plain = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!plain) return nullptr;
        SDL_SetRenderTarget(r, plain);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(r, tex, nullptr, nullptr);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureBlendMode(plain, SDL_BLENDMODE_NONE);
        return plain;
    }

    void drawRect(const RectDraw& d) {
        const Box& b = d.box;
        Uint8 a = toByte(d.alpha * d.colour.a / 255.0);
        if (a == 0 || b.empty()) return;
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, d.colour.r, d.colour.g, d.colour.b, a);
        if (!d.outline) {
            fill(b.left, b.top, b.right, b.bottom);
            return;
        }
        // One view pixel wide, inside the half-open box; the sides skip the corners so a
        // translucent outline is not darker there.
        double t = std::min(1.0, b.bottom - b.top), l = std::min(1.0, b.right - b.left);
        fill(b.left, b.top, b.right, b.top + t);
        if (b.bottom - t > b.top + t) fill(b.left, b.bottom - t, b.right, b.bottom);
        fill(b.left, b.top + t, b.left + l, b.bottom - t);
        if (b.right - l > b.left + l) fill(b.right - l, b.top + t, b.right, b.bottom - t);
    }

    void drawText(const TextDraw& d) {
        if (d.text.empty() || d.xscale == 0 || d.yscale == 0) return;
        if (!d.font.valid() || static_cast<std::size_t>(d.font.index) >= fontState.size()) return;
        // Rendered at the size it is shown (the font's size times the text's and the
        // window's scale), so it is never blurred by scaling: small text keeps its shapes and
        // spaces, large text its sharp edges.
        const double ay = std::fabs(d.yscale), ax = std::fabs(d.xscale);
        const double size = assets.info(d.font).size * ay * box.scale;
        if (size < 1) return;
        const int pixels = static_cast<int>(std::lround(std::min(size, kMaxTextPixels)));
        const TextBlock* block = textBlock(d.font, pixels, d.halign, d.text);
        if (!block || !block->tex) return;
        // The block's size in view pixels at the text's scale 1.
        const double perPixel = 1.0 / (ay * box.scale);
        const double w = block->w * perPixel, h = block->h * perPixel;
        double ox = d.halign == HAlign::Left ? 0 : d.halign == HAlign::Centre ? w / 2 : w;
        double oy = d.valign == VAlign::Top ? 0 : d.valign == VAlign::Middle ? h / 2 : h;
        // Drawn pixel for pixel unless stretched or turned.
        bool exact = ax == ay && std::fmod(d.angle, 360.0) == 0;
        SDL_SetTextureScaleMode(block->tex, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
        if (exact && d.xscale > 0 && d.yscale > 0 && !block->pieces.empty() && drawTextPieces(*block, w, h, ox, oy, d))
            return;
        drawPicture(block->tex, nullptr, w, h, ox, oy, d.x, d.y, d.xscale, d.yscale, d.angle, d.colour, d.alpha,
                    exact);
    }

    // A text drawn pixel for pixel, in pieces: where drawPicture puts it, when that is whole
    // output pixels at the block's own size (false otherwise, and nothing is drawn).
    bool drawTextPieces(const TextBlock& block, double w, double h, double ox, double oy, const TextDraw& d) {
        const Uint8 a = toByte(d.alpha * d.colour.a / 255.0);
        if (a == 0) return true;
        const double s = box.scale, scale = d.xscale;
        const double left = std::round(box.x + d.x * s - ox * scale * s), top = std::round(box.y + d.y * s - oy * scale * s);
        const auto fx = static_cast<float>(left), fy = static_cast<float>(top);
        if (static_cast<float>(w * scale * s) != static_cast<float>(block.w) ||
            static_cast<float>(h * scale * s) != static_cast<float>(block.h) || fx != std::floor(fx) || fy != std::floor(fy) ||
            std::fabs(fx) > 1e6f || std::fabs(fy) > 1e6f)
            return false;
        SDL_SetTextureColorMod(block.tex, d.colour.r, d.colour.g, d.colour.b);
        SDL_SetTextureAlphaMod(block.tex, a);
        drawPieces(block.tex, static_cast<int>(fx), static_cast<int>(fy), block.pieces, a == 255);
        return true;
    }

    void fill(double left, double top, double right, double bottom) {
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

void SdlRenderer::useDecoder(SheetDecoder* decoder) { impl_->decoder = decoder; }

void SdlRenderer::preload() {
    for (std::size_t i = 0; i < impl_->spriteState.size(); ++i)
        if (impl_->spriteState[i] != Impl::State::Ready && impl_->arrived(i)) impl_->loadSprite(i);
    for (std::size_t i = 0; i < impl_->fontState.size(); ++i)
        if (impl_->fontState[i] != Impl::State::Ready) impl_->loadFont(i);
}

std::size_t SdlRenderer::loadFinishedSheets(std::size_t limit) {
    Impl& m = *impl_;
    std::vector<std::string> files;
    if (m.decoder) {
        files = m.decoder->finished();
    } else {
        for (std::size_t i = 0; i < m.spriteState.size(); ++i)
            if (m.spriteState[i] == Impl::State::Unknown && m.arrived(i) &&
                std::find(files.begin(), files.end(), m.assets.sprites()[i].sheet) == files.end())
                files.push_back(m.assets.sprites()[i].sheet);
    }
    std::size_t made = 0;
    for (const std::string& file : files) {
        if (made >= limit) break;
        if (m.sheets.count(file)) continue;
        for (std::size_t i = 0; i < m.spriteState.size(); ++i)
            if (m.spriteState[i] == Impl::State::Unknown && m.assets.sprites()[i].sheet == file) m.loadSprite(i);
        made += m.sheets.count(file);
    }
    return made;
}

bool SdlRenderer::allSheetsLoaded() const {
    return std::none_of(impl_->spriteState.begin(), impl_->spriteState.end(),
                        [](Impl::State st) { return st == Impl::State::Unknown; });
}

void SdlRenderer::setScaledCopies(bool on) {
    impl_->scaledCopies = on;
    impl_->stale = true;
}

std::size_t SdlRenderer::scaledCopies() const { return impl_->scaledLru.size(); }
std::size_t SdlRenderer::scaledCopiesMade() const { return impl_->scaledMade; }

void SdlRenderer::setOutputFormat(std::uint32_t sdlPixelFormat) { impl_->outputFormat = sdlPixelFormat; }

void SdlRenderer::setDrawAtViewSize(bool on) {
    impl_->atViewSize = on;
    impl_->stale = true;
}

void SdlRenderer::invalidate() { impl_->stale = true; }

// ---- recording: a picture is kept as a list and drawn at end() ---------------------------

namespace {

// FNV-1a over the bytes of each value: enough to tell one frame's drawing from the last.
struct Fingerprint {
    std::uint64_t h = 14695981039346656037ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void add(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
    void add(const std::string& s) {
        add(s.size());
        bytes(s.data(), s.size());
    }
    void add(Colour c) { add(std::uint32_t{c.r} | std::uint32_t{c.g} << 8 | std::uint32_t{c.b} << 16 | std::uint32_t{c.a} << 24); }
};

}  // namespace

void SdlRenderer::begin(int viewW, int viewH, Colour background) {
    Impl& m = *impl_;
    m.list.clear();
    m.viewW = viewW;
    m.viewH = viewH;
    m.background = background;
    Fingerprint f;
    f.add(viewW);
    f.add(viewH);
    f.add(background);
    m.print = f.h;
}

void SdlRenderer::sprite(const SpriteDraw& d) {
    Fingerprint f{impl_->print};
    f.add(0);
    f.add(d.sprite.index);
    f.add(d.frame);
    f.add(d.x), f.add(d.y), f.add(d.xscale), f.add(d.yscale), f.add(d.angle), f.add(d.alpha);
    f.add(d.colour);
    impl_->print = f.h;
    impl_->list.emplace_back(d);
}

void SdlRenderer::rect(const Box& b, Colour colour, double alpha, bool outline) {
    Fingerprint f{impl_->print};
    f.add(1);
    f.add(b.left), f.add(b.top), f.add(b.right), f.add(b.bottom), f.add(alpha), f.add(outline);
    f.add(colour);
    impl_->print = f.h;
    impl_->list.emplace_back(Impl::RectDraw{b, colour, alpha, outline});
}

void SdlRenderer::text(const TextDraw& d) {
    Fingerprint f{impl_->print};
    f.add(2);
    f.add(d.font.index);
    f.add(d.text);
    f.add(d.x), f.add(d.y), f.add(d.xscale), f.add(d.yscale), f.add(d.angle), f.add(d.alpha);
    f.add(d.halign), f.add(d.valign);
    f.add(d.colour);
    impl_->print = f.h;
    impl_->list.emplace_back(d);
}

void SdlRenderer::end() {
    Impl& m = *impl_;
    int outW = 0, outH = 0;
    SDL_SetRenderTarget(m.r, nullptr);
    if (SDL_GetRendererOutputSize(m.r, &outW, &outH) != 0) outW = m.viewW, outH = m.viewH;
    // The very picture already on show, in a window of the same size: nothing to do. A
    // paused game or a still menu then costs next to nothing.
    if (!m.stale && m.print == m.shownPrint && outW == m.shownOutW && outH == m.shownOutH) {
        ++m.skipped;
        return;
    }
    const std::uint64_t absentBefore = m.absent;
    m.drawFrame(outW, outH);
    m.shownPrint = m.print;
    m.shownOutW = outW;
    m.shownOutH = outH;
    m.stale = m.absent != absentBefore;  // a sheet still to come: the same picture is not yet what it will be
    ++m.drawn;
    if (m.present)
        SDL_RenderPresent(m.r);
    else
        SDL_RenderFlush(m.r);
}

const Letterbox& SdlRenderer::letterbox() const { return impl_->shown; }
int SdlRenderer::viewWidth() const { return impl_->viewW; }
int SdlRenderer::viewHeight() const { return impl_->viewH; }
std::size_t SdlRenderer::textCacheSize() const { return impl_->textLru.size(); }
std::size_t SdlRenderer::textRenders() const { return impl_->textRenders; }
std::uint64_t SdlRenderer::framesDrawn() const { return impl_->drawn; }
std::uint64_t SdlRenderer::framesSkipped() const { return impl_->skipped; }
void SdlRenderer::setFileArrived(std::function<bool(const std::string&)> arrived) { impl_->fileArrived = std::move(arrived); }
std::uint64_t SdlRenderer::absentDraws() const { return impl_->absent; }

}  // namespace rt
