"""What the benches that drive the real application share: a fresh home, the running application
with its log read line by line, the newest build of a target, and the machine's load."""
import glob
import json
import os
import re
import signal
import subprocess
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FORMATS = {"h264": "mov_h264", "hevc": "mp4_h265"}


def newest(pattern):
    found = sorted(glob.glob(os.path.join(ROOT, "build", "*", pattern)), key=os.path.getmtime)
    return found[-1] if found else None


def uptime():
    return subprocess.run(["uptime"], capture_output=True, text=True).stdout.strip()


def cores_of(listed):
    """The cores a taskset list names ("4-7", "0,2,5")."""
    out = []
    for part in listed.split(","):
        if "-" in part:
            low, high = part.split("-")
            out += range(int(low), int(high) + 1)
        elif part:
            out.append(int(part))
    return out


def busy_loops(pin, count):
    return [subprocess.Popen(pin + ["sh", "-c", "while :; do :; done"], stdin=subprocess.DEVNULL,
                             start_new_session=True) for _ in range(count)]


def end_busy_loops(loops):
    for loop in loops:
        os.killpg(loop.pid, signal.SIGKILL)
        loop.wait()


class App:
    """One `quillora` whose merged output is read line by line on a thread of its own."""

    def __init__(self, command, env):
        self.process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                        stderr=subprocess.STDOUT, env=env)
        self.lines = []
        self.arrived = threading.Condition()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for raw in iter(self.process.stdout.readline, b""):
            with self.arrived:
                self.lines.append((time.monotonic(), raw.decode(errors="replace").rstrip("\n")))
                self.arrived.notify_all()
        with self.arrived:
            self.arrived.notify_all()

    def wait_for(self, pattern, timeout, since=0):
        """(moment, line, index) of the first line from `since` on matching the regular expression; None."""
        deadline = time.monotonic() + timeout
        expression = re.compile(pattern)
        with self.arrived:
            while True:
                for index in range(since, len(self.lines)):
                    at, text = self.lines[index]
                    if expression.search(text):
                        return at, text, index
                if self.process.poll() is not None or time.monotonic() > deadline:
                    return None
                self.arrived.wait(0.2)

    def mark(self):
        with self.arrived:
            return len(self.lines)

    def text(self, since=0, until=None):
        with self.arrived:
            return "\n".join(text for _, text in self.lines[since:until])

    def end(self, kill=False):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL if kill else signal.SIGTERM)
            try:
                self.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.reader.join(timeout=10)


def fresh_home(folder, codec="h264", fps=60):
    """A home whose settings record M-1 ("main") with the screen engine at `fps` in `codec`, no
    microphone, the control bar hidden, into the home's Videos; (home, environment)."""
    home = tempfile.mkdtemp(dir=folder, prefix=f"home-{codec}-")
    for sub in (".config/quillora", ".local/share", ".cache", ".local/state", "Videos"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    quality = "high" if fps > 30 else "medium" if fps > 24 else "low"
    values = {"RecordingEngine": "sc", "RecordingTarget": "main", "LastMobilityCoreRecordingTarget": "main",
              "RecordingQuality": quality, "MobilityCoreRecordingQuality": quality, "RecordMicrophone": False,
              "RecordingFormat": FORMATS[codec], "RecordingOutputDirectoryPath": os.path.join(home, "Videos"),
              "HideRecordingOverlay": True}
    typed = {key: {"type": "bool" if isinstance(value, bool) else "string", "value": value}
             for key, value in values.items()}
    with open(os.path.join(home, ".config", "quillora", "com.orbitalquarry.Quillora.json"), "w") as out:
        json.dump({"values": typed}, out)
    env = dict(os.environ)
    env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                "XDG_DATA_HOME": os.path.join(home, ".local", "share"), "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                "XDG_STATE_HOME": os.path.join(home, ".local", "state")})
    return home, env


def action(app_path, env, name):
    """`quillora --action NAME`, as a launcher runs it."""
    return subprocess.run([app_path, "--action", name], env=env, stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=60).returncode == 0


def in_test_session(script, argv, app_path):
    """Runs the bench again inside a private test session when it is not in one."""
    if not os.environ.get("QUILLORA_TEST_SESSION"):
        os.execv(os.path.join(ROOT, "scripts", "test-session"),
                 ["test-session", "run", "--", os.path.abspath(script)] + argv + ["--app", app_path])
