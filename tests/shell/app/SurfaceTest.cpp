// The whole published surface the scripts are promised, walked from Lua in the game's VM:
// every class of the table with every member it lists, the two interfaces scripts
// implement, and every callback type scripts pass as a function.
//
// Rows that other work has not published yet are named in kNotYetPublished. Such a row
// must not be published (whoever publishes it removes it from the list), and every other
// row must be published whole.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/lua/Publish.h"
#include "shell/app/GameLua.h"
#include "support/TestEngine.h"

namespace {

using engine::lua::PublishedMember;
using engine::lua::PublishedType;

struct Row {
  std::string name;   // the row's name, as kNotYetPublished names it
  std::string path;   // where scripts reach the class or interface
  std::vector<std::string> members;
};

// The classes scripts call, with the members each must publish.
const std::vector<Row> kClasses = {
    {"PatchScene", "PatchScene", {"LoadLocalAB"}},
    {"GameHotfixConfig", "GameHotfixConfig", {"CSharpHotfix", "LuaHotfix"}},
    {"SDKSystem", "SDKSystem",
     {"CUSTOM", "YIJIE", "TENCENT", "OTHER", "QUICK", "GOOGLE", "QUANMING", "BTARD", "XIAO7", "FromNumber"}},
    {"AssetBundleManager", "Quenrix.ABSystem.AssetBundleManager",
     {"Init", "Load", "AddLoading", "GetAssetBundleFullName", "GetAssetBundleInfoByAssetPath", "GetBundleInfo",
      "UnloadUnusedBundle", "RemoveBundle", "RemoveBundleNextFrame", "RemoveAll", "isCurrentLoading", "depInfoReader",
      "version", "NAME", "enableLog", "onProgress", "pathResolver"}},
    {"GameLoader", "GameLoader", {"Dispose", "url", "loadFailed"}},
    {"GameWindow", "GameWindow", {"gameWindowNode", "contentPane", "SetPosition", "SetSize", "AddChild"}},
    // The UI toolkit, as the game's screens build on it.
    {"UIPackages", "UIPackages", {"AddPackage", "AddPackageFromText", "RemovePackage", "CreateObject", "branch"}},
    {"UIElement", "UIElement",
     {"name", "x", "y", "width", "height", "SetPosition", "SetSize", "scaleX", "scaleY", "SetScale", "visible",
      "background", "parent", "path", "Dispose", "isDisposed", "TweenMove", "TweenScale", "TweenSize"}},
    {"UIContainer", "UIContainer",
     {"New", "AddChild", "RemoveChild", "GetChild", "GetChildAt", "numChildren", "children", "FindPath",
      "GetController"}},
    {"UITextField", "UITextField", {"New", "text", "font", "fontSize", "color", "align"}},
    {"UITextAlign", "UITextAlign", {"Left", "Center", "Right"}},
    {"UIButton", "UIButton", {"New", "title", "titleColor", "titleSize", "AddClickHandler", "RemoveClickHandler", "Click"}},
    {"UIProgressBar", "UIProgressBar", {"New", "value", "max", "fraction", "barColor"}},
    {"UILoader", "UILoader", {"New", "url", "loadFailed"}},
    {"UIController", "UIController", {"name", "selectedIndex", "pageCount"}},
    {"UIRoot", "UIRoot", {"width", "height", "contentScaleFactor", "ShowWindow", "HideWindow", "windows"}},
    {"ImageDownloader", "ImageDownloader",
     {"SetDownloadCallBacks", "ClearTasks", "AddDownloadTask", "StartDownLoad", "downloadTaskList", "beenLoadedDic",
      "failedDic", "beenloadedImgs", "maxDownloadNum"}},
    {"ImageDownloader.LoadTask", "ImageDownloader.LoadTask", {"title", "preUrl", "fileName"}},
    {"ImageDownloader.OverTask", "ImageDownloader.OverTask", {"title", "fileName", "srouceByte"}},
    {"HttpProxy", "HttpProxy", {"Request", "Put"}},
    {"LuaInstance", "LuaInstance",
     {"DoLoginOver", "GCLua", "BackToVersionCheck", "luaScript", "serverListUrl", "version", "isHexie", "platformId",
      "originalVersion", "serverGroup", "sdkSystem", "host", "language", "noticeUrl", "port", "isRelease", "luaHotfix",
      "onLoginAssetsLoaded", "fitScreen", "designWidth", "designHeight", "laterUpdateList", "downloadUrl", "abMode",
      "luaEnv"}},
    {"ReadLuaHelper", "ReadLuaHelper", {"GetStrFromFile", "getStreamingPath"}},
    {"LuaScript", "LuaScript", {"getLuaTarget", "luaPath", "iLuaNode"}},
    {"GameClient", "GameClient",
     {"SetConfigs", "SetCallbacks", "SendConnect", "Send", "SendMessage", "IsConnected", "IsConnectionValide",
      "OnRemove", "OnConnect", "OnDisConnect", "DispatchProto", "_executeOnMainThread"}},
    {"EncryptionCreator", "EncryptionCreator", {"GetEncryptBytes", "DeEncryptCode"}},
    {"RSAHelper", "RSAHelper", {"RSAEncrypt", "RSADecrypt"}},
    {"QuickSdkProxy", "QuickSdkProxy",
     {"SetLuaCallBacks", "DoInit", "DoLogin", "DoLogOut", "DoPay", "DoCreateRole", "DoEnterGame", "DoLevelUp",
      "DoUpdateRoleInfo", "DoExit", "GetChannelType", "GetUserId", "GetConfigValue", "OpenURL", "GetIsInited",
      "GetQuikInstance", "onInitSuccess", "onInitFailed", "onLoginSuccess", "onLoginFailed", "onSwitchAccountSuccess",
      "onLogoutSuccess", "onSucceed", "onFailed", "onPaySuccess", "onPayFailed", "onPayCancel", "onExitSuccess",
      "onPrivaceAgree", "onPrivaceRefuse", "onSubsSkuCallback"}},
    {"AppsFlyerProxy", "AppsFlyerProxy",
     {"Init", "setUserID", "getAppsFlyerId", "OnPay", "LoginIn", "Register", "Novice", "DoReport"}},
    {"UmengProxy", "UmengProxy",
     {"Init", "GetDeviceId", "ProfileSignIn", "ProfileSignOff", "SetUserLevel", "StartMission", "FinishMission",
      "OnGetBonus", "OnPay", "BuyItem", "PageBegin", "PageEnd", "CustomEvent"}},
    {"CustomAnalysisProxy", "CustomAnalysisProxy",
     {"Init", "SetUserId", "SendCustomEvent", "EVENT_START_GAME_ALL_RIGHT", "EVENT_UNZIP_GAME_OVER",
      "EVENT_HOT_FIX_FINISHED", "EVENT_ENTER_LOGIN_SCENE", "EVENT_LOGIN_ACCOUNT_SUCCESS",
      "EVENT_WATCH_FIRST_BATTLE_OVER", "EVENT_VIDEO_PLAY_OVER", "EVENT_CREATE_NAME_OVER"}},
    {"SceneSwitcher", "SceneSwitcher",
     {"SetCallBacks", "DoFadeTransition", "DoVerticalSlicesTransition", "DoTriangleSlicesTransition",
      "DoPixelateTransition", "DoBlurTransition", "DoSquaresTransition", "DoRippleTransition", "DoDoorwayTransition",
      "DoWindTransition", "DoImageMaskTransition"}},
    // "All its tween operations": the class with at least one method (its own test names them).
    {"TweenProxy", "TweenProxy", {}},
    {"VideoLoader", "VideoLoader", {"LoadVideo"}},
    {"GameCamera", "GameCamera", {"GetScreenSize"}},
    {"QueltEngineObjectExtention", "QueltEngineObjectExtention", {"IsNull"}},
    // The component itself, as a host for resumable routines.
    {"CoroutineRunner", "CoroutineRunner", {"StartRoutine", "StopRoutine", "StopAllRoutines"}},
};

// The interfaces scripts implement, with their operations.
const std::vector<Row> kInterfaces = {
    {"ILuaNode", "ILuaNode", {"awake", "start", "update", "ondestroy"}},
    {"IGameWindowNode", "IGameWindowNode", {"onInitOfWindow", "doShowAnimationOfWindow", "hide"}},
};

// Every callback type, with the published member through which scripts hand it over (a
// function parameter, or a property of function type); without a member, the class that
// calls the scripts' own functions with it.
struct Callback {
  std::string name;
  std::string path;
  std::string member;
};
const std::vector<Callback> kCallbacks = {
    {"GameClient.ConnectStateConnected", "GameClient", "SetCallbacks"},
    {"GameClient.ConnectStateDisconnected", "GameClient", "SetCallbacks"},
    {"GameClient.ReceiveMessageCallBack", "GameClient", "SetCallbacks"},
    {"QuickSdkProxy callbacks", "QuickSdkProxy", "SetLuaCallBacks"},
    {"HttpProxy.HttpCallBack", "HttpProxy", "Request"},
    {"ImageDownloader.TaskOverCallBack", "ImageDownloader", "SetDownloadCallBacks"},
    {"LoadAssetCompleteHandler", "Quenrix.ABSystem.AssetBundleManager", "Load"},
    {"LoadProgressHandler", "Quenrix.ABSystem.AssetBundleManager", "onProgress"},
    // The Lua host hears the download events and calls the entry script's onAssetsLoadOver
    // and onDownloadAssets.
    {"AssetsDownloaderEventBundle.OnDownloadAssetOver", "LuaInstance", ""},
    {"AssetsDownloaderEventBundle.OnAddDownloadAsset", "LuaInstance", ""},
    {"screen transition callbacks", "SceneSwitcher", "SetCallBacks"},
    {"video loader callback", "VideoLoader", "LoadVideo"},
    {"callbacks without arguments", "Quenrix.ABSystem.AssetBundleManager", "Init"},
    {"UI click handlers", "UIButton", "AddClickHandler"},
};

// Rows not published on main yet, each by the work that is building it. Empty this list as
// those land; the test fails for a row named here that is published.
const std::set<std::string> kNotYetPublished = {};

class Surface : public ::testing::Test {
 protected:
  Surface() {
    auto& vm = shell::GameLua::install(t.engine());
    env = vm.newEnvironment();
    types = env->published();
  }

