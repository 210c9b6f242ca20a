/*
 * Builds JSON text directly in strings, with no document tree. The add overloads turn a value into
 * finished JSON and pass it to addRaw, which appends it to m_fields after an escaped key. Fields
 * keep the order in which they were added, and nested objects are copied in as text.
 */
#include "JsonLine.h"

#include <cstdio>

namespace quelvano::driver {

std::string jsonString(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\r':
            json += "\\r";
            break;
        case '\t':
            json += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                json += escaped;
            } else {
                json += c;
            }
        }
    }
    return json + '"';
}

// The json argument goes in unescaped, so it must already be valid JSON. A repeated key is not
// detected and appears twice.
JsonObject& JsonObject::addRaw(std::string_view key, const std::string& json) {
    if (!m_fields.empty())
        m_fields += ',';
    m_fields += jsonString(key) + ':' + json;
    return *this;
}

JsonObject& JsonObject::add(std::string_view key, std::string_view text) {
    return addRaw(key, jsonString(text));
}

JsonObject& JsonObject::add(std::string_view key, long long number) {
    return addRaw(key, std::to_string(number));
}

JsonObject& JsonObject::add(std::string_view key, bool value) {
    return addRaw(key, value ? "true" : "false");
}

JsonObject& JsonObject::add(std::string_view key, const JsonObject& object) {
    return addRaw(key, object.text());
}

JsonObject& JsonObject::add(std::string_view key, const std::vector<JsonObject>& objects) {
    std::string json = "[";
    for (const JsonObject& object : objects)
        json += (json.size() > 1 ? "," : "") + object.text();
    return addRaw(key, json + ']');
}

JsonObject& JsonObject::add(std::string_view key, const std::vector<std::string>& texts) {
    std::string json = "[";
    for (const std::string& text : texts)
        json += (json.size() > 1 ? "," : "") + jsonString(text);
    return addRaw(key, json + ']');
}

JsonObject& JsonObject::add(std::string_view key, const std::vector<int>& numbers) {
    std::string json = "[";
    // A size above 1 means an element already follows the bracket: 4 and 7 give [4, then [4,7, and
    // an empty vector gives [].
    for (const int number : numbers)
        json += (json.size() > 1 ? "," : "") + std::to_string(number);
    return addRaw(key, json + ']');
}

} // namespace quelvano::driver
