/*
 * Turns the words of the command line into one AppOptions value, or into a one-line reason why
 * they are wrong. Parse walks the words once from left to right, sorts them into flags and options
 * with values, and hands numbers to small helpers. These answer nullopt or false for a malformed
 * word and leave the wording of the message to Parse. Ranges are checked before a number is
 * narrowed into its field. Rules that tie two options together wait until the last word is read,
 * so the order of the options does not matter.
 */
#include "app/AppOptions.h"

#include "platform/core/Log.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// The numbers in this text are written out by hand: 540 960 repeats DEFAULT_SCREEN_WIDTH and
// DEFAULT_SCREEN_HEIGHT, and 600 frames (10 s at 1/60 s each) repeats DEFAULT_FRAMES. Change them
// together. A new option needs its lines here as well as its place in Parse.
constexpr const char* USAGE =
    "usage: islehold [options]\n"
    "       islehold prefs list | get KEY | set KEY int|string VALUE | delete-all [--data-dir DIR]\n"
    "\n"
    "options:\n"
    "  --headless           no window, no display needed; every frame lasts 1/60 s of game time\n"
    "  --frames N           run N frames (after the script, if one is given)\n"
    "  --seconds S          run S seconds of game time (after the script, if one is given)\n"
    "  --script FILE        play the commands in FILE, then end; FILE - reads them from standard input\n"
    "                       as they arrive, each dump printed at once, so another program can play\n"
    "                       turn by turn (its screenshot command works when --screenshot is given too)\n"
    "  --screenshot FILE    write the run's last frame to FILE as a PNG (drawn offscreen, so it also\n"
    "                       works headless where OpenGL 3.3 can be had without a display)\n"
    "  --data-dir DIR       where saves live (default: $XDG_DATA_HOME/islehold)\n"
    "  --content DIR        where the game's content lies, the folder holding data/ (default: beside\n"
    "                       the program, ../share/islehold in an installed tree)\n"
    "  --seed N             seed the random source (0 .. 4294967295)\n"
    "  --platform P         pretend to run on desktop, android or ios\n"
    "  --screen W H         the headless screen in pixels (default 540 960)\n"
    "  --dump-state         print the state snapshot once more when the run ends\n"
    "  --autoplay           a machine player plays through the screen as a person would: it follows\n"
    "                       the tutorial, chops, carries, processes, buys guns, fights the waves and\n"
    "                       restarts after a death; with --headless as fast as the machine allows.\n"
    "                       It plays until --until-wave, --seconds or --frames is met (whichever\n"
    "                       comes first), else until stopped (Ctrl-C, or closing the window). Its\n"
    "                       report goes to standard error: a line per cleared wave, a line per game\n"
    "                       minute with the resident memory, and a summary. Not with --script.\n"
    "  --until-wave N       with --autoplay: stop once N waves (1 or more) are cleared in this run\n"
    "  --help               print this and exit\n"
    "\n"
    "Without --headless the game opens a window (Esc or closing it ends the run; saves are kept). With\n"
    "none of --frames, --seconds and --script a windowed run plays until the window closes, and a\n"
    "headless run plays 600 frames (10 s) and exits; an --autoplay run plays on until it is stopped.\n"
    "\n"
    "Script commands, one a line ('#' starts a comment):\n"
    "  wait SECONDS         run frames until that much game time has passed\n"
    "  frames N             run N frames\n"
    "  restart              restart the scene as the in-game button does\n"
    "  dump                 print the state snapshot as one JSON line\n"
    "  quit                 end the run here\n"
    "  screenshot FILE      write the frame as it is now to FILE as a PNG (a file that cannot be\n"
    "                       written is reported and the run goes on)\n"
    "  down X Y             put the finger down at screen pixel X Y (from the lower-left corner)\n"
    "  move X Y             move the finger there\n"
    "  up                   lift the finger where it is\n"
    "  tap X Y              down and up at X Y\n"
    "                       (each of these plays the frame that delivers it; tap plays two)\n"
    "  click NAME           press the button on the UI object NAME or at a path such as\n"
    "                       GamePanel/RestartButton (a missing or disabled button ends the run, status 2)\n"
    "\n"
    "State snapshot (one JSON object a line), its keys in order:\n"
    "  frame, time, scene, platform, money, level, prefs, components\n"
    "  screen, input, camera\n"
    "  ui                   every UI object: path, active, alpha, scale, pos, size, rotation (z, degrees)\n"
    "                       and where present text, imageAlpha, sprite, interactable, value\n"
    "  player               position, rotationY, velocity, health, canMove, aimMode, leftWeapon,\n"
    "                       rightWeapon, leftHand, rightHand (held entry, \"\" for none), state\n"
    "                       (the animator's); null without a character\n"
    "  stack                pieces (kinds bottom to top), inFlight, max; null without a stacker\n"
    "  pieces               pieces per kind, neither carried nor flying: money, wood, iron; and loose,\n"
    "                       those lying on the land: kind, position\n"
    "  trees                per tree: name, health, active, collider (enabled), scale, position\n"
    "  buildings            per building: name, kind (processing, disposal, gun, pad: the wave pad),\n"
    "                       busy, position\n"
    "  bridge               angle (about x: 0 down, -75 raised), collider (the shore is closed); null\n"
    "                       without the main island\n"
    "  shop                 per shop item: itemNameID, currentUpgrade, remainUpgrades\n"
    "  wave                 currentLevel, totalEnemies, isWaveActive, alive (enemies under the spawn\n"
    "                       parent), padText (the pad's text), waves (the table's length); null\n"
    "                       without a level\n"
    "  enemies              per living enemy: position, health\n"
    "  bullets              the bullet pool: active (in use), inStock; null without the pool\n"
    "  warnings             per enemy marker: shown, position (canvas units), angle (the icon's)\n"
    "  goal                 the goal marker: shown (a goal is set and the marker not closing),\n"
    "                       position, angle; null without the warning layer\n"
    "  tutorial             step (the waiting step's object name, \"\" for none), completed (steps\n"
    "                       run to their end), total (steps in the chain), over (the chain ended or\n"
    "                       was removed), goal (the goal arrow's target's name or null), goalPosition\n"
    "                       ([x, y, z] or null)\n"
    "  hash                 16 hex digits over the game state; two runs that played alike print the same\n"
    "Positions are [x, y, z] in world units; angles are degrees in (-180, 180].\n"
    "\n"
    "Standard output carries only state snapshots; the log goes to standard error.\n"
    "Exit status: 0 success, 1 the game could not start, 2 a wrong command line or script, or no\n"
    "content found.\n";

