// UmengProxy for scripts, with the game analytics' bonus and payment sources.

#include <map>
#include <optional>
#include <string>

#include "engine/lua/LuaStringMap.h"
#include "engine/lua/Publish.h"
#include "shell/sdk/UmengProxy.h"

namespace shell {

// Gives Lua the game-analytics bridge together with the two enums its bonus and payment calls
// take. Scripts reach the one shared object through the singleton accessor, where QuickSdkProxy
// has a factory instead. Most entries bind a member directly; ProfileSignIn goes through a lambda
// and CustomEvent is registered once per overload. The class's two key fields are not among the
// entries listed here.
void publishUmengProxy(engine::lua::Publisher& lua) {
  using engine::BonusSource;
  using engine::PaySource;
  using P = UmengProxy;
  using engine::lua::select;
  // Scripts pass these values as the second argument of OnGetBonus.
  lua.publishEnum<BonusSource>("GA.BonusSource", engine::BonusSourceValues, "Where a bonus came from.");
  lua.publishEnum<PaySource>("GA.PaySource", engine::PaySourceValues, "How a payment was made.");
  // CustomEvent is overloaded, so a bare member pointer would be ambiguous and select picks each
  // overload by its signature. The three published forms differ in their second parameter: a flag,
  // a label or a table. The const char* form is left out, as it just forwards to the label form.
  lua.publish<P>("UmengProxy", "The scripts' bridge to the game-analytics SDK.")
      .base<engine::Component>()  // the engine's object and component members
      .singleton(&P::Instance, "The one game-analytics bridge.")
      .method("Init", &P::Init, "Starts the SDK on the channel \"db\" .. platformId.", {"platformId"})
      .method("GetDeviceId", &P::GetDeviceId, "The SDK's test device text.")
      .method(
          "ProfileSignIn",
          [](P& self, const std::string& userId, std::optional<std::string> channelId) {
            // A member pointer does not carry C++ default arguments, so the wrapper supplies the
            // default itself: a missing channelId becomes "", which the bridge treats as the
            // one-argument sign-in.
            self.ProfileSignIn(userId, channelId.value_or(""));
          },
          "Signs a user in, with the channel id when one is given and not empty.", {"userId", "channelId?"})
      .method("ProfileSignOff", &P::ProfileSignOff, "Signs the user off.")
      .method("SetUserLevel", &P::SetUserLevel, "The user's level.", {"level"})
      .method("StartMission", &P::StartMission, "A mission (level) begins.", {"levelName"})
      .method("FinishMission", &P::FinishMission, "A mission (level) is finished.", {"levelName"})
      .method("OnGetBonus", &P::OnGetBonus, "A bonus of bonusNum from a GA.BonusSource.", {"bonusNum", "bonusSource"})
      .method("OnPay", &P::OnPay, "A payment: cash, coins and a GA.PaySource.", {"cashNum", "coinsNum", "paySource"})
      .method("BuyItem", &P::BuyItem, "An item bought, reported as the SDK's item use: id, count, price.",
              {"itemId", "itemCount", "price"})
      .method("PageBegin", &P::PageBegin, "A page is shown.", {"pageName"})
      .method("PageEnd", &P::PageEnd, "A page is left.", {"pageName"})
      .method("CustomEvent", select<void(const std::string&, bool)>(&P::CustomEvent),
              "An event; with alsoCustom true also sent as the game's own HTTP event.", {"eventName", "alsoCustom"})
      .method("CustomEvent", select<void(const std::string&, const std::string&)>(&P::CustomEvent),
              "An event with a label.", {"eventName", "label"})
      .method("CustomEvent", select<void(const std::string&, const std::map<std::string, std::string>&)>(&P::CustomEvent),
              "An event with a table of text values.", {"eventName", "desc"});
}

}  // namespace shell
