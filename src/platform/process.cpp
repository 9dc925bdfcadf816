/*
 * Runs external programs with posix_spawn and follows each one through a movable, non-copyable
 * Process handle. startProcess builds the argument vector and the child's file actions, spawns the
 * program, and hands the pid to a handle in the Running state. poll and wait both go through
 * collect, which reaps the child once with waitpid and then keeps Exited or Signalled together
 * with the exit code or signal. A moved-from handle holds pid -1, so it reports NotStarted and
 * kill returns false.
 */
#include "platform/process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), state_(other.state_), exitCode_(other.exitCode_), signal_(other.signal_) {
    // The source gives up the pid, so the two handles cannot both reap or signal the same child.
    other.pid_ = -1;
    other.state_ = State::NotStarted;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        pid_ = other.pid_;
        state_ = other.state_;
        exitCode_ = other.exitCode_;
        signal_ = other.signal_;
        other.pid_ = -1;
        other.state_ = State::NotStarted;
    }
    return *this;
}

Process::~Process() = default;

Process::State Process::collect(int options) {
    if (pid_ <= 0) return State::NotStarted;
    // The final state is kept: a reaped pid may already belong to another process, so waitpid is
    // not called for it again.
    if (state_ == State::Exited || state_ == State::Signalled) return state_;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid_, &status, options);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return state_ = State::Running;
    if (r < 0) {
        // Somebody else reaped it: it has ended, with an unknown status.
        exitCode_ = -1;
        return state_ = State::Exited;
    }
    if (WIFEXITED(status)) {
        exitCode_ = WEXITSTATUS(status);
        return state_ = State::Exited;
    }
    if (WIFSIGNALED(status)) {
        signal_ = WTERMSIG(status);
        exitCode_ = -1;
        return state_ = State::Signalled;
    }
    return state_ = State::Running;
}

Process::State Process::poll() { return collect(WNOHANG); }
Process::State Process::wait() { return collect(0); }

bool Process::kill() {
    if (pid_ <= 0 || state_ == State::Exited || state_ == State::Signalled) return false;
    return ::kill(pid_, SIGTERM) == 0;
}

Process startProcess(const ProcessStart& start, std::string* error) {
    Process p;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return Process();
    };
    if (start.argv.empty() || start.argv[0].empty()) return fail("no program");

    std::vector<char*> argv;
    argv.reserve(start.argv.size() + 1);
    // The pointers borrow the strings in start, which live through the spawn call. The array ends
    // with the null terminator that exec requires.
    for (const std::string& a : start.argv) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!start.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, start.workingDirectory.c_str());
    if (!start.stdoutFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, start.stdoutFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!start.stderrFile.empty()) {
        // The same file for both streams: share one description, so neither overwrites the other.
        if (start.stderrFile == start.stdoutFile)
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        else
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, start.stderrFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }

    // An ignored signal stays ignored across exec: give the program the default back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    // A name without '/' is searched in PATH by posix_spawnp. "./tool" or "/usr/bin/tool" goes to
    // posix_spawn as given.
    const bool searchPath = start.argv[0].find('/') == std::string::npos;
    int rc = searchPath ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ)
                        : posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    // Both objects are destroyed before the result is checked, so they are released on failure as
    // well.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // posix_spawn returns the error number instead of setting errno, which is why strerror takes
    // rc.
    if (rc != 0) return fail(std::strerror(rc));
    p.pid_ = pid;
    p.state_ = Process::State::Running;
    return p;
}

void ignoreFileSizeLimitSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace platform
