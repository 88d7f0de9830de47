---@meta
-- GA of the game's script API. Generated from the bridge by shell-pack api-docs; do not edit.

---Where a bonus came from.
---@enum BonusSource
BonusSource = {
  GivenByPlayer = 1,  -- given by another player
  Source2 = 2,  -- the game's bonus source 2
  Source3 = 3,  -- the game's bonus source 3
  Source4 = 4,  -- the game's bonus source 4
  Source5 = 5,  -- the game's bonus source 5
  Source6 = 6,  -- the game's bonus source 6
  Source7 = 7,  -- the game's bonus source 7
  Source8 = 8,  -- the game's bonus source 8
  Source9 = 9,  -- the game's bonus source 9
  Source10 = 10,  -- the game's bonus source 10
}

---How a payment was made.
---@enum PaySource
PaySource = {
  AppStore = 1,  -- the platform's app store
  Alipay = 2,  -- Alipay
  OnlineBank = 3,  -- online banking
  Tenpay = 4,  -- Tenpay
  MobileCarrier = 5,  -- the China Mobile carrier
  UnicomCarrier = 6,  -- the China Unicom carrier
  TelecomCarrier = 7,  -- the China Telecom carrier
  Paypal = 8,  -- PayPal
  Source9 = 9,  -- the game's payment source 9
  Source10 = 10,  -- the game's payment source 10
  Source11 = 11,  -- the game's payment source 11
  Source12 = 12,  -- the game's payment source 12
  Source13 = 13,  -- the game's payment source 13
  Source14 = 14,  -- the game's payment source 14
  Source15 = 15,  -- the game's payment source 15
  Source16 = 16,  -- the game's payment source 16
  Source17 = 17,  -- the game's payment source 17
  Source18 = 18,  -- the game's payment source 18
  Source19 = 19,  -- the game's payment source 19
  Source20 = 20,  -- the game's payment source 20
}

GA = GA or {}
GA.BonusSource = BonusSource
GA.PaySource = PaySource
