#!/usr/bin/env python3
"""Jobs whose destination or source is on another machine, run as cron runs them: an OpenSSH server and an
rsync daemon, each started here on loopback with its own keys and configuration, stand for that machine.
Each case is read on both sides, in the folders themselves."""

import getpass
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import unittest

# The source tree stays clean of compiled modules.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import run_command_line  # noqa: E402
from run_command_line import CommandLineTest, events, snapshot  # noqa: E402

SSHD = "/usr/sbin/sshd"
SSH = shutil.which("ssh") or "/usr/bin/ssh"
SSH_KEYGEN = shutil.which("ssh-keygen") or "/usr/bin/ssh-keygen"
USER = getpass.getuser()
SLOW_LINK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "slow_link.py")

# Names a shell or a word splitter would change on the way, and one whose bytes are Latin-1, not UTF-8.
AWKWARD_NAMES = [b"com espa\xc3\xa7o.txt", b"aspas 'simples' e \"duplas\".txt", b"$HOME e $(date) e `id`.txt",
                 b"-comeca-com-traco.txt", b"caf\xe9 em latin-1.txt", b"sub pasta/ * ? [x].txt"]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_port(port, process, what):
    for _ in range(200):
        if process.poll() is not None:
            raise AssertionError(f"{what} ended at start with {process.returncode}")
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                return
        except OSError:
            time.sleep(0.05)
    raise AssertionError(f"{what} does not answer on port {port}")


def stop(process):
    """Ends a server this test started, by its own process."""
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def keygen(path):
    subprocess.run([SSH_KEYGEN, "-q", "-t", "ed25519", "-N", "", "-f", path], check=True)


def read_tree(root):
    """Every file under root, relative path -> bytes, names as bytes."""
    found = {}
    root = os.fsencode(root)
    for folder, _, files in os.walk(root):
        for name in files:
            with open(os.path.join(folder, name), "rb") as f:
                found[os.path.relpath(os.path.join(folder, name), root)] = f.read()
    return found


