// What the tests of the adapter's dialogs add to the shared dialog test: a registry loaded
// from a fixture, the adapter record with one port record per port as the Device
// Configuration page holds them, and a scripted run of one modal dialog over them.
#pragma once

#include "dialogs_test.h"
#include "framework.h"

#include <cstdio>
#include <string>
#include <vector>

namespace linvtest {

inline constexpr char kAdapterKey[] = "Enum\\Root\\ZelkorLinvane\\0000";
inline constexpr char kSerialMap[] = "Hardware\\DeviceMap\\SerialComm";

// The device key of child c of adapter 0000.
inline std::string PortKey(uint32_t c) {
    char path[64];
    std::snprintf(path, sizeof path, "Enum\\MF\\CHILD%04u\\Root&ZelkorLinvane&0000", c);
    return path;
}

// The result of a scripted dialog run: its end code, the script's error (empty when the
// script ran through) and the transcript.
struct DialogRun {
    INT_PTR end = 0;
    std::string error;
    std::vector<std::string> lines;
    // The lines that begin with `prefix`.
    std::vector<std::string> Lines(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }
    bool Has(const std::string& line) const {
        for (const std::string& l : lines)
            if (l == line)
                return true;
        return false;
    }
};

class DialogTest : public linvproptest::DialogTest {
  protected:
    // Loads testdata/`fixture` and builds the records of adapter 0000.
    void Load(const char* fixture = "hub-z8.reg") {
        Release();
        linvhost::reg::Reset();
        auto r = linvhost::regfile::ImportFile(
            std::string(LINV_SOURCE_DIR) + "/linvprop/src/testdata/" + fixture, {});
        ASSERT_TRUE(r.ok) << fixture;
        BuildAdapter();
    }
    // Builds the records from the registry as it is now.
    void BuildAdapter() {
        Release();
        Model_Constructor(&model, kAdapterKey, 1);
        ASSERT_NE(model, nullptr);
        ports.assign(model->numPorts, nullptr);
        for (uint32_t c = 0; c < model->numPorts; ++c) {
            Port_Constructor(&ports[c], PortKey(c).c_str(), nullptr, model->adaptDevType);
            ASSERT_NE(ports[c], nullptr);
        }
        model->ports = ports.data();
    }
    void Release() {
        for (_PortClass*& p : ports)
            Port_Destructor(&p);
        ports.clear();
        Model_Destructor(&model);
    }
    void TearDown() override {
        Release();
        linvproptest::DialogTest::TearDown();
    }

    // Runs template `idTemplate` with `view` under `script`, as the page's openers run it.
    template <class View>
    DialogRun Run(View* view, uint16_t idTemplate, DLGPROC proc, void (*destructor)(View**),
                  const std::string& script) {
        DialogRun run;
        testutil::ScriptRun user(script);
        run.end = FW_RunModalDialog(view, idTemplate, nullptr, proc, destructor);
        if (auto e = user.Error())
            run.error = *e;
        run.lines = user.Lines();
        return run;
    }

    // Saves every port in port order, as the page's Apply does.
    void SavePorts() {
        for (_PortClass* p : ports)
            Port_SaveToRegistry(p);
    }

    std::vector<_PortClass*> ports;
};

} // namespace linvtest
