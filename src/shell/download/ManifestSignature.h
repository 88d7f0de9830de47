#pragma once
// The detached signature of a hot update's manifest, for builds that verify their content
// ("contentPublicKey", docs/content-signing.md). It is served beside the manifest as
// "manifest.sig", a JSON object:
//
//   {"version":"1.0.1","signature":"<Base64>"}
//
// where the signature is RSA-SHA256 (PKCS #1 v1.5) over the version text, one "\n", and the
// manifest's bytes exactly as served. The version is signed with the manifest so that an old
// signed manifest cannot be replayed under a newer version number (a rollback). Every entry of
// a manifest carries its MD5 and size, so a verified manifest vouches for every file it lists.

#include <future>
#include <string>
#include <string_view>

#include "engine/core/Result.h"

namespace shell::manifestsig {

// Beside the manifest: ManifestUrl + "/" + kFileName.
inline constexpr std::string_view kFileName = "manifest.sig";

// The text of the signature file for `manifest` of `version`, signed with the private key in
// the XML form. Deterministic (PKCS #1 v1.5): the same inputs give the same bytes. Throws
// CryptoError for an unusable key.
std::string Sign(std::string_view manifest, std::string_view version, std::string_view privateKeyXml);

// Success when `signatureFile` vouches for `manifest` as the version `expectedVersion` under the
// public key named `keyName` in messages, else why it does not. Never throws.
engine::Status Verify(std::string_view signatureFile, std::string_view manifest, std::string_view expectedVersion,
                      std::string_view publicKeyXml, std::string_view keyName = "contentPublicKey");

// Verify() on a thread of its own, so that hashing a large manifest overlaps with reading it
// (the hot update's worker parses it meanwhile). The two texts must outlive the result.
std::future<engine::Status> VerifyInBackground(std::string_view signatureFile, std::string_view manifest,
                                               std::string expectedVersion, std::string publicKeyXml);

}  // namespace shell::manifestsig
