#pragma once

#include <cstdio>
#include <cstdlib>

// A property every input must keep; a broken one is a finding: libFuzzer saves the input.
inline void Check(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}