def write_bytes_tree(root, files):
    for name, data in files.items():
        full = os.path.join(os.fsencode(root), name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(data)


def inodes(root):
    """Each file's inode: rsync writes a changed file anew and renames it over the old one."""
    root = os.fsencode(root)
    return {os.path.relpath(os.path.join(d, n), root): os.lstat(os.path.join(d, n)).st_ino
            for d, _, files in os.walk(root) for n in files}


class SshServer:
    """sshd on loopback with host keys of its own, taking one test key for the user running the tests."""

    def __init__(self, folder):
        self.folder = folder
        os.makedirs(folder)
        self.host_key = os.path.join(folder, "host_key")
        self.user_key = os.path.join(folder, "user_key")
        self.other_key = os.path.join(folder, "other_key")
        self.known_hosts = os.path.join(folder, "known_hosts")
        for key in (self.host_key, self.user_key, self.other_key):
            keygen(key)
        shutil.copy(self.user_key + ".pub", os.path.join(folder, "authorized_keys"))
        self.port = free_port()
        self.process = None
        # ssh reads ~/.ssh from the user's entry in the system's user list, not from HOME: the client's own
        # configuration reaches it through an "ssh" first on PATH, which hands the real one its -F.
        self.bin = os.path.join(folder, "bin")
        os.makedirs(self.bin)
        self.use_key(self.user_key)

    def use_key(self, key):
        with open(os.path.join(self.folder, "ssh_config"), "w") as f:
            f.write(f"Host *\n  IdentityFile {key}\n  IdentitiesOnly yes\n  UserKnownHostsFile {self.known_hosts}\n"
                    "  GlobalKnownHostsFile /dev/null\n")
        wrapper = os.path.join(self.bin, "ssh")
        with open(wrapper, "w") as f:
            f.write(f"#!/bin/sh\nexec {SSH} -F {self.folder}/ssh_config \"$@\"\n")
        os.chmod(wrapper, 0o755)

    def start(self, bytes_per_second=None):
        """With `bytes_per_second`, what the client sends reaches the other side's rsync at that rate, as over a
        slow link, and the bytes of each session are counted in `relayed`."""
        # sshd insists on its privilege separation folder, which the system's service would make.
        if os.geteuid() == 0:
            os.makedirs("/run/sshd", mode=0o755, exist_ok=True)
        config = os.path.join(self.folder, "sshd_config")
        with open(config, "w") as f:
            f.write(f"HostKey {self.host_key}\nAuthorizedKeysFile {self.folder}/authorized_keys\nStrictModes no\n"
                    "UsePAM no\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
                    "PermitRootLogin prohibit-password\nListenAddress 127.0.0.1\nPidFile none\n")
            if bytes_per_second:
                self.relayed = os.path.join(self.folder, "relayed")
                f.write(f"ForceCommand {sys.executable} {SLOW_LINK} {bytes_per_second} {self.relayed}\n")
        self.log = open(os.path.join(self.folder, "sshd.log"), "ab")
        self.process = subprocess.Popen([SSHD, "-D", "-e", "-f", config, "-p", str(self.port)],
                                        stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        wait_for_port(self.port, self.process, "sshd")

    def stop(self):
        if self.process:
            stop(self.process)
            self.log.close()
            self.process = None

    def end_sessions(self):
        """Ends the server's connections, as a dropped link would: the processes sshd started for them."""
        children = {}
        for entry in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open(f"/proc/{entry}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                with open(f"/proc/{entry}/comm") as f:
                    name = f.read().strip()
            except (OSError, IndexError):
                continue
            children.setdefault(int(fields[1]), []).append((int(entry), name))
        ended = []
        waiting = [self.process.pid]
        while waiting:
            for pid, name in children.get(waiting.pop(), []):
                waiting.append(pid)
                if name == "sshd":
                    ended.append(pid)
        for pid in ended:
            os.kill(pid, signal.SIGKILL)
        return ended

    def new_host_key(self):
        os.remove(self.host_key)
        os.remove(self.host_key + ".pub")
        keygen(self.host_key)


class RsyncDaemon:
    """rsync --daemon on loopback with a module to write in and a read-only one."""

    def __init__(self, folder):
        self.folder = folder
        self.modules = {"bk": os.path.join(folder, "bk"), "ro": os.path.join(folder, "ro")}
        for path in self.modules.values():
            os.makedirs(path)
        self.port = free_port()
        config = os.path.join(folder, "rsyncd.conf")
        with open(config, "w") as f:
            f.write(f"use chroot = no\nlog file = {folder}/rsyncd.log\n")
            # As root the daemon would take on "nobody"; it writes as the user running the tests.
            f.write(f"uid = {os.geteuid()}\ngid = {os.getegid()}\n")
            f.write(f"[bk]\n  path = {self.modules['bk']}\n  read only = no\n")
            f.write(f"[ro]\n  path = {self.modules['ro']}\n  read only = yes\n")
        self.process = subprocess.Popen([run_command_line.RSYNC, "--daemon", "--no-detach", "--address", "127.0.0.1",
                                         "--port", str(self.port), "--config", config],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for_port(self.port, self.process, "rsync --daemon")

    def url(self, module, path=""):
        return f"rsync://127.0.0.1:{self.port}/{module}/{path}"

    def stop(self):
        stop(self.process)


@unittest.skipUnless(os.path.exists(SSHD) and shutil.which("ssh-keygen"), "needs openssh-server and openssh-client")
class RemoteJobTest(CommandLineTest):
    def setUp(self):
        super().setUp()
        self.ssh = SshServer(self.path("sshd"))
        self.addCleanup(self.ssh.stop)
        self.ssh.start()

    def remote(self, *parts):
        return f"{USER}@127.0.0.1:" + self.path(*parts)

    def write_jobs(self, jobs):
        """jobs: (source, destination, ssh port or None)."""
        lines = ["[MAIN]", f"rsyncpath={run_command_line.RSYNC}", "[JOBS]"]
        for k, (source, destination, port) in enumerate(jobs, 1):
            lines += [f"jobsrc{k}={source}", f"jobdest{k}={destination}"]
            lines += [f"jobport{k}={port}"] if port else []
        lines += ["[RSYNC]", "excludeexpcount=0"]
        with open(self.settings, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")

    def path_with_ssh(self):
        return {"PATH": self.ssh.bin + os.pathsep + os.environ.get("PATH", "")}

    def environment(self):
        """The environment quelvano() gives a run, for a run started in the background."""
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM",
                                    "XDG_RUNTIME_DIR", "LANG", "LC_ALL")}
        environment.update({"HOME": self.folder, "QT_QPA_PLATFORM": "xcb"}, **self.path_with_ssh())
        return environment

    def run_jobs(self, jobs):
        self.write_jobs(jobs)
        return self.quelvano("--run", "--settings", self.settings, extra=self.path_with_ssh())

    def run_job(self, source, destination):
        return self.run_jobs([(source, destination, self.ssh.port)])

    def awkward_source(self):
        files = {name: b"conteudo de " + name for name in AWKWARD_NAMES}
        write_bytes_tree(self.path("origem"), files)
        os.makedirs(self.path("remoto"))
        return {b"origem/" + name: data for name, data in files.items()}

    def test_a_first_run_copies_every_name_byte_for_byte_and_a_second_copies_nothing(self):
        expected = self.awkward_source()

        first = self.run_job(self.path("origem"), self.remote("remoto") + "/")

        self.assertEqual(first.returncode, 0, first.stdout + first.stderr)
        told = events(first.stdout)
        self.assertIn(" - Tarefa1: a chave de identificação da máquina 127.0.0.1 foi aceita na primeira conexão e "
                      "guardada em known_hosts", told)
        # Only this side's log is kept, and it counts what was sent: the six files and their two folders.
        self.assertTrue(any(line.startswith(" - Tarefa1 conferida: 8 copiados, 0 apagados, ") for line in told), told)
        self.assertIn(" - 1 de 1 tarefa conferida", told)
        self.assertEqual(read_tree(self.path("remoto")), expected)
        self.assertEqual(read_tree(self.path("origem")), {k[len(b"origem/"):]: v for k, v in expected.items()})

        before = inodes(self.path("remoto"))
        second = self.run_job(self.path("origem"), self.remote("remoto") + "/")

        self.assertEqual(second.returncode, 0, second.stdout + second.stderr)
        self.assertIn(" - Tarefa1 conferida: nada a copiar", events(second.stdout))
        self.assertNotIn("aceita na primeira conexão", second.stdout)
        self.assertEqual(inodes(self.path("remoto")), before)
        self.assertEqual(read_tree(self.path("remoto")), expected)

    def test_a_remote_source_is_pulled_into_a_local_folder(self):
        write_bytes_tree(self.path("servidor", "www"), {name: name * 3 for name in AWKWARD_NAMES})
        os.makedirs(self.path("copia"))

        result = self.run_job(self.remote("servidor", "www"), self.path("copia") + "/")

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        copied = read_tree(self.path("copia"))
        # The local destination is tied to its drive, as every local destination is.
        self.assertRegex(copied.pop(b".quelvano-disco"), rb"^[0-9a-f]{32}\n$")
        self.assertEqual(copied, {b"www/" + name: name * 3 for name in AWKWARD_NAMES})

    def test_the_partial_folder_is_neither_sent_nor_deleted(self):
        write_bytes_tree(self.path("origem"), {b"a.txt": b"a", b".quelvano-parcial/da-origem": b"x"})
        # A piece of a file a cut run left, which the next run of that file goes on from.
        write_bytes_tree(self.path("remoto"), {b"origem/.quelvano-parcial/grande.iso": b"meio",
                                               b"origem/velho.txt": b"v"})

        result = self.run_job(self.path("origem"), self.remote("remoto") + "/")

        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(read_tree(self.path("remoto")),
                         {b"origem/a.txt": b"a", b"origem/.quelvano-parcial/grande.iso": b"meio"})

    def test_a_connection_cut_during_the_copy_is_told_as_interrupted_and_the_next_run_goes_on_from_it(self):
        size = 3 * 1024 * 1024
        data = os.urandom(size)
        write_bytes_tree(self.path("origem"), {b"grande.bin": data})
        os.makedirs(self.path("remoto"))
        self.ssh.stop()
        self.ssh.start(bytes_per_second=512 * 1024)
        self.write_jobs([(self.path("origem"), self.remote("remoto") + "/", self.ssh.port)])
        run = subprocess.Popen([run_command_line.program, "--run", "--settings", self.settings],
                               env=self.environment(), stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, cwd=self.folder)
        try:
            # Cut once rsync on the other side has written a good part of the file.
            for _ in range(600):
                written = [os.path.getsize(os.path.join(self.path("remoto", "origem"), n))
                           for n in os.listdir(self.path("remoto", "origem"))
                           if n.startswith(".grande.bin.")] if os.path.isdir(self.path("remoto", "origem")) else []
                if written and written[0] > size // 4:
                    break
                time.sleep(0.05)
            self.assertTrue(self.ssh.end_sessions())
            stdout, stderr = run.communicate(timeout=60)
        finally:
            if run.poll() is None:
                run.kill()
                run.wait()

        self.assertEqual(run.returncode, 1, stdout + stderr)
        # rsync on the other side learns of the cut a little later, and keeps its piece as it ends: the look's
        # session and the copy's each add their count when their command ends.
        for _ in range(600):
            if os.path.exists(self.ssh.relayed) and len(open(self.ssh.relayed).read().splitlines()) >= 2:
                break
            time.sleep(0.05)
        self.assertRegex("\n".join(events(stdout)), r" - Tarefa1 interrompida: a conexão com a máquina 127\.0\.0\.1 "
                                                     r"caiu durante a cópia \(código (12|255)\)")
        kept = read_tree(self.path("remoto", "origem", ".quelvano-parcial"))
        self.assertEqual(list(kept), [b"grande.bin"])
        self.assertTrue(0 < len(kept[b"grande.bin"]) < size)
        self.assertEqual(kept[b"grande.bin"], data[:len(kept[b"grande.bin"])])
        self.assertNotIn("grande.bin", os.listdir(self.path("remoto", "origem")))

        os.remove(self.ssh.relayed)
        again = self.run_job(self.path("origem"), self.remote("remoto") + "/")

        self.assertEqual(again.returncode, 0, again.stdout + again.stderr)
        self.assertEqual(read_tree(self.path("remoto")), {b"origem/grande.bin": data})
        with open(self.ssh.relayed) as f:
            sent = sum(int(line) for line in f)
        self.assertLess(sent, size - len(kept[b"grande.bin"]) // 2)

    def test_an_empty_source_does_not_empty_a_remote_backup_unasked(self):
        # The drive of the source not mounted: its folder is there, empty. The other machine's backup is only
        # seen through the look, which finds that the run would delete most of it.
        os.makedirs(self.path("origem"))
        write_bytes_tree(self.path("remoto"), {b"origem/f%02d.txt" % k: b"guardado" for k in range(12)})
        before = snapshot(self.path("remoto"))

        result = self.run_job(self.path("origem"), self.remote("remoto") + "/")

        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn(" - Tarefa1 não executada: apagaria 12 de 12 itens do destino", events(result.stdout))
        self.assertEqual(snapshot(self.path("remoto")), before)

    def failing_run(self, destination, line, ssh_failed=True):
        """Runs the job onto `destination`, which must fail with `line`; nothing changes on either side (both
        lie in "dados", apart from the server's own files). rsync gives ssh's failures back as 255 or as 12,
        whichever end of the pipe it hears first."""
        before = snapshot(self.path("dados"))
        result = self.run_job(self.path("dados", "origem"), destination)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        refusals = [e for e in events(result.stdout) if e.startswith(" - Tarefa1 não executada: ")]
        self.assertEqual(len(refusals), 1, result.stdout)
        self.assertTrue(refusals[0].startswith(" - Tarefa1 não executada: " + line), refusals[0])
        if ssh_failed:
            self.assertRegex(refusals[0], r" \(código (12|255)\)$")
        self.assertIn(" - 0 de 1 tarefa conferida", events(result.stdout))
        self.assertEqual(snapshot(self.path("dados")), before)
        return result

    def test_each_failure_is_told_with_its_line_and_nothing_is_written(self):
        write_bytes_tree(self.path("dados", "origem"), {b"a.txt": b"a"})
        write_bytes_tree(self.path("dados", "remoto"), {b"origem/a.txt": b"antigo", b"vizinho.txt": b"fica"})
        port = self.ssh.port
        remote = f"{USER}@127.0.0.1:" + self.path("dados", "remoto") + "/"

        # Also the first connection: the server's key is remembered here.
        with self.subTest("remote folder missing"):
            self.failing_run(f"{USER}@127.0.0.1:" + self.path("dados", "falta") + "/",
                             f"a pasta {self.path('dados', 'falta')} não existe na máquina 127.0.0.1", ssh_failed=False)
            self.assertFalse(os.path.exists(self.path("dados", "falta")))

        with self.subTest("wrong key"):
            self.ssh.use_key(self.ssh.other_key)
            self.failing_run(remote, f"a máquina {USER}@127.0.0.1 recusou a chave ssh deste computador (Permission "
                                     "denied (publickey)); instale lá a chave pública com ssh-copy-id")
            self.ssh.use_key(self.ssh.user_key)

        with self.subTest("host key changed"):
            with open(self.ssh.known_hosts, "rb") as f:
                known = f.read()
            self.ssh.stop()
            self.ssh.new_host_key()
            self.ssh.start()
            result = self.failing_run(remote, "a chave de identificação da máquina 127.0.0.1 mudou desde a última "
                                              "conexão; a conexão foi recusada e a chave guardada não foi trocada; "
                                              "confira com quem cuida dela se a chave nova (SHA256:")
            self.assertIn(f'ssh-keygen -f "{self.ssh.known_hosts}" -R "[127.0.0.1]:{port}" (código ', result.stdout)
            with open(self.ssh.known_hosts, "rb") as f:
                self.assertEqual(f.read(), known, "the remembered key is never replaced")

        with self.subTest("server stopped"):
            self.ssh.stop()
            self.failing_run(remote, f"a máquina 127.0.0.1 recusou a conexão na porta {port}: o servidor ssh não "
                                     "está ligado, ou escuta em outra porta")


class DaemonJobTest(CommandLineTest):
    def setUp(self):
        super().setUp()
        self.daemon = RsyncDaemon(self.path("daemon"))
        self.addCleanup(self.daemon.stop)
        write_bytes_tree(self.path("origem"), {name: b"de " + name for name in AWKWARD_NAMES})

    def run_job(self, destination):
        lines = ["[MAIN]", f"rsyncpath={run_command_line.RSYNC}", "[JOBS]", f"jobsrc1={self.path('origem')}",
                 f"jobdest1={destination}", "[RSYNC]", "excludeexpcount=0"]
        with open(self.settings, "w", encoding="utf-8") as f:
            f.write("\n".join(lines) + "\n")
        return self.quelvano("--run", "--settings", self.settings)

    def test_a_first_run_copies_and_a_second_copies_nothing(self):
        os.makedirs(os.path.join(self.daemon.modules["bk"], "casa"))
        expected = {b"origem/" + name: b"de " + name for name in AWKWARD_NAMES}

        first = self.run_job(self.daemon.url("bk", "casa/"))

        self.assertEqual(first.returncode, 0, first.stdout + first.stderr)
        self.assertIn(" - 1 de 1 tarefa conferida", events(first.stdout))
        self.assertEqual(read_tree(os.path.join(self.daemon.modules["bk"], "casa")), expected)
        before = inodes(self.daemon.modules["bk"])

        second = self.run_job(self.daemon.url("bk", "casa/"))

        self.assertEqual(second.returncode, 0, second.stdout + second.stderr)
        self.assertEqual(inodes(self.daemon.modules["bk"]), before)

    def test_each_failure_is_told_with_its_line_and_nothing_is_written(self):
        write_bytes_tree(self.daemon.modules["ro"], {b"origem/a.txt": b"antigo"})
        cases = [
            ("read-only module", self.daemon.url("ro"),
             "o módulo ro do servidor rsync 127.0.0.1 é somente leitura (código 1)"),
            ("module missing", self.daemon.url("nada"),
             "o módulo nada não existe no servidor rsync 127.0.0.1 (código 5)"),
            ("folder missing", self.daemon.url("bk", "falta/"),
             "a pasta bk/falta não existe no servidor rsync 127.0.0.1"),
        ]
        for name, destination, line in cases:
            with self.subTest(name):
                before = {m: snapshot(path) for m, path in self.daemon.modules.items()}
                result = self.run_job(destination)
                self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
                self.assertIn(" - Tarefa1 não executada: " + line, events(result.stdout))
                self.assertEqual({m: snapshot(path) for m, path in self.daemon.modules.items()}, before)
        with self.subTest("daemon stopped"):
            self.daemon.stop()
            result = self.run_job(self.daemon.url("bk"))
            self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
            self.assertIn(" - Tarefa1 não executada: a máquina 127.0.0.1 recusou a conexão na porta "
                          f"{self.daemon.port}: o servidor rsync não está ligado, ou escuta em outra porta (código 10)",
                          events(result.stdout))


if __name__ == "__main__":
    sys.exit(run_command_line.main(sys.modules[__name__]))
