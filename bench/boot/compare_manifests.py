#!/usr/bin/env python3
"""The manifest comparison of the hot update, for the benchmark: reads two manifests (local,
remote), and sorts the remote entries that are new or whose md5 differs into dependency, front
and deferred files, and the local entries the remote no longer lists into the delete list.
Prints the milliseconds of parsing and comparing (the files are read before the clock starts)
and the group sizes."""
import json
import sys
import time

DEPEND_FILES = {"AssetBundles/dep.all", "AssetBundles/AssetBundles", "AssetBundles/AssetBundles.manifest"}


def main(local_path, remote_path):
    with open(local_path, encoding="utf-8") as f:
        local_text = f.read()
    with open(remote_path, encoding="utf-8") as f:
        remote_text = f.read()
    start = time.perf_counter()
    local = json.loads(local_text)["assetsList"]
    remote = json.loads(remote_text)["assetsList"]
    local_map = {e.get("path", ""): e for e in local}
    remote_map = {e.get("path", ""): e for e in remote}
    need_update = [e for e in remote
                   if e.get("path", "") not in local_map or local_map[e.get("path", "")].get("md5", "") != e.get("md5", "")]
    need_delete = [e for e in local if e.get("path", "") not in remote_map]
    dep, final, later, total = [], [], [], 0
    for e in need_update:
        if e.get("path", "") in DEPEND_FILES:
            dep.append(e)
        elif not e.get("packToPackage", False):
            later.append(e)
        else:
            final.append(e)
            total += e.get("size", 0)
    elapsed = (time.perf_counter() - start) * 1000
    print(f"{elapsed:.3f} {len(dep)} {len(final)} {len(later)} {len(need_delete)} {total}")


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
