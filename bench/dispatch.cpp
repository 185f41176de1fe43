// Message dispatch and value copies against the C++ they stand in for.
//
// send/kestrel   a send by interned symbol to a method registered for a C++
//                virtual (the framework's HandleEvent path)
// send/virtual   the same virtual called directly through a base pointer
// value_copy/kestrel      copying a Value that holds a string (or array)
// value_copy/shared_ptr   copying a std::shared_ptr<std::string>
#include "runtime/object.h"
#include "runtime/value.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace kestrel::rt;

namespace {

class TWidget : public Object {
public:
    explicit TWidget(Class& cls) : Object(cls) {}
    virtual Value Paint(Args args) = 0;
};

// Two implementations, both used, and kept out of line: the baseline must be
// a real indirect call, as it is for the framework's classes, not one the
// compiler could resolve or inline.
class TButton : public TWidget {
public:
    explicit TButton(Class& cls) : TWidget(cls) {}
    [[gnu::noinline]] Value Paint(Args args) override {
        hits_ += std::int64_t(args.pcount());
        return Value(hits_);
    }

private:
    std::int64_t hits_ = 0;
};

class TLabel : public TWidget {
public:
    explicit TLabel(Class& cls) : TWidget(cls) {}
    [[gnu::noinline]] Value Paint(Args) override { return Value(); }
};

Class& widget_class(const char* name, Factory factory) {
    Class& c = Class::define(name, nullptr, factory);
    // A realistic table: a few dozen data members and methods around the
    // one being sent.
    for (int i = 0; i < 40; ++i)
        c.add_data("nData" + std::to_string(i), i);
    for (int i = 0; i < 40; ++i)
        c.add_virtual("Method" + std::to_string(i));
    c.add_method("Paint", &TWidget::Paint);
    return c;
}

Ref<Object> make_widget(bool button) {
    static Class& buttons = widget_class("TBENCHBUTTON", &factory_of<TButton>);
    static Class& labels = widget_class("TBENCHLABEL", &factory_of<TLabel>);
    return (button ? buttons : labels).instantiate();
}

void send_kestrel(benchmark::State& state) {
    bool button = true;
    benchmark::DoNotOptimize(button);
    Ref<Object> label = make_widget(false);
    Ref<Object> obj = make_widget(button);
    const Symbol paint = intern("Paint");
    const Value arg[] = {Value(1)};
    const Args args(arg);
    for (auto _ : state) {
        Value r = send(*obj, paint, args);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(send_kestrel)->Name("send/kestrel");

void send_virtual(benchmark::State& state) {
    bool button = true;
    benchmark::DoNotOptimize(button);
    Ref<Object> label = make_widget(false);
    Ref<Object> obj = make_widget(button);
    TWidget* widget = static_cast<TWidget*>(obj.get());
    benchmark::DoNotOptimize(widget);
    const Value arg[] = {Value(1)};
    const Args args(arg);
    for (auto _ : state) {
        Value r = widget->Paint(args);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(send_virtual)->Name("send/virtual");

void value_copy_kestrel(benchmark::State& state) {
    Value v = state.range(0) == 0 ? Value("a string long enough to live on the heap")
                                  : Value::array({1, 2, 3});
    for (auto _ : state) {
        Value c = v;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(value_copy_kestrel)->Name("value_copy/kestrel")->Arg(0)->Arg(1);

void value_copy_shared_ptr(benchmark::State& state) {
    auto v = std::make_shared<std::string>("a string long enough to live on the heap");
    for (auto _ : state) {
        std::shared_ptr<std::string> c = v;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(value_copy_shared_ptr)->Name("value_copy/shared_ptr")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
