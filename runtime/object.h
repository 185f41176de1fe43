// Classes and objects.
//
// Every class has one metaclass (Class), registered by upper-case name:
// its parent, instance data in declaration order (initial value, optional
// type constraint, scope), class data, and a case-insensitive message table.
// A C++ class of the framework derives from Object (or from another such
// class), takes a Class& in its constructor, and registers its C++ virtual
// functions as methods (KESTREL_METHOD), so a send by name and a direct C++
// call land in the same override. A class defined at run time from blocks
// is an ordinary Class whose instances are built by its nearest C++
// ancestor's factory.
//
// Sending: each class keeps a flat open-addressing table keyed by symbol id
// that holds its own messages and everything it inherits, so a send by
// symbol is a masked index, a compare and one indirect call (the C++
// virtual itself); no string is hashed and nothing is allocated. A change
// to a class marks it and its subclasses out of date; their tables are
// rebuilt at the next send.
//
// Lifetime: objects are reference counted containers. Their instance slots
// are what they show the collector, so cycles among objects (a dialog
// holding its controls, each control's block naming the dialog) are
// reclaimed by runtime/collector.h. A C++ subclass that keeps Values outside
// its slots overrides gc_traverse and gc_clear, calling Object's.
#pragma once

#include "runtime/frame.h"
#include "runtime/function.h"
#include "runtime/value.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kestrel::rt {

class Object;

// Scope flags as a class declares them. Stored and reported; the runtime
// itself does not refuse sends on scope.
enum ScopeFlags : std::uint8_t {
    kExported = 0,
    kProtected = 1,
    kHidden = 2,
    kReadOnly = 4,
};

// A native method: the receiver and the message's arguments.
using NativeMethod = Value (*)(Object& self, Args args);
// A C++ member function of an Object subclass, usually virtual, seen from
// Object. Calling it does the C++ virtual dispatch, so a send reaches the
// same override a direct call does, with no extra call in between.
using MemberMethod = Value (Object::*)(Args args);
// Builds an instance of `cls` (which may be a run-time subclass of the C++
// class the factory belongs to).
using Factory = Ref<Object> (*)(Class& cls);

enum class MessageKind : std::uint8_t {
    None,    // a free table entry: no such message
    Member,  // a C++ member function (virtual dispatch)
    Native,  // a C++ function
    Block,   // a block evaluated with (self, args...)
    Virtual, // declared, empty: answers NIL
    GetData, // reads instance slot `index`
    SetData, // assigns instance slot `index` (type-checked)
    GetClassData,
    SetClassData,
};

// One entry of a message table.
struct Message {
    std::uint32_t sym = 0; // 0: free slot
    MessageKind kind = MessageKind::None;
    std::uint8_t scope = kExported;
    char type = 0;           // for data setters: 'L', 'N', ... or 0 for any
    std::uint32_t index = 0; // instance slot
    MemberMethod member = nullptr;
    NativeMethod fn = nullptr;
    // The implementation of exactly the declaring class, for an explicit
    // parent call (::TControl:KeyDown); when not given the parent call is
    // the ordinary (virtual) one.
    NativeMethod direct = nullptr;
    const Class* owner = nullptr; // the declaring class
    Value block;                  // Block methods
    Value* class_value = nullptr; // class data storage (owned by `owner`)
};

struct DataInfo {
    Symbol name;
    Value init;
    char type = 0;
    std::uint8_t scope = kExported;
    const Class* owner = nullptr;
};

class Class {
public:
    // Defines a class, or answers the existing one with that name (its
    // definition may then be extended). A null factory inherits the parent's;
    // at the root it builds a plain Object.
    static Class& define(std::string_view name, Class* parent = nullptr, Factory factory = nullptr);
    // nullptr when unknown; case-insensitive.
    static Class* find(std::string_view name) noexcept;
    // The root class HBOBJECT, which answers ClassName and IsKindOf; a class
    // defined without a parent descends from it.
    static Class& root();
    // Class handles number the classes 1, 2, ... in order of definition.
    static Class* by_handle(std::uint32_t handle) noexcept;
    static std::uint32_t class_count() noexcept;
    std::uint32_t handle() const noexcept { return handle_; }

    const std::string& name() const noexcept { return name_; }
    Symbol symbol() const noexcept { return sym_; }
    Class* parent() const noexcept { return parent_; }
    bool is_kind_of(const Class& other) const noexcept;

