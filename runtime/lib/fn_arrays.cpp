// The array functions. Blocks called from here may change the array under
// our feet (grow it, shrink it, assign elements), so every loop re-checks
// the size before it touches an element.
#include "runtime/error.h"
#include "runtime/lib/functions.h"
#include "runtime/set.h"

#include <algorithm>
#include <vector>

namespace kestrel::rt {
namespace {

// The most elements Array() and ASize() make. Beyond it they raise a bound
// error instead of trying an allocation that takes the process down.
constexpr std::int64_t kLargestArray = std::int64_t(1) << 24;

// Shared by ASIZE and ARRAY. The value the error handling gives back becomes the result of the
// function that failed.
Value too_large(std::string_view name, Args a) {
    return raise_substitute({.gencode = EG_BOUND,
                             .subcode = 1131,
                             .description = "Bound error: array dimension",
                             .operation = name,
                             .args = a});
}

// The 0-based half-open range an xBase start and count describe.
struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Start counts from 1, and anything below 1 or not a number means 1; a count that is not a number
// means up to the end. With 5 elements, start 4 and count 10 give 3 to 5, the last two elements.
Range range_of(const Array& array, const Value& start, const Value& count) {
    const auto size = static_cast<std::int64_t>(array.size());
    std::int64_t first = start.is_number() ? start.as_int() : 1;
    if (first < 1) {
        first = 1;
    }
    // A start past the end gives an empty range, as does any start on an empty array. Returning
    // here also keeps the upper bound of the clamp below at 1 or more.
    if (first > size) {
        return {array.size(), array.size()};
    }
    std::int64_t n = count.is_number() ? count.as_int() : size - first + 1;
    // A negative count becomes 0, an empty range, rather than counting backwards.
    n = std::clamp<std::int64_t>(n, 0, size - first + 1);
    return {static_cast<std::size_t>(first - 1), static_cast<std::size_t>(first - 1 + n)};
}

// Returns the value added, not the array. A first argument that is not an array raises an error
// here, while AINS and ADEL hand it back unchanged.
Value fn_aadd(Args a) {
    Array* array = a[0].array_ptr();
    if (!array) {
        return raise_arg_error(1123, "AADD", a);
    }
    array->push_back(a[1]);
    return a[1];
}

// Without an array and a numeric position nothing is inserted and no error is raised.
Value fn_ains(Args a) {
    if (Array* array = a[0].array_ptr(); array && a[1].is_number()) {
        array->ins1(a[1].as_int());
    }
    return a[0];
}

Value fn_adel(Args a) {
    if (Array* array = a[0].array_ptr(); array && a[1].is_number()) {
        array->del1(a[1].as_int());
    }
    return a[0];
}

Value fn_asize(Args a) {
    Array* array = a[0].array_ptr();
    if (!array || !a[1].is_number()) {
        return raise_arg_error(2023, "ASIZE", a);
    }
    // A negative size empties the array instead of raising an error.
    const std::int64_t size = std::max<std::int64_t>(a[1].as_int(), 0);
    if (size > kLargestArray) {
        return too_large("ASIZE", a);
    }
    array->resize(static_cast<std::size_t>(size));
    return a[0];
}

// Returns the 1-based position in the whole array, not in the scanned part: a hit on the first
// element looked at with start 3 returns 3. 0 means no hit or no array.
Value fn_ascan(Args a) {
    const Ref<Array> array = a[0].array_ref();
    if (!array) {
        return Value::integer(0);
    }
    const Range r = range_of(*array, a[2], a[3]);
    const Value& wanted = a[1];
    // The range is fixed before the first call, so elements a block appends beyond r.end are not
    // visited.
    for (std::size_t i = r.begin; i < r.end && i < array->size(); ++i) {
        // A copy, so the block may overwrite or remove this element while it is still using it.
        const Value element = (*array)[i];
        const auto position = static_cast<std::int64_t>(i + 1);
        // A block is always called as the test and never compared, so ASCAN cannot look for a
        // block stored in the array.
        const bool hit =
            wanted.is_block() ? wanted(element, position).logical() : scan_match(element, wanted);
        if (hit) {
            return Value::integer(position);
        }
    }
    return Value::integer(0);
}

// Calls the block with each element and its 1-based position. What the block returns is ignored;
// the array itself is the result.
Value fn_aeval(Args a) {
    const Ref<Array> array = a[0].array_ref();
    if (!array || !a[1].is_block()) {
        return raise_arg_error(2017, "AEVAL", a);
    }
    const Range r = range_of(*array, a[2], a[3]);
    for (std::size_t i = r.begin; i < r.end && i < array->size(); ++i) {
        const Value element = (*array)[i];
        a[1](element, static_cast<std::int64_t>(i + 1));
    }
    return a[0];
}

// The default order: by type first, then within the type.
int type_rank(const Value& v) {
    // Mixed arrays sort in this order: {"b", 2, NIL, .T.} becomes {NIL, .T., 2, "b"}. Types
    // without a rank of their own share 5 and go last.
    switch (v.type()) {
    case Type::Nil:
        return 0;
    case Type::Logical:
        return 1;
    case Type::Number:
        return 2;
    case Type::Date:
        return 3;
    case Type::String:
        return 4;
    default:
        return 5;
    }
}

// A strict order: equal values answer false both ways, which lets merge_sort keep them in their
// original sequence.
bool default_less(const Value& x, const Value& y) {
    const int rx = type_rank(x);
    const int ry = type_rank(y);
    if (rx != ry) {
        return rx < ry;
    }
    // Equal ranks mean equal types, except at rank 5. NIL and the rank 5 values reach the default,
    // count as equal and so stay in the order they had.
    switch (x.type()) {
    case Type::Logical:
        return !x.logical() && y.logical();
    case Type::Number:
        return x.as_double() < y.as_double();
    case Type::Date:
        return x.julian() < y.julian();
    case Type::String:
        return x.str() < y.str();
    default:
        return false;
    }
}

// A merge sort over a copy: whatever the comparison answers (a block need
// not be a consistent order), every index stays in range, and the array
// itself changes only once the sort has finished.
template <class Less>
void merge_sort(std::vector<Value>& items, Less less) {
    std::vector<Value> scratch(items.size());
    // Each pass merges neighbouring sorted runs of `width` items. Five items go from runs of 1 to
    // runs of 2, 2, 1, then 4, 1, then 5. Zero or one item needs no pass.
    for (std::size_t width = 1; width < items.size(); width *= 2) {
        for (std::size_t lo = 0; lo < items.size(); lo += 2 * width) {
            // The last pair may be short: with 5 items, width 2 and lo 4, both mid and hi become
            // 5, and the lone item is simply copied across.
            const std::size_t mid = std::min(lo + width, items.size());
            const std::size_t hi = std::min(lo + 2 * width, items.size());
            std::size_t i = lo;
            std::size_t j = mid;
            std::size_t k = lo;
            while (i < mid && j < hi) {
                // The right item goes first only when it is strictly less, so ties keep their
                // order. A sort block therefore receives the later item as its first argument.
                scratch[k++] = less(items[j], items[i]) ? items[j++] : items[i++];
            }
            while (i < mid) {
                scratch[k++] = items[i++];
            }
            while (j < hi) {
                scratch[k++] = items[j++];
            }
        }
        // The merged pass becomes the input of the next one, and `items` holds the result however
        // many passes ran.
        items.swap(scratch);
    }
}

Value fn_asort(Args a) {
    const Ref<Array> array = a[0].array_ref();
    if (!array) {
        return a[0];
    }
    const Range r = range_of(*array, a[1], a[2]);
    // Only the chosen range is copied and sorted; elements outside it keep their places.
    std::vector<Value> slice(array->items().begin() + static_cast<std::ptrdiff_t>(r.begin),
                             array->items().begin() + static_cast<std::ptrdiff_t>(r.end));
    const Value& block = a[3];
    if (block.is_block()) {
        merge_sort(slice, [&](const Value& x, const Value& y) { return block(x, y).logical(); });
    } else {
        merge_sort(slice, default_less);
    }
    // A block may have resized the array meanwhile; write back what fits.
    for (std::size_t i = 0; i < slice.size() && r.begin + i < array->size(); ++i) {
        (*array)[r.begin + i] = std::move(slice[i]);
    }
    return a[0];
}

Value fn_aclone(Args a) {
    const Array* array = a[0].array_ptr();
    return array ? Value(array->clone()) : Value();
}

Value fn_afill(Args a) {
    const Ref<Array> array = a[0].array_ref();
    if (!array) {
        return raise_arg_error(6004, "AFILL", a);
    }
    const Range r = range_of(*array, a[2], a[3]);
    // No block runs here, so the size range_of saw still bounds the loop.
    for (std::size_t i = r.begin; i < r.end; ++i) {
        (*array)[i] = a[1];
    }
    return a[0];
}

Value fn_atail(Args a) {
    const Array* array = a[0].array_ptr();
    // The test for an empty array comes first because size() - 1 would wrap around at 0.
    return array && !array->empty() ? (*array)[array->size() - 1] : Value();
}

// Builds one level and calls itself for the rest: Array(2, 3) makes 2 elements, then a separate
// array of 3 for each. It needs at least one dimension and relies on fn_array having checked them
// all.
Value make_dimensions(Args dims) {
    const std::int64_t n = dims[0].as_int();
    Value out = Value::array(static_cast<std::size_t>(n));
    if (dims.size() > 1) {
        for (Value& element : *out.array_ptr()) {
            element = make_dimensions(dims.drop(1));
        }
    }
    return out;
}

Value fn_array(Args a) {
    if (a.pcount() == 0) {
        return Value();
    }
    std::int64_t elements = 1;
    // All dimensions are checked before anything is allocated. Array(4000, 4000) holds 16,000,000
    // elements and passes; Array(5000, 5000) would hold 25,000,000, above the limit of 16,777,216.
    for (const Value& d : a) {
        if (!d.is_number() || d.as_int() < 0) {
            return raise_arg_error(1068, "ARRAY", a);
        }
        // Every level counts: Array(n, m) holds n arrays of m elements.
        if (d.as_int() > kLargestArray || elements * d.as_int() > kLargestArray) {
            return too_large("ARRAY", a);
        }
        // Both factors are at most 2^24 by now, so the product in the check above stays within
        // 2^48 and cannot overflow.
        elements *= d.as_int();
    }
    return make_dimensions(a);
}

// The functions have internal linkage, so a new one can be reached by name only once it has a row
// here.
const FunctionRegistrar kRegistrars[] = {
    {"AADD", &fn_aadd},   {"AINS", &fn_ains},   {"ADEL", &fn_adel},   {"ASIZE", &fn_asize},
    {"ASCAN", &fn_ascan}, {"AEVAL", &fn_aeval}, {"ASORT", &fn_asort}, {"ACLONE", &fn_aclone},
    {"AFILL", &fn_afill}, {"ATAIL", &fn_atail}, {"ARRAY", &fn_array},
};

} // namespace

// ASCAN's comparison for a value that is not a block. Values of different types never match, so a
// search for 1 passes over "1" without an error.
bool scan_match(const Value& element, const Value& value) {
    if (element.type() != value.type()) {
        return false;
    }
    // For NIL the equal type already settles it. Types outside the listed ones go to same()
    // instead of equal().
    switch (value.type()) {
    case Type::Nil:
        return true;
    case Type::Logical:
    case Type::Number:
    case Type::Date:
    case Type::String:
        return equal(element, value);
    default:
        return element.same(value);
    }
}

} // namespace kestrel::rt
