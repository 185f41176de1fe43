// The pieces of the source text that design tools generate for a control
// (cGenPrg): strings as literals that read back as the same bytes, and
// numbers whole.
#pragma once

#include "runtime/lib/functions.h"
#include "runtime/value.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace kestrel {

// A string literal for the text: printable runs in double quotes, and each
// quote or control byte as Chr( n ), joined with "+" ("" for no text).
inline std::string source_string(std::string_view text) {
    std::string out;
    std::string run;
    bool any = false;
    auto add = [&](const std::string& piece) {
        if (any)
            out += " + ";
        out += piece;
        any = true;
    };
    for (const char ch : text) {
        const auto byte = static_cast<unsigned char>(ch);
        if (ch != '"' && byte >= 32 && byte != 127) {
            run += ch;
            continue;
        }
        if (!run.empty())
            add('"' + run + '"');
        run.clear();
        add("Chr( " + std::to_string(byte) + " )");
    }
    if (!run.empty() || !any)
        add('"' + run + '"');
    return out;
}

// Str( n, width ) that widens for a number that does not fit, instead of
// answering stars.
inline std::string source_number(long long n, int width = 3) {
    const int digits = static_cast<int>(std::to_string(n).size());
    return rt::str(rt::Value(n), std::max(width, digits));
}

} // namespace kestrel
