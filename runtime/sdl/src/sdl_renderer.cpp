#include "runtime/sdl/sdl_renderer.hpp"
#include "runtime/sdl/blend.hpp"
#include "runtime/sdl/pieces.hpp"
#include "runtime/sdl/sheet_decoder.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
    std::vector<std::uint64_t> prints;  // each command's own fingerprint
    int viewW = 0, viewH = 0;
    Colour background;
    std::uint64_t print = 0;  // fingerprint of the recorded picture
    // Whether the last drawing covers the whole view in one opaque colour (a fade at black):
    // then the picture shows nothing but that.
    bool hiddenAtLast() const {
        const auto* d = list.empty() ? nullptr : std::get_if<RectDraw>(&list.back());
        return d && !d->outline && toByte(d->alpha * d->colour.a / 255.0) == 255 && d->box.left <= 0 && d->box.top <= 0 &&
               d->box.right >= viewW && d->box.bottom >= viewH;
    }
    void record(std::uint64_t own) {
        prints.push_back(own);
        print = (print ^ own) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
    }

    // What is on show.
    std::uint64_t shownPrint = 0;
    int shownOutW = -1, shownOutH = -1;
    bool stale = true;  // the output must be drawn again whatever the fingerprint says
    bool shownPicture = false;  // what is on show has drawings over its background
    std::uint64_t drawn = 0, skipped = 0;

    Letterbox box;  // where drawing goes: the output's letterbox, or the whole view texture
    Letterbox shown;  // where the view lands in the output
    bool atViewSize = false;
    SDL_Texture* viewTex = nullptr;
    int viewTexW = 0, viewTexH = 0;

    // Sprites drawn from copies scaled once to the output's scale (setScaledCopies): the
    // copies, least recently drawn last, within a budget of bytes.
    // Drawn through SDL, a copy is a texture; drawn straight into the output's pixels (see
    // direct), it is its pixels, 0xAARRGGBB, and has no texture.
    struct ScaledCopy {
        ScaledKey key;
        SDL_Texture* tex = nullptr;
        std::size_t bytes = 0;
        bool solid = false;  // drawn as a plain copy
        Pieces pieces;  // of a copy that is not solid
        SDL_Texture* plain = nullptr;  // the same in the output's format, for the solid pieces
        std::vector<Uint32> px;
        // Drawn straight into an output without alpha: its pixels as a plain copy leaves
        // them there (the top byte cleared), for its solid parts if they are large (a solid
        // copy: px itself), so that they are copied by memcpy, which writes a window's
        // memory without reading it first and is several times faster there.
        std::vector<Uint32> plainPx;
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
        for (auto& t : stillTexts) SDL_DestroyTexture(t.tex);
        if (prefixTex) SDL_DestroyTexture(prefixTex);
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
        budgetFor(outW, outH);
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
        direct = intoTex ? nullptr : directOutput(outW, outH);
        directClip = clip;
        SDL_Rect whole{0, 0, outW, outH};
        SDL_IntersectRect(&directClip, &whole, &directClip);

        // Drawn at view size, the picture is scaled up as a whole; text is not: from the first
        // text on (the HUD and the menus' labels, drawn last), everything is drawn straight
        // into the output after the scaled picture, in the same order.
        std::size_t firstText = list.size();
        if (intoTex)
            for (std::size_t i = 0; i < list.size() && firstText == list.size(); ++i)
                if (std::holds_alternative<TextDraw>(list[i])) firstText = i;
        // What a solid full-view picture (a sky) covers is not drawn: not even the background.
        const std::size_t cover = !intoTex && scaledCopies ? lastCover(clip, firstText) : kNone;
        const std::size_t still = !intoTex && scaledCopies ? stillPrefix(clip, outW, outH, cover, firstText) : 0;
        if (still > 0) {
            drawCommands(still, firstText);
        } else if (cover == kNone) {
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
        direct = nullptr;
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
            if (auto* sd = std::get_if<SpriteDraw>(&c)) {
                drawSprite(*sd);
            } else if (auto* rd = std::get_if<RectDraw>(&c)) {
                drawRect(*rd);
            } else {
                // An outlined text is the same text drawn several times in a row.
                const std::string& text = std::get<TextDraw>(c).text;
                std::size_t end = i + 1;
                while (end < to && std::holds_alternative<TextDraw>(list[end]) && std::get<TextDraw>(list[end]).text == text)
                    ++end;
                if (!drawStillText(i, end))
                    for (std::size_t k = i; k < end; ++k) drawText(std::get<TextDraw>(list[k]));
                i = end - 1;
            }
        }
    }

    // ---- the still picture ------------------------------------------------------------------
    // The drawings at the bottom of a picture that are the same as in the last ones (a
    // menu's backdrop, buttons and title under its parade) are drawn once: the picture they
    // make is kept and copied in as a whole while they stay the same.
    static constexpr std::size_t kLeastStillPrefix = 3;
    std::vector<std::uint64_t> lastPrints;
    std::size_t lastCommon = 0;
    SDL_Texture* prefixTex = nullptr;
    std::size_t prefixLen = 0;
    std::uint64_t prefixKey = 0;
    std::size_t prefixCopies = 0;

    std::uint64_t prefixKeyOf(std::size_t n, const SDL_Rect& clip, int outW, int outH) const {
        std::uint64_t key = 14695981039346656037ull;
        auto mix = [&key](std::uint64_t v) { key = (key ^ v) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull; };
        mix(n);
        mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(clip.x)) << 32 | static_cast<std::uint32_t>(clip.y));
        mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(clip.w)) << 32 | static_cast<std::uint32_t>(clip.h));
        mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(outW)) << 32 | static_cast<std::uint32_t>(outH));
        mix(static_cast<std::uint64_t>(std::llround(box.scale * 65536)));
        mix(std::uint64_t{background.r} | std::uint64_t{background.g} << 8 | std::uint64_t{background.b} << 16);
        for (std::size_t k = 0; k < n; ++k) mix(prints[k]);
        return key;
    }

    // Puts the still picture in (the background and the first drawings, kept, or drawn and
    // kept when they have stayed the same for two pictures) and returns how many drawings it
    // holds; 0 when there is none to use (then nothing is drawn). A picture that covers the
    // view after them would hide them: then there is none.
    std::size_t stillPrefix(const SDL_Rect& clip, int outW, int outH, std::size_t cover, std::size_t end) {
        std::size_t common = 0;
        const std::size_t most = std::min({prints.size(), lastPrints.size(), end});
        while (common < most && prints[common] == lastPrints[common]) ++common;
        lastPrints = prints;
        const std::size_t steady = std::min(common, lastCommon);
        lastCommon = common;
        auto worth = [&](std::size_t n) { return n >= kLeastStillPrefix && (cover == kNone || cover + 1 < n); };
        if (prefixTex && prefixLen <= common && worth(prefixLen) && prefixKeyOf(prefixLen, clip, outW, outH) == prefixKey) {
            SDL_RenderCopy(r, prefixTex, nullptr, &clip);
            ++prefixCopies;
            return prefixLen;
        }
        if (!worth(steady)) return 0;
        // Drawn whole from the background up (what covers what is not known from them
        // alone), then kept.
        SDL_SetRenderDrawColor(r, background.r, background.g, background.b, 255);
        SDL_RenderFillRect(r, &clip);
        const std::uint64_t absentBefore = absent;
        drawCommands(0, steady);
        // A picture whose file has not come yet is not kept in it: it is drawn once it comes.
        if (absent != absentBefore) return steady;
        Uint32 format = outputFormat;
        if (SDL_Window* w = SDL_RenderGetWindow(r)) format = SDL_GetWindowPixelFormat(w);
        if (format == SDL_PIXELFORMAT_UNKNOWN) format = SDL_PIXELFORMAT_ARGB8888;
        std::vector<Uint32> px(static_cast<std::size_t>(clip.w) * static_cast<std::size_t>(clip.h));
        if (SDL_BYTESPERPIXEL(format) == 4 && SDL_RenderReadPixels(r, &clip, format, px.data(), clip.w * 4) == 0) {
            if (prefixTex) SDL_DestroyTexture(prefixTex);
            prefixTex = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, clip.w, clip.h);
            if (prefixTex) {
                SDL_UpdateTexture(prefixTex, nullptr, px.data(), clip.w * 4);
                SDL_SetTextureBlendMode(prefixTex, SDL_BLENDMODE_NONE);
                prefixLen = steady;
                prefixKey = prefixKeyOf(steady, clip, outW, outH);
            }
        }
        return steady;
    }

    // ---- still texts ------------------------------------------------------------------------
    // A text (an outlined one is the same text drawn ten times) drawn at the same place
    // over the very same pixels as when it was last drawn is not drawn again: the pixels it
    // made then are kept and copied back as they were (what a text makes depends on nothing
    // else). What is drawn after it (other screen-space drawings) is drawn over it as ever.
    // So the HUD is drawn when one of its numbers changes, or what is behind it changes.
    struct StillText {
        std::uint64_t key = 0;
        SDL_Rect at{};
        SDL_Texture* tex = nullptr;
        std::vector<Uint32> under;  // the pixels it was drawn over
    };
    static constexpr std::size_t kStillTexts = 16;
    std::list<StillText> stillTexts;  // most recently drawn first
    std::size_t stillTextCopies = 0, stillTextDraws = 0;
    std::vector<Uint32> underNow;

    // Where a text drawn in pieces lands on whole output pixels: its block and top left
    // corner; false when it is drawn otherwise.
    bool textInPieces(const TextDraw& d, const TextBlock*& block, int& left, int& top) {
        if (d.text.empty() || d.xscale <= 0 || d.yscale <= 0 || d.xscale != d.yscale || std::fmod(d.angle, 360.0) != 0)
            return false;
        if (!d.font.valid() || static_cast<std::size_t>(d.font.index) >= fontState.size()) return false;
        const double size = assets.info(d.font).size * d.yscale * box.scale;
        if (size < 1) return false;
        const int pixels = static_cast<int>(std::lround(std::min(size, kMaxTextPixels)));
        block = textBlock(d.font, pixels, d.halign, d.text);
        if (!block || !block->tex || block->pieces.empty()) return false;
        const double perPixel = 1.0 / (d.yscale * box.scale);
        const double w = block->w * perPixel, h = block->h * perPixel;
        const double ox = d.halign == HAlign::Left ? 0 : d.halign == HAlign::Centre ? w / 2 : w;
        const double oy = d.valign == VAlign::Top ? 0 : d.valign == VAlign::Middle ? h / 2 : h;
        const double s = box.scale, scale = d.xscale;
        const auto fx = static_cast<float>(std::round(box.x + d.x * s - ox * scale * s));
        const auto fy = static_cast<float>(std::round(box.y + d.y * s - oy * scale * s));
        if (static_cast<float>(w * scale * s) != static_cast<float>(block->w) ||
            static_cast<float>(h * scale * s) != static_cast<float>(block->h) || fx != std::floor(fx) ||
            fy != std::floor(fy) || std::fabs(fx) > 1e6f || std::fabs(fy) > 1e6f)
            return false;
        left = static_cast<int>(fx);
        top = static_cast<int>(fy);
        return true;
    }

    // Draws the text commands [from, to) from the kept pixels if they still hold, else draws
    // them and keeps what they made. False when the text is not one to keep (it is drawn
    // otherwise than in pieces, or into the view-sized texture).
    bool drawStillText(std::size_t from, std::size_t to) {
        if (!scaledCopies || box.scale <= 0) return false;
        SDL_Rect at{0, 0, 0, 0};
        for (std::size_t k = from; k < to; ++k) {
            const TextBlock* block = nullptr;
            int left = 0, top = 0;
            if (!textInPieces(std::get<TextDraw>(list[k]), block, left, top)) return false;
            const SDL_Rect one{left, top, block->w, block->h};
            if (k == from) at = one;
            else SDL_UnionRect(&at, &one, &at);
        }
        SDL_Rect clip;
        SDL_RenderGetClipRect(r, &clip);
        if (!SDL_RenderIsClipEnabled(r) || !SDL_IntersectRect(&at, &clip, &at)) return false;
        // What the kept pixels depend on: the texts, where they land (the place, the
        // output's scale and letterbox) and the pixels they are drawn over.
        std::uint64_t key = 14695981039346656037ull;
        auto mix = [&key](std::uint64_t v) { key = (key ^ v) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull; };
        mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(at.x)) << 32 | static_cast<std::uint32_t>(at.y));
        mix(static_cast<std::uint64_t>(static_cast<std::uint32_t>(at.w)) << 32 | static_cast<std::uint32_t>(at.h));
        mix(static_cast<std::uint64_t>(std::llround(box.x * 1024)) ^ static_cast<std::uint64_t>(std::llround(box.y * 1024)) << 24 ^
            static_cast<std::uint64_t>(std::llround(box.scale * 65536)) << 44);
        for (std::size_t k = from; k < to; ++k) mix(prints[k]);
        const Uint32 format = readFormat();
        if (!readOutput(at, format, underNow)) return false;
        auto same = stillTexts.end();
        for (auto it = stillTexts.begin(); it != stillTexts.end(); ++it)
            if (it->key == key) {
                same = it;
                break;
            }
        if (same != stillTexts.end() && same->under == underNow) {
            stillTexts.splice(stillTexts.begin(), stillTexts, same);
            SDL_RenderCopy(r, same->tex, nullptr, &same->at);
            ++stillTextCopies;
            return true;
        }
        for (std::size_t k = from; k < to; ++k) drawText(std::get<TextDraw>(list[k]));
        ++stillTextDraws;
        // Kept: what the texts made, over what (one picture of a text at a time).
        if (same != stillTexts.end()) {
            SDL_DestroyTexture(same->tex);
            stillTexts.erase(same);
        }
        std::vector<Uint32> made;
        if (!readOutput(at, format, made)) return true;
        SDL_Texture* tex = SDL_CreateTexture(r, format, SDL_TEXTUREACCESS_STATIC, at.w, at.h);
        if (!tex) return true;
        SDL_UpdateTexture(tex, nullptr, made.data(), at.w * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        stillTexts.push_front({key, at, tex, underNow});
        while (stillTexts.size() > kStillTexts) {
            SDL_DestroyTexture(stillTexts.back().tex);
            stillTexts.pop_back();
        }
        return true;
    }

    // The format pixels are read back in: the output's own.
    Uint32 readFormat() const {
        Uint32 format = outputFormat;
        if (SDL_Window* w = SDL_RenderGetWindow(r)) format = SDL_GetWindowPixelFormat(w);
        return format == SDL_PIXELFORMAT_UNKNOWN ? static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888) : format;
    }
    // The output's pixels of `at` (everything asked to be drawn so far drawn first).
    bool readOutput(const SDL_Rect& at, Uint32 format, std::vector<Uint32>& px) {
        px.resize(static_cast<std::size_t>(at.w) * static_cast<std::size_t>(at.h));
        return SDL_BYTESPERPIXEL(format) == 4 && SDL_RenderReadPixels(r, &at, format, px.data(), at.w * 4) == 0;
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
        if (scaledCopies && drawScaledCopy(*sheet, src, info, d, f)) return;
        drawPicture(sheet->tex, &src, info.width, info.height, info.originX, info.originY, d.x, d.y, d.xscale,
                    d.yscale, d.angle, d.colour, d.alpha);
    }

    // Draws the sprite as an unscaled copy of its frame scaled once to the size it lands at
    // on whole output pixels (nearest neighbour: the pixels stay crisp), its colour and
    // opacity in the copy, so that drawing it is a plain blend, the fastest a software
    // renderer has. Each side of the picture is rounded on its own, so tiles side by side
    // meet without a gap. False when the copy does not suit (a turned picture, a huge one):
    // the caller scales as it draws.
    // The copies kept: at least the pictures of several frames of the larger of the output
    // and the display (a frame draws the sky, mountains and ground once over, some twice), so
    // that what one frame draws is still there for the next at any size.
    static constexpr std::size_t kLeastScaledBudget = std::size_t{24} << 20;
    static constexpr std::size_t kBudgetFrames = 8;
    // A copy is at most half the budget (the sky, larger than the view, is two frames), and
    // no side longer than software renderers draw.
    static constexpr long kLargestScaledSide = 16384;
    std::size_t scaledBudget = kLeastScaledBudget;
    void budgetFor(int outW, int outH) {
        std::size_t area = static_cast<std::size_t>(std::max(outW, 0)) * static_cast<std::size_t>(std::max(outH, 0));
        if (SDL_Window* w = SDL_RenderGetWindow(r)) {
            SDL_DisplayMode mode;
            const int display = SDL_GetWindowDisplayIndex(w);
            if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0)
                area = std::max(area, static_cast<std::size_t>(std::max(mode.w, 0)) * static_cast<std::size_t>(std::max(mode.h, 0)));
        }
        scaledBudget = std::max(kLeastScaledBudget, area * 4 * kBudgetFrames);
    }
    // Where a sprite's scaled copy lands: its copy's key and the output pixel of its top
    // left corner; `none` when there is nothing to draw.
    struct Placement {
        ScaledKey key{};
        long left = 0, top = 0;
        bool none = false;
        bool unscaled = false;  // at the output's scale 1: see drawScaledCopy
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
        if (s == 1) {
            // Pixel for pixel: a copy only of a picture drawn as it is (not tinted, faded,
            // scaled or mirrored), at the whole pixel the renderer itself would put it on.
            if (d.xscale != 1 || d.yscale != 1 || a != 255 || d.colour.r != 255 || d.colour.g != 255 || d.colour.b != 255)
                return false;
            const float fl = static_cast<float>(left), ft = static_cast<float>(top);
            if (!(std::fabs(fl) < 1e6f && std::fabs(ft) < 1e6f)) return false;
            p.key = ScaledKey{d.sprite.index, f, info.width, info.height, false, false, 0xFFFFFFFFu};
            p.left = static_cast<int>(fl);
            p.top = static_cast<int>(ft);
            p.none = false;
            p.unscaled = true;
            return true;
        }
        const long l = std::lround(left), t = std::lround(top);
        const long w = std::lround(left + info.width * ax * s) - l, h = std::lround(top + info.height * ay * s) - t;
        if (w <= 0 || h <= 0) return true;
        if (w > kLargestScaledSide || h > kLargestScaledSide ||
            static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4 > scaledBudget / 2)
            return false;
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
        if (direct) {
            if (copy->px.empty()) return false;
            // Unscaled, SDL would blend from the sheet: the same pixels, through the same
            // blend if the sheet is in the copies' own format; else SDL blends from it.
            const bool fromSheet = p.unscaled && !copy->solid && !sheetInCopyFormat(sheet);
            drawDirect(*copy, x, y, fromSheet ? &sheet : nullptr, src);
            return true;
        }
        if (!copy->tex) return false;
        if (copy->pieces.empty() && (copy->solid || !p.unscaled)) {
            SDL_Rect all{0, 0, p.key.w, p.key.h};
            if (coverRows >= 0 && copy->solid) all.h = std::clamp(clipTop + coverRows - y, 0, all.h);
            SDL_Rect dst{x, y, all.w, all.h};
            if (all.h > 0) SDL_RenderCopy(r, copy->tex, &all, &dst);
        } else if (p.unscaled) {
            // Unscaled, what is blended is blended from the sheet itself, as drawing the
            // sprite whole would: the very pixels through the very same blend.
            SDL_SetTextureColorMod(sheet.tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(sheet.tex, 255);
            if (copy->pieces.empty()) {
                SDL_Rect dst{x, y, src.w, src.h};
                SDL_RenderCopy(r, sheet.tex, &src, &dst);
                return true;
            }
            drawPieces(copy->tex, x, y, copy->pieces, true, copy->plain, true);
            for (const SDL_Rect& piece : copy->pieces.blended) {
                SDL_Rect from{src.x + piece.x, src.y + piece.y, piece.w, piece.h};
                SDL_Rect dst{x + piece.x, y + piece.y, piece.w, piece.h};
                SDL_RenderCopy(r, sheet.tex, &from, &dst);
            }
        } else {
            drawPieces(copy->tex, x, y, copy->pieces, true, copy->plain);
        }
        return true;
    }

    // ---- straight into the output's pixels ---------------------------------------------------
    // With a software output whose pixels are known and whose blend is known to be
    // blendRow's (drawsAsSdlDoes), copies are drawn straight into those pixels, a row at a
    // time: the very pixels SDL's blits of the same pieces give, without a blit per piece.
    // SDL's own drawings (the background, rectangles, texts) are flushed before each.
    SDL_Surface* outputSurface = nullptr;  // given (an output that is no window's)
    SDL_Surface* direct = nullptr;  // this picture's, while it is drawn
    SDL_Rect directClip{};
    std::unordered_map<const Sheet*, bool> sheetFormats;

    // The output's pixels to draw into for this picture, or null.
    SDL_Surface* directOutput(int outW, int outH) {
        if (!scaledCopies) return nullptr;
        SDL_Surface* s = outputSurface;
        if (!s) {
            SDL_RendererInfo info;
            SDL_Window* w = SDL_RenderGetWindow(r);
            if (!w || SDL_GetRendererInfo(r, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE)) return nullptr;
            // The renderer took the window's surface when it gave the output's size.
            s = SDL_GetWindowSurface(w);
        }
        if (!s || !s->format || s->w != outW || s->h != outH || SDL_MUSTLOCK(s) || !s->pixels) return nullptr;
        return drawsAsSdlDoes(s->format->format) ? s : nullptr;
    }

    bool sheetInCopyFormat(const Sheet& sheet) {
        auto [it, fresh] = sheetFormats.try_emplace(&sheet, false);
        if (fresh) {
            Uint32 format = 0;
            it->second = SDL_QueryTexture(sheet.tex, &format, nullptr, nullptr, nullptr) == 0 && format == SDL_PIXELFORMAT_ARGB8888;
        }
        return it->second;
    }

    // Copies (solid) or blends the piece `from` of a copy's pixels with its top left corner at
    // (x, y) of the output, within the clip.
    void directPiece(const ScaledCopy& c, SDL_Rect from, int x, int y, bool solid) {
        int left = x, top = y;
        const int right = std::min(x + from.w, directClip.x + directClip.w), bottom = std::min(y + from.h, directClip.y + directClip.h);
        if (left < directClip.x) from.x += directClip.x - left, left = directClip.x;
        if (top < directClip.y) from.y += directClip.y - top, top = directClip.y;
        if (left >= right || top >= bottom) return;
        const int n = right - left;
        const bool alpha = SDL_ISPIXELFORMAT_ALPHA(direct->format->format);
        const bool plain = solid && (alpha || c.solid || !c.plainPx.empty());
        const Uint32* from0 = solid && !c.plainPx.empty() ? c.plainPx.data() : c.px.data();
        auto* out = static_cast<Uint8*>(direct->pixels);
        for (int row = top; row < bottom; ++row) {
            auto* dst = reinterpret_cast<Uint32*>(out + static_cast<std::ptrdiff_t>(row) * direct->pitch) + left;
            const Uint32* src = from0 + static_cast<std::size_t>(from.y + row - top) * static_cast<std::size_t>(c.key.w) +
                                static_cast<std::size_t>(from.x);
            if (plain) std::memcpy(dst, src, static_cast<std::size_t>(n) * 4);
            else if (solid) copyRow(dst, src, n, false);
            else blendRow(dst, src, n);
        }
    }

    // Draws a copy with its top left corner at (x, y); what is blended from `sheet` (src of
    // it) through SDL if given.
    std::size_t drawnStraight = 0;
    void drawDirect(const ScaledCopy& c, int x, int y, const Sheet* sheet, const SDL_Rect& src) {
        ++drawnStraight;
        auto throughSdl = [&](const SDL_Rect& piece) {
            SDL_SetTextureColorMod(sheet->tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(sheet->tex, 255);
            SDL_Rect from{src.x + piece.x, src.y + piece.y, piece.w, piece.h};
            SDL_Rect dst{x + piece.x, y + piece.y, piece.w, piece.h};
            SDL_RenderCopy(r, sheet->tex, &from, &dst);
        };
        if (c.pieces.empty() && sheet) {
            throughSdl(SDL_Rect{0, 0, c.key.w, c.key.h});
            return;
        }
        SDL_RenderFlush(r);  // what SDL has been asked to draw so far goes under it
        if (c.pieces.empty()) {
            SDL_Rect all{0, 0, c.key.w, c.key.h};
            if (coverRows >= 0 && c.solid) all.h = std::clamp(clipTop + coverRows - y, 0, all.h);
            directPiece(c, all, x, y, c.solid);
            return;
        }
        for (const SDL_Rect& piece : c.pieces.solid) directPiece(c, piece, x + piece.x, y + piece.y, true);
        for (const SDL_Rect& piece : c.pieces.blended) {
            if (sheet) throughSdl(piece);
            else directPiece(c, piece, x + piece.x, y + piece.y, false);
        }
    }

    // Draws a blending texture's pieces with their top left corner at (x, y), unscaled; the
    // solid ones as plain copies if asked (right when the texture's opacity is not lowered),
    // from `plain` if given (the same pixels in the output's format, without blending).
    void drawPieces(SDL_Texture* tex, int x, int y, const Pieces& pieces, bool solidAsCopies, SDL_Texture* plain = nullptr,
                    bool solidOnly = false) {
        SDL_Texture* solidFrom = solidAsCopies && plain ? plain : tex;
        const bool toggle = solidAsCopies && !plain && !pieces.solid.empty();
        if (toggle) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE);
        for (const SDL_Rect& piece : pieces.solid) {
            SDL_Rect dst{x + piece.x, y + piece.y, piece.w, piece.h};
            SDL_RenderCopy(r, solidFrom, &piece, &dst);
        }
        if (toggle) SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        if (solidOnly) return;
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
            ScaledCopy& c = *it->second;
            // Made for the other way of drawing (the output changed): made over for this one.
            if (direct ? c.px.empty() : !c.tex) {
                scaledBytes -= c.bytes;
                if (direct) toPixels(c);
                else toTexture(c);
                scaledBytes += c.bytes;
            }
            return &c;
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
        std::vector<Uint32> px = targetPixels(key.w, key.h);
        const bool solid = !px.empty() && std::all_of(px.begin(), px.end(), [](Uint32 p) { return (p >> 24) == 0xFF; });
        Pieces pieces;
        if (!solid && !px.empty()) pieces = cutIntoPieces(px.data(), key.w, key.h, key.w, 8, 16, 4096);
        std::size_t bytes = static_cast<std::size_t>(key.w) * static_cast<std::size_t>(key.h) * 4;
        if (direct && !px.empty()) {
            // Its pixels are all that is drawn.
            SDL_SetRenderTarget(r, target);
            SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
            SDL_DestroyTexture(tex);
            ScaledCopy c{key, nullptr, bytes, solid, std::move(pieces), nullptr, std::move(px), {}};
            plainPixels(c);
            return keep(std::move(c));
        }
        // In the output's own format if that differs, what is solid is a copy of memory: the
        // whole of a solid copy, or a twin of a copy in pieces whose solid part is large.
        SDL_Texture* plain = nullptr;
        if (solid || largelySolid(pieces, key)) plain = inOutputFormat(tex, key.w, key.h);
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
        return keep({key, tex, bytes, solid, std::move(pieces), plain, {}, {}});
    }

    // Keeps a new copy, the least recently drawn going while the copies are over budget.
    const ScaledCopy* keep(ScaledCopy&& copy) {
        const ScaledKey key = copy.key;
        ++scaledMade;
        scaledLru.push_front(std::move(copy));
        scaledIndex[key] = scaledLru.begin();
        scaledBytes += scaledLru.front().bytes;
        while (scaledBytes > scaledBudget && scaledLru.size() > 1) {
            ScaledCopy& old = scaledLru.back();
            scaledBytes -= old.bytes;
            destroy(old);
            scaledIndex.erase(old.key);
            scaledLru.pop_back();
        }
        return &scaledLru.front();
    }

    // Whether a quarter of a copy or more is in solid pieces: then a twin of it in the
    // output's format pays for the memory it takes.
    static bool largelySolid(const Pieces& pieces, const ScaledKey& key) {
        const long area = std::accumulate(pieces.solid.begin(), pieces.solid.end(), 0L,
                                          [](long n, const SDL_Rect& p) { return n + static_cast<long>(p.w) * p.h; });
        return area * 4 >= static_cast<long>(key.w) * key.h;
    }

    static void destroy(ScaledCopy& c) {
        if (c.tex) SDL_DestroyTexture(c.tex);
        if (c.plain) SDL_DestroyTexture(c.plain);
        c.tex = c.plain = nullptr;
    }

    // Drawn straight into an output without alpha: a solid copy's pixels made what a plain
    // copy leaves there, and a copy largely solid given a twin that is (see plainPx).
    void plainPixels(ScaledCopy& c) const {
        if (!direct || SDL_ISPIXELFORMAT_ALPHA(direct->format->format)) return;
        if (c.solid) {
            copyRow(c.px.data(), c.px.data(), static_cast<int>(c.px.size()), false);
        } else if (largelySolid(c.pieces, c.key)) {
            c.plainPx.resize(c.px.size());
            copyRow(c.plainPx.data(), c.px.data(), static_cast<int>(c.px.size()), false);
            c.bytes += c.plainPx.size() * 4;
        }
    }

    // A copy made to be drawn one way, made over for the other: its pixels read from its
    // texture, or a texture (and a twin in the output's format) made of its pixels.
    void toPixels(ScaledCopy& c) {
        SDL_Texture* target = SDL_GetRenderTarget(r);
        SDL_Rect clip;
        const bool clipped = SDL_RenderIsClipEnabled(r) == SDL_TRUE;
        SDL_RenderGetClipRect(r, &clip);
        // (A solid copy kept in the output's format reads back solid.)
        if (c.tex && SDL_SetRenderTarget(r, c.tex) == 0) c.px = targetPixels(c.key.w, c.key.h);
        SDL_SetRenderTarget(r, target);
        SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
        destroy(c);
        c.bytes = c.px.size() * 4;
        plainPixels(c);
    }
    void toTexture(ScaledCopy& c) {
        SDL_Texture* tex = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, c.key.w, c.key.h);
        if (!tex) return;
        SDL_UpdateTexture(tex, nullptr, c.px.data(), c.key.w * 4);
        c.bytes = c.px.size() * 4;
        SDL_Texture* target = SDL_GetRenderTarget(r);
        SDL_Rect clip;
        const bool clipped = SDL_RenderIsClipEnabled(r) == SDL_TRUE;
        SDL_RenderGetClipRect(r, &clip);
        if (c.solid || largelySolid(c.pieces, c.key)) c.plain = inOutputFormat(tex, c.key.w, c.key.h);
        if (c.solid && c.plain) {
            SDL_DestroyTexture(tex);
            tex = c.plain;
            c.plain = nullptr;
        } else if (c.plain) {
            c.bytes *= 2;
        }
        SDL_SetRenderTarget(r, target);
        SDL_RenderSetClipRect(r, clipped ? &clip : nullptr);
        SDL_SetTextureBlendMode(tex, c.solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        c.tex = tex;
        c.px = {};
        c.plainPx = {};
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
std::size_t SdlRenderer::scaledCopyBytes() const { return impl_->scaledBytes; }

void SdlRenderer::setOutputFormat(std::uint32_t sdlPixelFormat) { impl_->outputFormat = sdlPixelFormat; }

void SdlRenderer::setOutputSurface(SDL_Surface* surface) {
    impl_->outputSurface = surface;
    impl_->stale = true;
}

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
    m.prints.clear();
    Fingerprint f;
    f.add(viewW);
    f.add(viewH);
    f.add(background);
    m.print = f.h;
}

void SdlRenderer::sprite(const SpriteDraw& d) {
    Fingerprint f;
    f.add(0);
    f.add(d.sprite.index);
    f.add(d.frame);
    f.add(d.x), f.add(d.y), f.add(d.xscale), f.add(d.yscale), f.add(d.angle), f.add(d.alpha);
    f.add(d.colour);
    impl_->record(f.h);
    impl_->list.emplace_back(d);
}

void SdlRenderer::rect(const Box& b, Colour colour, double alpha, bool outline) {
    Fingerprint f;
    f.add(1);
    f.add(b.left), f.add(b.top), f.add(b.right), f.add(b.bottom), f.add(alpha), f.add(outline);
    f.add(colour);
    impl_->record(f.h);
    impl_->list.emplace_back(Impl::RectDraw{b, colour, alpha, outline});
}

void SdlRenderer::text(const TextDraw& d) {
    Fingerprint f;
    f.add(2);
    f.add(d.font.index);
    f.add(d.text);
    f.add(d.x), f.add(d.y), f.add(d.xscale), f.add(d.yscale), f.add(d.angle), f.add(d.alpha);
    f.add(d.halign), f.add(d.valign);
    f.add(d.colour);
    impl_->record(f.h);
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
    m.shownPicture = !m.list.empty() && !m.hiddenAtLast();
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
bool SdlRenderer::showsPicture() const { return impl_->shownPicture; }
std::size_t SdlRenderer::stillTextsCopied() const { return impl_->stillTextCopies; }
std::size_t SdlRenderer::stillPicturesCopied() const { return impl_->prefixCopies; }
std::size_t SdlRenderer::copiesDrawnStraight() const { return impl_->drawnStraight; }

}  // namespace rt
