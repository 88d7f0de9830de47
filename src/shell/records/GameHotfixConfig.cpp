#include "shell/records/GameHotfixConfig.h"

#include "engine/core/JsonFields.h"

namespace shell {

engine::Result<GameHotfixConfig> GameHotfixConfig::Parse(std::string_view text, std::string_view source) {
  auto json = engine::parseJsonObject(text, source);
  if (!json) return engine::Failure(json.error());
  GameHotfixConfig config;
  engine::readFields(engine::JsonRecordReader(*json, source, "[GameHotfixConfig] "), config);
  return config;
}

std::string GameHotfixConfig::ToJson() const { return engine::fieldsToJson(*this).dump(); }

}  // namespace shell
