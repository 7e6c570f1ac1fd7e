"""The test command's check of the temporary folder (scripts/tmp-leftovers.sh),
on a folder of its own: what a run's ended tests left is named and removed,
and the run fails; what was there before, what a process still running holds
and what is not ours stays."""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "tmp-leftovers.sh")


def dead_pid():
    """The id of a process that has ended (and been reaped)."""
    child = subprocess.Popen(["true"])
    child.wait()
    return child.pid


class TmpLeftoversTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)

    def run_script(self, *args, stdin=""):
        return subprocess.run(["bash", SCRIPT, *args], input=stdin, capture_output=True, text=True,
                              env=dict(os.environ, MC_TMP_ROOT=self.root))

    def make(self, name, folder=False):
        path = os.path.join(self.root, name)
        if folder:
            os.makedirs(os.path.join(path, "inside"))
        else:
            open(path, "w").close()

    def test_names_and_removes_what_ended_tests_left(self):
        gone, me = dead_pid(), os.getpid()
        self.make(f"mc-gui-{gone}-EarlierRun", folder=True)
        before = self.run_script("list").stdout
        cases = [  # name, a folder, left by the run
            (f"mc-gui-{gone}-TheTest", True, True),
            (f"mc-live-{gone}-jackd.log", False, True),
            (f"mc-xvfb-fb.{gone}.Ab12Cd", True, True),
            (f"mc-registry-{gone}-x1Y2z3", True, True),
            (f"mc-app-{me}-StillRunning", True, False),
            ("mc-notes.txt", False, False),
            (f"other-{gone}", False, False),
        ]
        for name, folder, _ in cases:
            self.make(name, folder)
        result = self.run_script("check", stdin=before)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        named = sorted(line for line in result.stdout.splitlines() if not line.startswith("=="))
        self.assertEqual(named, sorted(os.path.join(self.root, n) for n, _, left in cases if left))
        kept = sorted(os.listdir(self.root))
        self.assertEqual(kept, sorted([f"mc-gui-{gone}-EarlierRun"] + [n for n, _, left in cases if not left]))

    def test_passes_when_the_run_left_nothing(self):
        self.make(f"mc-gui-{dead_pid()}-EarlierRun", folder=True)
        before = self.run_script("list").stdout
        self.make(f"mc-app-{os.getpid()}-StillRunning")
        result = self.run_script("check", stdin=before)
        self.assertEqual((result.returncode, result.stdout), (0, ""))
        self.assertEqual(len(os.listdir(self.root)), 2)


if __name__ == "__main__":
    unittest.main()
