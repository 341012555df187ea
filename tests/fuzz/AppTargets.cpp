// Targets for what the `islehold` executable reads from its user: --script files and command lines.
// A wrong one is refused with a reason that names where it went wrong; a right one holds only
// values a run can use.
#include "tests/fuzz/FuzzTarget.h"

#include "app/AppOptions.h"
#include "app/Script.h"

#include <cmath>

namespace fuzz {
namespace {

// Builds the target for script files. Its run function parses one input, checks the outcome with
// FUZZ_CHECK and returns a short summary beginning with "ok" or "error".
Target ScriptFile() {
    Target t;
    t.name = "script";
    t.reads = "Script::Parse (--script files)";
    t.maxLength = 8192;
    // Besides the script's words, the list holds numbers at the edges: 1e308 fits a double and
    // 1e309 does not, and the two long integers are the largest signed 64-bit value and the one
    // after it.
    t.tokens = {"\n",
                " ",
                "\t",
                "#",
                "\r",
                "wait",
                "frames",
                "restart",
                "dump",
                "quit",
                "screenshot",
                "down",
                "move",
                "up",
                "tap",
                "click",
                "GamePanel/RestartButton",
                "0",
                "-1",
                "0.5",
                "1e308",
                "1e309",
                "nan",
                "inf",
                "-0",
                "9223372036854775807",
                "9223372036854775808",
                "270 480",
                "x.png"};
    t.run = [](std::string_view input) {
        std::string error;
        const std::optional<Script> script = Script::Parse(input, "fuzz.script", &error);
        if (!script) {
            // The prefix is the name handed to Parse above, so the two strings must change
            // together.
            FUZZ_CHECK(error.rfind("fuzz.script:", 0) == 0, "names no line: " + error);
            // The message is cut at its first quote so that text quoted from the input does not
            // make every summary different. Without a quote, find returns npos and the whole
            // message is kept.
            return "error " + Shape(error.substr(0, error.find('\'')));
        }
        // Starting at 0 makes the first line number at least 1. The strict comparison also refuses
        // two commands with one number: 2 then 5 passes, 5 then 5 does not.
        int previous = 0;
        for (const Script::Line& line : script->Lines()) {
            FUZZ_CHECK(line.command, "a line without its command");
            FUZZ_CHECK(line.number > previous, "lines out of order");
            previous = line.number;
            // Has to come before the loop, which uses one index for both the values and the
            // command's arguments.
            FUZZ_CHECK(line.values.size() == line.command->args.size(), "not one value per argument");
            for (size_t i = 0; i < line.values.size(); ++i) {
                const Script::Line::Value& value = line.values[i];
                // The argument's kind decides which member of the value counts: number for Seconds
                // and Number, count for Count, text for Text. A new kind needs its own case here,
                // or its values go unchecked.
                switch (line.command->args[i].kind) {
                case Script::ArgKind::Seconds:
                    FUZZ_CHECK(std::isfinite(value.number) && value.number >= 0, "seconds");
                    break;
                case Script::ArgKind::Count:
                    FUZZ_CHECK(value.count >= 0, "a negative count");
                    break;
                case Script::ArgKind::Number:
                    // Unlike seconds, a coordinate may be negative; only NaN and the infinities
                    // are ruled out.
                    FUZZ_CHECK(std::isfinite(value.number), "a coordinate that is no number");
                    break;
                case Script::ArgKind::Text:
                    FUZZ_CHECK(!value.text.empty() && value.text.find('\n') == std::string::npos, "text");
                    FUZZ_CHECK(value.text.find('#') == std::string::npos, "a comment taken as text");
                    break;
                }
            }
        }
        // The count stops at 16, which keeps the number of different summaries small: 3 commands
        // give "ok 3", and 40 give "ok 16".
        return "ok " + std::to_string(std::min<size_t>(script->Lines().size(), 16));
    };
    return t;
}

// The input is the command line, one word per line (a word may hold anything but a newline).
Target CommandLine() {
    Target t;
    t.name = "app_options";
    t.reads = "AppOptions::Parse (the command line)";
    t.maxLength = 1024;
    // Several numbers come in pairs around a limit, such as 4294967295, the largest unsigned
    // 32-bit value, and the one after it.
    t.tokens = {"\n",
                "--headless",
                "--frames",
                "--seconds",
                "--script",
                "--screenshot",
                "--data-dir",
                "--seed",
                "--platform",
                "--screen",
                "--dump-state",
                "--autoplay",
                "--until-wave",
                "--help",
                "-",
                "--",
                "desktop",
                "android",
                "ios",
                "0",
                "1",
                "-1",
                "16384",
                "16385",
                "4294967295",
                "4294967296",
                "9223372036854775807",
                "9223372036854775808",
                "1e308",
                "1e309",
                "nan",
                "0x10",
                "run.script",
                "/tmp/x.png"};
    t.run = [](std::string_view input) {
        std::vector<std::string> args;
        // Empty input means no arguments at all; without this test the loop would produce one
        // empty argument.
        if (!input.empty()) {
            std::string_view rest = input;
            while (true) {
                const size_t at = rest.find('\n');
                // When no newline is left, at is npos and substr takes the whole rest. Empty words
                // are kept: "a", two newlines and "b" give "a", "" and "b", and a trailing newline
                // adds a last empty word.
                args.emplace_back(rest.substr(0, at));
                if (at == std::string_view::npos) break;
                rest.remove_prefix(at + 1);
            }
        }
        std::string error;
        const std::optional<AppOptions> options = AppOptions::Parse(args, &error);
        if (!options) {
            FUZZ_CHECK(!error.empty(), "refused without a reason");
            return "error " + Shape(error.substr(0, error.find('\'')));
        }
        // A run may be limited by frames or by seconds, or by neither, but not by both.
        FUZZ_CHECK(!(options->frames && options->seconds), "both run lengths");
        if (options->frames) FUZZ_CHECK(*options->frames >= 0, "negative frames");
        if (options->seconds)
            FUZZ_CHECK(std::isfinite(*options->seconds) && *options->seconds >= 0, "seconds");
        FUZZ_CHECK(options->screenWidth >= 1 && options->screenWidth <= AppOptions::MAX_SCREEN_SIDE &&
                       options->screenHeight >= 1 && options->screenHeight <= AppOptions::MAX_SCREEN_SIDE,
                   "a screen of " + std::to_string(options->screenWidth) + "x" +
                       std::to_string(options->screenHeight));
        // A wave to stop at makes sense only when the game plays itself, so accepted options must
        // have autoplay set as well.
        if (options->untilWave)
            FUZZ_CHECK(options->autoplay && *options->untilWave >= 1 &&
                           *options->untilWave <= AppOptions::MAX_UNTIL_WAVE,
                       "waves to play " + std::to_string(*options->untilWave));
        FUZZ_CHECK(!(options->autoplay && options->script), "autoplay and a script");
        // Walks over pointers to the three optionals: *path is the optional, which may be unset,
        // and **path the string that must not be empty when it is set.
        for (const auto* path : {&options->script, &options->screenshot, &options->dataDir})
            if (*path) FUZZ_CHECK(!(*path)->empty(), "an empty path");
        // The summary lists the words starting with "--" in the order given and leaves out other
        // words: --headless --frames 5 becomes "ok --headless --frames".
        std::string summary = "ok";
        for (const std::string& arg : args)
            if (arg.starts_with("--")) summary += " " + arg;
        return summary;
    };
    return t;
}

} // namespace

// Makes the file's two targets available outside its unnamed namespace. A new target must be added
// here to be returned.
std::vector<Target> AppTargets() {
    return {ScriptFile(), CommandLine()};
}

} // namespace fuzz
