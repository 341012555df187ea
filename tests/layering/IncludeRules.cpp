/*
 * Checks the text of a source tree against a fixed order of layers and platform modules, without
 * running a preprocessor. ReadTree or a caller supplies the text; IncludesOf pulls out the include
 * lines, Checker::Resolve turns each into a path among our files or into nothing, and CheckOurs or
 * CheckOutside judges the result. The edges of the whole tree are gathered before the first is
 * judged, because the set of headers carrying nlohmann-json has to be complete by then. Entries
 * from ParseAllowList then drop matching violations, and entries that matched none are handed back
 * in the report.
 */
#include "IncludeRules.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace layering {
namespace {

// The layers, lowest first; tests and benches sit above everything.
constexpr std::array<std::string_view, 6> LAYERS = {"platform", "game", "content", "app", "tests", "bench"};

// Inside platform: a module may include modules on lower levels only.
struct ModuleLevel {
    // The folder name right under platform/, compared whole with what ModuleOf returns.
    std::string_view module;
    // Only the comparison of two levels matters: lower may be included, equal gives SameLevel,
    // higher gives ModuleOrder.
    int level;
};
// A new platform folder needs an entry here, or its first include of a platform file is reported
// as UnknownModule. Keep the 12 equal to the entries: a larger count compiles and leaves entries
// with an empty name at level 0, which would match the "" that ModuleOf gives for a file right
// under platform/.
constexpr std::array<ModuleLevel, 12> MODULES = {{
    {"math", 0},
    {"core", 1},
    {"geometry", 2},
    {"device", 3},
    {"prefs", 3},
    {"audio", 3},
    {"physics", 3},
    {"navigation", 3},
    {"animation", 4},
    {"render", 5},
    {"ui", 6},
    {"tween", 7},
}};

// The C++ standard library, its C headers and their C names.
constexpr std::string_view STANDARD_HEADERS =
    "algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono "
    "cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp "
    "csignal cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception "
    "execution expected filesystem format forward_list fstream functional future initializer_list iomanip "
    "ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource mutex new "
    "numbers numeric optional ostream print queue random ranges ratio regex scoped_allocator semaphore set "
    "shared_mutex source_location span spanstream sstream stack stacktrace stdexcept stop_token streambuf "
    "string string_view syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map "
    "unordered_set utility valarray variant vector version assert.h complex.h ctype.h errno.h fenv.h "
    "float.h inttypes.h iso646.h limits.h locale.h math.h setjmp.h signal.h stdalign.h stdarg.h stdbool.h "
    "stddef.h stdint.h stdio.h stdlib.h string.h tgmath.h time.h uchar.h wchar.h wctype.h";

// Compares whole words of the list, so "string" matches while "str" does not, although it is a
// prefix of several names.
bool IsStandard(std::string_view header) {
    for (size_t at = 0; at < STANDARD_HEADERS.size();) {
        // The last name has no space after it. Without the clamp, find would give npos, and npos +
        // 1 wraps to 0, so the loop would start over for ever on an unknown header.
        const size_t end = std::min(STANDARD_HEADERS.find(' ', at), STANDARD_HEADERS.size());
        if (STANDARD_HEADERS.substr(at, end - at) == header) return true;
        at = end + 1;
    }
    return false;
}

// The distinction decides two rules: platform may use third-party headers in files that are not
// headers, and only headers can pass nlohmann-json on to an includer.
bool IsHeader(std::string_view path) {
    return path.ends_with(".h") || path.ends_with(".hpp") || path.ends_with(".inl");
}

bool IsSource(std::string_view path) {
    return IsHeader(path) || path.ends_with(".cpp") || path.ends_with(".cc");
}

// A path without '/' comes back whole. The view points into the caller's string, which must
// outlive it.
std::string_view TopOf(std::string_view path) {
    return path.substr(0, path.find('/'));
}

// The rank is the index in LAYERS, so moving an entry there changes the rules; -1 means the name
// is no layer.
int LayerRank(std::string_view top) {
    for (size_t i = 0; i < LAYERS.size(); ++i)
        if (LAYERS[i] == top) return static_cast<int>(i);
    return -1;
}

bool IsTestOrBench(std::string_view path) {
    return TopOf(path) == "tests" || TopOf(path) == "bench";
}

// "platform/core/Log.h" → "core"; a file right under platform/ → "".
std::string_view ModuleOf(std::string_view path) {
    // Without a '/', npos + 1 wraps to 0 and the whole path is kept; the second search then finds
    // no slash either and the result is "".
    std::string_view rest = path.substr(path.find('/') + 1);
    const size_t slash = rest.find('/');
    return slash == std::string_view::npos ? std::string_view() : rest.substr(0, slash);
}

// An unlisted module gives nullopt rather than a number, since 0 is a real level.
std::optional<int> ModuleLevelOf(std::string_view module) {
    for (const ModuleLevel& m : MODULES)
        if (m.module == module) return m.level;
    return std::nullopt;
}

// One include line as written, before it is resolved to a file.
struct Include {
    int line;
    std::string spelled;
    bool quoted;
};

// The #include lines of a file, outside comments.
std::vector<Include> IncludesOf(const std::string& text) {
    std::vector<Include> out;
    std::istringstream in(text);
    std::string line;
    // Kept across lines, so a block comment opened on one line hides includes on the next ones.
    bool inComment = false;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string code;
        for (size_t i = 0; i < line.size(); ++i) {
            if (inComment) {
                // The extra ++i steps over the '/', so it is not taken as the start of another
                // comment.
                if (line.compare(i, 2, "*/") == 0) inComment = false, ++i;
                continue;
            }
            if (line.compare(i, 2, "/*") == 0) {
                inComment = true, ++i;
                continue;
            }
            if (line.compare(i, 2, "//") == 0) break;
            code += line[i];
        }
        size_t at = code.find_first_not_of(" \t");
        // Blanks are allowed before and after the '#', so "#  include <SDL.h>" is read too.
        if (at == std::string::npos || code[at] != '#') continue;
        at = code.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || code.compare(at, 7, "include") != 0) continue;
        at = code.find_first_not_of(" \t", at + 7);
        // Drops what has no literal name, such as an include through a macro, and also
        // "#include_next", where '_' follows the seven letters compared above.
        if (at == std::string::npos || (code[at] != '"' && code[at] != '<')) continue;
        const char close = code[at] == '"' ? '"' : '>';
        const size_t end = code.find(close, at + 1);
        if (end == std::string::npos) continue;
        out.push_back({number, code.substr(at + 1, end - at - 1), close == '"'});
    }
    return out;
}

