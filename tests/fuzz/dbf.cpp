// The table reader on arbitrary bytes: the input is a .dbf file, and what
// follows a "\n--memo--\n" line in it is its .dbt. Opening must refuse it
// with a runtime error or give a table whose every record and memo reads
// from inside the files; writes to the first record and an append must
// keep it that way.
#include "runtime/lib/dbf.h"
#include "runtime/error.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

using namespace kestrel::rt;

const std::string& folder() {
    static const std::string path = [] {
        char pattern[] = "/tmp/kestrel-fuzz-dbf-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made ? made : "/tmp");
    }();
    return path;
}

void write(const std::string& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), bytes.size());
}

void read_every_record(dbf::Table& t) {
    t.go_top();
    for (int n = 0; n < 2000 && !t.eof(); ++n) {
        for (std::size_t f = 0; f < t.fields().size(); ++f)
            t.get(f);
        t.skip(1);
    }
    t.go_bottom();
    t.skip(-1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Value quiet = [] {
        Value block = make_block([] { return false; }); // every error takes its default
        set_error_block(block);
        return block;
    }();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find("\n--memo--\n");
    const std::string table = folder() + "/t.dbf";
    write(table, input.substr(0, split));
    write(folder() + "/t.dbt", split == std::string_view::npos ? "" : input.substr(split + 10));

    std::unique_ptr<dbf::Table> t = dbf::Table::open(table, {}, "DBFNTX");
    if (!t)
        return 0;
    read_every_record(*t);
    t->go_top();
    // A few fields only: each memo written back grows the memo file by what
    // it read, which for a memo without its end mark is the rest of the file.
    for (std::size_t f = 0; f < t->fields().size() && f < 4; ++f)
        t->put(f, t->get(f));
    t->append();
    read_every_record(*t);
    return 0;
}
