# Writes the example files of a guide into the folder `out`: every fenced
# block whose first line is a comment naming a file ("// hello.cpp",
# "# CMakeLists.txt") is that file; other blocks are left alone.
/^```/ {
    if (in_block) {
        in_block = 0
        file = ""
    } else {
        in_block = 1
        first = 1
    }
    next
}
in_block && first {
    first = 0
    if ($0 ~ /^(\/\/|#) [A-Za-z0-9_.-]+\.[A-Za-z0-9]+$/) {
        file = $0
        sub(/^(\/\/|#) /, "", file)
        file = out "/" file
    }
}
in_block && file != "" { print > file }
