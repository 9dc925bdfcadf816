/*
 * Provides the scratch directory, whole-file reading and process-state restoration that the test
 * suites share. TempDir makes a unique directory with mkdtemp and removes it recursively on
 * destruction. CleanState installs its recording message-box backend, saves the working directory
 * and ORVEN_ENV, clears the variable, and registers and resets the modules. Its destructor resets
 * the modules again and then restores the environment variable, the directory and the backend.
 */
#include "support/test_support.h"

#include "env/config/module.h"
#include "platform/lifecycle.h"
#include "platform/timer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "vistra-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so it needs the writable buffer of this string copy;
    // failure throws rather than leaving path_ empty.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(path_, ec);
}

std::string TempDir::write(const std::string& name, const std::string& content) const {
    fs::path p = fs::path(path_) / name;
    // Creates parent directories so that names such as "www/model.geo" work; binary mode writes
    // the content byte for byte.
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << content;
    return p.string();
}

std::string TempDir::mkdir(const std::string& name) const {
    fs::path p = fs::path(path_) / name;
    fs::create_directories(p);
    return p.string();
}

// A file that cannot be opened yields an empty string, which FixtureServer takes to mean that the
// port file is not written yet.
std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The backend that uiSetBackend returns is kept in previousUi_ and put back in the destructor.
CleanState::CleanState() : previousUi_(uiSetBackend(&ui)) {
    oldCwd_ = fs::current_path().string();
    if (const char* v = std::getenv("ORVEN_ENV")) {
        hadEnv_ = true;
        oldEnv_ = v;
    }
    ::unsetenv("ORVEN_ENV");
    // The platform and the configuration always, and every other module this test program has
    // registered.
    platformRegisterModule();
    e3RegisterModule();
    lifecycle::resetAllModules();
}

CleanState::~CleanState() {
    // Modules are reset while the test's environment and directory are still in place, and only
    // then restored.
    lifecycle::resetAllModules();
    if (hadEnv_)
        ::setenv("ORVEN_ENV", oldEnv_.c_str(), 1);
    else
        ::unsetenv("ORVEN_ENV");
    std::error_code ec;
    fs::current_path(oldCwd_, ec);
    uiSetBackend(previousUi_);
}

void CleanState::setOrvenEnv(const std::string& path) { ::setenv("ORVEN_ENV", path.c_str(), 1); }
void CleanState::unsetOrvenEnv() { ::unsetenv("ORVEN_ENV"); }
void CleanState::chdir(const std::string& dir) { fs::current_path(dir); }

std::vector<std::string> CleanState::captions() const {
    std::vector<std::string> out;
    for (const auto& b : ui.boxes) out.push_back(b.caption);
    return out;
}

} // namespace testing_support
