-- The demo's hotfix chunk: it runs in the boot scene before the version check.
print("[hotfix] the demo hotfix chunk of 1.0.1 ran")
