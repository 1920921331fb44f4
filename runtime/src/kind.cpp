/*
 * Keeps the table of kinds and answers questions about it. Each kind gets its position in kinds_
 * as its id and must name a family registered before it, so a walk up the parent links moves to
 * ever lower ids and ends at kNoKind. Registration records partners by name and contacts by type;
 * seal() turns both into kind ids, building the partner sets and the ordered contact lists that
 * dispatchContact reads. Fields are found along the same parent links, with the built-in ones
 * last.
 */
#include "runtime/kind.hpp"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "runtime/instance.hpp"
#include "runtime/context.hpp"

namespace rt {

namespace detail {

// Returns an empty text on success and the reason otherwise; out is written only on success, so a
// caller's old value survives bad input.
std::string numberFromValue(const Value& v, double& out) {
    if (const double* d = std::get_if<double>(&v)) {
        if (!std::isfinite(*d)) return "not a finite number";
        out = *d;
        return {};
    }
    const std::string& s = std::get<std::string>(v);
    if (s.empty()) return "an empty text where a number is expected";
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // Blanks after the number were skipped above, so "12 " gives 12, while "12px" stops at the p
    // and is refused. "1e999" fails through errno; "inf" and "nan" are read by strtod and refused
    // by isfinite.
    if (errno != 0 || !end || *end != '\0' || !std::isfinite(d)) return "\"" + s + "\" is not a number";
    out = d;
    return {};
}

}  // namespace detail

namespace {

// Turns a getter and a setter on double into a field that also takes numbers written as text. When
// the value is refused, set is not called and the instance stays as it was.
template <class Get, class Set>
FieldAccess numberField(Get get, Set set) {
    FieldAccess fa;
    fa.get = [get](const Instance& i) { return Value(get(i)); };
    fa.set = [set](Instance& i, const Value& v, const Context&) {
        double d = 0;
        std::string err = detail::numberFromValue(v, d);
        if (err.empty()) set(i, d);
        return err;
    };
    return fa;
}

}  // namespace

// Gives a new number on each call, counting from 0; the atomic keeps two threads from getting the
// same one.
std::size_t detail::nextTypeIndex() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void KindRegistry::unregistered(const char* name) {
    throw KindError(std::string("the game refers to kind \"") + name + "\", which is not registered");
}

// The built-in fields belong to no kind. field() looks at them last, so a kind's own field of the
// same name hides the built-in one.
KindRegistry::KindRegistry() {
    auto add = [this](const char* name, FieldAccess fa) { builtins_.emplace_back(name, std::move(fa)); };
    add("x", numberField([](const Instance& i) { return i.x.value(); }, [](Instance& i, double d) { i.x = d; }));
    add("y", numberField([](const Instance& i) { return i.y.value(); }, [](Instance& i, double d) { i.y = d; }));
    add("hspeed", numberField([](const Instance& i) { return i.hspeed; }, [](Instance& i, double d) { i.hspeed = d; }));
    add("vspeed", numberField([](const Instance& i) { return i.vspeed; }, [](Instance& i, double d) { i.vspeed = d; }));
    add("gravity",
        numberField([](const Instance& i) { return i.gravity; }, [](Instance& i, double d) { i.gravity = d; }));
    add("speed",
        numberField([](const Instance& i) { return i.speed(); }, [](Instance& i, double d) { i.setSpeed(d); }));
    add("direction", numberField([](const Instance& i) { return i.direction(); },
                                 [](Instance& i, double d) { i.setDirection(d); }));
    add("frame", numberField([](const Instance& i) { return i.frame; }, [](Instance& i, double d) { i.frame = d; }));
    add("image_speed",
        numberField([](const Instance& i) { return i.animSpeed; }, [](Instance& i, double d) { i.animSpeed = d; }));
    add("alpha", numberField([](const Instance& i) { return i.alpha; }, [](Instance& i, double d) { i.alpha = d; }));
    add("image_angle", numberField([](const Instance& i) { return i.imageAngle(); },
                                   [](Instance& i, double d) { i.setImageAngle(d); }));
    // setScale takes both scales at once, so each of these two fields passes the other's current
    // value back unchanged.
    add("xscale", numberField([](const Instance& i) { return i.xscale(); },
                              [](Instance& i, double d) { i.setScale(d, i.yscale()); }));
    add("yscale", numberField([](const Instance& i) { return i.yscale(); },
                              [](Instance& i, double d) { i.setScale(i.xscale(), d); }));
    // The cast cuts towards zero: 2.9 becomes depth 2 and -2.9 becomes -2.
    add("depth", numberField([](const Instance& i) { return static_cast<double>(i.depth); },
                             [](Instance& i, double d) { i.depth = static_cast<int>(d); }));
    // Any number but zero counts as true, so writing 0.5 reads back as 1.
    add("solid", numberField([](const Instance& i) { return i.solid ? 1.0 : 0.0; },
                             [](Instance& i, double d) { i.solid = d != 0; }));
    add("visible", numberField([](const Instance& i) { return i.visible ? 1.0 : 0.0; },
                               [](Instance& i, double d) { i.visible = d != 0; }));

    FieldAccess sprite;
    sprite.type = FieldType::Text;
    sprite.get = [](const Instance& i) {
        // The name comes from the assets of the instance's world, which is asked for only while
        // the instance is alive and has a valid sprite.
        if (!i.sprite().valid() || !i.alive()) return Value(std::string());
        return Value(i.world().assets().info(i.sprite()).name);
    };
    // The name is looked up in the assets of the context passed in, and the sprite changes only
    // once it is known to exist.
    sprite.set = [](Instance& i, const Value& v, const Context& w) -> std::string {
        const std::string* name = std::get_if<std::string>(&v);
        if (!name) return "a sprite must be given by name";
        SpriteId id = w.assets().sprite(*name);
        if (!id.valid()) return "unknown sprite \"" + *name + "\"";
        i.setSprite(id);
        return {};
    };
    add("sprite", std::move(sprite));
}

// All the checks throw before the table is touched, so a refused registration leaves no trace in
// it.
KindId KindRegistry::addKind(const std::string& name, const std::string& parent,
                             std::function<std::unique_ptr<Instance>()> f) {
    if (sealed_) throw KindError("kind \"" + name + "\" registered after the registry was sealed");
    if (byName_.count(name)) throw KindError("kind \"" + name + "\" registered twice");
    if (kinds_.size() >= kMaxKinds) throw KindError("too many kinds");
    KindInfo info;
    info.name = name;
    info.id = static_cast<KindId>(kinds_.size());
    info.factory = std::move(f);
    // A kind is in its own ancestry, so a single test answers "this kind or one of its members".
    // With a family of id 0 and a member of id 1, the member's set is {0, 1}.
    info.ancestry.set(info.id);
    if (!parent.empty()) {
        auto it = byName_.find(parent);
        if (it == byName_.end())
            throw KindError("kind \"" + name + "\" names family \"" + parent + "\", which is not registered (yet)");
        info.parent = it->second;
        // The family's set already holds all of its own families, so one step up is enough. The
        // settings below are copied now; a later change to the family's entry does not reach this
        // kind.
        info.ancestry |= kinds_[it->second].ancestry;
        info.persistent = kinds_[it->second].persistent;
        info.defaultSprite = kinds_[it->second].defaultSprite;
        // A family's pausing and phase hold for its members unless they say otherwise.
        info.freezes = kinds_[it->second].freezes;
        info.phase = kinds_[it->second].phase;
    }
    byName_[name] = info.id;
    kinds_.push_back(std::move(info));
    return kinds_.back().id;
}

// A promise describes one step or draw implementation, so it passes down only if this kind still
// uses the class it was made for; a kind with its own Step or drawing starts without it. The class
// is copied along with the promise so that the next generation can make the same comparison. The
// kind's stepClass and drawClass, and the family's promises, must be set before this runs.
void KindRegistry::inheritPromises(KindId id) {
    KindInfo& k = kinds_[id];
    if (k.parent == kNoKind) return;
    const KindInfo& family = kinds_[k.parent];
    if (!family.viewLines.empty() && family.viewStepClass == k.stepClass) {
        k.viewLines = family.viewLines;
        k.viewStepClass = family.viewStepClass;
    }
    // A negative value means no promise was made; zero is a real one. The same holds for
    // clockScale below.
    if (family.drawExtra >= 0 && family.reachDrawClass == k.drawClass) {
        k.drawExtra = family.drawExtra;
        k.reachDrawClass = family.reachDrawClass;
    }
    if (family.clockScale >= 0 && family.clockStepClass == k.stepClass) {
        k.clockScale = family.clockScale;
        k.clockStepClass = family.clockStepClass;
    }
}

// Partner names are looked up only here, so a kind may react to one registered after it, unlike a
// family, which must come first. A second call does nothing.
void KindRegistry::seal() {
    if (sealed_) return;
    for (auto& k : kinds_) {
        // A kind reacts to its own partners and to every partner of its families; its
        // onOverlap override sees them all and may hand the family's on to the base class.
        for (KindId p = k.id; p != kNoKind; p = kinds_[p].parent) {
            for (const auto& n : kinds_[p].partnerNames) {
                auto it = byName_.find(n);
                if (it == byName_.end())
                    throw KindError("kind \"" + kinds_[p].name + "\" reacts to unknown partner kind \"" + n + "\"");
                k.partners.set(it->second);
            }
        }
    }
    resolveContacts();
    sealed_ = true;
}

// A type index beyond byType_ and an entry of kNoKind mean the same: no kind was registered for
// that type. Pass the kind that made the declaration, since the error names it.
KindId KindRegistry::contactPartner(const KindInfo& k, const detail::ContactDecl& d) const {
    if (d.partnerType < byType_.size() && byType_[d.partnerType] != kNoKind) return byType_[d.partnerType];
    throw KindError("kind \"" + k.name + "\" meets " + d.partnerName + ", which is no registered kind");
}

// The order in which rules are added matters, because dispatchContact takes the first that fits. A
// kind's own rule for a whole family therefore wins over an inherited rule for one member of it.
void KindRegistry::resolveContacts() {
    // Its own contacts and its families', in that order.
    for (auto& k : kinds_)
        for (KindId p = k.id; p != kNoKind; p = kinds_[p].parent)
            for (const auto& d : kinds_[p].contactDecls) {
                // Without a call there is nothing to run on this side; the second pass still reads
                // the declaration if it is mutual.
                if (!d.call) continue;
                const KindId partner = contactPartner(kinds_[p], d);
                k.partners.set(partner);
                k.contacts.push_back({partner, d.call});
            }
    // Then what it hits: every kind (or family) that declares it is hit by this kind or by
    // one of its families.
    for (auto& hitter : kinds_)
        for (const auto& victim : kinds_)
            for (const auto& d : victim.contactDecls) {
                // Only the victim's own declarations are read. Its descendants need no rule of
                // their own, as dispatchContact finds the victim's id in their ancestry.
                if (!d.mutual || !hitter.ancestry.test(contactPartner(victim, d))) continue;
                // The nearest kind up the line that says what it hits speaks for the hitter.
                KindId h = hitter.id;
                while (h != kNoKind && !kinds_[h].hits) h = kinds_[h].parent;
                if (h == kNoKind)
                    throw KindError("kind \"" + victim.name + "\" is hit by \"" + hitter.name +
                                    "\", which says nothing of what it hits");
                const KindInfo& by = kinds_[h];
                // Unless it hits anything, the victim must be the kind it names or descend from
                // it; a mismatch stops seal() instead of showing up during play.
                if (!by.hitsAnything) {
                    const KindId hit = by.hitsType < byType_.size() ? byType_[by.hitsType] : kNoKind;
                    if (hit == kNoKind || !victim.ancestry.test(hit))
                        throw KindError("kind \"" + victim.name + "\" is hit by \"" + hitter.name +
                                        "\", which hits only " + by.hitsName);
                }
                hitter.partners.set(victim.id);
                // The call depends on the hitter alone, so when several of these rules fit one
                // victim, it makes no difference which comes first.
                hitter.contacts.push_back({victim.id, by.hits});
            }
}

// Runs the reaction of self only, and at most one: the first rule whose partner is the other's
// kind or one of its families, or else onOverlap.
void KindRegistry::dispatchContact(Instance& self, Instance& other) const {
    const KindSet& others = kinds_[other.kind()].ancestry;
    for (const ContactRule& c : kinds_[self.kind()].contacts)
        if (others.test(c.partner)) {
            c.call(self, other);
            return;
        }
    self.onOverlap(other);
}

KindId KindRegistry::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? kNoKind : it->second;
}

