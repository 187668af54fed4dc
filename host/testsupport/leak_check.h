// The leak check every test of windows, drawing, memory or the registry ends with.
#pragma once

#include <gtest/gtest.h>

namespace testutil {

// Expects that no window, device context, drawing object, loaded resource data, local
// memory block or open registry handle is left.
void ExpectNothingLeft();

// A fixture base whose TearDown runs ExpectNothingLeft (after the derived fixture's own
// TearDown has released what it made, when it calls this one last).
class LeakCheckedTest : public ::testing::Test {
  protected:
    void TearDown() override { ExpectNothingLeft(); }
};

} // namespace testutil
