/*
 * Builds the message of the FrameError that OnReceive throws for an oversized length.
 */
#include "shell/net/FrameCutter.h"

namespace shell {

std::string FrameCutter::tooLong(std::uint32_t frameLength) const {
  return "a frame length of " + std::to_string(frameLength) + " bytes is above the limit of " +
         std::to_string(maxFrameLength) + " bytes";
}

}  // namespace shell
