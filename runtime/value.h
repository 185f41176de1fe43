// The runtime's dynamic value and the heap objects it can hold.
//
// A Value is 16 bytes: a type tag with the number's display width and
// decimals, and one 8-byte payload. Scalars (NIL, logical, number, date,
// pointer) live inside it; strings, arrays, hashes, blocks and objects are
// intrusively reference-counted heap objects, so copying a Value costs one
// increment and never copies the payload.
//
// Reference counts are not atomic: the runtime lives on the GUI thread, like
// everything above it.
//
// Arrays, hashes, blocks and objects are containers: they hold other
// values, so they can form cycles that counting never frees. Every container
// is on the collector's list from construction to destruction, and reports
// what it holds; runtime/collector.h reclaims groups that only hold each
// other.
//
// Arrays are 1-based at the xBase surface. In C++ the `at1`/`set1` accessors
// take xBase positions (1 = first) and check them; `operator[]` is the plain
// 0-based C++ view.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kestrel::rt {

class Value;
class Container;
class Reference;
class Object;
class Class;

// ---------------------------------------------------------------------------
// Intrusive reference counting

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    void retain() const noexcept { ++refs_; }
    void release() const noexcept {
        if (--refs_ == 0)
            destroy();
    }
    std::uint32_t ref_count() const noexcept { return refs_; }

protected:
    virtual ~RefCounted() = default;

private:
    // Strings allocate header and bytes in one block and free it themselves.
    virtual void destroy() const noexcept { delete this; }

    mutable std::uint32_t refs_ = 0;
};

// A counting pointer to a RefCounted object. Ref<T>(p) adopts a new or
// shared object and adds a reference.
template <class T>
class Ref {
public:
    Ref() noexcept = default;
    Ref(std::nullptr_t) noexcept {}
    explicit Ref(T* p) noexcept : p_(p) {
        if (p_)
            p_->retain();
    }
    Ref(const Ref& o) noexcept : Ref(o.p_) {}
    Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) noexcept : Ref(o.get()) {}
    ~Ref() {
        if (p_)
            p_->release();
    }
    Ref& operator=(Ref o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    bool operator==(const Ref& o) const noexcept { return p_ == o.p_; }

    // Hands the reference to the caller, who must release it.
    T* leak() noexcept { return std::exchange(p_, nullptr); }

private:
    T* p_ = nullptr;
};

template <class T, class... A>
Ref<T> make_ref(A&&... a) {
    return Ref<T>(new T(std::forward<A>(a)...));
}

// ---------------------------------------------------------------------------
// Symbols: message and function names interned once, in upper case. A
// symbol compares and hashes as its small id; id 0 is "no symbol".

class Symbol {
public:
    constexpr Symbol() noexcept = default;
    constexpr explicit Symbol(std::uint32_t id) noexcept : id_(id) {}

    constexpr std::uint32_t id() const noexcept { return id_; }
    constexpr explicit operator bool() const noexcept { return id_ != 0; }
    constexpr bool operator==(const Symbol&) const noexcept = default;

    // The interned upper-case name ("" for the empty symbol). The view is
    // NUL-terminated and stays valid for the life of the process.
    std::string_view name() const noexcept;

private:
    std::uint32_t id_ = 0;
};

// Interns a name: case-insensitive, so intern("Paint") == intern("PAINT").
Symbol intern(std::string_view name);
// The symbol of a name already interned, or the empty symbol. Never adds.
Symbol find_symbol(std::string_view name) noexcept;
// Number of symbols so far, plus one for the empty symbol.
std::uint32_t symbol_count() noexcept;

// ASCII upper case, as the runtime folds names.
std::string upper(std::string_view s);

// ---------------------------------------------------------------------------
// Containers

class GcVisitor;

namespace detail {
// The collector's list of containers (newest first), how many there are, and
// the count at which an automatic collection is due. GUI thread only.
//
// The list's links are stored inverted, so that LeakSanitizer does not take
// the list for a reference: a container nothing holds still shows as a leak.
extern std::uintptr_t gc_first;
extern std::size_t gc_tracked;
extern std::size_t gc_due;
inline std::uintptr_t gc_hide(const Container* c) noexcept {
    return ~reinterpret_cast<std::uintptr_t>(c);
}
inline Container* gc_unhide(std::uintptr_t link) noexcept {
    return reinterpret_cast<Container*>(~link);
}
// Runs or schedules the collection that became due (runtime/collector.cpp).
void gc_threshold_passed() noexcept;
} // namespace detail

