// Atom tables: the global one and the process's local one. String atoms are
// 0xC000..0xFFFF, case-insensitive and reference counted; integer atoms
// (MAKEINTATOM(n) or "#n", n below 0xC000) stand for themselves.
#include "platform/kernel/codepage.h"

#include <win32/winbase.h>

#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace kestrel::kernel {
namespace {

// MAXINTATOM is 0xC000, so slot i holds atom 0xC000 + i. The 16-bit atom range leaves 0x10000 -
// 0xC000 = 0x4000 slots, or 16384 strings for each table.
constexpr unsigned kFirstStringAtom = MAXINTATOM;
constexpr std::size_t kSlots = 0x10000 - kFirstStringAtom;
// Counted in UTF-16 units, after any ANSI conversion and without the terminator.
constexpr std::size_t kMaxName = 255;

// A fixed array of counted names behind one mutex. A slot is in use exactly while refs is above 0,
// and its index gives the atom, so entries must not move.
class AtomTable {
public:
    ATOM add(const std::u16string& name) {
        std::lock_guard lock(mutex_);
        // Looking the name up first keeps one atom for each name. Adding "Foo" to an empty table
        // gives 0xC000 with one reference, and adding "foo" then gives 0xC000 again with two.
        if (auto i = find_locked(name)) {
            ++slots_[*i].refs;
            return static_cast<ATOM>(kFirstStringAtom + *i);
        }
        for (std::size_t i = 0; i < kSlots; ++i) {
            // The search starts after the slot handed out last and wraps round. A freed atom is
            // thus not reused until the search comes back to it, which makes it less likely that a
            // stale atom names a new string.
            std::size_t slot = (next_ + i) % kSlots;
            if (slots_[slot].refs)
                continue;
            // The spelling of the first add is the one that name() reports later.
            slots_[slot] = {name, 1};
            next_ = (slot + 1) % kSlots;
            return static_cast<ATOM>(kFirstStringAtom + slot);
        }
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }

    ATOM find(const std::u16string& name) {
        std::lock_guard lock(mutex_);
        if (auto i = find_locked(name))
            return static_cast<ATOM>(kFirstStringAtom + *i);
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }

    // Answers 0 on success and the atom itself when it is not in the table.
    ATOM remove(ATOM atom) {
        std::lock_guard lock(mutex_);
        Slot* s = slot(atom);
        if (!s) {
            SetLastError(ERROR_INVALID_HANDLE);
            return atom;
        }
        // Each add needs its own remove. Until the last one the atom stays valid, and at zero the
        // slot is free for another name.
        if (--s->refs == 0)
            s->name.clear();
        return 0;
    }

    // Answers a copy, so the caller can use the text after the lock is released, even if the atom
    // is removed meanwhile.
    std::optional<std::u16string> name(ATOM atom) {
        std::lock_guard lock(mutex_);
        Slot* s = slot(atom);
        if (!s)
            return std::nullopt;
        return s->name;
    }

private:
    struct Slot {
        std::u16string name;
        unsigned refs = 0;
    };

    // Call with mutex_ held. An ATOM has 16 bits, so after the lower check the index is at most
    // 0xFFFF - 0xC000 = 0x3FFF and stays inside the array.
    Slot* slot(ATOM atom) {
        if (atom < kFirstStringAtom)
            return nullptr;
        Slot& s = slots_[atom - kFirstStringAtom];
        return s.refs ? &s : nullptr;
    }

    // Call with mutex_ held: add needs the lookup and the insertion under one lock, or two threads
    // could enter the same name twice. It scans the slots in order and skips the free ones.
    std::optional<std::size_t> find_locked(const std::u16string& name) const {
        for (std::size_t i = 0; i < kSlots; ++i) {
            const Slot& s = slots_[i];
            if (s.refs && same_name(s.name, name))
                return i;
        }
        return std::nullopt;
    }

    // Folds unit by unit with upper_char, which maps one unit to one unit, so names of different
    // length can't match.
    static bool same_name(const std::u16string& a, const std::u16string& b) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (upper_char(a[i]) != upper_char(b[i]))
                return false;
        return true;
    }

    std::mutex mutex_;
    std::array<Slot, kSlots> slots_{};
    // Slot where the next search for a free one begins.
    std::size_t next_ = 0;
};

// Allocated once and deliberately not deleted, so atom calls made while static objects are being
// destroyed still find a table. The static's initialisation is thread-safe.
AtomTable& global_atoms() {
    static AtomTable* t = new AtomTable;
    return *t;
}

AtomTable& local_atoms() {
    static AtomTable* t = new AtomTable;
    return *t;
}

// What an atom argument names: an integer atom, or a string.
struct AtomName {
    // Nonzero selects the integer form. It is 0 for a string name, and the callers use that to
    // choose.
    ATOM integer = 0;
    std::u16string text;
    bool valid = true;
};

// "#123" is the integer atom 123; anything else is a string name.
AtomName classify(std::u16string text) {
    AtomName n;
    if (text.empty() || text.size() > kMaxName) {
        n.valid = false;
        return n;
    }
    // A lone "#" is an ordinary string name.
    if (text[0] == u'#' && text.size() > 1) {
        // The value is capped at 0x10000 on each step, so a long run of digits can't overflow and
        // still fails the range check.
        unsigned long v = 0;
        bool digits = true;
        for (std::size_t i = 1; i < text.size() && digits; ++i) {
            if (text[i] < u'0' || text[i] > u'9')
                digits = false;
            else
                v = std::min<unsigned long>(v * 10 + (text[i] - u'0'), 0x10000);
        }
        // "#123" gives 123, while "#0" and "#49152" (0xC000) are refused. "#12a" isn't all digits
        // and goes on as a string.
        if (digits) {
            n.integer = static_cast<ATOM>(v);
            n.valid = v > 0 && v < MAXINTATOM;
            return n;
        }
    }
    n.text = std::move(text);
    return n;
}

