#pragma once
// A fresh folder under TMPDIR for a store file, and the log lines written while the test runs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/log.h"

class StoreFolder : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tolvek-store-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        file = dir / "progress.db";
        engine::setLogSink(
            [this](engine::LogLevel, std::string_view line) { logs.emplace_back(line); });
    }
    void TearDown() override {
        engine::setLogSink({});
        std::filesystem::remove_all(dir);
    }

    std::filesystem::path dir;
    std::filesystem::path file;
    std::vector<std::string> logs;
};