// A heap value that holds other Values. It joins the collector's list when
// made and leaves it when destroyed; in between it must report every Value
// it holds (gc_traverse) and be able to drop them all (gc_clear). A Value
// it holds but does not report only keeps its target alive for ever, like
// any reference from outside; nothing is freed wrongly.
class Container : public RefCounted {
public:
    Container() noexcept : gc_next_(detail::gc_first) {
        if (Container* next = detail::gc_unhide(gc_next_))
            next->gc_prev_ = detail::gc_hide(this);
        detail::gc_first = detail::gc_hide(this);
        if (++detail::gc_tracked >= detail::gc_due) [[unlikely]]
            detail::gc_threshold_passed();
    }

protected:
    ~Container() override {
        Container* prev = detail::gc_unhide(gc_prev_);
        Container* next = detail::gc_unhide(gc_next_);
        if (prev)
            prev->gc_next_ = gc_next_;
        else
            detail::gc_first = gc_next_;
        if (next)
            next->gc_prev_ = gc_prev_;
        --detail::gc_tracked;
    }

    // Shows the visitor every Value the container holds.
    virtual void gc_traverse(GcVisitor& visit) noexcept = 0;
    // Drops every Value it holds (to NIL, or an empty container).
    virtual void gc_clear() noexcept = 0;

private:
    friend class GcVisitor;
    friend struct Collector;

    Container* gc_next() const noexcept { return detail::gc_unhide(gc_next_); }

    // The collector's scratch count; declared first so that it fills the
    // padding after the reference count.
    std::uint32_t gc_refs_ = 0;
    std::uintptr_t gc_prev_ = detail::gc_hide(nullptr);
    std::uintptr_t gc_next_;
};

// ---------------------------------------------------------------------------
// Heap payloads

// Immutable, binary-safe bytes (embedded NULs are fine). Header and bytes are
// one allocation; there is always a NUL after the last byte for C callers.
class String final : public RefCounted {
public:
    static Ref<String> make(std::string_view bytes);
    static Ref<String> empty() noexcept;

    std::size_t size() const noexcept { return size_; }
    const char* data() const noexcept { return reinterpret_cast<const char*>(this + 1); }
    std::string_view view() const noexcept { return {data(), size_}; }

private:
    explicit String(std::size_t n) noexcept : size_(n) {}
    void destroy() const noexcept override;
    char* bytes() noexcept { return reinterpret_cast<char*>(this + 1); }

    std::size_t size_;
};

class Array final : public Container {
public:
    Array() = default;
    explicit Array(std::size_t n);
    Array(std::initializer_list<Value> items);
    explicit Array(std::vector<Value> items);
    ~Array() override;

    std::size_t size() const noexcept;
    bool empty() const noexcept;

    // 0-based C++ view, unchecked.
    Value& operator[](std::size_t i) noexcept;
    const Value& operator[](std::size_t i) const noexcept;

    // xBase positions (1 = first). Out of range raises a bound error through
    // the error system; its substitute (or NIL) is what at1 answers, and set1
    // then stores nothing.
    Value at1(std::int64_t n) const;
    void set1(std::int64_t n, Value v);
    bool valid1(std::int64_t n) const noexcept;

    void push_back(Value v);
    void resize(std::size_t n);
    // 1-based insert/delete with AIns/ADel semantics: the size is unchanged,
    // the last element falls off (AIns) or NIL fills the end (ADel).
    void ins1(std::int64_t n);
    void del1(std::int64_t n);
    // 0-based true insert and erase, growing and shrinking.
    void insert(std::size_t i, Value v);
    void erase(std::size_t i);
    void clear() noexcept;

    std::vector<Value>& items() noexcept { return items_; }
    const std::vector<Value>& items() const noexcept { return items_; }
    std::vector<Value>::iterator begin() noexcept;
    std::vector<Value>::iterator end() noexcept;
    std::vector<Value>::const_iterator begin() const noexcept;
    std::vector<Value>::const_iterator end() const noexcept;

