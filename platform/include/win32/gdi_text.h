// Declarations land here with the module that implements them.
#pragma once

#include <win32/windef.h>
