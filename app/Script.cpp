/*
 * Turns script text into calls on a GameSession. Each line loses its # comment, is matched by name
 * against one command table, and has its words converted as that command's argument list asks; the
 * resulting Line points at its table entry, whose function runs it. Parse checks a whole text
 * before anything is played, so one bad line rejects the script. RunLive parses and plays line by
 * line, so commands ahead of a bad line have already taken effect.
 */
#include "app/Script.h"

#include "app/GameSession.h"
#include "app/InputCommands.h"
#include "app/UiCommands.h"
#include "platform/core/Log.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <istream>
#include <limits>
#include <sstream>

namespace {

using ArgKind = Script::ArgKind;
using Line = Script::Line;

// `table` is taken by value, so the caller's own table stays as it was.
std::vector<Script::Command> Joined(std::vector<Script::Command> table,
                                    const std::vector<Script::Command>& more) {
    table.insert(table.end(), more.begin(), more.end());
    return table;
}

// The command table: a new command is one entry here, or in its topic's own table joined on below.
const std::vector<Script::Command> CORE_COMMANDS = {
    {"wait",
     {{ArgKind::Seconds, "SECONDS"}},
     [](GameSession& s, const Line& l) { s.RunSeconds(l.Number(0)); }},
    {"frames", {{ArgKind::Count, "N"}}, [](GameSession& s, const Line& l) { s.RunFrames(l.Count(0)); }},
    {"restart", {}, [](GameSession& s, const Line&) { s.Restart(); }},
    {"dump", {}, [](GameSession& s, const Line&) { s.Dump(); }},
    {"quit", {}, [](GameSession& s, const Line&) { s.Quit(); }},
    {"screenshot", {{ArgKind::Text, "FILE"}}, [](GameSession& s, const Line& l) { s.Screenshot(l.Text(0)); }},
};
// Must stay below CORE_COMMANDS, since globals of one source file are initialised in the order
// they are written. Parsed lines keep pointers to these entries, so the table must not change
// afterwards.
const std::vector<Script::Command> COMMANDS = Joined(CORE_COMMANDS, Joined(InputCommands(), UiCommands()));

// Gives the form shown in error messages, such as "wait SECONDS".
std::string Usage(const Script::Command& command) {
    std::string usage = command.name;
    for (const Script::Arg& arg : command.args)
        usage += std::string(" ") + arg.name;
    return usage;
}

// The whole word has to be used up: "1.5s" stops at the s and is refused. from_chars also reads
// "inf" and "nan", which is why the result must be finite.
std::optional<double> ParseDouble(std::string_view word) {
    double value = 0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || ec != std::errc() || ptr != word.data() + word.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "3.5" is refused because parsing stops at the point, "-1" because it is negative, and a number
// too large for int64_t because from_chars reports an error.
std::optional<int64_t> ParseCount(std::string_view word) {
    int64_t value = 0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || ec != std::errc() || ptr != word.data() + word.size() || value < 0)
        return std::nullopt;
    return value;
}

// '\r' counts as space, so lines ending in "\r\n" parse like the others. '\n' is not needed, as
// the callers split on it first.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// Cuts the next word off the front of rest.
std::string_view NextWord(std::string_view& rest) {
    rest = Trim(rest);
    size_t end = 0;
    while (end < rest.size() && !IsSpace(rest[end]))
        ++end;
    // The space after the word stays in rest for the next call to trim: "down 10 20" gives "down"
    // and leaves " 10 20".
    std::string_view word = rest.substr(0, end);
    rest.remove_prefix(end);
    return word;
}

// Fills line from the words after the command name; returns the reason when an argument is wrong.
std::optional<std::string> ParseArguments(const Script::Command& command, std::string_view rest, Line& line) {
    // Pushes one value per declared argument, in order, so index 0 in a command's function is its
    // first argument.
    for (const Script::Arg& arg : command.args) {
        const std::string missing = "'" + Usage(command) + "' is missing " + arg.name;
        // Text takes all that is left, inner spaces included: "screenshot my shot.png" names the
        // file "my shot.png". It must be a command's last argument, because one after it would
        // find nothing and be reported missing.
        if (arg.kind == ArgKind::Text) {
            const std::string_view text = Trim(rest);
            if (text.empty()) return missing;
            line.values.push_back({0, 0, std::string(text)});
            rest = {};
            continue;
        }
        const std::string_view word = NextWord(rest);
        if (word.empty()) return missing;
        // Stays empty when the word does not fit its kind; the single check after the switch then
        // builds the message from `want`.
        std::optional<double> value;
        int64_t count = 0;
        std::string want;
        switch (arg.kind) {
        case ArgKind::Seconds:
            value = ParseDouble(word);
            if (value && *value < 0) value.reset();
            want = "a number of seconds (0 or more)";
            break;
        case ArgKind::Count:
            if (std::optional<int64_t> whole = ParseCount(word)) {
                // The exact integer is kept beside the double, which cannot hold every whole
                // number above 2^53: 9007199254740993 would become 9007199254740992.
                count = *whole;
                value = static_cast<double>(*whole);
            }
            want = "a whole number (0 or more)";
            break;
        case ArgKind::Number:
            value = ParseDouble(word);
            want = "a number";
            break;
        // Not reached, as text was handled above; it completes the switch.
        case ArgKind::Text:
            break;
        }
        if (!value)
            return std::string(arg.name) + " of '" + command.name + "' must be " + want + ", not '" +
                   platform::Log::Excerpt(word) + "'";
        line.values.push_back({*value, count, {}});
    }
    // "wait 1 2" ends up here with "2" left over.
    if (!Trim(rest).empty())
        return "'" + Usage(command) + "' has extra words: '" + platform::Log::Excerpt(Trim(rest)) + "'";
    return std::nullopt;
}

} // namespace

