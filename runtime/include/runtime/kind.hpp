// Kinds: the registry from a kind's name (as level maps write it) to its factory, its
// family (parent kind), its published fields and its contacts: the kinds it meets, each
// with its handler.
//
// A kind is a C++ class deriving from its family's class (or from rt::Instance). It is
// registered once, at start-up:
//
//     registry.add<Beetle>("oenemy1", "oenemy")
//         .field("die", &Beetle::die)
//         .touches<Hero>(&Beetle::touchHero)
//         .hitBy<Fireball>(&Beetle::burn);
//
// A contact is declared once, by the kind that is met: `touches<P>(h)` makes P a partner of
// this kind, whose overlaps with a P call h(P&); `hitBy<P>(h)` does that too and also makes
// this kind a partner of P, whose handler for what it hits (P's `hits(...)`) runs for the same
// contact (`hitBy<P>()`: only P reacts). So a kind that can be hit declares it, and the hitter
// names none of its victims.
// Handlers are members of the kind's class (or of a class above it), taking the partner's
// class or nothing; the first declared whose partner the other instance is runs, the kind's
// own declarations before its families'. Kinds without typed contacts may still name their
// partners (`partners({...})`) and override Instance::onOverlap.
//
// Handlers inherit as C++ overriding gives: a kind that does not override step() runs its
// family's. Family membership is a precomputed bit set, so "is this an oenemy?" is one test.
#pragma once

#include <bitset>
#include <type_traits>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "runtime/types.hpp"

