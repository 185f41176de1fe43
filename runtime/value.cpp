// Symbols, strings, arrays, hashes, blocks, the operators and comparisons,
// and dates.
#include "runtime/value.h"

#include "runtime/error.h"
#include "runtime/frame.h"
#include "runtime/object.h"
#include "runtime/set.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <unordered_map>

namespace kestrel::rt {

// ---------------------------------------------------------------------------
// Symbols

namespace {

// Two-way table of interned names. A symbol's id is its index in names, so entries are only ever
// appended; removing or reordering one would change what existing ids mean.
struct SymbolTable {
    // A deque, so that names never move: Symbol::name() views stay valid.
    std::deque<std::string> names{std::string()}; // id 0 is the empty symbol
    // Upper-cased name to id, the reverse of names. Each entry here repeats a name that also
    // stands in names at that index.
    std::unordered_map<std::string, std::uint32_t> ids;
};

// The table is built on the first call, so static initialisers elsewhere may intern names whatever
// the order they run in. It is never destroyed, which keeps name views usable during process exit
// too.
SymbolTable& symbols() {
    static SymbolTable* table = new SymbolTable; // lives as long as the process
    return *table;
}

// Folds only a to z and ignores the locale, so bytes above 127 pass unchanged and names fold alike
// on every machine.
char ascii_upper(char c) noexcept {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

} // namespace

std::string upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = ascii_upper(c);
    return out;
}

// An id beyond the table answers an empty view rather than reading past the end. The view points
// into the stored string, not at a copy.
std::string_view Symbol::name() const noexcept {
    const SymbolTable& t = symbols();
    return id_ < t.names.size() ? std::string_view(t.names[id_]) : std::string_view();
}

// Looks the folded name up first and adds it only when absent, so each spelling of a name in any
// case leads to one id.
Symbol intern(std::string_view name) {
    SymbolTable& t = symbols();
    std::string key = upper(name);
    auto it = t.ids.find(key);
    if (it != t.ids.end())
        return Symbol(it->second);
    // The id is the size before the push, which is the index the name is about to get. With only
    // the empty symbol present the first name gets id 1.
    auto id = std::uint32_t(t.names.size());
    t.names.push_back(key);
    // The key is moved only now, after push_back has taken its own copy; swapping these two lines
    // would store an emptied name.
    t.ids.emplace(std::move(key), id);
    return Symbol(id);
}

// Folds the name as intern does, so the case of the argument does not matter. An unknown name
// answers id 0, which tests false.
Symbol find_symbol(std::string_view name) noexcept {
    SymbolTable& t = symbols();
    auto it = t.ids.find(upper(name));
    return it == t.ids.end() ? Symbol() : Symbol(it->second);
}

std::uint32_t symbol_count() noexcept {
    return std::uint32_t(symbols().names.size());
}

// ---------------------------------------------------------------------------
// String

Ref<String> String::make(std::string_view bytes) {
    // Empty input shares one object, so no allocation is made for it.
    if (bytes.empty())
        return empty();
    // One block holds the header, the bytes and a closing NUL: for "abc" that is sizeof(String) +
    // 4. The bytes start right after the header, where data() looks for them.
    void* mem = ::operator new(sizeof(String) + bytes.size() + 1);
    auto* s = new (mem) String(bytes.size());
    std::memcpy(s->bytes(), bytes.data(), bytes.size());
    s->bytes()[bytes.size()] = '\0';
    // A new String starts with a count of 0, and this Ref brings it to 1. Without a Ref around it
    // nothing would ever free the block.
    return Ref<String>(s);
}

Ref<String> String::empty() noexcept {
    // One shared empty string that is never freed: its creator's reference
    // is never given back.
    static String* e = [] {
        void* mem = ::operator new(sizeof(String) + 1);
        auto* s = new (mem) String(0);
        s->bytes()[0] = '\0';
        // This extra retain has no matching release, so the count never falls to 0 however many
        // Refs come and go.
        s->retain();
        return s;
    }();
    return Ref<String>(e);
}

// The storage came from a plain ::operator new with placement construction, so it is torn down the
// same way: destructor first, then the raw block. The inherited delete expression would not match
// that allocation.
void String::destroy() const noexcept {
    this->~String();
    ::operator delete(const_cast<String*>(this));
}

// ---------------------------------------------------------------------------
// Array

Array::Array(std::size_t n) : items_(n) {}
Array::Array(std::initializer_list<Value> items) : items_(items) {}
Array::Array(std::vector<Value> items) : items_(std::move(items)) {}
Array::~Array() = default;

// Passes every element; the visitor itself skips those that are not containers. An element left
// out would look to the collector like a reference from outside and keep its target alive.
void Array::gc_traverse(GcVisitor& visit) noexcept {
    visit(std::span<const Value>(items_));
}

void Array::gc_clear() noexcept {
    // The elements are moved to a local first and released when it goes out of scope. Releasing
    // them can run destructors that reach this array again, and those then find it already empty
    // and consistent.
    std::vector<Value> old;
    old.swap(items_);
}

namespace {

// Raises the bound error with the bad position as its argument and returns what the error system
// substitutes. The argument array is a local, so the span over it is good only during the call.
Value bound_error(std::int64_t n, std::string_view op) {
    const Value args[] = {Value(n)};
    return raise_substitute({.gencode = EG_BOUND,
                             .subcode = 1132,
                             .description = "Bound error: array access",
                             .operation = op,
                             .args = Args(std::span<const Value>(args))});
}

} // namespace

// Positions count from 1, so at1(1) reads items_[0]. Zero, negative and too large positions all
// take the error path. The element is returned as a copy, so assigning to the result does not
// change the array.
Value Array::at1(std::int64_t n) const {
    if (valid1(n))
        return items_[std::size_t(n - 1)];
    return bound_error(n, "array access");
}

void Array::set1(std::int64_t n, Value v) {
    if (valid1(n)) {
        items_[std::size_t(n - 1)] = std::move(v);
        return;
    }
    // The substitute is dropped here: an assignment out of range stores nothing and never grows
    // the array.
    bound_error(n, "array assign");
}

void Array::push_back(Value v) {
    items_.push_back(std::move(v));
}
void Array::resize(std::size_t n) {
    items_.resize(n);
}

// An invalid position is silently ignored, unlike in at1 and set1.
void Array::ins1(std::int64_t n) {
    if (!valid1(n))
        return;
    auto i = std::size_t(n - 1);
    // Runs from the end downwards so that each element is moved before its slot is overwritten.
    // With [A, B, C] and n = 1 the result is [NIL, A, B], and C is lost.
    for (std::size_t k = items_.size() - 1; k > i; --k)
        items_[k] = std::move(items_[k - 1]);
    items_[i] = Value();
}

// The mirror of ins1: elements after n move one place down, front to back. With [A, B, C] and n =
// 1 the result is [B, C, NIL].
void Array::del1(std::int64_t n) {
    if (!valid1(n))
        return;
    for (auto k = std::size_t(n - 1); k + 1 < items_.size(); ++k)
        items_[k] = std::move(items_[k + 1]);
    // The valid position checked above guarantees at least one element, so back() exists here. For
    // n equal to the size the loop does nothing and this line alone clears the element.
    items_.back() = Value();
}

// A position past the end is clamped to the size and so appends, as begin() plus a larger offset
// would be undefined.
void Array::insert(std::size_t i, Value v) {
    if (i > items_.size())
        i = items_.size();
    items_.insert(items_.begin() + std::ptrdiff_t(i), std::move(v));
}

// A position past the end is ignored.
void Array::erase(std::size_t i) {
    if (i < items_.size())
        items_.erase(items_.begin() + std::ptrdiff_t(i));
}

void Array::clear() noexcept {
    items_.clear();
}

// Copies the Values only: nested arrays, hashes and objects are shared with the original, so a
// change inside one shows through both.
Ref<Array> Array::copy() const {
    return make_ref<Array>(items_);
}

namespace {

// AClone copies nested arrays too; an array reachable twice (or from
// itself) is copied once, so cycles terminate and sharing is kept.
Ref<Array> clone_array(const Array& src, std::unordered_map<const Array*, Ref<Array>>& done) {
    auto out = make_ref<Array>(src.size());
    // The copy is registered before its elements are visited. An array that contains itself then
    // finds its own unfinished copy in the map; registering it after the loop would recurse
    // without end.
    done.emplace(&src, out);
    for (std::size_t i = 0; i < src.size(); ++i) {
        const Array* inner = src[i].array_ptr();
        // Only arrays are followed. Hashes, objects and blocks among the elements are copied as
        // references and stay shared with the source.
        if (!inner) {
            (*out)[i] = src[i];
            continue;
        }
        auto seen = done.find(inner);
        (*out)[i] = seen != done.end() ? Value(seen->second) : Value(clone_array(*inner, done));
    }
    return out;
}

} // namespace

Ref<Array> Array::clone() const {
    // The map lives for one clone call, so two calls on the same array give two independent
    // copies.
    std::unordered_map<const Array*, Ref<Array>> done;
    return clone_array(*this, done);
}

// ---------------------------------------------------------------------------
// Hash

namespace {

// Keys as bytes: a type letter and the value, so 1 and 1.0 meet and "1" and
// 1 do not.
std::string hash_key(const Value& k) {
    std::string out;
    auto put = [&out](char tag, const void* p, std::size_t n) {
        out.push_back(tag);
        out.append(static_cast<const char*>(p), n);
    };
    switch (k.type()) {
    case Type::String:
        put('C', k.str().data(), k.str().size());
        break;
    case Type::Number: {
        double d = k.as_double();
        // A whole double is filed as an integer: 1.0 becomes 'N' with the bytes of 1, the same as
        // the integer 1, while 1.5 becomes 'F' with its own bytes. The limit of 9.2e18 keeps the
        // cast inside the int64 range.
        if (k.is_int() || (std::trunc(d) == d && std::fabs(d) < 9.2e18)) {
            std::int64_t i = k.is_int() ? k.as_int() : std::int64_t(d);
            put('N', &i, sizeof i);
        } else {
            put('F', &d, sizeof d);
        }
        break;
    }
    case Type::Date: {
        std::int32_t j = k.julian();
        put('D', &j, sizeof j);
        break;
    }
    case Type::Logical:
        // Two fixed strings are enough here. No other type uses the tag 'L', so they cannot meet
        // another key.
        out = k.logical() ? "LT" : "LF";
        break;
    case Type::Pointer: {
        void* p = k.ptr();
        put('P', &p, sizeof p);
        break;
    }
    // Other types give an empty string, so they would all collide. The callers shown keep them out
    // by checking valid_key first.
    default:
        break;
    }
    return out;
}

} // namespace

// The entries hold the order and the data; the index maps key bytes to a position in entries. Both
// must change together, with exactly one index entry for each pair.
struct Hash::Impl {
    std::vector<std::pair<Value, Value>> entries;
    std::unordered_map<std::string, std::size_t> index;

