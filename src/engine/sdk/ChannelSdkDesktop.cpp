/*
 * Turns a JSON document of scripted answers into replies to channel SDK calls, with frame delays.
 * Parsing validates the document and fills one answer list per operation. An SDK call takes its
 * operation's next answer, logs it and, unless there is nothing to report, queues a callback in
 * the shared State. One posted tick at a time counts the queue down and hands due callbacks to
 * whichever listener is set by then. User id and initialised flag change at delivery, not at the
 * call, so a getter read straight after login() still gives the old value.
 */
#include "engine/sdk/ChannelSdkDesktop.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

using AnswerResult = ChannelSdkAnswer::Result;

const char* resultName(AnswerResult r) {
  switch (r) {
    case AnswerResult::Success: return "success";
    case AnswerResult::Failure: return "failure";
    case AnswerResult::Cancel: return "cancel";
    case AnswerResult::Switch: return "switch";
  }
  return "?";
}

// Strict reading of the answers document; the first problem ends it.
class AnswersReader {
 public:
  // Keeps a reference to the caller's string, so a failure at any depth of the document writes its
  // message straight there; the string must outlive the reader.
  explicit AnswersReader(std::string& error) : error_(error) {}

  // Returns false so that a check can record its error and leave in one statement.
  bool fail(const std::string& where, const std::string& what) {
    error_ = where + ": " + what;
    return false;
  }

  bool text(const Json& v, const std::string& where, std::string& out) {
    if (!v.is_string()) return fail(where, "must be a string");
    out = v.get<std::string>();
    return true;
  }

  // The range check runs on the 64-bit value before the cast to int: 4294967297 is refused instead
  // of wrapping to 1. A number written as 1.0 counts as a float and is refused too.
  bool integer(const Json& v, const std::string& where, int low, int high, int& out) {
    if (!v.is_number_integer()) return fail(where, "must be a whole number");
    const auto n = v.get<std::int64_t>();
    if (n < low || n > high) return fail(where, "must be from " + std::to_string(low) + " to " + std::to_string(high));
    out = int(n);
    return true;
  }

  // Overwrites only the keys present, so whatever the caller put in out beforehand serves as the
  // defaults. On failure out may be half filled, and the callers then drop it.
  bool user(const Json& v, const std::string& where, UserInfo& out) {
    if (!v.is_object()) return fail(where, "must be an object with uid, userName and token");
    for (const auto& [key, value] : v.items()) {
      std::string* field = key == "uid" ? &out.uid : key == "userName" ? &out.userName : key == "token" ? &out.token : nullptr;
      if (!field) return fail(where + "." + key, "unknown key (expected uid, userName, token)");
      if (!text(value, where + "." + key, *field)) return false;
    }
    return true;
  }

  // Reads one answer object for the operation op. The "switch" result and the "user" key are
  // accepted for login alone; elsewhere they end in the same errors as a misspelt word. Callers
  // discard out when this returns false.
  bool answer(const Json& v, const std::string& op, const std::string& where, const UserInfo& fileUser,
              ChannelSdkAnswer& out) {
    if (!v.is_object()) return fail(where, "must be an object such as {\"result\": \"success\"}");
    // Success is the default in ChannelSdkAnswer, so without this flag {"message": "x"} would pass
    // as a success that nobody wrote down.
    bool hasResult = false;
    for (const auto& [key, value] : v.items()) {
      const std::string at = where + "." + key;
      if (key == "result") {
        std::string r;
        if (!text(value, at, r)) return false;
        const bool login = op == "login";
        if (r == "success") out.result = AnswerResult::Success;
        else if (r == "failure") out.result = AnswerResult::Failure;
        else if (r == "cancel") out.result = AnswerResult::Cancel;
        else if (r == "switch" && login) out.result = AnswerResult::Switch;
        else return fail(at, login ? "must be one of success, failure, cancel, switch" : "must be one of success, failure, cancel");
        hasResult = true;
      } else if (key == "message") {
        if (!text(value, at, out.message)) return false;
      } else if (key == "delayFrames") {
        int frames = 0;
        // The lower bound of 1 matches the countdown in tick(), where 1 means due at the next
        // tick.
        if (!integer(value, at, 1, ChannelSdkAnswers::kMaxDelayFrames, frames)) return false;
        out.delayFrames = frames;
      } else if (key == "user" && op == "login") {
        // Starts from the file's user, so {"uid": "u2"} changes the uid and keeps the file's
        // userName and token.
        UserInfo u = fileUser;
        if (!user(value, at, u)) return false;
        out.user = u;
      } else {
        return fail(at, op == "login" ? "unknown key (expected result, message, delayFrames, user)"
                                      : "unknown key (expected result, message, delayFrames)");
      }
    }
    if (!hasResult) return fail(where, "has no \"result\"");
    return true;
  }

