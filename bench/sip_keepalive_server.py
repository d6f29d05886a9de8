#!/usr/bin/env python3
"""A registrar for bench/nat_keepalive: listens on a free UDP port of
127.0.0.1 (written to the file named on the command line), answers every
REGISTER with 200 OK and prints one line per packet that follows:
"register SECONDS" or "keepalive SECONDS" (a packet of line ends only), the
seconds counted from its start."""
import socket
import sys
import time


def answer(request: str) -> bytes:
    lines = request.split("\r\n")
    keep = ("via:", "from:", "to:", "call-id:", "cseq:", "contact:")
    headers = [line for line in lines[1:] if line.lower().startswith(keep)]
    headers = [h + ";tag=kv1" if h.lower().startswith("to:") and "tag=" not in h else h
               for h in headers]
    headers = [h + ";expires=180" if h.lower().startswith("contact:") else h for h in headers]
    return ("SIP/2.0 200 OK\r\n" + "\r\n".join(headers) +
            "\r\nExpires: 180\r\nContent-Length: 0\r\n\r\n").encode()


def main() -> None:
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("127.0.0.1", 0))
    with open(sys.argv[1], "w") as port:
        port.write(str(server.getsockname()[1]))
    start = time.monotonic()
    while True:
        data, sender = server.recvfrom(65536)
        now = time.monotonic() - start
        text = data.decode(errors="replace")
        if not text.strip():
            print(f"keepalive {now:.3f}", flush=True)
        elif text.startswith("REGISTER"):
            print(f"register {now:.3f}", flush=True)
            server.sendto(answer(text), sender)


main()
