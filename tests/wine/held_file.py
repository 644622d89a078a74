"""Another program holding a file open without sharing, for the tests of
what an installer or uninstaller does with a file in use:

    held = held_file.HeldFile(prefix, r"C:\\Program Files\\X\\a.txt")
    running = prefix.start_launch(command, timeout=300)
    result = held.release_after(running)
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

# hold_file keeps the file open while this file exists and makes it once
# the file is open, so the test knows when the hold has begun.
MARKER = r"C:\hold-ready"


class HeldFile:
    def __init__(self, prefix, windows_path, timeout=180):
        self.prefix = prefix
        self.holder = prefix.start(harness.tool("hold_file"), [windows_path, MARKER], timeout=timeout)
        deadline = time.time() + 60
        while not os.path.exists(prefix.unix_path(MARKER)):
            assert time.time() < deadline and self.holder.popen.poll() is None, "hold_file did not start"
            time.sleep(0.1)

    def release(self):
        os.remove(self.prefix.unix_path(MARKER))
        self.holder.wait()

    def release_after(self, running, timeout=300):
        """Lets the file go once the launched program has ended; returns its
        launch result."""
        running.popen.wait(timeout=timeout)  # not wait(): that also waits for hold_file
        self.release()
        return running.wait()