    // Instance data, appended after the parent's. Answers the slot index.
    // `type` is 0 (any), 'L' (logical) or 'N' (number), or any ValType letter.
    // NIL is always accepted.
    std::size_t add_data(std::string_view name, Value init = {}, char type = 0,
                         std::uint8_t scope = kExported);
    // Class data: one value per declaring class, shared by subclasses until
    // one redeclares it.
    void add_class_data(std::string_view name, Value init = {}, char type = 0,
                        std::uint8_t scope = kExported);
    void add_method(std::string_view name, NativeMethod fn, NativeMethod direct = nullptr,
                    std::uint8_t scope = kExported);
    // A C++ member function `Value T::Name(Args)`; `direct` (optional) calls
    // T's own version non-virtually for parent calls. KESTREL_METHOD below
    // registers both.
    template <class T>
    void add_method(std::string_view name, Value (T::*fn)(Args), NativeMethod direct = nullptr,
                    std::uint8_t scope = kExported) {
        static_assert(std::is_base_of_v<Object, T>);
        add_member(name, static_cast<MemberMethod>(fn), direct, scope);
    }
    // An inline method: the block gets (self, args...).
    void add_block_method(std::string_view name, Value block, std::uint8_t scope = kExported);
    // Declared but empty: answers NIL.
    void add_virtual(std::string_view name, std::uint8_t scope = kExported);

    // All instance data, the parent's first.
    const std::vector<DataInfo>& data() const noexcept { return data_; }
    std::size_t data_count() const noexcept { return data_.size(); }
    // Slot index of a data member, or -1.
    std::ptrdiff_t data_index(std::string_view name) const noexcept;
    // The class value for a name (declared here or inherited), or nullptr.
    Value* class_data(std::string_view name) noexcept;

    // The message a symbol selects, inherited ones included; nullptr if
    // none. Brings the table up to date after a change.
    const Message* lookup(Symbol sym) const noexcept;
    // The send path's lookup: the entry the symbol lands on, which is the
    // message or a free entry (kind None) when there is none or the table
    // is out of date (an out-of-date table is a single free entry, so the
    // hot path needs no separate check). Never allocates.
    const Message& probe(Symbol sym) const noexcept {
        std::uint32_t i = sym.id() & mask_;
        for (;;) {
            const Message& m = slots_[i];
            if (m.sym == sym.id() || m.sym == 0)
                return m;
            i = (i + 1) & mask_;
        }
    }
    // Only the messages this class declares itself.
    const Message* own(Symbol sym) const noexcept;
    // Every message name the class answers, sorted.
    std::vector<std::string> message_names() const;

    // A new instance through the factory, its slots set to the initial
    // values (arrays cloned per instance).
    Ref<Object> instantiate();
    Factory factory() const noexcept { return factory_; }

    // Forgets every class (tests).
    static void reset_registry();

private:
    Class(std::string_view name, Class* parent, Factory factory);
    void add_message(Message m);
    void add_member(std::string_view name, MemberMethod fn, NativeMethod direct,
                    std::uint8_t scope);
    void rebuild() const;
    // Marks this class and every class derived from it out of date.
    void invalidate() const noexcept;

    friend struct ClassRegistry;

    static constexpr const char* kRootName = "HBOBJECT";

    std::string name_;
    Symbol sym_;
    std::uint32_t handle_ = 0;
    Class* parent_;
    Factory factory_;
    std::vector<DataInfo> data_;
    std::vector<Message> own_;                       // declared here, in order
    std::vector<std::unique_ptr<Value>> class_vars_; // storage of own class data
    mutable std::vector<Message> table_;             // flat, inherited included
    mutable const Message* slots_;                   // table_.data(), or the free entry while stale
    mutable std::uint32_t mask_ = 0;
    mutable bool stale_ = true;
};

class Object : public Container {
public:
    explicit Object(Class& cls);
    ~Object() override;

    Class& cls() const noexcept { return *cls_; }
    const std::string& class_name() const noexcept { return cls_->name(); }
    bool is_kind_of(const Class& c) const noexcept { return cls_->is_kind_of(c); }
    bool is_kind_of(std::string_view class_name) const noexcept;

    // Instance slots by index (0-based, declaration order, parent's first).
    std::size_t slot_count() const noexcept { return slots_.size(); }
    const Value& slot(std::size_t i) const noexcept { return slots_[i]; }
    Value& slot(std::size_t i) noexcept { return slots_[i]; }