    // A shallow copy (ACopy of the whole array) and a deep one (AClone).
    Ref<Array> copy() const;
    Ref<Array> clone() const;

private:
    void gc_traverse(GcVisitor& visit) noexcept override;
    void gc_clear() noexcept override;

    std::vector<Value> items_;
};

// Arguments of a function, method or block call. Missing arguments read as
// NIL; pcount() is the number the caller really passed.
class Args {
public:
    constexpr Args() noexcept = default;
    constexpr Args(std::span<const Value> v) noexcept : v_(v) {}
    // Only for the duration of a call: the list dies with the expression.
    Args(std::initializer_list<Value> v) noexcept;
    Args(const std::vector<Value>& v) noexcept;

    std::size_t pcount() const noexcept { return v_.size(); }
    std::size_t size() const noexcept { return v_.size(); }
    // 0-based: args[0] is the first parameter.
    const Value& operator[](std::size_t i) const noexcept;
    std::span<const Value> span() const noexcept { return v_; }
    std::span<const Value>::iterator begin() const noexcept;
    std::span<const Value>::iterator end() const noexcept;
    // The arguments after the first n.
    Args drop(std::size_t n) const noexcept;

private:
    std::span<const Value> v_;
};

// A code block: a ref-counted callable over a span of Values. A block
// remembers the function or method it was made in; evaluating it pushes a
// frame named after that one, "(b)NAME", as xBase shows blocks on the stack.
//
// What a block holds lives in its capture list, where the collector sees it:
// the code reads (and may assign) captures() at each evaluation, so a
// capture reassigned between two evaluations is seen by the second.
class Block : public Container {
public:
    Block() noexcept;
    virtual Value call(Args args) = 0;

    // The captured values, in the order they were given when the block was
    // made. Empty for a block that captures nothing.
    virtual std::span<Value> captures() noexcept { return {}; }

    // The frame identity of the maker (see FrameRecord).
    const void* origin() const noexcept { return origin_; }
    std::uint32_t origin_method() const noexcept { return origin_method_; }

private:
    void gc_traverse(GcVisitor& visit) noexcept final;
    void gc_clear() noexcept final;

    const void* origin_ = nullptr;
    std::uint32_t origin_method_ = 0;
};

// Ordered key -> value map. Keys are strings (case-sensitive), numbers
// (1 and 1.0 are the same key), dates, logicals or pointers; insertion order
// is kept and is the iteration order.
class Hash final : public Container {
public:
    Hash();
    ~Hash() override;

    std::size_t size() const noexcept;
    bool has(const Value& key) const noexcept;
    // NIL when the key is absent.
    Value get(const Value& key) const;
    const Value* find(const Value& key) const noexcept;
    // Adds or replaces; false (and nothing stored) when the key's type cannot
    // be a key.
    bool set(const Value& key, Value v);
    bool remove(const Value& key);
    void clear() noexcept;

    // 0-based positions in insertion order.
    const Value& key_at(std::size_t i) const noexcept;
    const Value& value_at(std::size_t i) const noexcept;
    Value& value_at(std::size_t i) noexcept;

    static bool valid_key(const Value& key) noexcept;

private:
    void gc_traverse(GcVisitor& visit) noexcept override;
    void gc_clear() noexcept override;

    struct Impl;
    std::unique_ptr<Impl> impl_; // opaque so this header stays light
};

// ---------------------------------------------------------------------------
// Value

enum class Type : std::uint8_t {
    Nil,
    Logical,
    Number,
    Date,
    Pointer,
    // Everything from here on is a RefCounted payload, and everything after
    // String a Container.
    String,
    Array,
    Block,
    Object,
    Hash,
    Reference,
};

class Value {
public:
    // Number display widths as xBase gives them: integers and doubles
    // below 10 integer digits get 10, larger ones 20. The width counts the
    // integer part (with its sign); Str adds "." and the decimals after it.
    static constexpr std::uint8_t kDefaultWidth = 10;
    static constexpr std::uint8_t kWideWidth = 20;

