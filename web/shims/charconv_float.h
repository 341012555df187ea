#pragma once
// Emscripten's libc++ has std::from_chars for integers only; these fill in float and double with
// the same contract (no leading blanks or '+', "C" number format, the end of what was read).
#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace std {
namespace islehold_shim {
template <typename T, typename Parse>
from_chars_result ParseFloat(const char* first, const char* last, T& value, Parse parse) {
    if (first == last || *first == '+' || *first == ' ' || (*first >= '\t' && *first <= '\r'))
        return {first, errc::invalid_argument};
    char buffer[128];
    size_t length = static_cast<size_t>(last - first);
    if (length >= sizeof buffer) length = sizeof buffer - 1;
    memcpy(buffer, first, length);
    buffer[length] = '\0';
    char* end = nullptr;
    errno = 0;
    T parsed = parse(buffer, &end);
    if (end == buffer) return {first, errc::invalid_argument};
    const char* stop = first + (end - buffer);
    if (errno == ERANGE) return {stop, errc::result_out_of_range};
    value = parsed;
    return {stop, errc()};
}
} // namespace islehold_shim

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return islehold_shim::ParseFloat(first, last, value,
                                     [](const char* s, char** e) { return strtof(s, e); });
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return islehold_shim::ParseFloat(first, last, value,
                                     [](const char* s, char** e) { return strtod(s, e); });
}
} // namespace std
#endif
