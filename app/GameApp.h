#pragma once
// GameApp: the whole `islehold` command, from its words to its exit status, so main() stays one line and
// tests can run it in-process. Status: 0 success, 1 the game could not start or save, 2 a wrong command
// line or script.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

class GameApp {
public:
    static constexpr int EXIT_OK = 0;
    static constexpr int EXIT_FAILED = 1;
    static constexpr int EXIT_USAGE = 2;

    static constexpr const char* LIVE_SCRIPT = "-"; // `--script -` plays standard input as it arrives

    // args exclude the program name; in feeds `--script -`; out gets only snapshots (and --help), err the
    // command's own errors.
    static int Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                   std::ostream& err);
};