KindId KindRegistry::id(const std::string& name) const {
    KindId k = find(name);
    if (k == kNoKind) throw KindError("unknown kind \"" + name + "\"");
    return k;
}

// The nearest kind wins, so a member's field hides its family's. The pointer refers to the
// registry's own entry, or is null when no such field exists.
const FieldAccess* KindRegistry::field(KindId kind, const std::string& name) const {
    for (KindId k = kind; k != kNoKind && k < kinds_.size(); k = kinds_[k].parent) {
        for (const auto& [n, fa] : kinds_[k].fields)
            if (n == name) return &fa;
    }
    for (const auto& [n, fa] : builtins_)
        if (n == name) return &fa;
    return nullptr;
}

// Lists names in the order field() searches them. A hidden name appears again further on; the
// first is the one in effect.
std::vector<std::string> KindRegistry::fieldNames(KindId kind) const {
    std::vector<std::string> out;
    for (KindId k = kind; k != kNoKind && k < kinds_.size(); k = kinds_[k].parent)
        for (const auto& f : kinds_[k].fields) out.push_back(f.first);
    for (const auto& f : builtins_) out.push_back(f.first);
    return out;
}

// An id beyond the table throws std::out_of_range from at(); a kind registered without a factory
// can still serve as a family.
std::unique_ptr<Instance> KindRegistry::create(KindId id) const {
    const KindInfo& k = kinds_.at(id);
    if (!k.factory) throw KindError("kind \"" + k.name + "\" cannot be created");
    return k.factory();
}

}  // namespace rt