    // Reads and assigns a member by name as the messages `name` and `_name`
    // would (assignment is type-checked).
    Value get(std::string_view member);
    Value set(std::string_view member, Value v);

    // Drops every instance slot (to NIL), breaking reference cycles.
    void clear_members() noexcept;
    // Adds NIL slots up to n (for members added to the class later).
    void grow_slots(std::size_t n) {
        if (slots_.size() < n)
            slots_.resize(n);
    }

    // Self as a Value. Not from a constructor: the object is not yet owned,
    // and the temporary's release would destroy it.
    Value self_value() noexcept { return Value(Ref<Object>(this)); }

protected:
    void gc_traverse(GcVisitor& visit) noexcept override;
    void gc_clear() noexcept override;

private:
    Class* cls_;
    std::vector<Value> slots_;
};

// Sends a message by symbol. An unknown message raises "no exported method"
// (EG_NOMETHOD; "no exported variable", EG_NOVARMETHOD, for an unknown
// `_name`) and answers the error block's substitute. Methods run in a frame
// of their own (CLASS:METHOD); reading or assigning a member pushes none.
// The Object& form is the fast one and expects the caller to hold a
// reference for the duration; the Value forms hold one themselves.
Value send(Object& obj, Symbol sym, Args args = {});
Value send(const Value& receiver, Symbol sym, Args args = {});
Value send(const Value& receiver, std::string_view message, Args args = {});
template <class... A>
Value send_to(const Value& receiver, Symbol sym, A&&... a) {
    if constexpr (sizeof...(A) == 0) {
        return send(receiver, sym);
    } else {
        const Value args[] = {Value(std::forward<A>(a))...};
        return send(receiver, sym, Args(std::span<const Value>(args)));
    }
}
// An explicit parent call: the implementation `cls` has for the message
// (declared there or inherited by it), run on `self`: ::TControl:KeyDown().
Value send_super(Object& self, const Class& cls, Symbol sym, Args args = {});
// Runs one message entry (what send does once it has found it).
Value invoke(Object& self, const Message& m, Args args);

// Non-objects answer these too, as xBase does.
std::string class_name(const Value& v); // "NIL", "NUMERIC", ... or the class
bool is_kind_of(const Value& v, std::string_view class_name) noexcept;
bool obj_has_msg(const Value& v, std::string_view message) noexcept;          // __objHasMsg
Value obj_send_msg(const Value& v, std::string_view message, Args args = {}); // __objSendMsg
// The class function: a new instance of the class with this name. An
// unknown name raises "undefined function" (EG_NOFUNC) and answers the
// substitute.
Value class_instance(std::string_view class_name);

// The C++ object behind a Value, as T, or nullptr.
template <class T>
T* object_cast(const Value& v) noexcept {
    return dynamic_cast<T*>(v.object_ptr());
}

// A factory for a C++ class constructible from Class&.
template <class T>
Ref<Object> factory_of(Class& cls) {
    return Ref<Object>(new T(cls));
}

// Everything but the native hit: data, blocks, virtuals, unknown messages,
// and classes whose table must be rebuilt first.
Value send_slow(Object& obj, Symbol sym, Args args);

// The fast path of send: lookup and native call inline, everything else out
// of line.
inline Value send(Object& obj, Symbol sym, Args args) {
    const Message& m = obj.cls().probe(sym);
    if (m.kind == MessageKind::Member) [[likely]] {
        FrameTopRestore restore;
        FrameRecord frame(restore.saved, m.owner, sym, args);
        return (obj.*(m.member))(args);
    }
    if (m.kind == MessageKind::Native) {
        FrameTopRestore restore;
        FrameRecord frame(restore.saved, m.owner, sym, args);
        return m.fn(obj, args);
    }
    return send_slow(obj, sym, args);
}

// Registers C++ member `Name` of class T as the method "Name" of `cls`,
// with T's own implementation for parent calls:
//     KESTREL_METHOD(c, TWindow, Paint);
#define KESTREL_METHOD(cls, T, Name)                                                               \
    (cls).add_method(#Name, &T::Name,                                                              \
                     [](::kestrel::rt::Object& self_, ::kestrel::rt::Args args_) {                 \
                         return static_cast<T&>(self_).T::Name(args_);                             \
                     })

} // namespace kestrel::rt
