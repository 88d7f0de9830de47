#include "shell/download/ManifestSignature.h"

#include <exception>

#include "engine/core/Json.h"
#include "shell/crypto/Base64.h"
#include "shell/crypto/RSAHelper.h"

namespace shell::manifestsig {

namespace {

// A signature file is a few hundred bytes; anything much larger is not one.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

// A short, printable form of a version text taken from a server, for a log line.
std::string shown(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size() && i < 64; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    out += c < 0x20 || c == 0x7f || c == '"' || c == '\\' ? '?' : static_cast<char>(c);
  }
  return out + (text.size() > 64 ? "...\"" : "\"");
}

}  // namespace

std::string Sign(std::string_view manifest, std::string_view version, std::string_view privateKeyXml) {
  const std::string_view parts[] = {version, "\n", manifest};
  nlohmann::ordered_json file;
  file["version"] = std::string(version);
  file["signature"] = Pellory::RcxCrypto::Base64::ToBase64String(RSAHelper::SignWithKey(parts, privateKeyXml));
  return file.dump() + "\n";
}

engine::Status Verify(std::string_view signatureFile, std::string_view manifest, std::string_view expectedVersion,
                      std::string_view publicKeyXml, std::string_view keyName) {
  using engine::Failure;
  if (signatureFile.size() > kMaxFileBytes) return Failure("its signature file is larger than 64 KiB");
  const auto file = engine::parseJsonObject(signatureFile, kFileName);
  if (!file) return Failure("its signature file is not a signature (" + file.error() + ")");
  const auto text = [&](const char* key) -> const std::string* {
    const auto it = file->find(key);
    return it != file->end() && it->is_string() && !it->get_ref<const std::string&>().empty()
               ? &it->get_ref<const std::string&>()
               : nullptr;
  };
  const std::string* version = text("version");
  const std::string* signature = text("signature");
  if (!version || !signature) return Failure("its signature file has no \"version\" and \"signature\" texts");
  if (*version != expectedVersion)
    return Failure("it is signed as version " + shown(*version) + ", but the version answer offers " +
                   shown(expectedVersion));
  try {
    const auto bytes = Pellory::RcxCrypto::Base64::FromBase64String(*signature);
    const std::string_view parts[] = {*version, "\n", manifest};
    if (!RSAHelper::VerifyWithKey(parts, bytes, publicKeyXml))
      return Failure("its signature does not verify under \"" + std::string(keyName) + "\"");
  } catch (const std::exception& e) {
    return Failure(std::string("its signature cannot be checked: ") + e.what());
  }
  return engine::Status::success();
}

std::future<engine::Status> VerifyInBackground(std::string_view signatureFile, std::string_view manifest,
                                               std::string expectedVersion, std::string publicKeyXml) {
  // Deferred (run at get()) only when no thread can be started.
  return std::async(std::launch::async | std::launch::deferred, [=, version = std::move(expectedVersion), key = std::move(publicKeyXml)] {
    return Verify(signatureFile, manifest, version, key);
  });
}

}  // namespace shell::manifestsig