 private:
  std::string& error_;
};

}  // namespace

UserInfo ChannelSdkAnswers::defaultUser() {
  UserInfo user;
  user.uid = "desktop-user";
  user.userName = "Desktop User";
  user.token = "desktop-token";
  return user;
}

// Serves as the list of operation keys parse() accepts; the names must match the strings the SDK
// methods pass to next(), or an operation's answers would never be found.
const std::vector<std::string_view>& ChannelSdkAnswers::OperationNames() {
  static const std::vector<std::string_view> names = {"init",       "login",     "logout",     "pay",
                                                      "createRole", "enterGame", "updateRole", "exit"};
  return names;
}

// Leaves error untouched on success. On failure the partly filled answers are dropped whole, so a
// caller never sees half a document.
std::optional<ChannelSdkAnswers> ChannelSdkAnswers::parse(std::string_view json, std::string& error) {
  auto doc = parseJsonObject(json);
  if (!doc) {
    error = doc.error();
    return std::nullopt;
  }
  ChannelSdkAnswers answers;
  AnswersReader read(error);
  // Returns std::nullopt itself, which lets the branches below write "return bad(...)" in a
  // function returning an optional.
  auto bad = [&](const std::string& where, const std::string& what) {
    read.fail(where, what);
    return std::nullopt;
  };
  // The user first: a login answer's own user starts from it.
  if (auto it = doc->find("user"); it != doc->end() && !read.user(*it, "user", answers.user)) return std::nullopt;
  for (const auto& [key, value] : doc->items()) {
    // The underscore exemption holds at the top level only; inside an answer or a user such a key
    // is an unknown key.
    if (key == "user" || key.starts_with("_")) continue;  // "_comment" and the like are free text
    if (key == "delayFrames") {
      if (!read.integer(value, key, 1, kMaxDelayFrames, answers.delayFrames)) return std::nullopt;
    } else if (key == "channelType") {
      // The bounds span all of int: the call is there for the whole-number check and the
      // narrowing, not to limit the channel types.
      if (!read.integer(value, key, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                        answers.channelType))
        return std::nullopt;
    } else if (key == "channelHasExitDialog") {
      if (!value.is_boolean()) return bad(key, "must be true or false");
      answers.channelHasExitDialog = value.get<bool>();
    } else if (key == "config") {
      if (!value.is_object()) return bad(key, "must be an object of strings");
      for (const auto& [name, v] : value.items())
        if (!read.text(v, "config." + name, answers.config[name])) return std::nullopt;
    } else if (key == "privacy") {
      std::string p;
      if (!read.text(value, key, p)) return std::nullopt;
      if (p == "agree") answers.privacy = Privacy::Agree;
      else if (p == "refuse") answers.privacy = Privacy::Refuse;
      else if (p == "none") answers.privacy = Privacy::None;
      else return bad(key, "must be one of agree, refuse, none");
    } else if (std::find(OperationNames().begin(), OperationNames().end(), key) != OperationNames().end()) {
      auto& list = answers.operations[key];
      if (value.is_array()) {
        // next() repeats the last answer of a list, and an empty list has none to repeat.
        if (value.empty()) return bad(key, "must hold at least one answer");
        // The index goes into the error's location, as in "pay[0].message: must be a string".
        for (std::size_t i = 0; i < value.size(); ++i) {
          ChannelSdkAnswer a;
          if (!read.answer(value[i], key, key + "[" + std::to_string(i) + "]", answers.user, a)) return std::nullopt;
          list.push_back(std::move(a));
        }
      } else {
        // A single object is stored as a list of one, so it answers every call of that operation.
        ChannelSdkAnswer a;
        if (!read.answer(value, key, key, answers.user, a)) return std::nullopt;
        list.push_back(std::move(a));
      }
    } else {
      return bad(key, "unknown key");
    }
  }
  return answers;
}

