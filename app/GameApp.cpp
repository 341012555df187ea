/*
 * Runs the whole command in one pass and turns each outcome into an exit status. The words are
 * parsed, the content found and a script file checked before a GameSession starts, so mistakes
 * found there cost nothing. Then the machine player, the script or standard input drives the
 * session, followed by the frames or seconds asked for or a default length. The last picture and
 * snapshot come before Finish, which tears down what they need.
 */
#include "app/GameApp.h"

#include "app/AppOptions.h"
#include "app/ContentFolder.h"
#include "app/GameSession.h"
#include "app/PrefsCommand.h"
#include "app/Script.h"
#include "app/autoplay/Autoplay.h"

#include <istream>
#include <optional>
#include <string_view>

namespace {

int UsageError(std::ostream& err, const std::string& what) {
    err << "islehold: " << what << "\nTry 'islehold --help' for the options.\n";
    return GameApp::EXIT_USAGE;
}

} // namespace

int GameApp::Run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err) {
    // Handled before Parse, which would refuse the word. Only the first word counts, and no
    // session is started.
    if (!args.empty() && args[0] == "prefs")
        return RunPrefsCommand(std::vector<std::string>(args.begin() + 1, args.end()), out, err);

    std::string error;
    std::optional<AppOptions> options = AppOptions::Parse(args, &error);
    if (!options) return UsageError(err, error);
    if (options->help) {
        out << AppOptions::Usage();
        return EXIT_OK;
    }

    // Before anything starts: a game without its content would write a save for nothing.
    std::optional<std::filesystem::path> content = FindContentFolder(options->content, &error);
    if (!content) return UsageError(err, error);
    // Session start looks the folder up again; with the found one stored as if asked for, both
    // lookups agree.
    options->content = content;

    // The whole script is checked before the game starts: a bad line plays nothing.
    std::optional<Script> script;
    // Lines from standard input arrive during play, so they cannot be checked ahead like a file.
    const bool live = options->script && *options->script == LIVE_SCRIPT;
    if (options->script && !live) {
        std::optional<std::string> text = Script::ReadFile(*options->script, &error);
        if (!text) return UsageError(err, error);
        script = Script::Parse(*text, options->script->string(), &error);
        if (!script) {
            err << error << "\n";
            return EXIT_USAGE;
        }
    }

    // The renderer is chosen when the session starts, so the need for one must be known now. A
    // live script cannot be searched, so only --screenshot provides one there.
    bool screenshots = options->screenshot.has_value();
    if (script)
        for (const Script::Line& line : script->Lines())
            screenshots = screenshots || std::string_view(line.command->name) == "screenshot";
    GameSession session(out, err);
    if (!session.Start(*options, &error, screenshots)) {
        err << "islehold: " << error << "\n";
        return EXIT_FAILED;
    }
    if (options->autoplay) {
        Autoplay(err).Run(session, {options->untilWave, options->frames, options->seconds});
    } else if (script) {
        script->Run(session);
    } else if (live) {
        Script::RunLive(in, "standard input", session);
    }
    // Skips the remaining frames, picture and dump but still saves. The status stays 2 whether or
    // not the save succeeds.
    if (!session.Failure().empty()) {
        err << "islehold: " << session.Failure() << "\n";
        session.Finish();
        return EXIT_USAGE;
    }
    // The machine player was given the frame and second limits itself; falling through would play
    // them a second time.
    if (options->autoplay) {
        // played above
    } else if (options->frames) {
        session.RunFrames(*options->frames);
    } else if (options->seconds) {
        session.RunSeconds(*options->seconds);
    } else if (!options->HasRunLength() && session.Windowed()) {
        session.RunUntilClosed();
    } else if (!options->HasRunLength()) {
        session.RunFrames(AppOptions::DEFAULT_FRAMES);
    }
    if (options->screenshot) session.Screenshot(options->screenshot->string());
    if (options->dumpState) session.Dump();
    return session.Finish() ? EXIT_OK : EXIT_FAILED;
}
