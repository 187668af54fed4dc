// Test helper: builds registry states from tables of rows, through the store's own view.
#pragma once

#include "linvhost/regstore.h"
#include "linvhost/types.h"
#include "reglayout.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace linvtest {

// The bytes of a string value as the system writes it: the text and its terminator.
inline std::string Sz(std::string_view text) {
    std::string bytes(text);
    bytes.push_back('\0');
    return bytes;
}

// One row: the key `path`, created with every key above it, and, when `name` is set, its
// value `name` holding exactly the bytes `data` with type `type`.
struct RegRow {
    std::string path;
    const char* name = nullptr;
    std::string data = {};
    uint32_t type = REG_SZ;
};

inline void BuildRegistry(const std::vector<RegRow>& rows) {
    for (const RegRow& row : rows) {
        linvhost::reg::Key* key = linvhost::reg::Create(row.path);
        ASSERT_NE(key, nullptr) << row.path;
        if (row.name != nullptr)
            linvhost::reg::SetValue(*key, row.name, row.type,
                                    std::vector<uint8_t>(row.data.begin(), row.data.end()));
    }
}

// The rows of one installed device: its key under "Enum" with "Class" and, when given,
// "Driver", and its driver key.
inline std::vector<RegRow> Device(const std::string& devPath, std::string_view cls,
                                  std::string_view driver) {
    std::vector<RegRow> rows{{devPath, kValClass, Sz(cls)}};
    if (!driver.empty()) {
        rows.push_back({devPath, kValDriver, Sz(driver)});
        rows.push_back({std::string(kRegDriverPrefix) + std::string(driver)});
    }
    return rows;
}

inline std::vector<RegRow> operator+(std::vector<RegRow> a, const std::vector<RegRow>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Bytes of a value as stored, or "<absent>" when the key or value does not exist.
inline std::string StoredBytes(std::string_view path, std::string_view name) {
    const linvhost::reg::Key* key = linvhost::reg::Find(path);
    const linvhost::reg::Value* value = key ? linvhost::reg::FindValue(*key, name) : nullptr;
    if (value == nullptr)
        return "<absent>";
    return std::string(value->data.begin(), value->data.end());
}

// Starts every test on an empty registry and checks that it leaves no handle open.
class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override { linvhost::reg::Reset(); }
    void TearDown() override { EXPECT_EQ(linvhost::reg::OpenHandleCount(), 0u); }
};

} // namespace linvtest
