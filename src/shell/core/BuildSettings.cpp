/*
 * Reads one JSON text of build-wide values, checks the form of each known value and keeps the
 * accepted object for the whole process. Load reads a file and LoadText takes the text as given;
 * both go through Parse and then Report, which logs the outcome and installs the settings only
 * when there were no errors. Parse gathers problems rather than stopping at the first bad key,
 * using Validate and checkRsaKey for the form of the values. The installed object sits in
 * g_current behind a mutex, and Current throws while none is there.
 */
#include "shell/core/BuildSettings.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "engine/core/Errors.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "shell/core/XmlElementText.h"

namespace shell {

namespace {

constexpr std::string_view kScriptPassword = "scriptPassword";
constexpr std::string_view kRsaSendKey = "rsaSendKey";
constexpr std::string_view kRsaReceiveKey = "rsaReceiveKey";
constexpr std::string_view kUmengAndroidKey = "umengAndroidKey";
constexpr std::string_view kTalkingDataAppId = "talkingDataAppId";
constexpr std::string_view kCustomAnalyticsUrl = "customAnalyticsUrl";
constexpr std::string_view kHotfixPublicKey = "hotfixPublicKey";
constexpr std::string_view kContentPublicKey = "contentPublicKey";
constexpr std::string_view kLuaMemoryLimitMiB = "luaMemoryLimitMiB";
constexpr std::size_t kMinLuaMemoryMiB = 16, kMaxLuaMemoryMiB = 65536;
constexpr std::string_view kDownloadFrameBudgetMs = "downloadFrameBudgetMs";

constexpr std::size_t kScriptPasswordLength = 63;
constexpr std::size_t kModulusBytes = 128;  // 1024 bits

std::mutex g_currentMutex;  // guards g_current
std::shared_ptr<const BuildSettings> g_current;

// An empty string passes, so callers check the length as well.
bool isHex(std::string_view s, bool upper) {
  return std::all_of(s.begin(), s.end(), [upper](char c) {
    return (c >= '0' && c <= '9') || (upper ? (c >= 'A' && c <= 'F') : (c >= 'a' && c <= 'f'));
  });
}

// Parse cuts the key back out of the error lines at the first colon, to filter and to sort them,
// so the key must stay in front and hold no colon itself.
std::string problem(std::string_view key, std::string_view what) {
  return std::string(key) + ": " + std::string(what);
}

const std::string kTooLarge = "larger than 1 MiB, the limit of a build settings file";

// The whole of a regular file of at most `limit` bytes, or false with the reason. Opened
// without blocking, so a pipe or device given by mistake is refused instead of read forever.
bool readSmallFile(const std::filesystem::path& path, std::size_t limit, std::string& text, std::string& why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    why = std::string("cannot be read (") + (errno == ENOENT ? "no such file" : "not readable") + ")";
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    why = "cannot be read (not readable)";
  } else if (!S_ISREG(st.st_mode)) {
    why = "not a regular file";
    ok = false;
  } else if (std::uintmax_t(st.st_size) > limit) {
    why = kTooLarge;
    ok = false;
  }
  // The size may change while it is read: never take more than the limit.
  char buffer[64 * 1024];
  // A file of exactly the limit passes: with 1048576 bytes, sixteen full 64 KiB reads fill text
  // and the next read returns 0. One byte more, added after fstat, makes the sum 1048577 and is
  // refused.
  while (ok) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = "cannot be read (read error)";
      ok = false;
    } else if (n == 0) {
      break;
    } else if (text.size() + std::size_t(n) > limit) {
      why = kTooLarge;
      ok = false;
    } else {
      text.append(buffer, std::size_t(n));
    }
  }
  ::close(fd);
  return ok;
}


// Strict standard Base64 (white space allowed); false when malformed.
bool decodeBase64(std::string_view text, std::vector<unsigned char>& out) {
  // White space goes first because the length test and the padding count below look at the bare
  // characters.
  std::string clean;
  for (char c : text)
    if (c != ' ' && c != '\n' && c != '\r' && c != '\t') clean += c;
  if (clean.empty() || clean.size() % 4 != 0) return false;
  out.assign(clean.size() / 4 * 3, 0);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(clean.data()), int(clean.size()));
  if (n < 0) return false;
  // EVP_DecodeBlock counts padding as decoded zero bytes, so these are taken off by hand: "AQ=="
  // gives n = 3, pad is 2, and the one byte 0x01 remains.
  std::size_t pad = 0;
  if (clean.back() == '=') ++pad;
  if (clean.size() > 1 && clean[clean.size() - 2] == '=') ++pad;
  out.resize(std::size_t(n) - pad);
  return true;
}

