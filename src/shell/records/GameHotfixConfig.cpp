#include "shell/records/GameHotfixConfig.h"

#include "engine/core/JsonFields.h"

namespace shell {

std::optional<GameHotfixConfig> GameHotfixConfig::Parse(std::string_view text, std::string* error,
                                                       std::string_view source) {
  auto json = engine::parseJsonObject(text, error, source);
  if (!json) return std::nullopt;
  GameHotfixConfig config;
  engine::readFields(engine::JsonRecordReader(*json, source, "[GameHotfixConfig] "), config);
  return config;
}

std::string GameHotfixConfig::ToJson() const { return engine::fieldsToJson(*this).dump(); }

}  // namespace shell
