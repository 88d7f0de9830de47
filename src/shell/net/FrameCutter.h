#pragma once
// Cuts a received byte stream into frames: a 4-byte big-endian unsigned length L, then L
// bytes. Received bytes are appended to one growable stream (`memStream`); every complete
// frame is handed on as a view into it, and what is left of a partial frame is moved to the
// front after every append, so a frame split over reads costs no extra buffer.
//
// The length comes from the network: a length above `maxFrameLength` throws FrameError
// rather than waiting (and buffering) for that many bytes. Nothing here touches a socket.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

#include "shell/net/BinaryReaderWithEdian.h"
#include "shell/net/MemoryStream.h"

namespace shell {

class FrameError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FrameCutter {
 public:
  static constexpr std::uint32_t DEFAULT_MAX_FRAME_LENGTH = 16u << 20;  // 16 MiB
  static constexpr std::size_t LENGTH_FIELD = 4;

  explicit FrameCutter(std::uint32_t maxFrameLength = DEFAULT_MAX_FRAME_LENGTH) : maxFrameLength(maxFrameLength) {}
  FrameCutter(const FrameCutter&) = delete;
  FrameCutter& operator=(const FrameCutter&) = delete;

  MemoryStream memStream;
  BinaryReaderWithEdian reader{memStream};
  std::uint32_t maxFrameLength;

  // Appends `length` bytes and calls onFrame(std::span<const std::uint8_t>) for every
  // complete frame, in order. The view is valid during the call only. An exception from
  // onFrame, or a FrameError, leaves the stream unusable for this connection.
  template <class OnFrame>
  void OnReceive(const std::uint8_t* bytes, std::size_t length, OnFrame&& onFrame) {
    memStream.Seek(0, SeekOrigin::End);
    memStream.Write(bytes, length);
    // The length fields are read straight from the stream's bytes: this loop runs once a frame.
    const std::uint8_t* data = memStream.Buffer().data();
    const std::size_t end = memStream.Length();
    std::size_t at = 0;
    // A length field and at least one more byte.
    while (end - at > LENGTH_FIELD) {
      const std::uint32_t frameLength = (std::uint32_t(data[at]) << 24) | (std::uint32_t(data[at + 1]) << 16) |
                                        (std::uint32_t(data[at + 2]) << 8) | std::uint32_t(data[at + 3]);
      if (frameLength > maxFrameLength) {
        memStream.SetPosition(at + LENGTH_FIELD);
        throw FrameError(tooLong(frameLength));
      }
      if (end - at - LENGTH_FIELD < frameLength) break;
      const std::span<const std::uint8_t> frame(data + at + LENGTH_FIELD, frameLength);
      at += LENGTH_FIELD + frameLength;
      memStream.SetPosition(at);
      onFrame(frame);
    }
    memStream.SetPosition(at);
    memStream.Compact();
  }

  // Bytes after the position: before OnReceive returns, the ones not yet cut; after it,
  // 0 (the kept partial frame sits before the position, waiting for the next append).
  std::size_t RemainingBytes() const { return memStream.Length() - memStream.Position(); }
  // Bytes kept for the next append (a partial frame).
  std::size_t Buffered() const { return memStream.Length(); }

 private:
  std::string tooLong(std::uint32_t frameLength) const;
};

}  // namespace shell
