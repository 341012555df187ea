#pragma once
// JsonWriter: builds one line of JSON value by value, keys in the order they are written. Snapshot
// fields use it so none of them needs a JSON library in a header.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void EndScope();                // closes whatever is innermost
    void Key(std::string_view key); // inside an object, before each value

    void Int(int64_t value);
    void Number(double value);                          // not finite: null
    void Numbers(std::initializer_list<double> values); // an array of them, as for a vector's parts
    void String(std::string_view value);
    void Bool(bool value);
    void Null();

    const std::string& Text() const { return text; }
    bool ExpectsValue() const { return afterKey; } // a key was written and its value not yet
    size_t Depth() const { return open.size(); }

private:
    void BeforeValue();
    void Open(char bracket);
    void Close(char bracket);

    struct Scope {
        char close;       // '}' or ']'
        bool any = false; // something was written in it: the next value needs a comma
    };
    std::string text;
    std::vector<Scope> open;
    bool afterKey = false;
};