// Accepts decimal digits and nothing else. from_chars skips no blanks and takes no sign here, so "
// 5", "+5" and "-5" fail at once. "12x" stops at the x, which leaves ptr short of end, and
// 18446744073709551616 (2 to the 64th) reports out of range. Leading zeros are fine: "007" is 7.
std::optional<uint64_t> ParseUnsigned(const std::string& text) {
    uint64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// Takes fixed and exponent notation, always with a point whatever the locale: "2.5" is 2.5 and
// "1e3" is 1000. from_chars also reads "inf" and "nan" as numbers, hence the isfinite test,
// without which a run could be asked to last forever. "-0.5" parses but is turned down as
// negative; "0" is allowed.
std::optional<double> ParseSeconds(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

// `--screen W H`: the two words after args[at].
bool ParseScreen(const std::vector<std::string>& args, size_t at, AppOptions& options) {
    // Both words must exist: with `--screen 540` alone, at is 0 and the size is 2, so 0 + 2 >= 2
    // fails here before args[at + 2] is touched.
    if (at + 2 >= args.size()) return false;
    std::optional<uint64_t> width = ParseUnsigned(args[at + 1]);
    std::optional<uint64_t> height = ParseUnsigned(args[at + 2]);
    // A side that did not parse and a side out of range are treated alike. Zero is refused, and
    // the upper bound of 16384 also makes the casts to int below lossless.
    const auto fits = [](const std::optional<uint64_t>& side) {
        return side && *side >= 1 && *side <= static_cast<uint64_t>(AppOptions::MAX_SCREEN_SIDE);
    };
    if (!fits(width) || !fits(height)) return false;
    // Written only once both sides have passed, so a wrong height never leaves a new width beside
    // the old height.
    options.screenWidth = static_cast<int>(*width);
    options.screenHeight = static_cast<int>(*height);
    return true;
}

} // namespace

const char* AppOptions::Usage() {
    return USAGE;
}

// Each turn of the loop consumes one option with its values, and the first wrong word ends the
// parse. error must not be null; it is written only on failure. The half-filled options are then
// dropped, so a caller sees either a complete result or nullopt.
std::optional<AppOptions> AppOptions::Parse(const std::vector<std::string>& args, std::string* error) {
    AppOptions options;
    // Lets each check below set the reason and leave Parse in a single return statement.
    auto fail = [&](const std::string& why) -> std::optional<AppOptions> {
        *error = why;
        return std::nullopt;
    };
    // Holds option words only, since values are stepped over. `--data-dir X --content X` is
    // therefore no repetition, while `--seed 1 --seed 1` is one, even though the values agree.
    std::vector<std::string> seen;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // These two lists decide which words are known at all. An option added below but not here
        // is refused as unknown before its branch is reached.
        const bool flag = option == "--headless" || option == "--dump-state" || option == "--help" ||
                          option == "--autoplay";
        const bool valued = option == "--frames" || option == "--seconds" || option == "--script" ||
                            option == "--data-dir" || option == "--seed" || option == "--platform" ||
                            option == "--screen" || option == "--screenshot" || option == "--until-wave" ||
                            option == "--content";
        if (!flag && !valued) {
            // Only the wording differs: a word with a leading dash was probably meant as an
            // option, while any other is a stray argument, such as a second value after `--frames
            // 10 20`.
            if (option.starts_with("-"))
                return fail("unknown option '" + platform::Log::Excerpt(option) + "'");
            return fail("unexpected argument '" + platform::Log::Excerpt(option) + "'");
        }
        for (const std::string& earlier : seen)
            if (earlier == option) return fail(option + " is given twice");
        seen.push_back(option);

        if (option == "--headless") {
            options.headless = true;
            continue;
        }
        if (option == "--dump-state") {
            options.dumpState = true;
            continue;
        }
        // Parsing goes on after --help, so a wrong word later in the line still wins over the help
        // text.
        if (option == "--help") {
            options.help = true;
            continue;
        }
        if (option == "--autoplay") {
            options.autoplay = true;
            continue;
        }
        // Handled apart from the other options with values because it takes two words, and the
        // shared code below takes exactly one.
        if (option == "--screen") {
            if (!ParseScreen(args, i, options)) {
                std::string given;
                // Collects at most the two words that were meant as the size, stopping at the next
                // option. `--screen 540 --headless` is thus reported as '540', and a bare
                // `--screen` as ''.
                for (size_t k = i + 1; k < args.size() && k <= i + 2 && !args[k].starts_with("--"); ++k)
                    given += (given.empty() ? "" : " ") + args[k];
                return fail("--screen needs a width and a height in whole pixels from 1 to " +
                            std::to_string(AppOptions::MAX_SCREEN_SIDE) + ", not '" + given + "'");
            }
            // Steps onto the height; the loop's own ++i then moves to the next option. With
            // --screen at index 0, i becomes 2 here and 3 for the next turn.
            i += 2;
            continue;
        }
        // A following option is never taken for a value: `--frames --headless` lacks its number.
        if (i + 1 >= args.size() || args[i + 1].starts_with("--")) return fail(option + " needs a value");
        // Consumes the value, so the loop does not read it as an option. The check above looks for
        // two dashes, so a single one gets through: `--script -` needs that. `--frames -5` gets
        // this far too and is refused by ParseUnsigned.
        const std::string& value = args[++i];
        if (option == "--frames") {
            std::optional<uint64_t> n = ParseUnsigned(value);
            if (!n)
                return fail("--frames needs a whole number of frames (0 or more), not '" +
                            platform::Log::Excerpt(value) + "'");
            // The limit is 31,536,000 s times 60, or 1,892,160,000 frames. The comparison is made
            // in uint64_t because n may be larger than an int64_t can hold; once it has passed,
            // the cast below cannot change the value.
            if (*n > static_cast<uint64_t>(AppOptions::MAX_RUN_FRAMES))
                return fail("--frames " + value + " is more than a year of game time (at most " +
                            std::to_string(AppOptions::MAX_RUN_FRAMES) + " frames)");
            options.frames = static_cast<int64_t>(*n);
        } else if (option == "--seconds") {
            // Stored before it is checked, which does no harm: on either failure below the whole
            // options value is discarded.
            options.seconds = ParseSeconds(value);
            if (!options.seconds)
                return fail("--seconds needs a number of seconds (0 or more), not '" +
                            platform::Log::Excerpt(value) + "'");
            // Exactly 31,536,000 is still accepted. The cast in the message only drops the
            // decimals that to_string would print for a double.
            if (*options.seconds > AppOptions::MAX_RUN_SECONDS)
                return fail("--seconds " + value + " is more than a year of game time (at most " +
                            std::to_string(static_cast<int64_t>(AppOptions::MAX_RUN_SECONDS)) + " seconds)");
        } else if (option == "--until-wave") {
            std::optional<uint64_t> n = ParseUnsigned(value);
            // Zero is refused, since a goal of no waves would be met before play begins. The upper
            // bound of 1,000,000 keeps the cast to int lossless.
            if (!n || *n < 1 || *n > static_cast<uint64_t>(AppOptions::MAX_UNTIL_WAVE))
                return fail("--until-wave needs a whole number of waves from 1 to " +
                            std::to_string(AppOptions::MAX_UNTIL_WAVE) + ", not '" + value + "'");
            options.untilWave = static_cast<int>(*n);
        } else if (option == "--seed") {
            std::optional<uint64_t> n = ParseUnsigned(value);
            // Checked before narrowing to 32 bits: 4294967296 would otherwise wrap to 0 and
            // quietly seed a different run from the one asked for.
            if (!n || *n > std::numeric_limits<uint32_t>::max())
                return fail("--seed needs a whole number from 0 to 4294967295, not '" + value + "'");
            options.seed = static_cast<uint32_t>(*n);
        } else if (option == "--platform") {
            // The optional goes straight into the field, so an unknown name shows up as an empty
            // platform.
            options.platform = platform::ParseRuntimePlatform(value);
            if (!options.platform)
                return fail("--platform must be desktop, android or ios, not '" + value + "'");
        } else if (value.empty()) {
            return fail(option + " needs a value");
        } else if (option == "--script") {
            options.script = value;
        } else if (option == "--screenshot") {
            options.screenshot = value;
        } else if (option == "--content") {
            options.content = value;
        } else {
            options.dataDir = value;
        }
    }
    // These checks ask whether an option was given, not what its value is: `--frames 0 --seconds
    // 5` is refused too. Both would set the length of the same run, and GameApp::Run follows just
    // one of them.
    if (options.frames && options.seconds) return fail("give either --frames or --seconds, not both");
    // Only the machine player is handed this limit, so without --autoplay it would be ignored in
    // silence.
    if (options.untilWave && !options.autoplay) return fail("--until-wave needs --autoplay");
    // GameApp::Run starts either the machine player or the script, never both, so the script would
    // not be played.
    if (options.autoplay && options.script)
        return fail("--autoplay plays by itself and cannot follow a --script");
    return options;
}
