// Tests that run the real `brastion` binary: each in a folder of its own, made empty before the
// test and removed after it, with the command's exit code and output caught.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support {

struct RunResult {
    int code = -1;  // -1: the command did not exit by itself
    std::string out, err;
};

class BinaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::temp_directory_path() /
               ("brastion-" + std::string(test->test_suite_name()) + "-" +
                std::to_string(::getpid()) + "-" + test->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static std::string Read(const std::filesystem::path& p) {
        std::ifstream in(p);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

    // Runs a shell command, its standard output and error caught in the test's folder.
    RunResult Shell(const std::string& command) {
        const std::string cmd = command + " >" + Quote(dir_ / "out") + " 2>" + Quote(dir_ / "err");
        const int status = std::system(cmd.c_str());
        RunResult r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Read(dir_ / "out");
        r.err = Read(dir_ / "err");
        return r;
    }

    std::filesystem::path dir_;
};

}  // namespace testing_support
