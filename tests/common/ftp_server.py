"""FTP server for tests: serves on 127.0.0.1 on a free port and prints "READY <port>".

Usage: ftp_server.py ANON_HOME USER PASSWORD USER_HOME
Anonymous users log in to ANON_HOME (read only), USER to USER_HOME (read only).
"""
import logging
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    anon_home, user, password, user_home = sys.argv[1:5]
    logging.basicConfig(level=logging.CRITICAL)
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(anon_home)
    authorizer.add_user(user, password, user_home, perm="elr")
    handler = FTPHandler
    handler.authorizer = authorizer
    handler.auth_failed_timeout = 0
    server = FTPServer(("127.0.0.1", 0), handler)
    print("READY", server.socket.getsockname()[1], flush=True)
    parent = os.getppid()
    # Poll the parent so that the server never outlives the test that started it.
    while os.getppid() == parent:
        server.serve_forever(timeout=0.2, blocking=False)
    server.close_all()


if __name__ == "__main__":
    main()
