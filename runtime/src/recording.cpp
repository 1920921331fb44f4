// Recording services for tests and the headless simulator.
#include "runtime/recording.hpp"

#include <algorithm>
#include <cmath>

namespace rt {

// ---- RecordingAudio ----

RecordingAudio::RecordingAudio(const Manifest& manifest) : manifest_(manifest) {}

// Guards the other methods: the index is used directly to reach into voices_ and the manifest.
bool RecordingAudio::known(SoundId id) const {
    return id.valid() && static_cast<std::size_t>(id.index) < manifest_.sounds().size();
}

long long RecordingAudio::framesOf(SoundId id) const {
    const double seconds = manifest_.info(id).seconds;
    // A sound sounds in the frame it starts, however short it is.
    if (!(seconds > 0)) return 1;
    // The small subtraction absorbs rounding error: a product of 3.0000000001 gives 3 frames,
    // where a bare ceil would give 4. The cap below keeps the conversion to long long in range.
    const double frames = std::ceil(seconds * kFramesPerSecond - 1e-9);
    return std::max(1LL, static_cast<long long>(std::min(frames, 1e15)));
}

// Playing a sound that already sounds extends its one voice and never shortens it, and a one-shot
// play does not end a loop. An unknown id is ignored and not logged.
void RecordingAudio::play(SoundId id, bool loop) {
    if (!known(id)) return;
    const auto i = static_cast<std::size_t>(id.index);
    // Voices are made on the first play, which is why stop and isPlaying check the index against
    // the size.
    if (voices_.size() <= i) voices_.resize(manifest_.sounds().size());
    Voice& v = voices_[i];
    v.framesLeft = std::max(v.framesLeft, framesOf(id));
    v.looping = v.looping || loop;
    startedThisFrame_.push_back(id);
    log_.push_back(Event{Event::Type::Play, id, loop, frame_});
}

void RecordingAudio::stop(SoundId id) {
    if (!known(id)) return;
    const auto i = static_cast<std::size_t>(id.index);
    if (i < voices_.size()) voices_[i] = Voice{};
    // Logged even if the sound was not playing, so the log shows what was asked for, not what was
    // heard.
    log_.push_back(Event{Event::Type::Stop, id, false, frame_});
}

bool RecordingAudio::isPlaying(SoundId id) const {
    if (!known(id)) return false;
    const auto i = static_cast<std::size_t>(id.index);
    if (i >= voices_.size()) return false;
    return voices_[i].looping || voices_[i].framesLeft > 0;
}

void RecordingAudio::setMasterGain(double gain) {
    // clamp would let NaN through, since its comparisons with NaN are false.
    if (std::isnan(gain)) return;
    gain_ = std::clamp(gain, 0.0, 1.0);
}

// Ends the frame. While suspended, the voices keep their remaining frames but the frame number
// still advances. The list of started sounds is emptied, so it must be read before this call.
void RecordingAudio::tick() {
    ++frame_;
    if (!suspended_)
        for (Voice& v : voices_)
            if (v.framesLeft > 0) --v.framesLeft;
    startedThisFrame_.clear();
}

std::vector<std::string> RecordingAudio::startedNamesThisFrame() const {
    std::vector<std::string> names;
    names.reserve(startedThisFrame_.size());
    for (SoundId id : startedThisFrame_) names.push_back(manifest_.info(id).name);
    return names;
}

// Counts play requests over the whole log, looped ones included; a later stop takes nothing away.
int RecordingAudio::timesPlayed(SoundId id) const {
    return static_cast<int>(std::count_if(log_.begin(), log_.end(), [&](const Event& e) {
        return e.type == Event::Type::Play && e.id == id;
    }));
}

// ---- RecordingRenderer ----

void RecordingRenderer::begin(int viewW, int viewH, Colour background) {
    current_.clear();
    curW_ = viewW;
    curH_ = viewH;
    curBackground_ = background;
}

void RecordingRenderer::sprite(const SpriteDraw& d) {
    DrawCall c;
    c.type = DrawCall::Type::Sprite;
    c.sprite = d;
    current_.push_back(std::move(c));
}

void RecordingRenderer::rect(const Box& box, Colour colour, double alpha, bool outline) {
    DrawCall c;
    c.type = DrawCall::Type::Rect;
    c.box = box;
    c.colour = colour;
    c.alpha = alpha;
    c.outline = outline;
    current_.push_back(std::move(c));
}

void RecordingRenderer::text(const TextDraw& d) {
    DrawCall c;
    c.type = DrawCall::Type::Text;
    c.text = d;
    current_.push_back(std::move(c));
}

// Publishes the picture. Until this point the queries below still see the one before, never a
// half-drawn one.
void RecordingRenderer::end() {
    last_.swap(current_);
    current_.clear();
    lastW_ = curW_;
    lastH_ = curH_;
    lastBackground_ = curBackground_;
    ++pictures_;
}

// Returns copies from the last finished picture, in drawing order.
std::vector<RecordingRenderer::DrawCall> RecordingRenderer::callsOfType(DrawCall::Type type) const {
    std::vector<DrawCall> out;
    for (const DrawCall& c : last_)
        if (c.type == type) out.push_back(c);
    return out;
}

std::vector<std::string> RecordingRenderer::texts() const {
    std::vector<std::string> out;
    for (const DrawCall& c : last_)
        if (c.type == DrawCall::Type::Text) out.push_back(c.text.text);
    return out;
}

// ---- RecordingUrlOpener ----

bool RecordingUrlOpener::open(const std::string& url) {
    if (!isSafeWebUrl(url)) {
        refused_.push_back(url);
        return false;
    }
    opened_.push_back(url);
    return true;
}

}  // namespace rt
