/*
 * Builds JSON by appending to one string, guided by a stack of open scopes and a flag for a key
 * still waiting for its value. Values and keys pass through BeforeValue, which decides on the
 * comma; Open pushes the bracket that Close later checks and pops. A mismatched end or a key
 * without a value is logged and patched, not thrown.
 */
#include "app/JsonWriter.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace {

// Replacement characters rather than an exception for text that is not UTF-8 (a key from a damaged save).
std::string Quote(std::string_view value) {
    return nlohmann::json(std::string(value)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

// In an object the key takes the comma and its value takes none. For {"a":1,"b":2} the comma comes
// from Key("b"); afterKey then makes Int(2) return early.
void JsonWriter::BeforeValue() {
    if (afterKey) {
        afterKey = false;
        return;
    }
    if (!open.empty()) {
        if (open.back().any) text += ',';
        open.back().any = true;
    }
}

void JsonWriter::Open(char bracket) {
    BeforeValue();
    text += bracket;
    // Pushed after BeforeValue, so the comma is decided by the enclosing scope and not by the new,
    // empty one.
    open.push_back({bracket == '{' ? '}' : ']'});
}

void JsonWriter::BeginObject() {
    Open('{');
}
void JsonWriter::BeginArray() {
    Open('[');
}

void JsonWriter::Close(char bracket) {
    if (open.empty()) {
        platform::Log::Error(std::string("JsonWriter: '") + bracket + "' with nothing open");
        return;
    }
    if (open.back().close != bracket) {
        platform::Log::Error(std::string("JsonWriter: '") + bracket + "' closes a scope opened for '" +
                             open.back().close + "'");
        bracket = open.back().close;
    }
    if (afterKey) { // a key without its value would leave broken JSON
        platform::Log::Error("JsonWriter: a key was written without a value");
        text += "null";
        afterKey = false;
    }
    open.pop_back();
    text += bracket;
}

void JsonWriter::EndObject() {
    Close('}');
}
void JsonWriter::EndArray() {
    Close(']');
}
void JsonWriter::EndScope() {
    if (!open.empty()) Close(open.back().close);
}

void JsonWriter::Key(std::string_view key) {
    if (afterKey) {
        platform::Log::Error("JsonWriter: a key was written without a value");
        // Null clears afterKey through BeforeValue; otherwise the new key would be taken for the
        // old key's value and get no comma.
        Null();
    }
    BeforeValue();
    text += Quote(key);
    text += ':';
    afterKey = true;
}

void JsonWriter::Int(int64_t value) {
    BeforeValue();
    text += std::to_string(value);
}

void JsonWriter::Number(double value) {
    BeforeValue();
    text += std::isfinite(value) ? nlohmann::json(value).dump() : "null";
}

void JsonWriter::Numbers(std::initializer_list<double> values) {
    BeginArray();
    for (double value : values)
        Number(value);
    EndArray();
}

void JsonWriter::String(std::string_view value) {
    BeforeValue();
    text += Quote(value);
}

void JsonWriter::Bool(bool value) {
    BeforeValue();
    text += value ? "true" : "false";
}

void JsonWriter::Null() {
    BeforeValue();
    text += "null";
}