namespace rt {

class Instance;
class Context;

inline constexpr std::size_t kMaxKinds = 512;
using KindSet = std::bitset<kMaxKinds>;

// A field's value as creation data and traces see it: a number or a text (sprite names).
using Value = std::variant<double, std::string>;

enum class FieldType { Number, Text, Array };
// What a number field holds in C++, for the editor's custom types: a real, a whole number
// (an int or an enumeration) or a flag (a bool).
enum class NumberForm { Real, Whole, Flag };

struct FieldAccess {
    FieldType type = FieldType::Number;
    NumberForm form = NumberForm::Real;
    bool computed = false;  // the game computes it; creation data cannot set it
    std::function<Value(const Instance&)> get;
    // Returns an error text, or empty on success.
    std::function<std::string(Instance&, const Value&, const Context&)> set;
    std::function<std::vector<double>(const Instance&)> getArray;  // Array fields only
};

class KindError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A line that moves with the view: `offset` pixels right of the view's left side or of its
// right side (negative: to the left). See KindBuilder::stepsWhereTheViewPasses.
struct ViewLine {
    enum Side : std::uint8_t { LeftSide, RightSide };
    Side side = LeftSide;
    double offset = 0;
    // The Step may have work from the frame the line reaches x until it has passed
    // x + span (a rule that compares the line with the instance's right edge gives its width).
    double span = 0;
};

namespace detail {
// The class that declares a member function: for void (D::*)(), D.
template <class M>
struct MemberClass;
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> {
    using type = C;
};

// A contact handler as the frame calls it: the reacting instance and its partner.
using ContactCall = std::function<void(Instance& self, Instance& other)>;

// A member handler of T's class (or a class above it), taking the partner as P (or const P),
// or nothing, made callable on the reacting instance and its partner.
template <class T, class P, class C, class R>
ContactCall contactCall(R (C::*handler)()) {
    static_assert(std::is_base_of_v<C, T>, "the handler is not a member of the kind's class");
    return [handler](Instance& self, Instance&) { (static_cast<T&>(self).*handler)(); };
}
template <class T, class P, class C, class R, class A>
ContactCall contactCall(R (C::*handler)(A&)) {
    static_assert(std::is_base_of_v<C, T>, "the handler is not a member of the kind's class");
    static_assert(std::is_base_of_v<std::remove_const_t<A>, P>, "the handler does not take the partner's class");
    return [handler](Instance& self, Instance& other) { (static_cast<T&>(self).*handler)(static_cast<P&>(other)); };
}

// A contact as a kind declares it: the partner's class (detail::typeIndex) and the handler;
// `mutual`: the partner reacts too, with its handler for what it hits.
struct ContactDecl {
    std::size_t partnerType = 0;
    const char* partnerName = "";
    ContactCall call;  // empty: the kind takes no notice (only the partner reacts)
    bool mutual = false;
};
}  // namespace detail

// A resolved contact: the partner kind (or family) and the handler for it.
struct ContactRule {
    KindId partner = kNoKind;
    detail::ContactCall call;
};

struct KindInfo {
    std::string name;
    KindId id = kNoKind;
    KindId parent = kNoKind;
    KindSet ancestry;  // bit set for this kind and every family above it
    std::function<std::unique_ptr<Instance>()> factory;  // empty for abstract families
    // A copy of an instance of the kind, for snapshots; empty when the class cannot be copied.
    std::function<std::unique_ptr<Instance>(const Instance&)> clone;
    std::vector<std::pair<std::string, FieldAccess>> fields;  // own fields, in declaration order
    std::vector<std::string> partnerNames;
    std::vector<detail::ContactDecl> contactDecls;  // own typed contacts, in declaration order
    // What it does to whatever declares it is hit by this kind; hitsType: the class the
    // handler takes (detail::typeIndex), which every such kind must be, unless hitsAnything.
    detail::ContactCall hits;
    std::size_t hitsType = 0;
    const char* hitsName = "";
    bool hitsAnything = true;
    // Resolved when the registry is sealed: every partner kind or family, and the typed
    // handlers in the order they are tried (its own, its families', then what it hits).
    KindSet partners;
    std::vector<ContactRule> contacts;
    bool persistent = false;  // lives across rooms
    bool freezes = false;  // told by the pause and the death freeze (Instance::freeze)
    Phase phase = Phase::Step;  // when its Step runs
    bool readsInput = false;  // its onInput() runs right after the pointer handlers
    // Whether the class (or a family class between it and Instance) defines these handlers;
    // the frame skips the empty defaults.
    bool hasStep = true;
    bool hasDraw = true;  // false: the default draw of the instance's own sprite
    bool hasDrawGui = true;
    std::string defaultSprite;  // sprite name given at creation, if any
    // The classes that declare the kind's step() and draw() (detail::typeIndex), so that a
    // promise made about a family's handler is not taken for a member's own.
    std::size_t stepClass = 0, drawClass = 0;
    // stepsWhereTheViewPasses: the lines, for the step() of class viewStepClass.
    std::vector<ViewLine> viewLines;
    std::size_t viewStepClass = 0;
    // drawsWithin: how far its own draw() (of class reachDrawClass) reaches beyond its
    // sprite's reach; negative: not said.
    double drawExtra = -1;
    std::size_t reachDrawClass = 0;
    // stepsLikeAClock: the largest scale its step() (of class clockStepClass) gives, either
    // way; negative: not said.
    double clockScale = -1;
    std::size_t clockStepClass = 0;
};

class KindRegistry;

// The map name a kind class declares as `static constexpr const char* kKind`, for messages.
template <class T>
const char* kindNameOf() {
    if constexpr (requires { T::kKind; })
        return T::kKind;
    else
        return "(a class that names no kind)";
}

// Fluent helper returned by KindRegistry::add.
template <class T>
class KindBuilder {
public:
    KindBuilder(KindRegistry& reg, KindId id) : reg_(reg), id_(id) {}

