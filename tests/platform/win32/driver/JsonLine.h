#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quelvano::driver {

// One JSON object, built field by field and printed as one line for the harness to read.
class JsonObject {
public:
    JsonObject& add(std::string_view key, std::string_view text);
    JsonObject& add(std::string_view key, const char* text) { return add(key, std::string_view(text)); }
    JsonObject& add(std::string_view key, long long number);
    JsonObject& add(std::string_view key, int number) { return add(key, static_cast<long long>(number)); }
    JsonObject& add(std::string_view key, bool value);
    JsonObject& add(std::string_view key, const JsonObject& object);
    JsonObject& add(std::string_view key, const std::vector<JsonObject>& objects);
    JsonObject& add(std::string_view key, const std::vector<std::string>& texts);
    JsonObject& add(std::string_view key, const std::vector<int>& numbers);

    std::string text() const { return "{" + m_fields + "}"; }

private:
    JsonObject& addRaw(std::string_view key, const std::string& json);
    std::string m_fields;
};

// A JSON string of UTF-8 text.
std::string jsonString(std::string_view text);

} // namespace quelvano::driver
