#pragma once

// The console layer is also a shared library (librenfold-console.so), built with hidden
// visibility: only what the program's own code calls is marked with this and exported.
#define RENFOLD_CONSOLE_API __attribute__((visibility("default")))
