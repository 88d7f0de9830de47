#include "shell/records/VersionConfig.h"

#include "engine/core/JsonFields.h"

namespace shell {

namespace {
constexpr std::string_view kLogPrefix = "[VersionConfig] ";

template <class R>
std::optional<R> parseRecord(std::string_view text, std::string* error, std::string_view source) {
  auto json = engine::parseJsonObject(text, error, source);
  if (!json) return std::nullopt;
  R record;
  engine::readFields(engine::JsonRecordReader(*json, source, kLogPrefix), record);
  return record;
}
}  // namespace

std::optional<VersionConfig> VersionConfig::Parse(std::string_view text, std::string* error, std::string_view source) {
  return parseRecord<VersionConfig>(text, error, source);
}

std::string VersionConfig::ToJson() const { return engine::fieldsToJson(*this).dump(); }

std::optional<VersionConfigForServer> VersionConfigForServer::Parse(std::string_view text, std::string* error,
                                                                   std::string_view source) {
  return parseRecord<VersionConfigForServer>(text, error, source);
}

std::string VersionConfigForServer::ToJson() const { return engine::fieldsToJson(*this).dump(); }

}  // namespace shell
