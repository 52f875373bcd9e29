#pragma once

// The console layer and its host services, with the program's start on them, are also the shared
// library librenfold-console.so, built with hidden visibility: only what renfold-shared calls
// is marked with this and exported. No exception leaves what is marked (console/console.h).
// A call that renfold-shared newly makes into the library needs the mark (without it the link of
// renfold-shared fails on an undefined reference); tools/test-install fails on a mark that
// renfold-shared does not use.
#define RENFOLD_CONSOLE_API __attribute__((visibility("default")))