// Checks the file kind before opening, then bounds the read, and only then parses. The error_code
// overload of status() reports a failure through ec instead of throwing.
std::optional<ChannelSdkAnswers> ChannelSdkAnswers::readFile(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (ec || !std::filesystem::exists(status)) {
    error = path.string() + ": no such file";
    return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(status)) {
    error = path.string() + ": not a regular file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string text;
  if (in) {
    // One byte past the limit tells a larger file apart without reading all of it.
    text.resize(kMaxFileBytes + 1);
    in.read(text.data(), std::streamsize(text.size()));
    // Cuts the buffer to the bytes that arrived: a 10-byte file leaves 10. A file of exactly
    // 1048576 bytes passes the size check below; one byte more fills the whole buffer and fails
    // it.
    text.resize(std::size_t(in.gcount()));
  }
  // A file shorter than the buffer sets both the fail and end-of-file bits, which is the normal
  // case. Failure without end-of-file means that the open or the read went wrong.
  if (!in && !in.eof()) {
    error = path.string() + ": cannot be read";
    return std::nullopt;
  }
  if (text.size() > kMaxFileBytes) {
    error = path.string() + ": larger than 1 MiB";
    return std::nullopt;
  }
  auto answers = parse(text, error);
  if (!answers) error = path.string() + ": " + error;
  return answers;
}

// ---------------------------------------------------------------------------------------------

struct ChannelSdkDesktop::State : std::enable_shared_from_this<State> {
  // An answer waiting for its frame. framesLeft of 1 is due at the next tick, and 0 marks one that
  // was due while no listener was set. The listener is a parameter of deliver, not a capture, so a
  // replacement listener receives answers asked for before it was set.
  struct Pending {
    int framesLeft;
    std::function<void(ChannelSdkListener&)> deliver;
  };

  ChannelSdkAnswers answers;
  std::map<std::string, std::size_t> taken;  // answers used per operation
  Handle<ChannelSdkListener> listener;
  std::vector<Pending> pending;
  // True while a tick is posted and has not run; a second tick in flight would count every delay
  // down twice as fast.
  bool scheduled = false;
  bool initialized = false;
  // Set when the privacy answer is queued, not when it is delivered, so a second init() in between
  // queues no duplicate.
  bool privacyReported = false;
  std::string userId;
  int orders = 0;

  // Takes the operation's next answer and advances its count. With two answers, successive calls
  // get indexes 0, 1, 1, 1. An operation without answers gets a default one: success, no message,
  // the default delay.
  ChannelSdkAnswer next(const std::string& op) {
    auto it = answers.operations.find(op);
    if (it == answers.operations.end() || it->second.empty()) return {};
    auto& count = taken[op];
    const auto& list = it->second;
    return list[std::min(count++, list.size() - 1)];
  }

  int delayOf(const ChannelSdkAnswer& a) const { return a.delayFrames.value_or(answers.delayFrames); }

  static std::string frames(int n) { return std::to_string(n) + (n == 1 ? " frame" : " frames"); }

  // Logs the call and its coming answer.
  void announce(const std::string& call, const ChannelSdkAnswer& a) {
    std::string line = "[ChannelSdk] " + call + " -> " + resultName(a.result);
    if (!a.message.empty()) line += " \"" + a.message + "\"";
    logInfo(line + " in " + frames(delayOf(a)));
  }

  void later(int frames, std::function<void(ChannelSdkListener&)> deliver) {
    pending.push_back({frames, std::move(deliver)});
    schedule();
  }

  // Without an engine the answers stay in pending and scheduled stays false, so the next later()
  // or a setListener() with a listener tries again.
  void schedule() {
    if (scheduled) return;
    auto* engine = Engine::tryCurrent();
    if (!engine) {
      logWarning("[ChannelSdk] no engine is running; answers are not delivered");
      return;
    }
    scheduled = true;
    // The weak pointer keeps a posted tick from prolonging the State's life: once the SDK object
    // is gone, the tick does nothing. While it runs, self holds the State even if a callback
    // destroys the SDK object.
    engine->post([weak = weak_from_this()] {
      if (auto self = weak.lock()) self->tick();
    });
  }

  // Once a frame while answers are pending: count down, then deliver what is due in order.
  void tick() {
    // Cleared before any callback runs, so that a callback calling the SDK can post the next tick.
    scheduled = false;
    std::vector<Pending> due;
    ChannelSdkListener* target = listener.get();
    for (auto it = pending.begin(); it != pending.end();) {
      // A delay of 3 goes to 2 and then 1 on the first two ticks and is delivered on the third.
      if (it->framesLeft > 1) {
        --it->framesLeft;
        ++it;
      } else if (target) {
        // Due answers leave pending before the first delivery, because a callback may append to
        // pending and invalidate iterators into it.
        due.push_back(std::move(*it));
        it = pending.erase(it);
      } else {
        it->framesLeft = 0;  // waits for a listener
        ++it;
      }
    }
    // A listener's callback may call the SDK again: its answers join `pending` for later frames.
    for (auto& d : due) {
      // Read again for each answer, since an earlier callback in this batch may have removed or
      // replaced the listener. Without one, the answer goes back to the queue.
      ChannelSdkListener* now = listener.get();
      if (!now) {
        pending.push_back(std::move(d));
        continue;
      }
      Engine::guardedCall("a channel SDK answer", now, [&] { d.deliver(*now); });
    }
    // Answers parked at 0 with no listener do not keep the ticks going; setListener() restarts
    // them.
    const bool counting = std::any_of(pending.begin(), pending.end(), [](const Pending& p) { return p.framesLeft > 0; });
    if (counting || (!pending.empty() && listener.get())) schedule();
  }

  // Role reports are answered only when there is something to say: a failure, or a success
  // that carries a message.
  void roleReport(const std::string& op, const GameRoleInfo& role) {
    // The answer is used up even when the report stays silent, so the list advances with every
    // call.
    const auto a = next(op);
    announce(op + " role \"" + role.gameRoleID + "\" level \"" + role.gameRoleLevel + "\" on server \"" +
                 role.serverId + "\"",
             a);
    if (a.result == AnswerResult::Success && a.message.empty()) return;
    later(delayOf(a), [a, op](ChannelSdkListener& l) {
      if (a.result == AnswerResult::Success) l.onSucceed(a.message);
      else l.onFailed(a.message.empty() ? op + " cancelled" : a.message);
    });
  }
};

ChannelSdkDesktop::ChannelSdkDesktop() : ChannelSdkDesktop(ChannelSdkAnswers{}) {}

ChannelSdkDesktop::ChannelSdkDesktop(ChannelSdkAnswers answers) : state_(std::make_shared<State>()) {
  state_->answers = std::move(answers);
}

// Releasing the State drops undelivered answers along with it.
ChannelSdkDesktop::~ChannelSdkDesktop() = default;

void ChannelSdkDesktop::setListener(ChannelSdkListener* listener) {
  state_->listener = Handle<ChannelSdkListener>(listener);
  if (listener && !state_->pending.empty()) state_->schedule();
}

void ChannelSdkDesktop::init() {
  auto& s = *state_;
  const auto a = s.next("init");
  s.announce("init", a);
  // Queued ahead of the init answer with the same delay, so both fall due on the same tick and
  // privacy comes first.
  if (!s.privacyReported && s.answers.privacy != ChannelSdkAnswers::Privacy::None) {
    s.privacyReported = true;
    const bool agree = s.answers.privacy == ChannelSdkAnswers::Privacy::Agree;
    s.later(s.delayOf(a), [agree](ChannelSdkListener& l) { agree ? l.onPrivaceAgree() : l.onPrivaceRefuse(); });
  }
  // Capturing s by reference is enough, as deliver runs only inside tick(), which holds the State.
  // A shared pointer here would form a cycle through State's own pending list.
  s.later(s.delayOf(a), [&s, a](ChannelSdkListener& l) {
    if (a.result == AnswerResult::Success) {
      s.initialized = true;
      l.onInitSuccess();
    } else {
      s.initialized = false;
      l.onInitFailed(ErrorMsg{a.message.empty() ? std::string("init cancelled") : a.message});
    }
  });
}

void ChannelSdkDesktop::login() {
  auto& s = *state_;
  const auto a = s.next("login");
  s.announce("login", a);
  // Resolved at the call: the answer's own user wins, otherwise the file's user.
  const UserInfo user = a.user.value_or(s.answers.user);
  s.later(s.delayOf(a), [&s, a, user](ChannelSdkListener& l) {
    switch (a.result) {
      case AnswerResult::Success:
        // Set before the callback, so a listener that asks for userId() there gets the new
        // account. A failed or cancelled login leaves the previous id in place.
        s.userId = user.uid;
        l.onLoginSuccess(user);
        break;
      case AnswerResult::Switch:
        s.userId = user.uid;
        l.onSwitchAccountSuccess(user);
        break;
      case AnswerResult::Failure:
      case AnswerResult::Cancel:
        l.onLoginFailed(ErrorMsg{a.message.empty() ? std::string("login cancelled") : a.message});
        break;
    }
  });
}

void ChannelSdkDesktop::logout() {
  auto& s = *state_;
  const auto a = s.next("logout");
  s.announce("logout", a);
  s.later(s.delayOf(a), [&s, a](ChannelSdkListener& l) {
    if (a.result == AnswerResult::Success) {
      s.userId.clear();
      l.onLogoutSuccess();
    } else {
      l.onFailed(a.message.empty() ? std::string("logout cancelled") : a.message);
    }
  });
}

void ChannelSdkDesktop::pay(const OrderInfo& order, const GameRoleInfo& role) {
  auto& s = *state_;
  const auto a = s.next("pay");
  std::ostringstream call;
  call << "pay goods \"" << order.goodsID << "\" amount " << order.amount << " " << order.currency << ", order \""
       << order.cpOrderID << "\", role \"" << role.gameRoleID << "\"";
  s.announce(call.str(), a);
  PayResult result;
  // Every call uses a number, whatever its outcome: a cancelled first payment has
  // "desktop-order-1" and the next one "desktop-order-2". The result is built now because order is
  // only borrowed for the call.
  result.orderId = "desktop-order-" + std::to_string(++s.orders);
  result.cpOrderId = order.cpOrderID;
  result.extraParam = order.extrasParams;
  s.later(s.delayOf(a), [a, result](ChannelSdkListener& l) {
    if (a.result == AnswerResult::Success) l.onPaySuccess(result);
    else if (a.result == AnswerResult::Cancel) l.onPayCancel(result);
    else l.onPayFailed(result);
  });
}

void ChannelSdkDesktop::createRole(const GameRoleInfo& role) { state_->roleReport("createRole", role); }
void ChannelSdkDesktop::enterGame(const GameRoleInfo& role) { state_->roleReport("enterGame", role); }
void ChannelSdkDesktop::updateRole(const GameRoleInfo& role) { state_->roleReport("updateRole", role); }

void ChannelSdkDesktop::exit() {
  auto& s = *state_;
  const auto a = s.next("exit");
  s.announce("exit", a);
  // A cancel is the player staying in the game: nothing to report.
  if (a.result == AnswerResult::Cancel) return;
  s.later(s.delayOf(a), [a](ChannelSdkListener& l) {
    if (a.result == AnswerResult::Success) l.onExitSuccess();
    else l.onFailed(a.message.empty() ? std::string("exit failed") : a.message);
  });
}

int ChannelSdkDesktop::channelType() { return state_->answers.channelType; }

std::string ChannelSdkDesktop::userId() { return state_->userId; }

std::string ChannelSdkDesktop::getConfigValue(const std::string& key) {
  // Uses find() rather than [], which would add an empty entry for each unknown key asked for.
  auto it = state_->answers.config.find(key);
  return it == state_->answers.config.end() ? std::string() : it->second;
}

void ChannelSdkDesktop::openURL(const std::string& url) { app().openURL(url); }

bool ChannelSdkDesktop::isChannelHasExitDialog() { return state_->answers.channelHasExitDialog && state_->initialized; }

bool ChannelSdkDesktop::initialized() const { return state_->initialized; }

// While a tick is delivering, the answers it has already taken out of the queue are not counted.
std::size_t ChannelSdkDesktop::pendingAnswers() const { return state_->pending.size(); }

}  // namespace engine
