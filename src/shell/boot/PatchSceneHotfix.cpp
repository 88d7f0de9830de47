// The boot scene's script hotfix check: one PUT of the packaged platform id and version to
// the hotfix URL; the answer's enciphered chunk is deciphered and run in the scene's Lua
// environment before anything else asks the servers, and the answer is kept for the scripts.
//
// A build may pin the chunk's publisher: with "hotfixPublicKey" (or else "contentPublicKey")
// in the build settings, the answer must sign the chunk ("Signature"), or it is not run
// (docs/boot-checks.md).

#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/JsonFields.h"
#include "engine/core/Log.h"
#include "engine/core/RunRecord.h"
#include "engine/lua/LuaEnv.h"
#include "engine/lua/LuaError.h"
#include "shell/boot/PatchScene.h"
#include "shell/boot/PatchSceneSupport.h"
#include "shell/core/BuildSettings.h"
#include "shell/core/CoroutineReplacer.h"
#include "shell/crypto/Base64.h"
#include "shell/crypto/EncryptionCreator.h"
#include "shell/crypto/RSAHelper.h"

namespace shell {

using patchscene::jsonString;
using patchscene::textHead;

namespace {

constexpr int kCheckTimeoutSeconds = 10;
// The first bytes of a precompiled Lua chunk.
constexpr std::string_view kLuaBytecodeSignature = "\x1bLua";

struct ChunkKey {
  std::string xml;   // empty when the build does not pin the chunk's publisher
  std::string name;  // the setting it comes from
};

// The hotfix key, or the content key when the build has no key of the hotfix's own.
ChunkKey hotfixPublicKey() {
  if (!BuildSettings::IsLoaded()) return {};
  const auto settings = BuildSettings::Current();
  if (settings->hotfixPublicKey.empty() && !settings->contentPublicKey.empty())
    return {settings->contentPublicKey, "contentPublicKey"};
  return {settings->hotfixPublicKey, "hotfixPublicKey"};
}

// Why a chunk must not run, or "" when its signature holds under the key.
std::string signatureProblem(const std::string& chunk, const engine::Json& answer, const ChunkKey& key) {
  const auto it = answer.find("Signature");
  if (it == answer.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    return "the answer carries no \"Signature\"";
  try {
    const auto signature = Pellory::RcxCrypto::Base64::FromBase64String(it->get_ref<const std::string&>());
    if (!RSAHelper::VerifyWithKey(chunk, signature, key.xml))
      return "its \"Signature\" does not verify under \"" + key.name + "\"";
  } catch (const std::exception& e) {
    return std::string("its \"Signature\" cannot be checked: ") + e.what();
  }
  return {};
}

}  // namespace

void PatchScene::OnCheckHotfix() {
  if (hotfixConfig) return;  // the check succeeds once per boot scene
  if (hotfixChecking_) {
    engine::logWarning("[PatchScene] OnCheckHotfix ignored because the hotfix check is already running");
    return;
  }
  if (!cacheVersionConfig) {
    engine::logError("[PatchScene] no version record to take the hotfix URL from; the hotfix check cannot run");
    return;
  }
  const std::string body =
      "{\"ServerGroup\":" + jsonString(platformId) + ",\"VersionId\":" + jsonString(originalVersionStr) + "}";
  engine::logInfo("on get hot fix");
  engine::logInfo(body);
  auto request = engine::WebRequest::put(cacheVersionConfig->hotfixUrl, body);
  request->setRequestHeader("Content-Type", "application/json");
  request->setTimeout(kCheckTimeoutSeconds);
  if (!TrySendWebRequest(request, "OnCheckHotfix", [this] { ShowHotfixCheckFailed(); })) {
    request->dispose();
    return;
  }
  hotfixChecking_ = true;
  engine::runBegin("hotfix");
  engine::Handle<PatchScene> self(this);
  CoroutineReplacer::Instance()->AddLoading(request, [self, request] {
    auto* me = self.get();
    if (!me) {
      request->dispose();
      return;
    }
    me->hotfixChecking_ = false;
    me->OnHotfixAnswer(*request);
    const bool passed = me->hotfixConfig.has_value();
    request->dispose();
    if (passed) me->OnCheckVersion();
  });
}

void PatchScene::OnHotfixAnswer(const engine::WebRequest& request) {
  const std::string text = request.text();
  engine::logInfo("hot fix download over " + text);
  // Only the error text counts here: a finished request the engine reports no error for is
  // an answer, whatever its status.
  if (!request.error().empty()) {
    engine::logError("check hot fix error " + request.error());
    ShowHotfixCheckFailed();
    return;
  }
  engine::logInfo("download success ");
  const std::string& source = request.url();
  auto answer = engine::parseJsonObject(text, source);
  if (!answer) {
    engine::logError("[PatchScene] the hotfix check answer is not a hotfix record (" + answer.error() + "); it began: " +
                     textHead(text) + ". Tip page " + std::to_string(CHECK_VERSION_ERROR) + ", confirm checks again");
    ShowHotfixCheckFailed();
    return;
  }
  GameHotfixConfig config;
  engine::readFields(engine::JsonRecordReader(*answer, source, "[GameHotfixConfig] "), config);

  if (!config.CSharpHotfix.empty()) {
    const ChunkKey publicKey = hotfixPublicKey();
    if (publicKey.xml.empty()) {
      engine::logWarning("[PatchScene] the hotfix chunk is unsigned: the build settings have no "
                         "\"hotfixPublicKey\", so it runs unchecked");
    } else if (const std::string problem = signatureProblem(config.CSharpHotfix, *answer, publicKey);
               !problem.empty()) {
      engine::logError("[PatchScene] the hotfix chunk is not run: " + problem + ". Tip page " +
                       std::to_string(CHECK_VERSION_ERROR) + ", confirm checks again");
      ShowHotfixCheckFailed();
      return;
    }
  }

  hotfixConfig = config;
  if (!config.CSharpHotfix.empty()) {
    engine::logInfo("I got scharp hotfix");
    engine::runNote("hotfix", "chunk failed");
    RunHotfixChunk(config.CSharpHotfix);
  }
  engine::runEnd("hotfix", config.CSharpHotfix.empty() ? "no chunk" : "");
}

// A chunk that cannot be deciphered, is precompiled, fails or runs past its time limit is
// logged; the boot goes on without it (the answer is kept, so its text still reaches the
// scripts).
void PatchScene::RunHotfixChunk(const std::string& secretStr) {
  std::string source;
  try {
    source = EncryptionCreator::DeEncryptCode(secretStr);
  } catch (const std::exception& e) {
    engine::logError(std::string("[PatchScene] the hotfix chunk cannot be deciphered: ") + e.what() +
                     "; the boot flow goes on without it");
    return;
  }
  if (std::string_view(source).starts_with(kLuaBytecodeSignature)) {
    engine::logError("[PatchScene] the hotfix chunk is precompiled Lua; only Lua source text is run. The boot flow "
                     "goes on without it");
    return;
  }
  if (!luaEnv) {
    engine::logError("[PatchScene] no Lua environment to run the hotfix chunk in; the boot flow goes on without it");
    return;
  }
  try {
    luaEnv->doStringWithin(hotfixTimeLimitSeconds, source, "chunk");
  } catch (const engine::lua::LuaError& e) {
    engine::logError("[PatchScene] the hotfix chunk failed: " + std::string(e.what()) +
                     "\nThe boot flow goes on with what the chunk did before the error");
    return;
  } catch (const std::exception& e) {
    engine::logError(std::string("[PatchScene] the hotfix chunk failed: ") + e.what() +
                     "\nThe boot flow goes on with what the chunk did before the error");
    return;
  }
  engine::logInfo("c schap hotfix over ");
  engine::runNote("hotfix", "chunk run");
}

void PatchScene::ShowHotfixCheckFailed() {
  engine::runNote("hotfix", "failed");
  SetTipPage(CHECK_VERSION_ERROR);
  // Page 2 comes first, so a retry that cannot start leaves its error page showing.
  confirmAction = [this] {
    SetTipPage(CHECK_VERSION);
    OnCheckHotfix();
  };
}

}  // namespace shell
