/*
 * Carries out one preferences command in three stages: it separates the data directory option from
 * the other words, checks those words, and only then opens the store and acts. A wrong command
 * line therefore returns before the store is touched. Values go to out and messages to err. The
 * editing verbs wait for the commit before they report success.
 */
#include "app/PrefsCommand.h"

#include "platform/prefs/DataDirectory.h"
#include "platform/prefs/PrefStore.h"

#include <charconv>
#include <filesystem>
#include <optional>

namespace {

constexpr const char* USAGE =
    "usage: islehold prefs list\n"
    "       islehold prefs get KEY\n"
    "       islehold prefs set KEY int VALUE\n"
    "       islehold prefs set KEY string VALUE\n"
    "       islehold prefs delete-all\n"
    "options: --data-dir DIR   the data directory (default: $XDG_DATA_HOME/islehold)\n";

int UsageError(std::ostream& err, const std::string& what) {
    err << "islehold prefs: " << what << "\n" << USAGE;
    return 2;
}

// Accepts the text only if all of it is a number that fits an int. "12x" fails because ptr stops
// before the end, 2147483648 because ec reports it out of range, and "+5" because from_chars takes
// no plus sign.
std::optional<int> ParseInt(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

} // namespace

int RunPrefsCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::optional<std::filesystem::path> dataDir;
    std::vector<std::string> words;
    for (size_t i = 0; i < args.size(); ++i) {
        // The option may stand anywhere among the words: "get KEY --data-dir DIR" leaves {"get",
        // "KEY"}.
        if (args[i] != "--data-dir") {
            words.push_back(args[i]);
            continue;
        }
        if (i + 1 >= args.size() || args[i + 1].empty())
            return UsageError(err, "--data-dir needs a directory");
        if (dataDir) return UsageError(err, "--data-dir is given twice");
        // The increment consumes the directory, so the loop does not take it for a word of the
        // command.
        dataDir = args[++i];
    }
    if (words.empty()) return UsageError(err, "no command given");

    const std::string& verb = words[0];
    // Counts the verb itself, so set needs four words. The exact match checked below is what makes
    // the later reads of words[1] to words[3] valid.
    size_t expected = 0;
    if (verb == "list" || verb == "delete-all")
        expected = 1;
    else if (verb == "get")
        expected = 2;
    else if (verb == "set")
        expected = 4;
    else
        return UsageError(err, "unknown command '" + verb + "'");
    if (words.size() < expected) return UsageError(err, "'" + verb + "' is missing arguments");
    if (words.size() > expected)
        return UsageError(err, "'" + verb + "' has extra arguments: '" + words[expected] + "'");

    // Stays empty for the string kind, which is how the set branch later chooses between SetInt
    // and SetString.
    std::optional<int> intValue;
    if (verb == "set") {
        if (words[2] == "int") {
            intValue = ParseInt(words[3]);
            if (!intValue) return UsageError(err, "'" + words[3] + "' is not a 32-bit integer");
        } else if (words[2] != "string") {
            return UsageError(err, "unknown kind '" + words[2] + "' (use int or string)");
        }
    }
    // Only the key must not be empty; an empty string VALUE is accepted.
    if ((verb == "get" || verb == "set") && words[1].empty()) return UsageError(err, "the key is empty");

    std::filesystem::path dir = dataDir ? *dataDir : platform::DefaultDataDirectory();
    std::string error;
    std::unique_ptr<platform::PrefStore> store = platform::PrefStore::Open(dir, &error);
    if (!store) {
        err << "islehold prefs: " << error << "\n";
        return 1;
    }

    if (verb == "list") {
        for (const auto& entry : store->List()) {
            if (entry.kind == platform::PrefStore::Kind::Int)
                out << entry.key << " int " << entry.intValue << "\n";
            else
                out << entry.key << " string " << entry.stringValue << "\n";
        }
    } else if (verb == "get") {
        const std::string& key = words[1];
        // Going through the list gives the entry's kind along with its value and tells an absent
        // key from an empty one: an empty string prints a blank line and returns 0, an absent key
        // returns 1.
        for (const auto& entry : store->List()) {
            if (entry.key != key) continue;
            if (entry.kind == platform::PrefStore::Kind::Int)
                out << entry.intValue << "\n";
            else
                out << entry.stringValue << "\n";
            return 0;
        }
        err << "islehold prefs: no key '" << key << "' in " << dir.string() << "\n";
        return 1;
    } else if (verb == "set") {
        if (intValue)
            store->SetInt(words[1], *intValue);
        else
            store->SetString(words[1], words[3]);
        store->Flush();
        // A failed save has to show in the exit code, so the result is awaited here and not left
        // to Close.
        if (!store->WaitUntilCommitted()) {
            err << "islehold prefs: could not save to " << store->FilePath().string() << "\n";
            return 1;
        }
    } else {
        // Only delete-all gets this far, since unknown verbs were refused above.
        store->DeleteAll();
        store->Flush();
        if (!store->WaitUntilCommitted()) {
            err << "islehold prefs: could not save to " << store->FilePath().string() << "\n";
            return 1;
        }
    }
    store->Close();
    return 0;
}
