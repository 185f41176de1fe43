// The cycle collector: every kind of container cycle is reclaimed by one
// collection, what is held from outside survives, destructors run once on
// emptied objects, and collections only start where they are safe.
#include "fixture.h"

#include "runtime/collector.h"
#include "runtime/frame.h"

#include <functional>
#include <string>
#include <vector>

using namespace kestrel::rt;

namespace {

// An object that notes its destruction and whether its slots were already
// empty then; `on_destroy` (a block) runs from its destructor.
class TProbe : public Object {
public:
    explicit TProbe(Class& cls) : Object(cls) {}
    ~TProbe() override {
        ++destroyed;
        if (slot(0).is_nil() && slot(1).is_nil())
            ++found_empty;
        if (on_destroy.is_block())
            on_destroy.eval();
    }

    static Class& klass() {
        static Class& c = []() -> Class& {
            Class& c = Class::define("TRtProbe", nullptr, &factory_of<TProbe>);
            c.add_data("xFirst");
            c.add_data("xSecond");
            return c;
        }();
        return c;
    }
    static Ref<TProbe> make() {
        Ref<Object> o = klass().instantiate();
        return Ref<TProbe>(static_cast<TProbe*>(o.get()));
    }

    static inline int destroyed = 0;
    static inline int found_empty = 0;
    static inline Value on_destroy;
};

class CollectorTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        collect();
        TProbe::destroyed = TProbe::found_empty = 0;
        TProbe::on_destroy = Value();
        baseline_ = tracked_count();
    }
    void TearDown() override {
        TProbe::on_destroy = Value();
        set_collect_threshold(10000);
        collect();
        RuntimeTest::TearDown();
    }

    std::size_t baseline_ = 0;
};

Value probe() {
    return Value(TProbe::make());
}

