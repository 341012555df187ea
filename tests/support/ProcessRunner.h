#pragma once
// ProcessRunner: runs a program (by default the built `islehold`) as a child process with arguments,
// standard input and extra environment, and captures its standard output, standard error and status.
// Run() plays it to the end; Start()/WaitForOutput()/Signal()/Wait() drive one in the background.
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not exit normally
    int termSignal = 0; // the signal that ended it, 0 when it exited
    std::string out;
    std::string err;
    bool Exited(int code) const { return termSignal == 0 && exitCode == code; }
};

class ProcessRunner {
public:
    static const char* IsleholdPath(); // ISLEHOLD_EXE

    // `islehold ARGS` to the end.
    static ProcessResult RunIslehold(const std::vector<std::string>& args, const std::string& input = "",
                                     const std::vector<std::string>& environment = {});

    // program is a path; environment entries are NAME=VALUE and override the inherited ones.
    ProcessRunner(std::string program, std::vector<std::string> args,
                  std::vector<std::string> environment = {});
    ~ProcessRunner(); // a child still running is killed and reaped
    ProcessRunner(const ProcessRunner&) = delete;
    ProcessRunner& operator=(const ProcessRunner&) = delete;

    bool Start(const std::string& input = ""); // false when the program could not be started
    // Reads output until stdout contains text; false if the child ends first or maxSeconds pass (a hang
    // guard, not a timing check).
    bool WaitForOutput(std::string_view text, double maxSeconds = 120);
    void Signal(int signal);
    ProcessResult Wait(); // reads everything, reaps the child

    const std::string& OutSoFar() const { return result.out; }
    const std::string& ErrSoFar() const { return result.err; }

private:
    bool Pump(int timeoutMs); // one round of reading and writing; false once both outputs are closed

    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> environment;
    std::string input;
    size_t inputWritten = 0;
    pid_t pid = -1;
    int inFd = -1, outFd = -1, errFd = -1;
    ProcessResult result;
};