// Makes sizes comparable, as a big-endian number may carry zero bytes in front: 00 01 00 01
// becomes 01 00 01. A value of only zeros ends up empty.
void stripLeadingZeros(std::vector<unsigned char>& v) {
  const auto first = std::find_if(v.begin(), v.end(), [](unsigned char b) { return b != 0; });
  v.erase(v.begin(), first);
}

// `atLeast1024`: a longer modulus is fine too (a signing key); otherwise exactly 1024 bits.
void checkRsaKey(std::string_view key, std::string_view xml, bool isPrivate, std::vector<std::string>& errors,
                 std::vector<std::string>* warnings, bool atLeast1024 = false) {
  std::string_view body;
  if (!XmlElementText(xml, "RSAKeyValue", body)) {
    errors.push_back(problem(key, "must be an RSA key in the <RSAKeyValue> XML form"));
    return;
  }
  static const std::vector<std::string_view> publicParts = {"Modulus", "Exponent"};
  static const std::vector<std::string_view> privateParts = {"P", "Q", "DP", "DQ", "InverseQ", "D"};
  std::vector<std::string_view> parts = publicParts;
  if (isPrivate) parts.insert(parts.end(), privateParts.begin(), privateParts.end());
  std::string missing;
  for (auto part : parts) {
    std::string_view text;
    std::vector<unsigned char> value;
    if (!XmlElementText(body, part, text)) {
      missing += (missing.empty() ? "<" : ", <") + std::string(part) + ">";
      continue;
    }
    if (!decodeBase64(text, value)) {
      errors.push_back(problem(key, "the <" + std::string(part) + "> element is not Base64"));
      continue;
    }
    stripLeadingZeros(value);
    // The size is tested before value[0] is read, since an all-zero modulus is empty by now. With
    // atLeast1024, 128 bytes starting with 0x7F (1023 bits) are refused and 129 bytes are
    // accepted; without it both are refused.
    if (part == "Modulus") {
      // Leading zeros are stripped, so a 1024-bit modulus is 128 bytes with the top bit set.
      const bool has1024 = value.size() == kModulusBytes && (value[0] & 0x80) != 0;
      if (atLeast1024 && !has1024 && value.size() <= kModulusBytes)
        errors.push_back(problem(key, "the modulus must have at least 1024 bits"));
      else if (!atLeast1024 && !has1024)
        errors.push_back(problem(key, "the modulus must have 1024 bits"));
    }
    // 65537 is 0x010001, which is "AQAB" in Base64. A private key's exponent is decoded but not
    // compared.
    if (part == "Exponent" && !isPrivate && value != std::vector<unsigned char>{0x01, 0x00, 0x01})
      errors.push_back(problem(key, "the public exponent must be 65537"));
    OPENSSL_cleanse(value.data(), value.size());
  }
  if (!missing.empty())
    errors.push_back(problem(key, "has no " + missing + " element" +
                                      (isPrivate ? " (a private key with every private element is needed)" : "")));
  std::string_view ignored;
  // D is the private exponent, so finding it in a key meant to be public shows that private
  // material came along. That is a warning, not an error, and is looked for only when the caller
  // passes a warnings list.
  if (!isPrivate && warnings && XmlElementText(body, "D", ignored))
    warnings->push_back(problem(key, "holds a private key; only its public half is needed, and the private half "
                                     "does not belong in a client build"));
}

}  // namespace

// The order matters twice in Parse: fields[] is matched to these names by index, and errors are
// sorted by their position here. A new required key needs the same slot in both lists.
const std::vector<std::string_view>& BuildSettings::KeyNames() {
  static const std::vector<std::string_view> names = {kScriptPassword,   kRsaSendKey,      kRsaReceiveKey,
                                                      kUmengAndroidKey,  kTalkingDataAppId, kCustomAnalyticsUrl};
  return names;
}

// Parse uses this list only to tell known keys from unknown ones. Each optional key is read by its
// own code there, so adding a name here alone just silences the warning.
const std::vector<std::string_view>& BuildSettings::OptionalKeyNames() {
  static const std::vector<std::string_view> names = {kHotfixPublicKey, kContentPublicKey, kLuaMemoryLimitMiB,
                                                      kDownloadFrameBudgetMs};
  return names;
}

bool BuildSettings::IsSecret(std::string_view key) {
  return key == kScriptPassword || key == kRsaReceiveKey || key == kUmengAndroidKey || key == kTalkingDataAppId;
}

