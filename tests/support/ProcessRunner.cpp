/*
 * Spawns a program with its three standard streams on pipes and collects what it prints while
 * feeding it input. Start comes first; WaitForOutput and Signal may follow while the child runs,
 * and Wait drains the rest and reaps it. Pump does the reading and writing for both waiting calls,
 * adding to the shared result. A descriptor of -1 means closed and a positive pid means a child
 * not yet reaped, and the other methods rely on both.
 */
#include "tests/support/ProcessRunner.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Takes the descriptor by reference and marks it closed, so a second call does nothing and cannot
// close a number since given to another file.
void CloseFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::string NameOf(const std::string& entry) {
    // With no '=' in the entry, find gives npos and the whole entry is the name.
    return entry.substr(0, entry.find('='));
}

} // namespace

const char* ProcessRunner::IsleholdPath() {
    return ISLEHOLD_EXE;
}

ProcessResult ProcessRunner::RunIslehold(const std::vector<std::string>& args, const std::string& input,
                                         const std::vector<std::string>& environment) {
    ProcessRunner runner(IsleholdPath(), args, environment);
    runner.Start(input); // a failure to start leaves its reason in err and exitCode -1
    return runner.Wait();
}

ProcessRunner::ProcessRunner(std::string program, std::vector<std::string> args,
                             std::vector<std::string> environment)
    : program(std::move(program)), args(std::move(args)), environment(std::move(environment)) {}

ProcessRunner::~ProcessRunner() {
    // Still positive only if Wait was not reached. The wait after the kill keeps the child from
    // staying behind as a zombie.
    if (pid > 0) {
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    CloseFd(inFd);
    CloseFd(outFd);
    CloseFd(errFd);
}

bool ProcessRunner::Start(const std::string& text) {
    // Writing to a child that has already exited must fail with EPIPE, not end the test process.
    std::signal(SIGPIPE, SIG_IGN);
    input = text;
    inputWritten = 0;

    int inPipe[2], outPipe[2], errPipe[2];
    // Close-on-exec leaves the child with just the copies dup2 makes. If it inherited the write
    // end of its own stdin, it would never see end of input.
    if (::pipe2(inPipe, O_CLOEXEC) != 0) return false;
    if (::pipe2(outPipe, O_CLOEXEC) != 0) return false;
    if (::pipe2(errPipe, O_CLOEXEC) != 0) return false;

    std::vector<std::string> env;
    // An inherited entry is dropped when the caller sets the same name: HOME=/a with HOME=/b given
    // leaves HOME=/b alone, not two entries of which the child might read the first.
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        bool overridden = false;
        for (const std::string& mine : environment)
            overridden |= NameOf(mine) == NameOf(entry);
        if (!overridden) env.push_back(entry);
    }
    for (const std::string& mine : environment)
        env.push_back(mine);

    std::vector<char*> argv{program.data()};
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    // Pointers are taken only once env is complete, since a later push_back could move the
    // strings.
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    // The test process may block signals (an in-process session does); the child starts clean.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // An ignored signal stays ignored across exec, so the SIG_IGN set above would otherwise reach
    // the child.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);

    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    // The child's ends are closed in this process by now; an open write end here would keep end of
    // file from ever arriving on the output pipes.
    inFd = inPipe[1];
    outFd = outPipe[0];
    errFd = errPipe[0];
    // posix_spawn returns the error number itself. With pid and descriptors at -1, a following
    // Wait returns at once with this message.
    if (rc != 0) {
        pid = -1;
        result.err = "cannot start " + program + ": " + std::strerror(rc);
        CloseFd(inFd);
        CloseFd(outFd);
        CloseFd(errFd);
        return false;
    }
    // A blocking write of long input could stall while the child is itself stalled on a full
    // output pipe, and neither would move again.
    for (int fd : {inFd, outFd, errFd})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    // With nothing to send, closing now gives the child end of input immediately.
    if (input.empty()) CloseFd(inFd);
    return true;
}

bool ProcessRunner::Pump(int timeoutMs) {
    if (outFd < 0 && errFd < 0) return false;
    pollfd fds[3];
    int count = 0;
    if (outFd >= 0) fds[count++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[count++] = {errFd, POLLIN, 0};
    if (inFd >= 0) fds[count++] = {inFd, POLLOUT, 0};
    if (::poll(fds, count, timeoutMs) < 0 && errno != EINTR) return false;
    for (int i = 0; i < count; ++i) {
        // revents can also report a hang-up that was not asked for; the read below then returns 0
        // and closes that stream.
        if (!fds[i].revents) continue;
        if (fds[i].fd == inFd) {
            const ssize_t n = ::write(inFd, input.data() + inputWritten, input.size() - inputWritten);
            if (n > 0) inputWritten += static_cast<size_t>(n);
            // A partial write keeps its place for the next call, and EAGAIN just means try later.
            // Other errors, such as a child that has gone, end the input.
            if ((n < 0 && errno != EAGAIN) || inputWritten == input.size()) CloseFd(inFd);
            continue;
        }
        int& fd = fds[i].fd == outFd ? outFd : errFd;
        std::string& sink = fds[i].fd == outFd ? result.out : result.err;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            sink.append(buffer, static_cast<size_t>(n));
        else if (n == 0 || errno != EAGAIN)
            CloseFd(fd);
    }
    return outFd >= 0 || errFd >= 0;
}

bool ProcessRunner::WaitForOutput(std::string_view text, double maxSeconds) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxSeconds);
    // Searches everything gathered so far, so text from before the call matches, as does text that
    // arrived in two reads.
    while (result.out.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        // Short slices let the deadline be checked while the child is silent. When the streams
        // end, the last read may have held the text, hence one more search.
        if (!Pump(100)) return result.out.find(text) != std::string::npos;
    }
    return true;
}

void ProcessRunner::Signal(int signal) {
    // The guard matters: kill with pid -1 would signal every process this user may signal.
    if (pid > 0) ::kill(pid, signal);
}

ProcessResult ProcessRunner::Wait() {
    // Output is drained before waiting for the exit, because a child blocked on a full pipe would
    // never exit. There is no time limit here.
    while (Pump(-1)) {
    }
    CloseFd(inFd);
    if (pid > 0) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Once reaped, the number may be given to another process, so neither Signal nor the
        // destructor may use it again.
        pid = -1;
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
    }
    return result;
}
