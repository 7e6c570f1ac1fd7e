// The one way the accessibility bridge takes over a function of a toolkit
// class and hands on to the function that was there: a registry of hooks,
// each keyed by its slot (the place of a function in a class structure, or
// in the table of an interface a class implements).
//
// - TakeOver puts a function of ours in a class's slot, and in the slots of
//   the classes derived from it made so far that kept the class's function
//   (those made later copy ours). It refuses, and says why, naming the class
//   and the slot: a slot that holds another hook already; the slot of a class
//   made after a hook whose function it copied (its objects reach that hook
//   already; hooking it again would hand on to the hook itself); a slot with
//   no function to hand on to; the slot of a class above or below one whose
//   slot holds the same hook (the lower class's own function, chaining up to
//   the upper class's slot, would reach the hook again, and the hook, handing
//   on for the object's class, would call that function again, without end).
//   Taking over a slot with the hook this registry put there already does
//   nothing, and is no fault. Hook does the same and logs a refusal as a
//   warning.
// - Before, called by a hook, gives the function that was in the slot before
//   it for an object of the given class: that of the class itself, or of its
//   nearest ancestor whose slot was taken over.
// Runs on the toolkit's thread only.
#pragma once

#include <glib-object.h>

#include <cstddef>
#include <string>

namespace a11y {

// Where a function stands: in the class structure (interface 0), or in the
// class's table of the interface, at the offset; the name is for messages.
struct Slot {
    GType interface;
    size_t offset;
    const char* name;
};

// A slot of a class structure, and one of an interface's table.
#define MC_CLASS_SLOT(Struct, field) (::a11y::Slot{0, offsetof(Struct, field), #Struct "." #field})
#define MC_INTERFACE_SLOT(type, Struct, field) (::a11y::Slot{type, offsetof(Struct, field), #Struct "." #field})

enum class Taken {
    kNow,      // ours is in the slot from now on
    kAlready,  // ours was there already, put there by this registry
    kRefused,  // left as it was: see why
};

struct Outcome {
    Taken taken;
    std::string why;  // for a refusal: what holds the slot, or what it lacks
};

using AnyFunction = void (*)();

Outcome TakeOverAny(GType type, const Slot& slot, AnyFunction ours);
AnyFunction BeforeAny(GType type, const Slot& slot, AnyFunction ours);
bool HookAny(GType type, const Slot& slot, AnyFunction ours);

template <typename Fn>
Outcome TakeOver(GType type, const Slot& slot, Fn ours) {
    return TakeOverAny(type, slot, reinterpret_cast<AnyFunction>(ours));
}

// TakeOver, a refusal logged as a warning; true while ours is in the slot.
template <typename Fn>
bool Hook(GType type, const Slot& slot, Fn ours) {
    return HookAny(type, slot, reinterpret_cast<AnyFunction>(ours));
}

// The function that was in the slot before `ours`, for an object of `type`;
// null when there was none (or `ours` holds no slot of the class's line).
template <typename Fn>
Fn Before(GType type, const Slot& slot, Fn ours) {
    return reinterpret_cast<Fn>(BeforeAny(type, slot, reinterpret_cast<AnyFunction>(ours)));
}

}  // namespace a11y