// Looks at the object alone, so a required key left empty is reported like a malformed one, apart
// from customAnalyticsUrl, which may be empty. The two numeric settings are not examined here;
// Parse checks their range before storing them.
std::vector<std::string> BuildSettings::Validate(const BuildSettings& s) {
  std::vector<std::string> errors;
  const bool printable = std::all_of(s.scriptPassword.begin(), s.scriptPassword.end(),
                                     [](char c) { return c >= 0x20 && c <= 0x7E; });
  if (s.scriptPassword.size() != kScriptPasswordLength || !printable)
    errors.push_back(problem(kScriptPassword, "must be 63 printable ASCII characters"));
  checkRsaKey(kRsaSendKey, s.rsaSendKey, false, errors, nullptr);
  checkRsaKey(kRsaReceiveKey, s.rsaReceiveKey, true, errors, nullptr);
  if (s.umengAndroidKey.size() != 24 || !isHex(s.umengAndroidKey, false))
    errors.push_back(problem(kUmengAndroidKey, "must be 24 lower-case hexadecimal digits"));
  if (s.talkingDataAppId.size() != 32 || !isHex(s.talkingDataAppId, true))
    errors.push_back(problem(kTalkingDataAppId, "must be 32 upper-case hexadecimal digits"));
  const auto& url = s.customAnalyticsUrl;
  const bool web = (url.starts_with("http://") && url.size() > 7) || (url.starts_with("https://") && url.size() > 8);
  const bool clean = std::none_of(url.begin(), url.end(), [](char c) { return c <= 0x20 || c == 0x7F; });
  if (!url.empty() && !(web && clean))
    errors.push_back(problem(kCustomAnalyticsUrl, "must be empty or an http:// or https:// URL without spaces"));
  if (!s.hotfixPublicKey.empty()) checkRsaKey(kHotfixPublicKey, s.hotfixPublicKey, false, errors, nullptr, true);
  if (!s.contentPublicKey.empty()) checkRsaKey(kContentPublicKey, s.contentPublicKey, false, errors, nullptr, true);
  return errors;
}

