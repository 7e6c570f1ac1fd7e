// The accessibility bridge's registry of hooks, on classes made here for the
// purpose: a hook takes over a class's function (or one of an interface's
// table) and hands on to what was there; a second hook on a slot already
// held is refused, whichever comes first; a class derived before the hook
// is taken over with its parent, and one made after it reaches the hook
// through its parent's slot and cannot be hooked again (which would hand on
// to itself without end); nor can the same hook be taken over on a class and
// on one above or below it.
#include <gtest/gtest.h>

#include <glib-object.h>

#include <string>

#include "platform/access/access_hooks.h"

namespace {

// A class with a function of its own, and an interface with one.
struct Thing {
    GObject parent;
};
struct ThingClass {
    GObjectClass parent;
    int (*answer)(Thing*);
};
struct SayIface {
    GTypeInterface parent;
    int (*say)(GObject*);
};

const a11y::Slot kAnswer = MC_CLASS_SLOT(ThingClass, answer);

GType SayType() {
    static GType type = g_type_register_static_simple(G_TYPE_INTERFACE, "McHookTestSay", sizeof(SayIface), nullptr,
                                                      0, nullptr, GTypeFlags(0));
    return type;
}

a11y::Slot SaySlot() { return MC_INTERFACE_SLOT(SayType(), SayIface, say); }

int Original(Thing*) { return 1; }
int OwnAnswer(Thing*) { return 5; }
int OriginalSay(GObject*) { return 1; }

// Hooks that add their mark to what they hand on to.
int HookA(Thing* t) {
    auto before = a11y::Before(G_OBJECT_TYPE(t), kAnswer, HookA);
    return 10 + (before ? before(t) : 0);
}
int HookB(Thing* t) {
    auto before = a11y::Before(G_OBJECT_TYPE(t), kAnswer, HookB);
    return 100 + (before ? before(t) : 0);
}
int SayHook(GObject* o) {
    auto before = a11y::Before(G_OBJECT_TYPE(o), SaySlot(), SayHook);
    return 10 + (before ? before(o) : 0);
}

// Hooks that go no deeper into themselves than a chain of hooked classes
// reaches: deeper, the registry has handed a hook on to itself, and they stop
// with a mark of it rather than run the stack over.
constexpr int kEndless = -1000;
int g_depth = 0;
template <typename Obj, typename Fn>
int Marked(Obj* o, const a11y::Slot& slot, Fn self) {
    if (g_depth >= 4) return kEndless;
    ++g_depth;
    auto before = a11y::Before(G_OBJECT_TYPE(o), slot, self);
    const int answer = 10 + (before ? before(o) : 0);
    --g_depth;
    return answer;
}
int LoopHook(Thing* t) { return Marked(t, kAnswer, LoopHook); }
int SayLoopHook(GObject* o) { return Marked(o, SaySlot(), SayLoopHook); }

// A class's own functions that add 2 to what its parent's (the parent's
// class, the parent's table) answer.
int ChainUp(Thing* t) {
    return 2 + static_cast<ThingClass*>(g_type_class_peek_parent(G_OBJECT_GET_CLASS(t)))->answer(t);
}
int SayChainUp(GObject* o) {
    auto* table = static_cast<SayIface*>(g_type_interface_peek(G_OBJECT_GET_CLASS(o), SayType()));
    return 2 + static_cast<SayIface*>(g_type_interface_peek_parent(table))->say(o);
}

// A class of a name not used before (hooks last for the program's life),
// derived from `parent`; `answer` sets its function (null: it keeps its
// parent's). With a table of its own it implements the interface anew: its
// table a copy of its parent's, its function then `say` where one is given.
GType MakeClass(GType parent, int (*answer)(Thing*), bool ownTable = false, int (*say)(GObject*) = nullptr) {
    static int made = 0;
    const std::string name = "McHookTestThing" + std::to_string(++made);
    GTypeInfo info{};
    info.class_size = sizeof(ThingClass);
    info.class_init = [](gpointer klass, gpointer data) {
        if (data) static_cast<ThingClass*>(klass)->answer = reinterpret_cast<int (*)(Thing*)>(data);
    };
    info.class_data = reinterpret_cast<gconstpointer>(answer);
    info.instance_size = sizeof(Thing);
    const GType type = g_type_register_static(parent, name.c_str(), &info, GTypeFlags(0));
    if (ownTable) {
        const GInterfaceInfo iface{[](gpointer table, gpointer data) {
                                       if (data) static_cast<SayIface*>(table)->say = reinterpret_cast<int (*)(GObject*)>(data);
                                   },
                                   nullptr, reinterpret_cast<gpointer>(say)};
        g_type_add_interface_static(type, SayType(), &iface);
    }
    g_type_class_ref(type);  // made now
    return type;
}

GType MakeBase() { return MakeClass(G_TYPE_OBJECT, Original, true, OriginalSay); }

// What an object of the class answers through its class's function.
int Answer(GType type) {
    auto* thing = static_cast<Thing*>(g_object_new(type, nullptr));
    const int answer = reinterpret_cast<ThingClass*>(G_OBJECT_GET_CLASS(thing))->answer(thing);
    g_object_unref(thing);
    return answer;
}

int Say(GType type) {
    GObject* thing = G_OBJECT(g_object_new(type, nullptr));
    auto* table = static_cast<SayIface*>(g_type_interface_peek(G_OBJECT_GET_CLASS(thing), SayType()));
    const int said = table->say(thing);
    g_object_unref(thing);
    return said;
}

TEST(AccessHooksTest, ASecondHookOnASlotIsRefusedWhicheverComesFirst) {
    struct Case {
        const char* order;
        int (*first)(Thing*);
        int (*second)(Thing*);
        int answer;  // the first hook's mark on the toolkit's answer
    };
    const Case cases[] = {{"A then B", HookA, HookB, 11}, {"B then A", HookB, HookA, 101}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        const GType base = MakeBase();
        ASSERT_EQ(int(a11y::TakeOver(base, kAnswer, c.first).taken), int(a11y::Taken::kNow));
        const a11y::Outcome second = a11y::TakeOver(base, kAnswer, c.second);
        EXPECT_EQ(int(second.taken), int(a11y::Taken::kRefused)) << "a second hook took a slot already held";
        EXPECT_NE(second.why.find("ThingClass.answer"), std::string::npos) << "the refusal names no slot: " << second.why;
        EXPECT_NE(second.why.find("another hook"), std::string::npos) << "the refusal says not why: " << second.why;
        EXPECT_EQ(Answer(base), c.answer) << "the slot does not reach the first hook, then the class's own function";
        EXPECT_EQ(int(a11y::TakeOver(base, kAnswer, c.first).taken), int(a11y::Taken::kAlready))
            << "the hook in place, asked for again, was not taken as already there";
    }
}

TEST(AccessHooksTest, ClassesDerivedBeforeTheHookAreTakenOverWithTheirParent) {
    const GType base = MakeBase();
    const GType keeps = MakeClass(base, nullptr);           // keeps its parent's function
    const GType own = MakeClass(base, OwnAnswer);            // has its own
    const GType sharesTable = MakeClass(base, nullptr);      // the parent's table of the interface
    const GType copiesTable = MakeClass(base, nullptr, true);  // a table of its own, a copy
    ASSERT_EQ(int(a11y::TakeOver(base, kAnswer, HookA).taken), int(a11y::Taken::kNow));
    ASSERT_EQ(int(a11y::TakeOver(base, SaySlot(), SayHook).taken), int(a11y::Taken::kNow));
    EXPECT_EQ(Answer(keeps), 11) << "a class that kept its parent's function was left to the old one";
    EXPECT_EQ(Answer(own), 5) << "a class with a function of its own was taken over";
    EXPECT_EQ(Say(sharesTable), 11) << "a class sharing its parent's table does not reach the hook";
    EXPECT_EQ(Say(copiesTable), 11) << "a class with a copy of its parent's table was left to the old function";
}

TEST(AccessHooksTest, AClassMadeAfterTheHookReachesItOnceAndIsNotHookedAgain) {
    const GType base = MakeBase();
    ASSERT_EQ(int(a11y::TakeOver(base, kAnswer, HookA).taken), int(a11y::Taken::kNow));
    ASSERT_EQ(int(a11y::TakeOver(base, SaySlot(), SayHook).taken), int(a11y::Taken::kNow));
    const GType later = MakeClass(base, nullptr, true);  // copies the hooks of both slots
    for (auto hook : {HookA, HookB}) {
        const a11y::Outcome again = a11y::TakeOver(later, kAnswer, hook);
        ASSERT_EQ(int(again.taken), int(a11y::Taken::kRefused)) << "a class made after the hook was hooked again";
        EXPECT_NE(again.why.find("made after"), std::string::npos) << "the refusal says not why: " << again.why;
    }
    ASSERT_EQ(int(a11y::TakeOver(later, SaySlot(), SayHook).taken), int(a11y::Taken::kRefused))
        << "a class made after the hook, with a copy of the interface's table, was hooked again";
    EXPECT_EQ(Answer(later), 11) << "a class made after the hook does not reach it once, then the old function";
    EXPECT_EQ(Say(later), 11) << "a class made after the hook of an interface's table does not reach it once, "
                                 "then the old function";
}

}  // namespace

