// The slots of ATK's table of value functions (AtkValueIface), for the hooks
// that take over an up-down's or a slider's value (see access_hooks.h).
#pragma once

#include <atk/atk.h>

#include "platform/access/access_hooks.h"

namespace a11y::value_slots {

#define MC_VALUE_SLOT(field) MC_INTERFACE_SLOT(ATK_TYPE_VALUE, AtkValueIface, field)
inline const Slot kCurrent = MC_VALUE_SLOT(get_current_value);
inline const Slot kMinimum = MC_VALUE_SLOT(get_minimum_value);
inline const Slot kMaximum = MC_VALUE_SLOT(get_maximum_value);
inline const Slot kValueAndText = MC_VALUE_SLOT(get_value_and_text);
inline const Slot kRange = MC_VALUE_SLOT(get_range);
inline const Slot kSetValue = MC_VALUE_SLOT(set_value);
inline const Slot kSetCurrent = MC_VALUE_SLOT(set_current_value);
#undef MC_VALUE_SLOT

// Takes over, for the objects of `type`, the value functions (through Hook:
// a refusal is logged).
inline void HookValues(GType type, decltype(AtkValueIface::get_current_value) current,
                       decltype(AtkValueIface::get_minimum_value) minimum,
                       decltype(AtkValueIface::get_maximum_value) maximum,
                       decltype(AtkValueIface::get_value_and_text) valueAndText,
                       decltype(AtkValueIface::get_range) range, decltype(AtkValueIface::set_value) setValue,
                       decltype(AtkValueIface::set_current_value) setCurrent) {
    Hook(type, kCurrent, current);
    Hook(type, kMinimum, minimum);
    Hook(type, kMaximum, maximum);
    Hook(type, kValueAndText, valueAndText);
    Hook(type, kRange, range);
    Hook(type, kSetValue, setValue);
    Hook(type, kSetCurrent, setCurrent);
}

// The function that was in the slot before `ours`, for the value's object.
template <typename Fn>
Fn Toolkits(AtkValue* value, const Slot& slot, Fn ours) {
    return Before(G_OBJECT_TYPE(value), slot, ours);
}

}  // namespace a11y::value_slots
