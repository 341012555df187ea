#pragma once
// Reading the game's JSON data files: the shared checks, and loading a file so that the first problem
// comes back as "file: field: reason". Included only by the data readers' .cpp files, so the JSON
// library stays out of everything else.
#include "platform/math/Color.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace content::data {

using nlohmann::json;

constexpr long long MAX_WHOLE = 100000; // beyond this a number in our data is a typo

// Thrown inside the readers, to carry the first problem out of the nested reads.
struct DataError {
    std::string field;
    std::string reason;
};

inline std::string Join(const std::string& path, const char* key) {
    return path.empty() ? key : path + "." + key;
}
inline std::string At(const std::string& path, size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

inline const json& Member(const json& object, const std::string& path, const char* key) {
    if (!object.is_object()) throw DataError{path.empty() ? "(top level)" : path, "must be an object"};
    auto it = object.find(key);
    if (it == object.end()) throw DataError{Join(path, key), "is missing"};
    return *it;
}

inline float ReadNumber(const json& value, const std::string& field, float minimum) {
    if (!value.is_number()) throw DataError{field, "must be a number"};
    // Read wide: a double beyond a float's range has no float to become.
    const double number = value.get<double>();
    if (number < minimum) throw DataError{field, "must be at least " + std::to_string(minimum)};
    if (number > std::numeric_limits<float>::max())
        throw DataError{field, "is too large for a float (at most 3.4e38)"};
    return static_cast<float>(number);
}

// For rates, times and speeds: zero or less would stall or run away, and a huge value is a typo.
inline float ReadPositive(const json& value, const std::string& field) {
    if (!value.is_number()) throw DataError{field, "must be a number"};
    const double number = value.get<double>();
    if (!std::isfinite(number) || number <= 0) throw DataError{field, "must be greater than 0"};
    if (number > MAX_WHOLE)
        throw DataError{field, "is implausibly large (at most " + std::to_string(MAX_WHOLE) + ")"};
    // The smallest doubles have no float but 0.
    const float single = static_cast<float>(number);
    if (single <= 0) throw DataError{field, "must be greater than 0 (this is too small for a float)"};
    return single;
}

inline int ReadWhole(const json& value, const std::string& field, int minimum) {
    if (!value.is_number_integer()) throw DataError{field, "must be a whole number"};
    const long long number = value.get<long long>();
    if (number < minimum) throw DataError{field, "must be at least " + std::to_string(minimum)};
    if (number > MAX_WHOLE)
        throw DataError{field, "is implausibly large (at most " + std::to_string(MAX_WHOLE) + ")"};
    return static_cast<int>(number);
}

inline std::string ReadText(const json& value, const std::string& field, bool allowEmpty) {
    if (!value.is_string()) throw DataError{field, "must be a string"};
    std::string text = value.get<std::string>();
    if (!allowEmpty && text.empty()) throw DataError{field, "must not be empty"};
    return text;
}

inline const json& ReadList(const json& value, const std::string& field) {
    if (!value.is_array()) throw DataError{field, "must be an array"};
    if (value.empty()) throw DataError{field, "must list at least one entry"};
    return value;
}

inline platform::Color ReadColor(const json& value, const std::string& field) {
    if (!value.is_string()) throw DataError{field, "must be a colour code string such as \"FF0000FF\""};
    const std::string code = value.get<std::string>();
    platform::Color color;
    if (code.empty() || code[0] == '#' || !platform::Color::TryParseHtml("#" + code, color))
        throw DataError{field, "\"" + code + "\" is not a colour code (RGB, RGBA, RRGGBB or RRGGBBAA hex)"};
    return color;
}

// Reads `file` with `read(root, out)`; on any problem `out` is left as it was and `error` says what.
template <class T, class Reader>
bool LoadFile(const std::filesystem::path& file, T& out, std::string& error, Reader read) {
    const std::string where = file.string();
    std::ifstream stream(file);
    if (!stream) {
        error = where + ": cannot be opened";
        return false;
    }
    std::stringstream text;
    text << stream.rdbuf();
    T loaded;
    try {
        read(json::parse(text.str()), loaded);
    } catch (const json::parse_error& problem) {
        error = where + ": (whole file): not valid JSON at byte " + std::to_string(problem.byte);
        return false;
    } catch (const json::exception& problem) {
        // The parser's other complaint: a number beyond a double, said as "number overflow parsing '1e400'".
        const std::string what = problem.what();
        error = where + ": (whole file): " + what.substr(what.find(']') + 2);
        return false;
    } catch (const DataError& problem) {
        error = where + ": " + problem.field + ": " + problem.reason;
        return false;
    }
    out = std::move(loaded);
    return true;
}

} // namespace content::data
