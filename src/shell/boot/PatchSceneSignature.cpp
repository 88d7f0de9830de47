// Signed content: with "contentPublicKey" in the build settings the boot scene fetches the
// manifest's detached signature before the manifest, refuses a manifest it does not vouch for
// (tip page 8, nothing stored), and refuses a version answer that would take the installed
// version backwards (tip page 6). docs/content-signing.md.

#include "engine/core/Log.h"
#include "engine/core/RunRecord.h"
#include "shell/boot/PatchScene.h"
#include "shell/boot/PatchSceneSupport.h"
#include "shell/core/BuildSettings.h"
#include "shell/core/CoroutineReplacer.h"
#include "shell/download/ManifestSignature.h"

namespace shell {

namespace {
// Fetches the manifest's signature into manifestSignature_ and then goes on to
// FetchRemoteManifest, so the signature is at hand before the manifest arrives. Failures on the
// way end in OnManifestFailed, directly or through RefuseManifest. The content key switches both
// this step and the refusal of older versions on; with an empty key neither applies.
constexpr int kSignatureTimeoutSeconds = 10;
}  // namespace

std::string PatchScene::ContentPublicKey() {
  if (!BuildSettings::IsLoaded()) return {};
  return BuildSettings::Current()->contentPublicKey;
}

// Turns false once a signature is stored, so the same one is not fetched again.
bool PatchScene::NeedsManifestSignature() const { return !manifestSignature_ && !ContentPublicKey().empty(); }

void PatchScene::FetchManifestSignature(const std::string& manifestUrl, const std::string& preUrl) {
  const std::string url = manifestUrl + "/" + std::string(manifestsig::kFileName);
  engine::logInfo("remote manifest signature is " + url);
  auto request = engine::WebRequest::get(url);
  request->setTimeout(kSignatureTimeoutSeconds);
  if (!TrySendWebRequest(request, "OnCheckManifest signature", [this, manifestUrl, preUrl] {
        currentDownloadFailedNum = 0;
        OnManifestFailed(manifestUrl, preUrl);
      })) {
    // No loading callback is registered for a request that was not sent, so it is disposed here.
    request->dispose();
    return;
  }
  // Stays set while the request is under way; the callback clears it before it looks at the
  // result, so a failure does not leave it set.
  manifestChecking_ = true;
  engine::Handle<PatchScene> self(this);
  CoroutineReplacer::Instance()->AddLoading(request, [self, request, manifestUrl, preUrl, url] {
    auto* me = self.get();
    // The scene can be destroyed while the request runs; the request must be disposed even then.
    if (!me) {
      request->dispose();
      return;
    }
    me->manifestChecking_ = false;
    if (!IsSuccess(*request)) {
      const std::string error = request->error().empty() ? "no answer" : request->error();
      request->dispose();
      me->RefuseManifest(manifestUrl, preUrl, "its signature " + url + " could not be fetched (" + error + ")");
      return;
    }
    // The text is taken before the request is disposed, and stored before the manifest fetch
    // begins.
    me->manifestSignature_ = request->text();
    request->dispose();
    me->FetchRemoteManifest(manifestUrl, preUrl);
  });
}

void PatchScene::RefuseManifest(const std::string& manifestUrl, const std::string& preUrl, const std::string& reason) {
  engine::logError("[PatchScene] the remote manifest is refused: " + reason + ". Tip page " +
                   std::to_string(CHECK_MANIFEST_ERROR) + ", confirm checks again");
  engine::runNote("hot update", "manifest refused");
  // A refusal starts the count of failed downloads again at 0 before the common failure path runs.
  currentDownloadFailedNum = 0;
  OnManifestFailed(manifestUrl, preUrl);
}

// Does not compare the versions itself: the caller must already know that the offer is older. True
// means the failure page is shown and the caller must stop; false leaves the decision to the
// caller.
bool PatchScene::RefuseOlderVersion(const std::string& installed, const std::string& offered) {
  if (ContentPublicKey().empty()) return false;
  engine::logError("[PatchScene] the version answer is refused: it offers version " + patchscene::textHead(offered, 64) +
                   ", older than the installed " + installed +
                   ", and this build verifies its content (\"contentPublicKey\"). Tip page " +
                   std::to_string(CHECK_VERSION_ERROR) + ", confirm checks again");
  ShowVersionCheckFailed();
  return true;
}

}  // namespace shell
