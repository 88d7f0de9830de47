#include "devserver/Faults.h"

#include <charconv>

namespace devserver {

namespace {

const char* const kRoutes[] = {"version", "hotfix", "manifest", "signature", "files", "analytics"};

// The whole text has to be a number within the limits, so "250ms" fails on its tail. `out` may be
// changed even when the result is false.
bool number(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& out) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

// "status=500", "drop": the start of a KIND, whatever its value.
bool isKind(const std::string& part) {
  return part.starts_with("delay=") || part.starts_with("status=") || part == "drop" || part == "truncate";
}

}  // namespace

std::string Fault::describe() const {
  std::string text;
  switch (kind) {
    case Kind::Delay: text = "delay=" + std::to_string(delay.count()); break;
    case Kind::Status: text = "status=" + std::to_string(status); break;
    case Kind::Drop: text = "drop"; break;
    case Kind::Truncate: text = "truncate"; break;
  }
  return text;
}

engine::Result<Fault> parseFault(const std::string& text) {
  auto fail = [&](const std::string& why) {
    return engine::Failure("--fault " + text + ": " + why + " (ROUTE:delay=MS|status=CODE|drop|truncate[:times=N])");
  };
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const std::size_t colon = text.find(':', start);
    parts.push_back(text.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  if (parts.size() < 2) return fail("expected ROUTE:KIND or ROUTE:KIND:times=N");
  Fault f;
  f.route = parts[0];
  bool known = f.route.starts_with("/");
  for (const char* r : kRoutes) known = known || f.route == r;
  if (!known) return fail("unknown route \"" + f.route + "\"; routes: version, hotfix, manifest, signature, files, analytics, or a path starting with /");
  const std::string& kind = parts[1];
  std::int64_t value = 0;
  if (kind.starts_with("delay=")) {
    if (!number(std::string_view(kind).substr(6), 0, 600000, value)) return fail("the delay must be 0 to 600000 milliseconds");
    f.kind = Fault::Kind::Delay;
    f.delay = std::chrono::milliseconds(value);
  } else if (kind.starts_with("status=")) {
    if (!number(std::string_view(kind).substr(7), 200, 599, value)) return fail("the status must be 200 to 599");
    f.kind = Fault::Kind::Status;
    f.status = static_cast<int>(value);
  } else if (kind == "drop") {
    f.kind = Fault::Kind::Drop;
  } else if (kind == "truncate") {
    f.kind = Fault::Kind::Truncate;
  } else {
    return fail("unknown fault \"" + kind + "\"");
  }
  // After the kind, only one times=N; a second kind is the usual slip, so it is named as such.
  for (std::size_t i = 2; i < parts.size(); ++i) {
    const std::string& extra = parts[i];
    if (isKind(extra))
      return fail("one fault per --fault: \"" + kind + "\" and \"" + extra + "\" are two (give each its own --fault)");
    if (!extra.starts_with("times="))
      return fail("unknown \"" + extra + "\" after the fault; only times=N may follow it");
    if (i > 2) return fail("times is given twice");
    if (!number(std::string_view(extra).substr(6), 1, 1000000, f.times))
      return fail("times must be times=N with N from 1 to 1000000");
  }
  return f;
}

std::optional<Fault> FaultPlan::take(const std::string& route, const std::string& path, std::int64_t* round) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < faults_.size(); ++i) {
    Fault& f = faults_[i];
    const bool matches = f.route.starts_with("/") ? path.starts_with(f.route) : f.route == route;
    // Used-up faults are passed over, so later ones take their turn: after "version:drop:times=1",
    // "version:status=503" applies from the second request on.
    if (!matches || f.times == 0) continue;
    // The unlimited value -1 is left alone.
    if (f.times > 0) --f.times;
    if (round) *round = ++rounds_[i];
    // Returns a copy, whose `times` no longer counts this request.
    return f;
  }
  return std::nullopt;
}

}  // namespace devserver
