// Handle tables: every kernel, GDI and USER object is reached through a small
// tagged number (kind + slot index + generation) held in a table per kind.
//
// A handle value is 31 bits wide and positive, so it survives being stored in
// a 32-bit field or a double:
//
//     bit 31     0
//     bits 26-30 kind (1..31; 0 is never valid, so small integers are garbage)
//     bits 16-25 generation of the slot
//     bits 0-15  slot index
//
// A stale handle (its slot was freed or reused), a handle of another kind and
// garbage all look up as nullptr. Freed slots are reused only once many are
// free, oldest first, so a number comes back only after millions of
// allocations.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace kestrel::kernel {

enum class HandleKind : std::uint8_t {
    None = 0,
    Global = 1,
    File = 2,
    Find = 3,
    Module = 4,
    Window = 5,
    DC = 6,
    Bitmap = 7,
    Brush = 8,
    Pen = 9,
    Font = 10,
    Region = 11,
    Palette = 12,
    Menu = 13,
    Icon = 14,
    Accel = 15,
    Key = 16,
    MetaFile = 17,
    EnhMetaFile = 18,
    MetaDC = 19,
    DeferPos = 20,
    Hook = 21,
    ImageList = 22,
    Drop = 23,
    Resource = 24,
    Event = 25, // every waitable object: events, mutexes, semaphores, threads
    Monitor = 26,
    Last = 31,
};

using HandleValue = std::uintptr_t;

constexpr int kHandleKindShift = 26;
constexpr int kHandleGenShift = 16;
constexpr std::uint32_t kHandleGenMask = 0x3ff;
constexpr std::uint32_t kHandleIndexMask = 0xffff;
constexpr std::size_t kHandleTableCapacity = kHandleIndexMask + 1;

inline HandleKind handle_kind(HandleValue h) {
    if (h == 0 || h > 0x7fffffffu)
        return HandleKind::None;
    return static_cast<HandleKind>((h >> kHandleKindShift) & 0x1f);
}

inline std::uint32_t handle_index(HandleValue h) {
    return h & kHandleIndexMask;
}
inline std::uint32_t handle_generation(HandleValue h) {
    return (h >> kHandleGenShift) & kHandleGenMask;
}

inline HandleValue make_handle(HandleKind kind, std::uint32_t index, std::uint32_t gen) {
    return (static_cast<HandleValue>(kind) << kHandleKindShift) |
           (static_cast<HandleValue>(gen & kHandleGenMask) << kHandleGenShift) |
           (index & kHandleIndexMask);
}

template <class T>
class HandleTable {
public:
    explicit HandleTable(HandleKind kind) : kind_(kind) {}
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    // Enters an object; answers its handle, or 0 when the table is full.
    HandleValue add(std::shared_ptr<T> obj) {
        std::uint32_t index;
        if (free_.size() > kReuseThreshold ||
            (slots_.size() >= kHandleTableCapacity && !free_.empty())) {
            index = free_.front();
            free_.pop_front();
        } else if (slots_.size() < kHandleTableCapacity) {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        } else {
            return 0;
        }
        Slot& s = slots_[index];
        s.obj = std::move(obj);
        ++live_;
        return make_handle(kind_, index, s.gen);
    }

    // The object behind a handle, or nullptr for a stale, foreign or garbage one.
    T* get(HandleValue h) const {
        const Slot* s = slot(h);
        return s ? s->obj.get() : nullptr;
    }

    std::shared_ptr<T> share(HandleValue h) const {
        const Slot* s = slot(h);
        return s ? s->obj : nullptr;
    }

    bool contains(HandleValue h) const { return slot(h) != nullptr; }

    // Takes an object out; its handle goes stale at once.
    std::shared_ptr<T> remove(HandleValue h) {
        Slot* s = const_cast<Slot*>(slot(h));
        if (!s)
            return nullptr;
        std::shared_ptr<T> obj = std::move(s->obj);
        s->obj.reset();
        s->gen = (s->gen + 1) & kHandleGenMask;
        free_.push_back(handle_index(h));
        --live_;
        return obj;
    }

    std::size_t size() const { return live_; }
    HandleKind kind() const { return kind_; }

    // Calls f(handle, object&) for every live object, in slot order. f may
    // not add or remove entries.
    template <class F>
    void for_each(F&& f) const {
        for (std::uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].obj)
                f(make_handle(kind_, i, slots_[i].gen), *slots_[i].obj);
    }

    // Answers the handles of all live objects (safe to remove while walking).
    std::vector<HandleValue> handles() const {
        std::vector<HandleValue> out;
        out.reserve(live_);
        for_each([&](HandleValue h, const T&) { out.push_back(h); });
        return out;
    }

private:
    struct Slot {
        std::shared_ptr<T> obj;
        std::uint32_t gen = 0;
    };
    static constexpr std::size_t kReuseThreshold = 4096;

    const Slot* slot(HandleValue h) const {
        if (handle_kind(h) != kind_)
            return nullptr;
        std::uint32_t index = handle_index(h);
        if (index >= slots_.size())
            return nullptr;
        const Slot& s = slots_[index];
        if (!s.obj || s.gen != handle_generation(h))
            return nullptr;
        return &s;
    }

    HandleKind kind_;
    std::vector<Slot> slots_;
    std::deque<std::uint32_t> free_;
    std::size_t live_ = 0;
};

template <class H>
inline HandleValue to_value(H h) {
    return reinterpret_cast<HandleValue>(h);
}

template <class H>
inline H to_handle(HandleValue v) {
    return reinterpret_cast<H>(v);
}

} // namespace kestrel::kernel
