#pragma once
// Small helpers shared by the boot scene's source files.

#include <sstream>
#include <string>

namespace shell::patchscene {

// Joins a directory (a path or a URL such as "jar:file://P!/assets") and a relative name.
inline std::string combine(const std::string& base, const std::string& relative) {
  if (base.empty() || base.back() == '/') return base + relative;
  return base + "/" + relative;
}

// A number the way the log shows it: "1920", "0.25".
inline std::string number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

inline const char* boolText(bool value) { return value ? "True" : "False"; }

}  // namespace shell::patchscene
