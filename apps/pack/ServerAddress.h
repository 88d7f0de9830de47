#pragma once
// The server addresses a package's version record names, set from the command line
// (`shell-pack package --server URL --game-server HOST:PORT`): the checks' URLs keep their paths
// and take the given scheme, host and port; the game connection takes the given host and port.
// A development run uses it to point one package at servers on ports chosen at run time.

#include <optional>
#include <string>

#include "shell/records/VersionConfig.h"

namespace pack {

// "http://127.0.0.1:40123" (a trailing "/" dropped): true with the origin in `origin`; false with
// the reason when it is not http(s)://HOST[:PORT] without a path, query or user part.
bool parseServerOrigin(const std::string& text, std::string& origin, std::string& error);

// "127.0.0.1:40124": true with the host and the port (1 to 65535); false with the reason.
bool parseGameAddress(const std::string& text, std::string& host, std::string& port, std::string& error);

// Puts `origin` in place of the scheme, host and port of versionUrl and hotfixUrl (and of
// noticeUrl when that is an http(s) URL), and the game address in place of host and port. Throws
// PackError when versionUrl or hotfixUrl is not an http(s) URL whose address could be replaced.
void applyServerAddress(shell::VersionConfig& record, const std::optional<std::string>& origin,
                        const std::optional<std::pair<std::string, std::string>>& game);

}  // namespace pack