    Value() noexcept : u_{} {}
    Value(std::nullptr_t) noexcept : u_{} {}
    Value(bool b) noexcept : type_(Type::Logical) { u_.b = b; }
    Value(int i) noexcept : Value(std::int64_t(i), int_width(i), 0) {}
    Value(unsigned i) noexcept : Value(std::int64_t(i), int_width(i), 0) {}
    Value(long i) noexcept : Value(std::int64_t(i), int_width(i), 0) {}
    Value(long long i) noexcept : Value(std::int64_t(i), int_width(i), 0) {}
    Value(unsigned long i) noexcept : Value(std::int64_t(i), int_width(std::int64_t(i)), 0) {}
    // A double takes SET DECIMALS as its decimals, as computed values do.
    Value(double d) noexcept;
    Value(const char* s) : Value(std::string_view(s ? s : "")) {}
    Value(char* s) : Value(static_cast<const char*>(s)) {}
    Value(std::string_view s);
    Value(const std::string& s) : Value(std::string_view(s)) {}
    // A null Ref gives NIL ("" for a string).
    Value(Ref<String> s) noexcept;
    Value(Ref<Array> a) noexcept : Value(adopt(Type::Array, a.leak())) {}
    Value(Ref<Block> b) noexcept : Value(adopt(Type::Block, b.leak())) {}
    Value(Ref<Hash> h) noexcept : Value(adopt(Type::Hash, h.leak())) {}
    Value(Ref<Object> o) noexcept;
    Value(Ref<Reference> r) noexcept;
    // Any C++ subclass of Object (Ref<Error>, Ref<TWindow>, ...).
    template <class T,
              class = std::enable_if_t<!std::is_same_v<T, Object> && std::is_base_of_v<Object, T>>>
    Value(const Ref<T>& o) noexcept : Value(Ref<Object>(o)) {}
    // Guard against a stray pointer silently becoming a logical.
    template <class T>
    Value(T*) = delete;

    static Value integer(std::int64_t i, int width = -1) noexcept; // -1: the default width
    static Value number(double d, int width, int decimals) noexcept;
    // A double with given decimals and the default width for its size.
    static Value number(double d, int decimals) noexcept;
    static Value date(std::int32_t julian) noexcept;
    static Value empty_date() noexcept { return date(0); }
    static Value pointer(void* p) noexcept;
    static Value string(std::string_view bytes) { return Value(bytes); }
    static Value array(std::size_t n = 0);
    static Value array(std::initializer_list<Value> items);
    static Value hash();

    Value(const Value& o) noexcept
        : type_(o.type_), dec_(o.dec_), width_(o.width_), dbl_(o.dbl_), u_(o.u_) {
        if (heap())
            u_.r->retain();
    }
    Value(Value&& o) noexcept
        : type_(o.type_), dec_(o.dec_), width_(o.width_), dbl_(o.dbl_), u_(o.u_) {
        o.type_ = Type::Nil;
    }
    Value& operator=(const Value& o) noexcept {
        Value t(o);
        swap(t);
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        Value t(std::move(o));
        swap(t);
        return *this;
    }
    ~Value() {
        if (heap())
            u_.r->release();
    }
    void swap(Value& o) noexcept {
        std::swap(type_, o.type_);
        std::swap(dec_, o.dec_);
        std::swap(width_, o.width_);
        std::swap(dbl_, o.dbl_);
        std::swap(u_, o.u_);
    }

    Type type() const noexcept { return type_; }
    // The ValType() letter: U L N C D A B O P H.
    char valtype() const noexcept;

    bool is_nil() const noexcept { return type_ == Type::Nil; }
    bool is_logical() const noexcept { return type_ == Type::Logical; }
    bool is_number() const noexcept { return type_ == Type::Number; }
    bool is_string() const noexcept { return type_ == Type::String; }
    bool is_date() const noexcept { return type_ == Type::Date; }
    bool is_array() const noexcept { return type_ == Type::Array; }
    bool is_block() const noexcept { return type_ == Type::Block; }
    bool is_object() const noexcept { return type_ == Type::Object; }
    bool is_pointer() const noexcept { return type_ == Type::Pointer; }
    bool is_hash() const noexcept { return type_ == Type::Hash; }
    bool is_reference() const noexcept { return type_ == Type::Reference; }

