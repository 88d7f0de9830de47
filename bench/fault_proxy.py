#!/usr/bin/env python3
"""A fault layer for bench/nginx-load.sh: an HTTP proxy on loopback that passes each request to
the origin and, for a share of the answers, drops the connection before sending anything or cuts
the answer in half. One request per connection (the answer says "Connection: close").

    fault_proxy.py LISTEN_PORT ORIGIN_PORT SHARE SEED COUNTS_FILE

It stops on SIGTERM and then writes "requests N dropped N cut N" to COUNTS_FILE.
"""
import asyncio
import random
import signal
import sys

listen_port, origin_port = int(sys.argv[1]), int(sys.argv[2])
share, rng, counts_file = float(sys.argv[3]), random.Random(int(sys.argv[4])), sys.argv[5]
counts = {"requests": 0, "dropped": 0, "cut": 0}
MAX_HEAD = 16 * 1024


async def read_request(reader):
    head = await reader.readuntil(b"\r\n\r\n")
    if len(head) > MAX_HEAD:
        raise ValueError("request head too large")
    lines = head.decode("latin-1").split("\r\n")
    length = 0
    kept = [lines[0]]
    for line in lines[1:]:
        if not line:
            continue
        name = line.split(":", 1)[0].strip().lower()
        if name == "content-length":
            length = int(line.split(":", 1)[1])
        if name in ("connection", "keep-alive"):
            continue
        kept.append(line)
    body = await reader.readexactly(length) if length else b""
    kept.append("Connection: close")
    return ("\r\n".join(kept) + "\r\n\r\n").encode("latin-1") + body


async def handle(client_reader, client_writer):
    try:
        request = await read_request(client_reader)
        origin_reader, origin_writer = await asyncio.open_connection("127.0.0.1", origin_port)
        origin_writer.write(request)
        await origin_writer.drain()
        answer = await origin_reader.read()
        origin_writer.close()
        counts["requests"] += 1
        roll = rng.random()
        if roll < share / 2:
            counts["dropped"] += 1
        elif roll < share:
            counts["cut"] += 1
            client_writer.write(answer[: len(answer) // 2])
        else:
            client_writer.write(answer)
        await client_writer.drain()
    except (asyncio.IncompleteReadError, ConnectionError, ValueError):
        pass
    finally:
        client_writer.close()


async def main():
    server = await asyncio.start_server(handle, "127.0.0.1", listen_port, backlog=1024)
    stop = asyncio.Event()
    asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set)
    print("fault proxy listening on", listen_port, flush=True)
    async with server:
        await stop.wait()
    with open(counts_file, "w") as out:
        out.write("requests %d dropped %d cut %d\n" % (counts["requests"], counts["dropped"], counts["cut"]))


asyncio.run(main())
