/*
 * Pins down what happens between a failing operation and its outcome: the error block's answer is
 * turned into a retry, a default, a substitute value or a BREAK. Tests install a block, provoke an
 * error through Flaky, an operator or a registered function, then check the result and what the
 * block or stderr received. sequence plays BEGIN SEQUENCE with its RECOVER, and guard_callback is
 * the boundary where a BREAK becomes a return value. The error block is shared runtime state, so
 * each test sets the one it needs and the fixture clears it afterwards.
 */
#include "fixture.h"

#include "runtime/frame.h"

#include <new>
#include <stdexcept>
#include <string_view>

using namespace kestrel::rt;

namespace {

class ErrorTest : public RuntimeTest {};

// An operation that can be retried: it fails until `fails` reaches zero.
struct Flaky {
    int fails;
    int attempts = 0;
    bool can_retry = true;
    // What the operation produced: "done", "default" or the substitute.
    Value run(ErrorInfo info) {
        auto attempt = [this] {
            ++attempts;
            // Tests the count before lowering it, so `fails` is the number of failures: with 2,
            // the attempts see 2, 1 and 0, and the third succeeds.
            return fails-- <= 0;
        };
        // Two routes lead to an outcome. Retry plus default without substitution goes through
        // retry_or_default; every other combination uses the explicit loop below, because only
        // there can a substitute value be returned.
        if (can_retry && info.can_default && !info.can_substitute)
            return retry_or_default(info, attempt) ? "done" : "default";
        info.can_retry = can_retry;
        // Made at the first failure and passed again on later rounds, so every launch in one run
        // gets the same Error object. An operation that succeeds at once creates none.
        Ref<Error> err;
        while (!attempt()) {
            if (!err)
                err = make_error(info);
            // Any action other than Default or Substitute goes round the loop for another attempt.
            // An abandoned operation leaves through the Break exception instead and never gets
            // past this call.
            RecoveryResult r = launch_error(*err);
            if (r.action == Recovery::Default)
                return "default";
            if (r.action == Recovery::Substitute)
                return r.value;
        }
        return "done";
    }
};

TEST_F(ErrorTest, BlockAnswersFollowTheProtocol) {
    struct Case {
        std::string_view what;
        Value answer;
        bool can_default, can_substitute;
        Value outcome; // NIL: the operation is abandoned with a BREAK
    };
    // The second and sixth rows allow a default but no substitute, so they run through
    // retry_or_default; the others take the loop in Flaky::run. A logical .F. is ambiguous: it
    // means "default" when that is allowed, and otherwise counts as an ordinary substitute value
    // if one is accepted.
    const Case cases[] = {
        {".T. retries", true, true, true, "done"},
        {".F. defaults", false, true, false, "default"},
        {"a value substitutes", "sub", false, true, "sub"},
        {".F. without CanDefault is a substitute", false, false, true, false},
        {".F. with nothing allowed fails", false, false, false, Value()},
        {"a value without CanSubstitute fails", "sub", true, false, Value()},
        {".T. without CanRetry fails", true, true, false, Value()},
    };
    for (const Case& c : cases) {
        set_error_block(make_block([](Args, Captures answer) { return answer[0]; }, c.answer));
        // One failure is enough for a retry to end in "done". can_retry is taken from the label,
        // so rewording a label that starts with ".T. without" changes what the case tests.
        Flaky op{1, 0, c.what.starts_with(".T. without") ? false : true};
        ErrorInfo info{
            .gencode = EG_OPEN, .can_default = c.can_default, .can_substitute = c.can_substitute};
        testing::internal::CaptureStderr();
        if (c.outcome.is_nil())
            EXPECT_THROW(op.run(info), Break) << c.what;
        else
            EXPECT_TRUE(exact_equal(op.run(info), c.outcome)) << c.what;
        testing::internal::GetCapturedStderr();
    }
}

TEST_F(ErrorTest, RetryCountsTries) {
    // {|e| e:Tries < 3}: the third failure takes the default.
    Value tries = Value::array();
    set_error_block(make_block(
        [](Args a, Captures seen) {
            // The captured array is the same one the test holds as `tries`, so each count pushed
            // here can be checked afterwards. Counts 1 and 2 answer .T. and retry; 3 answers .F.,
            // which takes the default.
            const int n = object_cast<Error>(a[0])->tries();
            seen[0].array_ptr()->push_back(n);
            return n < 3;
        },
        tries));
    Flaky never{1000};
    EXPECT_EQ(never.run({.gencode = EG_LOCK, .can_default = true}).str(), "default");
    EXPECT_EQ(never.attempts, 3);
    ASSERT_EQ(tries.len(), 3u);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(tries.array_ptr()->at1(i).as_int(), i);

    Flaky twice{2};
    EXPECT_EQ(twice.run({.gencode = EG_LOCK, .can_default = true}).str(), "done");
    // Failures 1 and 2 are both answered with a retry, and the third attempt succeeds before the
    // block would give up.
    EXPECT_EQ(twice.attempts, 3);
}

TEST_F(ErrorTest, ErrorBlockThatFailsItselfEndsInARecoveryFailure) {
    // {|e| 1 + "x"}: every evaluation raises again inside the block.
    int evaluations = 0;
    // The counter is captured by reference, so this block must not be evaluated after the test
    // returns; answer_errors_with replaces it further down.
    set_error_block(make_block([&evaluations](Args) {
        ++evaluations;
        return Value(1) + Value("x");
    }));
    testing::internal::CaptureStderr();
    Value r = sequence([] { return Value(1) / Value(0); }, [](const Value& e) { return e; });
    std::string printed = testing::internal::GetCapturedStderr();
    ASSERT_NE(object_cast<Error>(r), nullptr);
    // The recovered error is the "+" failure raised inside the block (1081), not the division that
    // started it. The nesting ends after eight evaluations.
    EXPECT_EQ(object_cast<Error>(r)->subcode(), 1081);
    EXPECT_EQ(evaluations, 8);
    EXPECT_NE(printed.find("Error recovery failure"), std::string::npos) << printed;

    // The nesting is counted down again on the way out.
    answer_errors_with(Value(0));
    // A nesting depth left at its limit would make this division fail too, instead of taking the
    // substitute 0.
    EXPECT_EQ((Value(1) / Value(0)).as_int(), 0);
    EXPECT_EQ(error_count(), 1u);
}

TEST_F(ErrorTest, StandardLibraryExceptionsBecomeRuntimeErrors) {
    // The return type is spelled out because a lambda that only throws would deduce void. The
    // names are registered in mixed case and called in capitals, so the lookup must not depend on
    // case.
    register_function("RtThrowsBadAlloc", [](Args) -> Value { throw std::bad_alloc(); });
    register_function("RtThrowsOutOfRange",
                      [](Args) -> Value { throw std::out_of_range("index 9"); });
    answer_errors_with(Value("sub"));
    EXPECT_EQ(call_function("RTTHROWSBADALLOC", {Value(1)}).str(), "sub");
    ASSERT_NE(last_error(), nullptr);
    EXPECT_EQ(last_error()->gencode(), EG_MEM);
    EXPECT_EQ(last_error()->operation(), "RTTHROWSBADALLOC");
    EXPECT_EQ(last_error()->args().len(), 1u);
    EXPECT_EQ(call_function("RTTHROWSOUTOFRANGE").str(), "sub");
    EXPECT_EQ(last_error()->description(), "index 9");
    // A BREAK still passes through to its RECOVER.
    register_function("RtBreaks", [](Args) -> Value { do_break("out"); });
    EXPECT_EQ(
        sequence([] { return call_function("RTBREAKS"); }, [](const Value& v) { return v; }).str(),
        "out");
}

TEST_F(ErrorTest, ErrorObjectIsARuntimeObject) {
    // e and ev refer to one Error object: what is assigned by message through ev is read back
    // through e's own accessors. A message with a leading underscore assigns; the plain name
    // reads.
    Ref<Error> e = error_new();
    Value ev(e);
    EXPECT_EQ(class_name(ev), "ERROR");
    EXPECT_EQ(send(ev, "GenCode").as_int(), 0);
    EXPECT_EQ(send(ev, "Severity").as_int(), ES_ERROR);
    EXPECT_TRUE(send(ev, "Description").is_string());
    EXPECT_FALSE(send(ev, "CanRetry").logical());
    send(ev, "_Cargo", {Value("note")});
    send(ev, "_SubSystem", {Value("KESTREL")});
    EXPECT_EQ(e->cargo().str(), "note");
    EXPECT_EQ(e->subsystem(), "KESTREL");
    EXPECT_TRUE(obj_has_msg(ev, "OSCODE"));
    EXPECT_TRUE(obj_has_msg(ev, "FileName"));

    EXPECT_TRUE(call_function("ERRORNEW").is_object());
    Value blk = make_block([] { return 1; });
    EXPECT_TRUE(call_function("ERRORBLOCK", {blk}).is_nil()); // answers the old one
    EXPECT_EQ(call_function("ERRORBLOCK").block_ptr(), blk.block_ptr());
}

TEST_F(ErrorTest, StandardDescriptionsFillAnEmptyOne) {
    EXPECT_EQ(make_error({.gencode = EG_ZERODIV})->description(), "Zero divisor");
    EXPECT_EQ(make_error({.gencode = EG_ARG, .description = "mine"})->description(), "mine");
    EXPECT_EQ(make_error({.gencode = EG_NOMETHOD})->subsystem(), "BASE");
}

TEST_F(ErrorTest, BreakIsRecoveredWithItsValue) {
    int after_break = 0;
    Value r = sequence(
        [&] {
            do_break("why");
            // Must not be reached: a BREAK leaves the body at once, so the counter stays 0.
            ++after_break;
            return Value(1);
        },
        [](const Value& v) { return v + Value("!"); });
    EXPECT_EQ(r.str(), "why!");
    EXPECT_EQ(after_break, 0);

    // BREAK() as a runtime function, and a body that finishes normally.
    r = sequence([] { return call_function("BREAK", {Value(7)}); },
                 [](const Value& v) { return v; });
    EXPECT_EQ(r.as_int(), 7);
    r = sequence([] { return 3; }, [](const Value&) { return 4; });
    EXPECT_EQ(r.as_int(), 3);
}

TEST_F(ErrorTest, SequenceUnwindsFrames) {
    Frame outer("OUTER");
    sequence(
        [] {
            // Both frames are popped as the BREAK unwinds, before the recover part runs, which is
            // why that part already finds OUTER at level 0.
            Frame inner("INNER");
            Frame deeper("DEEPER");
            do_break();
        },
        [](const Value&) { EXPECT_EQ(proc_name(0), "OUTER"); });
    EXPECT_EQ(proc_name(0), "OUTER");
}

TEST_F(ErrorTest, HandlerSeesItselfTheBlockAndTheFailingFunction) {
    // ErrorSys installs {|e| Handler(e)}; the handler reads the stack as the
    // report does: level 0 itself, 1 the error block, 2 where it failed.
    static std::string seen[3];
    // seen is static, so the lambda can write to it without a capture, and the function stays
    // valid if it remains registered after the test.
    register_function("RtCoreHandler", [](Args) {
        for (int i = 0; i < 3; ++i)
            seen[i] = proc_name(i);
        return Value(0);
    });
    {
        // This frame is gone by the time the block is evaluated, yet the stack shows
        // "(b)ERRORSYS": the block remembers the function in which it was made.
        Frame sys("ERRORSYS");
        set_error_block(make_block([](Args a) { return call_function("RTCOREHANDLER", a); }));
    }
    Frame failing("FAILING", "prog.prg", 12);
    EXPECT_EQ((Value(1) / Value(0)).as_int(), 0);
    EXPECT_EQ(seen[0], "RTCOREHANDLER");
    EXPECT_EQ(seen[1], "(b)ERRORSYS");
    EXPECT_EQ(seen[2], "FAILING");
    // The handler's and the block's levels have been popped again, so level 0 is FAILING with the
    // file and line given to its frame.
    EXPECT_EQ(proc_line(0), 12);
    EXPECT_EQ(proc_file(0), "prog.prg");
}

TEST_F(ErrorTest, ErrorBlockThatBreaksReachesTheRecover) {
    // The usual idiom: ErrorBlock({|e| Break(e)}) inside BEGIN SEQUENCE.
    set_error_block(make_block([](Args a) -> Value { do_break(a[0]); }));
    // The block breaks with the Error object itself, so the recover part can read its gencode.
    Value r = sequence([] { return Value(1) / Value(0); },
                       [](const Value& e) { return Value(object_cast<Error>(e)->gencode()); });
    EXPECT_EQ(r.as_int(), EG_ZERODIV);
}

TEST_F(ErrorTest, WithoutABlockTheOperationIsAbandoned) {
    testing::internal::CaptureStderr();
    Value r = sequence([] { return Value(1) + Value("x"); }, [](const Value& e) { return e; });
    std::string printed = testing::internal::GetCapturedStderr();
    // With no block the report goes to stderr, and the BREAK carries the Error to the recover
    // part.
    ASSERT_NE(object_cast<Error>(r), nullptr);
    EXPECT_EQ(object_cast<Error>(r)->subcode(), 1081);
    EXPECT_NE(printed.find("BASE/1081"), std::string::npos) << printed;
}

TEST_F(ErrorTest, CallbackGuardKeepsBreaksOutOfPlatformCode) {
    answer_errors_with(false);
    // No sequence surrounds this BREAK. The guard turns it into a runtime error with operation
    // BREAK and the break value as argument, then returns the fallback -1.
    long r = guard_callback(
        []() -> long {
            do_break("escaped");
            return 1;
        },
        -1L);
    EXPECT_EQ(r, -1);
    ASSERT_EQ(error_count(), 1u);
    EXPECT_EQ(last_error()->operation(), "BREAK");
    EXPECT_TRUE(last_error()->args().array_ptr()->at1(1).str() == "escaped");

    // An error block that itself breaks is stopped by the guard as well.
    set_error_block(make_block([](Args a) -> Value { do_break(a[0]); }));
    EXPECT_EQ(guard_callback([] { return (Value(1) / Value(0)).as_int(); }, std::int64_t(-2)), -2);

    // No block at all: reported once on stderr, nothing thrown.
    set_error_block(Value());
    testing::internal::CaptureStderr();
    EXPECT_EQ(guard_callback([] { return (Value("a") * Value(1)).as_int(); }, std::int64_t(-3)),
              -3);
    std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("BASE/1083"), std::string::npos);

    // Ordinary C++ exceptions are routed too.
    answer_errors_with(false);
    EXPECT_EQ(guard_callback([]() -> int { throw std::runtime_error("boom"); }, 5), 5);
    ASSERT_NE(last_error(), nullptr);
    EXPECT_EQ(last_error()->description(), "boom");
}

} // namespace
