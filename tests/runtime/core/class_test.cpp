/*
 * Exercises the class system of the runtime, where classes are defined by name at run time and may
 * be backed by C++ types. The small hierarchy below registers members and methods once, on the
 * first call of klass(), and the tests then reach them by message name. Sends start at the class
 * of the object, while send_super starts at a named ancestor and skips overrides. Class
 * definitions and class data outlive a single test, so a test that changes shared class data has
 * to put it back.
 */
#include "fixture.h"

#include "runtime/frame.h"

#include <string>

using namespace kestrel::rt;

namespace {

// A small C++ hierarchy registered the way the framework registers its
// classes: data members, and C++ virtuals as native methods.
class TBase : public Object {
public:
    explicit TBase(Class& cls) : Object(cls) {}
    // Counted so that a test can tell whether objects caught in a reference cycle were really
    // released.
    ~TBase() override { ++destroyed; }

    static Class& klass() {
        // The static initialiser runs once, so the class is defined a single time however often
        // klass() is called.
        static Class& c = []() -> Class& {
            Class& c = Class::define("TRtBase", nullptr, &factory_of<TBase>);
            // The last argument is the type letter that assignments are checked against. A member
            // declared without one, such as aItems, takes values of other types too.
            c.add_data("nTop", 0, 'N');
            c.add_data("lVisible", true, 'L');
            c.add_data("aItems", Value::array({1}));
            c.add_data("oWnd");
            // The C++ virtual itself: a send does the virtual dispatch.
            KESTREL_METHOD(c, TBase, KeyDown);
            c.add_virtual("Paint");
            // The block gets the object as a[0], ahead of the arguments of the message. With nTop
            // at 42 the answer is 42 + 10 = 52.
            c.add_block_method("Height",
                               make_block([](Args a) { return send(a[0], "nTop") + Value(10); }));
            // Class data has one value for the class and not one per object, and subclasses share
            // it unless they declare their own.
            c.add_class_data("nCount", 1);
            c.add_class_data("lRegistered", Value(), 'L');
            return c;
        }();
        return c;
    }

    virtual Value KeyDown(Args a) { return Value("base:") + a[0]; }

    static inline int destroyed = 0;
};

class TDerived : public TBase {
public:
    explicit TDerived(Class& cls) : TBase(cls) {}

    static Class& klass() {
        // Naming TBase::klass() as the parent also makes sure that the parent is registered first,
        // whichever class a test touches first.
        static Class& c = []() -> Class& {
            Class& c = Class::define("TRtDerived", &TBase::klass(), &factory_of<TDerived>);
            c.add_data("cCaption", "", 'C');
            // Sends reach the override through the parent's entry already; this
            // one (a plain function, with the non-virtual form for parent calls)
            // is what ::TRtDerived:KeyDown runs.
            c.add_method(
                "KeyDown", [](Object& s, Args a) { return static_cast<TDerived&>(s).KeyDown(a); },
                [](Object& s, Args a) { return static_cast<TDerived&>(s).TDerived::KeyDown(a); });
            return c;
        }();
        return c;
    }

