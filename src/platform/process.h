#pragma once
// Starting external programs: always from an argument vector, never through a shell, so that no
// file name or parameter can change what is run.

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

struct ProcessStart {
    // Each field has a default so that callers may name only the fields they set.
    std::vector<std::string> argv{}; // argv[0] is the program: a path, or a bare name searched in PATH
    std::string workingDirectory{};  // empty: the caller's
    std::string stdoutFile{};        // empty: inherited; otherwise created or truncated
    std::string stderrFile{};        // the same for standard error (may name the stdout file: shared)
};

class Process {
public:
    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process(); // a process still running is left running (its exit is still collected by wait/poll only)

    bool valid() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    enum class State { NotStarted, Running, Exited, Signalled };
    // Non-blocking look at the process; after Exited, exitCode() holds the program's status.
    State poll();
    // Blocks until the process ends.
    State wait();
    int exitCode() const { return exitCode_; }
    int signal() const { return signal_; }
    bool kill();

private:
    friend Process startProcess(const ProcessStart& start, std::string* error);
    State collect(int options);
    pid_t pid_ = -1;
    State state_ = State::NotStarted;
    int exitCode_ = -1;
    int signal_ = 0;
};

// Returns an invalid Process and a reason in *error when the program cannot be started. The program
// starts with the default action for SIGXFSZ, whatever this process does with it.
Process startProcess(const ProcessStart& start, std::string* error = nullptr);

// Called once at a program's start: a write beyond the file size limit (ulimit -f) then fails with
// EFBIG like any other failed write, so a save reports it and removes its temporary file, instead of
// the signal ending the program with the file left behind.
void ignoreFileSizeLimitSignal();

} // namespace platform