bool Matches(std::string_view pattern, std::string_view value) {
    if (pattern.ends_with('*')) return value.starts_with(pattern.substr(0, pattern.size() - 1));
    return pattern == value;
}

// '\r' counts as blank, so an allow-list with Windows line ends parses alike.
std::string Trim(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(" \t\r");
    return std::string(s.substr(first, last - first + 1));
}

// Holds a reference to the tree, and the edges built in Run point into it, so the tree must stay
// alive and unchanged until Run returns.
class Checker {
public:
    explicit Checker(const std::vector<Source>& tree) : tree(tree) {
        for (const Source& s : tree)
            paths.insert(s.path);
    }

    // Works in passes: collect the edges, find the headers that carry json, judge each edge
    // against rules and allow-list, then sort the violations and list the unused entries.
    Report Run(const std::vector<AllowEntry>& allowed) {
        struct Edge {
            const Source* from;
            Include include;
            std::optional<std::string> target; // a file of ours, or none for a header from outside
        };
        std::vector<Edge> edges;
        Report report;
        for (const Source& s : tree) {
            ++report.filesRead;
            for (Include& include : IncludesOf(s.text)) {
                ++report.includesRead;
                // Resolved before the push_back, which moves the include's text away.
                std::optional<std::string> target = Resolve(s.path, include);
                edges.push_back({&s, std::move(include), std::move(target)});
            }
        }

        // Headers of content and app that bring nlohmann-json with them, directly or through others.
        std::set<std::string> carriesJson;
        // Repeats until a pass adds nothing, because edges come in tree order and not in order of
        // dependency. If content/Data.h includes content/DataFile.h, which includes json, the
        // first pass marks DataFile.h, the second Data.h and the third ends the loop. The set only
        // grows, so include cycles end too.
        for (bool grew = true; grew;) {
            grew = false;
            for (const Edge& e : edges) {
                const std::string& from = e.from->path;
                if (!IsHeader(from) || IsTestOrBench(from) || carriesJson.count(from)) continue;
                if (TopOf(from) != "content" && TopOf(from) != "app") continue;
                const bool json = e.target ? carriesJson.count(*e.target) > 0 : IsJson(e.include.spelled);
                // The insert stands left of the ||, so it runs even when grew is already true.
                if (json) grew = carriesJson.insert(from).second || grew;
            }
        }

        std::vector<bool> used(allowed.size(), false);
        for (const Edge& e : edges) {
            std::optional<Violation> v = e.target ? CheckOurs(e.from->path, *e.target, carriesJson)
                                                  : CheckOutside(e.from->path, e.include.spelled);
            if (!v) continue;
            v->file = e.from->path;
            v->line = e.include.line;
            v->include = e.include.spelled;
            bool excused = false;
            // No break after a match: where entries overlap, each one that matches counts as used.
            for (size_t i = 0; i < allowed.size(); ++i) {
                if (Matches(allowed[i].file, v->file) && Matches(allowed[i].include, v->include)) {
                    used[i] = true;
                    excused = true;
                }
            }
            if (!excused) report.violations.push_back(std::move(*v));
        }
        for (size_t i = 0; i < allowed.size(); ++i)
            if (!used[i]) report.unusedEntries.push_back(allowed[i]);
        // Callers may pass files in any order, so the report is sorted by file and line to give
        // repeatable output.
        std::stable_sort(report.violations.begin(), report.violations.end(),
                         [](const Violation& a, const Violation& b) {
                             return a.file != b.file ? a.file < b.file : a.line < b.line;
                         });
        return report;
    }

private:
    static bool IsJson(std::string_view spelled) { return spelled.starts_with("nlohmann/"); }