    Value KeyDown(Args a) override { return Value("derived:") + a[0]; }
};

// Overrides KeyDown in C++ but has no registration of its own, to show that the entry of the
// parent is enough to reach it.
class TQuiet : public TBase {
public:
    explicit TQuiet(Class& cls) : TBase(cls) {}
    Value KeyDown(Args a) override { return Value("quiet:") + a[0]; }
};

class ClassTest : public RuntimeTest {};

TEST_F(ClassTest, CppOverrideIsReachedBySendAndByCall) {
    Value o(TDerived::klass().instantiate());
    TBase* base = object_cast<TBase>(o);
    ASSERT_NE(base, nullptr);
    EXPECT_NE(dynamic_cast<TDerived*>(base), nullptr);

    EXPECT_EQ(send(o, "KeyDown", {Value("a")}).str(), "derived:a");
    EXPECT_EQ(base->KeyDown({Value("b")}).str(), "derived:b");
    // ::TRtBase:KeyDown reaches the parent's own implementation.
    EXPECT_EQ(send_super(*base, TBase::klass(), intern("keydown"), {Value("c")}).str(), "base:c");

    // A C++ subclass that registers nothing still has its override reached.
    Class& quiet = Class::define("TRtQuiet", &TBase::klass(), &factory_of<TQuiet>);
    EXPECT_EQ(send(Value(quiet.instantiate()), "KeyDown", {Value("q")}).str(), "quiet:q");

    // A base-class object still answers with the base implementation.
    Value b(TBase::klass().instantiate());
    EXPECT_EQ(send(b, "KEYDOWN", {Value("d")}).str(), "base:d");
}

TEST_F(ClassTest, MessagesAndMembersIgnoreCase) {
    Value o(TDerived::klass().instantiate());
    for (const char* name : {"nTop", "NTOP", "ntop"}) {
        EXPECT_EQ(send(o, name).as_int(), 0) << name;
    }
    // A leading underscore turns a member name into its assignment message.
    EXPECT_EQ(send(o, "_NtOp", {Value(42)}).as_int(), 42); // assignment answers the value
    EXPECT_EQ(send(o, "nTop").as_int(), 42);
    EXPECT_EQ(object_cast<TBase>(o)->get("ntop").as_int(), 42);
    object_cast<TBase>(o)->set("cCaption", "Hello");
    EXPECT_EQ(send(o, "CCAPTION").str(), "Hello");
    // Inline block methods receive self first.
    EXPECT_EQ(send(o, "height").as_int(), 52);
    EXPECT_TRUE(send(o, "Paint").is_nil()); // virtual: empty
    EXPECT_EQ(class_name(o), "TRTDERIVED");
    EXPECT_EQ(send(o, "ClassName").str(), "TRTDERIVED");
    EXPECT_TRUE(send(o, "IsKindOf", {Value("trtbase")}).logical());
    // The relation holds in one direction: a derived object is a kind of its parent, but a parent
    // object is not a kind of the derived class.
    EXPECT_FALSE(is_kind_of(Value(TBase::klass().instantiate()), "TRtDerived"));
}

// An array is held by reference, so handing the declared initial value itself to the objects would
// make them share it. Instantiation has to give out a copy.
TEST_F(ClassTest, EachInstanceGetsItsOwnArrayInitialValue) {
    Value a(TBase::klass().instantiate());
    Value b(TBase::klass().instantiate());
    send(a, "aItems").array_ptr()->push_back(2);
    EXPECT_EQ(send(a, "aItems").len(), 2u);
    EXPECT_EQ(send(b, "aItems").len(), 1u);
}

TEST_F(ClassTest, TypedMembersRefuseOtherTypes) {
    // A row assigns a value, says what the error handler offers in its place, and gives the value
    // the member must hold afterwards. In the row with "yes" and "no" both are of the wrong type,
    // so the initial true stays.
    struct Case {
        const char* member;
        Value assigned;
        Value block_answer; // the substitute offered
        bool raises;
        Value stored;
    };
    const Case cases[] = {
        {"lVisible", false, Value(), false, false},
        {"lVisible", Value(), Value(), false, Value()}, // NIL is always accepted
        {"lVisible", 1, true, true, true},              // substitute of the right type is stored
        {"lVisible", "yes", "no", true, true},          // a wrong substitute leaves the old value
        {"nTop", Value::number(2.5, 1), Value(), false, Value::number(2.5, 1)},
        {"nTop", "3", 7, true, 7},
        {"cCaption", 3, "three", true, "three"},
        {"lRegistered", 1, false, true, false}, // typed class data too
        {"lRegistered", Value(), Value(), false, Value()},
    };
    for (const Case& c : cases) {
        // Some rows expect no error after rows that raised one, so this call also has to start the
        // error count afresh.
        answer_errors_with(c.block_answer);
        // A new object per row brings instance members back to their initial values. Class data is
        // not reset that way: lRegistered keeps false from its first row until the last row stores
        // NIL again.
        Value o(TDerived::klass().instantiate());
        std::string setter = std::string("_") + c.member;
        send(o, setter, {c.assigned});
        // A count of exactly 1 also shows that a substitute of the wrong type does not raise a
        // second error.
        EXPECT_EQ(error_count(), c.raises ? 1u : 0u) << c.member;
        EXPECT_TRUE(exact_equal(send(o, c.member), c.stored)) << c.member;
        if (c.raises) {
            EXPECT_EQ(last_error()->gencode(), EG_ARG);
            EXPECT_TRUE(last_error()->can_substitute());
        }
    }
}

TEST_F(ClassTest, ClassDataIsInheritedUntilRedeclared) {
    // No factory is given, so objects of this class are built by the one inherited from
    // TRtDerived.
    Class& leaf = Class::define("TRtLeaf", &TDerived::klass());
    leaf.add_class_data("nCount", 100);
    Value base(TBase::klass().instantiate());
    Value derived(TDerived::klass().instantiate());
    Value leaf_obj(leaf.instantiate());

    // TRtDerived does not declare nCount, so this writes the value that belongs to TRtBase. The
    // leaf declares its own and keeps 100.
    send(derived, "_nCount", {Value(5)});
    EXPECT_EQ(send(base, "nCount").as_int(), 5); // one value shared with the parent
    EXPECT_EQ(send(leaf_obj, "nCount").as_int(), 100);
    send(leaf_obj, "_nCount", {Value(7)});
    EXPECT_EQ(send(base, "nCount").as_int(), 5);
    EXPECT_EQ(TDerived::klass().class_data("NCOUNT")->as_int(), 5);
    // Back to the declared value, because the class stays defined for the tests that follow.
    send(base, "_nCount", {Value(1)});
}

TEST_F(ClassTest, EveryClassDescendsFromTheRootAndHasAHandle) {
    Value o(TDerived::klass().instantiate());
    EXPECT_TRUE(send(o, "IsKindOf", {Value("HBObject")}).logical());
    EXPECT_EQ(TBase::klass().parent(), &Class::root());
    EXPECT_EQ(Class::root().parent(), nullptr);

    std::uint32_t h = TDerived::klass().handle();
    EXPECT_GT(h, TBase::klass().handle()); // numbered in order of definition
    EXPECT_EQ(Class::by_handle(h), &TDerived::klass());
    EXPECT_EQ(call_function("__ClassName", {Value(h)}).str(), "TRTDERIVED");
    // Handles run from 1 to the number of classes, so one past the count and 0 are the nearest
    // values that name no class.
    EXPECT_EQ(Class::by_handle(Class::class_count() + 1), nullptr);
    EXPECT_EQ(Class::by_handle(0), nullptr);
}

// The child places a and b before the parent gains c. If c simply took the next place after a in
// the parent's layout, it would land on b in child objects, so reading b after writing c is the
// real check.
TEST_F(ClassTest, MembersAddedToAParentLaterGetTheirOwnSlots) {
    Class& parent = Class::define("TRtGrowParent");
    parent.add_data("a", 1);
    Class& child = Class::define("TRtGrowChild", &parent);
    child.add_data("b", 2);
    Value early(child.instantiate());
    parent.add_data("c", 3); // after the child took its layout

    Value o(child.instantiate());
    EXPECT_EQ(send(o, "a").as_int(), 1);
    EXPECT_EQ(send(o, "b").as_int(), 2);
    EXPECT_EQ(send(o, "c").as_int(), 3);
    send(o, "_c", {Value(30)});
    EXPECT_EQ(send(o, "b").as_int(), 2); // not sharing a slot with c

    // The initial value 3 is applied when an object is made, so an older object reads NIL.
    // Assigning still has to work, which means its storage grows on demand.
    EXPECT_TRUE(send(early, "c").is_nil()); // made before c existed
    send(early, "_c", {Value(4)});
    EXPECT_EQ(send(early, "c").as_int(), 4);
    EXPECT_EQ(send(early, "b").as_int(), 2);
}

TEST_F(ClassTest, UnknownMessagesRaise) {
    answer_errors_with("nothing");
    Value o(TBase::klass().instantiate());
    // The substitute from the error handler becomes the answer of the send.
    EXPECT_EQ(send(o, "NoSuchMessage", {Value(1)}).str(), "nothing");
    ASSERT_NE(last_error(), nullptr);
    EXPECT_EQ(last_error()->gencode(), EG_NOMETHOD);
    EXPECT_EQ(last_error()->subcode(), 1004);
    EXPECT_EQ(last_error()->operation(), "NOSUCHMESSAGE");
    EXPECT_EQ(last_error()->args().array_ptr()->at1(1).object_ptr(), o.object_ptr()); // self first

    // A failed assignment is reported with a code of its own, and the operation names the member
    // without the underscore.
    send(o, "_NoSuchMember", {Value(1)});
    EXPECT_EQ(last_error()->gencode(), EG_NOVARMETHOD);
    EXPECT_EQ(last_error()->operation(), "NOSUCHMEMBER");

    // A plain number has no class to search, yet it raises the same kind of error as an unknown
    // message. It is the third error, as the count below confirms.
    send(Value(3), "nTop"); // not an object at all
    EXPECT_EQ(last_error()->gencode(), EG_NOMETHOD);
    EXPECT_EQ(error_count(), 3u);
}

TEST_F(ClassTest, HasMsgAndSendMsgByName) {
    Value o(TDerived::klass().instantiate());
    EXPECT_TRUE(obj_has_msg(o, "keydown"));
    // The assignment form counts as a message in its own right.
    EXPECT_TRUE(obj_has_msg(o, "_nTop"));
    EXPECT_TRUE(obj_has_msg(o, "ClassName"));
    EXPECT_FALSE(obj_has_msg(o, "NeverDeclaredAnywhere"));
    EXPECT_FALSE(obj_has_msg(Value("text"), "nTop"));
    EXPECT_EQ(obj_send_msg(o, "KeyDown", {Value("x")}).str(), "derived:x");
    EXPECT_EQ(call_function("__OBJSENDMSG", {o, Value("KEYDOWN"), Value("y")}).str(), "derived:y");
    EXPECT_TRUE(call_function("__objHasMsg", {o, Value("ntop")}).logical());
}

TEST_F(ClassTest, ClassFunctionByName) {
    // Called for its side effect: the name can be looked up only once the class has been defined.
    TDerived::klass();
    Value o = class_instance("trtderived");
    ASSERT_NE(object_cast<TDerived>(o), nullptr); // the C++ type, not a plain object
    // Defining a class also makes a function of the same name available, and calling it answers an
    // object of that class.
    EXPECT_EQ(call_function("TRTDERIVED").object_ptr()->class_name(), "TRTDERIVED");

    answer_errors_with(Value());
    EXPECT_TRUE(class_instance("TNoSuchClass").is_nil());
    ASSERT_NE(last_error(), nullptr);
    EXPECT_EQ(last_error()->gencode(), EG_NOFUNC);
    EXPECT_EQ(last_error()->operation(), "TNOSUCHCLASS");
}

TEST_F(ClassTest, RuntimeSubclassWithBlockMethods) {
    // CLASS TRtScripted FROM TRtDerived, overriding KeyDown with a block that
    // calls ::TRtDerived:KeyDown.
    Class& c = Class::define("TRtScripted", &TDerived::klass());
    c.add_data("nClicks", 0, 'N');
    // The block receives self in front of the real arguments, and drop(1) takes it off again
    // before the parent call. Without that, the parent would get the object as its key. For "k"
    // the parent answers "derived:k", and the block puts "scripted/" before it.
    c.add_block_method("KeyDown", make_block([](Args a) {
                           Object& self = *a[0].object_ptr();
                           Value inherited =
                               send_super(self, TDerived::klass(), intern("KeyDown"), a.drop(1));
                           return Value("scripted/") + inherited;
                       }));
    Value o(c.instantiate());
    ASSERT_NE(object_cast<TDerived>(o), nullptr); // built by the C++ ancestor
    EXPECT_EQ(send(o, "KeyDown", {Value("k")}).str(), "scripted/derived:k");
    EXPECT_EQ(send(o, "_nClicks", {Value(2)}).as_int(), 2);
    EXPECT_EQ(send(o, "nTop").as_int(), 0); // inherited data still in place
    EXPECT_TRUE(send(o, "IsKindOf", {Value("TRTBASE")}).logical());
}

// The window holds the control in aItems and the control holds the window in oWnd, so neither
// count would reach zero when the locals go. Emptying the members of the window cuts one link, and
// that is enough to free both.
TEST_F(ClassTest, ClearMembersBreaksCycles) {
    // Other tests destroy objects of this class too, so the difference is compared and not the
    // total.
    int before = TBase::destroyed;
    {
        Value wnd(TBase::klass().instantiate());
        Value ctl(TBase::klass().instantiate());
        send(ctl, "_oWnd", {wnd});                       // points up
        send(wnd, "aItems").array_ptr()->push_back(ctl); // points down
        object_cast<TBase>(wnd)->clear_members();        // what End/Destroy does
    }
    EXPECT_EQ(TBase::destroyed - before, 2);
}

TEST_F(ClassTest, FramesFollowNestedSends) {
    Class& c = Class::define("TRtFrames");
    // The methods are lambdas without captures, so they leave their findings in statics for the
    // checks after the call.
    static std::string seen[4];
    static int line = 0;
    static std::size_t outer_params = 0;
    c.add_method("Outer", [](Object& self, Args) {
        // Set before the nested send, so that Inner can read it through proc_line(1). Getting 11
        // there and not 22 shows that the line is kept per frame.
        set_proc_line(11);
        return send(self, intern("Inner"), {Value(42), Value("x")});
    });
    c.add_method("Inner", [](Object&, Args) {
        set_proc_line(22);
        // Level 0 is the running method, 1 its caller and 2 the caller of that, here the MAIN
        // frame opened by the test.
        seen[0] = proc_name(0);
        seen[1] = proc_name(1);
        seen[2] = proc_name(2);
        line = proc_line(1);
        // Each frame keeps the parameters of its call, for the stack log.
        const Args mine = frame_at(0)->args();
        EXPECT_EQ(mine.pcount(), 2u);
        EXPECT_EQ(mine[0].as_int(), 42);
        outer_params = frame_at(1)->args().pcount();
        // A block made here is named after this method when it runs.
        Value blk = make_block([] { return Value(proc_name(0) + "|" + proc_name(1)); });
        // The running block has a frame of its own, named "(b)" plus the method that made it, so
        // the method itself moves up to level 1.
        seen[3] = blk().to_std_string();
        return Value(call_function("PROCNAME", {Value(1)}));
    });
    Value o(c.instantiate());
    Value r;
    {
        // The frame lasts until the end of this scope. It has to be closed before the checks
        // below, which expect an empty stack.
        Frame main("MAIN", "sample.prg", 5);
        r = send(o, "outer", {Value(1)});
    }
    // Outer was sent one argument and Inner two, so a 1 here shows that the nested call did not
    // overwrite the parameters of its caller.
    EXPECT_EQ(outer_params, 1u);
    EXPECT_EQ(seen[0], "TRTFRAMES:INNER");
    EXPECT_EQ(seen[1], "TRTFRAMES:OUTER");
    EXPECT_EQ(seen[2], "MAIN");
    EXPECT_EQ(line, 11);
    EXPECT_EQ(seen[3], "(b)TRTFRAMES:INNER|TRTFRAMES:INNER");
    // PROCNAME called from Inner counts from Inner, not from itself.
    EXPECT_EQ(r.str(), "TRTFRAMES:OUTER");
    EXPECT_EQ(frame_depth(), 0);
    EXPECT_EQ(proc_name(0), "");
}

} // namespace
