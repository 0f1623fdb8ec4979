#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/test_support.h"

namespace orrindale::test {

// A base folder of its own for each test's settings, and the file below it where the settings
// store looks for them.
class SettingsFolderTest : public ::testing::Test {
  protected:
    std::string Base() const { return dir_.path().string(); }
    std::filesystem::path Folder() const { return dir_.path() / "com.kestringroup.Orrindale"; }
    std::filesystem::path File() const { return Folder() / "Orrindale.json"; }

    // Writes the settings file as it would be found at start-up.
    void WriteSettings(const std::string& text) const {
        std::filesystem::create_directories(Folder());
        dir_.Write("com.kestringroup.Orrindale/Orrindale.json", text);
    }
    nlohmann::json OnDisk() const { return nlohmann::json::parse(ReadFile(File())); }

    TempDir dir_;
};

}  // namespace orrindale::test