    // Where the compiler would find it among our files: beside the includer for quotes, then from the
    // source root. None: a header from outside the tree.
    std::optional<std::string> Resolve(const std::string& from, const Include& include) const {
        namespace fs = std::filesystem;
        if (include.quoted) {
            // Works on the text of the path alone, without the disk: "platform/render" with
            // "../ui/Canvas.h" becomes "platform/ui/Canvas.h".
            const std::string beside =
                (fs::path(from).parent_path() / include.spelled).lexically_normal().generic_string();
            if (paths.count(beside)) return beside;
        }
        const std::string fromRoot = fs::path(include.spelled).lexically_normal().generic_string();
        if (paths.count(fromRoot)) return fromRoot;
        // A path into one of our layers names our file even when it is missing.
        if (fromRoot.find('/') != std::string::npos && LayerRank(TopOf(fromRoot)) >= 0) return fromRoot;
        // The caller then judges the spelling with CheckOutside, even for a quoted include.
        return std::nullopt;
    }

    // Sets rule and message only; Run fills in file, line and include.
    static std::optional<Violation> Fault(Rule rule, std::string message) {
        Violation v;
        v.rule = rule;
        v.message = std::move(message);
        return v;
    }

    // Returns the first rule broken, so the order of the tests decides which one is named: layers,
    // then json, then the modules inside platform.
    static std::optional<Violation> CheckOurs(const std::string& from, const std::string& target,
                                              const std::set<std::string>& carriesJson) {
        if (IsTestOrBench(from)) return std::nullopt;
        const std::string_view fromTop = TopOf(from), targetTop = TopOf(target);
        if (IsTestOrBench(target))
            return Fault(Rule::LayerOrder, std::string(fromTop) + " may not include " +
                                               std::string(targetTop) + "/: only tests and benches do");
        const int fromRank = LayerRank(fromTop), targetRank = LayerRank(targetTop);
        if (fromRank < 0) return std::nullopt; // outside the layers (never read)
        // For example game (1) including content (2) fails, while app (3) may reach down to
        // platform (0) past the layers between.
        if (targetRank > fromRank)
            return Fault(Rule::LayerOrder, std::string(fromTop) + " may not include " +
                                               std::string(targetTop) + " (app → content → game → platform)");
        // Higher targets have already returned, so a differing top here means a lower layer, as
        // when app includes a json header of content.
        if (carriesJson.count(target) && targetTop != fromTop)
            return Fault(Rule::JsonLeaks, target + " carries nlohmann-json, so only " +
                                              std::string(targetTop) + " may include it");
        if (fromTop != "platform" || targetTop != "platform") return std::nullopt;

        const std::string_view fromModule = ModuleOf(from), targetModule = ModuleOf(target);
        const std::optional<int> fromLevel = ModuleLevelOf(fromModule);
        // Stands before the same-module test, so a file in an unplaced folder is reported even
        // when it includes its own neighbour.
        if (!fromLevel)
            return Fault(Rule::UnknownModule,
                         "platform/" + std::string(fromModule) + " has no place in the module order");
        if (fromModule == targetModule) return std::nullopt;
        const std::optional<int> targetLevel = ModuleLevelOf(targetModule);
        if (!targetLevel)
            return Fault(Rule::UnknownModule,
                         "platform/" + std::string(targetModule) + " has no place in the module order");
        const std::string pair = std::string(fromModule) + " may not include " + std::string(targetModule);
        // device and prefs are both at 3, so neither may include the other; math (0) including
        // core (1) falls to the next test.
        if (*targetLevel == *fromLevel)
            return Fault(Rule::SameLevel, pair + ": modules on one level stay apart");
        if (*targetLevel > *fromLevel)
            return Fault(Rule::ModuleOrder, pair + ", which sits above it in the module order");
        return std::nullopt;
    }

