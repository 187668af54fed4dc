/*
 * Checks through the host's test hooks that windows, device contexts, drawing objects, resource
 * data, local memory blocks and registry handles are all back to zero. Each count is its own
 * EXPECT, so one test reports every kind it left behind.
 */
#include "leak_check.h"

#include "linvhost/regstore.h"
#include "linvhost/testhooks/draw.h"
#include "linvhost/testhooks/loader.h"
#include "linvhost/testhooks/resources.h"
#include "linvhost/testhooks/window.h"

namespace testutil {

void ExpectNothingLeft() {
    EXPECT_EQ(linvhost::win::LiveWindows(), 0u) << "windows left";
    EXPECT_EQ(linvhost::draw::LiveContexts(), 0u) << "device contexts left";
    EXPECT_EQ(linvhost::draw::LiveObjects(), 0u) << "drawing objects left";
    EXPECT_EQ(linvhost::res::LiveResourceData(), 0u) << "resource data left";
    EXPECT_EQ(linvhost::LocalAllocLiveBlocks(), 0u) << "local memory blocks left";
    // Registry handles are counted by the store itself, not by a test hook.
    EXPECT_EQ(linvhost::reg::OpenHandleCount(), 0u) << "registry handles left";
}

} // namespace testutil