    KindBuilder& field(const std::string& name, double T::*member);
    KindBuilder& field(const std::string& name, int T::*member);
    KindBuilder& field(const std::string& name, bool T::*member);
    // A field held as an enumeration (of the kind's class or a class above it): published and
    // set as its number.
    template <class E, class C>
        requires std::is_enum_v<E> && std::is_base_of_v<C, T>
    KindBuilder& field(const std::string& name, E C::*member);
    // A field held in C++ as a value of its own (a state whose values share a published number):
    // published as toNumber(value), set to fromNumber(number).
    template <class M, class C>
        requires std::is_base_of_v<C, T>
    KindBuilder& field(const std::string& name, M C::*member, double (*toNumber)(M), M (*fromNumber)(double));
    // A field the kind computes (for traces and the editor); creation data cannot set it.
    KindBuilder& computed(const std::string& name, double (*get)(const T&));
    template <std::size_t N>
    KindBuilder& field(const std::string& name, double (T::*member)[N]);
    // Partner kinds (and their descendants) whose overlaps call onOverlap(), by name; for kinds
    // with no typed contacts.
    KindBuilder& partners(std::initializer_list<const char*> names);
    // Typed contacts (see the top of this file): P's overlaps call `handler`.
    template <class P, class H>
    KindBuilder& touches(H handler);
    // P meets this kind and reacts with its `hits` handler; this kind reacts with `handler`.
    template <class P, class H>
    KindBuilder& hitBy(H handler);
    // P meets this kind and reacts with its `hits` handler; this kind takes no notice.
    template <class P>
    KindBuilder& hitBy();
    // What it does to every kind that declares it is hit by this kind; the handler takes P
    // (each of those kinds must be a P) or nothing.
    template <class P = Instance, class H>
    KindBuilder& hits(H handler);
    KindBuilder& persistent();
    // The pause and the death freeze call the kind's freeze() and unfreeze().
    KindBuilder& freezes();
    // Its Step runs in this phase of the frame instead of Step.
    KindBuilder& phase(Phase p);
    // Its onInput() runs in every frame right after the pointer handlers, in creation order:
    // what a key does at the moment a tap on the screen would act, before any Step.
    KindBuilder& readsInput();
    KindBuilder& sprite(const std::string& spriteName);
    // Its Step depends only on where the view is (and on the instance's own fields): the
    // frame need not run it every frame for an instance that nothing moves, animates or
    // changes. Such an instance is stepped, at its place in creation order, only in the
    // frames in which one of these lines, moving with the view, passes its x (see ViewLine).
    // Members of the family keep the promise as long as they keep this class's step().
    KindBuilder& stepsWhereTheViewPasses(std::initializer_list<ViewLine> lines);
    // Its own Draw draws nothing farther from the origin than its sprite's reach (at its
    // scale) plus `extra` pixels, so the frame may leave it out when that lies outside the
    // view, as it does with the default Draw.
    KindBuilder& drawsWithin(double extra);
    // Its Step is a clock: it reads nothing but the instance's own fields and changes nothing
    // but them, the scale (never beyond maxScale either way) and the angle, so that n Steps
    // in a row leave what n frames of them leave (Instance::catchUp runs them at once). Far
    // from the view, an instance of it that nothing moves, animates or hands out sleeps: it
    // is not stepped, and the Steps it missed are caught up when the view comes near it or
    // anything looks at it (a query, a walk, a snapshot, a hash).
    KindBuilder& stepsLikeAClock(double maxScale);

private:
    // A field held as a number of some C++ type: `to` and `from` convert it.
    template <class M, class ToNumber, class FromNumber>
    KindBuilder& numberField(const std::string& name, M T::*member, NumberForm form, ToNumber to, FromNumber from);
    KindInfo& info();
    KindRegistry& reg_;
    KindId id_;
};

class KindRegistry {
public:
    KindRegistry();

    // Registers a kind with a factory. parent may be empty (the base Instance family).
    template <class T>
    KindBuilder<T> add(const std::string& name, const std::string& parent = {}) {
        if constexpr (requires { T::kKind; })
            if (name != T::kKind) throw KindError("kind \"" + name + "\" registered with the class of \"" + T::kKind + "\"");
        KindId id = addKind(name, parent, [] { return std::unique_ptr<Instance>(new T()); });
        if constexpr (std::is_copy_constructible_v<T>)
            kinds_[id].clone = [](const Instance& i) { return std::unique_ptr<Instance>(new T(static_cast<const T&>(i))); };
        // &T::step names the nearest class that declares step: Instance itself means none does.
        kinds_[id].hasStep = !std::is_same_v<decltype(&T::step), void (Instance::*)()>;
        kinds_[id].hasDraw = !std::is_same_v<decltype(&T::draw), void (Instance::*)()>;
        kinds_[id].hasDrawGui = !std::is_same_v<decltype(&T::drawGui), void (Instance::*)()>;
        kinds_[id].stepClass = typeIndex<typename detail::MemberClass<decltype(&T::step)>::type>();
        kinds_[id].drawClass = typeIndex<typename detail::MemberClass<decltype(&T::draw)>::type>();
        inheritPromises(id);
        std::size_t t = typeIndex<T>();
        if (byType_.size() <= t) byType_.resize(t + 1, kNoKind);
        byType_[t] = id;
        return KindBuilder<T>(*this, id);
    }
    // Registers a family kind that is never placed itself but may be (it has a factory too,
    // so that a family kind can also stand in a map as a plain instance).
    template <class T>
    KindBuilder<T> addFamily(const std::string& name, const std::string& parent = {}) {
        return add<T>(name, parent);
    }

    // Resolves partner names and contacts and freezes the table. Throws KindError for unknown
    // names, for a partner class that is no registered kind, and for a hitter that says
    // nothing of what it hits.
    void seal();
    bool sealed() const { return sealed_; }

