-- Analytics as the game reports it: its own events to the custom endpoint (the devserver's
-- /analytics) and the game-analytics SDK's pages, missions and bonuses.
local Analytics = {}

local custom, umeng

function Analytics.init(platformId)
  custom = CustomAnalysisProxy.Instance
  umeng = UmengProxy.Instance
  custom:Init(platformId)
  umeng:Init(platformId)
end

function Analytics.event(name)
  custom:SendCustomEvent(name)
  print("[demo] analytics event sent: " .. name)
end

function Analytics.signIn(uid, channelType)
  custom:SetUserId(uid)
  umeng:ProfileSignIn(uid, tostring(channelType))
end

function Analytics.pageBegin(page) umeng:PageBegin(page) end
function Analytics.pageEnd(page) umeng:PageEnd(page) end
function Analytics.startMission(name) umeng:StartMission(name) end
function Analytics.finishMission(name) umeng:FinishMission(name) end
function Analytics.bonus(amount) umeng:OnGetBonus(amount, GA.BonusSource.GivenByPlayer) end
function Analytics.level(level) umeng:SetUserLevel(level) end

-- A game-analytics event with values; with alsoCustom it also reaches the custom endpoint.
function Analytics.sdkEvent(name, values) umeng:CustomEvent(name, values) end
function Analytics.sdkAndCustomEvent(name)
  umeng:CustomEvent(name, true)
  print("[demo] analytics event sent: " .. name)
end

return Analytics