    // Rebuilds every position from scratch. Keys in entries are already distinct, so each emplace
    // adds one.
    void reindex() {
        index.clear();
        for (std::size_t i = 0; i < entries.size(); ++i)
            index.emplace(hash_key(entries[i].first), i);
    }
};

Hash::Hash() : impl_(std::make_unique<Impl>()) {}
Hash::~Hash() = default;

void Hash::gc_traverse(GcVisitor& visit) noexcept {
    // Keys are never containers.
    for (const auto& entry : impl_->entries)
        visit(entry.second);
}

// Both halves are emptied before the old pairs are released at the end of the function, so code
// run by their destructors sees an empty hash and not an index pointing at missing entries.
void Hash::gc_clear() noexcept {
    std::vector<std::pair<Value, Value>> old;
    old.swap(impl_->entries);
    impl_->index.clear();
}

// Accepts only keys compared by content or plain address. Refusing containers is what lets
// gc_traverse report the values alone.
bool Hash::valid_key(const Value& key) noexcept {
    switch (key.type()) {
    case Type::String:
    case Type::Number:
    case Type::Date:
    case Type::Logical:
    case Type::Pointer:
        return true;
    default:
        return false;
    }
}

std::size_t Hash::size() const noexcept {
    return impl_->entries.size();
}
// A key stored with the value NIL counts as present, which get cannot tell from an absent key.
bool Hash::has(const Value& key) const noexcept {
    return find(key) != nullptr;
}

// The pointer leads into the entries vector, so a later set that adds a key, a remove or a clear
// can leave it dangling. Use it before changing the hash.
const Value* Hash::find(const Value& key) const noexcept {
    if (!valid_key(key))
        return nullptr;
    auto it = impl_->index.find(hash_key(key));
    return it == impl_->index.end() ? nullptr : &impl_->entries[it->second].second;
}

Value Hash::get(const Value& key) const {
    const Value* v = find(key);
    return v ? *v : Value();
}

bool Hash::set(const Value& key, Value v) {
    if (!valid_key(key))
        return false;
    // One lookup serves both cases. The position offered is the current entry count, which is
    // right only if the key is new; otherwise emplace changes nothing and the iterator gives the
    // existing position.
    auto [it, added] = impl_->index.emplace(hash_key(key), impl_->entries.size());
    if (added)
        impl_->entries.emplace_back(key, std::move(v));
    else
        impl_->entries[it->second].second = std::move(v);
    return true;
}

bool Hash::remove(const Value& key) {
    if (!valid_key(key))
        return false;
    auto it = impl_->index.find(hash_key(key));
    if (it == impl_->index.end())
        return false;
    // Erasing shifts every later entry down by one, so their stored positions are stale until
    // reindex runs. This makes a removal cost time proportional to the size of the hash.
    impl_->entries.erase(impl_->entries.begin() + std::ptrdiff_t(it->second));
    impl_->reindex();
    return true;
}

void Hash::clear() noexcept {
    impl_->entries.clear();
    impl_->index.clear();
}

// Positions are not checked here or in value_at; the caller keeps i below size(). After a remove,
// later entries sit one position lower.
const Value& Hash::key_at(std::size_t i) const noexcept {
    return impl_->entries[i].first;
}
const Value& Hash::value_at(std::size_t i) const noexcept {
    return impl_->entries[i].second;
}
Value& Hash::value_at(std::size_t i) noexcept {
    return impl_->entries[i].second;
}

// ---------------------------------------------------------------------------
// Value

namespace {

// The same limits as int_width uses for integers. The negative limit is ten times smaller because
// the sign takes one of the ten places: -999999999 fits, -1000000000 does not.
std::uint8_t dbl_width(double d) noexcept {
    return (d >= 10000000000.0 || d <= -1000000000.0) ? Value::kWideWidth : Value::kDefaultWidth;
}

// Widths and decimals are stored in one byte each, so they saturate: -3 becomes 0 and 300 becomes
// 255 instead of wrapping to 44.
std::uint8_t clamp_u8(int v) noexcept {
    return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

} // namespace

// The decimals are read from the settings now and kept in the value; changing SET DECIMALS later
// does not alter existing numbers.
Value::Value(double d) noexcept : Value(number(d, settings().decimals)) {}

Value::Value(std::string_view s) : type_(Type::String) {
    // leak() hands the count held by the temporary Ref to this Value, whose destructor gives it
    // back. Taking the bare pointer with get() would leave the Value pointing at a freed string.
    u_.r = String::make(s).leak();
}

Value::Value(Ref<String> s) noexcept : type_(Type::String) {
    u_.r = s ? s.leak() : String::empty().leak();
}

Value::Value(Ref<Object> o) noexcept : u_{} {
    // The type is still NIL at this point, so returning early leaves a proper NIL with nothing to
    // release.
    if (!o)
        return;
    type_ = Type::Object;
    u_.r = o.leak();
}

Value::Value(Ref<Reference> r) noexcept : u_{} {
    if (!r)
        return;
    type_ = Type::Reference;
    u_.r = r.leak();
}

void Reference::gc_traverse(GcVisitor& visit) noexcept {
    visit(value);
}

// The old value is swapped out first, so this cell is already NIL when its release runs.
void Reference::gc_clear() noexcept {
    Value old;
    old.swap(value);
}

Value make_reference(Value initial) {
    return Value(make_ref<Reference>(std::move(initial)));
}

// The argument is const, yet the assignment reaches the caller: only the pointer to the shared
// cell is const, not the cell it leads to.
void assign_ref(const Value& arg, Value v) {
    if (Reference* r = arg.reference_ptr())
        r->value = std::move(v);
}

// Any negative width selects the default for the size of the number: 10 for 42, 20 for
// 10000000000.
Value Value::integer(std::int64_t i, int width) noexcept {
    return Value(i, width < 0 ? int_width(i) : clamp_u8(width), 0);
}

Value Value::number(double d, int width, int decimals) noexcept {
    Value v;
    v.type_ = Type::Number;
    v.dbl_ = true;
    v.width_ = clamp_u8(width);
    v.dec_ = clamp_u8(decimals);
    v.u_.d = d;
    return v;
}

Value Value::number(double d, int decimals) noexcept {
    return number(d, dbl_width(d), decimals);
}

// Negative day numbers become 0, the empty date, so a date value never holds a negative one.
Value Value::date(std::int32_t julian) noexcept {
    Value v;
    v.type_ = Type::Date;
    v.u_.jd = julian < 0 ? 0 : julian;
    return v;
}

Value Value::pointer(void* p) noexcept {
    Value v;
    v.type_ = Type::Pointer;
    v.u_.p = p;
    return v;
}

Value Value::array(std::size_t n) {
    return Value(make_ref<Array>(n));
}
Value Value::array(std::initializer_list<Value> items) {
    return Value(make_ref<Array>(items));
}
Value Value::hash() {
    return Value(make_ref<Hash>());
}

char Value::valtype() const noexcept {
    switch (type_) {
    case Type::Nil:
        return 'U';
    case Type::Logical:
        return 'L';
    case Type::Number:
        return 'N';
    case Type::Date:
        return 'D';
    case Type::Pointer:
        return 'P';
    case Type::String:
        return 'C';
    case Type::Array:
        return 'A';
    case Type::Block:
        return 'B';
    case Type::Object:
        return 'O';
    case Type::Hash:
        return 'H';
    case Type::Reference:
        // A reference answers the letter of the value inside it, although type() still says
        // Reference.
        return deref().valtype();
    }
    return 'U';
}

Value Value::with_format(int width, int decimals) const noexcept {
    if (type_ != Type::Number)
        return *this;
    Value v(*this);
    v.width_ = clamp_u8(width);
    v.dec_ = clamp_u8(decimals);
    return v;
}

// Truncates toward zero and saturates: 2.9 gives 2 and -2.9 gives -2, NaN gives 0. The range is
// tested before the cast because converting a double outside it is undefined in C++.
std::int64_t Value::as_int() const noexcept {
    if (type_ != Type::Number)
        return 0;
    if (!dbl_)
        return u_.i;
    double d = u_.d;
    if (std::isnan(d))
        return 0;
    // The constant is 2 to the power 63, one more than INT64_MAX, which has no exact double. The
    // test therefore includes equality.
    if (d >= 9.2233720368547758e18)
        return INT64_MAX;
    if (d <= -9.2233720368547758e18)
        return INT64_MIN;
    return std::int64_t(d);
}

// Integers beyond 2 to the power 53 may be rounded here, so code that needs exactness tests
// is_int() first.
double Value::as_double() const noexcept {
    if (type_ != Type::Number)
        return 0.0;
    return dbl_ ? u_.d : double(u_.i);
}

// The view borrows the string's bytes and holds no reference. It must not outlive the last Value
// or Ref to that string.
std::string_view Value::str() const noexcept {
    return type_ == Type::String ? static_cast<const String*>(u_.r)->view() : std::string_view();
}

std::size_t Value::len() const noexcept {
    switch (type_) {
    case Type::String:
        return static_cast<const String*>(u_.r)->size();
    case Type::Array:
        return static_cast<const Array*>(u_.r)->size();
    case Type::Hash:
        return static_cast<const Hash*>(u_.r)->size();
    default:
        return 0;
    }
}

Object* Value::object_ptr() const noexcept {
    return type_ == Type::Object ? static_cast<Object*>(u_.r) : nullptr;
}

Ref<Object> Value::object_ref() const noexcept {
    return Ref<Object>(object_ptr());
}

bool Value::same(const Value& o) const noexcept {
    if (type_ != o.type_)
        return false;
    switch (type_) {
    case Type::Nil:
        return true;
    case Type::Logical:
        return u_.b == o.u_.b;
    case Type::Number:
        // Two integers are compared as integers, since large neighbours can round to the same
        // double. A mixed pair goes through double, so 1 and 1.0 are the same; width and decimals
        // are ignored.
        if (!dbl_ && !o.dbl_)
            return u_.i == o.u_.i;
        return as_double() == o.as_double();
    case Type::Date:
        return u_.jd == o.u_.jd;
    case Type::Pointer:
        return u_.p == o.u_.p;
    case Type::String:
        return str() == o.str();
    default:
        return u_.r == o.u_.r;
    }
}

// ---------------------------------------------------------------------------
// Blocks

Block::Block() noexcept {
    // Records which function or method is running when the block is made. With no frame on the
    // stack the origin stays null and the method 0.
    if (const FrameRecord* maker = detail::top_frame) {
        origin_ = maker->who();
        origin_method_ = maker->method_id();
    }
}

void Block::gc_traverse(GcVisitor& visit) noexcept {
    visit(std::span<const Value>(captures()));
}

// Sets each capture to NIL in place. The number of captures stays fixed, so block code indexing
// them still finds its slots.
void Block::gc_clear() noexcept {
    for (Value& v : captures())
        v = Value();
}

Value eval(const Value& block, Args args) {
    if (Block* b = block.block_ptr()) {
        // Holds the block for the whole call, because its code may overwrite the last variable
        // that refers to it. It is declared before the frame, so the frame is gone before the
        // block can be freed.
        Ref<Block> keep(b);
        Frame frame(*b, args);
        return b->call(args);
    }
    const Value self[] = {block};
    return raise_substitute({.gencode = EG_NOMETHOD,
                             .subcode = 1004,
                             .description = "No exported method",
                             .operation = "EVAL",
                             .args = Args(std::span<const Value>(self))});
}

Value Value::eval(Args args) const {
    return rt::eval(*this, args);
}

// The code captures a bare pointer, which make_block allows, so neither the reference count nor
// the collector knows of the variable. Any type is stored, including an explicit NIL, because the
// test is on the number of arguments.
Value setget_block(Value& var) {
    Value* p = &var;
    return make_block([p](Args a) {
        if (a.pcount() > 0)
            *p = a[0];
        return *p;
    });
}

Value setget_block(bool& var) {
    bool* p = &var;
    return make_block([p](Args a) {
        // A value of the wrong type is ignored and the unchanged variable is answered. The number
        // and string versions below follow the same rule.
        if (a.pcount() > 0 && a[0].is_logical())
            *p = a[0].logical();
        return Value(*p);
    });
}

Value setget_block(std::int64_t& var) {
    std::int64_t* p = &var;
    return make_block([p](Args a) {
        if (a.pcount() > 0 && a[0].is_number())
            *p = a[0].as_int();
        return Value(*p);
    });
}

Value setget_block(double& var) {
    double* p = &var;
    return make_block([p](Args a) {
        if (a.pcount() > 0 && a[0].is_number())
            *p = a[0].as_double();
        return Value(*p);
    });
}

Value setget_block(std::string& var) {
    std::string* p = &var;
    return make_block([p](Args a) {
        if (a.pcount() > 0 && a[0].is_string())
            *p = a[0].str();
        return Value(*p);
    });
}

// ---------------------------------------------------------------------------
// Arithmetic

namespace {

// All operand errors of the arithmetic operators come through here. The substitute is returned as
// the operator's result, so an expression may go on with whatever the error system supplies.
Value operand_error(int subcode, std::string_view op, Args operands) {
    return raise_substitute(
        {.gencode = EG_ARG, .subcode = subcode, .operation = op, .args = operands});
}

Value operand_error(int subcode, std::string_view op, const Value& a, const Value& b) {
    const Value args[] = {a, b};
    return operand_error(subcode, op, Args(std::span<const Value>(args)));
}

Value zero_divide(int subcode, std::string_view op, const Value& a, const Value& b) {
    const Value args[] = {a, b};
    return raise_substitute({.gencode = EG_ZERODIV,
                             .subcode = subcode,
                             .operation = op,
                             .args = Args(std::span<const Value>(args))});
}

Value from_double(double d, int decimals) {
    return Value::number(d, decimals);
}

// The width an integer result shows with (the same rule literals follow).
Value from_int(std::int64_t i) {
    return Value::integer(i);
}

// A fractional day count is truncated toward zero, so a date plus 1.9 moves one day.
std::int64_t days_of(const Value& n) {
    return n.as_int();
}

// The empty date stays empty, and a result outside the calendar the date
// functions know (years 1 to 9999) becomes the empty date.
Value date_plus(std::int32_t jd, std::int64_t days) {
    // Computed once, on the first call: 1721426 for the first day of year 1 and 5373484 for the
    // last of 9999.
    static const std::int32_t first = julian_from_ymd(1, 1, 1);
    static const std::int32_t last = julian_from_ymd(9999, 12, 31);
    std::int64_t r;
    // The sum is made in 64 bits and checked for overflow before the range test, so a huge day
    // count cannot wrap round into a valid date. Only then is the narrowing to 32 bits below
    // lossless.
    if (jd == 0 || __builtin_add_overflow(std::int64_t(jd), days, &r) || r < first || r > last)
        return Value::date(0);
    return Value::date(std::int32_t(r));
}

} // namespace

Value operator+(const Value& a, const Value& b) {
    if (a.is_number() && b.is_number()) {
        std::int64_t r;
        // The built-in both adds and reports overflow. INT64_MAX + 1 fails the test and is added
        // again as doubles, giving an approximate result instead of a wrapped one.
        if (a.is_int() && b.is_int() && !__builtin_add_overflow(a.as_int(), b.as_int(), &r))
            return from_int(r);
        return from_double(a.as_double() + b.as_double(), std::max(a.decimals(), b.decimals()));
    }
    if (a.is_string() && b.is_string()) {
        std::string s;
        s.reserve(a.len() + b.len());
        s.append(a.str()).append(b.str());
        return Value(s);
    }
    if (a.is_date() && b.is_number())
        return date_plus(a.julian(), days_of(b));
    if (a.is_number() && b.is_date())
        return date_plus(b.julian(), days_of(a));
    return operand_error(1081, "+", a, b);
}

Value operator-(const Value& a, const Value& b) {
    if (a.is_number() && b.is_number()) {
        std::int64_t r;
        if (a.is_int() && b.is_int() && !__builtin_sub_overflow(a.as_int(), b.as_int(), &r))
            return from_int(r);
        return from_double(a.as_double() - b.as_double(), std::max(a.decimals(), b.decimals()));
    }
    if (a.is_string() && b.is_string()) {
        // The left side's trailing blanks move to the end of the result.
        std::string_view l = a.str();
        std::size_t keep = l.find_last_not_of(' ');
        // An entirely blank left side keeps 0 characters and moves all its blanks. "AB  " - "CD"
        // keeps 2 and gives "ABCD  ", so the length is always the sum of the two.
        keep = keep == std::string_view::npos ? 0 : keep + 1;
        std::string s;
        s.reserve(a.len() + b.len());
        s.append(l.substr(0, keep)).append(b.str()).append(l.size() - keep, ' ');
        return Value(s);
    }
    if (a.is_date() && b.is_date())
        return from_int(std::int64_t(a.julian()) - b.julian());
    if (a.is_date() && b.is_number())
        return date_plus(a.julian(), -days_of(b));
    return operand_error(1082, "-", a, b);
}

Value operator*(const Value& a, const Value& b) {
    if (!a.is_number() || !b.is_number())
        return operand_error(1083, "*", a, b);
    std::int64_t r;
    if (a.is_int() && b.is_int() && !__builtin_mul_overflow(a.as_int(), b.as_int(), &r))
        return from_int(r);
    // Decimals add up as in written multiplication: one decimal times two decimals shows three. An
    // integer carries 0, so it adds none, and an overflowing integer product lands here with 0.
    return from_double(a.as_double() * b.as_double(), a.decimals() + b.decimals());
}

Value operator/(const Value& a, const Value& b) {
    if (!a.is_number() || !b.is_number())
        return operand_error(1084, "/", a, b);
    // Tested before the integer branch, where x % y with a zero divisor would be undefined. It
    // catches integer 0 and both signs of double zero.
    if (b.as_double() == 0.0)
        return zero_divide(1340, "/", a, b);
    if (a.is_int() && b.is_int()) {
        std::int64_t x = a.as_int(), y = b.as_int();
        // INT64_MIN / -1 overflows; it goes the double way below.
        if (!(x == INT64_MIN && y == -1) && x % y == 0)
            return from_int(x / y);
    }
    return from_double(a.as_double() / b.as_double(), settings().decimals);
}

Value operator%(const Value& a, const Value& b) {
    if (!a.is_number() || !b.is_number())
        return operand_error(1085, "%", a, b);
    if (b.as_double() == 0.0)
        return zero_divide(1341, "%", a, b);
    if (a.is_int() && b.is_int()) {
        std::int64_t y = b.as_int();
        // Any integer modulo -1 is 0, and answering it directly avoids INT64_MIN % -1, which
        // overflows. Otherwise the result takes the sign of the left side: -7 % 3 is -1.
        return from_int(y == -1 ? 0 : a.as_int() % y);
    }
    return from_double(std::fmod(a.as_double(), b.as_double()), settings().decimals);
}

Value operator-(const Value& a) {
    if (!a.is_number())
        return operand_error(1080, "-", Args(std::span<const Value>(&a, 1)));
    // INT64_MIN has no positive counterpart in 64 bits, so it alone of the integers becomes a
    // double. Both ways keep the operand's display width.
    if (a.is_int() && a.as_int() != INT64_MIN)
        return Value::integer(-a.as_int(), a.width());
    return Value::number(-a.as_double(), a.width(), a.decimals());
}

// ---------------------------------------------------------------------------
// Comparisons

int compare_strings(std::string_view a, std::string_view b, bool exact) noexcept {
    if (exact) {
        // Trailing blanks do not count.
        auto trim = [](std::string_view s) {
            std::size_t n = s.find_last_not_of(' ');
            return n == std::string_view::npos ? std::string_view() : s.substr(0, n + 1);
        };
        a = trim(a);
        b = trim(b);
    } else if (b.size() <= a.size()) {
        // The right side need only be a prefix of the left.
        a = a.substr(0, b.size());
    }
    // Compares the common part as unsigned bytes, then lets the shorter string come first. With
    // exact off, "ABC" against "AB" was cut to "AB" above and gives 0, while "AB" against "ABC"
    // gives -1, so swapping the sides can change the answer.
    std::size_t n = std::min(a.size(), b.size());
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

namespace {

enum class Rel { Eq, Exact, Ne, Lt, Le, Gt, Ge };

struct RelInfo {
    int subcode;
    const char* op;
};

// Pairs each relation with the subcode and operator text that its error reports.
constexpr RelInfo rel_info(Rel r) {
    switch (r) {
    case Rel::Exact:
        return {1070, "=="};
    case Rel::Eq:
        return {1071, "="};
    case Rel::Ne:
        return {1072, "<>"};
    case Rel::Lt:
        return {1073, "<"};
    case Rel::Le:
        return {1074, "<="};
    case Rel::Gt:
        return {1075, ">"};
    case Rel::Ge:
        return {1076, ">="};
    }
    return {1071, "="};
}

// Turns a three-way result into the answer for one relation, so each type in relate needs only one
// ordering. Callers that know only equality pass 0 or 1.
bool from_order(Rel r, int c) {
    switch (r) {
    case Rel::Eq:
    case Rel::Exact:
        return c == 0;
    case Rel::Ne:
        return c != 0;
    case Rel::Lt:
        return c < 0;
    case Rel::Le:
        return c <= 0;
    case Rel::Gt:
        return c > 0;
    case Rel::Ge:
        return c >= 0;
    }
    return false;
}

template <class T>
int order(T x, T y) {
    return x < y ? -1 : (y < x ? 1 : 0);
}

bool compare_error(Rel r, const Value& a, const Value& b) {
    RelInfo info = rel_info(r);
    const Value args[] = {a, b};
    Value sub = raise_substitute({.gencode = EG_ARG,
                                  .subcode = info.subcode,
                                  .operation = info.op,
                                  .args = Args(std::span<const Value>(args))});
    // A substitute that is not a logical counts as false, whichever relation was asked.
    return sub.logical();
}

// All seven comparison functions end here. NIL is settled first, then unlike types are refused,
// and only values of one type reach the switch.
bool relate(Rel r, const Value& a, const Value& b) {
    bool equality = r == Rel::Eq || r == Rel::Exact || r == Rel::Ne;
    if (equality && (a.is_nil() || b.is_nil()))
        return from_order(r, a.is_nil() && b.is_nil() ? 0 : 1);
    if (a.type() != b.type())
        return compare_error(r, a, b);
    switch (a.type()) {
    case Type::Number:
        // Integers are ordered without going through double, which would make large neighbours
        // look equal.
        if (a.is_int() && b.is_int())
            return from_order(r, order(a.as_int(), b.as_int()));
        return from_order(r, order(a.as_double(), b.as_double()));
    case Type::String:
        // == compares every byte and ignores SET EXACT, so "A" and "A " differ here even though =
        // with EXACT on finds them equal.
        if (r == Rel::Exact)
            return a.str() == b.str();
        return from_order(r, compare_strings(a.str(), b.str(), settings().exact));
    case Type::Date:
        return from_order(r, order(a.julian(), b.julian()));
    case Type::Logical:
        return from_order(r, order(int(a.logical()), int(b.logical())));
    case Type::Pointer:
        if (equality)
            return from_order(r, a.ptr() == b.ptr() ? 0 : 1);
        break;
    case Type::Nil:
        // Only the ordering relations get here with two NILs, as equality was answered above. They
        // fall through to the argument error.
        break;
    default:
        // Arrays, blocks, objects and hashes are equal only to themselves.
        if (equality)
            return from_order(r, a.same(b) ? 0 : 1);
        break;
    }
    return compare_error(r, a, b);
}

} // namespace

bool exact_equal(const Value& a, const Value& b) {
    return relate(Rel::Exact, a, b);
}
bool equal(const Value& a, const Value& b) {
    return relate(Rel::Eq, a, b);
}
bool not_equal(const Value& a, const Value& b) {
    return relate(Rel::Ne, a, b);
}
bool less(const Value& a, const Value& b) {
    return relate(Rel::Lt, a, b);
}
bool less_equal(const Value& a, const Value& b) {
    return relate(Rel::Le, a, b);
}
bool greater(const Value& a, const Value& b) {
    return relate(Rel::Gt, a, b);
}
bool greater_equal(const Value& a, const Value& b) {
    return relate(Rel::Ge, a, b);
}

// ---------------------------------------------------------------------------
// Dates (proleptic Gregorian calendar)

std::int32_t julian_from_ymd(int year, int month, int day) noexcept {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return 0;
    // 2000 is a leap year by the 400 rule, 1900 is not by the 100 rule, so 29 February 1900
    // answers 0.
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > last)
        return 0;
    // Fliegel and Van Flandern's conversion.
    int a = (14 - month) / 12;
    // Counts the year from March, so that the leap day comes last: January and February belong to
    // the year before, as months 10 and 11. For 1970-01-01, a is 1, y is 6769 and m is 10, and the
    // sum below is 2440588.
    int y = year + 4800 - a;
    int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

Ymd ymd_from_julian(std::int32_t julian) noexcept {
    if (julian <= 0)
        return {};
    // Undoes julian_from_ymd by peeling off 400-year cycles of 146097 days, then 4-year cycles of
    // 1461, then months counted from March. For 2440588, b is 67, d is 69, e is 306 and m is 10,
    // which gives 1970-01-01.
    std::int64_t a = std::int64_t(julian) + 32044;
    std::int64_t b = (4 * a + 3) / 146097;
    std::int64_t c = a - 146097 * b / 4;
    std::int64_t d = (4 * c + 3) / 1461;
    std::int64_t e = c - 1461 * d / 4;
    std::int64_t m = (5 * e + 2) / 153;
    Ymd out;
    out.day = int(e - (153 * m + 2) / 5 + 1);
    // Turns the March-based month back: m / 10 is 1 only for January and February, which subtracts
    // 12 here and adds the year back on the next line.
    out.month = int(m + 3 - 12 * (m / 10));
    out.year = int(100 * b + d - 4800 + m / 10);
    return out;
}

int day_of_week(std::int32_t julian) noexcept {
    if (julian <= 0)
        return 0;
    // For 2440588 the remainder of 2440589 by 7 is 4, and adding 1 gives 5, a Thursday. The
    // closing + 1 keeps 0 free for the empty date.
    return int((julian + 1) % 7) + 1;
}

} // namespace kestrel::rt
