#pragma once
// A sound of the built-in resources: "<path>.wav" (its length is read from the WAV header)
// or, for sounds not shipped as WAV, the sidecar "<path>.audio.json" {"length": seconds}.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Result.h"
#include "engine/core/TypeName.h"

namespace engine {

class AudioClip : public Object {
  ENGINE_TYPE_NAME("AudioClip")

 public:
  AudioClip(std::string name, double length, int channels = 0, int frequency = 0)
      : Object(std::move(name)), length_(length), channels_(channels), frequency_(frequency) {}

  // Null when neither file exists, or when the one found is not valid (then logged).
  static std::shared_ptr<AudioClip> loadResource(const std::string& path);
  // Reads a RIFF/WAVE file's format and data chunks; or the reason it is not valid.
  static Result<std::shared_ptr<AudioClip>> fromWav(const std::vector<std::uint8_t>& bytes, std::string name);
  // Reads the sidecar {"length": seconds}; or the reason it is not valid.
  static Result<std::shared_ptr<AudioClip>> fromSidecar(const std::vector<std::uint8_t>& bytes, std::string name);

  double length() const { return length_; }  // seconds
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }

 private:
  double length_;
  int channels_;
  int frequency_;
};

}  // namespace engine