    // Numbers: is_int() tells the integer form from the double form.
    bool is_int() const noexcept { return type_ == Type::Number && !dbl_; }
    bool is_double() const noexcept { return type_ == Type::Number && dbl_; }
    int width() const noexcept { return width_; }
    int decimals() const noexcept { return dec_; }
    // Same number, other display width/decimals.
    Value with_format(int width, int decimals) const noexcept;

    // Accessors answer a neutral value for another type (false, 0, "", 0,
    // nullptr) so that callers which checked the type stay short.
    bool logical() const noexcept { return type_ == Type::Logical && u_.b; }
    std::int64_t as_int() const noexcept; // doubles truncate toward zero
    double as_double() const noexcept;
    std::int32_t julian() const noexcept { return type_ == Type::Date ? u_.jd : 0; }
    void* ptr() const noexcept { return type_ == Type::Pointer ? u_.p : nullptr; }
    std::string_view str() const noexcept;
    std::size_t len() const noexcept; // string bytes, array/hash elements
    std::string to_std_string() const { return std::string(str()); }

    Array* array_ptr() const noexcept {
        return type_ == Type::Array ? static_cast<Array*>(u_.r) : nullptr;
    }
    Block* block_ptr() const noexcept {
        return type_ == Type::Block ? static_cast<Block*>(u_.r) : nullptr;
    }
    Hash* hash_ptr() const noexcept {
        return type_ == Type::Hash ? static_cast<Hash*>(u_.r) : nullptr;
    }
    String* string_ptr() const noexcept {
        return type_ == Type::String ? static_cast<String*>(u_.r) : nullptr;
    }
    Object* object_ptr() const noexcept;
    // The container behind an array, block, object or hash; nullptr for
    // anything else.
    Container* container_ptr() const noexcept {
        return type_ > Type::String ? static_cast<Container*>(u_.r) : nullptr;
    }
    Reference* reference_ptr() const noexcept;
    // What a by-reference argument refers to; any other value is itself.
    const Value& deref() const noexcept;
    Ref<Array> array_ref() const noexcept { return Ref<Array>(array_ptr()); }
    Ref<Object> object_ref() const noexcept;

    // Evaluates a block (Eval). Anything else raises "no exported method
    // EVAL" through the error system.
    Value eval(Args args = {}) const;
    template <class... A>
    Value operator()(A&&... a) const {
        if constexpr (sizeof...(A) == 0) {
            return eval();
        } else {
            const Value args[] = {Value(std::forward<A>(a))...};
            return eval(Args(std::span<const Value>(args)));
        }
    }

    // Same type and exactly equal (the xBase "==" without its type error);
    // heap values compare by identity except strings.
    bool same(const Value& o) const noexcept;
    bool operator==(const Value& o) const noexcept { return same(o); }

private:
    Value(std::int64_t i, std::uint8_t w, std::uint8_t d) noexcept
        : type_(Type::Number), dec_(d), width_(w) {
        u_.i = i;
    }
    Value(Type t, RefCounted* r) noexcept : type_(t) { u_.r = r; }
    static Value adopt(Type t, RefCounted* r) noexcept { return r ? Value(t, r) : Value(); }
    static constexpr std::uint8_t int_width(std::int64_t i) noexcept {
        return (i <= -1000000000LL || i >= 10000000000LL) ? kWideWidth : kDefaultWidth;
    }
    bool heap() const noexcept { return type_ >= Type::String; }

    friend class ValueAccess;

    Type type_ = Type::Nil;
    std::uint8_t dec_ = 0;
    std::uint8_t width_ = 0;
    bool dbl_ = false;
    union Payload {
        bool b;
        std::int64_t i;
        double d;
        std::int32_t jd;
        void* p;
        RefCounted* r;
    } u_;
};

static_assert(sizeof(Value) == 16);

// A by-reference argument, xBase's @var: one cell that the caller passes
// and the callee assigns through, so the caller reads the callee's answer
// from it afterwards. ValType and the conversions see the value inside.
//
//     rt::Value handle = rt::make_reference(0);
//     REGOPENKEYEX({root, "Software\\App", 0x3F, handle});
//     HKEY h = value_handle<HKEY>(handle.deref());
class Reference final : public Container {
public:
    explicit Reference(Value v) noexcept : value(std::move(v)) {}
    Value value;

private:
    void gc_traverse(GcVisitor& visit) noexcept override;
    void gc_clear() noexcept override;
};