template <class C>
AtomName parse_arg(const C* arg) {
    auto bits = reinterpret_cast<ULONG_PTR>(arg);
    // A value that fits in 16 bits is an atom made by MAKEINTATOM and is not dereferenced. A null
    // pointer lands here too, as integer 0, and is invalid.
    if ((bits >> 16) == 0) {
        AtomName n;
        n.integer = static_cast<ATOM>(bits);
        n.valid = n.integer > 0 && n.integer < MAXINTATOM;
        return n;
    }
    if constexpr (sizeof(C) == 1)
        return classify(ansi_to_utf16(arg));
    else
        return classify(std::u16string(arg));
}

// An integer atom is its own answer and doesn't touch the table, so it has no reference count. A
// string takes one reference per call.
template <class C>
ATOM add_atom(AtomTable& t, const C* arg) {
    AtomName n = parse_arg(arg);
    if (!n.valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return n.integer ? n.integer : t.add(n.text);
}

// Follows the same path as add_atom but takes no reference, so its result is not to be balanced by
// a delete.
template <class C>
ATOM find_atom(AtomTable& t, const C* arg) {
    AtomName n = parse_arg(arg);
    if (!n.valid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return n.integer ? n.integer : t.find(n.text);
}

ATOM delete_atom(AtomTable& t, ATOM atom) {
    if (atom == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (atom < MAXINTATOM)
        return 0; // integer atoms are never entered, so they always go
    return t.remove(atom);
}

// Copies the atom's name, truncated to the buffer, and answers the number of
// characters copied.
template <class C>
UINT atom_name(AtomTable& t, ATOM atom, C* buf, int size) {
    if (!buf || size <= 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::u16string name;
    // Integer atoms have no stored text. It is rebuilt as "#" and the decimal number, which
    // classify would read back as the same atom.
    if (atom > 0 && atom < MAXINTATOM) {
        std::string digits = "#" + std::to_string(atom);
        name.assign(digits.begin(), digits.end());
    } else if (auto n = t.name(atom)) {
        name = *n;
    } else {
        SetLastError(ERROR_INVALID_HANDLE);
        buf[0] = 0;
        return 0;
    }
    std::basic_string<C> out;
    if constexpr (sizeof(C) == 1)
        out = utf16_to_ansi(name);
    else
        out = name;
    // One place is kept for the terminator. A five-character name in a buffer of 4 yields three
    // characters and a terminator, the answer 3 and ERROR_INSUFFICIENT_BUFFER.
    std::size_t n = std::min<std::size_t>(out.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buf, out.data(), n * sizeof(C));
    buf[n] = 0;
    if (n < out.size())
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<UINT>(n);
}

} // namespace
} // namespace kestrel::kernel

using namespace kestrel::kernel;

// The A and W exports differ only in the character type handed to the helpers. Both store UTF-16
// in one table, so a name added through one is found through the other.
WINBASEAPI ATOM WINAPI GlobalAddAtomA(LPCSTR s) {
    return add_atom(global_atoms(), s);
}
WINBASEAPI ATOM WINAPI GlobalAddAtomW(LPCWSTR s) {
    return add_atom(global_atoms(), s);
}
WINBASEAPI ATOM WINAPI GlobalFindAtomA(LPCSTR s) {
    return find_atom(global_atoms(), s);
}
WINBASEAPI ATOM WINAPI GlobalFindAtomW(LPCWSTR s) {
    return find_atom(global_atoms(), s);
}
WINBASEAPI UINT WINAPI GlobalGetAtomNameA(ATOM a, LPSTR buf, int n) {
    return atom_name(global_atoms(), a, buf, n);
}
WINBASEAPI UINT WINAPI GlobalGetAtomNameW(ATOM a, LPWSTR buf, int n) {
    return atom_name(global_atoms(), a, buf, n);
}
WINBASEAPI ATOM WINAPI GlobalDeleteAtom(ATOM a) {
    return delete_atom(global_atoms(), a);
}

// From here on the same helpers work on the local table. It numbers its slots independently, so an
// atom from one table means nothing in the other.
WINBASEAPI ATOM WINAPI AddAtomA(LPCSTR s) {
    return add_atom(local_atoms(), s);
}
WINBASEAPI ATOM WINAPI AddAtomW(LPCWSTR s) {
    return add_atom(local_atoms(), s);
}
WINBASEAPI ATOM WINAPI FindAtomA(LPCSTR s) {
    return find_atom(local_atoms(), s);
}
WINBASEAPI ATOM WINAPI FindAtomW(LPCWSTR s) {
    return find_atom(local_atoms(), s);
}
WINBASEAPI UINT WINAPI GetAtomNameA(ATOM a, LPSTR buf, int n) {
    return atom_name(local_atoms(), a, buf, n);
}
WINBASEAPI UINT WINAPI GetAtomNameW(ATOM a, LPWSTR buf, int n) {
    return atom_name(local_atoms(), a, buf, n);
}
WINBASEAPI ATOM WINAPI DeleteAtom(ATOM a) {
    return delete_atom(local_atoms(), a);
}
