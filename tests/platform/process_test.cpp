/*
 * Starts real child programs through startProcess and checks how they run and end. A start request
 * carries the argument vector, a working directory and an output file, and stderr may go to its
 * own file or the same one. A Process reports its State through poll or wait, and exitCode is read
 * once wait says Exited. The tests use /bin/sh, /bin/echo, /bin/pwd, /bin/grep, sleep and /proc.
 */
#include "platform/process.h"

#include "support/test_support.h"

#include <csignal>
#include <gtest/gtest.h>

using namespace platform;

TEST(Process, ExitCodeIsCollectedByWait) {
    Process p = startProcess({{"/bin/sh", "-c", "exit 7"}, "", ""});
    ASSERT_TRUE(p.valid());
    EXPECT_EQ(p.wait(), Process::State::Exited);
    EXPECT_EQ(p.exitCode(), 7);
}

TEST(Process, PollSeesARunningProcessThenItsEnd) {
    Process p = startProcess({{"sleep", "0.3"}, "", ""});
    ASSERT_TRUE(p.valid());
    // sleep 0.3 is still running right after start; after wait, poll keeps reporting Exited.
    EXPECT_EQ(p.poll(), Process::State::Running);
    EXPECT_EQ(p.wait(), Process::State::Exited);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.poll(), Process::State::Exited);
}

TEST(Process, ArgumentsReachTheProgramUnchangedAndUnexpanded) {
    testing_support::TempDir dir;
    // A shell would expand these; an argument vector passes them as they are.
    Process p = startProcess({{"/bin/echo", "a b", "$HOME", "*", "x;rm -rf y"}, dir.path(), dir.file("out.txt")});
    ASSERT_TRUE(p.valid());
    p.wait();
    EXPECT_EQ(testing_support::readWhole(dir.file("out.txt")), "a b $HOME * x;rm -rf y\n");
}

TEST(Process, StandardErrorGoesToItsOwnFileOrSharesTheOutputFile) {
    testing_support::TempDir dir;
    const std::vector<std::string> argv{"/bin/sh", "-c", "echo out; echo err >&2; echo out2"};
    ProcessStart apart{argv, "", dir.file("out.txt")};
    apart.stderrFile = dir.file("err.txt");
    Process p = startProcess(apart);
    ASSERT_TRUE(p.valid());
    p.wait();
    EXPECT_EQ(testing_support::readWhole(dir.file("out.txt")), "out\nout2\n");
    EXPECT_EQ(testing_support::readWhole(dir.file("err.txt")), "err\n");

    ProcessStart together{argv, "", dir.file("both.txt")};
    together.stderrFile = dir.file("both.txt");
    Process q = startProcess(together);
    ASSERT_TRUE(q.valid());
    q.wait();
    // With both names equal, stderr shares the output file, and the lines keep the order the shell
    // wrote them in.
    EXPECT_EQ(testing_support::readWhole(dir.file("both.txt")), "out\nerr\nout2\n");
}

TEST(Process, RunsInTheGivenWorkingDirectory) {
    testing_support::TempDir dir;
    Process p = startProcess({{"/bin/pwd"}, dir.path(), dir.file("pwd.txt")});
    ASSERT_TRUE(p.valid());
    p.wait();
    // pwd prints the directory from the start request, not the test's own directory.
    EXPECT_EQ(testing_support::readWhole(dir.file("pwd.txt")), dir.path() + "\n");
}

TEST(Process, MissingProgramIsReportedNotStarted) {
    std::string error;
    Process p = startProcess({{"/nonexistent/program"}, "", ""}, &error);
    EXPECT_FALSE(p.valid());
    EXPECT_FALSE(error.empty());
    // An empty argument vector is refused as well.
    Process q = startProcess({{}, "", ""}, &error);
    EXPECT_FALSE(q.valid());
}

TEST(Process, KilledProcessIsSignalled) {
    Process p = startProcess({{"sleep", "30"}, "", ""});
    ASSERT_TRUE(p.valid());
    EXPECT_TRUE(p.kill());
    // A process ended by kill is reported as Signalled, not Exited.
    EXPECT_EQ(p.wait(), Process::State::Signalled);
}

TEST(Process, ProgramsStartWithTheFileSizeSignalAtItsDefault) {
    // The programs ignore SIGXFSZ themselves; what they start must not inherit that.
    ignoreFileSizeLimitSignal();
    testing_support::TempDir dir;
    Process p = startProcess({{"/bin/grep", "^SigIgn:", "/proc/self/status"}, "", dir.file("out.txt")});
    // Restored right after the start so the test process itself does not keep ignoring SIGXFSZ.
    std::signal(SIGXFSZ, SIG_DFL);
    ASSERT_TRUE(p.valid());
    EXPECT_EQ(p.wait(), Process::State::Exited);
    const std::string line = testing_support::readWhole(dir.file("out.txt"));
    ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
    // SigIgn is a hex mask of ignored signals in which signal n is bit n - 1; the SIGXFSZ bit must
    // be clear in the child.
    const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
    EXPECT_EQ(ignored >> (SIGXFSZ - 1) & 1u, 0u) << line;
}
