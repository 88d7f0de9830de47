/*
 * Converts the two version records between JSON text and objects by walking their field tables;
 * both Parse functions share one template and differ only in record type and default source name.
 */
#include "shell/records/VersionConfig.h"

#include "engine/core/JsonFields.h"

namespace shell {

namespace {
constexpr std::string_view kLogPrefix = "[VersionConfig] ";

// R must be default-constructible, since its member initialisers supply what the text omits: "{}"
// parsed as VersionConfig succeeds with version "0.0.0" and port "80".
template <class R>
engine::Result<R> parseRecord(std::string_view text, std::string_view source) {
  auto json = engine::parseJsonObject(text, source);
  if (!json) return engine::Failure(json.error());
  R record;
  engine::readFields(engine::JsonRecordReader(*json, source, kLogPrefix), record);
  return record;
}
}  // namespace

engine::Result<VersionConfig> VersionConfig::Parse(std::string_view text, std::string_view source) {
  return parseRecord<VersionConfig>(text, source);
}

std::string VersionConfig::ToJson() const { return engine::fieldsToJson(*this).dump(); }

engine::Result<VersionConfigForServer> VersionConfigForServer::Parse(std::string_view text, std::string_view source) {
  return parseRecord<VersionConfigForServer>(text, source);
}

std::string VersionConfigForServer::ToJson() const { return engine::fieldsToJson(*this).dump(); }

}  // namespace shell
