// The Reg* functions: handles, the predefined roots and the classes view
// over the two hives, access rights, and the A/W conversions with Win32's
// size rules.
#include "platform/advapi/registry.h"

#include "platform/advapi/hive.h"
#include "platform/advapi/seed.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/handle_table.h"
#include "platform/kernel/paths.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace kestrel::advapi {
namespace {

using kernel::HandleKind;
using kernel::HandleTable;
using kernel::HandleValue;

// Implements the Reg* functions over two hive files, one for the user and one for the machine. The
// exported A and W functions forward to templates on the character type; these take the lock and
// resolve the handle through with_key, then work on a copy of its Key. A Key lists the nodes it
// stands for as layers: reads merge or search them in order, and writes pick one through
// write_layer. The hives are opened lazily by lookup, so each call that resolves a handle first
// checks the current home folder. Batch holds the same lock across many calls and wraps them in
// hive transactions.
struct Layer {
    std::shared_ptr<Hive> hive;
    NodeId id = 0; // 0: the key does not exist in this hive
};

// What an HKEY stands for. Ordinary keys have one layer; the classes view
// has the user's layer first and the machine's second, and keeps its path
// below Classes so a change can make the user's layer when it is missing.
struct Key {
    // A key found in only some layers still has an entry for each, with id 0 where it is missing,
    // so in the classes view index 0 is the user's layer and index 1 the machine's.
    std::vector<Layer> layers;
    REGSAM access = 0;
    bool classes = false;
    // Names from the root the key was reached through; write_layer uses them only for the classes
    // view.
    std::vector<std::string> path;
    // Set only by lookup for the fixed roots; delete_key uses it to refuse deleting a root itself.
    bool predefined = false;
};

// The rights that need a writable hive. descend refuses them on a read-only one, and
// MAXIMUM_ALLOWED leaves them out there.
constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

struct State {
    // Recursive because a Batch keeps it locked while the Reg* functions called on the same thread
    // lock it again.
    std::recursive_mutex mutex;
    std::string home;
    std::shared_ptr<Hive> user, machine;
    // Nodes of the fixed roots, looked up once when the hives open; 0 means the path was not
    // found.
    NodeId user_key = 0, user_classes = 0, machine_classes = 0, config = 0;
    HandleTable<Key> table{HandleKind::Key};
};

State& state() {
    static State s;
    return s;
}

// The node a path of names leads to below `from`, or 0.
NodeId find_path(Hive& hive, NodeId from, const std::vector<std::string>& names) {
    // An empty path leads to `from` itself, which is how opening an empty subkey reaches the same
    // key.
    for (const std::string& name : names) {
        auto next = hive.child(from, name);
        if (!next)
            return 0;
        from = *next;
    }
    return from;
}

// Creates every missing key of a path; *created says whether the last was new.
LONG make_path(Hive& hive, NodeId from, const std::vector<std::string>& names,
               const std::string& klass, NodeId* out, bool* created) {
    *created = false;
    // `from` moves down to each key as it is found or made. Each step overwrites *created, so the
    // last one decides, and only the last key gets the class.
    for (std::size_t i = 0; i < names.size(); ++i) {
        LONG rc =
            hive.create_child(from, names[i], i + 1 == names.size() ? klass : "", &from, created);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    *out = from;
    return ERROR_SUCCESS;
}

std::vector<std::string> split_path(const std::string& path) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos <= path.size()) {
        std::size_t end = std::min(path.find('\\', pos), path.size());
        if (end > pos)
            out.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// Opens the hives of the current KESTREL_HOME on first use (and again
// after it changes).
void open_hives(State& s) {
    std::string home = kernel::kestrel_home();
    // A user hive that failed to open leaves s.user null, so the next call tries again.
    if (home == s.home && s.user)
        return;
    s.home = home;
    std::string folder = home + "/registry";
    ::mkdir(folder.c_str(), 0700);
    s.user = Hive::open(folder + "/user.db", seed_user_hive);
    s.machine = Hive::open(folder + "/machine.db", seed_machine_hive);
    // The nodes can be looked up only now, because the seed of a new hive has run inside open.
    s.user_key = s.user ? find_path(*s.user, kRootNode, {user_key_name()}) : 0;
    s.user_classes = s.user_key ? find_path(*s.user, s.user_key, {"Software", "Classes"}) : 0;
    s.machine_classes = s.machine ? find_path(*s.machine, kRootNode, {"SOFTWARE", "Classes"}) : 0;
    s.config = s.machine ? find_path(*s.machine, kRootNode, split_path(kCurrentConfigPath)) : 0;
}

std::optional<DWORD> predefined_index(HKEY h) {
    auto v = reinterpret_cast<std::uintptr_t>(h);
    // A predefined handle may arrive sign-extended to 64 bits or with a zero upper half; both name
    // the same root. 0x80000002 gives index 2.
    std::uint64_t high = static_cast<std::uint64_t>(v) >> 32;
    auto low = static_cast<std::uint32_t>(v);
    if ((high != 0 && high != 0xFFFFFFFFu) || low < 0x80000000u || low > 0x80000006u)
        return std::nullopt;
    return low - 0x80000000u;
}

// The key behind a handle, or an error: ERROR_INVALID_HANDLE for anything
// that is not a live key, ERROR_KEY_DELETED when its key is gone.
LONG lookup(HKEY h, Key* out) {
    State& s = state();
    open_hives(s);
    if (auto index = predefined_index(h)) {
        Key k;
        k.predefined = true;
        k.access = KEY_ALL_ACCESS;
        switch (*index) {
        case 0: // HKEY_CLASSES_ROOT
            k.classes = true;
            // The user's layer comes first, so its entries hide the machine's of the same name.
            k.layers = {{s.user, s.user_classes}, {s.machine, s.machine_classes}};
            break;
        case 1:
            k.layers = {{s.user, s.user_key}};
            break;
        case 2:
            k.layers = {{s.machine, kRootNode}};
            break;
        case 3:
            // The root of the same hive that holds the current user's key, so changes through
            // either root are seen through the other.
            k.layers = {{s.user, kRootNode}};
            break;
        case 5:
            k.layers = {{s.machine, s.config}};
            break;
        default:
            return ERROR_INVALID_HANDLE;
        }
        // Fails only when no layer has an open hive; the classes view can work with one of the
        // two.
        if (!k.layers[0].hive && (k.layers.size() == 1 || !k.layers[1].hive))
            return ERROR_ACCESS_DENIED;
        *out = k;
        return ERROR_SUCCESS;
    }
    Key* k = s.table.get(kernel::to_value(h));
    if (!k)
        return ERROR_INVALID_HANDLE;
    bool alive = false;
    // Another handle or process may have deleted the key since it was opened. Clearing the id in
    // the table entry itself makes the handle forget that layer for later calls too.
    for (Layer& layer : k->layers)
        if (layer.id && layer.hive->exists(layer.id))
            alive = true;
        else
            layer.id = 0;
    // A classes key with no live layer passes here; the overload that checks rights turns it into
    // ERROR_KEY_DELETED.
    if (!alive && !k->classes)
        return ERROR_KEY_DELETED;
    *out = *k;
    return ERROR_SUCCESS;
}

// A handle that must allow `rights`.
LONG lookup(HKEY h, REGSAM rights, Key* out) {
    LONG rc = lookup(h, out);
    if (rc != ERROR_SUCCESS)
        return rc;
    // Every requested bit must be present; rights of 0 ask only for a live key.
    if ((out->access & rights) != rights)
        return ERROR_ACCESS_DENIED;
    if (out->classes && out->layers[0].id == 0 && out->layers[1].id == 0)
        return ERROR_KEY_DELETED;
    return ERROR_SUCCESS;
}

// Runs `use` on the key behind a handle that allows `rights`, under the
// registry's lock; a handle that does not answers its error.
template <class F>
LONG with_key(HKEY h, REGSAM rights, F&& use) {
    // The lock covers both the lookup and `use`, so no other thread can change the key between
    // them. `use` gets a copy, so what it must keep has to go into the table, as write_layer does.
    std::lock_guard guard(state().mutex);
    Key k;
    LONG rc = lookup(h, rights, &k);
    return rc == ERROR_SUCCESS ? use(k) : rc;
}

void put_filetime(PFILETIME out, std::uint64_t ticks) {
    if (!out)
        return;
    // Splits the 64-bit count into its low and high 32 bits.
    out->dwLowDateTime = static_cast<DWORD>(ticks);
    out->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

bool layer_writable(const Layer& l) {
    return l.hive && l.hive->writable();
}

REGSAM effective_access(REGSAM sam, bool writable) {
    if (sam & GENERIC_READ)
        sam |= KEY_READ;
    if (sam & GENERIC_WRITE)
        sam |= KEY_WRITE;
    if (sam & GENERIC_EXECUTE)
        sam |= KEY_EXECUTE;
    if (sam & GENERIC_ALL)
        sam |= KEY_ALL_ACCESS;
    // Gives what the hive allows instead of failing: everything when it is writable, otherwise
    // reading with the write rights taken out.
    if (sam & MAXIMUM_ALLOWED)
        sam = writable ? sam | KEY_ALL_ACCESS : (sam | KEY_READ) & ~kWriteRights;
    // Drops the generic bits and MAXIMUM_ALLOWED, already expanded above, so later tests meet only
    // specific rights.
    return sam & (KEY_ALL_ACCESS | KEY_WOW64_64KEY | KEY_WOW64_32KEY);
}

// The key below `base` named by `names`, with the access asked for.
LONG descend(const Key& base, const std::vector<std::string>& names, REGSAM sam, Key* out) {
    Key k;
    k.classes = base.classes;
    k.path = base.path;
    k.path.insert(k.path.end(), names.begin(), names.end());
    bool found = false;
    bool writable = false;
    // Follows the names in each layer on its own. One layer with the key is enough, and a missing
    // one is kept with id 0 to hold its place.
    for (const Layer& l : base.layers) {
        NodeId id = l.id && l.hive ? find_path(*l.hive, l.id, names) : 0;
        k.layers.push_back({l.hive, id});
        found = found || id;
        writable = writable || (id && layer_writable(l));
    }
    if (!found)
        return ERROR_FILE_NOT_FOUND;
    // In the classes view a write can create the user's key, so the user's hive decides, even when
    // the key exists only in the machine's.
    if (k.classes)
        writable = layer_writable(k.layers[0]);
    REGSAM granted = effective_access(sam, writable);
    // Asking for write access to a read-only hive fails at the open, not at the first write.
    if ((granted & kWriteRights) && !writable && !(sam & MAXIMUM_ALLOWED))
        return ERROR_ACCESS_DENIED;
    k.access = granted;
    *out = std::move(k);
    return ERROR_SUCCESS;
}

// The table shares ownership of the Key, and its layers share the hives, so a hive outlives its
// entry in State while a handle still refers to it.
HKEY enter(Key k) {
    HandleValue v = state().table.add(std::make_shared<Key>(std::move(k)));
    return kernel::to_handle<HKEY>(v);
}

// Where a change to a key goes: the first layer that has it, unless the
// classes view must first make the user's layer.
LONG write_layer(HKEY h, Key& k, Layer* out) {
    if (!k.classes) {
        if (!layer_writable(k.layers[0]))
            return ERROR_ACCESS_DENIED;
        *out = k.layers[0];
        return ERROR_SUCCESS;
    }
    // The user's layer is preferred once it exists, so new values land where reads look first.
    if (k.layers[0].id) {
        *out = k.layers[0];
        return ERROR_SUCCESS;
    }
    // A key that exists only in the machine's hive is changed there when that hive can be written.
    if (k.layers[1].id && layer_writable(k.layers[1])) {
        *out = k.layers[1];
        return ERROR_SUCCESS;
    }
    State& s = state();
    if (!s.user)
        return ERROR_ACCESS_DENIED;
    NodeId id = 0;
    bool created = false;
    // Copies no values: it makes the same path, with empty keys where they are missing, below the
    // user's Classes. The machine's values still show through until one of the same name is
    // written.
    LONG rc = make_path(*s.user, s.user_classes, k.path, "", &id, &created);
    if (rc != ERROR_SUCCESS)
        return rc;
    // The caller's copy and the table's entry are separate. The copy lets create_key descend into
    // the new layer at once; the entry lets later calls on this handle find it.
    k.layers[0].id = id;
    if (Key* live = s.table.get(kernel::to_value(h)))
        live->layers[0].id = id;
    *out = k.layers[0];
    return ERROR_SUCCESS;
}

// What the layers hold together: of two entries with one name, the first
// layer's.
template <class T, class Fetch>
std::vector<T> merged(const Key& k, Fetch fetch) {
    std::vector<T> out;
    std::vector<std::string> folds;
    for (const Layer& l : k.layers) {
        if (!l.id)
            continue;
        for (T& item : fetch(*l.hive, l.id)) {
            // Names are compared in folded form, so "Open" in the user's layer hides "OPEN" in the
            // machine's. The item keeps its own spelling.
            std::string f = fold_name(item.name);
            if (std::find(folds.begin(), folds.end(), f) != folds.end())
                continue;
            folds.push_back(f);
            out.push_back(std::move(item));
        }
    }
    return out;
}

std::vector<SubKey> merged_children(const Key& k) {
    auto out = merged<SubKey>(k, [](Hive& h, NodeId id) { return h.children(id); });
    // Each layer arrives sorted, but two joined ones do not; a single layer needs no sort.
    if (k.layers.size() > 1)
        std::stable_sort(out.begin(), out.end(), [](const SubKey& a, const SubKey& b) {
            return fold_name(a.name) < fold_name(b.name);
        });
    return out;
}

std::vector<StoredValue> merged_values(const Key& k) {
    // Not sorted: the user's values come first, then the machine's that are not hidden, each in
    // the order its hive gives.
    return merged<StoredValue>(k, [](Hive& h, NodeId id) { return h.values(id); });
}

std::optional<StoredValue> find_value(const Key& k, const std::string& name) {
    // The same precedence as merged, so a query by name and an enumeration agree on which value
    // wins.
    for (const Layer& l : k.layers)
        if (l.id)
            if (auto v = l.hive->value(l.id, name))
                return v;
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// A and W

bool is_string_type(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

std::string utf16_bytes(const std::u16string& w) {
    std::string out(w.size() * 2, '\0');
    for (std::size_t i = 0; i < w.size(); ++i) {
        out[2 * i] = static_cast<char>(w[i] & 0xff);
        out[2 * i + 1] = static_cast<char>(w[i] >> 8);
    }
    return out;
}

std::u16string bytes_utf16(const std::string& b) {
    // Halving the size leaves out an odd last byte.
    std::u16string out(b.size() / 2, u'\0');
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char16_t>(static_cast<unsigned char>(b[2 * i]) |
                                       static_cast<unsigned char>(b[2 * i + 1]) << 8);
    return out;
}

// A null name becomes the empty one, which stands for the unnamed value or for the key itself.
std::string name_in(LPCSTR s) {
    return s ? kernel::ansi_to_utf8(s) : std::string();
}
std::string name_in(LPCWSTR s) {
    return s ? kernel::utf16_to_utf8(s) : std::string();
}
// The unnamed second parameter only picks the overload; templates pass C{} to get text in their
// own character type.
std::string name_out(const std::string& utf8, char) {
    return kernel::utf8_to_ansi(utf8);
}
std::u16string name_out(const std::string& utf8, char16_t) {
    return kernel::utf8_to_utf16(utf8);
}

// Value data as the caller's side of the API sees it: strings in the ANSI
// page for the A functions, as stored for the W functions.
std::string data_in(DWORD type, const BYTE* data, DWORD size, char) {
    // Converts the full byte count, not just up to the first NUL, so the inner NULs of a
    // REG_MULTI_SZ and the terminator are kept.
    std::string raw(reinterpret_cast<const char*>(data), size);
    return is_string_type(type) ? utf16_bytes(kernel::ansi_to_utf16(raw)) : raw;
}
std::string data_in(DWORD, const BYTE* data, DWORD size, char16_t) {
    return std::string(reinterpret_cast<const char*>(data), size);
}
std::string data_out(const StoredValue& v, char) {
    // Converted before it is measured, so the sizes A callers see are ANSI byte counts.
    return is_string_type(v.type) ? kernel::utf16_to_ansi(bytes_utf16(v.data)) : v.data;
}
std::string data_out(const StoredValue& v, char16_t) {
    return v.data;
}

// The RegQueryValueEx rules for handing data out: the size alone when there
// is no buffer, ERROR_MORE_DATA with the size needed when it is too small.
LONG deliver_data(const std::string& bytes, LPBYTE data, LPDWORD size) {
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    if (!size)
        return ERROR_SUCCESS;
    DWORD need = static_cast<DWORD>(bytes.size());
    // With 6 bytes to deliver and room for 4, nothing is copied and *size becomes 6, so the caller
    // can retry with a larger buffer.
    if (data && *size < need) {
        *size = need;
        return ERROR_MORE_DATA;
    }
    if (data)
        std::memcpy(data, bytes.data(), need);
    *size = need;
    return ERROR_SUCCESS;
}

// A name into a buffer of *count characters (NUL included); on success
// *count is its length without the NUL.
template <class C>
LONG deliver_name(const std::string& utf8, C* buf, LPDWORD count) {
    auto text = name_out(utf8, C{});
    if (!buf || !count)
        return ERROR_INVALID_PARAMETER;
    // The buffer must also hold the NUL: "abc" needs a count of 4 and reports 3. When it is too
    // small, *count stays as it was, unlike the size in deliver_data.
    if (*count < text.size() + 1)
        return ERROR_MORE_DATA;
    std::memcpy(buf, text.c_str(), (text.size() + 1) * sizeof(C));
    *count = static_cast<DWORD>(text.size());
    return ERROR_SUCCESS;
}

// The names of a subkey path; a path that starts with a backslash is refused.
template <class C>
LONG subkey_names(const C* sub, std::vector<std::string>* out) {
    std::string path = name_in(sub);
    // Only a leading backslash is an error; split_path ignores doubled and trailing ones.
    if (!path.empty() && path.front() == '\\')
        return ERROR_BAD_PATHNAME;
    *out = split_path(path);
    return ERROR_SUCCESS;
}

template <class C>
LONG open_key(HKEY h, const C* sub, REGSAM sam, PHKEY result) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    // Needs no right on the base key. The new handle's access comes from `sam` and the hive, not
    // from the base handle.
    return with_key(h, 0, [&](Key& base) -> LONG {
        std::vector<std::string> names;
        Key k;
        LONG rc = subkey_names(sub, &names);
        if (rc == ERROR_SUCCESS)
            rc = descend(base, names, sam, &k);
        if (rc != ERROR_SUCCESS)
            return rc;
        *result = enter(std::move(k));
        return *result ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY;
    });
}

template <class C>
LONG create_key(HKEY h, const C* sub, const C* klass, REGSAM sam, PHKEY result,
                LPDWORD disposition) {
    if (!result || !sub)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return with_key(h, 0, [&](Key& base) -> LONG {
        std::vector<std::string> names;
        LONG rc = subkey_names(sub, &names);
        if (rc != ERROR_SUCCESS)
            return rc;
        // Counted in UTF-16 units, not UTF-8 bytes. The 256-unit name buffers in delete_tree and
        // export_key rely on this limit.
        for (const std::string& n : names)
            if (kernel::utf8_to_utf16(n).size() > 255)
                return ERROR_INVALID_PARAMETER;
        Key k;
        // An existing key is just opened, which needs no KEY_CREATE_SUB_KEY on the base. After a
        // failure here the code goes on to create, and the second descend reports what still
        // stands in the way.
        if (descend(base, names, sam, &k) == ERROR_SUCCESS) {
            if (disposition)
                *disposition = REG_OPENED_EXISTING_KEY;
            *result = enter(std::move(k));
            return ERROR_SUCCESS;
        }
        if (!(base.access & KEY_CREATE_SUB_KEY))
            return ERROR_ACCESS_DENIED;
        Layer target;
        // May add the user's layer to `base`, which the descend below needs in order to find the
        // new key.
        if ((rc = write_layer(h, base, &target)) != ERROR_SUCCESS)
            return rc;
        NodeId id = 0;
        bool created = false;
        if ((rc = make_path(*target.hive, target.id, names, name_in(klass), &id, &created)))
            return rc;
        if ((rc = descend(base, names, sam, &k)) != ERROR_SUCCESS)
            return rc;
        // `created` speaks of the last name alone; parents made on the way do not count.
        if (disposition)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *result = enter(std::move(k));
        return ERROR_SUCCESS;
    });
}

template <class C>
LONG query_value(HKEY h, const C* name, LPDWORD type, LPBYTE data, LPDWORD size) {
    return with_key(h, KEY_QUERY_VALUE, [&](Key& k) -> LONG {
        auto v = find_value(k, name_in(name));
        if (!v)
            return ERROR_FILE_NOT_FOUND;
        // Set before the data is delivered, so a caller that only asks for the size, or whose
        // buffer is too small, still learns the type.
        if (type)
            *type = v->type;
        return deliver_data(data_out(*v, C{}), data, size);
    });
}

template <class C>
LONG set_value(HKEY h, const C* name, DWORD type, const BYTE* data, DWORD size) {
    // A null pointer is accepted only with size 0, which stores an empty value.
    if (!data && size)
        return ERROR_NOACCESS;
    return with_key(h, KEY_SET_VALUE, [&](Key& k) -> LONG {
        LONG rc;
        Layer target;
        if ((rc = write_layer(h, k, &target)) != ERROR_SUCCESS)
            return rc;
        return target.hive->set_value(target.id, name_in(name), type,
                                      data_in(type, data, size, C{}));
    });
}

template <class C>
LONG delete_value(HKEY h, const C* name) {
    return with_key(h, KEY_SET_VALUE, [&](Key& k) -> LONG {
        std::string n = name_in(name);
        // Deletes from the first layer that has the value and stops. In the classes view a machine
        // value of the same name then becomes visible.
        for (const Layer& l : k.layers)
            if (l.id && l.hive->value(l.id, n))
                return layer_writable(l) ? l.hive->delete_value(l.id, n) : ERROR_ACCESS_DENIED;
        return ERROR_FILE_NOT_FOUND;
    });
}

template <class C>
LONG delete_key(HKEY h, const C* sub) {
    return with_key(h, 0, [&](Key& base) -> LONG {
        std::vector<std::string> names;
        LONG rc = subkey_names(sub, &names);
        if (rc != ERROR_SUCCESS)
            return rc;
        // An empty subkey means the key behind the handle, and the fixed roots must not be
        // deleted.
        if (names.empty() && base.predefined)
            return ERROR_ACCESS_DENIED;
        Key k;
        // KEY_READ lets descend find the key even in a read-only hive; the right to write is
        // tested for each layer below.
        if ((rc = descend(base, names, KEY_READ, &k)) != ERROR_SUCCESS)
            return rc;
        for (const Layer& l : k.layers) {
            if (!l.id)
                continue;
            if (!layer_writable(l))
                return ERROR_ACCESS_DENIED;
            // remove refuses a key that has subkeys, so whole trees go through delete_tree, which
            // empties them first.
            if ((rc = l.hive->remove(l.id)) != ERROR_SUCCESS)
                return rc;
            // An ordinary key has one layer. A classes key goes on, since a copy left in the other
            // layer would still show.
            if (!k.classes)
                break;
        }
        return ERROR_SUCCESS;
    });
}

template <class C>
LONG enum_key(HKEY h, DWORD index, C* name, LPDWORD count, C* klass, LPDWORD class_count,
              PFILETIME written) {
    return with_key(h, KEY_ENUMERATE_SUB_KEYS, [&](Key& k) -> LONG {
        LONG rc;
        // The list is built afresh for each call, so an index is only a position in the current
        // state: after a deletion, later subkeys move down by one.
        auto children = merged_children(k);
        if (index >= children.size())
            return ERROR_NO_MORE_ITEMS;
        const SubKey& c = children[index];
        if ((rc = deliver_name(c.name, name, count)) != ERROR_SUCCESS)
            return rc;
        // The class is optional, but a class buffer without its count is refused by deliver_name.
        if (klass && (rc = deliver_name(c.klass, klass, class_count)) != ERROR_SUCCESS)
            return rc;
        put_filetime(written, c.written);
        return ERROR_SUCCESS;
    });
}

template <class C>
LONG enum_value(HKEY h, DWORD index, C* name, LPDWORD count, LPDWORD type, LPBYTE data,
                LPDWORD size) {
    return with_key(h, KEY_QUERY_VALUE, [&](Key& k) -> LONG {
        LONG rc;
        auto values = merged_values(k);
        if (index >= values.size())
            return ERROR_NO_MORE_ITEMS;
        const StoredValue& v = values[index];
        if ((rc = deliver_name(v.name, name, count)) != ERROR_SUCCESS)
            return rc;
        if (type)
            *type = v.type;
        // With a null data pointer this gives just the size, which export_key uses to size its
        // buffer.
        return deliver_data(data_out(v, C{}), data, size);
    });
}

template <class C>
LONG query_info(HKEY h, C* klass, LPDWORD class_count, LPDWORD subkeys, LPDWORD max_subkey,
                LPDWORD max_class, LPDWORD values, LPDWORD max_value_name, LPDWORD max_value,
                LPDWORD security, PFILETIME written) {
    return with_key(h, KEY_QUERY_VALUE, [&](Key& k) -> LONG {
        LONG rc;
        auto children = merged_children(k);
        auto vals = merged_values(k);
        // Name and class maxima are UTF-16 lengths without the NUL, for A callers too, so a buffer
        // needs one more.
        auto length = [](const std::string& s) {
            return static_cast<DWORD>(kernel::utf8_to_utf16(s).size());
        };
        DWORD mk = 0, mc = 0, mn = 0, mv = 0;
        for (const SubKey& c : children)
            mk = std::max(mk, length(c.name)), mc = std::max(mc, length(c.klass));
        // Value sizes are measured after conversion, in the bytes this caller would receive.
        for (const StoredValue& v : vals)
            mn = std::max(mn, length(v.name)),
            mv = std::max(mv, static_cast<DWORD>(data_out(v, C{}).size()));
        // Class and write time come from the first layer that has the key; the counts cover all
        // layers merged.
        std::optional<SubKey> self;
        for (const Layer& l : k.layers)
            if (l.id && !self)
                self = l.hive->info(l.id);
        if (klass && class_count &&
            (rc = deliver_name(self ? self->klass : "", klass, class_count)) != ERROR_SUCCESS)
            return rc;
        if (subkeys)
            *subkeys = static_cast<DWORD>(children.size());
        if (max_subkey)
            *max_subkey = mk;
        if (max_class)
            *max_class = mc;
        if (values)
            *values = static_cast<DWORD>(vals.size());
        if (max_value_name)
            *max_value_name = mn;
        if (max_value)
            *max_value = mv;
        if (security)
            *security = 0;
        put_filetime(written, self ? self->written : 0);
        return ERROR_SUCCESS;
    });
}

// RegOpenKey and RegCreateKey hand back the same handle for an empty subkey.
template <class C, class F>
LONG old_form(HKEY h, const C* sub, PHKEY result, F&& call) {
    if (!result)
        return ERROR_INVALID_PARAMETER;
    if (!sub || !*sub) {
        // The handle is checked but not duplicated, so *result and h are one handle, and closing
        // either closes both.
        std::lock_guard guard(state().mutex);
        Key k;
        LONG rc = lookup(h, &k);
        *result = rc == ERROR_SUCCESS ? h : nullptr;
        return rc;
    }
    return call();
}

template <class C>
LONG query_default(HKEY h, const C* sub, C* data, PLONG size) {
    HKEY k = h;
    if (sub && *sub) {
        LONG rc = open_key(h, sub, KEY_QUERY_VALUE, &k);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    DWORD type = REG_SZ;
    DWORD n = size ? static_cast<DWORD>(*size) : 0;
    const C empty[1] = {0};
    LONG rc = query_value(k, empty, &type, reinterpret_cast<LPBYTE>(data), size ? &n : nullptr);
    // One NUL of the caller's character type, so the size is 1 byte for A and 2 for W.
    if (rc == ERROR_FILE_NOT_FOUND) { // no default value reads as ""
        rc = deliver_data(std::string(sizeof(C), '\0'), reinterpret_cast<LPBYTE>(data),
                          size ? &n : nullptr);
    } else if (rc == ERROR_SUCCESS && type != REG_SZ) {
        rc = ERROR_INVALID_DATA;
    }
    // Copied back on errors too, so ERROR_MORE_DATA comes with the size needed.
    if (size)
        *size = static_cast<LONG>(n);
    // Only a key opened here is closed; with an empty subkey, k is the caller's own handle.
    if (k != h)
        RegCloseKey(k);
    return rc;
}

template <class C>
LONG set_default(HKEY h, const C* sub, DWORD type, const C* data) {
    if (type != REG_SZ || !data)
        return ERROR_INVALID_PARAMETER;
    HKEY k = h;
    if (sub && *sub) {
        LONG rc = create_key<C>(h, sub, nullptr, KEY_SET_VALUE, &k, nullptr);
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    // The length is taken from the string itself, as callers drop the size parameter. The NUL is
    // stored as well: "ab" takes 3 bytes through A and 6 through W.
    std::size_t len = std::char_traits<C>::length(data);
    const C empty[1] = {0};
    LONG rc = set_value(k, empty, REG_SZ, reinterpret_cast<const BYTE*>(data),
                        static_cast<DWORD>((len + 1) * sizeof(C)));
    if (k != h)
        RegCloseKey(k);
    return rc;
}

struct RootName {
    const char* full;
    const char* abbreviation;
    HKEY root;
};
const RootName kRoots[] = {
    {"HKEY_CLASSES_ROOT", "HKCR", HKEY_CLASSES_ROOT},
    {"HKEY_CURRENT_USER", "HKCU", HKEY_CURRENT_USER},
    {"HKEY_LOCAL_MACHINE", "HKLM", HKEY_LOCAL_MACHINE},
    {"HKEY_USERS", "HKU", HKEY_USERS},
    {"HKEY_CURRENT_CONFIG", "HKCC", HKEY_CURRENT_CONFIG},
};

} // namespace

std::optional<HKEY> root_by_name(std::string_view name) {
    // Both the full and the short name match, in either case.
    for (const RootName& r : kRoots)
        if (kernel::iequals_utf8(name, r.full) || kernel::iequals_utf8(name, r.abbreviation))
            return r.root;
    return std::nullopt;
}

std::string root_name(HKEY root) {
    // Compares indexes, not handle values, so the sign-extended and the plain form of a root are
    // equal.
    for (const RootName& r : kRoots)
        if (predefined_index(root) && predefined_index(root) == predefined_index(r.root))
            return r.full;
    return {};
}

Batch::Batch() {
    State& s = state();
    // Stays locked until the destructor, so other threads wait for the whole batch. Lock and
    // unlock must happen on one thread.
    s.mutex.lock();
    open_hives(s);
    for (Hive* h : {s.user.get(), s.machine.get()})
        if (h)
            h->begin_batch();
}

Batch::~Batch() {
    State& s = state();
    // Reached without commit, as on an early return, this undoes the batch in both hives.
    if (!done_)
        for (Hive* h : {s.user.get(), s.machine.get()})
            if (h)
                h->end_batch(false);
    s.mutex.unlock();
}

LONG Batch::commit() {
    State& s = state();
    LONG rc = ERROR_SUCCESS;
    // Set first, so the destructor does not end the batches again even when a commit fails.
    done_ = true;
    // The user's hive is committed first; if that fails, the machine's is rolled back.
    for (Hive* h : {s.user.get(), s.machine.get()})
        if (h && rc == ERROR_SUCCESS)
            rc = h->end_batch(true);
        else if (h)
            h->end_batch(false);
    return rc;
}

void close_hives() {
    State& s = state();
    std::lock_guard guard(s.mutex);
    // Drops only State's references; the next lookup opens the hives again because s.user is null.
    s.user.reset();
    s.machine.reset();
    s.home.clear();
}

LSTATUS delete_tree(HKEY key, const std::string& subkey_utf8) {
    std::u16string sub = kernel::utf8_to_utf16(subkey_utf8);
    HKEY k;
    LONG rc = RegOpenKeyExW(key, sub.c_str(), 0, KEY_READ, &k);
    if (rc != ERROR_SUCCESS)
        return rc;
    WCHAR name[256];
    DWORD n = 256;
    // Takes index 0 each time because each deletion moves the next subkey there. Children go
    // first, as a key with subkeys cannot be removed, and an error below ends the loop.
    while (rc == ERROR_SUCCESS &&
           RegEnumKeyExW(k, 0, name, &n, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        rc = delete_tree(k, kernel::utf16_to_utf8(name));
        // The enumeration replaced n with the name's length, so the capacity is restored.
        n = 256;
    }
    RegCloseKey(k);
    return rc == ERROR_SUCCESS ? RegDeleteKeyW(key, sub.c_str()) : rc;
}

} // namespace kestrel::advapi

using namespace kestrel::advapi;

WINBASEAPI LSTATUS WINAPI RegOpenKeyExA(HKEY h, LPCSTR sub, DWORD, REGSAM sam, PHKEY result) {
    return open_key(h, sub, sam, result);
}
WINBASEAPI LSTATUS WINAPI RegOpenKeyExW(HKEY h, LPCWSTR sub, DWORD, REGSAM sam, PHKEY result) {
    return open_key(h, sub, sam, result);
}
WINBASEAPI LSTATUS WINAPI RegCreateKeyExA(HKEY h, LPCSTR sub, DWORD, LPSTR klass, DWORD, REGSAM sam,
                                          const SECURITY_ATTRIBUTES*, PHKEY result,
                                          LPDWORD disposition) {
    return create_key<char>(h, sub, klass, sam, result, disposition);
}
WINBASEAPI LSTATUS WINAPI RegCreateKeyExW(HKEY h, LPCWSTR sub, DWORD, LPWSTR klass, DWORD,
                                          REGSAM sam, const SECURITY_ATTRIBUTES*, PHKEY result,
                                          LPDWORD disposition) {
    return create_key<char16_t>(h, sub, klass, sam, result, disposition);
}
WINBASEAPI LSTATUS WINAPI RegCloseKey(HKEY h) {
    // The fixed roots are not in the table, so closing one succeeds and changes nothing.
    if (predefined_index(h))
        return ERROR_SUCCESS;
    std::lock_guard guard(state().mutex);
    return state().table.remove(kestrel::kernel::to_value(h)) ? ERROR_SUCCESS
                                                              : ERROR_INVALID_HANDLE;
}
WINBASEAPI LSTATUS WINAPI RegQueryValueExA(HKEY h, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data,
                                           LPDWORD size) {
    return query_value(h, name, type, data, size);
}
WINBASEAPI LSTATUS WINAPI RegQueryValueExW(HKEY h, LPCWSTR name, LPDWORD, LPDWORD type, LPBYTE data,
                                           LPDWORD size) {
    return query_value(h, name, type, data, size);
}
WINBASEAPI LSTATUS WINAPI RegSetValueExA(HKEY h, LPCSTR name, DWORD, DWORD type, const BYTE* data,
                                         DWORD size) {
    return set_value(h, name, type, data, size);
}
WINBASEAPI LSTATUS WINAPI RegSetValueExW(HKEY h, LPCWSTR name, DWORD, DWORD type, const BYTE* data,
                                         DWORD size) {
    return set_value(h, name, type, data, size);
}
WINBASEAPI LSTATUS WINAPI RegDeleteValueA(HKEY h, LPCSTR name) {
    return delete_value(h, name);
}
WINBASEAPI LSTATUS WINAPI RegDeleteValueW(HKEY h, LPCWSTR name) {
    return delete_value(h, name);
}
WINBASEAPI LSTATUS WINAPI RegDeleteKeyA(HKEY h, LPCSTR sub) {
    return delete_key(h, sub);
}
WINBASEAPI LSTATUS WINAPI RegDeleteKeyW(HKEY h, LPCWSTR sub) {
    return delete_key(h, sub);
}
WINBASEAPI LSTATUS WINAPI RegEnumKeyExA(HKEY h, DWORD index, LPSTR name, LPDWORD count, LPDWORD,
                                        LPSTR klass, LPDWORD class_count, PFILETIME written) {
    return enum_key(h, index, name, count, klass, class_count, written);
}
WINBASEAPI LSTATUS WINAPI RegEnumKeyExW(HKEY h, DWORD index, LPWSTR name, LPDWORD count, LPDWORD,
                                        LPWSTR klass, LPDWORD class_count, PFILETIME written) {
    return enum_key(h, index, name, count, klass, class_count, written);
}
WINBASEAPI LSTATUS WINAPI RegEnumKeyA(HKEY h, DWORD index, LPSTR name, DWORD count) {
    // The template argument is spelled out because nullptr gives nothing to deduce it from.
    // `count` is this function's own copy, so the caller does not get the length back.
    return enum_key<char>(h, index, name, &count, nullptr, nullptr, nullptr);
}
WINBASEAPI LSTATUS WINAPI RegEnumKeyW(HKEY h, DWORD index, LPWSTR name, DWORD count) {
    return enum_key<char16_t>(h, index, name, &count, nullptr, nullptr, nullptr);
}
WINBASEAPI LSTATUS WINAPI RegEnumValueA(HKEY h, DWORD index, LPSTR name, LPDWORD count, LPDWORD,
                                        LPDWORD type, LPBYTE data, LPDWORD size) {
    return enum_value(h, index, name, count, type, data, size);
}
WINBASEAPI LSTATUS WINAPI RegEnumValueW(HKEY h, DWORD index, LPWSTR name, LPDWORD count, LPDWORD,
                                        LPDWORD type, LPBYTE data, LPDWORD size) {
    return enum_value(h, index, name, count, type, data, size);
}
WINBASEAPI LSTATUS WINAPI RegQueryInfoKeyA(HKEY h, LPSTR klass, LPDWORD class_count, LPDWORD,
                                           LPDWORD subkeys, LPDWORD max_subkey, LPDWORD max_class,
                                           LPDWORD values, LPDWORD max_value_name,
                                           LPDWORD max_value, LPDWORD security, PFILETIME written) {
    return query_info(h, klass, class_count, subkeys, max_subkey, max_class, values, max_value_name,
                      max_value, security, written);
}
WINBASEAPI LSTATUS WINAPI RegQueryInfoKeyW(HKEY h, LPWSTR klass, LPDWORD class_count, LPDWORD,
                                           LPDWORD subkeys, LPDWORD max_subkey, LPDWORD max_class,
                                           LPDWORD values, LPDWORD max_value_name,
                                           LPDWORD max_value, LPDWORD security, PFILETIME written) {
    return query_info(h, klass, class_count, subkeys, max_subkey, max_class, values, max_value_name,
                      max_value, security, written);
}
WINBASEAPI LSTATUS WINAPI RegFlushKey(HKEY h) {
    std::lock_guard guard(state().mutex);
    Key k;
    LONG rc = lookup(h, &k);
    // After a failed lookup k has no layers and the loop does nothing; otherwise each open hive of
    // the key is flushed until one fails.
    for (const Layer& l : k.layers)
        if (rc == ERROR_SUCCESS && l.hive)
            rc = l.hive->checkpoint();
    return rc;
}

WINBASEAPI LSTATUS WINAPI RegOpenKeyA(HKEY h, LPCSTR sub, PHKEY result) {
    // MAXIMUM_ALLOWED lets the old calls, which take no access argument, open keys in a read-only
    // hive as well.
    return old_form(h, sub, result, [&] { return open_key(h, sub, MAXIMUM_ALLOWED, result); });
}
WINBASEAPI LSTATUS WINAPI RegOpenKeyW(HKEY h, LPCWSTR sub, PHKEY result) {
    return old_form(h, sub, result, [&] { return open_key(h, sub, MAXIMUM_ALLOWED, result); });
}
WINBASEAPI LSTATUS WINAPI RegCreateKeyA(HKEY h, LPCSTR sub, PHKEY result) {
    return old_form(h, sub, result, [&] {
        return create_key<char>(h, sub, nullptr, MAXIMUM_ALLOWED, result, nullptr);
    });
}
WINBASEAPI LSTATUS WINAPI RegCreateKeyW(HKEY h, LPCWSTR sub, PHKEY result) {
    return old_form(h, sub, result, [&] {
        return create_key<char16_t>(h, sub, nullptr, MAXIMUM_ALLOWED, result, nullptr);
    });
}
WINBASEAPI LSTATUS WINAPI RegQueryValueA(HKEY h, LPCSTR sub, LPSTR data, PLONG size) {
    return query_default(h, sub, data, size);
}
WINBASEAPI LSTATUS WINAPI RegQueryValueW(HKEY h, LPCWSTR sub, LPWSTR data, PLONG size) {
    return query_default(h, sub, data, size);
}
WINBASEAPI LSTATUS WINAPI RegSetValueA(HKEY h, LPCSTR sub, DWORD type, LPCSTR data, DWORD) {
    return set_default(h, sub, type, data);
}
WINBASEAPI LSTATUS WINAPI RegSetValueW(HKEY h, LPCWSTR sub, DWORD type, LPCWSTR data, DWORD) {
    return set_default(h, sub, type, data);
}