inline Reference* Value::reference_ptr() const noexcept {
    return type_ == Type::Reference ? static_cast<Reference*>(u_.r) : nullptr;
}
inline const Value& Value::deref() const noexcept {
    return type_ == Type::Reference ? static_cast<const Reference*>(u_.r)->value : *this;
}

// A new reference holding `initial`.
Value make_reference(Value initial = {});
// Stores `v` through a by-reference argument; an argument passed by value
// is left alone, as an assignment to a parameter changes only the callee.
void assign_ref(const Value& arg, Value v);

inline Args::Args(std::initializer_list<Value> v) noexcept : v_(v.begin(), v.size()) {}
inline Args::Args(const std::vector<Value>& v) noexcept : v_(v.data(), v.size()) {}

inline const Value& Args::operator[](std::size_t i) const noexcept {
    static const Value nil;
    return i < v_.size() ? v_[i] : nil;
}

// Defined here, once Value is complete: some compilers instantiate the
// container members a class body uses at the end of that class.
inline std::span<const Value>::iterator Args::begin() const noexcept {
    return v_.begin();
}
inline std::span<const Value>::iterator Args::end() const noexcept {
    return v_.end();
}
inline Args Args::drop(std::size_t n) const noexcept {
    return n >= v_.size() ? Args() : Args(v_.subspan(n));
}

inline std::size_t Array::size() const noexcept {
    return items_.size();
}
inline bool Array::empty() const noexcept {
    return items_.empty();
}
inline bool Array::valid1(std::int64_t n) const noexcept {
    return n >= 1 && std::size_t(n) <= items_.size();
}
inline std::vector<Value>::iterator Array::begin() noexcept {
    return items_.begin();
}
inline std::vector<Value>::iterator Array::end() noexcept {
    return items_.end();
}
inline std::vector<Value>::const_iterator Array::begin() const noexcept {
    return items_.begin();
}
inline std::vector<Value>::const_iterator Array::end() const noexcept {
    return items_.end();
}

inline Value& Array::operator[](std::size_t i) noexcept {
    return items_[i];
}
inline const Value& Array::operator[](std::size_t i) const noexcept {
    return items_[i];
}

// ---------------------------------------------------------------------------
// The collector's view of a container

// What gc_traverse is given: a container passes it every Value it holds.
// Only the collector makes one.
class GcVisitor {
public:
    void operator()(const Value& v) noexcept {
        if (Container* c = v.container_ptr())
            reach(*c);
    }
    void operator()(std::span<const Value> values) noexcept {
        for (const Value& v : values)
            (*this)(v);
    }

private:
    friend struct Collector;
    // The count of a container known to be alive (reachable from outside,
    // or not to be looked at in this collection).
    static constexpr std::uint32_t kAlive = 0xFFFFFFFFu;
    enum class Pass : std::uint8_t { Subtract, Mark };
    GcVisitor(Pass pass, std::vector<Container*>* stack) noexcept : pass_(pass), stack_(stack) {}

    void reach(Container& c) noexcept {
        if (c.gc_refs_ == kAlive)
            return;
        if (pass_ == Pass::Subtract) {
            --c.gc_refs_;
            return;
        }
        c.gc_refs_ = kAlive;
        stack_->push_back(&c);
    }

    Pass pass_;
    std::vector<Container*>* stack_;
};

// ---------------------------------------------------------------------------
// Blocks from C++
//
// A block's code is a C++ callable that holds no Value of its own: whatever
// the block needs to keep (the window it names, an array it fills) is a
// capture, given to make_block after the code and read back through the
// Captures the code receives. The code may capture references, pointers and
// plain numbers; make_block refuses code that owns anything (a Value, a Ref,
// a string), so that no reference hides from the collector:
//
//     make_block([](Args a, Captures c) { return send(c[0], "End"); }, dialog);

// A block's captured values, as its code sees them: c[0] is the first value
// given to make_block after the code. Assigning one changes the capture.
using Captures = std::span<Value>;