const std::vector<Script::Command>& Script::Commands() {
    return COMMANDS;
}

std::optional<std::string> Script::ReadFile(const std::filesystem::path& file, std::string* error) {
    std::error_code ec;
    // Checked first because on some systems a directory opens like a file and fails only when
    // read.
    if (std::filesystem::is_directory(file, ec)) {
        *error = "cannot read script " + file.string() + ": it is a directory";
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    // The size means nothing when ec is set, so ec is tested first. A missing file passes on to
    // the open below, which reports the reason.
    if (!ec && size > MAX_FILE_BYTES) {
        *error = "cannot read script " + file.string() + ": it holds " + std::to_string(size) +
                 " bytes, more than the " + std::to_string(MAX_FILE_BYTES) + " a script may";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *error = "cannot read script " + file.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    std::ostringstream text;
    // For an empty file this sets the fail bit on `text`, not on `in`, so the result is an empty
    // string, which Parse turns into a script without lines.
    text << in.rdbuf();
    if (in.bad()) {
        *error = "cannot read script " + file.string();
        return std::nullopt;
    }
    return text.str();
}

std::optional<Script::Line> Script::ParseLine(std::string_view text, int number, std::string* error) {
    // The cut comes before the words are split, so no argument can contain '#': "screenshot
    // a#1.png" asks for "a".
    if (const size_t hash = text.find('#'); hash != std::string_view::npos) text = text.substr(0, hash);
    Line line;
    line.number = number;
    const std::string_view name = NextWord(text);
    if (name.empty()) return line; // blank or a comment
    // The loop does not stop at a match, so if two entries shared a name the later one in the
    // table would win.
    for (const Command& candidate : COMMANDS)
        if (name == candidate.name) line.command = &candidate;
    if (!line.command) {
        std::string known;
        for (const Command& candidate : COMMANDS)
            known += (known.empty() ? "" : ", ") + Usage(candidate);
        *error = "unknown command '" + platform::Log::Excerpt(name) + "' (known: " + known + ")";
        return std::nullopt;
    }
    if (std::optional<std::string> why = ParseArguments(*line.command, text, line)) {
        *error = *why;
        return std::nullopt;
    }
    return line;
}

std::optional<Script> Script::Parse(std::string_view text, std::string_view sourceName, std::string* error) {
    Script script;
    int number = 0;
    while (!text.empty()) {
        // Blank and comment lines count too, so the number in a message matches the line in the
        // source.
        ++number;
        const size_t newline = text.find('\n');
        const std::string_view rest = text.substr(0, newline);
        // For "wait 1\nquit" the newline is at 6 and 7 characters go, leaving "quit". The last
        // line may have no newline; npos + 1 would wrap to 0, remove nothing and loop forever,
        // hence the separate case.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        std::string why;
        std::optional<Line> line = ParseLine(rest, number, &why);
        if (!line) {
            *error = std::string(sourceName) + ":" + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
        // Only lines with a command are stored, so Run can use the pointer unchecked.
        if (line->command) script.lines.push_back(std::move(*line));
    }
    return script;
}

void Script::Run(GameSession& session) const {
    for (const Line& line : lines) {
        // Asked before each line, since a command may stop the session and the rest must then not
        // be played.
        if (session.Stopped()) return;
        line.command->run(session, line);
    }
}

void Script::RunLive(std::istream& in, std::string_view sourceName, GameSession& session) {
    int number = 0;
    // Stopped() is tested before getline, so a stopped session does not wait for another line of
    // input.
    for (std::string text; !session.Stopped() && std::getline(in, text);) {
        std::string why;
        const std::optional<Line> line = ParseLine(text, ++number, &why);
        // A bad line ends the run through the session's Fail, and nothing further is read.
        if (!line) return session.Fail(std::string(sourceName) + ":" + std::to_string(number) + ": " + why);
        if (line->command) line->command->run(session, *line);
    }
}
