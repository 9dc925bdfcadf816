#pragma once
// A test server on 127.0.0.1 (tests/fixtures/fetch/serve.py) for download tests: an HTTP server of a
// directory, or one that accepts connections and never answers. Started per test, stopped by its own
// pid when the test ends (and by itself after two minutes should the test die).

#include "platform/process.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace testing_support {

class FixtureServer {
public:
    // kind "http" (serving `directory`) or "silent".
    FixtureServer(const TempDir& scratch, const std::string& kind, const std::string& directory = "") {
        const std::string portFile = scratch.file("server-" + kind + ".port");
        std::vector<std::string> argv = {
            "python3", std::string(VISTRA_SOURCE_DIR) + "/tests/fixtures/fetch/serve.py", kind};
        if (kind == "http") argv.push_back(directory);
        argv.push_back(portFile);
        process_ = platform::startProcess({.argv = argv});
        // Waits for the server to listen (its start, not its speed, is what is waited for).
        for (int i = 0; i < 600 && process_.poll() == platform::Process::State::Running; ++i) {
            const std::string text = readWhole(portFile);
            if (!text.empty()) {
                port_ = std::stoi(text);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_GT(port_, 0) << "the test server did not start";
    }
    ~FixtureServer() {
        if (process_.valid() && process_.poll() == platform::Process::State::Running) {
            process_.kill();
            process_.wait();
        }
    }
    FixtureServer(const FixtureServer&) = delete;
    FixtureServer& operator=(const FixtureServer&) = delete;

    int port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + path;
    }

private:
    platform::Process process_;
    int port_ = 0;
};

} // namespace testing_support
