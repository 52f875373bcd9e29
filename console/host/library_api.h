#pragma once

// The console layer and its host services are also the shared library librenfold-console.so,
// built with hidden visibility: only what renfold-shared calls is marked with this and exported.
#define RENFOLD_CONSOLE_API __attribute__((visibility("default")))