    static std::optional<Violation> CheckOutside(const std::string& from, const std::string& spelled) {
        if (IsStandard(spelled) || IsTestOrBench(from)) return std::nullopt;
        const std::string_view top = TopOf(from);
        const bool source = !IsHeader(from);
        if (top == "platform") {
            if (source) return std::nullopt;
            return Fault(Rule::ThirdParty, "platform headers expose no third-party header: keep <" + spelled +
                                               "> in a .cpp file");
        }
        // Headers may use json as well; how far they spread is the concern of carriesJson and the
        // JsonLeaks rule.
        if ((top == "content" || top == "app") && IsJson(spelled)) return std::nullopt;
        if (top == "game")
            return Fault(Rule::ThirdParty,
                         "game includes only platform headers and the standard library, not <" + spelled +
                             ">");
        return Fault(Rule::ThirdParty, std::string(top) +
                                           " may use nlohmann-json and the standard library, not <" +
                                           spelled + ">");
    }

    const std::vector<Source>& tree;
    // Keys must be '/'-separated and normalized, the form Resolve builds, or a lookup misses them.
    std::set<std::string, std::less<>> paths;
};

} // namespace

// There is no default label, so compilers that check switches over enums can point out a new Rule
// without its text.
const char* ToString(Rule rule) {
    switch (rule) {
    case Rule::LayerOrder:
        return "layer order";
    case Rule::ModuleOrder:
        return "module order";
    case Rule::SameLevel:
        return "same level";
    case Rule::UnknownModule:
        return "unknown module";
    case Rule::ThirdParty:
        return "third-party header";
    case Rule::JsonLeaks:
        return "json leaks";
    }
    return "?";
}

std::vector<Source> ReadTree(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    std::vector<Source> tree;
    for (std::string_view layer : LAYERS) {
        const fs::path folder = root / layer;
        // A missing folder is passed over in silence, so a wrong root gives an empty tree and no
        // error; a caller has to check that something was read.
        if (!fs::is_directory(folder)) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file() || !IsSource(entry.path().generic_string())) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // Paths become relative to root, such as "platform/core/Log.h", because TopOf and
            // ModuleOf read the layer and module from the leading folders.
            tree.push_back({fs::relative(entry.path(), root).generic_string(), text.str()});
        }
    }
    // Directory iteration has no specified order.
    std::sort(tree.begin(), tree.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
    return tree;
}

// A bad line adds one error and is left out, and reading goes on, so one call reports all bad
// lines.
std::vector<AllowEntry> ParseAllowList(std::string_view text, std::vector<std::string>& errors) {
    std::vector<AllowEntry> entries;
    std::istringstream in{std::string(text)};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Without a '#', hash is npos and substr keeps the whole line; the missing reason is then
        // caught below.
        const size_t hash = line.find('#');
        const std::string fields = Trim(std::string_view(line).substr(0, hash));
        if (fields.empty()) continue;
        std::istringstream words(fields);
        AllowEntry entry;
        std::string extra;
        words >> entry.file >> entry.include;
        entry.line = number;
        // The second test catches a third word, as in "a.cpp b.h c.h # why".
        if (entry.include.empty() || (words >> extra)) {
            errors.push_back("line " + std::to_string(number) + ": expected `<file> <include> # why`");
            continue;
        }
        entry.reason =
            hash == std::string::npos ? std::string() : Trim(std::string_view(line).substr(hash + 1));
        if (entry.reason.empty()) {
            errors.push_back("line " + std::to_string(number) + ": an exception needs its reason after '#'");
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

Report Check(const std::vector<Source>& tree, const std::vector<AllowEntry>& allowed) {
    return Checker(tree).Run(allowed);
}

} // namespace layering
