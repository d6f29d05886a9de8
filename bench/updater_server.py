#!/usr/bin/env python3
"""Loopback stand-in for the message server and the package host of the
updater benchmarks. Serves the files of a folder with sendfile, and answers
/msglist with the address of the file named in <folder>/offer. Prints its port."""
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path.startswith("/msglist"):
            with open(os.path.join(self.directory, "offer")) as f:
                name = f.read().strip()
            port = self.server.server_address[1]
            body = ('{"result":"0","update_addr":"http://127.0.0.1:%d/%s"}' % (port, name)).encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        super().do_GET()

    def copyfile(self, source, outputfile):
        self.connection.sendfile(source)

    def log_message(self, *args):
        pass


def main():
    folder = sys.argv[1]
    handler = lambda *a, **k: Handler(*a, directory=folder, **k)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
