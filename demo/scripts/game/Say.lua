-- The demo's milestone lines: one "[demo] ..." line each, which the run's summary and the tests
-- read (demo/README.md lists them).
return function(text)
  print("[demo] " .. text)
end