    KindId find(const std::string& name) const;  // kNoKind when unknown
    KindId id(const std::string& name) const;  // throws KindError when unknown
    const KindInfo& info(KindId id) const { return kinds_.at(id); }
    KindInfo& mutableInfo(KindId id) { return kinds_.at(id); }
    std::size_t size() const { return kinds_.size(); }

    // The kind registered for a class. Code refers to kinds by their classes, so a class
    // that was never registered is a mistake of the game's wiring: KindError naming it.
    template <class T>
    KindId of() const {
        std::size_t t = typeIndex<T>();
        if (t < byType_.size() && byType_[t] != kNoKind) return byType_[t];
        unregistered(kindNameOf<T>());
    }


    bool isA(KindId kind, KindId family) const {
        return family < kMaxKinds && kind < kinds_.size() && kinds_[kind].ancestry.test(family);
    }

    // Field lookup, the kind's own table first, then its families', then the built-ins.
    const FieldAccess* field(KindId kind, const std::string& name) const;
    // Every published field name of a kind (built-ins included).
    std::vector<std::string> fieldNames(KindId kind) const;

    std::unique_ptr<Instance> create(KindId id) const;
    // An overlap of `self` (a reactor) with `other`: the first typed contact of self's kind
    // whose partner `other` is, else self's onOverlap.
    void dispatchContact(Instance& self, Instance& other) const;

    // Map properties of a room that the game reads (beyond the runtime's own: name, view
    // size and position, background); a map may set them, any other name is an error.
    void addRoomProperty(const std::string& name) { roomProperties_.push_back(name); }
    const std::vector<std::string>& roomProperties() const { return roomProperties_; }

private:
    KindId addKind(const std::string& name, const std::string& parent, std::function<std::unique_ptr<Instance>()> f);
    template <class T>
    static std::size_t typeIndex() {
        return detail::typeIndex<T>();
    }
    [[noreturn]] static void unregistered(const char* name);
    KindId contactPartner(const KindInfo& k, const detail::ContactDecl& d) const;
    void resolveContacts();
    // A member keeps its family's promises about step() and draw() while it keeps their code.
    void inheritPromises(KindId id);

