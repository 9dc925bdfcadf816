// Mesa's shader cache is moved to a private temporary directory only when the default one cannot be
// written and the user chose none.
#include "render/binding.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

// Sets (or unsets) variables for one test and puts back what was there.
class EnvVars {
public:
    ~EnvVars() {
        for (auto& [name, old] : saved_)
            old ? setenv(name.c_str(), old->c_str(), 1) : unsetenv(name.c_str());
    }
    void set(const std::string& name, const std::optional<std::string>& value) {
        if (!saved_.count(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

std::optional<std::string> cacheVariable() {
    const char* v = std::getenv("MESA_SHADER_CACHE_DIR");
    return v ? std::optional<std::string>(v) : std::nullopt;
}

TEST(ShaderCache, MovedToAPrivateTemporaryDirectoryOnlyWhenTheDefaultCannotBeWritten) {
    testing_support::TempDir dir;
    const std::string tmp = dir.mkdir("tmp");
    const std::string ours = tmp + "/vistra-shader-cache-" + std::to_string(getuid());
    dir.mkdir("writable/.cache");
    dir.write("blocked/.cache", "a file where the cache directory would go\n");
    struct Case {
        const char* what;
        std::optional<std::string> home, xdg, userChoice;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"a writable cache home", dir.file("blocked"), dir.file("writable/.cache"), std::nullopt, std::nullopt},
        {"a cache home not made yet under a writable directory", dir.file("blocked"), dir.file("new/home/.cache"),
         std::nullopt, std::nullopt},
        {"a cache home that cannot be a directory", dir.file("writable"), dir.file("blocked/.cache/x"),
         std::nullopt, ours},
        {"the user's own choice", dir.file("blocked"), dir.file("blocked/.cache/x"), std::string("/somewhere/else"),
         std::string("/somewhere/else")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EnvVars env;
        env.set("HOME", c.home);
        env.set("XDG_CACHE_HOME", c.xdg);
        env.set("MESA_GLSL_CACHE_DIR", std::nullopt);
        env.set("MESA_SHADER_CACHE_DIR", c.userChoice);
        env.set("TMPDIR", tmp);
        wg3PrepareEnvironment();
        EXPECT_EQ(cacheVariable(), c.expected);
        if (c.expected == ours) {
            struct stat st {};
            ASSERT_EQ(lstat(ours.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 077, 0u) << "closed to other users";
        }
    }
}

// Mesa takes the home from the password database, so $HOME must not decide whether the cache moves: a
// read-only $HOME would otherwise send a warm cache to a cold directory, a writable one would leave
// Mesa failing on the real home.
TEST(ShaderCache, HomeFromTheEnvironmentDecidesNothing) {
    testing_support::TempDir dir;
    const std::string tmp = dir.mkdir("tmp");
    dir.mkdir("writable/.cache");
    dir.write("blocked/.cache", "a file where the cache directory would go\n");
    std::optional<std::string> outcome[2];
    const std::string homes[2] = {dir.file("blocked"), dir.file("writable")};
    for (int i = 0; i < 2; ++i) {
        EnvVars env;
        env.set("HOME", homes[i]);
        env.set("XDG_CACHE_HOME", std::nullopt);
        env.set("MESA_GLSL_CACHE_DIR", std::nullopt);
        env.set("MESA_SHADER_CACHE_DIR", std::nullopt);
        env.set("TMPDIR", tmp);
        wg3PrepareEnvironment();
        outcome[i] = cacheVariable();
    }
    EXPECT_EQ(outcome[0], outcome[1]);
}

TEST(ShaderCache, AnotherUsersOrOpenDirectoryIsNotTaken) {
    testing_support::TempDir dir;
    const std::string tmp = dir.mkdir("tmp");
    dir.write("blocked/.cache", "x\n");
    const std::string ours = tmp + "/vistra-shader-cache-" + std::to_string(getuid());
    EnvVars env;
    env.set("XDG_CACHE_HOME", dir.file("blocked/.cache/x"));
    env.set("MESA_GLSL_CACHE_DIR", std::nullopt);
    env.set("TMPDIR", tmp);
    // Made ready by someone else, open for all to write, or a link to elsewhere: left unused.
    ASSERT_EQ(mkdir(ours.c_str(), 0777), 0);
    chmod(ours.c_str(), 0777);
    env.set("MESA_SHADER_CACHE_DIR", std::nullopt);
    EXPECT_EQ(wg3PrepareShaderCache(), "");
    EXPECT_EQ(cacheVariable(), std::nullopt);
    rmdir(ours.c_str());
    ASSERT_EQ(symlink(dir.mkdir("elsewhere").c_str(), ours.c_str()), 0);
    EXPECT_EQ(wg3PrepareShaderCache(), "");
    EXPECT_EQ(cacheVariable(), std::nullopt);
}

} // namespace
