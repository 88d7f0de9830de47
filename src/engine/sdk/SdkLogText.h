#pragma once
// How the desktop SDK variants write values into their log lines: texts quoted as JSON
// strings (so an empty value or one with spaces reads unambiguously), maps as compact JSON
// objects.

#include <map>
#include <string>

namespace engine::sdklog {

std::string quoted(const std::string& text);
std::string object(const std::map<std::string, std::string>& values);
// The shortest text that reads back as `value` ("6", "6.5", "0.1").
std::string number(double value);

}  // namespace engine::sdklog
