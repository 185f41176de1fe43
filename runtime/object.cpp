/*
 * Registers classes by name and carries a message from its symbol to the code or value it selects.
 * Declarations collect in a class's own list and mark it and its subclasses stale; the next lookup
 * flattens the parent chain into one hash table, which the inline send probes directly. Sends that
 * path cannot finish go through send_slow, which looks the symbol up and hands the entry to
 * invoke. An object takes its slots from the class's data list when built, so a class that grows
 * later leaves older instances with fewer slots, which reads and assignments allow for.
 */
#include "runtime/object.h"

#include "runtime/error.h"

#include <algorithm>
#include <array>
#include <optional>
#include <unordered_map>

namespace kestrel::rt {

// ---------------------------------------------------------------------------
// Registry of classes by upper-case name. Classes live until the registry is
// reset; everything else holds them by plain reference.

struct ClassRegistry {
    // Owns the classes; the handle list, parent links and objects hold bare pointers to them.
    std::unordered_map<std::string, std::unique_ptr<Class>> by_name;
    std::vector<Class*> by_handle; // registration order; handle n is [n - 1]

    static ClassRegistry& get() {
        // Allocated once and not deleted, so classes remain usable while other static objects are
        // destroyed at exit.
        static auto* r = new ClassRegistry;
        return *r;
    }
};

namespace {
// What a stale or empty table consists of: one free entry.
const Message kFreeEntry;
} // namespace

Class::Class(std::string_view name, Class* parent, Factory factory)
    : name_(upper(name)), sym_(intern(name)), parent_(parent), factory_(factory),
      slots_(&kFreeEntry) {
    if (!factory_)
        factory_ = parent_ ? parent_->factory_ : &factory_of<Object>;
    // Inherited members start with the same leading slots as in the parent; those the parent gains
    // afterwards arrive through add_data.
    if (parent_)
        data_ = parent_->data_;
}

Class& Class::define(std::string_view name, Class* parent, Factory factory) {
    auto& reg = ClassRegistry::get().by_name;
    std::string key = upper(name);
    auto it = reg.find(key);
    // An existing class comes back as it is, and the parent and factory passed in are ignored.
    if (it != reg.end())
        return *it->second;
    // Every class descends from the root class, as in xBase.
    if (!parent && key != kRootName)
        parent = &root();
    auto* cls = new Class(name, parent, factory);
    reg.emplace(std::move(key), std::unique_ptr<Class>(cls));
    ClassRegistry::get().by_handle.push_back(cls);
    // The size after the push is the handle, so 1 is the first. A missing root is defined before
    // its first descendant and therefore takes handle 1.
    cls->handle_ = std::uint32_t(ClassRegistry::get().by_handle.size());
    return *cls;
}

Class* Class::by_handle(std::uint32_t handle) noexcept {
    const auto& v = ClassRegistry::get().by_handle;
    return handle >= 1 && handle <= v.size() ? v[handle - 1] : nullptr;
}

std::uint32_t Class::class_count() noexcept {
    return std::uint32_t(ClassRegistry::get().by_handle.size());
}

Class* Class::find(std::string_view name) noexcept {
    auto& reg = ClassRegistry::get().by_name;
    auto it = reg.find(upper(name));
    return it == reg.end() ? nullptr : it->second.get();
}

// Destroys the classes, so no class reference, message pointer or object may be used across this
// call. Handles start from 1 again.
void Class::reset_registry() {
    ClassRegistry::get().by_name.clear();
    ClassRegistry::get().by_handle.clear();
}

bool Class::is_kind_of(const Class& other) const noexcept {
    for (const Class* c = this; c; c = c->parent_) {
        if (c == &other)
            return true;
    }
    return false;
}

// A symbol declared again overwrites its entry in place, whatever its kind, so own_ holds at most
// one message per symbol.
void Class::add_message(Message m) {
    m.owner = this;
    auto same = [&m](const Message& o) { return o.sym == m.sym; };
    auto it = std::find_if(own_.begin(), own_.end(), same);
    if (it != own_.end())
        *it = std::move(m);
    else
        own_.push_back(std::move(m));
    invalidate();
}

// Scans the whole registry because a class keeps no list of its subclasses. The old table_
// contents stay until the next rebuild, so an entry that a running send has already found is not
// destroyed here.
void Class::invalidate() const noexcept {
    for (auto& [name, cls] : ClassRegistry::get().by_name) {
        if (!cls->is_kind_of(*this))
            continue;
        cls->stale_ = true;
        // The mask has to drop to 0 together with this: probe then turns any id into index 0, the
        // single free entry, while the old mask could index past it.
        cls->slots_ = &kFreeEntry;
        cls->mask_ = 0;
    }
}

// The result points into the table and holds until this class is next rebuilt, which code run by
// the message may cause.
const Message* Class::lookup(Symbol sym) const noexcept {
    if (stale_) [[unlikely]]
        rebuild();
    const Message& m = probe(sym);
    return m.kind == MessageKind::None ? nullptr : &m;
}

std::size_t Class::add_data(std::string_view name, Value init, char type, std::uint8_t scope) {
    Symbol sym = intern(name);
    // Slots can differ between classes. If a parent has 2 members and its subclass adds 1, a
    // member then added to the parent gets slot 2 there and slot 3 in the subclass.
    std::size_t index = data_.size();
    DataInfo info{sym, std::move(init), type, scope, this};
    // Subclasses defined earlier take the new member too, after their own;
    // each class's table maps the member to its slot in that class.
    for (auto& [key, cls] : ClassRegistry::get().by_name) {
        if (cls.get() != this && cls->is_kind_of(*this))
            cls->data_.push_back(info);
    }
    data_.push_back(std::move(info));

    Message get;
    get.sym = sym.id();
    get.kind = MessageKind::GetData;
    get.scope = scope;
    get.index = std::uint32_t(index);
    add_message(get);

    Message set = get;
    // Assigning nTop is the message _nTop. As a copy of the getter, the setter shares its scope
    // and slot, and it alone carries the type to check.
    set.sym = intern(std::string("_") + std::string(name)).id();
    set.kind = MessageKind::SetData;
    set.type = type;
    add_message(set);
    return index;
}

void Class::add_class_data(std::string_view name, Value init, char type, std::uint8_t scope) {
    // Each value has its own allocation, so the pointer kept in the messages stays good when
    // class_vars_ grows. Subclass tables copy that pointer, which is how they share the value.
    class_vars_.push_back(std::make_unique<Value>(std::move(init)));
    Value* storage = class_vars_.back().get();

    Message get;
    get.sym = intern(name).id();
    get.kind = MessageKind::GetClassData;
    get.scope = scope;
    get.class_value = storage;
    add_message(get);

    Message set = get;
    set.sym = intern(std::string("_") + std::string(name)).id();
    set.kind = MessageKind::SetClassData;
    set.type = type;
    add_message(set);
}

void Class::add_method(std::string_view name, NativeMethod fn, NativeMethod direct,
                       std::uint8_t scope) {
    Message m;
    m.sym = intern(name).id();
    // A null function becomes an empty method here, so invoke answers NIL instead of calling
    // through a null pointer.
    m.kind = fn ? MessageKind::Native : MessageKind::Virtual;
    m.scope = scope;
    m.fn = fn;
    m.direct = direct;
    add_message(std::move(m));
}

void Class::add_member(std::string_view name, MemberMethod fn, NativeMethod direct,
                       std::uint8_t scope) {
    Message m;
    m.sym = intern(name).id();
    m.kind = fn ? MessageKind::Member : MessageKind::Virtual;
    m.scope = scope;
    m.member = fn;
    m.direct = direct;
    add_message(std::move(m));
}

void Class::add_block_method(std::string_view name, Value block, std::uint8_t scope) {
    Message m;
    m.sym = intern(name).id();
    m.kind = MessageKind::Block;
    m.scope = scope;
    m.block = std::move(block);
    add_message(std::move(m));
}

void Class::add_virtual(std::string_view name, std::uint8_t scope) {
    add_method(name, nullptr, nullptr, scope);
}

std::ptrdiff_t Class::data_index(std::string_view name) const noexcept {
    Symbol sym = find_symbol(name);
    if (!sym)
        return -1;
    // The last declaration wins, as it does for the messages.
    for (std::size_t i = data_.size(); i-- > 0;) {
        if (data_[i].name == sym)
            return std::ptrdiff_t(i);
    }
    return -1;
}

// Goes by the getter, so a method or instance member of that name gives nullptr. Writing through
// the result changes the value for all classes sharing it and skips the setter's type check.
Value* Class::class_data(std::string_view name) noexcept {
    const Message* m = lookup(find_symbol(name));
    return m && m->kind == MessageKind::GetClassData ? m->class_value : nullptr;
}

// Reads the declarations and not the table, so it works on a stale class. A slot index found here
// is the one in this class, not in a subclass.
const Message* Class::own(Symbol sym) const noexcept {
    for (const Message& m : own_) {
        if (m.sym == sym.id())
            return &m;
    }
    return nullptr;
}

namespace {

Value builtin_classname(Object& self, Args) {
    return Value(self.class_name());
}

Value builtin_iskindof(Object& self, Args args) {
    // An object argument stands for its class; any other is read as a class name.
    if (Object* other = args[0].object_ptr())
        return Value(self.is_kind_of(other->cls()));
    return Value(self.is_kind_of(args[0].str()));
}

} // namespace

Class& Class::root() {
    Class& c = define(kRootName);
    // What every object answers unless its class declares its own.
    if (c.own_.empty()) {
        c.add_method("ClassName", &builtin_classname);
        c.add_method("IsKindOf", &builtin_iskindof);
    }
    return c;
}

void Class::rebuild() const {
    std::vector<const Class*> chain;
    for (const Class* c = this; c; c = c->parent_)
        chain.push_back(c);

    // Collect root first, so that nearer declarations replace inherited ones.
    std::vector<Message> all;
    // Maps a symbol id to its place in all, so a nearer declaration overwrites the inherited one
    // and no symbol enters the table twice.
    std::unordered_map<std::uint32_t, std::size_t> at;
    auto put = [&](const Message& m) {
        auto [it, added] = at.emplace(m.sym, all.size());
        if (added)
            all.push_back(m);
        else
            all[it->second] = m;
    };
    for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
        for (const Message& m : (*c)->own_)
            put(m);
    }
    // A member's slot is its position in this class's layout, which differs
    // from the declaring class's when the member was added after this class
    // was defined.
    for (Message& m : all) {
        if (m.kind != MessageKind::GetData && m.kind != MessageKind::SetData)
            continue;
        // The data list knows a member without the setter's underscore, so _nTop is cut back to
        // nTop before matching.
        Symbol member =
            m.kind == MessageKind::GetData ? Symbol(m.sym) : intern(Symbol(m.sym).name().substr(1));
        // The owner must match too: when parent and subclass both declare nTop, the layout has two
        // slots of that name. Searching from the end picks the latest if one class declared it
        // twice.
        for (std::size_t i = data_.size(); i-- > 0;) {
            if (data_[i].name == member && data_[i].owner == m.owner) {
                m.index = std::uint32_t(i);
                break;
            }
        }
    }

