// The folder-and-brush sample's start: the dialog runs until it is closed.
#include "folder_brush.h"

int main() {
    folder_brush::run_program();
    return 0;
}
