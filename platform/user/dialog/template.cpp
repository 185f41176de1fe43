#include "platform/user/dialog/template.h"

#include <win32/winuser_dlg.h>

#include <algorithm>
#include <cstring>

namespace kestrel::user::dialog {
namespace {

constexpr WORD kExtendedSignature = 0xFFFF;
// No real dialog comes close; the limit keeps a lying count from making us
// reserve memory the bytes could never fill.
constexpr std::size_t kMaxItems = 0xFFFF;

// A cursor over the template bytes. Every read checks the remaining length
// and, once a read fails, the reader stays failed.
class Reader {
public:
    explicit Reader(std::span<const BYTE> bytes) : bytes_(bytes) {}

    bool ok() const { return ok_; }
    std::size_t offset() const { return pos_; }
    std::size_t remaining() const { return ok_ ? bytes_.size() - pos_ : 0; }

    WORD word() {
        BYTE b[2];
        if (!take(b, 2))
            return 0;
        return static_cast<WORD>(b[0] | (b[1] << 8));
    }
    DWORD dword() {
        DWORD lo = word();
        DWORD hi = word();
        return lo | (hi << 16);
    }
    short sword() { return static_cast<short>(word()); }
    BYTE byte() {
        BYTE b = 0;
        take(&b, 1);
        return b;
    }

    std::u16string string() {
        std::u16string out;
        for (;;) {
            WORD c = word();
            if (!ok_ || c == 0)
                return out;
            out.push_back(static_cast<char16_t>(c));
        }
    }

    NameOrOrdinal name_or_ordinal() {
        NameOrOrdinal out;
        WORD first = peek_word();
        if (!ok_)
            return out;
        if (first == 0xFFFF) {
            word();
            out.ordinal = word();
            out.has_ordinal = true;
            return out;
        }
        out.name = string();
        return out;
    }

    std::span<const BYTE> bytes(std::size_t n) {
        if (!ok_ || n > remaining()) {
            ok_ = false;
            return {};
        }
        std::span<const BYTE> out = bytes_.subspan(pos_, n);
        pos_ += n;
        return out;
    }

    // The bytes from `from` to `to`, both already read.
    std::span<const BYTE> span(std::size_t from, std::size_t to) const {
        return bytes_.subspan(from, to - from);
    }

    // Moves to the next multiple of `n` from the start of the template.
    void align(std::size_t n) {
        std::size_t next = (pos_ + n - 1) / n * n;
        if (!ok_)
            return;
        if (next > bytes_.size()) {
            // Padding after the last item may be missing; anything that
            // still has to be read will fail on its own.
            pos_ = bytes_.size();
            return;
        }
        pos_ = next;
    }

private:
    bool take(BYTE* out, std::size_t n) {
        if (!ok_ || n > bytes_.size() - pos_) {
            ok_ = false;
            std::memset(out, 0, n);
            return false;
        }
        std::memcpy(out, bytes_.data() + pos_, n);
        pos_ += n;
        return true;
    }
    WORD peek_word() {
        std::size_t at = pos_;
        WORD w = word();
        if (ok_)
            pos_ = at;
        return w;
    }

    std::span<const BYTE> bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

void read_header(Reader& r, DialogTemplate& t, WORD& count) {
    if (t.extended) {
        r.word(); // version
        r.word(); // signature
        t.help_id = r.dword();
        t.exstyle = r.dword();
        t.style = r.dword();
    } else {
        t.style = r.dword();
        t.exstyle = r.dword();
    }
    count = r.word();
    t.x = r.sword();
    t.y = r.sword();
    t.cx = r.sword();
    t.cy = r.sword();
    t.menu = r.name_or_ordinal();
    t.cls = r.name_or_ordinal();
    t.title = r.string();
    if (!(t.style & DS_SETFONT))
        return;
    t.has_font = true;
    t.point_size = r.word();
    if (t.extended) {
        t.weight = r.word();
        t.italic = r.byte() != 0;
        t.charset = r.byte();
    }
    t.face = r.string();
}

ItemTemplate read_item(Reader& r, bool extended) {
    ItemTemplate it;
    if (extended) {
        it.help_id = r.dword();
        it.exstyle = r.dword();
        it.style = r.dword();
    } else {
        it.style = r.dword();
        it.exstyle = r.dword();
    }
    it.x = r.sword();
    it.y = r.sword();
    it.cx = r.sword();
    it.cy = r.sword();
    it.id = extended ? r.dword() : r.word();
    it.cls = r.name_or_ordinal();
    it.title = r.name_or_ordinal();
    // The size word counts the bytes that follow it; the control receives
    // the word and its bytes together.
    std::size_t start = r.offset();
    WORD extra = r.word();
    if (!r.ok() || extra == 0)
        return it;
    r.bytes(extra);
    if (r.ok())
        it.creation_data = r.span(start, r.offset());
    return it;
}

} // namespace

std::optional<DialogTemplate> parse_template(std::span<const BYTE> bytes) {
    if (bytes.size() < 4)
        return std::nullopt;
    DialogTemplate t;
    t.extended =
        bytes[0] == 1 && bytes[1] == 0 && (bytes[2] | (bytes[3] << 8)) == kExtendedSignature;
    Reader r(bytes);
    WORD count = 0;
    read_header(r, t, count);
    if (!r.ok() || count > kMaxItems)
        return std::nullopt;
    t.items.reserve(std::min<std::size_t>(count, r.remaining() / 18 + 1));
    for (WORD i = 0; i < count; ++i) {
        r.align(4);
        ItemTemplate it = read_item(r, t.extended);
        if (!r.ok())
            return std::nullopt;
        t.items.push_back(std::move(it));
    }
    return t;
}

std::u16string_view control_class_name(WORD ordinal) {
    switch (ordinal) {
    case 0x0080:
        return u"BUTTON";
    case 0x0081:
        return u"EDIT";
    case 0x0082:
        return u"STATIC";
    case 0x0083:
        return u"LISTBOX";
    case 0x0084:
        return u"SCROLLBAR";
    case 0x0085:
        return u"COMBOBOX";
    default:
        return {};
    }
}

} // namespace kestrel::user::dialog