    // A power of two lets the mask replace a division, and at least twice the message count leaves
    // free entries for probe to stop at. With 5 messages, 8 is less than 10, so the table gets 16
    // entries and mask 15.
    std::size_t cap = 8;
    while (cap < all.size() * 2)
        cap *= 2;
    table_.assign(cap, Message());
    mask_ = std::uint32_t(cap - 1);
    for (Message& m : all) {
        // Must step exactly as probe does. With mask 15, ids 3 and 19 both start at entry 3, and
        // the second one placed moves on to 4 if that is free.
        std::uint32_t i = m.sym & mask_;
        while (table_[i].sym != 0)
            i = (i + 1) & mask_;
        table_[i] = std::move(m);
    }
    slots_ = table_.data();
    stale_ = false;
}

std::vector<std::string> Class::message_names() const {
    // The table is read directly below, and a stale one still holds the old messages.
    if (stale_)
        rebuild();
    std::vector<std::string> out;
    for (const Message& m : table_) {
        if (m.sym)
            out.emplace_back(Symbol(m.sym).name());
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The factory may belong to a C++ ancestor, so it is handed this class, whose data list then lays
// out the slots.
Ref<Object> Class::instantiate() {
    return factory_(*this);
}

// ---------------------------------------------------------------------------
// Object

Object::Object(Class& cls) : cls_(&cls) {
    const auto& data = cls.data();
    slots_.reserve(data.size());
    for (const DataInfo& d : data) {
        // Array initial values are per instance, as a literal in the class
        // declaration would be evaluated for each new object.
        if (const Array* a = d.init.array_ptr())
            slots_.emplace_back(a->clone());
        else
            slots_.push_back(d.init);
    }
}

Object::~Object() = default;

void Object::gc_traverse(GcVisitor& visit) noexcept {
    visit(std::span<const Value>(slots_));
}

void Object::gc_clear() noexcept {
    clear_members();
}

bool Object::is_kind_of(std::string_view class_name) const noexcept {
    // Class names are stored in upper case, so folding the wanted name once is enough.
    std::string want = upper(class_name);
    for (const Class* c = cls_; c; c = c->parent())
        if (c->name() == want)
            return true;
    return false;
}

Value Object::get(std::string_view member) {
    return send(*this, intern(member));
}

Value Object::set(std::string_view member, Value v) {
    const Value args[] = {std::move(v)};
    return send(*this, intern(std::string("_") + std::string(member)),
                Args(std::span<const Value>(args)));
}

void Object::clear_members() noexcept {
    // Move the values out first: releasing one may run destructors that look
    // at this object again.
    std::vector<Value> old;
    old.swap(slots_);
    // The same number of NIL slots goes back before the old values are released at the end of the
    // function, so slot indexes stay valid for destructors that look here.
    slots_.resize(old.size());
}

// ---------------------------------------------------------------------------
// Sending

namespace {

bool type_fits(char type, const Value& v) noexcept {
    if (type == 0 || v.is_nil())
        return true;
    return v.valtype() == type;
}

// The receiver leads the argument list given to the error. An unknown _nTop is reported as the
// variable nTop with subcode 1005, an unknown Paint as a method with 1004.
Value no_method(Object& obj, Symbol sym, Args args) {
    std::vector<Value> all;
    all.reserve(args.size() + 1);
    all.push_back(obj.self_value());
    all.insert(all.end(), args.begin(), args.end());
    bool assign = sym.name().starts_with('_');
    std::string op(assign ? sym.name().substr(1) : sym.name());
    return raise_substitute({.gencode = assign ? EG_NOVARMETHOD : EG_NOMETHOD,
                             .subcode = assign ? 1005 : 1004,
                             .description = assign ? "No exported variable" : "No exported method",
                             .operation = op,
                             .args = Args(all)});
}

// What an assignment to a typed member stores: the value itself, or the
// error block's substitute when the value is of the wrong type. Empty when
// the substitute does not fit either; the member then keeps its value.
std::optional<Value> checked_value(const Message& m, const Value& v) {
    const char type = m.type;
    if (type_fits(type, v))
        return v;
    // The error block may define classes, which rebuilds the table `m`
    // lives in: nothing of it is used after raising.
    const Value args[] = {v};
    Value sub = raise_substitute({.gencode = EG_ARG,
                                  .subcode = 44,
                                  .description = "Assigned value is wrong type",
                                  .operation = Symbol(m.sym).name(),
                                  .args = Args(std::span<const Value>(args))});
    // The substitute is checked once, without raising again. If text is assigned to an 'N' member,
    // a substitute of 5 is stored, while a text substitute gives an empty result.
    if (!type_fits(type, sub))
        return std::nullopt;
    return sub;
}

Value assign_slot(Object& obj, const Message& m, const Value& v) {
    // Copied first, because m may no longer exist once checked_value has raised.
    const std::size_t index = m.index;
    std::optional<Value> stored = checked_value(m, v);
    // The slot is looked up again: the error block may have cleared them,
    // and objects made before their class grew lack the new ones.
    if (index >= obj.slot_count())
        obj.grow_slots(index + 1);
    if (stored)
        obj.slot(index) = *stored;
    // Answers what the slot now holds, which is the old value when the assignment was rejected.
    return obj.slot(index);
}

Value assign_class_value(const Message& m, const Value& v) {
    Value* target = m.class_value; // owned by its class, which outlives this
    std::optional<Value> stored = checked_value(m, v);
    if (stored)
        *target = *stored;
    return *target;
}

// An inline method's block runs in the method's frame, not one of its own.
Value call_method_block(const Value& block, Args args) {
    Block* b = block.block_ptr();
    if (!b)
        return eval(block, args); // raises
    // The block may redefine the very method that holds it; this reference keeps it alive until
    // the call returns.
    Ref<Block> keep(b);
    return b->call(args);
}

Value call_block_method(Object& obj, const Message& m, Args args) {
    constexpr std::size_t kInline = 8;
    Frame frame(m.owner, Symbol(m.sym), args);
    // Self takes one place, so 7 arguments fill the 8 entries and 8 arguments go to the vector.
    if (args.size() < kInline) {
        std::array<Value, kInline> buf;
        buf[0] = obj.self_value();
        std::copy(args.begin(), args.end(), buf.begin() + 1);
        return call_method_block(m.block,
                                 Args(std::span<const Value>(buf.data(), args.size() + 1)));
    }
    std::vector<Value> all;
    all.reserve(args.size() + 1);
    all.push_back(obj.self_value());
    all.insert(all.end(), args.begin(), args.end());
    return call_method_block(m.block, Args(all));
}

} // namespace

Value invoke(Object& self, const Message& m, Args args) {
    switch (m.kind) {
    case MessageKind::Member: {
        Frame frame(m.owner, Symbol(m.sym), args);
        return (self.*(m.member))(args);
    }
    case MessageKind::Native: {
        Frame frame(m.owner, Symbol(m.sym), args);
        return m.fn(self, args);
    }
    case MessageKind::Block:
        return call_block_method(self, m, args);
    // A free entry is treated like an empty method; lookup already turns one into nullptr, so
    // send_slow reports it as unknown.
    case MessageKind::None:
    case MessageKind::Virtual:
        return Value();
    case MessageKind::GetData:
        // Objects made before their class grew read its new members as NIL.
        return m.index < self.slot_count() ? self.slot(m.index) : Value();
    case MessageKind::SetData:
        return assign_slot(self, m, args[0]);
    case MessageKind::GetClassData:
        return *m.class_value;
    case MessageKind::SetClassData:
        return assign_class_value(m, args[0]);
    }
    return Value();
}

Value send_slow(Object& obj, Symbol sym, Args args) {
    // Native methods of a stale class also arrive here, since probe finds just the free entry.
    // This lookup rebuilds the table, and later sends can take the inline path.
    const Message* m = obj.cls().lookup(sym);
    if (!m)
        return no_method(obj, sym, args);
    return invoke(obj, *m, args);
}

Value send(const Value& receiver, Symbol sym, Args args) {
    // Keeps the receiver alive even if the method drops the last other reference to it.
    Ref<Object> keep = receiver.object_ref();
    if (keep)
        return send(*keep, sym, args);
    std::vector<Value> all;
    all.push_back(receiver);
    all.insert(all.end(), args.begin(), args.end());
    bool assign = sym.name().starts_with('_');
    std::string op(assign ? sym.name().substr(1) : sym.name());
    return raise_substitute({.gencode = assign ? EG_NOVARMETHOD : EG_NOMETHOD,
                             .subcode = assign ? 1005 : 1004,
                             .description = assign ? "No exported variable" : "No exported method",
                             .operation = op,
                             .args = Args(all)});
}

Value send(const Value& receiver, std::string_view message, Args args) {
    return send(receiver, intern(message), args);
}

Value send_super(Object& self, const Class& cls, Symbol sym, Args args) {
    // Searching cls instead of the object's own class passes over overrides declared further down.
    const Message* m = cls.lookup(sym);
    if (!m)
        return no_method(self, sym, args);
    // Runs that class's version without virtual dispatch. Through the member pointer, a C++
    // override calling its parent would land on itself again.
    if (m->direct) {
        Frame frame(m->owner, sym, args);
        return m->direct(self, args);
    }
    return invoke(self, *m, args);
}

std::string class_name(const Value& v) {
    switch (v.type()) {
    case Type::Nil:
        return "NIL";
    case Type::Logical:
        return "LOGICAL";
    case Type::Number:
        return "NUMERIC";
    case Type::Date:
        return "DATE";
    case Type::Pointer:
        return "POINTER";
    case Type::String:
        return "CHARACTER";
    case Type::Array:
        return "ARRAY";
    case Type::Block:
        return "BLOCK";
    case Type::Hash:
        return "HASH";
    case Type::Object:
        return v.object_ptr()->class_name();
    case Type::Reference:
        // A reference is named after the value it refers to.
        return class_name(v.deref());
    }
    return "NIL";
}

bool is_kind_of(const Value& v, std::string_view class_name) noexcept {
    Object* o = v.object_ptr();
    return o && o->is_kind_of(class_name);
}

bool obj_has_msg(const Value& v, std::string_view message) noexcept {
    Object* o = v.object_ptr();
    if (!o)
        return false;
    Symbol sym = find_symbol(message);
    // Uses lookup because probe on a stale class would find no message. Whether a member can be
    // assigned is asked with the underscore, as _nTop.
    return sym && o->cls().lookup(sym) != nullptr;
}

Value obj_send_msg(const Value& v, std::string_view message, Args args) {
    return send(v, intern(message), args);
}

Value class_instance(std::string_view name) {
    // Searches without defining, so an unknown name leaves the registry unchanged.
    if (Class* cls = Class::find(name))
        return Value(cls->instantiate());
    std::string op = upper(name);
    return raise_substitute({.gencode = EG_NOFUNC,
                             .subcode = 1001,
                             .description = "Undefined function",
                             .operation = op});
}

} // namespace kestrel::rt
