/*
 * Computes SHA-1 or MD5 digests by feeding bytes from memory or a stream into one OpenSSL context.
 * The static Hex forms each make a fresh object, call Update and then Final once, because a
 * finalised context needs a new initialisation before it can take more data.
 */
#include "shell/crypto/EvpDigest.h"

#include <openssl/evp.h>

#include <fstream>
#include <vector>

#include "engine/core/AsciiText.h"
#include "engine/core/Errors.h"
#include "shell/crypto/CryptoError.h"

namespace shell {

namespace {
EVP_MD_CTX* ctxOf(void* p) { return static_cast<EVP_MD_CTX*>(p); }
}  // namespace

EvpDigest::EvpDigest(Algorithm algorithm) : ctx_(EVP_MD_CTX_new()) {
  if (!ctx_) throw CryptoError("digest: out of memory");
  const EVP_MD* md = algorithm == Algorithm::Sha1 ? EVP_sha1() : EVP_md5();
  if (EVP_DigestInit_ex(ctxOf(ctx_), md, nullptr) != 1) {
    // A constructor that throws never reaches the destructor, so the context is freed here.
    EVP_MD_CTX_free(ctxOf(ctx_));
    throw CryptoError(algorithm == Algorithm::Sha1 ? "digest: SHA-1 is not available" : "digest: MD5 is not available");
  }
}

EvpDigest::~EvpDigest() { EVP_MD_CTX_free(ctxOf(ctx_)); }

void EvpDigest::Update(std::span<const std::uint8_t> data) {
  if (!data.empty()) EVP_DigestUpdate(ctxOf(ctx_), data.data(), data.size());
}

void EvpDigest::Update(std::istream& in) {
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), std::streamsize(buffer.size()));
    const auto got = in.gcount();
    // A short last read sets failbit but still delivers bytes, so the count decides what is
    // hashed: 70000 bytes arrive as 65536, then 4464.
    if (got > 0) EVP_DigestUpdate(ctxOf(ctx_), buffer.data(), std::size_t(got));
  }
  // Reaching the end sets failbit too, so only badbit counts as a failure.
  if (in.bad()) throw engine::IOError("digest: the stream could not be read to its end");
}

Pellory::RcxCrypto::Bytes EvpDigest::Final() {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(ctxOf(ctx_), md, &len);
  // OpenSSL sets len to the digest's real size: 20 bytes for SHA-1, 16 for MD5.
  return Pellory::RcxCrypto::Bytes(md, md + len);
}

std::string EvpDigest::Hex(Algorithm algorithm, std::span<const std::uint8_t> data) {
  EvpDigest d(algorithm);
  d.Update(data);
  return ToHex(d.Final());
}

std::string EvpDigest::Hex(Algorithm algorithm, std::istream& in) {
  EvpDigest d(algorithm);
  d.Update(in);
  return ToHex(d.Final());
}

std::string EvpDigest::HexThenClose(Algorithm algorithm, std::istream& in) {
  // Closed on every way out, as a caller that hands over a file stream expects.
  struct CloseAfter {
    std::istream& stream;
    ~CloseAfter() {
      // A stream over memory has no filebuf, so the cast gives null and nothing is closed.
      if (auto* file = dynamic_cast<std::filebuf*>(stream.rdbuf())) file->close();
    }
  } closeAfter{in};
  return Hex(algorithm, in);
}

std::string EvpDigest::HexOfFile(Algorithm algorithm, const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw engine::IOError("cannot open '" + path.string() + "' for reading");
  try {
    return Hex(algorithm, in);
  } catch (const engine::IOError&) {
    // Replaces the stream's message with one naming the path; a CryptoError passes through
    // unchanged.
    throw engine::IOError("cannot read '" + path.string() + "' to its end");
  }
}

std::string EvpDigest::ToHex(std::span<const std::uint8_t> bytes) { return engine::lowerHex(bytes); }

}  // namespace shell
