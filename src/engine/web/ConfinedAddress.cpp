#include "engine/web/ConfinedAddress.h"

#include "engine/storage/Files.h"
#include "engine/web/WebAddress.h"

namespace engine {

void checkConfinedAddress(const std::string& url, std::string_view what) {
  const WebAddress address = WebAddress::parse(url);
  // An invalid address fails as the request's own error when it starts.
  if (address.isLocal()) Files::resolve(address.path, Files::Access::Read, what);
}

void checkConfinedArchivePath(const std::string& path, std::string_view what) {
  if (path.rfind("jar:", 0) == 0) {
    checkConfinedAddress(path, what);
    return;
  }
  Files::resolve(path, Files::Access::Read, what);
  // Whichever "ARCHIVE!" prefix the opener settles on, it lies inside the folders too.
  for (auto bang = path.find('!'); bang != std::string::npos; bang = path.find('!', bang + 1))
    if (bang > 0) Files::resolve(path.substr(0, bang), Files::Access::Read, what);
}

}  // namespace engine
