"""HTTP server for tests: serves on 127.0.0.1 on a free port and prints "READY <port>".

Usage: http_server.py ROOT
Files under ROOT are served with a Content-Length. Fixed paths give what a file
server cannot:
  /missing.html   a 404 page         /gone     410        /forbidden  403
  /broken         a 500 page         /nolength ROOT/nolength.bin without Content-Length
  /redirect/NAME  302 to /NAME       /headers  the request headers as the body
  /peer           the client's port, telling connections apart
  /nothttp        an answer without a status line
A request in proxy form (an absolute URL) is answered as if it named this server.
Basic authentication is required under /private/ (user "tester", password "s3cret").
"""
import base64
import os
import sys
import threading
import urllib.parse
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

PAGES = {
    "/missing.html": (404, b"<html><body>404 Not Found</body></html>"),
    "/gone": (410, b"gone"),
    "/forbidden": (403, b"forbidden"),
    "/broken": (500, b"internal error"),
}


class Handler(SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def send_header(self, keyword, value):
        if keyword.lower() == "content-length":
            self.announced_length = int(value)
        super().send_header(keyword, value)

    def copyfile(self, source, outputfile):
        # A file's body is exactly the length its header announced: a test may
        # rewrite the file while it is sent, and bytes beyond that length would
        # stand before the next response on a kept connection.
        left = self.announced_length
        while left > 0:
            block = source.read(min(left, 64 * 1024))
            if not block:
                break
            outputfile.write(block)
            left -= len(block)

    def send_body(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def do_GET(self):
        if self.path.startswith("http://"):
            self.path = urllib.parse.urlsplit(self.path).path
        path = self.path.split("?", 1)[0]
        if path in PAGES:
            self.send_body(*PAGES[path])
        elif path.startswith("/redirect/"):
            self.send_body(302, b"moved", [("Location", "/" + path[len("/redirect/"):])])
        elif path == "/peer":
            self.send_body(200, str(self.client_address[1]).encode())
        elif path == "/nothttp":
            self.wfile.write(b"no status line\r\n\r\n")
            self.close_connection = True
        elif path == "/headers":
            self.send_body(200, str(self.headers).encode("latin-1"))
        elif path == "/nolength":
            with open(os.path.join(self.directory, "nolength.bin"), "rb") as f:
                body = f.read()
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(body)
            self.close_connection = True
        elif path.startswith("/private/") and not self.authorized():
            self.send_body(401, b"unauthorized", [("WWW-Authenticate", 'Basic realm="test"')])
        else:
            super().do_GET()

    def authorized(self):
        expected = "Basic " + base64.b64encode(b"tester:s3cret").decode()
        return self.headers.get("Authorization") == expected


class Server(ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        pass  # clients that hang up early are part of the tests


def main():
    handler = lambda *a, **kw: Handler(*a, directory=sys.argv[1], **kw)
    server = Server(("127.0.0.1", 0), handler)
    print("READY", server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    parent = os.getppid()
    # Never outlive the test that started the server.
    while os.getppid() == parent:
        threading.Event().wait(0.2)


if __name__ == "__main__":
    main()
