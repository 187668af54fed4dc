// What the tests of linvprop's pages and dialogs share: the library's own resources
// (templates, strings), a registry with an adapter's two ports, the records of its first
// port, and a scripted run that keeps its transcript.
#pragma once

#include "libinit.h"
#include "linvhost/loader.h"
#include "linvhost/regfile.h"
#include "linvhost/regstore.h"
#include "model.h"
#include "testsupport/leak_check.h"
#include "testsupport/script_run.h"

#include <gtest/gtest.h>

#include <string>

namespace linvproptest {

// The two ports of the Zelkor Wave 2 adapter in testdata/records.reg (COM5 and COM6);
// COM1 and COM2 are built-in ports.
inline constexpr char kPort0[] = "Enum\\MF\\CHILD0000\\Root&ZelkorLinvane&0000";
inline constexpr char kPort1[] = "Enum\\MF\\CHILD0001\\Root&ZelkorLinvane&0000";
inline constexpr char kDriver0[] = "System\\CurrentControlSet\\Services\\Class\\Ports\\0002";
inline constexpr char kAdapterParam0[] = "Enum\\Root\\ZelkorLinvane\\0000\\Parameters\\0";
inline constexpr char kMap[] = "Hardware\\DeviceMap\\SerialComm";

class DialogTest : public testutil::LeakCheckedTest {
  protected:
    static void SetUpTestSuite() {
        module_ = LoadLibrary(LINV_BIN_DIR "/liblinvprop.so");
        ASSERT_NE(module_, nullptr);
        LibMain(module_, 0, 0);
    }
    static void TearDownTestSuite() {
        gHInstance = nullptr;
        FreeLibrary(module_);
    }
    void SetUp() override {
        linvhost::reg::Reset();
        auto result = linvhost::regfile::ImportFile(
            std::string(LINV_SOURCE_DIR) + "/linvprop/src/testdata/records.reg", {});
        ASSERT_TRUE(result.ok);
    }
    void TearDown() override {
        Port_Destructor(&port);
        Model_Destructor(&model);
        LeakCheckedTest::TearDown();
    }
    // The records of port 0 as the Device Manager's page builds them.
    void Build(int16_t calledFromDevMgr = 1, _COMM_CONFIG* lpCc = nullptr) {
        Port_Destructor(&port);
        Model_Destructor(&model);
        Model_Constructor(&model, kPort0, calledFromDevMgr);
        ASSERT_NE(model, nullptr);
        Port_Constructor(&port, kPort0, lpCc, model->adaptDevType);
        ASSERT_NE(port, nullptr);
    }
    // Whether a line of the transcript begins with `start`.
    static bool Has(const testutil::ScriptRun& run, const std::string& start) {
        for (const std::string& l : run.Lines())
            if (l.rfind(start, 0) == 0)
                return true;
        return false;
    }

    static inline HINSTANCE module_ = nullptr;
    _ModelClass* model = nullptr;
    _PortClass* port = nullptr;
};

} // namespace linvproptest
