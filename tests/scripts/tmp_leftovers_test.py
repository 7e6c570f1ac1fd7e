"""The test command's check of the temporary folder (scripts/tmp-leftovers.sh),
on a folder of its own: what a run's ended tests left is named and removed,
and the run fails; what another run made (another test command on the same
machine, or an earlier one), what a process still running holds and what is
not ours stays."""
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


def run_id(pid):
    """A run's id as the test command makes it: the process that began it and
    its start in seconds."""
    return f"r{pid}t1700000000"


class TmpLeftoversTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)

    def check(self, run):
        env = dict(os.environ, MC_TMP_ROOT=self.root)
        env.pop("MC_RUN_ID", None)
        if run is not None:
            env["MC_RUN_ID"] = run
        return subprocess.run(["bash", SCRIPT, "check"], capture_output=True, text=True, env=env)

    def make(self, name, folder=False):
        path = os.path.join(self.root, name)
        if folder:
            os.makedirs(os.path.join(path, "inside"))
        else:
            open(path, "w").close()

    def named(self, result):
        return sorted(line for line in result.stdout.splitlines() if not line.startswith("=="))

    def test_names_and_removes_what_the_runs_ended_tests_left(self):
        gone, me = dead_pid(), os.getpid()
        run, other = run_id(me), run_id(os.getppid())
        cases = [  # name, a folder, left by the run
            (f"mc-gui-{run}-{gone}-TheTest", True, True),
            (f"mc-live-{run}-{gone}-jackd.log", False, True),
            (f"mc-xvfb-fb.{run}.{gone}.Ab12Cd", True, True),
            (f"mc-registry-{run}-{gone}-x1Y2z3", True, True),
            (f"mc-app-{run}-{me}-StillRunning", True, False),
            (f"mc-gui-{other}-{gone}-AnotherRun", True, False),
            (f"mc-xvfb.{other}.{gone}.Ab12Cd", False, False),
            (f"mc-gui-{gone}-NamedWithoutARun", True, False),
            ("mc-notes.txt", False, False),
            (f"other-{run}-{gone}", False, False),
        ]
        for name, folder, _ in cases:
            self.make(name, folder)
        result = self.check(run)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertEqual(self.named(result), sorted(os.path.join(self.root, n) for n, _, left in cases if left))
        self.assertEqual(sorted(os.listdir(self.root)), sorted(n for n, _, left in cases if not left))

    def test_two_runs_side_by_side_each_judge_only_their_own(self):
        runs = [run_id(os.getpid()), run_id(os.getppid())]
        left = {run: [f"mc-gui-{run}-{dead_pid()}-TheTest", f"mc-xvfb-fb.{run}.{dead_pid()}.Ab12Cd"] for run in runs}
        for names in left.values():
            for name in names:
                self.make(name, folder=True)
        first = self.check(runs[0])
        self.assertEqual(first.returncode, 1, first.stdout + first.stderr)
        self.assertEqual(self.named(first), sorted(os.path.join(self.root, n) for n in left[runs[0]]))
        self.assertEqual(sorted(os.listdir(self.root)), sorted(left[runs[1]]), "the first run removed another's")
        second = self.check(runs[1])
        self.assertEqual(second.returncode, 1, second.stdout + second.stderr)
        self.assertEqual(self.named(second), sorted(os.path.join(self.root, n) for n in left[runs[1]]))
        self.assertEqual(os.listdir(self.root), [])

    def test_passes_when_the_run_left_nothing(self):
        run = run_id(os.getpid())
        self.make(f"mc-gui-{run_id(dead_pid())}-{dead_pid()}-EarlierRun", folder=True)
        self.make(f"mc-app-{run}-{os.getpid()}-StillRunning")
        result = self.check(run)
        self.assertEqual((result.returncode, result.stdout), (0, ""))
        self.assertEqual(len(os.listdir(self.root)), 2)

    def test_refuses_to_judge_without_a_run(self):
        self.make(f"mc-gui-{run_id(os.getpid())}-{dead_pid()}-TheTest", folder=True)
        for run in (None, "", "12345", "mc-ci-12345"):
            with self.subTest(run=run):
                result = self.check(run)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertIn("MC_RUN_ID", result.stderr)
        self.assertEqual(len(os.listdir(self.root)), 1)


if __name__ == "__main__":
    unittest.main()
