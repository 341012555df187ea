#pragma once
// What a test does when it needs a GL context and none can be made: on a developer's machine without
// offscreen GL it is skipped; under CI=true it fails, because there a missing context means a broken
// set-up, and a skip would let every drawing test pass unseen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace testing_support {

// CI=true (or 1) in the environment, as CI services set it.
inline bool RunningUnderCI() {
    const char* value = std::getenv("CI");
    if (!value) return false;
    const std::string_view ci = value;
    return ci == "true" || ci == "1";
}

} // namespace testing_support

// Ends the current test, or its SetUp, because no GL context could be made; `why` is streamed after
// the explanation (what Window::Open or the backend reported).
#define END_TEST_WITHOUT_GL(why)                                                                             \
    do {                                                                                                     \
        if (::testing_support::RunningUnderCI())                                                             \
            GTEST_FAIL() << "No GL context could be made, and under CI=true every drawing test must run: "   \
                         << why;                                                                             \
        GTEST_SKIP() << "No GL context can be made here, so nothing can be drawn: " << why;                  \
    } while (0)
