#pragma once
// Script: the commands of a --script file, checked as a whole before any of them runs, so a bad line 40
// never leaves lines 1-39 played (standard input, `--script -`, is the exception: it is played as it
// arrives). Each command is one entry of a table: its name, its arguments and
// what it does to the session.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class GameSession;

class Script {
public:
    enum class ArgKind {
        Seconds, // a number of seconds, 0 or more
        Count,   // a whole number, 0 or more
        Number,  // any finite number (a screen coordinate)
        Text,    // the rest of the line (a name, a file)
    };
    struct Arg {
        ArgKind kind;
        const char* name; // as the usage shows it: SECONDS, N, X, NAME
    };
    struct Line;
    struct Command {
        const char* name;
        std::vector<Arg> args;
        void (*run)(GameSession& session, const Line& line);
    };
    struct Line {
        int number = 0; // in the file, from 1
        const Command* command = nullptr;
        struct Value {
            double number = 0; // Seconds, Number
            int64_t count = 0; // Count
            std::string text;  // Text
        };
        std::vector<Value> values; // one per argument of the command

        double Number(size_t i) const { return values[i].number; }
        int64_t Count(size_t i) const { return values[i].count; }
        const std::string& Text(size_t i) const { return values[i].text; }
    };

    static const std::vector<Command>& Commands();

    // Reads a file; nullopt with the reason (not a line number) when it cannot be read.
    // Refuses a file over MAX_FILE_BYTES: a script is typed by hand or made by a test, never that big.
    static std::optional<std::string> ReadFile(const std::filesystem::path& file, std::string* error);
    static constexpr std::uintmax_t MAX_FILE_BYTES = 16u << 20;
    // Checks every line; nullopt with "SOURCE:LINE: message" for the first bad one.
    static std::optional<Script> Parse(std::string_view text, std::string_view sourceName,
                                       std::string* error);

    // Plays the lines in order until the end or until the session stops.
    void Run(GameSession& session) const;
    const std::vector<Line>& Lines() const { return lines; }

    // `--script -`: reads and plays one line at a time as it arrives, so another program can answer
    // each dump before it sends the next touch. Ends at the end of the input or when the session stops;
    // a bad line fails the session with "SOURCE:LINE: message" (exit status 2), after what came before.
    static void RunLive(std::istream& in, std::string_view sourceName, GameSession& session);

private:
    // One line, its number given: a Line without a command for a blank or comment line; nullopt with the
    // reason (no line number) for a bad one.
    static std::optional<Line> ParseLine(std::string_view text, int number, std::string* error);

    std::vector<Line> lines;
};