// A class made before a hook, with functions of its own that chain up to its
// parent's, and the same hook taken over on the parent and on the child, in
// either order: the second is refused, and an object of the child reaches the
// hook once, its own function, then the parent's (without the refusal, the
// hook, handing on for the child's object from the parent's slot, found the
// child's function again, and so on without end).
TEST(AccessHooksTest, TheSameHookOnAClassAndOnAnOlderChildThatChainsUpIsRefusedEitherWay) {
    struct Case {
        const char* what;
        bool childFirst;
        bool table;  // the interface's slot, else the class's
    };
    const Case cases[] = {{"class slot, parent first", false, false},
                          {"class slot, child first", true, false},
                          {"interface slot, parent first", false, true},
                          {"interface slot, child first", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GType parent = MakeBase();
        const GType child = MakeClass(parent, ChainUp, true, SayChainUp);
        auto take = [&](GType type) {
            return c.table ? a11y::TakeOver(type, SaySlot(), SayLoopHook) : a11y::TakeOver(type, kAnswer, LoopHook);
        };
        auto answer = [&](GType type) { return c.table ? Say(type) : Answer(type); };
        const GType first = c.childFirst ? child : parent, second = c.childFirst ? parent : child;
        ASSERT_EQ(int(take(first).taken), int(a11y::Taken::kNow));
        const a11y::Outcome again = take(second);
        EXPECT_EQ(int(again.taken), int(a11y::Taken::kRefused))
            << "the same hook was taken over on a class and on its " << (c.childFirst ? "parent" : "child");
        EXPECT_NE(again.why.find("same hook"), std::string::npos) << "the refusal says not why: " << again.why;
        EXPECT_EQ(answer(child), 13) << "an object of the child does not reach the hook once, then its own "
                                        "function, then the parent's (below 0: the hook was handed on to "
                                        "itself, again and again)";
        EXPECT_EQ(answer(parent), c.childFirst ? 1 : 11) << "an object of the parent";
    }
}
