// The registry of the bridge's hooks (see access_hooks.h): each hook is kept
// by the address of the slot it fills, which two classes share when the
// derived one inherits an interface's table without implementing it itself;
// a class that implements it anew, or any class structure, has its own.
#include "platform/access/access_hooks.h"

#include <glib.h>

#include <unordered_map>

namespace a11y {
namespace {

struct Held {
    GType type;           // the class whose slot it is (the first, for a shared table)
    AnyFunction ours;
    AnyFunction before;   // what the slot held
};

std::unordered_map<AnyFunction*, Held>& Registry() {
    static std::unordered_map<AnyFunction*, Held> held;
    return held;
}

// The slot in the class of `type` made so far; null when the class is not
// made yet or does not implement the interface.
AnyFunction* SlotOf(GType type, const Slot& slot) {
    gpointer klass = g_type_class_peek(type);
    gpointer table = klass && slot.interface ? g_type_interface_peek(klass, slot.interface) : klass;
    return table ? reinterpret_cast<AnyFunction*>(static_cast<char*>(table) + slot.offset) : nullptr;
}

const Held* HeldAt(AnyFunction* where) {
    auto it = Registry().find(where);
    return it == Registry().end() ? nullptr : &it->second;
}

// The class, of those this registry hooked, whose hook `fn` is.
const Held* HookNamed(AnyFunction fn) {
    for (const auto& [where, held] : Registry())
        if (held.ours == fn) return &held;
    return nullptr;
}

std::string Named(GType type, const Slot& slot) {
    return std::string(g_type_name(type)) + " " + slot.name;
}

// The nearest class above `type`, or the first found of those made so far
// below it, whose slot (other than `own`, the slot of `type`, which classes
// sharing a table share) holds `ours` through this registry; 0 when none does.
GType AboveHolding(GType type, const Slot& slot, AnyFunction ours, AnyFunction* own) {
    for (GType t = g_type_parent(type); t != 0; t = g_type_parent(t)) {
        AnyFunction* where = SlotOf(t, slot);
        const Held* held = where != own ? HeldAt(where) : nullptr;
        if (held && held->ours == ours) return t;
    }
    return 0;
}

GType BelowHolding(GType type, const Slot& slot, AnyFunction ours, AnyFunction* own) {
    guint n = 0;
    GType* children = g_type_children(type, &n);
    GType found = 0;
    for (guint i = 0; i < n && found == 0; ++i) {
        AnyFunction* where = SlotOf(children[i], slot);
        const Held* held = where != own ? HeldAt(where) : nullptr;
        found = held && held->ours == ours ? children[i] : BelowHolding(children[i], slot, ours, own);
    }
    g_free(children);
    return found;
}

// Puts ours in the slots of the classes derived from `type` made so far that
// kept `before`.
void TakeOverDerived(GType type, const Slot& slot, AnyFunction ours, AnyFunction before) {
    guint n = 0;
    GType* children = g_type_children(type, &n);
    for (guint i = 0; i < n; ++i) {
        AnyFunction* where = SlotOf(children[i], slot);
        if (where && *where == before && !HeldAt(where)) {
            Registry()[where] = {children[i], ours, before};
            *where = ours;
        }
        TakeOverDerived(children[i], slot, ours, before);
    }
    g_free(children);
}

}  // namespace

Outcome TakeOverAny(GType type, const Slot& slot, AnyFunction ours) {
    g_type_class_ref(type);  // kept for the program's life, as the toolkit keeps its classes
    AnyFunction* where = SlotOf(type, slot);
    if (!where) return {Taken::kRefused, Named(type, slot) + ": the class has no such slot"};
    if (const Held* held = HeldAt(where)) {
        if (held->ours == ours) return {Taken::kAlready, {}};
        return {Taken::kRefused, Named(type, slot) + ": another hook holds the slot already (put in for " +
                                     g_type_name(held->type) + ")"};
    }
    if (const Held* copied = HookNamed(*where))
        return {Taken::kRefused, Named(type, slot) + ": the class was made after the hook of " +
                                     g_type_name(copied->type) + ", whose function it holds"};
    if (*where == nullptr) return {Taken::kRefused, Named(type, slot) + ": no function to hand on to"};
    // The same hook in a slot of the class's line already: a function of the
    // lower class that chains up to the upper one's slot would reach the
    // hook again, which would find the lower class's registration again.
    if (const GType above = AboveHolding(type, slot, ours, where))
        return {Taken::kRefused, Named(type, slot) + ": the same hook holds the slot of " + g_type_name(above) +
                                     ", a class it derives from"};
    if (const GType below = BelowHolding(type, slot, ours, where))
        return {Taken::kRefused, Named(type, slot) + ": the same hook holds the slot of " + g_type_name(below) +
                                     ", a class derived from it"};
    const AnyFunction before = *where;
    Registry()[where] = {type, ours, before};
    *where = ours;
    TakeOverDerived(type, slot, ours, before);
    return {Taken::kNow, {}};
}

AnyFunction BeforeAny(GType type, const Slot& slot, AnyFunction ours) {
    for (GType t = type; t != 0; t = g_type_parent(t)) {
        const Held* held = HeldAt(SlotOf(t, slot));
        if (held && held->ours == ours) return held->before;
    }
    return nullptr;
}

bool HookAny(GType type, const Slot& slot, AnyFunction ours) {
    const Outcome outcome = TakeOverAny(type, slot, ours);
    if (outcome.taken == Taken::kRefused) g_warning("accessibility hook refused: %s", outcome.why.c_str());
    return outcome.taken != Taken::kRefused;
}

}  // namespace a11y
