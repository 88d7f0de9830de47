#pragma once
// The application's package identifier: on a phone, the name the store and the SDKs know the
// application by. It belongs to the running engine; the host may set it, and the desktop
// default is kDefaultPackageIdentifier.

#include <string>

namespace engine {

inline constexpr const char* kDefaultPackageIdentifier = "game-shell";

// The current engine's identifier.
const std::string& packageIdentifier();
void setPackageIdentifier(std::string identifier);

}  // namespace engine