    std::vector<KindInfo> kinds_;
    std::unordered_map<std::string, KindId> byName_;
    std::vector<KindId> byType_;
    std::vector<std::pair<std::string, FieldAccess>> builtins_;
    std::vector<std::string> roomProperties_;
    bool sealed_ = false;
};

// ---- KindBuilder implementation ------------------------------------------------------

template <class T>
KindInfo& KindBuilder<T>::info() {
    return reg_.mutableInfo(id_);
}

namespace detail {
std::string numberFromValue(const Value& v, double& out);
}

template <class T>
template <class M, class ToNumber, class FromNumber>
KindBuilder<T>& KindBuilder<T>::numberField(const std::string& name, M T::*member, NumberForm form, ToNumber to,
                                            FromNumber from) {
    FieldAccess fa;
    fa.form = form;
    fa.get = [member, to](const Instance& i) { return Value(to(static_cast<const T&>(i).*member)); };
    fa.set = [member, from](Instance& i, const Value& v, const Context&) {
        double d = 0;
        std::string err = detail::numberFromValue(v, d);
        if (err.empty()) static_cast<T&>(i).*member = from(d);
        return err;
    };
    info().fields.emplace_back(name, std::move(fa));
    return *this;
}

template <class T>
KindBuilder<T>& KindBuilder<T>::field(const std::string& name, double T::*member) {
    return numberField(name, member, NumberForm::Real, [](double v) { return v; }, [](double d) { return d; });
}

template <class T>
KindBuilder<T>& KindBuilder<T>::field(const std::string& name, int T::*member) {
    return numberField(
        name, member, NumberForm::Whole, [](int v) { return static_cast<double>(v); },
        [](double d) { return static_cast<int>(d); });
}

template <class T>
KindBuilder<T>& KindBuilder<T>::field(const std::string& name, bool T::*member) {
    return numberField(name, member, NumberForm::Flag, [](bool v) { return v ? 1.0 : 0.0; }, [](double d) { return d != 0; });
}

template <class T>
template <class E, class C>
    requires std::is_enum_v<E> && std::is_base_of_v<C, T>
KindBuilder<T>& KindBuilder<T>::field(const std::string& name, E C::*member) {
    return numberField(
        name, static_cast<E T::*>(member), NumberForm::Whole, [](E v) { return static_cast<double>(v); },
        [](double d) { return static_cast<E>(static_cast<int>(d)); });
}

template <class T>
template <class M, class C>
    requires std::is_base_of_v<C, T>
KindBuilder<T>& KindBuilder<T>::field(const std::string& name, M C::*member, double (*toNumber)(M),
                                      M (*fromNumber)(double)) {
    return numberField(name, static_cast<M T::*>(member), NumberForm::Whole, toNumber, fromNumber);
}

template <class T>
KindBuilder<T>& KindBuilder<T>::computed(const std::string& name, double (*get)(const T&)) {
    FieldAccess fa;
    fa.computed = true;
    fa.get = [get](const Instance& i) { return Value(get(static_cast<const T&>(i))); };
    fa.set = [](Instance&, const Value&, const Context&) { return std::string("it is computed by the game"); };
    info().fields.emplace_back(name, std::move(fa));
    return *this;
}

template <class T>
template <std::size_t N>
KindBuilder<T>& KindBuilder<T>::field(const std::string& name, double (T::*member)[N]) {
    FieldAccess fa;
    fa.type = FieldType::Array;
    fa.get = [member](const Instance& i) { return Value((static_cast<const T&>(i).*member)[0]); };
    fa.getArray = [member](const Instance& i) {
        const auto& arr = static_cast<const T&>(i).*member;
        return std::vector<double>(arr, arr + N);
    };
    fa.set = [](Instance&, const Value&, const Context&) { return std::string("an array field cannot be set"); };
    info().fields.emplace_back(name, std::move(fa));
    return *this;
}

template <class T>
KindBuilder<T>& KindBuilder<T>::partners(std::initializer_list<const char*> names) {
    for (const char* n : names) info().partnerNames.emplace_back(n);
    return *this;
}

template <class T>
template <class P, class H>
KindBuilder<T>& KindBuilder<T>::touches(H handler) {
    info().contactDecls.push_back({detail::typeIndex<P>(), kindNameOf<P>(), detail::contactCall<T, P>(handler), false});
    return *this;
}

template <class T>
template <class P, class H>
KindBuilder<T>& KindBuilder<T>::hitBy(H handler) {
    info().contactDecls.push_back({detail::typeIndex<P>(), kindNameOf<P>(), detail::contactCall<T, P>(handler), true});
    return *this;
}

template <class T>
template <class P>
KindBuilder<T>& KindBuilder<T>::hitBy() {
    info().contactDecls.push_back({detail::typeIndex<P>(), kindNameOf<P>(), {}, true});
    return *this;
}

template <class T>
template <class P, class H>
KindBuilder<T>& KindBuilder<T>::hits(H handler) {
    info().hits = detail::contactCall<T, P>(handler);
    info().hitsAnything = std::is_same_v<P, Instance>;
    if constexpr (!std::is_same_v<P, Instance>) {
        info().hitsType = detail::typeIndex<P>();
        info().hitsName = kindNameOf<P>();
    }
    return *this;
}

template <class T>
KindBuilder<T>& KindBuilder<T>::persistent() {
    info().persistent = true;
    return *this;
}

template <class T>
KindBuilder<T>& KindBuilder<T>::freezes() {
    info().freezes = true;
    return *this;
}

template <class T>
KindBuilder<T>& KindBuilder<T>::readsInput() {
    info().readsInput = true;
    return *this;
}

template <class T>
KindBuilder<T>& KindBuilder<T>::phase(Phase p) {
    info().phase = p;
    return *this;
}

template <class T>
KindBuilder<T>& KindBuilder<T>::sprite(const std::string& spriteName) {
    info().defaultSprite = spriteName;
    return *this;
}

template <class T>
KindBuilder<T>& KindBuilder<T>::stepsWhereTheViewPasses(std::initializer_list<ViewLine> lines) {
    info().viewLines.assign(lines.begin(), lines.end());
    info().viewStepClass = info().stepClass;
    return *this;
}

template <class T>
KindBuilder<T>& KindBuilder<T>::stepsLikeAClock(double maxScale) {
    info().clockScale = maxScale < 0 ? -maxScale : maxScale;
    info().clockStepClass = info().stepClass;
    return *this;
}

template <class T>
KindBuilder<T>& KindBuilder<T>::drawsWithin(double extra) {
    info().drawExtra = extra < 0 ? 0 : extra;
    info().reachDrawClass = info().drawClass;
    return *this;
}

}  // namespace rt
