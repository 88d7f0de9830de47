#pragma once
// What shell-pack new writes into a fresh content folder besides what it makes up: the boot
// screen's built-in resources (the UI package, its fonts, the loading picture, the intro video's
// description), the demo's own, built into the program so that it needs no other file.

#include <string_view>
#include <vector>

namespace pack {

struct StarterFile {
  std::string_view path;   // relative to resources/, '/'-separated
  std::string_view bytes;
};

const std::vector<StarterFile>& starterResources();

}  // namespace pack