template <class F, std::size_t N>
class FunctionBlock final : public Block {
    static_assert(std::is_trivially_copyable_v<F> && std::is_trivially_destructible_v<F>,
                  "a block's code may not own a Value, Ref or string: pass it to make_block as a "
                  "capture and read it from the Captures argument");
    static_assert(N == 0 || std::is_invocable_v<F&, Args, Captures>,
                  "a block with captures takes (Args, Captures)");

public:
    template <class... C>
    explicit FunctionBlock(F f, C&&... captures)
        : f_(std::move(f)), captures_{Value(std::forward<C>(captures))...} {}

    Value call(Args args) override {
        if constexpr (std::is_invocable_v<F&, Args, Captures>)
            return result(f_, args, Captures(captures_));
        else if constexpr (std::is_invocable_v<F&, Args>)
            return result(f_, args);
        else
            return result(f_);
    }
    std::span<Value> captures() noexcept override { return captures_; }

private:
    template <class... A>
    static Value result(F& f, A&&... a) {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, A...>>) {
            f(std::forward<A>(a)...);
            return Value();
        } else {
            return Value(f(std::forward<A>(a)...));
        }
    }

    F f_;
    std::array<Value, N> captures_;
};

// A block from a callable taking (Args, Captures), (Args) or nothing and
// answering something a Value can be built from (or nothing), with the
// given values as its captures.
template <class F, class... C>
Value make_block(F f, C&&... captures) {
    return Value(Ref<Block>(new FunctionBlock<std::decay_t<F>, sizeof...(C)>(
        std::move(f), std::forward<C>(captures)...)));
}

// A setget block over a C++ variable: evaluated with no argument it answers
// the variable, with one it assigns it (and answers the new value). The
// variable must outlive the block.
Value setget_block(Value& var);
Value setget_block(bool& var);
Value setget_block(std::int64_t& var);
Value setget_block(double& var);
Value setget_block(std::string& var);

// Evaluates a block; non-blocks raise the EVAL error.
Value eval(const Value& block, Args args = {});

// ---------------------------------------------------------------------------
// Operators with xBase typing
//
// int op int stays int unless it overflows or (for /) divides inexactly.
// + and - of doubles keep the larger decimals, * adds them, / and the
// modulus of doubles take SET DECIMALS. date + n, n + date, date - n give a
// date; date - date gives days; string + string joins; string - string
// moves the left side's trailing blanks to the end of the result. A bad
// operand pair raises an argument error (BASE 1081..1085) and zero divisors
// a zero-divide error (BASE 1340/1341); the error block's substitute is the
// result.

Value operator+(const Value& a, const Value& b);
Value operator-(const Value& a, const Value& b);
Value operator*(const Value& a, const Value& b);
Value operator/(const Value& a, const Value& b);
Value operator%(const Value& a, const Value& b);
Value operator-(const Value& a); // unary minus

// Comparisons. `equal` is "=" (honours SET EXACT: with it off the right
// string need only be a prefix of the left, and "" on the right matches
// anything; with it on trailing blanks are ignored), `exact_equal` is "==".
// NIL equals only NIL. Comparing values of unlike types raises an argument
// error (BASE 1070..1076) and answers the substitute as a logical.
bool exact_equal(const Value& a, const Value& b);
bool equal(const Value& a, const Value& b);
bool not_equal(const Value& a, const Value& b);
bool less(const Value& a, const Value& b);
bool less_equal(const Value& a, const Value& b);
bool greater(const Value& a, const Value& b);
bool greater_equal(const Value& a, const Value& b);

// Three-way string comparison as the relational operators use it (byte
// order; EXACT off: a right side that is a prefix of the left compares
// equal; EXACT on: trailing blanks are ignored).
int compare_strings(std::string_view a, std::string_view b, bool exact) noexcept;

// ---------------------------------------------------------------------------
// Dates: julian day numbers (2440588 is 1970-01-01); 0 is the empty date.

// 0 when the date does not exist.
std::int32_t julian_from_ymd(int year, int month, int day) noexcept;
struct Ymd {
    int year = 0, month = 0, day = 0; // all 0 for the empty date
};
Ymd ymd_from_julian(std::int32_t julian) noexcept;
// 1 = Sunday ... 7 = Saturday, 0 for the empty date (DoW).
int day_of_week(std::int32_t julian) noexcept;

} // namespace kestrel::rt