// A text that is too large, does not parse or is not an object returns at once, as there are no
// keys to look up. From then on problems pile up in errors, and the settings are handed over only
// if that list is empty at the end.
BuildSettings::LoadResult BuildSettings::Parse(std::string_view jsonText) {
  LoadResult result;
  if (jsonText.size() > MAX_FILE_BYTES) {
    result.errors.push_back(kTooLarge);
    return result;
  }
  // Any fault of the text (syntax, a number out of range, nesting) is reported by its kind or
  // byte offset; the library's own message would quote the text, which may hold a secret.
  auto parsed = engine::parseJson(jsonText);
  if (!parsed) {
    result.errors.push_back(parsed.error());
    return result;
  }
  const engine::Json& doc = *parsed;
  if (!doc.is_object()) {
    result.errors.push_back("must be a JSON object");
    return result;
  }
  auto settings = std::make_shared<BuildSettings>();
  std::string* fields[] = {&settings->scriptPassword,  &settings->rsaSendKey,       &settings->rsaReceiveKey,
                           &settings->umengAndroidKey, &settings->talkingDataAppId, &settings->customAnalyticsUrl};
  bool complete = true;
  for (std::size_t i = 0; i < KeyNames().size(); ++i) {
    const std::string key(KeyNames()[i]);
    const auto it = doc.find(key);
    if (it == doc.end()) {
      result.errors.push_back(problem(key, "missing"));
      complete = false;
    } else if (!it->is_string()) {
      result.errors.push_back(problem(key, "must be a string"));
      complete = false;
    } else {
      *fields[i] = it->get<std::string>();
    }
  }
  // A key that is absent, or present as "", leaves the field empty, which later checks take as not
  // given. A value of another type is an error even though the key is optional.
  for (auto [key, field] : {std::pair{kHotfixPublicKey, &settings->hotfixPublicKey},
                             std::pair{kContentPublicKey, &settings->contentPublicKey}}) {
    const auto it = doc.find(std::string(key));
    if (it == doc.end()) continue;
    if (it->is_string())
      *field = it->get<std::string>();
    else
      result.errors.push_back(problem(key, "must be a string"));
  }
  if (const auto it = doc.find(std::string(kLuaMemoryLimitMiB)); it != doc.end()) {
    // Anything but a string of plain digits, a JSON number such as 512 included, ends up as 0,
    // which is below 16 and so reaches the error branch. The cap of 6 digits keeps stoul from
    // overflowing.
    const std::string text = it->is_string() ? it->get<std::string>() : "";
    const bool digits = !text.empty() && text.size() <= 6 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const std::size_t mib = digits ? std::stoul(text) : 0;
    if (mib >= kMinLuaMemoryMiB && mib <= kMaxLuaMemoryMiB)
      settings->luaMemoryLimitMiB = mib;
    else
      result.errors.push_back(problem(kLuaMemoryLimitMiB, "must be a string of a whole number of MiB from 16 to 65536"));
  }
  if (const auto it = doc.find(std::string(kDownloadFrameBudgetMs)); it != doc.end()) {
    const std::string text = it->is_string() ? it->get<std::string>() : "";
    // Four digits are enough for 1000: "0" and "1001" fail the range, "10000" fails by its length.
    // An absent key skips this block and keeps the default 0.
    const bool digits = !text.empty() && text.size() <= 4 &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    const int ms = digits ? std::stoi(text) : 0;
    if (ms >= MIN_DOWNLOAD_FRAME_BUDGET_MS && ms <= MAX_DOWNLOAD_FRAME_BUDGET_MS)
      settings->downloadFrameBudgetMs = ms;
    else
      result.errors.push_back(
          problem(kDownloadFrameBudgetMs, "must be a string of a whole number of milliseconds from 1 to 1000"));
  }
  for (const auto& [key, value] : doc.items()) {
    if (key.starts_with("_")) continue;  // free text such as "_comment"
    if (std::find(KeyNames().begin(), KeyNames().end(), key) == KeyNames().end() &&
        std::find(OptionalKeyNames().begin(), OptionalKeyNames().end(), key) == OptionalKeyNames().end())
      result.warnings.push_back(problem(key, "unknown key, ignored"));
  }
  // Present values are checked even when others are missing, so one run lists every problem.
  auto invalid = Validate(*settings);
  // Validate also complains about the empty fields of keys that were missing or not strings. Those
  // already have their own error, so a line is kept only if its key is in the document as a
  // string.
  for (auto& e : invalid) {
    const std::string key = e.substr(0, e.find(':'));
    const auto it = doc.find(key);
    if (it != doc.end() && it->is_string()) result.errors.push_back(std::move(e));
  }
  // Validate passes no warnings list, so the public keys are checked a second time just for their
  // warnings. The errors go into a throwaway vector; otherwise they would be listed twice.
  if (!settings->rsaSendKey.empty()) {
    std::vector<std::string> ignored;
    checkRsaKey(kRsaSendKey, settings->rsaSendKey, false, ignored, &result.warnings);
  }
  for (auto [key, field] : {std::pair{kHotfixPublicKey, &settings->hotfixPublicKey},
                             std::pair{kContentPublicKey, &settings->contentPublicKey}}) {
    if (field->empty()) continue;
    std::vector<std::string> ignored;
    checkRsaKey(key, *field, false, ignored, &result.warnings, true);
  }
  // One line per key, in file order (the optional keys last).
  auto rank = [](const std::string& e) {
    // An optional key is not found and gets rank 6, one past the last required name. The stable
    // sort keeps lines of equal rank in the order they were added.
    const auto key = std::string_view(e).substr(0, e.find(':'));
    return std::find(KeyNames().begin(), KeyNames().end(), key) - KeyNames().begin();
  };
  std::stable_sort(result.errors.begin(), result.errors.end(),
                   [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  if (complete && result.errors.empty()) result.settings = std::move(settings);
  return result;
}

BuildSettings::LoadResult BuildSettings::ReadFile(const std::filesystem::path& path) {
  std::string text, why;
  if (!readSmallFile(path, MAX_FILE_BYTES, text, why)) {
    LoadResult result;
    result.errors.push_back(why);
    return result;
  }
  return Parse(text);
}

BuildSettings::LoadResult BuildSettings::Load(const std::filesystem::path& path) {
  return Report(ReadFile(path), path.string());
}

BuildSettings::LoadResult BuildSettings::LoadText(std::string_view jsonText, const std::string& source) {
  return Report(Parse(jsonText), source);
}

// After a failed load the previously installed settings stay in place, because Install runs only
// on success. The caller gets the same result back and can act on its errors.
BuildSettings::LoadResult BuildSettings::Report(LoadResult result, const std::string& source) {
  const std::string where = "[BuildSettings] " + source + ": ";
  for (const auto& w : result.warnings) engine::logWarning(where + w);
  for (const auto& e : result.errors) engine::logError(where + e);
  if (result.ok()) {
    Install(result.settings);
    engine::logInfo("[BuildSettings] loaded " + source);
  }
  return result;
}

// The pointer is copied under the lock, so it cannot clash with an Install on another thread. The
// copy shares ownership, so the caller's object stays alive even after it has been replaced.
std::shared_ptr<const BuildSettings> BuildSettings::Current() {
  std::lock_guard lock(g_currentMutex);
  if (!g_current) throw engine::InvalidOperationError("the build settings are not loaded (start with --settings FILE)");
  return g_current;
}

bool BuildSettings::IsLoaded() {
  std::lock_guard lock(g_currentMutex);
  return g_current != nullptr;
}

std::shared_ptr<const BuildSettings> BuildSettings::Install(std::shared_ptr<const BuildSettings> settings) {
  std::lock_guard lock(g_currentMutex);
  // After the swap the parameter holds the old settings, which go back to the caller. They are
  // thus released outside the lock, and a test can restore them by passing them in again.
  std::swap(g_current, settings);
  return settings;
}

}  // namespace shell
