/*
 * Converts RSA keys between the <RSAKeyValue> XML form and OpenSSL key objects. One table, kParts,
 * pairs each XML element with its OpenSSL parameter and drives both directions. Reading decodes
 * the Base64 elements into big numbers, collects them in a parameter builder and has OpenSSL make
 * a key from them; writing fetches each number and encodes it at a fixed width. Temporary byte
 * buffers and big numbers are wiped when released, as they may hold private values.
 */
#include "shell/crypto/RSAKeyXml.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <vector>

#include "shell/core/XmlElementText.h"
#include "shell/crypto/Base64.h"
#include "shell/crypto/CryptoError.h"

namespace shell {

namespace {

using Pellory::RcxCrypto::Base64;
using Pellory::RcxCrypto::Bytes;

// BN_clear_free overwrites the number before freeing it, which matters for the private parts.
struct BnFree {
  void operator()(BIGNUM* b) const { BN_clear_free(b); }
};
using BnPtr = std::unique_ptr<BIGNUM, BnFree>;

// One row of the table: the XML element name, the matching OpenSSL parameter name, and whether the
// value belongs only to a private key.
struct Part {
  const char* element;
  const char* param;
  bool isPrivate;
};

// Element order of the XML form; sizes on writing follow the usual layout (the halves of the
// modulus length for the prime-sized values, the full length for D).
constexpr Part kParts[] = {
    {"Modulus", OSSL_PKEY_PARAM_RSA_N, false},          {"Exponent", OSSL_PKEY_PARAM_RSA_E, false},
    {"P", OSSL_PKEY_PARAM_RSA_FACTOR1, true},           {"Q", OSSL_PKEY_PARAM_RSA_FACTOR2, true},
    {"DP", OSSL_PKEY_PARAM_RSA_EXPONENT1, true},        {"DQ", OSSL_PKEY_PARAM_RSA_EXPONENT2, true},
    {"InverseQ", OSSL_PKEY_PARAM_RSA_COEFFICIENT1, true}, {"D", OSSL_PKEY_PARAM_RSA_D, true},
};


[[noreturn]] void fail(std::string_view what, const std::string& why) {
  throw CryptoError(std::string(what) + ": " + why);
}

BnPtr getBn(EVP_PKEY* key, const char* param) {
  // Starting from null makes OpenSSL allocate the number, which the returned pointer then owns.
  // Asking a public-only key for a private part ends in the exception.
  BIGNUM* bn = nullptr;
  if (EVP_PKEY_get_bn_param(key, param, &bn) != 1) throw CryptoError(std::string("RSA key has no ") + param);
  return BnPtr(bn);
}

std::string element(const char* name, const BIGNUM* bn, int width) {
  // width is a minimum. A D with 127 significant bytes under a 1024-bit key is padded to 128 with
  // a leading zero, while the exponent 65537 at width 0 takes its natural 3 bytes and becomes
  // AQAB.
  const int size = std::max(width, BN_num_bytes(bn));
  Bytes b(std::size_t(size), 0);
  BN_bn2binpad(bn, b.data(), size);
  std::string s = std::string("<") + name + ">" + Base64::ToBase64String(b) + "</" + name + ">";
  OPENSSL_cleanse(b.data(), b.size());
  return s;
}

std::string write(EVP_PKEY* key, bool withPrivate) {
  const int modulusBytes = EVP_PKEY_get_size(key);
  std::string xml = "<RSAKeyValue>";
  for (const auto& part : kParts) {
    if (part.isPrivate && !withPrivate) continue;
    const auto bn = getBn(key, part.param);
    const std::string_view name = part.element;
    // For a 1024-bit key this gives 128 for Modulus and D and 64 for the prime-sized values; an
    // odd modulus length rounds up, so 129 gives 65.
    const int width = name == "Modulus" || name == "D" ? modulusBytes : name == "Exponent" ? 0 : (modulusBytes + 1) / 2;
    xml += element(part.element, bn.get(), width);
  }
  return xml + "</RSAKeyValue>";
}

}  // namespace

void EvpPkeyFree::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }

// With needPrivate false the private elements are ignored even if present. With it true all eight
// elements are required, so a key holding only Modulus, Exponent and D is refused.
EvpPkeyPtr RSAKeyXml::Read(std::string_view xml, bool needPrivate, std::string_view what) {
  std::string_view body;
  if (!XmlElementText(xml, "RSAKeyValue", body)) fail(what, "not an RSA key in the <RSAKeyValue> XML form");
  std::string_view text;
  const bool hasPrivate = XmlElementText(body, "D", text);
  if (needPrivate && !hasPrivate) fail(what, "a private key is needed, but the key has no <D> element");
  const bool usePrivate = needPrivate;

  std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> bld(OSSL_PARAM_BLD_new(), &OSSL_PARAM_BLD_free);
  std::vector<BnPtr> values;  // must outlive the built parameters
  for (const auto& part : kParts) {
    if (part.isPrivate && !usePrivate) continue;
    if (!XmlElementText(body, part.element, text)) fail(what, std::string("the key has no <") + part.element + "> element");
    Bytes raw;
    // Any decoding error is rethrown as a CryptoError that names the element but not its content.
    try {
      raw = Base64::FromBase64String(text);
    } catch (const std::exception&) {
      fail(what, std::string("the <") + part.element + "> element is not Base64");
    }
    if (raw.empty()) fail(what, std::string("the <") + part.element + "> element is empty");
    values.emplace_back(BN_bin2bn(raw.data(), int(raw.size()), nullptr));
    // Wiped before the check below, so the decoded bytes are cleared even when that check throws.
    OPENSSL_cleanse(raw.data(), raw.size());
    if (!values.back() || OSSL_PARAM_BLD_push_BN(bld.get(), part.param, values.back().get()) != 1)
      fail(what, "out of memory");
  }
  // The numbers pushed above are read only here, so `values` must still hold them.
  std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(bld.get()), &OSSL_PARAM_free);
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr),
                                                                   &EVP_PKEY_CTX_free);
  EVP_PKEY* key = nullptr;
  // The selection has to match what was pushed: the whole pair for a private key, otherwise just
  // modulus and exponent.
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 ||
      EVP_PKEY_fromdata(ctx.get(), &key, usePrivate ? EVP_PKEY_KEYPAIR : EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
    fail(what, "the key values are not a usable RSA key");
  return EvpPkeyPtr(key);
}

std::string RSAKeyXml::WritePublic(EVP_PKEY* key) { return write(key, false); }

std::string RSAKeyXml::WritePrivate(EVP_PKEY* key) { return write(key, true); }

}  // namespace shell