TEST_F(CollectorTest, OneCollectionReclaimsACycleOfEachKind) {
    struct Case {
        const char* name;
        std::function<void()> build; // drops every reference it made
        std::size_t containers;
        int probes;
    };
    const Case cases[] = {
        {"an array holding itself",
         [] {
             Value a = Value::array(1);
             a.array_ptr()->set1(1, a);
         },
         1, 0},
        {"object <-> array",
         [] {
             Value o = probe(), a = Value::array({o});
             o.object_ptr()->slot(0) = a;
         },
         2, 1},
        {"a hash holding itself",
         [] {
             Value h = Value::hash();
             h.hash_ptr()->set("self", h);
             h.hash_ptr()->set("other", Value::array({1, 2}));
         },
         2, 0},
        {"a by-reference cell holding the array that holds it",
         [] {
             Value r = make_reference(Value::array(1));
             r.deref().array_ptr()->set1(1, r);
         },
         2, 0},
        {"a block capturing the object that holds it",
         [] {
             Value o = probe();
             o.object_ptr()->slot(1) =
                 make_block([](Args, Captures c) { return c[0]; }, o, Value::array(3));
         },
         3, 1},
        {"a ring of 10 000 objects",
         [] {
             Value first = probe(), last = first;
             for (int i = 1; i < 10000; ++i) {
                 Value next = probe();
                 last.object_ptr()->slot(0) = next;
                 last = next;
             }
             last.object_ptr()->slot(0) = first;
         },
         10000, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProbe::destroyed = TProbe::found_empty = 0;
        c.build();
        EXPECT_EQ(tracked_count(), baseline_ + c.containers);
        EXPECT_EQ(collect(), c.containers);
        EXPECT_EQ(tracked_count(), baseline_);
        // Each destructor ran once, on an object already emptied.
        EXPECT_EQ(TProbe::destroyed, c.probes);
        EXPECT_EQ(TProbe::found_empty, c.probes);
        EXPECT_EQ(collect(), 0u);
    }
}

TEST_F(CollectorTest, WhatALocalOrAGlobalReachesSurvives) {
    static Value global;
    Value local;
    for (Value* holder : {&local, &global}) {
        SCOPED_TRACE(holder == &local ? "local" : "global");
        TProbe::destroyed = 0;
        {
            // holder -> a -> {o1 <-> o2}, and a block in a that names a.
            Value a = Value::array(2), o1 = probe(), o2 = probe();
            o1.object_ptr()->slot(0) = o2;
            o2.object_ptr()->slot(0) = o1;
            (*a.array_ptr())[0] = o1;
            (*a.array_ptr())[1] = make_block([](Args, Captures c) { return c[0].len(); }, a);
            *holder = a;
        }
        EXPECT_EQ(collect(), 0u);
        EXPECT_EQ(TProbe::destroyed, 0);
        const Array& a = *holder->array_ptr();
        Value o2 = a[0].object_ptr()->slot(0);
        EXPECT_EQ(o2.object_ptr()->slot(0).object_ptr(), a[0].object_ptr());
        EXPECT_EQ(a[1].eval().as_int(), 2);

        // Let go of the array: it and its block go; o2, held here, keeps o1.
        *holder = Value();
        EXPECT_EQ(collect(), 2u);
        EXPECT_EQ(TProbe::destroyed, 0);
        o2 = Value();
        EXPECT_EQ(collect(), 2u);
        EXPECT_EQ(TProbe::destroyed, 2);
    }
    EXPECT_EQ(tracked_count(), baseline_);
}

TEST_F(CollectorTest, DestructorsMayRunBlocksAndMakeValuesDuringACollection) {
    std::vector<std::size_t> inner;
    TProbe::on_destroy = make_block([&inner] {
        // New arrays, even a new cycle, and no collection inside this one.
        Value a = Value::array({Value::array(2), Value::hash()});
        (*a.array_ptr())[0].array_ptr()->set1(1, a);
        inner.push_back(collect());
        EXPECT_TRUE(collecting());
        return Value();
    });
    {
        Value o1 = probe(), o2 = probe();
        o1.object_ptr()->slot(0) = o2;
        o2.object_ptr()->slot(0) = o1;
    }
    EXPECT_EQ(collect(), 2u);
    EXPECT_EQ(inner, (std::vector<std::size_t>{0, 0}));
    EXPECT_FALSE(collecting());
    // What the destructors made is a garbage cycle of its own, for the next
    // collection: two of {array, array, hash}.
    EXPECT_EQ(tracked_count(), baseline_ + 1 + 6); // the destroy block too
    EXPECT_EQ(collect(), 6u);
}

TEST_F(CollectorTest, ABlockReadsItsCapturesWhenItIsEvaluated) {
    Value blk = make_block(
        [](Args a, Captures c) {
            if (a.pcount() > 0)
                c[1] = c[1] + a[0]; // the block keeps a running total
            return c[0] + c[1];
        },
        10, 0);
    EXPECT_EQ(blk().as_int(), 10);
    Block& b = *blk.block_ptr();
    ASSERT_EQ(b.captures().size(), 2u);
    b.captures()[0] = Value(100);
    EXPECT_EQ(blk().as_int(), 100);
    EXPECT_EQ(blk(5).as_int(), 105);
    EXPECT_EQ(blk(2).as_int(), 107);
    EXPECT_EQ(b.captures()[1].as_int(), 7);
}

TEST_F(CollectorTest, HbGcAllCollectsForPrograms) {
    {
        Value a = Value::array(1);
        a.array_ptr()->set1(1, a);
    }
    EXPECT_TRUE(call_function("HB_GCALL").is_nil());
    EXPECT_EQ(tracked_count(), baseline_);
}

void make_cycles(int n) {
    for (int i = 0; i < n; ++i) {
        Value o = probe(), a = Value::array({o});
        o.object_ptr()->slot(0) = a;
    }
}

TEST_F(CollectorTest, ALoopThatMakesCyclesStaysBounded) {
    set_collect_threshold(1000);
    // No runtime frame: the allocation that passes the threshold collects.
    make_cycles(20000);
    EXPECT_LT(tracked_count(), baseline_ + 1100);
    EXPECT_GT(TProbe::destroyed, 19000);

    // Inside a function the collection waits for a safe point.
    const std::size_t before = tracked_count();
    {
        Frame frame("MAKECYCLES");
        make_cycles(2000);
        EXPECT_EQ(tracked_count(), before + 4000);
    }
    EXPECT_EQ(collect_if_due(), before + 4000 - baseline_);
    EXPECT_EQ(collect_if_due(), 0u); // not due again yet

    set_collect_threshold(0); // off
    make_cycles(2000);
    EXPECT_EQ(tracked_count(), baseline_ + 4000);
}

TEST_F(CollectorTest, CollectionsWhileValuesAreBeingBuiltLeaveThemWhole) {
    // A collection starts every few containers made, so some start while
    // an object is being built (its array initial values cloned into it),
    // while arrays are deep-copied and hashes filled: none of those is
    // taken for garbage.
    static Class& c = []() -> Class& {
        Class& c = Class::define("TRtNested", nullptr, &factory_of<TProbe>);
        c.add_data("aRows", Value::array({Value::array({1, 2}), Value::array({3})}));
        c.add_data("hNames");
        return c;
    }();
    set_collect_threshold(1);
    Value keep = Value::array();
    for (int i = 0; i < 50; ++i) {
        Value o = Value(c.instantiate());
        Value rows = o.object_ptr()->slot(0);
        Value h = Value::hash();
        h.hash_ptr()->set("copy", Value(rows.array_ptr()->clone()));
        h.hash_ptr()->set("self", o);
        o.object_ptr()->slot(1) = h; // o <-> h
        keep.array_ptr()->push_back(i % 2 ? o : Value());
    }
    set_collect_threshold(10000);
    collect();
    EXPECT_EQ(TProbe::destroyed, 25);
    for (const Value& o : *keep.array_ptr()) {
        if (o.is_nil())
            continue;
        const Array& copy = *o.object_ptr()->slot(1).hash_ptr()->get("copy").array_ptr();
        ASSERT_EQ(copy.size(), 2u);
        EXPECT_EQ(copy[0].array_ptr()->at1(2).as_int(), 2);
        EXPECT_EQ(copy[1].array_ptr()->at1(1).as_int(), 3);
    }
}

} // namespace