  const PublishedType* type(const std::string& path) const {
    auto it = std::find_if(types.begin(), types.end(), [&](const PublishedType& p) { return p.path == path; });
    return it == types.end() ? nullptr : &*it;
  }
  // A type's members with those of its bases.
  std::vector<const PublishedMember*> members(const PublishedType* t) const {
    std::vector<const PublishedMember*> out;
    for (; t; t = t->base.empty() ? nullptr : type(t->base))
      for (const auto& m : t->members) out.push_back(&m);
    return out;
  }
  // What scripts see at a dotted path: "table", "nil", ...
  std::string luaType(const std::string& path) {
    env->setGlobal("path", path);
    return env->doString(R"lua(
      local v = _G
      for part in path:gmatch('[^.]+') do
        if type(v) ~= 'table' then return 'nil' end
        local ok, next = pcall(function() return v[part] end)  -- nested classes sit behind __index
        if not ok then return 'nil' end
        v = next
      end
      return type(v)
    )lua", "walk").at(0).as<std::string>();
  }
  // The names of a row that scripts cannot reach, or the reason the row is missing.
  std::vector<std::string> missing(const Row& row) {
    const PublishedType* t = type(row.path);
    if (!t || luaType(row.path) != "table") return {"(" + row.path + " itself)"};
    std::set<std::string> have;
    bool anyMethod = false;
    for (const auto* m : members(t)) {
      have.insert(m->name);
      anyMethod = anyMethod || m->kind == PublishedMember::Kind::Method || m->kind == PublishedMember::Kind::StaticMethod;
    }
    std::vector<std::string> out;
    for (const auto& name : row.members)
      if (!have.count(name)) out.push_back(name);
    if (row.members.empty() && !anyMethod) out.push_back("(any operation)");
    return out;
  }
  static std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out;
  }
  void check(const std::string& name, const std::vector<std::string>& absent) {
    if (kNotYetPublished.count(name)) {
      EXPECT_FALSE(absent.empty()) << name << " is published now: remove it from kNotYetPublished";
    } else {
      EXPECT_TRUE(absent.empty()) << name << " lacks " << joined(absent);
    }
  }

  testsupport::TestEngine t;
  std::shared_ptr<engine::lua::LuaEnv> env;
  std::vector<PublishedType> types;
};

TEST_F(Surface, EveryClassOfTheTableWithEveryMember) {
  for (const auto& row : kClasses) check(row.name, missing(row));
  // IsNull also extends every engine object.
  const PublishedType* object = type("Object");
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(std::any_of(object->members.begin(), object->members.end(), [](const PublishedMember& m) {
    return m.name == "IsNull" && m.kind == PublishedMember::Kind::Method;
  }));
  auto r = env->doString("local o = SceneObject.New('x') return o:IsNull(), QueltEngineObjectExtention.IsNull(nil)", "t");
  EXPECT_FALSE(r.at(0).as<bool>());
  EXPECT_TRUE(r.at(1).as<bool>());
}

TEST_F(Surface, BothInterfacesWithTheirOperations) {
  for (const auto& row : kInterfaces) {
    const PublishedType* t = type(row.path);
    std::vector<std::string> absent;
    if (!t || t->kind != PublishedType::Kind::Interface) {
      absent.push_back("(" + row.path + " itself)");
    } else {
      std::set<std::string> have;
      for (const auto& m : t->members) have.insert(m.name);
      for (const auto& op : row.members)
        if (!have.count(op)) absent.push_back(op);
    }
    check(row.name, absent);
  }
}

TEST_F(Surface, EveryCallbackTypeReachesScriptsAsAFunction) {
  for (const auto& cb : kCallbacks) {
    std::vector<std::string> absent;
    const PublishedType* t = type(cb.path);
    const auto all = members(t);
    if (cb.member.empty()) {
      if (!t || luaType(cb.path) != "table") absent.push_back(cb.path);
    } else {
      const bool takesFunction = std::any_of(all.begin(), all.end(), [&](const PublishedMember* m) {
        return m->name == cb.member && m->signature.find("function") != std::string::npos;
      });
      if (!takesFunction) absent.push_back(cb.path + "." + cb.member + " taking a function");
    }
    check(cb.name, absent);
  }
}

TEST_F(Surface, TheNotYetPublishedListNamesOnlyRowsOfTheTable) {
  std::set<std::string> rows;
  for (const auto& r : kClasses) rows.insert(r.name);
  for (const auto& r : kInterfaces) rows.insert(r.name);
  for (const auto& c : kCallbacks) rows.insert(c.name);
  for (const auto& name : kNotYetPublished) EXPECT_TRUE(rows.count(name)) << name << " is no row of the surface";
}

}  // namespace
